// The application as a reader meets it, headless on the virtual clock.
//
// The app keeps process-wide state (the content, the sound player, the page area and the
// background are reached through statics), so anything that must start from nothing runs in
// a child process: this program starts itself again with a mode argument.
//
// BM_Startup: each iteration starts a child that builds the bundled book from nothing (art file
// read, classes registered, document built) and runs it to the first frame of the intro, then
// on until the system bar is ready. Reported (averages over the children; manual time is the
// in-process figure):
//   first_frame_ms   main() of the child to the first intro frame ticked and drawn into an
//                    image (goal < 150 ms); first_tick_ms the same without the drawing;
//   spawn_ms         the parent's clock from spawning the child to that same moment (process
//                    start, dynamic loading and static set-up included);
//   content_tick_ms  the tick that takes in the content file (its parsing, the music's load
//                    started, the intro set playing); the file is read on a worker thread and the
//                    virtual clock waits for it, so this is usually the intro's first tick;
//   load_to_ready_ms the work of the ticks after that one up to the one that sets the system bar
//                    up; the intro's own length in virtual time is not counted, only the time
//                    the ticks take (virtual_ms_after_load and ticks_after_load say how much
//                    virtual time and how many ticks that was). It includes what the book gets
//                    ready for its first page over the intro's frames (TextPutter::prepare: the
//                    fonts in one frame, then memory 2 MB a frame);
//   load_to_shown_ms the same up to the tick where the bar has faded fully in.
// Arg 0 counts the ticks alone; arg 1 also draws every frame that changed after its tick into
// a kept 1024x768 image, as a host does, and counts the drawing as work.
//
// BM_MenuPageSwitch: a book made in a temporary folder (the bundled art and media linked in, a
// content file written here with a menu page of 50, 1,000 or 2,000 rows, the most a list keeps).
// Each iteration is a fresh process that asks for the menu page, ticks until the page area builds
// its body, and
// takes only the tick that built it; then asks for a text page so that it can switch again, a
// few times over. first_median_ms is the median over the processes of their first switch, the
// process's first page of text snapshots (goal with 50 rows: under 16 ms; with 1,000 rows the
// menu opens in under 1 s); later_mean_ms the switches after it.
//
// BM_LargestMenu: the same, for the largest menu pages a book may make (docs/book-files.md): the
// most rows a list keeps (2,000) with names of 50 units each, and 24 rows of the longest names
// (4,096 units), each 100,000 units of names together, the most a menu page shapes. Goal: the
// first switch under 0.5 s.
//
// BM_PeakMemory: a child runs the bundled book, asks for every page of its content in turn
// (through app::events::PageEvent) and waits for each to be shown; the counter is the child's
// peak resident memory, VmHWM (goal < 120 MB). First arg 0 ticks only, 1 also draws every frame
// that changed, as a host does; second arg 0 is the bundled book, N the bundled book with a main
// menu of N rows (goal with 1,000: at most 64 MB above the bundled book).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "OpenBook.h"
#include "Vorel.h"
#include "app/events/PageEvent.h"
#include "bench/Books.h"
#include "bench/Children.h"
#include "bench/Smoke.h"
#include "contents/Contents.h"
#include "hosts/MemoryPolicy.h"
#include "pageManager/PageAnim.h"
#include "pageManager/PageManager.h"
#include "pageManager/pageTypes/PageMenus.h"
#include "platform/core/String.h"
#include "platform/core/Trace.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/player/Player.h"
#include "platform/render/Renderer.h"
#include "platform/system/SharedObject.h"
#include "systemMenu/SystemMenu.h"

namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// One ticked run of a book folder.
struct App {
    rt::Player player;
    std::unique_ptr<OpenBook> book;
    std::shared_ptr<rt::DisplayObjectContainer> doc;

    // Throws when the art cannot be used.
    void start(const fs::path& folder) {
        book = std::make_unique<OpenBook>(player, folder);
        doc = book->document();
        if (!doc) throw std::runtime_error(book->error().value_or("no document"));
    }

    double timedTick() {
        auto t0 = Clock::now();
        player.tick();
        return msSince(t0);
    }

    bool tickUntil(const std::function<bool()>& done, int maxTicks) {
        for (int i = 0; i < maxTicks && !done(); ++i) player.tick();
        return done();
    }

    void request(const rt::String& id, int level) {
        auto link = std::make_shared<contents::LinkData>();
        link->id = id;
        link->name = id;
        link->level = level;
        app::events::PageEvent e(app::events::PageEvent::PAGE_CHANGED, link);
        doc->dispatchEvent(e);
    }
};

bool pageShown(const rt::String& id) {
    auto shown = pageManager::PageManager::myPage;
    auto* area = pageManager::PageAnim::ME.get();
    return shown && shown->id == id && area && area->currentFrame() == area->totalFrames();
}

bool barReady() {
    auto* bar = systemMenu::SystemMenu::ME.get();
    return bar && bar->mouseEnabled();
}

bool barShown() {
    auto* bar = systemMenu::SystemMenu::ME.get();
    return bar && bar->mouseEnabled() && bar->alpha() >= 1;
}

// ---------------------------------------------------------------------------------------
// Children. Each prints "key=value" lines on stdout, removes its temporary store folder (no
// destructor runs) and leaves at once (the app's threads and statics need no orderly end).

// draw: every frame that changed is drawn after its tick, as a host does, and counts as work.
[[noreturn]] void startupChild(bool draw) {
    const auto tMain = Clock::now();
    rt::setTraceEcho(false);
    testsupport::TempFolder store("vorel-bench-store");
    rt::SharedObject::setStorageFolder(store.path().string());
    App app;
    try {
        app.start(kBundledBook);
    } catch (const std::exception& e) {
        std::printf("error=%s\n", e.what());
        finishChild(1, store.path());
    }
    // The content file is read on a worker thread; the virtual clock waits for it, so it may
    // arrive in the very first tick.
    auto tTick = Clock::now();
    app.player.tick();  // the intro's first frame
    const double firstTickOnly = msSince(tTick);
    const double firstTick = msSince(tMain);
    rt::render::Image frame;
    rt::render::renderStage(frame, app.player.stage(), 1);
    app.player.takeRenderRequest();
    benchmark::DoNotOptimize(frame.pixels.data());
    const double firstFrame = msSince(tMain);
    const double firstFrameAt = nowMsMonotonic();

    // On to the system bar: only the work of the ticks after the one that took in the content
    // counts (that tick's own time is reported apart).
    double work = 0, toReady = -1, toShown = -1, contentTick = -1;
    int ticks = 1, loadTick = -1;
    double loadVirtual = 0;
    if (contents::Contents::pageList()) {
        loadTick = 0;
        contentTick = firstTickOnly;
        loadVirtual = app.player.now();
    }
    for (; ticks < 5000 && toShown < 0; ++ticks) {
        const bool loadedBefore = contents::Contents::pageList() != nullptr;
        const auto t0 = Clock::now();
        app.player.tick();
        if (draw && app.player.takeRenderRequest()) {
            rt::render::renderStage(frame, app.player.stage(), 1);
            benchmark::DoNotOptimize(frame.pixels.data());
        }
        const double t = msSince(t0);
        if (!loadedBefore) {
            if (contents::Contents::pageList()) {
                loadTick = ticks;
                contentTick = t;
                loadVirtual = app.player.now();
            }
            continue;
        }
        work += t;
        if (toReady < 0 && barReady()) toReady = work;
        if (barShown()) toShown = work;
    }
    std::printf("first_tick_ms=%.4f\nfirst_frame_ms=%.4f\nfirst_frame_at=%.4f\n", firstTick, firstFrame, firstFrameAt);
    std::printf(
        "content_tick_ms=%.4f\nload_to_ready_ms=%.4f\nload_to_shown_ms=%.4f\nload_tick=%d\nticks=%d\n"
        "virtual_ms=%.1f\n",
        contentTick, toReady, toShown, loadTick, ticks, app.player.now() - loadVirtual);
    finishChild(toShown < 0 ? 2 : 0, store.path());
}

// draw: every frame that changed is drawn after its tick, as a host does.
// rows: 0 for the bundled book, otherwise the bundled book with a main menu of that many rows.
[[noreturn]] void tourChild(bool draw, int rows) {
    rt::setTraceEcho(false);
    testsupport::TempFolder store("vorel-bench-store");
    rt::SharedObject::setStorageFolder(store.path().string());
    App app;
    try {
        app.start(rows > 0 ? makeLongIndexBook(store.path() / "book", rows) : kBundledBook);
    } catch (const std::exception& e) {
        std::printf("error=%s\n", e.what());
        finishChild(1, store.path());
    }
    if (!app.tickUntil([] { return Vorel::appIsReady; }, 5000)) {
        std::printf("error=the book never became ready\n");
        finishChild(1, store.path());
    }
    rt::render::Image frame;
    auto tick = [&](int n) {
        for (int i = 0; i < n; ++i) {
            app.player.tick();
            if (draw && app.player.takeRenderRequest()) rt::render::renderStage(frame, app.player.stage(), 1);
        }
    };
    auto tickUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) tick(1);
        return done();
    };
    tick(60);
    const long readyKb = readStatusKb("VmHWM");
    int pages = 0, shown = 0;
    for (const auto& page : *contents::Contents::pageList()) {
        ++pages;
        app.request(page->id, 0);
        if (page->id == contents::Contents::homeID)
            shown += tickUntil([] { return !pageManager::PageAnim::ME->visible(); });
        else
            shown += tickUntil([&] { return pageShown(page->id); });
        tick(30);  // rows ease in, the text settles
    }
    std::printf("pages=%d\nshown=%d\nready_hwm_kb=%ld\nhwm_kb=%ld\nrss_kb=%ld\n", pages, shown, readyKb,
                readStatusKb("VmHWM"), readStatusKb("VmRSS"));
    finishChild(shown == pages ? 0 : 2, store.path());
}

// ---------------------------------------------------------------------------------------
// Benchmarks

void BM_Startup(benchmark::State& state) {
    std::map<std::string, std::vector<double>> seen;
    for (auto _ : state) {
        int status = 0;
        auto r = runChild({state.range(0) ? "--startup-child-draw" : "--startup-child"}, status);
        if (childFailed(state, status, r)) return;
        seen["first_frame_ms"].push_back(num(r, "first_frame_ms"));
        seen["first_tick_ms"].push_back(num(r, "first_tick_ms"));
        seen["spawn_ms"].push_back(num(r, "first_frame_at") - num(r, "spawned_at"));
        seen["content_tick_ms"].push_back(num(r, "content_tick_ms"));
        seen["load_to_ready_ms"].push_back(num(r, "load_to_ready_ms"));
        seen["load_to_shown_ms"].push_back(num(r, "load_to_shown_ms"));
        seen["ticks_after_load"].push_back(num(r, "ticks") - num(r, "load_tick") - 1);
        seen["virtual_ms_after_load"].push_back(num(r, "virtual_ms"));
        state.SetIterationTime(num(r, "first_frame_ms") / 1e3);
    }
    for (auto& [key, values] : seen) {
        double sum = 0;
        for (double v : values) sum += v;
        state.counters[key] = sum / static_cast<double>(values.size());
    }
    auto& ff = seen["first_frame_ms"];
    state.counters["first_frame_min"] = *std::min_element(ff.begin(), ff.end());
    state.counters["first_frame_max"] = *std::max_element(ff.begin(), ff.end());
}

// rows: the menu page's rows; switches: how many times the menu page is built. Prints the tick
// that built it each time.
[[noreturn]] void menuSwitchChild(int rows, int switches, int nameUnits) {
    rt::setTraceEcho(false);
    testsupport::TempFolder store("vorel-bench-store");
    rt::SharedObject::setStorageFolder(store.path().string());
    App app;
    auto fail = [&](const std::string& why) {
        std::printf("error=%s\n", why.c_str());
        finishChild(1, store.path());
    };
    try {
        app.start(makeMenuBook(store.path() / "book", rows, nameUnits));
    } catch (const std::exception& e) {
        fail(e.what());
    }
    if (!app.tickUntil([] { return Vorel::appIsReady; }, 5000)) fail("the book never became ready");
    app.player.tick(60);
    for (int k = 0; k < switches; ++k) {
        app.request(u"bigMenu", 0);
        double buildTick = -1;
        for (int i = 0; i < 400 && buildTick < 0; ++i) {
            auto* before = pageManager::PageManager::ME->currentBody();
            const double t = app.timedTick();
            auto* body = pageManager::PageManager::ME->currentBody();
            if (body != before && dynamic_cast<pageManager::pageTypes::PageMenus*>(body)) buildTick = t;
        }
        if (buildTick < 0) fail("the menu page was never built");
        std::printf("switch%d_ms=%.4f\n", k, buildTick);
        auto* menu = dynamic_cast<rt::DisplayObjectContainer*>(
            dynamic_cast<rt::DisplayObjectContainer*>(pageManager::PageManager::ME->currentBody())->getChildAt(0));
        std::printf("rows=%d\n", menu ? menu->numChildren() : 0);
        // Away to the text page, so the next request builds the menu again.
        app.tickUntil([] { return pageShown(u"bigMenu"); }, 400);
        app.request(u"note", 0);
        if (!app.tickUntil([] { return pageShown(u"note"); }, 400)) fail("the text page never came");
    }
    finishChild(0, store.path());
}

// Each iteration is a fresh process that builds the menu page several times.
void BM_MenuPageSwitch(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0)), switches = static_cast<int>(state.range(1));
    std::vector<double> first, later;
    double shownRows = 0;
    for (auto _ : state) {
        int status = 0;
        auto r = runChild({"--menu-switch-child", std::to_string(rows), std::to_string(switches)}, status);
        if (childFailed(state, status, r)) return;
        first.push_back(num(r, "switch0_ms"));
        for (int k = 1; k < switches; ++k) later.push_back(num(r, ("switch" + std::to_string(k) + "_ms").c_str()));
        shownRows = num(r, "rows");
        state.SetIterationTime(first.back() / 1e3);
    }
    std::sort(first.begin(), first.end());
    state.counters["first_median_ms"] = first[first.size() / 2];
    state.counters["first_max_ms"] = first.back();
    double sum = 0;
    for (double v : later) sum += v;
    if (!later.empty()) state.counters["later_mean_ms"] = sum / double(later.size());
    state.counters["rows"] = shownRows;
}

void BM_LargestMenu(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0)), units = static_cast<int>(state.range(1));
    std::vector<double> first;
    double shownRows = 0;
    for (auto _ : state) {
        int status = 0;
        auto r = runChild({"--menu-switch-child", std::to_string(rows), "1", std::to_string(units)}, status);
        if (childFailed(state, status, r)) return;
        first.push_back(num(r, "switch0_ms"));
        shownRows = num(r, "rows");
        state.SetIterationTime(first.back() / 1e3);
    }
    std::sort(first.begin(), first.end());
    state.counters["first_median_ms"] = first[first.size() / 2];
    state.counters["first_max_ms"] = first.back();
    state.counters["rows"] = shownRows;
}

void BM_PeakMemory(benchmark::State& state) {
    for (auto _ : state) {
        int status = 0;
        auto r =
            runChild({state.range(0) ? "--tour-child-draw" : "--tour-child", std::to_string(state.range(1))}, status);
        if (childFailed(state, status, r)) return;
        state.counters["pages"] = num(r, "pages");
        state.counters["peak_rss_MB"] = num(r, "hwm_kb") / 1024;
        state.counters["ready_peak_MB"] = num(r, "ready_hwm_kb") / 1024;
        state.counters["end_rss_MB"] = num(r, "rss_kb") / 1024;
    }
}

}  // namespace

BENCHMARK(BM_Startup)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(bench::iterations(10))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuPageSwitch)
    ->Args({50, 10})
    ->Iterations(bench::iterations(7))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuPageSwitch)
    ->Args({1000, 2})
    ->Args({2000, 2})
    ->Iterations(bench::iterations(3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestMenu)
    ->Args({2000, 50})
    ->Args({24, 4096})
    ->Iterations(bench::iterations(3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemory)
    ->Args({0, 0})
    ->Args({0, 1000})
    ->Args({1, 0})
    ->Args({1, 1000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    hosts::useMemoryPolicy();
    if (argc > 1 && std::strcmp(argv[1], "--startup-child") == 0) startupChild(false);
    if (argc > 1 && std::strcmp(argv[1], "--startup-child-draw") == 0) startupChild(true);
    const int rows = argc > 2 ? std::atoi(argv[2]) : 0;
    if (argc > 3 && std::strcmp(argv[1], "--menu-switch-child") == 0)
        menuSwitchChild(rows, std::atoi(argv[3]), argc > 4 ? std::atoi(argv[4]) : 0);
    if (argc > 1 && std::strcmp(argv[1], "--tour-child") == 0) tourChild(false, rows);
    if (argc > 1 && std::strcmp(argv[1], "--tour-child-draw") == 0) tourChild(true, rows);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
