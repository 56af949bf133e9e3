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
//                    fonts in one frame, then snapshot memory 2 MB a frame);
//   load_to_shown_ms the same up to the tick where the bar has faded fully in.
// Arg 0 counts the ticks alone; arg 1 also draws every frame that changed after its tick into
// a kept 1024x768 image, as a host does, and counts the drawing as work.
//
// BM_MenuPageSwitch: a book made in a temporary folder (the bundled art and media linked in, a
// content file written here with a menu page of 50 rows). Each iteration asks for the menu
// page, ticks until the page area builds its body, and reports only the tick that built it
// (goal < 16 ms); then asks for a text page so that the next iteration switches again.
// first_ms is the first of them, the process's first page of text snapshots.
//
// BM_PeakMemory: a child runs the bundled book, asks for every page of its content in turn
// (through app::events::PageEvent) and waits for each to be shown; the counter is the child's
// peak resident memory, VmHWM (goal < 120 MB). Arg 0 ticks only; arg 1 also draws every frame
// that changed, as a host does.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "Vorel.h"
#include "app/events/PageEvent.h"
#include "contents/Contents.h"
#include "pageManager/PageAnim.h"
#include "pageManager/PageManager.h"
#include "pageManager/pageTypes/PageMenus.h"
#include "platform/art/ArtFile.h"
#include "platform/core/Runtime.h"
#include "platform/core/String.h"
#include "platform/core/Trace.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/player/Player.h"
#include "platform/render/Renderer.h"
#include "platform/system/SharedObject.h"
#include "systemMenu/SystemMenu.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const fs::path kBundledBook = fs::path(VOREL_SOURCE_DIR) / "assets";

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double nowMsMonotonic() {
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

// The stores the app opens must not land in the user's data folder.
class TempDir {
public:
    explicit TempDir(const char* prefix) {
        std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// One ticked run of a book folder.
struct App {
    rt::Player player;
    std::shared_ptr<rt::DisplayObjectContainer> doc;

    // Throws when the art cannot be read.
    void start(const fs::path& book) {
        rt::Runtime::setBookDir(book);
        std::string err;
        auto art = rt::ArtFile::load(book / "art.xml", &err);
        if (!art) throw std::runtime_error("art: " + err);
        Vorel::registerArtClasses();
        player.useArt(std::move(*art));
        doc = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(player.startDocument());
        if (!doc) throw std::runtime_error("the document is not a container");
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

long readStatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}

// ---------------------------------------------------------------------------------------
// Children. Each prints "key=value" lines on stdout, removes its temporary store folder (no
// destructor runs) and leaves at once (the app's threads and statics need no orderly end).

[[noreturn]] void finish(int code, const fs::path& tempFolder) {
    std::fflush(stdout);
    std::error_code ec;
    fs::remove_all(tempFolder, ec);
    _exit(code);
}

// draw: every frame that changed is drawn after its tick, as a host does, and counts as work.
[[noreturn]] void startupChild(bool draw) {
    const auto tMain = Clock::now();
    rt::setTraceEcho(false);
    TempDir store("vorel-bench-store");
    rt::SharedObject::setStorageFolder(store.path().string());
    App app;
    try {
        app.start(kBundledBook);
    } catch (const std::exception& e) {
        std::printf("error=%s\n", e.what());
        finish(1, store.path());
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
    std::printf("first_tick_ms=%.4f\nfirst_frame_ms=%.4f\nfirst_frame_at=%.4f\n", firstTick, firstFrame,
                firstFrameAt);
    std::printf("content_tick_ms=%.4f\nload_to_ready_ms=%.4f\nload_to_shown_ms=%.4f\nload_tick=%d\nticks=%d\n"
                "virtual_ms=%.1f\n",
                contentTick, toReady, toShown, loadTick, ticks, app.player.now() - loadVirtual);
    finish(toShown < 0 ? 2 : 0, store.path());
}

// draw: every frame that changed is drawn after its tick, as a host does.
[[noreturn]] void tourChild(bool draw) {
    rt::setTraceEcho(false);
    TempDir store("vorel-bench-store");
    rt::SharedObject::setStorageFolder(store.path().string());
    App app;
    try {
        app.start(kBundledBook);
    } catch (const std::exception& e) {
        std::printf("error=%s\n", e.what());
        finish(1, store.path());
    }
    if (!app.tickUntil([] { return Vorel::appIsReady; }, 5000)) {
        std::printf("error=the book never became ready\n");
        finish(1, store.path());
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
    finish(shown == pages ? 0 : 2, store.path());
}

// Runs this program again with `mode`; its "key=value" lines, and the parent's clock at the
// spawn as "spawned_at".
std::map<std::string, std::string> runChild(const char* mode, int& status) {
    std::map<std::string, std::string> out;
    int fds[2];
    if (pipe(fds) != 0) {
        status = -1;
        return out;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<char*> argv{self.data(), const_cast<char*>(mode), nullptr};
    pid_t pid = 0;
    const double spawnedAt = nowMsMonotonic();
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string text;
    if (rc == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        waitpid(pid, &status, 0);
    } else {
        status = -1;
    }
    close(fds[0]);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    out["spawned_at"] = std::to_string(spawnedAt);
    return out;
}

double num(const std::map<std::string, std::string>& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? -1 : std::atof(it->second.c_str());
}

bool childFailed(benchmark::State& state, int status, const std::map<std::string, std::string>& r) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return false;
    auto it = r.find("error");
    std::string why = it != r.end() ? it->second : "the child process failed (status " + std::to_string(status) + ")";
    state.SkipWithError(why.c_str());
    return true;
}

// ---------------------------------------------------------------------------------------
// Benchmarks

void BM_Startup(benchmark::State& state) {
    std::map<std::string, std::vector<double>> seen;
    for (auto _ : state) {
        int status = 0;
        auto r = runChild(state.range(0) ? "--startup-child-draw" : "--startup-child", status);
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

// A book beside the bundled one: its art and media linked in, a content file written here.
fs::path makeMenuBook(const fs::path& dir, int rows) {
    fs::create_directories(dir / "Data");
    fs::create_symlink(kBundledBook / "art.xml", dir / "art.xml");
    fs::create_directory_symlink(kBundledBook / "media", dir / "media");
    // Row names of varying length, from a few words written for this book.
    const char* const words[] = {"باغ", "درخت", "انار", "شکوفه‌های", "بهاری", "کنار", "حوض", "آبی",
                                 "پرنده‌ها", "و", "لانه", "زیر", "ایوان", "خانه", "مادربزرگ", "روزهای",
                                 "پاییز", "برگ‌های", "زرد", "قصه"};
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<book>\n"
      << "  <page id=\"homePage\"><type>menu</type><title>باغ</title><image>media/titles/home.png</image>"
      << "<music>media/music/garden-theme.mp3</music><links><link name=\"فهرست\" id=\"bigMenu\" level=\"0\"/>"
      << "</links></page>\n"
      << "  <page id=\"bigMenu\"><type>menu</type><title>فهرست بلند</title>"
      << "<image>media/titles/contents.png</image><links>\n";
    unsigned seed = 11;
    for (int i = 0; i < rows; ++i) {
        std::string name;
        const int n = 2 + static_cast<int>(i % 7);
        for (int k = 0; k < n; ++k) {
            seed = seed * 1103515245u + 12345u;
            if (k) name += ' ';
            name += words[(seed >> 16) % 20];
        }
        x << "    <link name=\"" << name << "\" id=\"note\" level=\"1\"/>\n";
    }
    x << "  </links></page>\n"
      << "  <page id=\"note\"><type>textPage</type><title>یادداشت</title><image>media/titles/preface.png</image>"
      << "<content>در باغ [[b]]انار[[/b]] شکوفه داده است.</content></page>\n</book>\n";
    std::ofstream(dir / "Data" / "data.xml") << x.str();
    return dir;
}

void BM_MenuPageSwitch(benchmark::State& state) {
    rt::setTraceEcho(false);
    const int rows = static_cast<int>(state.range(0));
    TempDir dir("vorel-bench-book");
    TempDir store("vorel-bench-store");
    rt::SharedObject::setStorageFolder(store.path().string());
    App app;
    try {
        app.start(makeMenuBook(dir.path() / "book", rows));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (!app.tickUntil([] { return Vorel::appIsReady; }, 5000)) {
        state.SkipWithError("the book never became ready");
        return;
    }
    app.player.tick(60);
    double first = -1, built = 0;
    long shownRows = 0;
    for (auto _ : state) {
        app.request(u"bigMenu", 0);
        double buildTick = -1;
        for (int i = 0; i < 400 && buildTick < 0; ++i) {
            auto* before = pageManager::PageManager::ME->currentBody();
            const double t = app.timedTick();
            auto* body = pageManager::PageManager::ME->currentBody();
            if (body != before && dynamic_cast<pageManager::pageTypes::PageMenus*>(body)) buildTick = t;
        }
        if (buildTick < 0) {
            state.SkipWithError("the menu page was never built");
            return;
        }
        if (first < 0) first = buildTick;
        built += buildTick;
        state.SetIterationTime(buildTick / 1e3);
        auto* menu = dynamic_cast<rt::DisplayObjectContainer*>(
            dynamic_cast<rt::DisplayObjectContainer*>(pageManager::PageManager::ME->currentBody())->getChildAt(0));
        shownRows = menu ? menu->numChildren() : 0;
        // Away to the text page, so the next request builds the menu again.
        app.tickUntil([] { return pageShown(u"bigMenu"); }, 400);
        app.request(u"note", 0);
        if (!app.tickUntil([] { return pageShown(u"note"); }, 400)) {
            state.SkipWithError("the text page never came");
            return;
        }
    }
    state.counters["first_ms"] = first;
    state.counters["rows"] = static_cast<double>(shownRows);
}

void BM_PeakMemory(benchmark::State& state) {
    for (auto _ : state) {
        int status = 0;
        auto r = runChild(state.range(0) ? "--tour-child-draw" : "--tour-child", status);
        if (childFailed(state, status, r)) return;
        state.counters["pages"] = num(r, "pages");
        state.counters["peak_rss_MB"] = num(r, "hwm_kb") / 1024;
        state.counters["ready_peak_MB"] = num(r, "ready_hwm_kb") / 1024;
        state.counters["end_rss_MB"] = num(r, "rss_kb") / 1024;
    }
}

}  // namespace

BENCHMARK(BM_Startup)->Arg(0)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuPageSwitch)->Arg(50)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--startup-child") == 0) startupChild(false);
    if (argc > 1 && std::strcmp(argv[1], "--startup-child-draw") == 0) startupChild(true);
    if (argc > 1 && std::strcmp(argv[1], "--tour-child") == 0) tourChild(false);
    if (argc > 1 && std::strcmp(argv[1], "--tour-child-draw") == 0) tourChild(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
