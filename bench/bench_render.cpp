// The desktop window's drawing of the bundled book, without a display: the window's own picture
// code (hosts/desktop/WindowPicture: change tracking, then a redraw of the changed areas only)
// runs after every tick that changed something, into a 1024x768 picture of the default desktop
// device, as the window does at that size. Only the drawing is timed, not the ticks.
//
// BM_HomeScreenFrame: one frame of the home screen per iteration, where the clouds drift on
// purpose and nothing else moves. Manual time is the drawing of the frame (cpu_ms: the
// processor time of it, which other programs on the machine disturb less); drawn_kpx is the area
// redrawn per frame in thousands of pixels; core_pct is the share of one core the tick and the
// drawing take at the book's frame rate (the window's goal for the home screen at rest: under
// 2 %, with the window's own work on top).
//
// BM_PageOpen: each iteration taps the home screen's main-menu button and draws the 90 frames
// after it, while the page card animates in over the veiled home screen (goal: under 8 ms every
// frame); then it goes home again, which is not counted. Counters: mean_ms, median_ms, p90_ms and
// max_ms of the drawing per frame, over8_frames per opening, cpu_mean_ms the processor time.
//
// BM_LongIndex: the bundled book with a main menu of N rows (0: the bundled five), made at bench
// time, in a child process of its own (the app keeps one book per process). The child taps the
// main-menu button, lets the rows ease in, and then measures, all as the window draws at
// 1024x768:
//   open_ms           the longest frame from the tap until the page is shown: the tick that
//                     builds the rows and their snapshots (goal with 1,000 rows: under 1 s);
//   idle_core_pct     the share of one core the tick and the drawing take at the book's frame
//                     rate over 240 frames with the menu open and at rest, the clouds drifting
//                     (goal with 1,000 rows: what the five-row menu costs); idle_draw_ms and
//                     idle_tick_ms per frame;
//   drag_*_ms         a finger pressed on the top row drags the rows up 300 stage units and back
//                     in 10-unit steps, one a frame, and lets go; each of those frames and the 30
//                     after the release, from the pointer event to the end of the drawing
//                     (goals at the 90th percentile: under 8 ms with 1,000 rows, under 16 ms with
//                     2,000, the most a list keeps).
// `bench_render --write-long-index DIR N` writes such a book into DIR, for the window itself
// (tests/e2e/desktop_xvfb.sh DIR --measure).
//
// The real window reports the same frames with VOREL_FRAME_LOG=1; tests/e2e/desktop_xvfb.sh
// --measure runs it under Xvfb and sums them up with its CPU use on the home screen and on the
// main menu.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MenuCreate.h"
#include "OpenBook.h"
#include "Vorel.h"
#include "app/events/PageEvent.h"
#include "bench/Books.h"
#include "bench/Children.h"
#include "bench/Smoke.h"
#include "contents/Contents.h"
#include "hosts/MemoryPolicy.h"
#include "hosts/ViewMapping.h"
#include "hosts/desktop/WindowPicture.h"
#include "pageManager/PageAnim.h"
#include "pageManager/PageManager.h"
#include "pageManager/pageTypes/PageMenus.h"
#include "platform/core/Trace.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/player/Player.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/SharedObject.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kOpeningFrames = 90;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// This thread's processor time: what the drawing itself took, whatever else the machine runs.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// A book on the virtual clock, drawn after each tick that changed something.
class Window {
public:
    explicit Window(const fs::path& book = bench::kBundledBook) {
        rt::setTraceEcho(false);
        store_ = fs::temp_directory_path() / ("vorel-bench-render-" + std::to_string(::getpid()));
        fs::create_directories(store_);
        rt::SharedObject::setStorageFolder(store_.string());
        // The window's default device: a 1920x1080 screen, shown whole in the 1024x768 area.
        rt::DeviceProfile::use(rt::DeviceProfile::desktop());
        opened = std::make_unique<OpenBook>(player, book);
        doc = opened->document();
        if (!doc) throw std::runtime_error(opened->error().value_or("no document"));
        picture.ensure(kWidth, kHeight, 1);
        player.setRenderCallback([this] {
            auto t0 = Clock::now();
            double c0 = cpuMs();
            auto d = picture.update(player.stage(), mapping());
            lastDrawMs = msSince(t0);
            lastDrawCpuMs = cpuMs() - c0;
            if (d.all) {
                lastDrawnPx = double(kWidth) * kHeight;
            } else {
                lastDrawnPx = 0;
                for (const auto& r : d.areas) lastDrawnPx += double(r.width) * r.height;
            }
        });
        for (int i = 0; i < 5000 && !Vorel::appIsReady; ++i) player.tick();
        if (!Vorel::appIsReady) throw std::runtime_error("the book never became ready");
        player.tick(48);
    }
    ~Window() {
        player.setRenderCallback(nullptr);
        std::error_code ec;
        fs::remove_all(store_, ec);
    }

    ViewMapping mapping() {
        ViewMapping m;
        const rt::Stage& stage = player.stage();
        m.stageWidth = stage.stageWidth();
        m.stageHeight = stage.stageHeight();
        m.screenWidth = stage.fullScreenWidth() > 0 ? stage.fullScreenWidth() : stage.stageWidth();
        m.screenHeight = stage.fullScreenHeight() > 0 ? stage.fullScreenHeight() : stage.stageHeight();
        m.areaWidth = kWidth;
        m.areaHeight = kHeight;
        return m;
    }

    // One tick; the drawing it caused, in ms (0 when nothing changed).
    double frame(double* tickMs = nullptr) {
        lastDrawMs = 0;
        lastDrawCpuMs = 0;
        lastDrawnPx = 0;
        auto t0 = Clock::now();
        player.tick();
        if (tickMs) *tickMs = msSince(t0) - lastDrawMs;
        return lastDrawMs;
    }

    void tapOn(const rt::String& name) {
        rt::DisplayObject* o = find(name, doc.get());
        if (!o) throw std::runtime_error("no " + rt::toUtf8(name));
        rt::Rectangle b = o->getBounds(&player.stage());
        player.tap(b.x + b.width / 2, b.y + b.height / 2);
    }

    void goHome() {
        auto link = std::make_shared<contents::LinkData>();
        link->id = contents::Contents::homeID;
        link->name = link->id;
        link->level = 0;
        app::events::PageEvent e(app::events::PageEvent::PAGE_CHANGED, link);
        doc->dispatchEvent(e);
        for (int i = 0; i < 400 && pageManager::PageAnim::ME->visible(); ++i) frame();
        for (int i = 0; i < 60; ++i) frame();
    }

    // Whether the page is in place: the page area has run its opening to the end.
    static bool pageShown(const rt::String& id) {
        auto shown = pageManager::PageManager::myPage;
        auto* area = pageManager::PageAnim::ME.get();
        return shown && shown->id == id && area && area->currentFrame() == area->totalFrames();
    }

    rt::Player player;
    std::unique_ptr<OpenBook> opened;
    std::shared_ptr<rt::DisplayObjectContainer> doc;
    desktop::WindowPicture picture;
    double lastDrawMs = 0, lastDrawCpuMs = 0, lastDrawnPx = 0;

private:
    static rt::DisplayObject* find(const rt::String& name, rt::DisplayObjectContainer* from) {
        for (auto& c : from->children()) {
            if (c->name() == name && c->visible()) return c.get();
            if (auto* cc = dynamic_cast<rt::DisplayObjectContainer*>(c.get()))
                if (auto* hit = find(name, cc)) return hit;
        }
        return nullptr;
    }
    fs::path store_;
};

// The app keeps its state in statics: one book for the whole program.
Window& window() {
    static Window w;
    return w;
}

void BM_HomeScreenFrame(benchmark::State& state) {
    Window& w = window();
    double ticks = 0, drawn = 0, draw = 0, cpu = 0;
    long n = 0;
    for (auto _ : state) {
        double tick = 0;
        double ms = w.frame(&tick);
        state.SetIterationTime(ms / 1000);
        ticks += tick;
        draw += ms;
        cpu += w.lastDrawCpuMs;
        drawn += w.lastDrawnPx;
        ++n;
    }
    state.counters["cpu_ms"] = cpu / double(n);
    state.counters["tick_ms"] = ticks / double(n);
    state.counters["drawn_kpx"] = drawn / double(n) / 1000;
    state.counters["core_pct"] = 100 * (draw + ticks) / double(n) * w.player.frameRate() / 1000;
}
BENCHMARK(BM_HomeScreenFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(600));

void BM_PageOpen(benchmark::State& state) {
    Window& w = window();
    std::vector<double> all;
    double cpu = 0;
    for (auto _ : state) {
        w.tapOn(u"MainMenu");
        double sum = 0;
        for (int i = 0; i < kOpeningFrames; ++i) {
            double ms = w.frame();
            all.push_back(ms);
            sum += ms;
            cpu += w.lastDrawCpuMs;
        }
        state.SetIterationTime(sum / 1000);
        state.PauseTiming();
        w.goHome();
        state.ResumeTiming();
    }
    std::sort(all.begin(), all.end());
    double sum = 0;
    for (double v : all) sum += v;
    const double n = double(all.size());
    state.counters["mean_ms"] = sum / n;
    state.counters["cpu_mean_ms"] = cpu / n;
    state.counters["median_ms"] = all[all.size() / 2];
    state.counters["p90_ms"] = all[std::min(all.size() - 1, all.size() * 9 / 10)];
    state.counters["max_ms"] = all.back();
    state.counters["over8_frames"] =
        double(std::count_if(all.begin(), all.end(), [](double v) { return v > 8; })) / double(state.iterations());
}
BENCHMARK(BM_PageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(5));

struct Spread {
    double mean = 0, median = 0, p90 = 0, max = 0;
    explicit Spread(std::vector<double> v) {
        if (v.empty()) return;
        std::sort(v.begin(), v.end());
        for (double x : v) mean += x;
        mean /= double(v.size());
        median = v[v.size() / 2];
        p90 = v[std::min(v.size() - 1, v.size() * 9 / 10)];
        max = v.back();
    }
};

// The child of BM_LongIndex: rows 0 is the bundled book.
[[noreturn]] void longIndexChild(int rows) {
    testsupport::TempFolder dir("vorel-bench-book");
    try {
        Window w(rows > 0 ? bench::makeLongIndexBook(dir.path() / "book", rows) : bench::kBundledBook);
        // The tap, and every frame until the page is in place.
        w.tapOn(u"MainMenu");
        double open = 0;
        for (int i = 0; i < 2000 && !Window::pageShown(u"MainMenu"); ++i) {
            auto t0 = Clock::now();
            w.frame();
            open = std::max(open, msSince(t0));
        }
        if (!Window::pageShown(u"MainMenu")) throw std::runtime_error("the main menu never came");
        // The rows ease in.
        for (int i = 0; i < 120; ++i) w.frame();
        std::vector<double> idleDraw, idleTick;
        for (int i = 0; i < 240; ++i) {
            double tick = 0;
            idleDraw.push_back(w.frame(&tick));
            idleTick.push_back(tick);
        }
        auto* page = dynamic_cast<pageManager::pageTypes::PageMenus*>(pageManager::PageManager::ME->currentBody());
        if (!page || !page->list() || page->list()->numChildren() == 0) throw std::runtime_error("no rows");
        // The top row is the list's last child.
        rt::DisplayObject* top = page->list()->getChildAt(page->list()->numChildren() - 1);
        rt::Rectangle b = top->getBounds(&w.player.stage());
        const double x = b.x + b.width / 2, y0 = b.y + b.height / 2;
        std::vector<double> drag;
        auto step = [&](const std::function<void()>& input) {
            auto t0 = Clock::now();
            input();
            w.frame();
            drag.push_back(msSince(t0));
        };
        step([&] { w.player.mouseDown(x, y0); });
        for (int i = 1; i <= 30; ++i) step([&] { w.player.mouseMove(x, y0 - 10 * i); });
        for (int i = 29; i >= 0; --i) step([&] { w.player.mouseMove(x, y0 - 10 * i); });
        step([&] { w.player.mouseUp(x, y0); });
        for (int i = 0; i < 30; ++i) step([] {});
        Spread d(drag), draw(idleDraw), tick(idleTick);
        std::printf("rows=%d\nopen_ms=%.3f\nidle_draw_ms=%.4f\nidle_tick_ms=%.4f\nidle_core_pct=%.3f\n", rows, open,
                    draw.mean, tick.mean, 100 * (draw.mean + tick.mean) * w.player.frameRate() / 1000);
        std::printf("drag_mean_ms=%.3f\ndrag_median_ms=%.3f\ndrag_p90_ms=%.3f\ndrag_max_ms=%.3f\n", d.mean, d.median,
                    d.p90, d.max);
        std::printf("peak_rss_MB=%.1f\n", double(bench::readStatusKb("VmHWM")) / 1024);
    } catch (const std::exception& e) {
        std::printf("error=%s\n", e.what());
        bench::finishChild(1, dir.path());
    }
    bench::finishChild(0, dir.path());
}

void BM_LongIndex(benchmark::State& state) {
    for (auto _ : state) {
        int status = 0;
        auto r = bench::runChild({"--long-index-child", std::to_string(state.range(0))}, status);
        if (bench::childFailed(state, status, r)) return;
        for (const char* key : {"open_ms", "idle_core_pct", "idle_draw_ms", "idle_tick_ms", "drag_mean_ms",
                                "drag_median_ms", "drag_p90_ms", "drag_max_ms", "peak_rss_MB"})
            state.counters[key] = bench::num(r, key);
        state.SetIterationTime(bench::num(r, "idle_draw_ms") / 1000);
    }
}
BENCHMARK(BM_LongIndex)->Arg(0)->Arg(1000)->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    hosts::useMemoryPolicy();
    if (argc > 2 && std::strcmp(argv[1], "--long-index-child") == 0) longIndexChild(std::atoi(argv[2]));
    if (argc > 3 && std::strcmp(argv[1], "--write-long-index") == 0) {
        try {
            bench::makeLongIndexBook(argv[2], std::atoi(argv[3]));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_render: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
