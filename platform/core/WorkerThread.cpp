#include "platform/core/WorkerThread.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"

namespace rt {

namespace {

struct Injected {
    std::mutex mutex;
    int count = 0;
    std::function<void()> thrower;
};
Injected& injected() {
    // Never destroyed: a worker may still look at it while the program exits.
    static auto* i = new Injected();
    return *i;
}

void throwIfInjected() {
    auto& i = injected();
    std::function<void()> thrower;
    {
        std::lock_guard lock(i.mutex);
        if (i.count <= 0) return;
        --i.count;
        thrower = i.thrower;
    }
    thrower();
}

const Runtime::OnReset kReset([] { failNextJobs(0, nullptr); });

}  // namespace

void failNextJobs(int count, std::function<void()> thrower) {
    auto& i = injected();
    std::lock_guard lock(i.mutex);
    i.count = count;
    i.thrower = std::move(thrower);
}

struct QueuedJob::Answer {
    explicit Answer(Job j) : job(std::move(j)) {}
    Job job;
    bool ok = false;
    std::function<void()> result;
    // Why the job failed: a fixed text where making a string could fail for want of memory.
    const char* fixedReason = "";
    std::string reason;

    void deliver() {
        if (ok) {
            if (result) result();
            return;
        }
        const std::string why = reason.empty() ? std::string(fixedReason) : reason;
        if (job.failed)
            job.failed(why);
        else
            warn("a background job failed: " + why);
    }
};

QueuedJob::QueuedJob(Job job) : QueuedJob(std::make_shared<Answer>(std::move(job))) {}

QueuedJob::QueuedJob(const std::shared_ptr<Answer>& answer)
    : answer_(answer.get()), ready_([answer] { answer->deliver(); }) {
    Runtime::workStarted();
}

QueuedJob::QueuedJob(QueuedJob&& other) noexcept : answer_(other.answer_), ready_(std::move(other.ready_)) {
    other.answer_ = nullptr;
}

QueuedJob::~QueuedJob() {
    if (answer_) Runtime::workFinished();
}

void QueuedJob::run() {
    Answer& a = *answer_;
    try {
        throwIfInjected();
        a.result = a.job.work();
        a.ok = true;
    } catch (const std::bad_alloc&) {
        a.fixedReason = "not enough memory";
    } catch (const std::exception& e) {
        try {
            a.reason = e.what();
        } catch (...) {
            a.fixedReason = "not enough memory";
        }
    } catch (...) {
        a.fixedReason = "an unexpected failure";
    }
    if (!a.ok && a.reason.empty() && !*a.fixedReason) a.fixedReason = "an unexpected failure";
    answer();
}

void QueuedJob::fail(std::string reason) {
    answer_->reason = std::move(reason);
    answer();
}

void QueuedJob::answer() {
    // From here on the answer belongs to the main thread: it runs and releases the job there.
    answer_ = nullptr;
    Runtime::queue().post(std::move(ready_));
    Runtime::workFinished();
}

struct WorkerThread::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QueuedJob> jobs;
    bool started = false;  // only the main thread looks
};

WorkerThread::WorkerThread() : state_(new State()) {}

WorkerThread& WorkerThread::shared() {
    static auto* worker = new WorkerThread();
    return *worker;
}

void WorkerThread::post(Job job) {
    QueuedJob queued(std::move(job));
    if (!state_->started) {
        // Started with the first job, and again with the next one if the system had no thread
        // to give: meanwhile each job fails at once, so that its caller still hears an answer.
        try {
            // Detached and never joined: the worker lives as long as the process, and jobs in
            // flight at exit are simply dropped.
            std::thread([s = state_] {
                for (;;) {
                    std::unique_lock lock(s->mutex);
                    s->wake.wait(lock, [s] { return !s->jobs.empty(); });
                    QueuedJob next = std::move(s->jobs.front());
                    s->jobs.pop_front();
                    lock.unlock();
                    next.run();
                }
            }).detach();
            state_->started = true;
        } catch (const std::system_error& e) {
            queued.fail(std::string("no thread to run it (") + e.what() + ")");
            return;
        }
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->jobs.push_back(std::move(queued));
    }
    state_->wake.notify_one();
}

}  // namespace rt
