// Persian shaping throughput and the cost of one menu row.
//
// BM_ShapeVsIcu: about 1 MB (UTF-8) of running Persian text, made here from a few sentences
// repeated in a varying order with numbers and page references mixed in, is shaped into
// presentation forms in visual order twice per iteration: once through UnicodeStatic::convert
// and once through ICU (u_shapeArabic shaping the letters, then ubidi_setPara +
// ubidi_writeReordered to visual order, mirroring brackets as our shaper does). The two take
// turns going first. The reported time is ours; `ratio` = ICU's time / ours (goal: >= 1).
// Arg 0 feeds both paragraph by paragraph (a few sentences each, as the content has them);
// arg 1 feeds the whole text as one line.
//
// BM_MarkRun: one letter carrying a run of n vowel marks, then another letter, shaped by
// Unicode::toUnicode, for n from 10,000 to 1,000,000. Every mark has the same neighbours, so
// the time grows with n, not n squared: the time per mark is printed as the linear fit
// (BM_MarkRun_BigO) with its error (BM_MarkRun_RMS; goal: a few per cent).
//
// BM_MenuRow: one row of a menu page as the menu page builds it, TextPutter::OnBigField with
// shaping and a bitmap snapshot, into a 300-pixel multiline word-wrapping field with the
// installed Persian font, for link names of 20, 60 and 120 characters, and of 4096, the longest
// a menu row shows. Goals: < 1 ms at 120, < 5 ms at 4096.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TextPutter.h"
#include "Unicode.h"
#include "UnicodeStatic.h"
#include "bench/Smoke.h"
#include "platform/core/String.h"
#include "platform/core/Trace.h"
#include "platform/display/Create.h"
#include "platform/display/Sprite.h"
#include "platform/system/SharedObject.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"
#include "tests/shaper/TempStoreFolder.h"

#ifdef VOREL_HAVE_ICU
#include <unicode/ubidi.h>
#include <unicode/ushape.h>
#endif

namespace {

// Written for this benchmark: everyday sentences with the things running text has (the
// zero-width non-joiner, lam-alef, hamza seats, a tanween, quotes, brackets, a Latin word,
// digits of both kinds and a time).
const char* const kSentences[] = {
    "صبح زود، پیش از آنکه آفتاب از پشت کوه بالا بیاید، پیرمرد در باغ را باز کرد و به درخت‌های انار سر زد.",
    "بچه‌ها کنار جوی آب نشسته بودند و برگ‌های خشک را مثل قایق‌های کوچک روی آب می‌گذاشتند.",
    "در کتابخانه شهر بیش از ۱۲۰۰۰ جلد کتاب هست و هر هفته چند نفر برای خواندن داستان‌های قدیمی به آنجا می‌آیند.",
    "مادربزرگ می‌گفت: «هر کس صبور باشد، میوه شیرین‌تری می‌چیند.»",
    "باران آرام روی شیشه‌ها می‌زد و بوی خاک خیس از پنجره نیمه‌باز به اتاق می‌آمد.",
    "معلم ما (که همه او را دوست داشتیم) هر روز یک شعر کوتاه روی تخته سیاه می‌نوشت.",
    "قطار ساعت 7:45 از ایستگاه حرکت کرد و مسافران از پنجره دشت‌های سبز را تماشا کردند.",
    "او برای دوستش نامه‌ای بلند نوشت و در آخر آن پرسید: آیا تابستان به دیدن ما می‌آیی؟",
    "در بازار قدیمی، فروشنده‌ها پارچه‌های رنگارنگ، ظرف‌های مسی و ادویه‌های خوش‌بو می‌فروختند.",
    "برنامه‌نویس جوان نام پروژه‌اش را Vorel گذاشت و گفت این نرم‌افزار برای خواندن کتاب‌های مصور است.",
    "اگر فردا هوا آفتابی باشد، با خانواده به کنار دریاچه می‌رویم و ناهار را زیر سایه بیدها می‌خوریم.",
    "پرستوها هر سال در اوایل بهار برمی‌گردند و زیر سقف ایوان لانه می‌سازند.",
    "سلام، صبح به خیر! امروز چه خبر تازه‌ای داری؟",
    "گربه خاکستری روی دیوار آفتاب می‌گرفت و با چشم‌های نیمه‌بسته به گنجشک‌ها نگاه می‌کرد.",
    "این مسئله را باید با دقت و آرامش حل کرد؛ مسئول کارگاه حتماً فردا جواب می‌دهد.",
    "لاله‌ها در گلدان‌های سفالی کنار حوض شکفته بودند و ماهی‌های قرمز زیر آب می‌چرخیدند.",
};

struct Lcg {
    unsigned state;
    unsigned next() {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    }
};

rt::String persianDigits(unsigned n) {
    rt::String s = rt::u(std::to_string(n));
    for (char16_t& c : s) c = static_cast<char16_t>(0x06F0 + (c - u'0'));
    return s;
}

// Paragraphs of two to six sentences, each sentence picked at random, now and then followed by
// a page reference in Persian or ASCII digits; stops once the UTF-8 size reaches `bytes`.
std::vector<rt::String> makeParagraphs(size_t bytes) {
    std::vector<rt::String> sentences;
    for (const char* s : kSentences) sentences.push_back(rt::fromUtf8(s));
    const size_t count = sizeof(kSentences) / sizeof(kSentences[0]);
    std::vector<rt::String> paragraphs;
    Lcg rng{20240611u};
    size_t total = 0;
    while (total < bytes) {
        rt::String p;
        const unsigned n = 2 + rng.next() % 5;
        for (unsigned k = 0; k < n; ++k) {
            if (!p.empty()) p += u" ";
            p += sentences[rng.next() % count];
            switch (rng.next() % 8) {
                case 0:
                    p += u" (\u0635\u0641\u062D\u0647 " + persianDigits(1 + rng.next() % 400) + u")";
                    break;
                case 1:
                    p += u" [" + rt::u(std::to_string(1 + rng.next() % 90)) + u"]";
                    break;
                default:
                    break;
            }
        }
        total += rt::toUtf8(p).size() + 1;
        paragraphs.push_back(std::move(p));
    }
    return paragraphs;
}

const std::vector<rt::String>& paragraphs() {
    static const std::vector<rt::String> p = makeParagraphs(1 << 20);
    return p;
}

const rt::String& wholeText() {
    static const rt::String t = [] {
        rt::String s;
        for (const rt::String& p : paragraphs()) {
            if (!s.empty()) s += u" ";
            s += p;
        }
        return s;
    }();
    return t;
}

size_t utf8Bytes(const std::vector<rt::String>& lines) {
    size_t n = 0;
    for (const rt::String& l : lines) n += rt::toUtf8(l).size();
    return n;
}

double elapsedNs(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

double shapeOurs(const std::vector<rt::String>& lines, size_t& units) {
    auto t0 = std::chrono::steady_clock::now();
    size_t n = 0;
    for (const rt::String& line : lines) {
        rt::String shaped = UnicodeStatic::convert(line, false, false);
        n += shaped.size();
        benchmark::DoNotOptimize(shaped.data());
    }
    units = n;
    return elapsedNs(t0);
}

#ifdef VOREL_HAVE_ICU
struct IcuShaper {
    UBiDi* bidi = ubidi_open();
    std::vector<UChar> shaped, visual;
    ~IcuShaper() { ubidi_close(bidi); }

    // false on any ICU error.
    bool shape(const rt::String& line, int32_t& outLength) {
        const int32_t n = static_cast<int32_t>(line.size());
        if (shaped.size() < line.size() + 16) shaped.resize(line.size() + 16);
        if (visual.size() < line.size() + 16) visual.resize(line.size() + 16);
        UErrorCode err = U_ZERO_ERROR;
        const int32_t m =
            u_shapeArabic(line.data(), n, shaped.data(), static_cast<int32_t>(shaped.size()),
                          U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL | U_SHAPE_LENGTH_GROW_SHRINK, &err);
        if (U_FAILURE(err)) return false;
        ubidi_setPara(bidi, shaped.data(), m, UBIDI_RTL, nullptr, &err);
        if (U_FAILURE(err)) return false;
        outLength =
            ubidi_writeReordered(bidi, visual.data(), static_cast<int32_t>(visual.size()), UBIDI_DO_MIRRORING, &err);
        return U_SUCCESS(err);
    }
};

// Negative when ICU failed.
double shapeIcu(IcuShaper& icu, const std::vector<rt::String>& lines, size_t& units) {
    auto t0 = std::chrono::steady_clock::now();
    size_t n = 0;
    for (const rt::String& line : lines) {
        int32_t len = 0;
        if (!icu.shape(line, len)) return -1;
        n += static_cast<size_t>(len);
        benchmark::DoNotOptimize(icu.visual.data());
    }
    units = n;
    return elapsedNs(t0);
}
#endif

void BM_ShapeVsIcu(benchmark::State& state) {
    rt::setTraceEcho(false);
    shaper_test::TempStoreFolder store;  // the shaper's cache store must not reach the user's folder
    const std::vector<rt::String> whole{wholeText()};
    const std::vector<rt::String>& lines = state.range(0) == 0 ? paragraphs() : whole;
    const double mb = static_cast<double>(utf8Bytes(lines)) / 1e6;
    size_t oursUnits = 0;
    shapeOurs(lines, oursUnits);  // the shaper is made on first use: not counted
    double ours = 0;
#ifdef VOREL_HAVE_ICU
    IcuShaper icu;
    size_t icuUnits = 0;
    double icuNs = 0;
    bool first = true;
    for (auto _ : state) {
        double o, i;
        if (first) {
            o = shapeOurs(lines, oursUnits);
            i = shapeIcu(icu, lines, icuUnits);
        } else {
            i = shapeIcu(icu, lines, icuUnits);
            o = shapeOurs(lines, oursUnits);
        }
        first = !first;
        if (i < 0) {
            state.SkipWithError("ICU failed to shape the text");
            return;
        }
        ours += o;
        icuNs += i;
        state.SetIterationTime(o / 1e9);
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["icu_ms"] = icuNs / iters / 1e6;
    state.counters["icu_MBps"] = mb * iters / (icuNs / 1e9);
    state.counters["ratio"] = icuNs / ours;
    state.counters["icu_units"] = static_cast<double>(icuUnits);
#else
    for (auto _ : state) {
        const double o = shapeOurs(lines, oursUnits);
        ours += o;
        state.SetIterationTime(o / 1e9);
    }
    const double iters = static_cast<double>(state.iterations());
    state.SetLabel("built without ICU: no comparison");
#endif
    state.counters["MB"] = mb;
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["ours_MBps"] = mb * iters / (ours / 1e9);
    state.counters["ours_units"] = static_cast<double>(oursUnits);
}

// A link name of exactly `length` characters cut from the running text, starting at a word and
// not ending in a space.
rt::String linkName(size_t length) {
    const rt::String& text = wholeText();
    size_t start = 0;
    rt::String name = text.substr(start, length);
    while (!name.empty() && (name.back() == u' ' || name.front() == u' ')) {
        start = text.find(u' ', start + 1) + 1;
        name = text.substr(start, length);
    }
    return name;
}

void BM_MenuRow(benchmark::State& state) {
    rt::setTraceEcho(false);
    shaper_test::TempStoreFolder store;  // the shaper's cache store must not reach the user's folder
    const rt::String name = linkName(static_cast<size_t>(state.range(0)));
    // The menu row's field as the bundled art has it, 300 pixels wide.
    auto parent = rt::make<rt::Sprite>();
    auto field = rt::make<rt::TextField>();
    parent->addChild(field);
    field->setWidth(300);
    field->setHeight(44);
    field->setMultiline(true);
    field->setWordWrap(true);
    rt::TextFormat f;
    f.font = u"Noto Naskh Arabic";
    f.size = 22;
    f.align = u"right";
    field->setDefaultTextFormat(f);
    TextPutter::OnBigField(field.get(), name, true, true, 1);  // the shaper is made on first use
    for (auto _ : state) {
        TextPutter::OnBigField(field.get(), name, true, true, 1);
        benchmark::DoNotOptimize(field->height());
    }
    state.counters["chars"] = static_cast<double>(name.size());
    state.counters["lines"] = field->numLines();
}

void BM_MarkRun(benchmark::State& state) {
    const rt::String text = u"\u0628" + rt::String(static_cast<size_t>(state.range(0)), u'\u064E') + u"\u062F";
    Unicode shaper;
    for (auto _ : state) benchmark::DoNotOptimize(shaper.toUnicode(text));
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_ShapeVsIcu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(bench::minTime(2.0));
BENCHMARK(BM_MarkRun)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_MenuRow)->Arg(20)->Arg(60)->Arg(120)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
