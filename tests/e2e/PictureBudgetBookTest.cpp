// A book whose art names more large pictures than the pictures' budget holds: those past it
// are left out, one line each, and the book runs on as without them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BookRun.h"
#include "app/events/PageEvent.h"
#include "platform/core/Trace.h"
#include "platform/display/BitmapData.h"
#include "platform/render/Renderer.h"
#include "tests/TempFolder.h"

namespace fs = std::filesystem;

TEST(PictureBudgetBook, ArtPastTheBudgetIsLeftOutAndTheBookRunsOn) {
    testsupport::TempFolder dir("vorel-budget-book");
    const fs::path book = dir.path() / "book";
    fs::copy(fs::path(VOREL_SOURCE_DIR) / "assets", book, fs::copy_options::recursive);
    // Four pictures of 1 MiB of pixels each, on the document from the start.
    rt::BitmapData pixels(512, 512, false, 0xFF806040);
    std::string added;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "media/art/big" + std::to_string(i) + ".png";
        std::string err;
        ASSERT_TRUE(rt::writePng(pixels, book / name, &err)) << err;
        added += "<bitmap name='big" + std::to_string(i) + "' file='" + name + "' scale='0.1'/>\n";
    }
    std::string art;
    {
        std::ifstream in(book / "art.xml");
        art.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string intro = "<child name=\"intro_mc\" symbol=\"Intro\"/>";
    const size_t at = art.find(intro);
    ASSERT_NE(at, std::string::npos);
    art.insert(at, added);
    std::ofstream(book / "art.xml") << art;

    // Room for two of them beside the book's own small pictures.
    rt::setDecodedPictureBudget((size_t(5) << 20) / 2);
    rt::TraceCapture cap;
    BookRun run(book);
    ASSERT_TRUE(run.tickUntil([] { return Vorel::appIsReady; })) << "never became ready";
    ASSERT_TRUE(run.tickUntil([] { return app::events::PageEvent::currentPage() == u"homePage"; }));
    run.player.tick(30);
    std::vector<std::string> refused;
    for (const auto& w : cap.warnings())
        if (w.find("past the budget for decoded pictures") != std::string::npos) refused.push_back(w);
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_NE(refused[0].find("big2.png"), std::string::npos) << refused[0];
    EXPECT_NE(refused[1].find("big3.png"), std::string::npos) << refused[1];
    EXPECT_TRUE(run.find(u"big0"));
    EXPECT_TRUE(run.find(u"big3"));  // there, without pixels
    EXPECT_LE(rt::decodedPictureBytes(), (size_t(5) << 20) / 2);
}
