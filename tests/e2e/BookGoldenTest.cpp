// The reader's view of the bundled book, kept as golden images: the home screen and the main
// menu page. VOREL_UPDATE_GOLDEN=1 rewrites them (look at them before committing).
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "BookRun.h"
#include "pageManager/PageAnim.h"
#include "pageManager/PageManager.h"
#include "platform/display/BitmapData.h"
#include "platform/render/Renderer.h"

namespace {

int channelDiff(uint32_t a, uint32_t b) {
    int m = 0;
    for (int s = 0; s < 32; s += 8) m = std::max(m, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return m;
}

void compareWithGolden(const rt::Stage& stage, const char* name) {
    rt::render::Image img = rt::render::renderStage(stage, 0.5);
    auto golden = std::filesystem::path(VOREL_SOURCE_DIR) / "tests/e2e/golden" / name;
    if (std::getenv("VOREL_UPDATE_GOLDEN")) {
        ASSERT_TRUE(rt::writePng(img, golden));
        GTEST_SKIP() << "golden image written to " << golden;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << golden;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto expected = rt::decodeImage(bytes, nullptr);
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->width(), img.width);
    ASSERT_EQ(expected->height(), img.height);
    long off = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (channelDiff(img.pixel(x, y), expected->getPixel32(x, y)) > 32) ++off;
    // Antialiasing may differ a little between library versions; a moved or missing shape,
    // row or glyph does not pass.
    EXPECT_LE(off, long(img.width) * img.height / 200) << name;
    if (::testing::Test::HasFailure()) {
        auto actual = std::filesystem::temp_directory_path() / (std::string("vorel-actual-") + name);
        rt::writePng(img, actual);
        ADD_FAILURE() << "the rendering is in " << actual;
    }
}

}  // namespace

TEST(BookGolden, HomeScreen) {
    BookRun book;
    ASSERT_TRUE(book.tickUntil([] { return Vorel::appIsReady; }));
    book.player.tick(48);
    compareWithGolden(book.player.stage(), "home.png");
}

TEST(BookGolden, MainMenuPage) {
    BookRun book;
    ASSERT_TRUE(book.tickUntil([] { return Vorel::appIsReady; }));
    book.player.tick(30);
    book.tapOn(book.find(u"MainMenu"));
    ASSERT_TRUE(book.tickUntil([] {
        auto& area = pageManager::PageAnim::ME;
        return pageManager::PageManager::myPage && area->currentFrame() == area->totalFrames();
    }, 200));
    book.player.tick(60);
    compareWithGolden(book.player.stage(), "menu.png");
}
