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
// The real window reports the same frames with VOREL_FRAME_LOG=1; tests/e2e/desktop_xvfb.sh
// --measure runs it under Xvfb and sums them up with its CPU use on the home screen.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Vorel.h"
#include "app/events/PageEvent.h"
#include "contents/Contents.h"
#include "hosts/ViewMapping.h"
#include "hosts/desktop/DamageTracker.cpp"  // the hosts are programs, not a library
#include "hosts/desktop/WindowPicture.cpp"
#include "pageManager/PageAnim.h"
#include "pageManager/PageManager.h"
#include "platform/art/ArtFile.h"
#include "platform/core/Runtime.h"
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

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// This thread's processor time: what the drawing itself took, whatever else the machine runs.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// The bundled book on the virtual clock, drawn after each tick that changed something.
class Window {
public:
    Window() {
        rt::setTraceEcho(false);
        store_ = fs::temp_directory_path() / ("vorel-bench-render-" + std::to_string(::getpid()));
        fs::create_directories(store_);
        rt::SharedObject::setStorageFolder(store_.string());
        // The window's default device: a 1920x1080 screen, shown whole in the 1024x768 area.
        rt::DeviceProfile::use(rt::DeviceProfile::desktop());
        const fs::path book = fs::path(VOREL_SOURCE_DIR) / "assets";
        rt::Runtime::setBookDir(book);
        std::string err;
        auto art = rt::ArtFile::load(book / "art.xml", &err);
        if (!art) throw std::runtime_error("art: " + err);
        Vorel::registerArtClasses();
        player.useArt(std::move(*art));
        doc = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(player.startDocument());
        picture.ensure(kWidth, kHeight, 1);
        // As the window does while the book starts.
        desktop::WindowPicture::keepScratchMemory();
        while (desktop::WindowPicture::warmScratchMemory()) {
        }
        player.setRenderCallback([this] {
            auto t0 = Clock::now();
            double c0 = cpuMs();
            auto d = picture.update(player.stage(), mapping(), player.now());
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

    rt::Player player;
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
BENCHMARK(BM_HomeScreenFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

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
BENCHMARK(BM_PageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
