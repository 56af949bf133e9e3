/*
 * Walks the player on the virtual clock through a fixed route, a second into the intro, the home
 * screen, the first menu a home button opens, then down the first row of each menu until a text
 * page, and writes a PNG at each stop. Every wait goes through waitFor, which ticks one frame at a
 * time until its condition holds, its time runs out or the player sets an exit code. While a tour
 * exists, each web view the content makes gets a recording backend, held weakly, so a picture can
 * outline the one showing.
 */
#include "hosts/headless/SnapshotTour.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "contents/Contents.h"
#include "hosts/ViewMapping.h"
#include "platform/core/String.h"
#include "platform/display/Stage.h"
#include "platform/player/Player.h"
#include "platform/render/Renderer.h"
#include "platform/system/RecordingWebViewBackend.h"
#include "platform/system/StageWebView.h"

namespace {
// Virtual-clock limits: the intro and the first home screen, and any later page change.
constexpr double kHomeWithinMs = 180000;
constexpr double kPageWithinMs = 30000;
// How deep the walk follows menu rows looking for a text page.
constexpr int kMaxMenuDepth = 5;
// A page is reported as soon as its area has opened; its titles fade in and its rows ease into
// place within this long after, and the pictures show the page as it then stands.
constexpr double kEntranceMs = 3000;

// Empty when the id names no page, so that id compares equal to neither "menu" nor "textPage".
std::string pageType(const std::string& id) {
    auto page = contents::Contents::getPage(rt::fromUtf8(id));
    return page ? rt::toUtf8(page->type) : std::string();
}

// "page ID TYPE" -> ID.
std::string pageIdOf(const std::string& state) {
    // rfind at position 0 matches only a leading "page ": "page Intro menu" gives "Intro"; any
    // other state gives an empty id.
    if (state.rfind("page ", 0) != 0) return std::string();
    std::string rest = state.substr(5);
    return rest.substr(0, rest.find(' '));
}

// Every character but letters, digits, '-' and '_' becomes '_', so "a/b c" gives "a_b_c" and a
// page id cannot reach outside the folder.
std::string safeName(std::string s) {
    for (char& c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) c = '_';
    return s;
}
}  // namespace

// The factory captures this, so it must not outlive the tour; the weak pointers let views the
// content drops expire.
SnapshotTour::SnapshotTour(rt::Player& player, StateWatch& watch, std::filesystem::path dir)
    : player_(player), watch_(watch), dir_(std::move(dir)) {
    // The content's web view records what it is given; the pictures outline where it shows.
    rt::StageWebView::setBackendFactory([this] {
        auto b = std::make_shared<rt::RecordingWebViewBackend>();
        webViews_.push_back(b);
        return b;
    });
}

// Without this, a web view made after the tour ends would call into a destroyed object.
SnapshotTour::~SnapshotTour() {
    rt::StageWebView::setBackendFactory(nullptr);
}

// The deadline is fixed once, and done is checked before each tick, so a condition already true
// costs no frame.
bool SnapshotTour::waitFor(const std::function<bool()>& done, double maxMs) {
    double end = player_.now() + maxMs;
    while (!done()) {
        if (player_.exitCode() || player_.now() >= end) return false;
        player_.tick(1);
    }
    return true;
}

// after is the serial taken before the tap, so only a state reached since then counts. The pause
// that follows is kEntranceMs in frames: at 60 fps, 3000 * 60 / 1000 = 180 ticks.
bool SnapshotTour::waitForNewState(long long after, double maxMs) {
    if (!waitFor([&] { return watch_.serial() > after && !watch_.settling(); }, maxMs)) return false;
    player_.tick(static_cast<int>(std::lround(kEntranceMs * player_.frameRate() / 1000)));
    return !player_.exitCode();
}

// The first one showing, in creation order; expired views are skipped.
const rt::RecordingWebViewBackend* SnapshotTour::showingWebView() const {
    for (const auto& w : webViews_)
        if (auto b = w.lock(); b && b->showing()) return b.get();
    return nullptr;
}

bool SnapshotTour::snap(const std::string& name, std::string& why) {
    auto file = dir_ / (name + ".png");
    if (!writePicture(player_, file, why, showingWebView())) return false;
    written_.push_back(file);
    std::fprintf(stderr, "vorel: wrote %s\n", rt::printable(file.string()).c_str());
    return true;
}

bool SnapshotTour::run(std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) {
        why = "cannot make the folder " + dir_.string() + ": " + ec.message();
        return false;
    }
    // A second into the intro.
    player_.tick(static_cast<int>(std::lround(player_.frameRate())));
    if (player_.exitCode()) {
        why = "the program ended during the intro";
        return false;
    }
    if (!snap("1-intro", why)) return false;

    if (!waitFor([&] { return watch_.state() == "home"; }, kHomeWithinMs)) {
        why = "the home screen did not come (still '" + watch_.state() + "')";
        return false;
    }
    if (!snap("2-home", why)) return false;

    // A button of the home screen that leads to a menu page; the main menu's first.
    std::vector<StateWatch::Target> buttons;
    for (const auto& t : watch_.targets())
        if (t.kind == "button" && pageType(t.name) == "menu") buttons.push_back(t);
    // MainMenu moves to the front and the other buttons keep their order behind it.
    std::stable_partition(buttons.begin(), buttons.end(), [](const auto& t) { return t.name == "MainMenu"; });
    if (buttons.empty()) {
        why = "no button on the home screen opens a menu page";
        return false;
    }
    long long serial = watch_.serial();
    player_.tap(buttons.front().stage.x, buttons.front().stage.y);
    // The new state must also be a page, or the file name would have no id.
    if (!waitForNewState(serial, kPageWithinMs) || pageIdOf(watch_.state()).empty()) {
        why = "the menu page '" + buttons.front().name + "' did not open";
        return false;
    }
    if (!snap("3-menu-" + safeName(pageIdOf(watch_.state())), why)) return false;

    // Down the first row of each menu until a text page opens.
    for (int depth = 0; depth < kMaxMenuDepth; ++depth) {
        std::string here = pageIdOf(watch_.state());
        // The row shown first: the topmost (then the rightmost, as the rows read right to left).
        const StateWatch::Target* row = nullptr;
        auto targets = watch_.targets();
        // Smallest y wins; on equal y the larger x wins. row points into targets, which stays
        // alive until the tap below.
        for (const auto& t : targets)
            if (t.kind == "row" &&
                (!row || t.stage.y < row->stage.y || (t.stage.y == row->stage.y && t.stage.x > row->stage.x)))
                row = &t;
        if (!row) {
            why = "the menu page '" + here + "' shows no row to open";
            return false;
        }
        serial = watch_.serial();
        player_.tap(row->stage.x, row->stage.y);
        if (!waitForNewState(serial, kPageWithinMs)) {
            why = "the first row of '" + here + "' opened nothing";
            return false;
        }
        std::string id = pageIdOf(watch_.state());
        // A text page ends the walk with the result of its picture.
        if (pageType(id) == "textPage") return snap("4-text-" + safeName(id), why);
        if (pageType(id) != "menu") {
            why = "the first row of '" + here + "' led to '" + watch_.state() + "', neither a menu nor a text page";
            return false;
        }
    }
    why = "no text page within " + std::to_string(kMaxMenuDepth) + " menus of first rows";
    return false;
}

bool SnapshotTour::writePicture(rt::Player& player, const std::filesystem::path& file, std::string& why,
                                const rt::RecordingWebViewBackend* webView, int maxSide) {
    const rt::Stage& stage = player.stage();
    ViewMapping m;
    m.stageWidth = stage.stageWidth();
    m.stageHeight = stage.stageHeight();
    // A full-screen size of zero or less falls back to the stage's own size.
    m.screenWidth = stage.fullScreenWidth() > 0 ? stage.fullScreenWidth() : stage.stageWidth();
    m.screenHeight = stage.fullScreenHeight() > 0 ? stage.fullScreenHeight() : stage.stageHeight();
    // k only shrinks: a 2048 x 1536 screen with maxSide 1024 gives k = 0.5 and 1024 x 768; a
    // smaller screen keeps its size, and each side stays at least one pixel.
    double k = std::min(1.0, maxSide / std::max(m.screenWidth, m.screenHeight));
    m.areaWidth = std::max(1.0, std::round(m.screenWidth * k));
    m.areaHeight = std::max(1.0, std::round(m.screenHeight * k));
    rt::render::Image img = rt::render::renderObject(stage, static_cast<int>(m.areaWidth),
                                                     static_cast<int>(m.areaHeight), m.matrix(), 0xFFFFFFFF);
    if (webView && webView->viewPort()) {
        rt::Rectangle r = m.toArea(*webView->viewPort());
        // The surface draws straight into the image's own pixel buffer, so the outline lands in
        // what writePng saves.
        cairo_surface_t* s =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(img.pixels.data()),
                                                CAIRO_FORMAT_ARGB32, img.width, img.height, img.stride());
        cairo_t* cr = cairo_create(s);
        // Inset by one pixel so the two-pixel line stays inside the view port's rectangle.
        cairo_rectangle(cr, r.x + 1, r.y + 1, std::max(0.0, r.width - 2), std::max(0.0, r.height - 2));
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        // The path is kept so the same rectangle gets the dashed outline.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
        cairo_set_line_width(cr, 2);
        double dash[] = {6, 4};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_stroke(cr);
        cairo_destroy(cr);
        // Flushed before the surface goes, so every drawn pixel is in the buffer before it is
        // written.
        cairo_surface_flush(s);
        cairo_surface_destroy(s);
    }
    return rt::writePng(img, file, &why);
}
