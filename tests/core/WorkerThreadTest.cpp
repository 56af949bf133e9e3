// Every background job answers on the main thread, whatever it threw, and what it captured is
// released there: on the worker its destruction could race the main thread and the reset.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"
#include "platform/core/WorkerThread.h"
#include "platform/display/Create.h"
#include "platform/display/Loader.h"
#include "platform/media/MediaWorker.h"
#include "platform/media/Sound.h"
#include "platform/net/URLLoader.h"

namespace {

// Records the thread it was destroyed on.
struct ThreadProbe {
    std::shared_ptr<std::thread::id> diedOn;
    explicit ThreadProbe(std::shared_ptr<std::thread::id> where) : diedOn(std::move(where)) {}
    ~ThreadProbe() { *diedOn = std::this_thread::get_id(); }
};

// A door a job waits at until the test opens it.
struct JobGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void wait() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void openNow() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

struct JobWorker {
    const char* name;
    std::function<void(rt::Job)> post;
};
const JobWorker kJobWorkers[] = {
    {"shared worker", [](rt::Job job) { rt::WorkerThread::shared().post(std::move(job)); }},
    {"media worker", [](rt::Job job) { rt::MediaWorker::instance().post(std::move(job)); }},
};

struct JobThrow {
    const char* name;
    std::function<void()> thrower;
    const char* reason;  // as the caller hears it
};
const JobThrow kJobThrows[] = {
    {"bad_alloc", [] { throw std::bad_alloc(); }, "not enough memory"},
    {"runtime_error", [] { throw std::runtime_error("the disk went away"); }, "the disk went away"},
    {"not an exception", [] { throw 7; }, "an unexpected failure"},
};

TEST(WorkerThread, AJobThatThrowsAnswersOnTheMainThreadAndIsCountedOut) {
    for (const JobWorker& worker : kJobWorkers)
        for (const JobThrow& t : kJobThrows) {
            SCOPED_TRACE(std::string(worker.name) + ", " + t.name);
            rt::TraceCapture cap;
            std::string heard;
            int answers = 0;
            worker.post({[&]() -> std::function<void()> {
                             t.thrower();
                             return [&] { ++answers; };
                         },
                         [&](const std::string& reason) {
                             ++answers;
                             heard = reason;
                         }});
            // Not the ten seconds a frame would wait for work that never ends.
            EXPECT_TRUE(rt::Runtime::waitForWork(30000));
            EXPECT_EQ(answers, 0) << "the answer waits for the main thread";
            EXPECT_EQ(rt::Runtime::queue().drain(), 1u);
            EXPECT_EQ(answers, 1);
            EXPECT_EQ(heard, t.reason);
            EXPECT_TRUE(cap.warnings().empty()) << "the caller writes the line, not the worker";
        }
    // A job with no one to tell gets its line all the same, written on the main thread.
    rt::TraceCapture cap;
    rt::WorkerThread::shared().post({[]() -> std::function<void()> { throw std::bad_alloc(); }, nullptr});
    EXPECT_TRUE(rt::Runtime::waitForWork(30000));
    EXPECT_TRUE(cap.warnings().empty());
    rt::Runtime::queue().drain();
    EXPECT_EQ(cap.warnings(), std::vector<std::string>{"a background job failed: not enough memory"});
    // The worker goes on with the next job.
    bool ran = false;
    rt::WorkerThread::shared().post({[&]() -> std::function<void()> { return [&] { ran = true; }; }, nullptr});
    EXPECT_TRUE(rt::Runtime::waitForWork(30000));
    rt::Runtime::queue().drain();
    EXPECT_TRUE(ran);
}

TEST(WorkerThread, WhatAJobCapturedIsReleasedOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    for (const JobWorker& worker : kJobWorkers)
        for (const bool fails : {false, true})
            for (const bool delivered : {true, false}) {
                SCOPED_TRACE(std::string(worker.name) + (fails ? ", failing" : ", succeeding") +
                             (delivered ? ", delivered" : ", dropped by the reset"));
                auto diedOn = std::make_shared<std::thread::id>();
                auto probe = std::make_shared<ThreadProbe>(diedOn);
                worker.post({[probe, fails]() -> std::function<void()> {
                                 if (fails) throw std::runtime_error("no");
                                 return [probe] {};
                             },
                             [probe](const std::string&) {}});
                probe.reset();
                EXPECT_TRUE(rt::Runtime::waitForWork(30000));
                EXPECT_EQ(*diedOn, std::thread::id()) << "released before the main thread had the answer";
                if (delivered)
                    rt::Runtime::queue().drain();
                else
                    rt::Runtime::reset();
                EXPECT_EQ(*diedOn, mainThread);
            }
}

TEST(WorkerThread, TheResetWaitsForJobsInFlightAndDropsTheirAnswers) {
    JobGate gate;
    bool answered = false;
    rt::WorkerThread::shared().post({[&]() -> std::function<void()> {
                                         gate.wait();
                                         return [&] { answered = true; };
                                     },
                                     [&](const std::string&) { answered = true; }});
    EXPECT_FALSE(rt::Runtime::waitForWork(0)) << "a job counts as work from the moment it is posted";
    // The job finishes while the reset is under way: the reset waits for it before it empties
    // the queue, so its answer never reaches whatever runs next. (The pause only gives the reset
    // time to start; the test passes however late the door opens.)
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.openNow();
    });
    rt::Runtime::reset();
    opener.join();
    EXPECT_TRUE(rt::Runtime::waitForWork(0));
    EXPECT_EQ(rt::Runtime::queue().drain(), 0u);
    EXPECT_FALSE(answered);
}

// Bytes of address space the process has mapped now.
unsigned long long mappedBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    unsigned long long kb = 0;
    while (status >> key)
        if (key == "VmSize:") {
            status >> kb;
            break;
        }
    return kb * 1024;
}

#if defined(__SANITIZE_ADDRESS__)
#define JOB_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JOB_TEST_SANITIZED 1
#endif
#endif

// Caps the address space just above what the process maps (room for small allocations, not for a
// thread's stack), posts a job, and ends the process: 0 when its caller heard why it failed.
[[noreturn]] void postWithNoRoomForAThread(const JobWorker& worker) {
    const rlimit cap{mappedBytes() + (2 << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &cap) != 0) std::_Exit(2);
    std::string heard = "(nothing)";
    rt::Job job;
    job.work = []() -> std::function<void()> { return [] {}; };
    job.failed = [&](const std::string& reason) { heard = reason; };
    worker.post(std::move(job));
    rt::Runtime::queue().drain();
    std::fprintf(stderr, "heard: %s\n", heard.c_str());
    std::_Exit(heard.rfind("no thread to run it", 0) == 0 ? 0 : 1);
}

TEST(WorkerThread, AJobNoThreadCanRunFailsAtOnceWithTheReason) {
#ifdef JOB_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizer's own reservations do not fit under an address-space cap";
#endif
    // In a fresh copy of the program, whose workers have not started.
    for (const JobWorker& worker : kJobWorkers)
        EXPECT_EXIT(postWithNoRoomForAThread(worker), ::testing::ExitedWithCode(0), "heard: no thread to run it")
            << worker.name;
}

TEST(WorkerThread, AnInjectedFailureHitsTheNextJobsOnlyAndEndsWithTheReset) {
    int failures = 0, results = 0;
    auto post = [&] {
        rt::WorkerThread::shared().post(
            {[&]() -> std::function<void()> { return [&] { ++results; }; }, [&](const std::string&) { ++failures; }});
    };
    rt::failNextJobs(2, [] { throw std::bad_alloc(); });
    for (int i = 0; i < 3; ++i) post();
    EXPECT_TRUE(rt::Runtime::waitForWork(30000));
    rt::Runtime::queue().drain();
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(results, 1);

    rt::failNextJobs(5, [] { throw std::bad_alloc(); });
    rt::Runtime::reset();
    post();
    EXPECT_TRUE(rt::Runtime::waitForWork(30000));
    rt::Runtime::queue().drain();
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(results, 2);
}

// The three kinds of caller, each an object that only its load keeps alive and that records
// the thread it dies on.
template <class Base>
class DeathProbe : public Base {
public:
    std::shared_ptr<std::thread::id> diedOn = std::make_shared<std::thread::id>();
    ~DeathProbe() override { *diedOn = std::this_thread::get_id(); }
};

struct JobEvents {
    int completes = 0;
    int errors = 0;
    void listen(rt::EventDispatcher& d) {
        d.addListener(rt::Event::COMPLETE, rt::ListenerKey{this, "complete"}, {}, [this](rt::Event&) { ++completes; });
        d.addListener(rt::IOErrorEvent::IO_ERROR, rt::ListenerKey{this, "error"}, {}, [this](rt::Event&) { ++errors; });
    }
};

const std::filesystem::path kJobFixtures = std::filesystem::path(VOREL_SOURCE_DIR) / "tests/fixtures";

struct JobCaller {
    const char* name;
    const char* file;  // a file that loads when nothing fails, as its line names it
    // Starts the load; returns where the caller will record the thread it dies on.
    std::function<std::shared_ptr<std::thread::id>(JobEvents&)> start;
};
const JobCaller kJobCallers[] = {
    {"URLLoader", "Data/data.xml",
     [](JobEvents& events) {
         rt::Runtime::setBookDir(kJobFixtures / "content/good");
         auto loader = std::make_shared<DeathProbe<rt::URLLoader>>();
         events.listen(*loader);
         loader->load(rt::URLRequest{u"Data/data.xml"});
         return loader->diedOn;
     }},
    {"Loader", "wide.png",
     [](JobEvents& events) {
         rt::Runtime::setBookDir(kJobFixtures / "book");
         auto loader = rt::make<DeathProbe<rt::Loader>>();
         events.listen(loader->contentLoaderInfo());
         loader->load(rt::URLRequest{u"wide.png"});
         return loader->diedOn;
     }},
    {"Sound", "beep_44k.mp3",
     [](JobEvents& events) {
         rt::Runtime::setBookDir(kJobFixtures / "sound");
         auto sound = std::make_shared<DeathProbe<rt::Sound>>();
         events.listen(*sound);
         sound->load(rt::URLRequest{u"beep_44k.mp3"});
         return sound->diedOn;
     }},
};

TEST(JobAnswers, EveryCallerHearsIOErrorWithOneLineWhateverItsJobThrew) {
    const auto mainThread = std::this_thread::get_id();
    for (const JobCaller& caller : kJobCallers)
        for (const JobThrow& t : kJobThrows) {
            SCOPED_TRACE(std::string(caller.name) + ", " + t.name);
            rt::TraceCapture cap;
            JobEvents events;
            rt::failNextJobs(1, t.thrower);
            auto diedOn = caller.start(events);
            EXPECT_TRUE(rt::Runtime::waitForWork(30000));
            EXPECT_EQ(*diedOn, std::thread::id()) << "released before the main thread had the answer";
            rt::Runtime::queue().drain();
            EXPECT_EQ(events.errors, 1);
            EXPECT_EQ(events.completes, 0);
            ASSERT_EQ(cap.warnings().size(), 1u);
            EXPECT_NE(cap.warnings()[0].find(caller.file), std::string::npos) << cap.warnings()[0];
            EXPECT_NE(cap.warnings()[0].find(t.reason), std::string::npos) << cap.warnings()[0];
            EXPECT_EQ(*diedOn, mainThread) << "the load held the caller to the end, on the main thread";
            rt::Runtime::reset();
        }
}

TEST(JobAnswers, AfterAFailedJobTheResetLeavesNothingBehindAndTheNextLoadCompletes) {
    for (const JobCaller& caller : kJobCallers) {
        SCOPED_TRACE(caller.name);
        rt::TraceCapture cap;
        {
            JobEvents events;
            rt::failNextJobs(3, [] { throw std::bad_alloc(); });
            caller.start(events);
            rt::Runtime::reset();  // the answer is left undelivered, and the failures to come forgotten
        }
        EXPECT_TRUE(rt::Runtime::waitForWork(0));
        EXPECT_EQ(rt::Runtime::queue().size(), 0u);
        JobEvents events;
        auto diedOn = caller.start(events);
        EXPECT_TRUE(rt::Runtime::waitForWork(30000));
        rt::Runtime::queue().drain();
        EXPECT_EQ(events.completes, 1);
        EXPECT_EQ(events.errors, 0);
        EXPECT_TRUE(cap.warnings().empty());
        rt::Runtime::reset();
    }
}

}  // namespace
