#pragma once
// A virtual clock for sound tests: each tick does what the player does at a frame tick, in
// its order (tick hooks, where the null sink consumes samples; due timers; queued tasks).
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/BookFile.h"
#include "platform/core/Runtime.h"
#include "platform/media/MediaWorker.h"
#include "platform/system/Timer.h"

namespace soundtest {

inline std::filesystem::path fixtures() {
    return std::filesystem::path(VOREL_SOURCE_DIR) / "tests/fixtures/sound";
}

// A sound fixture, opened as a book opens its music.
inline std::shared_ptr<const rt::BookFile> fixture(const std::string& name) {
    return std::make_shared<const rt::BookFile>(rt::BookFile::openIn(fixtures(), name, rt::BookFile::Kind::Music));
}

struct SoundClock {
    double now = 0;
    SoundClock() {
        rt::Runtime::setClock([this] { return now; });
        rt::Runtime::setBookDir(fixtures());
    }
    ~SoundClock() { rt::Runtime::setClock(nullptr); }
    SoundClock(const SoundClock&) = delete;
    SoundClock& operator=(const SoundClock&) = delete;

    void tickAt(double t) {
        now = t;
        rt::Runtime::runTickHooks(now);
        rt::Timer::fireDue(now);
        rt::Runtime::queue().drain();
    }
    // Ticks every `step` ms until `until` (inclusive).
    void runUntil(double until, double step = 20) {
        while (now + step <= until + 1e-9) tickAt(now + step);
    }
    // Lets the worker finish the loads started so far and delivers their results, without
    // moving the clock.
    static void settleLoads() {
        rt::MediaWorker::instance().waitIdle();
        rt::Runtime::queue().drain();
    }
};

}  // namespace soundtest
