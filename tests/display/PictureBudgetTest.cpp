// Decoded pictures share one budget of pixel memory: a book may name many pictures, each within
// the size limits, and past the budget a picture is refused like a bad one, with one line, while
// the book goes on. Pixels released give their room back.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"
#include "platform/display/ArtBuilder.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Create.h"
#include "platform/display/Loader.h"
#include "platform/events/Event.h"
#include "platform/render/Renderer.h"
#include "tests/TempFolder.h"

namespace {

constexpr size_t kMiB = size_t(1) << 20;

// The bytes of an opaque PNG of w by h pixels.
std::vector<unsigned char> budgetPng(int w, int h) {
    testsupport::TempFolder dir("vorel-budget-png");
    rt::BitmapData data(w, h, false, 0xFF3366CC);
    std::string err;
    if (!rt::writePng(data, dir.path() / "p.png", &err)) throw std::runtime_error(err);
    std::ifstream in(dir.path() / "p.png", std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// The bytes of a grey JPEG of w by h pixels.
std::vector<unsigned char> budgetJpeg(int w, int h) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = w, c.image_height = h, c.input_components = 3, c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3, 128);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<unsigned char> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// Delivers the main-thread queue until done() holds (the decodes run on a worker), bounded.
bool budgetDrainUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        if (rt::Runtime::queue().drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
}

}  // namespace

TEST(PictureBudget, IsOneGibibyte) {
    // docs/book-files.md states it; moving it is a visible change.
    EXPECT_EQ(rt::kDecodedPictureBudget, size_t(1024) * 1024 * 1024);
    // 16 pictures of the largest size a bitmap may have fit in it, a 17th does not.
    EXPECT_GE(rt::kDecodedPictureBudget, size_t(16) * 16777215 * 4);
    EXPECT_LT(rt::kDecodedPictureBudget, size_t(17) * 16777215 * 4);
}

TEST(PictureBudget, PicturesPastItAreRefusedAndReleasedPixelsGiveTheirRoomBack) {
    rt::setDecodedPictureBudget(kMiB);
    // 256 KiB of pixels each, PNG and JPEG alike: four fit in 1 MiB.
    const auto png = budgetPng(256, 256), jpeg = budgetJpeg(256, 256);
    std::vector<std::shared_ptr<rt::BitmapData>> held;
    for (const auto* bytes : {&png, &jpeg, &png, &jpeg}) {
        std::string error;
        held.push_back(rt::decodeImage(*bytes, &error));
        ASSERT_NE(held.back(), nullptr) << error;
    }
    EXPECT_EQ(rt::decodedPictureBytes(), kMiB);
    for (const auto* bytes : {&png, &jpeg}) {
        std::string error;
        EXPECT_EQ(rt::decodeImage(*bytes, &error), nullptr);
        EXPECT_EQ(error, "past the budget for decoded pictures (1 MB)");
    }
    // A picture let go, or disposed, gives its room back, once.
    held[0].reset();
    held[1]->dispose();
    held[1]->dispose();
    EXPECT_EQ(rt::decodedPictureBytes(), kMiB / 2);
    std::string error;
    auto again = rt::decodeImage(jpeg, &error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_EQ(again->getPixel32(10, 10) & 0xFF000000u, 0xFF000000u);
    ASSERT_NE(rt::decodeImage(png, &error), nullptr) << error;  // let go at once
    EXPECT_EQ(rt::decodedPictureBytes(), kMiB * 3 / 4);
    // Bitmaps the program makes itself are not pictures of a book.
    rt::BitmapData own(512, 512, false, 0xFF000000);
    EXPECT_EQ(rt::decodedPictureBytes(), kMiB * 3 / 4);
    held.clear();
    again.reset();
    EXPECT_EQ(rt::decodedPictureBytes(), 0u);
}

TEST(PictureBudget, ArtBitmapsPastItAreLeftOutWithOneLineEach) {
    testsupport::TempFolder book("vorel-budget-art");
    rt::Runtime::setBookDir(book.path());
    const auto png = budgetPng(512, 512);  // 1 MiB of pixels
    const std::vector<std::string> names = {"a.png", "b.png", "c.png", "d\x1b[2J.png"};
    for (const auto& n : names)
        std::ofstream(book.path() / n, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    rt::setDecodedPictureBudget(2 * kMiB);
    rt::TraceCapture cap;
    std::vector<std::shared_ptr<rt::BitmapData>> got;
    for (const auto& n : names) got.push_back(rt::ArtBuilder::artBitmap(rt::fromUtf8(n)));
    EXPECT_NE(got[0], nullptr);
    EXPECT_NE(got[1], nullptr);
    EXPECT_EQ(got[2], nullptr);
    EXPECT_EQ(got[3], nullptr);
    ASSERT_EQ(cap.warnings().size(), 2u);
    EXPECT_NE(cap.warnings()[0].find("c.png: past the budget for decoded pictures (2 MB)"), std::string::npos)
        << cap.warnings()[0];
    // The name is quoted with its control characters escaped.
    EXPECT_NE(cap.warnings()[1].find("d\\x1b[2J.png: past the budget"), std::string::npos) << cap.warnings()[1];
    EXPECT_EQ(cap.warnings()[1].find('\x1b'), std::string::npos);
    // A refused picture is remembered as missing: asked again, it costs no second line.
    EXPECT_EQ(rt::ArtBuilder::artBitmap(u"c.png"), nullptr);
    EXPECT_EQ(cap.warnings().size(), 2u);
}

TEST(PictureBudget, AnImageLoadPastItAnswersIOErrorAndAnUnloadGivesTheRoomBack) {
    testsupport::TempFolder book("vorel-budget-load");
    rt::Runtime::setBookDir(book.path());
    const auto png = budgetPng(512, 512);  // 1 MiB of pixels
    const std::string name = "t\x1b[2J.png";
    std::ofstream(book.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    rt::setDecodedPictureBudget(kMiB + kMiB / 2);
    auto first = rt::make<rt::Loader>(), second = rt::make<rt::Loader>();
    int errors = 0;
    second->contentLoaderInfo().addListener(rt::IOErrorEvent::IO_ERROR, rt::ListenerKey{nullptr, "count"}, {},
                                            [&](rt::Event&) { ++errors; });
    const rt::URLRequest request{rt::fromUtf8(name)};
    first->load(request);
    ASSERT_TRUE(budgetDrainUntil([&] { return first->content() != nullptr; }));
    rt::TraceCapture cap;
    second->load(request);
    ASSERT_TRUE(budgetDrainUntil([&] { return errors == 1; }));
    EXPECT_EQ(second->content(), nullptr);
    ASSERT_EQ(cap.warnings().size(), 1u);
    EXPECT_NE(cap.warnings()[0].find("t\\x1b[2J.png: past the budget for decoded pictures (1 MB)"), std::string::npos)
        << cap.warnings()[0];
    EXPECT_EQ(cap.warnings()[0].find('\x1b'), std::string::npos);
    // The page that showed the first one is left: its pixels go back, and the next load fits.
    first->unload();
    second->load(request);
    ASSERT_TRUE(budgetDrainUntil([&] { return second->content() != nullptr; }));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(rt::decodedPictureBytes(), kMiB);
}

TEST(PictureBudget, TheResetPutsTheFullBudgetBack) {
    rt::setDecodedPictureBudget(kMiB);
    rt::Runtime::reset();
    std::string error;
    auto big = rt::decodeImage(budgetPng(1024, 1024), &error);  // 4 MiB of pixels
    EXPECT_NE(big, nullptr) << error;
}

// The address sanitizer sets aside far more address space than any limit here would allow.
#if defined(__SANITIZE_ADDRESS__)
#define VOREL_BUDGET_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOREL_BUDGET_ASAN 1
#endif
#endif
#ifndef VOREL_BUDGET_ASAN
// Within the budget the memory can still run out (here an address-space limit): the picture is
// refused with a reason, and the program goes on.
namespace {
// Decodes the picture with only 16 MiB of address space to spare, and ends the process: 0 when
// it was refused for memory.
[[noreturn]] void decodeShortOfMemory(const std::vector<unsigned char>& png) {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    const rlim_t room = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + 16 * kMiB;
    const rlimit limit{room, room};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
    std::string error;
    const bool refused = rt::decodeImage(png, &error) == nullptr && error == "out of memory";
    std::fprintf(stderr, "refused: %s\n", error.c_str());
    std::_Exit(refused ? 0 : 1);
}
}  // namespace

TEST(PictureBudgetDeathTest, ADecodeThatRunsOutOfMemoryIsARefusedPicture) {
    const auto png = budgetPng(4095, 4096);  // 64 MiB of pixels
    EXPECT_EXIT(decodeShortOfMemory(png), ::testing::ExitedWithCode(0), "refused: out of memory");
}
#endif
