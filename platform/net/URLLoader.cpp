#include "platform/net/URLLoader.h"

#include <functional>
#include <memory>
#include <string>

#include "platform/core/BookFile.h"
#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"
#include "platform/core/WorkerThread.h"

namespace rt {

struct URLLoader::Result {
    bool ok = false;
    std::string path;    // the folder joined with the name as written, for the diagnostic line
    std::string reason;  // why it failed
    std::string bytes;
    String text;
};

void URLLoader::load(const URLRequest& request) {
    const uint64_t generation = ++generation_;
    inFlight_ = true;
    // Opened here, on the main thread, where the book folder is set (opening never blocks: see
    // BookFile); read on the shared worker.
    auto file = std::make_shared<BookFile>(BookFile::open(request.url, BookFile::Kind::Content));
    std::string name = file->path().string();
    // The load holds its loader until the event is out (when the loader is shared-owned);
    // otherwise only a weak token tells whether the loader still exists. Both reach the main
    // thread with the answer, so the loader is never released on the worker.
    std::shared_ptr<URLLoader> keep = weak_from_this().lock();
    std::weak_ptr<void> token = lifeToken();
    URLLoader* self = this;
    auto land = [keep, token, self, generation](const std::shared_ptr<Result>& result) {
        const bool alive = keep || !token.expired();
        const bool current = alive && self->generation_ == generation;
        if (!result->ok && (current || !alive))
            warn("cannot load \"" + printable(result->path) + "\": " + result->reason, result->path);
        if (!current) return;
        self->finish(*result);
    };
    Job job;
    job.work = [file = std::move(file), name, land]() -> std::function<void()> {
        auto result = std::make_shared<Result>();
        result->path = name;
        result->ok = file->readAll(result->bytes, result->reason);
        if (result->ok) {
            if (result->bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) result->bytes.erase(0, 3);
            result->text = fromUtf8(result->bytes);
        }
        return [result, land] { land(result); };
    };
    job.failed = [name, land](const std::string& reason) {
        auto result = std::make_shared<Result>();
        result->path = name;
        result->reason = reason;
        land(result);
    };
    WorkerThread::shared().post(std::move(job));
}

void URLLoader::finish(Result& result) {
    inFlight_ = false;
    if (result.ok) {
        data = std::move(result.text);
        bytes = std::move(result.bytes);
        Event complete(Event::COMPLETE);
        dispatchEvent(complete);
    } else {
        IOErrorEvent failed(IOErrorEvent::IO_ERROR, false, false,
                            u"Error #2032: Stream Error. URL: " + fromUtf8(result.path));
        dispatchEvent(failed);
    }
}

}  // namespace rt
