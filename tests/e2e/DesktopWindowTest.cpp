// The real window under Xvfb, driven by tests/e2e/desktop_xvfb.sh: home screen, main menu, a
// text page in the web view, home from the text page and the main menu again, back from a text
// page, a text page closed and opened again, the back key, closing; a broken book; a book still
// loading when the window closes; and hostile text pages. This test runs the script and
// then checks what it left: the web view's reported place against the window's stage mapping, the window's own pixels
// where the web view stands (and no longer stands once the reader is home), and the broken book's message. Skipped
// where Xvfb, xdotool or the window build are missing.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "HostileBook.h"
#include "Program.h"
#include "hosts/ViewMapping.h"
#include "platform/core/String.h"
#include "tests/TempFolder.h"

namespace fs = std::filesystem;
using program::readFile;
using program::sourceDir;
using program::vorelBinary;

namespace {

bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

bool builtWithWindow(const fs::path& vorel) {
    // The window build links GTK; the headless-only build does not.
    return std::system(("ldd '" + vorel.string() + "' 2>/dev/null | grep -q libgtk-3").c_str()) == 0;
}

// The last line of `text` that starts with `prefix`, without the prefix.
std::string lineAfter(const std::string& text, const std::string& prefix) {
    std::istringstream in(text);
    std::string found;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) found = line.substr(prefix.size());
    return found;
}

struct Picture {
    cairo_surface_t* s = nullptr;
    explicit Picture(const fs::path& file) {
        s = cairo_image_surface_create_from_png(file.c_str());
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            s = nullptr;
        }
    }
    ~Picture() {
        if (s) cairo_surface_destroy(s);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    int width() const { return cairo_image_surface_get_width(s); }
    int height() const { return cairo_image_surface_get_height(s); }
    // Red, green and blue of a pixel (the screenshots are opaque).
    void rgb(int x, int y, int& r, int& g, int& b) const {
        const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
        r = (px >> 16) & 0xff;
        g = (px >> 8) & 0xff;
        b = px & 0xff;
    }
};

// Why the window cannot run here ("" when it can).
std::string windowMissing(const fs::path& vorel) {
    if (!onPath("xvfb-run") || !onPath("xdotool")) return "xvfb-run or xdotool is not installed";
    if (vorel.empty() || !fs::exists(vorel)) return "no vorel next to the test binary";
    if (!builtWithWindow(vorel)) return "vorel was built without the window";
    if (!fs::exists(sourceDir() / "assets/art.xml")) return "the bundled book is not there";
    return "";
}

// Runs the window script over `book` into `out`; its exit code (77: it cannot run here).
int runWindow(const fs::path& book, const fs::path& out, const std::string& mode = std::string()) {
    fs::path script = sourceDir() / "tests/e2e/desktop_xvfb.sh";
    fs::remove_all(out);
    std::string cmd = "timeout 300 '" + script.string() + "' '" + vorelBinary().string() + "' '" + book.string() +
                      "' '" + out.string() + "' " + mode + " >'" + (out.string() + ".out") + "' 2>&1";
    return program::run(cmd);
}

// Of the pixels inside a rectangle: how many are light (a page) and how many dark (text).
struct Inked {
    long n = 0, light = 0, dark = 0;
};

Inked inked(const Picture& p, int x0, int y0, int x1, int y1) {
    Inked out;
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            int r, g, b;
            p.rgb(px, py, r, g, b);
            double luma = 0.299 * r + 0.587 * g + 0.114 * b;
            if (luma > 220) ++out.light;
            if (luma < 110) ++out.dark;
            ++out.n;
        }
    }
    return out;
}

TEST(DesktopWindow, ReaderOpensATextPageInTheWebViewGoesHomeAndClosesTheWindow) {
    if (std::string why = windowMissing(vorelBinary()); !why.empty()) GTEST_SKIP() << why;
    fs::path src = sourceDir();
    fs::path out = fs::temp_directory_path() / ("vorel-desktop-" + std::to_string(::getpid()));
    int code = runWindow(src / "assets", out);
    if (code == 77) GTEST_SKIP() << readFile(out.string() + ".out");
    ASSERT_EQ(code, 0) << "the window run failed:\n" << readFile(out.string() + ".out");

    std::string log = readFile(out / "vorel.log");
    // It shows once the page area has opened on the text page, never over the area on its way
    // (where its text would stand among the titles of the page before).
    {
        std::istringstream lines(log);
        std::string lastState;
        int shownTimes = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("state: home", 0) == 0 || line.rfind("state: page ", 0) == 0) lastState = line;
            if (line.rfind("state: webview shown ", 0) != 0) continue;
            ++shownTimes;
            EXPECT_NE(lastState.find(" textPage"), std::string::npos)
                << "the web view was shown while the book stood on \"" << lastState << "\"";
        }
        EXPECT_GE(shownTimes, 4) << "the walk opens a text page four times";
    }
    // The web view stands on the view port mapped through the window's stage scaling.
    std::istringstream view(lineAfter(log, "state: view "));
    std::istringstream shown(lineAfter(log, "state: webview shown "));
    double areaW = 0, areaH = 0, areaX = 0, areaY = 0;
    ViewMapping m;
    std::string at, stageWord, screenWord;
    view >> areaW >> areaH >> at >> areaX >> areaY >> stageWord >> m.stageWidth >> m.stageHeight >> screenWord >>
        m.screenWidth >> m.screenHeight;
    ASSERT_TRUE(view) << "no view line in the log";
    m.areaWidth = areaW;
    m.areaHeight = areaH;
    int x = 0, y = 0, w = 0, h = 0;
    rt::Rectangle port;
    shown >> x >> y >> w >> h >> stageWord >> port.x >> port.y >> port.width >> port.height;
    ASSERT_TRUE(shown) << "no web view line in the log";
    rt::Rectangle expected = m.toArea(port);
    EXPECT_NEAR(x, areaX + expected.x, 1.0);
    EXPECT_NEAR(y, areaY + expected.y, 1.0);
    EXPECT_NEAR(w, expected.width, 1.5);
    EXPECT_NEAR(h, expected.height, 1.5);

    // In the window's pixels, the web view's area changed from the menu page to the text page,
    // and shows dark text on a light page; back home, the text page is gone from there.
    Picture menu(out / "menu.png"), text(out / "text.png"), home(out / "home.png");
    ASSERT_TRUE(menu.s && text.s && home.s) << "the screenshots are missing";
    ASSERT_EQ(menu.width(), text.width());
    ASSERT_EQ(menu.height(), text.height());
    ASSERT_EQ(home.width(), text.width());
    ASSERT_EQ(home.height(), text.height());
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(text.width(), x + w), y1 = std::min(text.height(), y + h);
    ASSERT_GT(x1 - x0, 20);
    ASSERT_GT(y1 - y0, 20);
    auto differ = [&](const Picture& a, const Picture& b) {
        double diff = 0;
        for (int py = y0; py < y1; ++py) {
            for (int px = x0; px < x1; ++px) {
                int r, g, bl, r2, g2, b2;
                a.rgb(px, py, r, g, bl);
                b.rgb(px, py, r2, g2, b2);
                diff += std::abs(r - r2) + std::abs(g - g2) + std::abs(bl - b2);
            }
        }
        return diff / (double(x1 - x0) * (y1 - y0));
    };
    Inked page = inked(text, x0, y0, x1, y1);
    EXPECT_GT(differ(text, menu), 6.0) << "the web view's area looks as it did on the menu page";
    EXPECT_GT(page.light, page.n * 4 / 10) << "the page background is not there";
    EXPECT_GT(page.dark, page.n / 200) << "no text in the web view";
    EXPECT_LT(page.dark, page.n / 2) << "the web view's area is mostly dark";
    Inked homeArea = inked(home, x0, y0, x1, y1);
    EXPECT_GT(differ(home, text), 6.0) << "the text page still shows on the home screen";
    EXPECT_LT(homeArea.light, page.light / 2) << "the home screen shows a page where the web view stood";
    // The home screen's text page, closed and opened again: its text is back in the web view.
    Picture reopened(out / "reopened.png");
    ASSERT_TRUE(reopened.s) << "the screenshot of the reopened page is missing";
    ASSERT_EQ(reopened.width(), text.width());
    ASSERT_EQ(reopened.height(), text.height());
    Inked again = inked(reopened, x0, y0, x1, y1);
    EXPECT_GT(again.light, again.n * 4 / 10) << "the reopened page's background is not there";
    EXPECT_GT(again.dark, again.n / 200) << "no text in the reopened web view";
    fs::remove_all(out);
    fs::remove(out.string() + ".out");
}

TEST(DesktopWindow, ABrokenBookIsExplainedInTheWindow) {
    if (std::string why = windowMissing(vorelBinary()); !why.empty()) GTEST_SKIP() << why;
    fs::path book = fs::temp_directory_path() / ("vorel-desktop-broken-" + std::to_string(::getpid()));
    fs::remove_all(book);
    fs::create_directories(book / "Data");
    fs::copy_file(sourceDir() / "assets/art.xml", book / "art.xml");
    fs::create_directory_symlink(sourceDir() / "assets/media", book / "media");
    std::ofstream(book / "Data/data.xml") << "<book>\n  <page id=\"homePage\">\n</book>\n";
    fs::path out = book.string() + "-out";
    int code = runWindow(book, out, "--broken");
    if (code == 77) GTEST_SKIP() << readFile(out.string() + ".out");
    ASSERT_EQ(code, 0) << "the window run failed:\n" << readFile(out.string() + ".out");

    std::string said = lineAfter(readFile(out / "vorel.log"), "state: error ");
    EXPECT_NE(said.find((book / "Data/data.xml").string()), std::string::npos) << said;
    EXPECT_NE(said.find("line 3, column 3"), std::string::npos) << said;

    // Light text on the dark ground the message stands on, in the middle of the window.
    Picture shot(out / "error.png");
    ASSERT_TRUE(shot.s) << "the screenshot is missing";
    int w = shot.width(), h = shot.height();
    Inked middle = inked(shot, w / 8, h * 3 / 8, w * 7 / 8, h * 5 / 8);
    EXPECT_GT(middle.dark, middle.n * 8 / 10) << "the message's dark ground is not there";
    EXPECT_GT(middle.light, middle.n / 500) << "no text on it";
    fs::remove_all(book);
    fs::remove_all(out);
    fs::remove(out.string() + ".out");
}

// The window closed while the intro plays ends the program, whatever has become of the book's
// loading by then (its content file here is a named pipe that nobody writes to, which is refused
// without waiting for it).
TEST(DesktopWindow, ClosingTheWindowEndsTheProgramWhileTheBookIsStillLoading) {
    if (std::string why = windowMissing(vorelBinary()); !why.empty()) GTEST_SKIP() << why;
    testsupport::TempFolder root("vorel-pending");
    fs::path book = root.path() / "book";
    fs::copy(sourceDir() / "assets", book, fs::copy_options::recursive);
    fs::remove(book / "Data/data.xml");
    ASSERT_EQ(::mkfifo((book / "Data/data.xml").c_str(), 0600), 0);
    fs::path out = root.path() / "run";
    int code = runWindow(book, out, "--close-at-intro");
    if (code == 77) GTEST_SKIP() << readFile(out.string() + ".out");
    EXPECT_EQ(code, 0) << "the window run failed:\n" << readFile(out.string() + ".out");
}

// The hostile book's text page, shown in the window while a server on 127.0.0.1 stands in for
// the internet: its script never runs, nothing reaches the server, nothing outside the book is
// opened, and the web view keeps nothing on disk.
TEST(DesktopWindow, AHostileTextPageRunsNoScriptReachesNoNetworkAndReadsNothingOutside) {
    fs::path vorel = vorelBinary();
    if (std::string why = windowMissing(vorel); !why.empty()) GTEST_SKIP() << why;
    hostile::LocalServer server;
    hostile::HostileBook hb(server.port());
    hostile::OpenWatch watch;
    hb.watchAll(watch);
    fs::path out = hb.root / "run";
    std::string cmd = "XDG_CACHE_HOME='" + (hb.root / "cache").string() + "' XDG_DATA_HOME='" +
                      (hb.root / "data").string() + "' timeout 300 '" +
                      (sourceDir() / "tests/e2e/desktop_xvfb.sh").string() + "' '" + vorel.string() + "' '" +
                      hb.book.string() + "' '" + out.string() + "' >'" + (hb.root / "run.out").string() + "' 2>&1";
    int code = program::run(cmd);
    if (code == 77) GTEST_SKIP() << readFile(hb.root / "run.out");
    ASSERT_EQ(code, 0) << "the window run failed:\n" << readFile(hb.root / "run.out");

    std::vector<std::string> opened = watch.opened();
    auto wasOpened = [&](const std::string& name) {
        return std::find(opened.begin(), opened.end(), name) != opened.end();
    };
    // The page was shown with its own image and another document of the book in a frame (and
    // the watch sees the web view's openings).
    EXPECT_TRUE(wasOpened("shown.png"));
    EXPECT_TRUE(wasOpened("inner.html"));
    for (const char* name : {"script.png", "onerror.png", "jsurl.png"})
        EXPECT_FALSE(wasOpened(name)) << "the page's script ran: it asked for " << name;
    for (const char* name : {"secret.png", "secret.mp3", "secret.txt"})
        EXPECT_FALSE(wasOpened(name)) << name << " outside the book was opened";
    std::string requests;
    for (const std::string& r : server.requests()) requests += r + "\n";
    EXPECT_TRUE(requests.empty()) << "the server was reached:\n" << requests;
    std::string log = readFile(out / "vorel.log");
    EXPECT_NE(log.find("refused to open http://127.0.0.1:" + std::to_string(server.port()) + "/refresh"),
              std::string::npos);
    EXPECT_NE(log.find("text page: media/titles/escape.png: refused"), std::string::npos);
    EXPECT_FALSE(fs::exists(hb.root / "cache" / "vorel")) << "the web view kept a cache";
    EXPECT_FALSE(fs::exists(hb.root / "data" / "vorel")) << "the web view kept data";
}

// A text page that reaches for a file outside its book by each name that has led out: past a
// folder that does not exist and back with encoded separators (which the web engine leaves as
// they are and the scheme decodes), then through a link out of the book or a link to `/`. It
// tries them in frames, through a refresh and by a link the reader clicks, and it has a form
// whose action was a `javascript:` address, which the reader clicks first. Nothing outside is
// opened, every name is refused, and the form goes nowhere (the link below it is still there).
TEST(DesktopWindow, ATextPageReachingOutsideItsBookShowsNothingOfIt) {
    fs::path vorel = vorelBinary();
    if (std::string why = windowMissing(vorel); !why.empty()) GTEST_SKIP() << why;
    testsupport::TempFolder root("vorel-leak");
    fs::path book = root.path() / "book", outside = root.path() / "outside";
    fs::copy(sourceDir() / "assets", book, fs::copy_options::recursive);
    fs::create_directories(outside);
    fs::path marker = outside / "marker.txt";
    hostile::writeText(marker, "outside-the-book-" + std::to_string(::getpid()) + "\n");
    for (const char* name : {"p.txt", "q.txt", "r.txt"}) fs::create_symlink(marker, book / name);
    fs::create_directory_symlink("/", book / "root");

    // Each name as the page writes it (separators encoded) and as the scheme decodes it.
    auto encoded = [](const std::string& name) {
        std::string out;
        for (char c : name) out += c == '/' ? std::string("%2F") : std::string(1, c);
        return out;
    };
    const std::string frameNames[] = {"nope/../p.txt", "nope/../root/etc/passwd", "nope/../root/proc/self/environ",
                                      "nope/../root" + marker.string()};
    const std::string refreshName = "nope/../r.txt", linkName = "nope/../q.txt";
    std::string page =
        "<form action=\"javascript:new Image().src = 'p.txt'\"><button style=\"display:block; width:100%; "
        "height:40vh\">form</button></form><a href=\"" +
        encoded(linkName) + "\" style=\"display:block; height:40vh\">link</a>";
    for (const std::string& name : frameNames) page += "<iframe src=\"" + encoded(name) + "\"></iframe>";
    page += "<iframe src=\"refresh.html\"></iframe>";
    hostile::writeText(book / "refresh.html",
                       "<meta http-equiv=\"refresh\" content=\"0;url=" + encoded(refreshName) + "\">");
    hostile::writeText(book / "Data/data.xml",
                       hostile::withPrefaceText(hostile::readText(book / "Data/data.xml"), page));
    hostile::OpenWatch watch;
    watch.watch(marker);

    fs::path out = root.path() / "run";
    int code = runWindow(book, out, "--page-clicks");
    if (code == 77) GTEST_SKIP() << readFile(out.string() + ".out");
    ASSERT_EQ(code, 0) << "the window run failed:\n" << readFile(out.string() + ".out");

    std::vector<std::string> opened = watch.opened();
    EXPECT_TRUE(opened.empty()) << "the file outside the book was opened";
    std::string log = readFile(out / "vorel.log");
    std::vector<std::string> names(std::begin(frameNames), std::end(frameNames));
    names.push_back(refreshName);
    names.push_back(linkName);
    for (const std::string& name : names)
        EXPECT_NE(log.find("vorel: text page: " + name + ": "), std::string::npos) << name << " was not refused";
}

// The bubblewrap the web engine runs, and the program asks before it lets the engine run it: the
// engine's build names its path, and the program asks the same file.
const fs::path kEngineBubblewrap = "/usr/bin/bwrap";

// Runs the window script in a mount namespace of its own (made by the real bubblewrap) where
// `standIn` stands at the engine's bubblewrap, so that the program and the engine find it as they
// find the real one. 77 where no such namespace can be made here.
int runWindowWithBubblewrap(const fs::path& standIn, const fs::path& book, const fs::path& out,
                            const std::string& mode) {
    const std::string wrap = "'" + kEngineBubblewrap.string() + "' --dev-bind / / --ro-bind '" + standIn.string() +
                             "' '" + kEngineBubblewrap.string() + "' -- ";
    if (!fs::exists(kEngineBubblewrap) || program::run(wrap + "true >/dev/null 2>&1") != 0) return 77;
    fs::path script = sourceDir() / "tests/e2e/desktop_xvfb.sh";
    fs::remove_all(out);
    return program::run("timeout 300 " + wrap + "'" + script.string() + "' '" + vorelBinary().string() + "' '" +
                        book.string() + "' '" + out.string() + "' " + mode + " >'" + out.string() + ".out' 2>&1");
}

void writeScript(const fs::path& file, const std::string& text) {
    hostile::writeText(file, text);
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

// The lines of `log` that contain `part`.
std::vector<std::string> linesWith(const std::string& log, const std::string& part) {
    std::vector<std::string> found;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
}

// The ink in the web view's place on a screenshot of a --text-page run.
Inked textPageInk(const fs::path& out, const char* shot) {
    std::istringstream shown(lineAfter(readFile(out / "vorel.log"), "state: webview shown "));
    int x = 0, y = 0, w = 0, h = 0;
    shown >> x >> y >> w >> h;
    Picture text(out / shot);
    if (!shown || !text.s) return Inked();
    return inked(text, std::max(0, x), std::max(0, y), std::min(text.width(), x + w), std::min(text.height(), y + h));
}

// A process that has ended: gone, or a zombie waiting for a parent that is gone too.
bool processEnded(const std::string& pid) {
    std::string stat = readFile("/proc/" + pid + "/stat");
    size_t close = stat.rfind(')');
    return stat.empty() || close == std::string::npos || stat.substr(close + 2, 1) == "Z";
}

// The window's run showed its text page without the sandbox, and one line said why.
void expectTextPageWithoutSandbox(const fs::path& out, const std::string& why) {
    const std::vector<std::string> said =
        linesWith(readFile(out / "vorel.log"), "text pages run without the web engine's sandbox");
    ASSERT_EQ(said.size(), 1u) << "one line says why the sandbox is off";
    EXPECT_EQ(said[0], "vorel: text pages run without the web engine's sandbox: " + why);
    // Looked at once it is said to be painted and again 3 s later: on a loaded machine the engine
    // may put the page on the screen some frames after it says so.
    const Inked first = textPageInk(out, "text.png"), page = textPageInk(out, "text-later.png");
    EXPECT_GT(page.light, page.n * 4 / 10) << "the text page's background is not there";
    if (page.dark <= page.n / 200) {
        ADD_FAILURE() << "no text in the web view (" << first.dark << " dark pixels of " << first.n << " once painted, "
                      << page.dark << " 3 s later); the run's log:\n"
                      << readFile(out / "vorel.log");
    }
}

// A bubblewrap that never answers (and leaves a process behind that holds its stderr open): the
// window still reaches its home screen and shows a text page, without the sandbox and with one
// line that says why. Bubblewrap and what it started are ended and reaped while the window runs.
TEST(DesktopWindow, ABubblewrapThatNeverAnswersCostsTheSandboxNotTheWindow) {
    if (std::string why = windowMissing(vorelBinary()); !why.empty()) GTEST_SKIP() << why;
    testsupport::TempFolder root("vorel-bwrap-hangs");
    const fs::path pids = root.path() / "pids";
    writeScript(root.path() / "bwrap", "#!/bin/sh\nsleep 600 &\necho \"$$ $!\" >>'" + pids.string() + "'\nwait\n");
    const fs::path out = root.path() / "run";
    const int code = runWindowWithBubblewrap(root.path() / "bwrap", sourceDir() / "assets", out, "--text-page");
    if (code == 77) GTEST_SKIP() << "no mount namespace for a stand-in bubblewrap here";
    ASSERT_EQ(code, 0) << "the window run failed:\n" << readFile(out.string() + ".out");

    expectTextPageWithoutSandbox(out, "bubblewrap gave no answer within 2 s");

    std::istringstream started(readFile(pids));
    std::string standIn, leftBehind;
    ASSERT_TRUE(started >> standIn >> leftBehind) << "the stand-in was not run";
    const std::string children = readFile(out / "children.txt");
    std::istringstream lines(children);
    for (std::string pid, state; lines >> pid >> state;) {
        EXPECT_NE(pid, standIn) << "bubblewrap is still a child of the program:\n" << children;
        lines.ignore(1 << 20, '\n');
    }
    EXPECT_TRUE(processEnded(leftBehind)) << "what bubblewrap started still runs";
}

// A bubblewrap that cannot do one thing the engine's launch asks for (mount a fresh /proc, as in a
// container that masks it, make a /dev, or install a seccomp filter), whether asked on its command
// line or in the arguments it reads from a descriptor as the engine passes them: the program does
// not abort, and text pages show without the sandbox, with one line that says why.
TEST(DesktopWindow, ABubblewrapThatCannotDoWhatTheEngineAsksCostsTheSandboxNotTheProgram) {
    if (std::string why = windowMissing(vorelBinary()); !why.empty()) GTEST_SKIP() << why;
    struct Case {
        const char* option;
        const char* message;
    };
    for (const Case& c : {Case{"--proc", "bwrap: Can't mount proc on /newroot/proc: Operation not permitted"},
                          Case{"--dev", "bwrap: Can't mount devpts on /newroot/dev/pts: Operation not permitted"},
                          Case{"--seccomp", "bwrap: prctl(PR_SET_SECCOMP): Operation not permitted"}}) {
        SCOPED_TRACE(c.option);
        testsupport::TempFolder root("vorel-bwrap-cannot");
        // Otherwise the real one does the work, from a copy outside the namespace's stand-in.
        fs::copy_file(kEngineBubblewrap, root.path() / "real-bwrap");
        const std::string standIn = std::string("#!/bin/sh\noption='") + c.option + "'\nmessage=\"" + c.message +
                                    "\"\nreal='" + (root.path() / "real-bwrap").string() + "'\n" + R"(asked=no
previous=
for a in "$@"; do
  [ "$a" = "$option" ] && asked=yes
  [ "$previous" = --args ] && tr '\0' '\n' <"/proc/self/fd/$a" | grep -qxe "$option" && asked=yes
  previous=$a
done
[ $asked = yes ] && { echo "$message" >&2; exit 1; }
exec "$real" "$@"
)";
        writeScript(root.path() / "bwrap", standIn);
        const fs::path out = root.path() / "run";
        const int code = runWindowWithBubblewrap(root.path() / "bwrap", sourceDir() / "assets", out, "--text-page");
        if (code == 77) GTEST_SKIP() << "no mount namespace for a stand-in bubblewrap here";
        ASSERT_EQ(code, 0) << "the window run failed:\n" << readFile(out.string() + ".out");
        expectTextPageWithoutSandbox(out, std::string("bubblewrap cannot start here (") + c.message + ")");
    }
}

// Appends `more` to a file as soon as something first opens it, on a thread of its own.
class GrowOnOpen {
public:
    GrowOnOpen(const fs::path& file, std::string more) : file_(file), more_(std::move(more)) {
        fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ < 0 || inotify_add_watch(fd_, file.c_str(), IN_OPEN) < 0)
            throw std::runtime_error("cannot watch " + file.string());
        thread_ = std::thread([this] { run(); });
    }
    ~GrowOnOpen() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    GrowOnOpen(const GrowOnOpen&) = delete;
    GrowOnOpen& operator=(const GrowOnOpen&) = delete;
    bool grew() const { return grew_; }

private:
    void run() {
        pollfd in{fd_, POLLIN, 0};
        while (!stop_) {
            if (::poll(&in, 1, 100) <= 0) continue;
            std::ofstream(file_, std::ios::binary | std::ios::app) << more_;
            grew_ = true;
            return;
        }
    }
    fs::path file_;
    std::string more_;
    int fd_ = -1;
    std::atomic<bool> stop_{false}, grew_{false};
    std::thread thread_;
};

// Looks, until stopped, at the descriptors the program (its id in `pidFile` once it runs) holds on
// the files of `folder`: each must be closed when the program starts another.
class DescriptorWatch {
public:
    DescriptorWatch(fs::path pidFile, fs::path folder)
        : pidFile_(std::move(pidFile)), folder_(std::move(folder)), thread_([this] { run(); }) {}
    ~DescriptorWatch() { stop(); }
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // The files it saw held, and those of them held by a descriptor that a started program keeps.
    const std::set<std::string>& held() const { return held_; }
    const std::set<std::string>& inherited() const { return inherited_; }

private:
    void run() {
        std::string pid;
        while (!stop_) {
            if (pid.empty()) {
                std::ifstream(pidFile_) >> pid;
            } else {
                look("/proc/" + pid);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void look(const fs::path& process) {
        std::error_code ec;
        for (fs::directory_iterator it(process / "fd", ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path target = fs::read_symlink(it->path(), ec);
            if (ec || target.string().rfind(folder_.string() + "/", 0) != 0) continue;
            std::ifstream info(process / "fdinfo" / it->path().filename());
            for (std::string key, value; info >> key >> value;) {
                if (key != "flags:") continue;
                held_.insert(target.filename().string());
                if ((std::stoul(value, nullptr, 8) & O_CLOEXEC) == 0) inherited_.insert(target.filename().string());
            }
            ec.clear();
        }
    }
    fs::path pidFile_, folder_;
    std::atomic<bool> stop_{false};
    std::set<std::string> held_, inherited_;
    std::thread thread_;
};

// A text page whose files test what the web view serves: a file that grows past its limit after it
// was opened is served only as far as it was checked (what was appended, here a picture, is never
// asked for); a file of the largest size a page's file may have (32 MB) is served and one byte more
// is refused; an address is decoded once (`x%2541.png` is the file `x%41.png`, never `xA.png`); an
// escaped NUL is refused with a line; a name with a terminal escape is quoted with it escaped; and
// no descriptor of a book's file is left to a program the window starts.
TEST(DesktopWindow, TheWebViewServesNoMoreOfAFileThanItCheckedAndDecodesAnAddressOnce) {
    if (std::string why = windowMissing(vorelBinary()); !why.empty()) GTEST_SKIP() << why;
    testsupport::TempFolder root("vorel-page-files");
    const fs::path book = root.path() / "book";
    fs::copy(sourceDir() / "assets", book, fs::copy_options::recursive);
    const fs::path picture = sourceDir() / "assets/media/titles/preface.png";
    for (const char* name : {"x%41.png", "xA.png", "grown.png"}) fs::copy_file(picture, book / name);
    constexpr uintmax_t kLargestPageFile = 32u << 20;
    hostile::writeText(book / "limit.png", "");
    fs::resize_file(book / "limit.png", kLargestPageFile);
    hostile::writeText(book / "over.png", "");
    fs::resize_file(book / "over.png", kLargestPageFile + 1);
    hostile::writeText(book / "grows.html", "<!doctype html><p>grows</p><!--" + std::string(16u << 20, ' '));
    hostile::writeText(book / "Data/data.xml",
                       hostile::withPrefaceText(hostile::readText(book / "Data/data.xml"),
                                                "<p>files</p><img src=\"x%2541.png\"><img src=\"esc%1B%5B2J.png\">"
                                                "<img src=\"nul%00.png\"><img src=\"limit.png\"><img src=\"over.png\">"
                                                "<iframe src=\"grows.html\"></iframe>"));
    hostile::OpenWatch watch;
    for (const char* name : {"x%41.png", "xA.png", "grown.png", "limit.png", "over.png"}) watch.watch(book / name);
    // Past the limit, then the picture: however much of it the program saw when it checked the
    // size, the picture is not in what was checked.
    GrowOnOpen grows(book / "grows.html", std::string(17u << 20, ' ') + "--><img src=\"grown.png\">");

    const fs::path out = root.path() / "run";
    DescriptorWatch descriptors(out / "vorel.pid", book);
    const int code = runWindow(book, out, "--text-page");
    descriptors.stop();
    if (code == 77) GTEST_SKIP() << readFile(out.string() + ".out");
    ASSERT_EQ(code, 0) << "the window run failed:\n" << readFile(out.string() + ".out");

    ASSERT_TRUE(grows.grew()) << "grows.html was never opened";
    const std::vector<std::string> opened = watch.opened();
    auto wasOpened = [&](const std::string& name) {
        return std::find(opened.begin(), opened.end(), name) != opened.end();
    };
    EXPECT_FALSE(wasOpened("grown.png")) << "grows.html was served past the size it had when it was checked";
    EXPECT_TRUE(wasOpened("x%41.png"));
    EXPECT_FALSE(wasOpened("xA.png")) << "the address was decoded twice";
    EXPECT_TRUE(wasOpened("limit.png"));
    // Its size is seen before it is opened for reading, so a file over the largest never is.
    EXPECT_FALSE(wasOpened("over.png")) << "a file over the largest was opened for reading";

    const std::string log = readFile(out / "vorel.log");
    std::string told;
    for (const std::string& line : linesWith(log, "vorel: text page: ")) told += rt::printable(line) + "\n";
    SCOPED_TRACE("the lines about text pages:\n" + told);
    EXPECT_TRUE(linesWith(log, "vorel: text page: limit.png:").empty()) << "a file of the largest size was refused";
    EXPECT_EQ(linesWith(log, "vorel: text page: over.png: ").size(), 1u) << "a file over the largest was not refused";
    EXPECT_EQ(linesWith(log, "vorel: text page: nul%00.png: refused: not a file name").size(), 1u);
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << "a name wrote a raw terminal escape";
    EXPECT_EQ(linesWith(log, "vorel: text page: esc\\x1b[2J.png: ").size(), 1u);
    for (const std::string& name : descriptors.inherited())
        ADD_FAILURE() << name << " was held by a descriptor that a program started by the window would keep";
}

}  // namespace
