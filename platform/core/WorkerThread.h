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
    void post(std::function<void()> job);

private:
    WorkerThread();
    struct State;
    State* state_;
};

}  // namespace rt
