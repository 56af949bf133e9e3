// A background job that fails is reported once and counted out, so that nothing waits on it.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"
#include "platform/core/WorkerThread.h"

namespace {

TEST(WorkerThread, AJobThatThrowsIsReportedOnceAndCountedOut) {
    rt::TraceCapture cap;
    rt::WorkerThread::shared().post([] { throw std::bad_alloc(); });
    rt::WorkerThread::shared().post([] { throw 7; });
    // Not the ten seconds a frame would wait for work that never ends.
    EXPECT_TRUE(rt::Runtime::waitForWork(2000));
    ASSERT_EQ(cap.warnings().size(), 2u);
    EXPECT_EQ(cap.warnings()[0], "a background job failed: std::bad_alloc");
    EXPECT_EQ(cap.warnings()[1], "a background job failed");
    // The worker goes on with the next job.
    bool ran = false;
    rt::WorkerThread::shared().post([&] { ran = true; });
    EXPECT_TRUE(rt::Runtime::waitForWork(2000));
    EXPECT_TRUE(ran);
    rt::Runtime::reset();
}

}  // namespace
