#include "platform/core/WorkerThread.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"

namespace rt {

void runCounted(const std::function<void()>& job) {
    try {
        job();
    } catch (const std::exception& e) {
        warn(std::string("a background job failed: ") + e.what());
    } catch (...) {
        warn("a background job failed");
    }
    Runtime::workFinished();
}

struct WorkerThread::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
};

WorkerThread::WorkerThread() : state_(new State()) {
    // Detached and never joined: the worker lives as long as the process, and jobs in flight
    // at exit are simply dropped.
    std::thread([s = state_] {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(s->mutex);
                s->wake.wait(lock, [s] { return !s->jobs.empty(); });
                job = std::move(s->jobs.front());
                s->jobs.pop_front();
            }
            runCounted(job);
        }
    }).detach();
}

WorkerThread& WorkerThread::shared() {
    static auto* worker = new WorkerThread();
    return *worker;
}

void WorkerThread::post(std::function<void()> job) {
    Runtime::workStarted();
    {
        std::lock_guard lock(state_->mutex);
        state_->jobs.push_back(std::move(job));
    }
    state_->wake.notify_one();
}

}  // namespace rt
