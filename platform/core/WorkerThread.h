#pragma once
// One background thread that runs jobs in order. Loads share it rather than starting a thread
// each: a thread per load makes the allocator keep an arena per thread, and a long session's
// memory then creeps up.
#include <functional>

namespace rt {

class WorkerThread {
public:
    // The shared worker for file reads and decoding (started on first use, never stopped).
    static WorkerThread& shared();
    // The job counts as work in flight (Runtime::workStarted) from here until it has run. One
    // that throws is reported once on stderr and counted out all the same, so that nothing waits
    // for a result that will never come.
    void post(std::function<void()> job);

private:
    WorkerThread();
    struct State;
    State* state_;
};

// Runs a job that was counted in with Runtime::workStarted and counts it out, whether it returns
// or throws (a throw is reported once on stderr). For every worker of the runtime.
void runCounted(const std::function<void()>& job);

}  // namespace rt
