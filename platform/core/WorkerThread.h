#pragma once
// Background jobs and the thread that runs them. Loads share one thread rather than starting a
// thread each: a thread per load makes the allocator keep an arena per thread, and a long
// session's memory then creeps up.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/TaskQueue.h"

namespace rt {

// A job for a worker thread. `work` runs on the worker and returns what the main thread then
// does with its result. Every job answers: when `work` throws anything (std::bad_alloc
// included), `failed` runs on the main thread instead, with the reason in a few words, and the
// caller writes its one line and dispatches its IO_ERROR there. Either way the job itself, with
// all it captured, is released on the main thread: a capture can be the last reference to a
// runtime object (a Loader, a Sound), whose destruction must never race the main thread or the
// runtime's reset.
struct Job {
    std::function<std::function<void()>()> work;
    std::function<void(const std::string& reason)> failed;
};

class WorkerThread {
public:
    // The shared worker for file reads and decoding. Its thread starts with the first job and
    // is never stopped.
    static WorkerThread& shared();
    // Called on the main thread. The job counts as work in flight (Runtime::workStarted) until
    // its answer is in the main-thread queue. While the system gives no thread, it fails at once.
    void post(Job job);

private:
    WorkerThread();
    struct State;
    State* state_;
};

// A job as a worker's queue holds it, for every worker of the runtime. Made on the main thread,
// where it counts itself in (Runtime::workStarted) and makes its answer's place in the
// main-thread queue ahead, so that answering needs no memory. run() on the worker runs the
// job, posts its answer (the result, or the failure with its reason) together with the job
// and counts it out; a job dropped without running is counted out as well.
class QueuedJob {
public:
    explicit QueuedJob(Job job);
    QueuedJob(QueuedJob&& other) noexcept;
    QueuedJob& operator=(QueuedJob&&) = delete;
    ~QueuedJob();
    void run();
    // Answers without running, as a job that failed for `reason` (on the main thread, where a
    // worker could not take it).
    void fail(std::string reason);

private:
    struct Answer;
    void answer();
    explicit QueuedJob(const std::shared_ptr<Answer>& answer);
    Answer* answer_;  // owned by the task in ready_ (so released on the main thread); null once moved
    TaskQueue::Ready ready_;
};

// For tests: the next `count` jobs to run, on any worker, throw what `thrower` throws where
// their work would run, as a job that runs out of memory does. Runtime::reset() forgets it.
void failNextJobs(int count, std::function<void()> thrower);

}  // namespace rt
