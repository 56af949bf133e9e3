// The key-value store's reader: the bytes as a store file in a folder of its own, opened
// as a later run opens it. A file that cannot be read gives an empty store; one that can
// must write out a text that reads back to the same text.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/core/Trace.h"
#include "platform/system/SharedObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::TempFolder folder("vorel-fuzz");
    rt::TraceCapture quiet;
    rt::SharedObject::setStorageFolder(folder.path().string());
    rt::SharedObject::forgetOpenStores();
    fuzz::writeFile(folder.path() / "fuzz.json", data, size);

    auto store = rt::SharedObject::getLocal(u"fuzz");
    if (!store->dataPtr()) fuzz::fail("a store without a root object");
    const std::string written = rt::SharedObject::serialise(store->data());
    std::string error;
    rt::SharedDataPtr back = rt::SharedObject::parse(written, error);
    if (!back) fuzz::fail("the store cannot read what it wrote: " + error);
    if (rt::SharedObject::serialise(*back) != written) fuzz::fail("the store's text changes on a second pass");
    rt::SharedObject::forgetOpenStores();
    return 0;
}
