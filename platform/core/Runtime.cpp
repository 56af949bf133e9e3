/*
 * Keeps the process-wide runtime state in one heap object that is never freed, and serves it
 * through static accessors: the task queue, the clock, the book folder, frame tick hooks, a count
 * of background jobs in flight and the registered resets. reset() waits for those jobs, empties
 * the queue, runs the registered resets and then restores the defaults.
 */
#include "platform/core/Runtime.h"

#include <vector>

#include "platform/core/Trace.h"

namespace rt {

namespace {
struct State {
    TaskQueue queue;
    std::function<double()> clock;
    std::filesystem::path bookDir = ".";
    std::vector<std::pair<int, Runtime::TickHook>> hooks;
    int nextHook = 1;
    std::mutex workMutex;
    std::condition_variable workDone;
    int inFlight = 0;
    std::vector<std::function<void()>> resets;
};
State& state() {
    // Never destroyed: runtime objects held in statics elsewhere reach it at exit.
    static auto* s = new State();
    return *s;
}
}  // namespace

TaskQueue& Runtime::queue() {
    return state().queue;
}

double Runtime::nowMs() {
    auto& c = state().clock;
    // With no clock set, time stands still at 0.
    return c ? c() : 0.0;
}

void Runtime::setClock(std::function<double()> clock) {
    state().clock = std::move(clock);
}

void Runtime::setBookDir(const std::filesystem::path& dir) {
    state().bookDir = dir;
}

const std::filesystem::path& Runtime::bookDir() {
    return state().bookDir;
}

int Runtime::addTickHook(TickHook hook) {
    // reset() does not rewind nextHook, so ids stay unique across resets.
    int id = state().nextHook++;
    state().hooks.emplace_back(id, std::move(hook));
    return id;
}

void Runtime::removeTickHook(int id) {
    auto& h = state().hooks;
    for (auto it = h.begin(); it != h.end(); ++it)
        if (it->first == id) {
            h.erase(it);
            return;
        }
}

void Runtime::runTickHooks(double nowMs) {
    // Runs over a copy, so a hook may add or remove hooks. A hook removed during the tick still
    // runs in that tick.
    auto hooks = state().hooks;
    for (auto& [id, hook] : hooks) hook(nowMs);
}

void Runtime::workStarted() {
    auto& s = state();
    std::lock_guard lock(s.workMutex);
    ++s.inFlight;
}

void Runtime::workFinished() {
    auto& s = state();
    {
        std::lock_guard lock(s.workMutex);
        --s.inFlight;
    }
    s.workDone.notify_all();
}

bool Runtime::waitForWork(double timeoutMs) {
    auto& s = state();
    std::unique_lock lock(s.workMutex);
    // Gives true once inFlight reaches zero, and false if the timeout passes first.
    return s.workDone.wait_for(lock, std::chrono::duration<double, std::milli>(timeoutMs),
                               [&] { return s.inFlight <= 0; });
}

void Runtime::reset() {
    auto& s = state();
    // Background work first: a job still running could otherwise post its answer after the
    // queue is emptied, into whatever comes next. Its answer is dropped, not delivered.
    waitForWork(10000);
    s.queue.clear();

    for (auto& reset : s.resets) reset();

    setTraceEcho(true);
    // A second clear drops anything the class resets posted.
    s.queue.clear();
    s.clock = nullptr;
    s.bookDir = ".";
    s.hooks.clear();
}

Runtime::OnReset::OnReset(std::function<void()> reset) {
    state().resets.push_back(std::move(reset));
}

}  // namespace rt
