// Text field layout and stage rendering.
//
// BM_FieldLayout: a 300-pixel word-wrapping field is set to a 2,000-character Persian
// paragraph (presentation forms, as the shaper hands it over) and its numLines is read, once
// per iteration, with the installed fonts. Each iteration also times the floor: summing the
// FreeType advances of the same characters once (glyph index and advance per character,
// straight from FreeType). `ratio` = time of set-and-count / time of the floor. Goal: <= 3.
// `ratio_cached` compares with summing the advances the field keeps in its cache (the loop a
// layout cannot go below), and `allocs` counts heap allocations per set-and-count (goal 0).
//
// BM_FieldProbe: what the line breaker does, one hyphen more in front per call.
//
// BM_RenderStage: the bundled book's 1024x768 stage drawn into an image. Goal: < 8 ms.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "platform/art/ArtFile.h"
#include "platform/core/BookFile.h"
#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"
#include "platform/display/Create.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/player/Player.h"
#include "platform/render/Renderer.h"
#include "platform/text/CharFormat.h"
#include "platform/text/FreeTypeFontProvider.h"
#include "platform/text/TextField.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Shaped words (visual order, presentation forms) of the bundled book's captions.
const rt::String& paragraph() {
    static const rt::String text = [] {
        const rt::String words[] = {u"\uFEDE\uFEBC\uFED3",
                                    u"\uFEAD\uFE8E\uFEEC\uFB7C",
                                    u"\uFECD\uFE8E\uFE91",
                                    u"\uFEE1\uFE8D\uFEAD\uFE81",
                                    u"\uFBFC\uFE8E\uFEEB\uFEAF\uFEED\uFEAD",
                                    u"\uFBFC\uFE8D\uFEAE\uFE91",
                                    u"\uFB8F\uFB7C\uFEEE\uFB90",
                                    u"\uFBFD\uFE91\uFE8E\uFE98\uFB90",
                                    u"\uFE8E\uFEF4\uFEE7\uFEA9",
                                    u"\uFEE1\uFEFC\uFEB3"};
        rt::String s;
        unsigned seed = 7;
        while (s.size() < 2000) {
            seed = seed * 1103515245u + 12345u;
            if (!s.empty()) s += u" ";
            s += words[(seed >> 16) % 10];
        }
        s.resize(2000);
        return s;
    }();
    return text;
}

double ftFloorNs(FT_Face face, const rt::String& text) {
    auto t0 = std::chrono::steady_clock::now();
    FT_Fixed sum = 0;
    for (char16_t c : text) {
        FT_Fixed adv = 0;
        FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE, &adv);
        sum += adv;
    }
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

double cachedFloorNs(const rt::FontMetrics& m, const rt::String& text) {
    auto t0 = std::chrono::steady_clock::now();
    double sum = 0;
    for (char16_t c : text) sum += m.advance(c);
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

std::shared_ptr<rt::TextField> wrappingField() {
    auto tf = rt::make<rt::TextField>();
    tf->setMultiline(true);
    tf->setWordWrap(true);
    tf->setWidth(300);
    rt::TextFormat f;
    f.size = 23;
    tf->setDefaultTextFormat(f);
    return tf;
}

void BM_FieldLayout(benchmark::State& state) {
    const rt::String& para = paragraph();
    auto tf = wrappingField();
    auto& fonts = *rt::FreeTypeFontProvider::shared();
    FT_Face face = fonts.face(rt::CharFormat::defaultFamily(), false, false).primary();
    const rt::FontMetrics& metrics = fonts.metrics(rt::CharFormat::defaultFamily(), false, false, 23);
    tf->setText(para);
    int lines = tf->numLines();
    double ours = 0, floorFt = 0, floorCached = 0;
    long allocs = 0;
    for (auto _ : state) {
        long a0 = g_allocations.load(std::memory_order_relaxed);
        auto t0 = std::chrono::steady_clock::now();
        tf->setText(para);
        lines = tf->numLines();
        benchmark::DoNotOptimize(lines);
        double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        allocs += g_allocations.load(std::memory_order_relaxed) - a0;
        ours += ns;
        floorFt += ftFloorNs(face, para);
        floorCached += cachedFloorNs(metrics, para);
        state.SetIterationTime(ns / 1e9);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["lines"] = lines;
    state.counters["ratio"] = ours / floorFt;
    state.counters["ratio_cached"] = ours / floorCached;
    state.counters["floor_us"] = floorFt / n / 1e3;
    state.counters["allocs"] = allocs / n;
}

void BM_FieldProbe(benchmark::State& state) {
    const rt::String& para = paragraph();
    auto tf = wrappingField();
    rt::String probe;
    probe.reserve(para.size() + 200);
    long calls = 0, allocs = 0;
    for (auto _ : state) {
        // One hyphen more in front, as the line breaker's probe adds them.
        size_t hyphens = calls % 100;
        probe.assign(hyphens, u'-');
        probe += para;
        long a0 = g_allocations.load(std::memory_order_relaxed);
        tf->setText(probe);
        benchmark::DoNotOptimize(tf->numLines());
        allocs += g_allocations.load(std::memory_order_relaxed) - a0;
        ++calls;
    }
    state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(calls);
}

void BM_RenderStage(benchmark::State& state) {
    rt::setTraceEcho(false);
    std::string error;
    auto art = rt::ArtFile::load(
        rt::BookFile::openIn(std::string(VOREL_SOURCE_DIR) + "/assets", "art.xml", rt::BookFile::Kind::Art), &error);
    if (!art) {
        state.SkipWithError(("cannot read the bundled art: " + error).c_str());
        return;
    }
    rt::Runtime::setBookDir(std::string(VOREL_SOURCE_DIR) + "/assets");
    rt::TextField::useForArt();
    rt::Player player;
    player.useArt(std::move(*art));
    try {
        player.startDocument();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (state.range(0) > 0) {
        player.tick(static_cast<int>(state.range(0)));
    } else {
        // The home screen: the intro gone, the backdrop and its layers showing.
        player.tick(1);
        if (auto* intro = player.stage().getChildAt(0)) {
            if (auto* doc = dynamic_cast<rt::DisplayObjectContainer*>(intro))
                if (auto* clip = doc->getChildByName(u"intro_mc")) clip->setVisible(false);
        }
    }
    const rt::Stage& stage = player.stage();
    // A host keeps its frame buffer from frame to frame.
    rt::render::Image frame;
    for (auto _ : state) {
        rt::render::renderStage(frame, stage, 1);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    if (std::getenv("VOREL_BENCH_SNAPSHOT")) {
        auto img = rt::render::renderStage(stage, 1);
        rt::writePng(img, std::getenv("VOREL_BENCH_SNAPSHOT"));
    }
}

}  // namespace

BENCHMARK(BM_FieldLayout)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_FieldProbe)->Unit(benchmark::kMicrosecond);
// Frame 1 (intro night sky with its stars), frame 30 (the intro fading into the book) and the
// home screen (0: the intro hidden).
BENCHMARK(BM_RenderStage)->Arg(1)->Arg(30)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
