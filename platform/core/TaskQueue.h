#pragma once
// Work done on other threads (decoding, file reads) reports back here; the player drains
// the queue on the main thread during its tick, so all system code runs on one thread.
#include <deque>
#include <functional>
#include <mutex>

namespace rt {

class TaskQueue {
public:
    void post(std::function<void()> task);
    // Runs the tasks queued before the call; tasks they post wait for the next drain.
    // Returns how many ran.
    size_t drain();
    size_t size() const;
    // Forgets the waiting tasks without running them.
    void clear();

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace rt
