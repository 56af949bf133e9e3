/*
 * Runs one background thread that does queued jobs first and, when none are waiting, decodes ahead
 * on the registered streams. post and addStream start the thread on first use; post fails the job
 * at once if no thread can be made. The thread sleeps on cv_ until it is stopped, given a job, or
 * woken. waitIdle blocks until the queue is empty and no job is running.
 */
#include "platform/media/MediaWorker.h"

#include <string>
#include <system_error>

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

MediaWorker::MediaWorker() = default;

MediaWorker::~MediaWorker() {
    {
        std::lock_guard lock(mutex_);
        // stop_ is set under the lock, so the thread cannot miss it between its check and its
        // wait.
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::string MediaWorker::start() {
    if (thread_.joinable()) return std::string();
    try {
        thread_ = std::thread([this] { run(); });
        return std::string();
    } catch (const std::system_error& e) {
        // A failure to create the thread comes back as a reason string instead of an exception.
        return std::string("no thread to run it (") + e.what() + ")";
    }
}

void MediaWorker::post(Job job) {
    QueuedJob queued(std::move(job));
    if (std::string why = start(); !why.empty()) {
        queued.fail(std::move(why));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(queued));
    }
    cv_.notify_one();
}

void MediaWorker::addStream(const std::shared_ptr<Mp3Stream>& stream) {
    // Without a thread the stream is not filled ahead; it plays what the mixer decodes itself.
    start();
    {
        std::lock_guard lock(mutex_);
        // Streams are held weakly; expired ones are pruned on the next fill pass.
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
                // busy_ keeps waitIdle waiting while the job runs outside the lock.
                busy_ = true;
            } else {
                // wanted_ is cleared before the fill pass, so a wake that arrives during the pass
                // triggers another one.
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
        // Each stream is decoded ahead until decodeAhead returns false, with a check between
        // chunks for a new job or a stop.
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
