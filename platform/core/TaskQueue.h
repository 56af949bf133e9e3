#pragma once
// Work done on other threads (decoding, file reads) reports back here; the player drains
// the queue on the main thread during its tick, so all system code runs on one thread.
#include <functional>
#include <list>
#include <mutex>

namespace rt {

class TaskQueue {
public:
    // A task made ahead of time, so that posting it later takes no memory: a worker whose job
    // ran out of memory still gets its answer through.
    class Ready {
    public:
        explicit Ready(std::function<void()> task);

    private:
        friend class TaskQueue;
        std::list<std::function<void()>> node_;
    };

    void post(std::function<void()> task);
    void post(Ready&& ready) noexcept;
    // Runs the tasks queued before the call; tasks they post wait for the next drain.
    // Returns how many ran.
    size_t drain();
    size_t size() const;
    // Forgets the waiting tasks without running them.
    void clear();

private:
    mutable std::mutex mutex_;
    std::list<std::function<void()>> tasks_;
};

}  // namespace rt
