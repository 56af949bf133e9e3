#include "platform/media/MediaWorker.h"

#include "platform/core/Runtime.h"
#include "platform/core/WorkerThread.h"
#include "platform/media/Mp3Stream.h"

namespace rt {

MediaWorker& MediaWorker::instance() {
    // The queue is made first so that it outlives the worker, whose jobs post into it.
    Runtime::queue();
    static MediaWorker worker;
    return worker;
}

MediaWorker::MediaWorker() : thread_([this] { run(); }) {}

MediaWorker::~MediaWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void MediaWorker::post(Job job) {
    QueuedJob queued(std::move(job));
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(queued));
    }
    cv_.notify_one();
}

void MediaWorker::addStream(const std::shared_ptr<Mp3Stream>& stream) {
    {
        std::lock_guard lock(mutex_);
        streams_.push_back(stream);
        wanted_ = true;
    }
    cv_.notify_one();
}

void MediaWorker::wake() {
    {
        std::lock_guard lock(mutex_);
        wanted_ = true;
    }
    cv_.notify_one();
}

void MediaWorker::waitIdle() {
    std::unique_lock lock(mutex_);
    idleCv_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void MediaWorker::run() {
    for (;;) {
        std::optional<QueuedJob> job;
        std::vector<std::shared_ptr<Mp3Stream>> fill;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return stop_ || !jobs_.empty() || wanted_; });
            if (stop_) return;
            if (!jobs_.empty()) {
                job.emplace(std::move(jobs_.front()));
                jobs_.pop_front();
                busy_ = true;
            } else {
                wanted_ = false;
                std::erase_if(streams_, [](auto& w) { return w.expired(); });
                for (auto& w : streams_)
                    if (auto s = w.lock()) fill.push_back(std::move(s));
            }
        }
        if (job) {
            job->run();
            {
                std::lock_guard lock(mutex_);
                busy_ = false;
            }
            idleCv_.notify_all();
            continue;
        }
        for (auto& s : fill) {
            while (s->decodeAhead()) {
                std::lock_guard lock(mutex_);
                if (!jobs_.empty() || stop_) {
                    wanted_ = true;  // a load waits for no playback; filling resumes after it
                    break;
                }
            }
        }
    }
}

}  // namespace rt
