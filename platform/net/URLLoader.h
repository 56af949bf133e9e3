#pragma once
// Loads a text file of the book.
//
//  - load() never completes inside the call: the file is read on the shared worker (a job that
//    counts as work in flight, see Runtime::waitForWork) and the result comes back through the
//    main-thread task queue, where COMPLETE or IO_ERROR is dispatched (so a listener added
//    right after load() still hears it). A read that fails in any way, running out of memory
//    included, ends in IO_ERROR.
//  - A loader owned by a std::shared_ptr stays alive while its load is in flight, even when
//    the program drops its last reference, until its event has been delivered. A loader
//    owned any other way is simply never touched after its destruction.
//  - A failed load writes one diagnostic line naming the file and the reason, whether or
//    not anyone listens for IO_ERROR.
//  - Calling load() again while a load is in flight replaces it: the earlier result is
//    dropped without an event.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/String.h"
#include "platform/events/EventDispatcher.h"
#include "platform/net/URLRequest.h"

namespace rt {

struct URLLoaderDataFormat {
    // The file's bytes decoded as UTF-8 text (a leading byte-order mark is dropped).
    inline static const String TEXT = u"text";
};

class URLLoader : public EventDispatcher, public std::enable_shared_from_this<URLLoader> {
public:
    URLLoader() = default;

    // Only TEXT is provided; the content never asks for another format.
    String dataFormat = URLLoaderDataFormat::TEXT;
    // The loaded text, set just before COMPLETE is dispatched.
    String data;
    // The same file's bytes as read (without the byte-order mark), for readers that parse
    // UTF-8 themselves and so need not convert the text back (or copy it: the content
    // reader parses them in place).
    std::string bytes;

    void load(const URLRequest& request);
    // True from load() until its COMPLETE or IO_ERROR has been dispatched.
    bool loading() const { return inFlight_; }

private:
    struct Result;
    void finish(Result& result);

    uint64_t generation_ = 0;
    bool inFlight_ = false;
};

}  // namespace rt
