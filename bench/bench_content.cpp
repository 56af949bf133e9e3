// Reading the content file into the page list: a generated book of 5,000 pages, about 6.8 MB
// of UTF-8, mostly Persian text, menus with links and text pages with content in the [[ ]]
// form. Goal: the load's path (from the file's bytes) reads it in under 100 ms.
//
// Each benchmark's time is the mean of its reads; first_ms is its first read in the process
// (the bytes path runs first, so its first_ms is the process's first read of the book, as at
// a book's start) and first_faults the page faults of that read: on a virtual machine, first
// touches of fresh memory can cost more than the reading. pugixml's parse of the same bytes
// alone is shown for scale.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "contents/Contents.h"
#include "platform/core/String.h"

namespace {

const std::string& bookUtf8() {
    static const std::string text = [] {
        const std::string words[] = {"سلام",  "کتاب",  "درس",    "خانه", "دانش", "آموز",  "مدرسه", "زبان",
                                     "فارسی", "نوشتن", "خواندن", "روز",  "شب",   "باران", "آسمان", "۱۲۳"};
        unsigned seed = 12345;
        auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
        auto sentence = [&](int n) {
            std::string s;
            for (int i = 0; i < n; ++i) {
                if (i) s += ' ';
                s += words[next() % 16];
            }
            return s;
        };
        std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<data>\n";
        x.reserve(5400000);
        for (int p = 0; p < 5000; ++p) {
            bool menu = p % 4 == 0;
            x += "  <page id=\"page" + std::to_string(p) + "\">\n";
            x += "    <type>" + std::string(menu ? "menu" : "textPage") + "</type>\n";
            x += "    <title>" + sentence(3) + "</title>\n";
            x += "    <image>Media/titles/t" + std::to_string(p % 50) + ".png</image>\n";
            if (p % 100 == 0) x += "    <music>Media/music" + std::to_string(p) + ".mp3</music>\n";
            if (menu) {
                x += "    <links>\n";
                for (int l = 0; l < 12; ++l)
                    x += "      <link name=\"" + sentence(4) + "\" id=\"page" + std::to_string((p + l + 1) % 5000) +
                         "\" icon=\"Media/icons/i" + std::to_string(l) + ".png\"" + (l % 3 ? "" : " level=\"1\"") +
                         "/>\n";
                x += "    </links>\n    <links/>\n    <images><img targ=\"Media/a.png\"/></images>\n";
            } else {
                x += "    <content>\n      [[p]][[b]]" + sentence(6) + "[[/b]]&amp; " + sentence(55) +
                     "[[/p]]\n      " + sentence(60) + "\n    </content>\n";
            }
            x += "  </page>\n";
        }
        x += "</data>\n";
        return x;
    }();
    return text;
}

const rt::String& bookText() {
    static const rt::String text = rt::fromUtf8(bookUtf8());
    return text;
}

std::unique_ptr<pugi::xml_document> pugixmlRead() {
    auto doc = std::make_unique<pugi::xml_document>();
    auto r = doc->load_buffer(bookUtf8().data(), bookUtf8().size());
    benchmark::DoNotOptimize(r);
    return doc;
}

template <class F>
double timedNs(F&& read) {
    auto t0 = std::chrono::steady_clock::now();
    auto built = read();
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    // What was built is released outside the timed part: the program reads the file once
    // and keeps the pages for the whole run. glibc leaves the merging of small freed blocks
    // to the next large request, which would be the next read's: a large request of our own
    // does it here.
    benchmark::DoNotOptimize(built);
    { auto released = std::move(built); }
    void* large = std::malloc(1 << 20);
    benchmark::DoNotOptimize(large);
    std::free(large);
    return ns;
}

long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

struct FirstRead {
    double ns = -1;
    long faults = 0;
};

// `first` keeps the benchmark's first read across the library's repeated runs of it.
// `prepare` runs before each read, outside the timing.
template <class F>
void runReads(benchmark::State& state, FirstRead& first, F&& read, const std::function<void()>& prepare = {}) {
    for (auto _ : state) {
        if (prepare) prepare();
        const long faults = minorFaults();
        const double ns = timedNs(read);
        if (first.ns < 0) first = {ns, minorFaults() - faults};
        state.SetIterationTime(ns / 1e9);
    }
    state.counters["first_ms"] = first.ns / 1e6;
    state.counters["first_faults"] = static_cast<double>(first.faults);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bookUtf8().size()));
}

// The load's path: from the file's bytes, as the loader hands them over (with their decoded
// text), to the page list. The book and the loader's copy of it are made before each timed
// read: at a book's start the loader already holds them, and generating them (some 3,000 page
// faults) is no part of reading.
void BM_ContentsFromBytes(benchmark::State& state) {
    bookText();
    static FirstRead first;
    std::string loaderBytes;
    runReads(
        state, first, [&] { return contents::Contents::parsePages(loaderBytes, bookText(), "bench"); },
        [&] { loaderBytes = bookUtf8(); });
}

// From the decoded UTF-16 text (the form tests and callers without the bytes use).
void BM_ContentsFromText(benchmark::State& state) {
    bookText();
    static FirstRead first;
    runReads(state, first, [] { return contents::Contents::parsePages(bookText(), "bench"); });
}

void BM_PugixmlAlone(benchmark::State& state) {
    bookUtf8();
    static FirstRead first;
    runReads(state, first, pugixmlRead);
}

}  // namespace

BENCHMARK(BM_ContentsFromBytes)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ContentsFromText)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PugixmlAlone)->Unit(benchmark::kMillisecond)->UseManualTime();
int main(int argc, char** argv) {
    // Each read builds and frees some 20 MB. Left to itself, glibc gives the top of the heap
    // back to the system after a free or not depending on how the freed blocks happen to
    // lie, and on a virtual machine the page faults of growing it again can cost more than
    // the parse: small changes then swing the figures several-fold, for both reads. Fixed
    // thresholds keep the heap, so the figures measure the reading.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
