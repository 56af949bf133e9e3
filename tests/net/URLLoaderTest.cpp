/*
 * Tests that URLLoader reads a file from the book folder on a worker thread, and that its result
 * waits as one entry in the main-thread queue until a drain delivers it. A delivered result is a
 * COMPLETE event or an IO_ERROR event. Each test sets the book folder and starts a load. It then
 * either pumps the queue with pumpUntil or waits for a posted result without running it.
 * LoadRecorder counts both events and keeps the target and the error text. The tests also cover
 * text decoding, refused paths, warnings written with no listener, and how long a loader lives
 * while its load is in flight.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"
#include "platform/net/URLLoader.h"

namespace {

// Holds the books "good" and "bom"; "no-such-book" is never created.
const std::filesystem::path kContentFixtures = std::filesystem::path(VOREL_SOURCE_DIR) / "tests/fixtures/content";

// Drains the main-thread queue until `done` holds, giving the worker at most 5 s.
bool pumpUntil(const std::function<bool()>& done) {
    // 500 rounds of 10 ms bound the wait to about 5 s; draining before each check delivers
    // whatever the worker posted meanwhile.
    for (int i = 0; i < 500; ++i) {
        rt::Runtime::queue().drain();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last check, since the final sleep may have ended just as the result was delivered.
    return done();
}

// Waits (bounded) until the worker has posted its result, without running it.
bool waitForPostedResult() {
    // Only polls the queue's size and never drains it, so on true the listeners have not run yet;
    // false after about 5 s with nothing posted.
    for (int i = 0; i < 500 && rt::Runtime::queue().size() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return rt::Runtime::queue().size() > 0;
}

struct LoadRecorder {
    int completes = 0;
    int errors = 0;
    rt::String errorText;
    // Set from the event, to check that the loader itself is the target.
    rt::EventDispatcher* target = nullptr;

    void listen(rt::URLLoader& loader) {
        // Two distinct keys under the same owner, so both listeners stay registered.
        loader.addListener(rt::Event::COMPLETE, rt::ListenerKey{this, "complete"}, {}, [this](rt::Event& e) {
            ++completes;
            target = e.target();
        });
        loader.addListener(rt::IOErrorEvent::IO_ERROR, rt::ListenerKey{this, "error"}, {}, [this](rt::Event& e) {
            ++errors;
            target = e.target();
            // The text is kept only when the event really is an IOErrorEvent.
            if (auto* io = dynamic_cast<rt::IOErrorEvent*>(&e)) errorText = io->text();
        });
    }
    bool done() const { return completes + errors > 0; }
};

TEST(URLLoader, CompletesOnlyWhenTheMainThreadDrainsTheQueue) {
    rt::Runtime::setBookDir(kContentFixtures / "good");
    auto loader = std::make_shared<rt::URLLoader>();
    EXPECT_EQ(loader->dataFormat, rt::URLLoaderDataFormat::TEXT);
    loader->load(rt::URLRequest{u"Data/data.xml"});
    // A listener added after load() still hears the completion.
    LoadRecorder rec;
    rec.listen(*loader);
    EXPECT_EQ(rec.completes, 0);
    EXPECT_TRUE(loader->loading());

    // Waits, bounded by 30000, for the worker to post its result, and runs nothing.
    ASSERT_TRUE(rt::Runtime::waitForWork(30000));
    EXPECT_EQ(rt::Runtime::queue().size(), 1u);
    EXPECT_EQ(rec.completes, 0) << "the result must wait in the queue for the main thread";
    // With the result still queued the loader's data is untouched.
    EXPECT_TRUE(loader->data.empty());

    rt::Runtime::queue().drain();
    EXPECT_EQ(rec.completes, 1);
    EXPECT_EQ(rec.errors, 0);
    EXPECT_EQ(rec.target, loader.get());
    EXPECT_FALSE(loader->loading());
    EXPECT_EQ(loader->data.rfind(u"<?xml version=\"1.0\"", 0), 0u);
    // The data is decoded text: the non-ASCII title must come through whole.
    EXPECT_NE(loader->data.find(u"<title>فهرست</title>"), rt::String::npos);
}

TEST(URLLoader, DecodesUtf8AndDropsTheByteOrderMark) {
    rt::Runtime::setBookDir(kContentFixtures / "bom");
    auto loader = std::make_shared<rt::URLLoader>();
    LoadRecorder rec;
    rec.listen(*loader);
    loader->load(rt::URLRequest{u"Data/data.xml"});
    ASSERT_TRUE(pumpUntil([&] { return rec.done(); }));
    ASSERT_EQ(rec.completes, 1);
    // The text begins at "<data>", with no byte order mark in front.
    EXPECT_EQ(loader->data, u"<data><page id=\"p\"><title>سلام</title></page></data>\n");
}

TEST(URLLoader, MissingFileSendsIoErrorAndWritesOneLine) {
    rt::TraceCapture cap;
    rt::Runtime::setBookDir(kContentFixtures / "no-such-book");
    auto loader = std::make_shared<rt::URLLoader>();
    LoadRecorder rec;
    rec.listen(*loader);
    loader->load(rt::URLRequest{u"Data/data.xml"});
    EXPECT_EQ(rec.errors, 0);
    ASSERT_TRUE(pumpUntil([&] { return rec.done(); }));
    EXPECT_EQ(rec.errors, 1);
    EXPECT_EQ(rec.completes, 0);
    // The error text names the path, including the book folder's name.
    EXPECT_NE(rec.errorText.find(u"no-such-book/Data/data.xml"), rt::String::npos);
    ASSERT_EQ(cap.warnings().size(), 1u);
    EXPECT_NE(cap.warnings()[0].find("no-such-book/Data/data.xml"), std::string::npos) << cap.warnings()[0];
    EXPECT_NE(cap.warnings()[0].find("No such file or directory"), std::string::npos) << cap.warnings()[0];
}

TEST(URLLoader, AFileOutsideTheBookIsRefusedLikeAMissingOne) {
    // The file exists, one folder up from the book.
    for (const char16_t* url : {u"../good/Data/data.xml", u"/etc/hostname"}) {
        SCOPED_TRACE(rt::toUtf8(url));
        rt::TraceCapture cap;
        rt::Runtime::setBookDir(kContentFixtures / "bom");
        auto loader = std::make_shared<rt::URLLoader>();
        LoadRecorder rec;
        rec.listen(*loader);
        loader->load(rt::URLRequest{url});
        EXPECT_EQ(rec.errors, 0);  // never inside the call
        ASSERT_TRUE(pumpUntil([&] { return rec.done(); }));
        EXPECT_EQ(rec.errors, 1);
        EXPECT_TRUE(loader->data.empty());
        // The error text contains the url as it was given.
        EXPECT_NE(rec.errorText.find(url), rt::String::npos);
        ASSERT_EQ(cap.warnings().size(), 1u);
        EXPECT_NE(cap.warnings()[0].find(rt::toUtf8(url)), std::string::npos) << cap.warnings()[0];
        EXPECT_NE(cap.warnings()[0].find("refused"), std::string::npos) << cap.warnings()[0];
    }
}

TEST(URLLoader, UnreadableFileSendsIoError) {
    // A folder where the file should be: it opens but cannot be read.
    auto dir = std::filesystem::temp_directory_path() / ("vorel-loader-" + std::to_string(::getpid()));
    // Makes Data/data.xml a folder, so the name exists but is not a regular file.
    std::filesystem::create_directories(dir / "Data/data.xml");
    rt::TraceCapture cap;
    rt::Runtime::setBookDir(dir);
    auto loader = std::make_shared<rt::URLLoader>();
    LoadRecorder rec;
    rec.listen(*loader);
    loader->load(rt::URLRequest{u"Data/data.xml"});
    bool done = pumpUntil([&] { return rec.done(); });
    // Removed before the ASSERT, which would return early and leave the folder behind.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(done);
    EXPECT_EQ(rec.errors, 1);
    EXPECT_EQ(rec.completes, 0);
    ASSERT_EQ(cap.warnings().size(), 1u);
    EXPECT_NE(cap.warnings()[0].find("Data/data.xml"), std::string::npos);
    EXPECT_NE(cap.warnings()[0].find("not a regular file (a folder)"), std::string::npos) << cap.warnings()[0];
}

TEST(URLLoader, WaitingForReadsMakesEveryResultReadyForTheNextDrain) {
    // The content fixtures themselves are the book, so each url goes into a different sub-book.
    rt::Runtime::setBookDir(kContentFixtures);
    const char16_t* urls[] = {u"good/Data/data.xml", u"no-such-book/Data/data.xml", u"bom/Data/data.xml"};
    std::vector<std::shared_ptr<rt::URLLoader>> loaders;
    std::vector<LoadRecorder> recs(3);
    for (int i = 0; i < 3; ++i) {
        loaders.push_back(std::make_shared<rt::URLLoader>());
        recs[i].listen(*loaders.back());
        loaders.back()->load(rt::URLRequest{urls[i]});
    }
    // Starts after the three loads were queued, yet must catch the single warning, for the missing
    // file.
    rt::TraceCapture cap;
    ASSERT_TRUE(rt::Runtime::waitForWork(30000));
    for (auto& r : recs) EXPECT_FALSE(r.done());
    // drain() returns how many tasks it ran: one per load.
    EXPECT_EQ(rt::Runtime::queue().drain(), 3u);
    EXPECT_EQ(recs[0].completes, 1);
    EXPECT_EQ(recs[1].errors, 1);
    EXPECT_EQ(recs[2].completes, 1);
    EXPECT_EQ(cap.warnings().size(), 1u);
}

TEST(URLLoader, UnheardFailureIsDroppedButStillWritesItsLine) {
    rt::TraceCapture cap;
    rt::Runtime::setBookDir(kContentFixtures / "no-such-book");
    auto loader = std::make_shared<rt::URLLoader>();
    loader->load(rt::URLRequest{u"Data/data.xml"});
    // Without listeners the test can only wait for loading() to turn false.
    ASSERT_TRUE(pumpUntil([&] { return !loader->loading(); }));
    EXPECT_EQ(cap.warnings().size(), 1u);
    // The undelivered event leaves no trace line; only the warning is written.
    EXPECT_TRUE(cap.traces().empty());
}

TEST(URLLoader, LoadInFlightKeepsItsDroppedLoaderAliveUntilDelivered) {
    rt::Runtime::setBookDir(kContentFixtures / "good");
    auto loader = std::make_shared<rt::URLLoader>();
    std::weak_ptr<rt::URLLoader> watch = loader;
    int completes = 0;
    size_t length = 0;
    // The listener's key has no owner object.
    loader->addListener(rt::Event::COMPLETE, rt::ListenerKey{nullptr, "complete"}, {}, [&](rt::Event& e) {
        ++completes;
        // The loader is the target and is still alive while its listeners run.
        auto* target = dynamic_cast<rt::URLLoader*>(e.target());
        // ASSERT inside the lambda only returns from the lambda.
        ASSERT_NE(target, nullptr);
        length = target->data.size();
    });
    loader->load(rt::URLRequest{u"Data/data.xml"});
    // Drops the test's only owner while the load is in flight.
    loader.reset();
    EXPECT_FALSE(watch.expired()) << "the load holds its loader";
    ASSERT_TRUE(pumpUntil([&] { return completes > 0; }));
    EXPECT_EQ(completes, 1);
    EXPECT_GT(length, 100u);
    EXPECT_TRUE(watch.expired()) << "released once the event is out";
}

TEST(URLLoader, LoaderNotSharedOwnedIsNeverTouchedAfterItsEnd) {
    rt::TraceCapture cap;
    rt::Runtime::setBookDir(kContentFixtures / "no-such-book");
    {
        // A loader on the stack, destroyed while its load runs; there is no shared_ptr for the
        // load to hold.
        rt::URLLoader local;
        local.load(rt::URLRequest{u"Data/data.xml"});
    }
    // Waits without draining, so the result's delivery runs only after the loader's end.
    ASSERT_TRUE(waitForPostedResult());
    rt::Runtime::queue().drain();
    // Nothing to deliver to, but the failure is still reported.
    EXPECT_EQ(cap.warnings().size(), 1u);
}

TEST(URLLoader, SecondLoadReplacesTheOneInFlight) {
    rt::TraceCapture cap;
    rt::Runtime::setBookDir(kContentFixtures / "good");
    auto loader = std::make_shared<rt::URLLoader>();
    LoadRecorder rec;
    rec.listen(*loader);
    loader->load(rt::URLRequest{u"Data/missing.xml"});
    // Replaces the load of the missing file before its result is delivered.
    loader->load(rt::URLRequest{u"Data/data.xml"});
    ASSERT_TRUE(pumpUntil([&] { return rec.done(); }));
    // Let the first result through as well, if it was still behind.
    ASSERT_TRUE(pumpUntil([&] { return rt::Runtime::queue().size() == 0 && !loader->loading(); }));
    EXPECT_EQ(rec.completes, 1);
    EXPECT_EQ(rec.errors, 0);
    // The replaced load leaves no warning and no error event.
    EXPECT_TRUE(cap.warnings().empty());
    EXPECT_NE(loader->data.find(u"homePage"), rt::String::npos);
}

}  // namespace
