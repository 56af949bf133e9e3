#pragma once
// Points the key-value store at a fresh folder for one test, and removes it afterwards, so
// that no test reads or writes the user's data folder.
#include <string>

#include "platform/system/SharedObject.h"
#include "tests/TempFolder.h"

namespace shaper_test {

class TempStoreFolder {
public:
    TempStoreFolder() {
        rt::SharedObject::setStorageFolder(path_);
        rt::SharedObject::forgetOpenStores();
    }
    ~TempStoreFolder() {
        rt::SharedObject::forgetOpenStores();
        rt::SharedObject::setStorageFolder(std::string());
    }
    TempStoreFolder(const TempStoreFolder&) = delete;
    TempStoreFolder& operator=(const TempStoreFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    testsupport::TempFolder folder_{"vorel-store"};
    std::string path_ = folder_.path().string();
};

}  // namespace shaper_test
