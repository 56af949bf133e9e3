#pragma once
// The few process-wide services that runtime classes reach without holding the player:
// the main-thread task queue, the clock, the book folder that relative URLs resolve
// against, and hooks that run at the start of every frame tick (the null audio sink
// consumes samples there, on the same clock as everything else).
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "platform/core/TaskQueue.h"

namespace rt {

class Runtime {
public:
    static TaskQueue& queue();

    // Milliseconds on the player's clock (virtual in tests, monotonic in hosts).
    static double nowMs();
    static void setClock(std::function<double()> clock);

    // The folder that a book's names are opened beneath (see BookFile).
    static void setBookDir(const std::filesystem::path& dir);
    static const std::filesystem::path& bookDir();

    using TickHook = std::function<void(double nowMs)>;
    // Returns an id for removeTickHook. Hooks run in the order added.
    static int addTickHook(TickHook hook);
    static void removeTickHook(int id);
    static void runTickHooks(double nowMs);

    // Jobs in flight on worker threads (file reads, decoding, scans; see Job): each counts
    // itself in when it is posted and out once its answer is in the queue. On the virtual clock
    // the player waits for them before draining the queue, so a run's outcome never depends on
    // how fast the machine reads files.
    static void workStarted();
    static void workFinished();
    // Waits until no work is in flight, at most timeoutMs; returns whether it is idle.
    static bool waitForWork(double timeoutMs);

    // The whole runtime back to its state at start (between tests), in this order:
    //  1. waits for the background work in flight (every worker's jobs, the content reads
    //     included), at most ten seconds;
    //  2. drops the answers they posted, unrun: what the jobs captured is released here, on the
    //     calling thread;
    //  3. runs the reset of every runtime class that keeps state of its own, in the order they
    //     registered (each puts back only its own statics, so they need no order among them);
    //  4. puts back the runtime's own state (queue, clock, book folder, tick hooks, trace echo).
    // The application's classes have their own list (Vorel::resetStatics), which runs before
    // this, since their statics hold runtime objects. Needs no player to exist.
    static void reset();

    // A runtime class with statics gives itself a static resetStatics() and registers it here,
    // from the file that holds those statics, so that the core needs to know no other part:
    //     const Runtime::OnReset kResetMixer(&SoundMixer::resetStatics);
    // A registrar in a file of its own would be left out of a program that links the part but
    // not that file; beside the statics it is linked exactly when they are.
    struct OnReset {
        explicit OnReset(std::function<void()> reset);
    };
};

}  // namespace rt
