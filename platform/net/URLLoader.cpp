#include "platform/net/URLLoader.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/BookFile.h"
#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"

namespace rt {

struct URLLoader::Result {
    bool ok = false;
    std::string path;    // the file as resolved, for the diagnostic line
    std::string reason;  // why it failed
    std::string bytes;
    String text;
};

namespace {

// One thread reads every requested file in turn, so that no read ever blocks the main thread.
// It is made on the first load and joined at exit; the task queue it reports to is created
// before it, so the queue outlives it.
class FileReader {
public:
    static FileReader& instance() {
        static FileReader reader;
        return reader;
    }
    // The reader if a load has made it, else null (so that waiting never starts a thread).
    static FileReader* made() { return made_.load(); }

    void submit(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    void waitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

private:
    FileReader() {
        Runtime::queue();
        thread_ = std::thread([this] { run(); });
        made_ = this;
    }
    ~FileReader() {
        made_ = nullptr;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
                if (stop_) return;  // loads still waiting at exit are dropped
                job = std::move(jobs_.front());
                jobs_.pop_front();
                busy_ = true;
            }
            job();
            job = nullptr;
            {
                std::lock_guard lock(mutex_);
                busy_ = false;
            }
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
    static inline std::atomic<FileReader*> made_{nullptr};
};

}  // namespace

void URLLoader::load(const URLRequest& request) {
    const uint64_t generation = ++generation_;
    inFlight_ = true;
    // Opened here, on the main thread, where the book folder is set (opening never blocks: see
    // BookFile); read on the reader's thread.
    auto file = std::make_shared<BookFile>(BookFile::open(request.url, BookFile::Kind::Content));
    std::string name = file->path().string();
    // The load holds its loader until the event is out (when the loader is shared-owned);
    // otherwise only a weak token tells whether the loader still exists.
    std::shared_ptr<URLLoader> keep = weak_from_this().lock();
    std::weak_ptr<void> token = lifeToken();
    URLLoader* self = this;

    FileReader::instance().submit([file = std::move(file), name = std::move(name), keep = std::move(keep),
                                   token = std::move(token), self, generation]() mutable {
        auto result = std::make_shared<Result>();
        result->path = std::move(name);
        result->ok = file->readAll(result->bytes, result->reason);
        if (result->ok) {
            if (result->bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) result->bytes.erase(0, 3);
            result->text = fromUtf8(result->bytes);
        }
        // The loader reference moves on to the main thread, so it is never released here.
        Runtime::queue().post([result, keep = std::move(keep), token = std::move(token), self, generation]() {
            const bool alive = keep || !token.expired();
            const bool current = alive && self->generation_ == generation;
            if (!result->ok && (current || !alive))
                warn("cannot load \"" + printable(result->path) + "\": " + result->reason, result->path);
            if (!current) return;
            self->finish(*result);
        });
    });
}

void URLLoader::waitForReads() {
    if (FileReader* reader = FileReader::made()) reader->waitIdle();
}

namespace {
// Reads still running finish before the reset goes on; the runtime drops what they post.
const Runtime::OnReset kReset(&URLLoader::waitForReads);
}  // namespace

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
