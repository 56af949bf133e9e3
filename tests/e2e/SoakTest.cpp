// A seeded stream of random reader actions over the bundled book, checking the program's
// invariants at every frame. CI runs this short version (also under the sanitizers); the long
// one is the same loop with more frames (VOREL_SOAK_FRAMES).
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "BookRun.h"
#include "app/events/PageEvent.h"
#include "pageManager/PageManager.h"
#include "pageManager/pageTypes/ExternalPagesTypes.h"
#include "platform/core/Trace.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/system/Keyboard.h"
#include "platform/system/NativeApplication.h"

namespace {

// Returns the number after the first /proc/self/status line that starts with field. For "VmRSS:
// 51234 kB" atol skips the spaces and stops at " kB", giving 51234. It returns 0 when no line
// matches or the file cannot be read.
long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
    return 0;
}
long residentKb() {
    return statusKb("VmRSS:");
}

// Every child names its container as parent, and appears in one container only once.
void checkTree(const rt::DisplayObjectContainer& c, int& count) {
    for (auto& child : c.children()) {
        // A failing ASSERT here leaves only this call of checkTree, not the test, which is why the
        // loop checks HasFatalFailure after the walk.
        ASSERT_EQ(child->parent(), &c);
        ++count;
        if (auto* cc = dynamic_cast<const rt::DisplayObjectContainer*>(child.get())) checkTree(*cc, count);
    }
}

}  // namespace

TEST(Soak, RandomReaderActionsKeepTheInvariants) {
    rt::setTraceEcho(false);
    // With the default 20000 frames, frame 50000 is never reached, so rssWarm stays 0 and the
    // memory check at the end is skipped. Only a VOREL_SOAK_FRAMES above 50000 turns that check
    // on.
    long frames = 20000;
    if (const char* f = std::getenv("VOREL_SOAK_FRAMES")) frames = std::atol(f);
    BookRun book;
    ASSERT_TRUE(book.tickUntil([] { return Vorel::appIsReady; }));
    // A fixed seed replays the same action sequence on every run, so a failure reported at frame N
    // happens again at frame N.
    std::mt19937 rng(20261217);
    auto& stage = book.player.stage();
    std::uniform_real_distribution<double> px(0, stage.stageWidth()), py(0, stage.stageHeight());
    auto& app = rt::NativeApplication::nativeApplication();
    bool dragging = false;
    double dx = 0, dy = 0;
    bool inBackground = false;
    long rssWarm = 0;
    for (long frame = 0; frame < frames; ++frame) {
        // The memory baseline is taken only after 50000 frames of warm-up, so that the growth of
        // start-up is not counted against the loop.
        if (frame == 50000) rssWarm = residentKb();
        // The progress line appears only in runs that set VOREL_SOAK_FRAMES, once every 50000
        // frames. mallinfo2 is glibc's heap summary, and uordblks plus hblkhd adds arena bytes in
        // use to mmapped bytes.
        if (frame % 50000 == 0 && std::getenv("VOREL_SOAK_FRAMES"))
            std::printf(
                "frame %ld: %ld kB resident (%ld kB anonymous, %ld kB of files), %zu kB heap in use, "
                "%zu display objects\n",
                frame, residentKb(), statusKb("RssAnon:"), statusKb("RssFile:"),
                (mallinfo2().uordblks + mallinfo2().hblkhd) / 1024, rt::DisplayObject::liveCount());
        // A value from 0 to 99 picks the step. While dragging, every frame moves the pointer and
        // values below 15 release it. Otherwise 0–7 tap, 8–9 start a drag, and 10, 11, 12 and 13
        // are wheel, back key, back button and sound button. 14 toggles the background one time in
        // four, and the rest only tick.
        int action = static_cast<int>(rng() % 100);
        if (dragging) {
            // The drag wanders up to 20 px each way per frame and is not clamped, so it can leave
            // the stage.
            dx += std::uniform_real_distribution<double>(-20, 20)(rng);
            dy += std::uniform_real_distribution<double>(-20, 20)(rng);
            book.player.mouseMove(dx, dy);
            if (action < 15) {
                book.player.mouseUp(dx, dy);
                dragging = false;
            }
        } else if (action < 8) {
            book.player.tap(px(rng), py(rng));
        } else if (action < 10) {
            dragging = true;
            dx = px(rng), dy = py(rng);
            book.player.mouseDown(dx, dy);
        } else if (action < 11) {
            book.player.mouseWheel(px(rng), py(rng), rng() % 2 ? 3 : -3);
        } else if (action < 12) {
            rt::KeyboardEvent key(rt::KeyboardEvent::KEY_DOWN, true, true, 0, rt::Keyboard::BACK);
            app.dispatchEvent(key);
        } else if (action < 13) {
            if (auto* b = book.find(u"backButtonDispatcher")) book.tapOn(b);
        } else if (action < 14) {
            if (auto* s = book.find(u"soundButton")) book.tapOn(s);
        } else if (action == 14 && rng() % 4 == 0) {
            // The flag alternates, so DEACTIVATE and ACTIVATE always come in pairs and never twice
            // in a row.
            inBackground = !inBackground;
            app.dispatchEvent(rt::Event(inBackground ? rt::Event::DEACTIVATE : rt::Event::ACTIVATE));
        }
        book.player.tick();
        ASSERT_FALSE(book.player.exitCode()) << "the book asked to exit at frame " << frame;
        // The history is made by the first request; from then on it is never empty.
        ASSERT_TRUE(!app::events::PageEvent::history || !app::events::PageEvent::history->empty())
            << "empty history at frame " << frame;
        auto* manager = pageManager::PageManager::ME.get();
        ASSERT_TRUE(manager);
        int bodies = 0;
        // Counting ExternalPagesTypes children catches an old page body still attached while a new
        // one has already been added.
        for (auto& c : manager->children())
            if (dynamic_cast<pageManager::pageTypes::ExternalPagesTypes*>(c.get())) ++bodies;
        ASSERT_LE(bodies, 1) << "two page bodies at frame " << frame;
        int count = 0;
        checkTree(stage, count);
        // This turns a failed ASSERT inside checkTree into the end of the test, with the frame
        // named in the message.
        if (::testing::Test::HasFatalFailure()) FAIL() << "tree broken at frame " << frame;
    }
    // Echo was off for the loop so that thousands of frames of traces stay out of the output.
    rt::setTraceEcho(true);
    if (rssWarm > 0) {
        long rssEnd = residentKb();
        std::printf("resident memory: %ld kB at frame 50000, %ld kB at frame %ld\n", rssWarm, rssEnd, frames);
        // After warm-up, memory stays flat.
        EXPECT_LT(rssEnd, rssWarm * 105 / 100);
    }
}
