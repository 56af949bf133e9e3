#include "platform/core/TaskQueue.h"

#include <exception>

#include "platform/core/Trace.h"

namespace rt {

TaskQueue::Ready::Ready(std::function<void()> task) {
    node_.push_back(std::move(task));
}

void TaskQueue::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

void TaskQueue::post(Ready&& ready) noexcept {
    std::lock_guard lock(mutex_);
    tasks_.splice(tasks_.end(), ready.node_);
}

size_t TaskQueue::drain() {
    std::list<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    for (auto& t : batch) {
        // A failing task ends that task only; the next one still runs.
        try {
            t();
        } catch (const std::exception& e) {
            trace(std::string("Error in a queued task: ") + e.what());
        }
    }
    return batch.size();
}

void TaskQueue::clear() {
    std::list<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(tasks_);
    }
    // Destroyed outside the lock: a task's captures may post again as they go.
}

size_t TaskQueue::size() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

}  // namespace rt
