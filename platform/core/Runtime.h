#pragma once
// The few process-wide services that runtime classes reach without holding the player:
// the main-thread task queue, the clock, the book folder that relative URLs resolve
// against, and hooks that run at the start of every frame tick (the null audio sink
// consumes samples there, on the same clock as everything else).
#include <filesystem>
#include <functional>
#include <condition_variable>
#include <mutex>
#include "platform/core/String.h"
#include "platform/core/TaskQueue.h"

namespace rt {

class Runtime {
public:
    static TaskQueue& queue();

    // Milliseconds on the player's clock (virtual in tests, monotonic in hosts).
    static double nowMs();
    static void setClock(std::function<double()> clock);

    static void setBookDir(const std::filesystem::path& dir);
    static const std::filesystem::path& bookDir();
    // A URL of the content, relative to the book folder (absolute paths stay as they are).
    static std::filesystem::path resolve(const String& url);

    using TickHook = std::function<void(double nowMs)>;
    // Returns an id for removeTickHook. Hooks run in the order added.
    static int addTickHook(TickHook hook);
    static void removeTickHook(int id);
    static void runTickHooks(double nowMs);

    // Loads in flight on worker threads: a worker counts itself in when it starts and out once
    // it has posted its result. On the virtual clock the player waits for them before draining
    // the queue, so a run's outcome never depends on how fast the machine reads files.
    static void workStarted();
    static void workFinished();
    // Waits until no work is in flight, at most timeoutMs; returns whether it is idle.
    static bool waitForWork(double timeoutMs);

    // Forgets every hook and setting (between tests, at player shutdown).
    static void reset();
};

}  // namespace rt
