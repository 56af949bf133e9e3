// Which files a book may name: those inside its folder once `..` and symbolic links are
// followed, and no others.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Runtime.h"
#include "tests/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// root/book (the book, reached through root/shelf, a link to it) beside root/outside.
class BookFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        book_ = root_ / "book";
        fs::create_directories(book_ / "media" / "art");
        fs::create_directories(root_ / "outside");
        std::ofstream(book_ / "media" / "a.png") << "a";
        std::ofstream(root_ / "outside" / "secret.png") << "s";
        fs::create_directory_symlink("../../outside", book_ / "media" / "away");
        fs::create_symlink("../../outside/secret.png", book_ / "media" / "escape.png");
        fs::create_symlink("../a.png", book_ / "media" / "art" / "again.png");
        fs::create_symlink(root_ / "outside" / "secret.png", book_ / "media" / "absolute-link.png");
        fs::create_directory_symlink("book", root_ / "shelf");
        rt::Runtime::setBookDir(root_ / "shelf");
    }
    void TearDown() override { rt::Runtime::reset(); }
    testsupport::TempFolder folder_{"vorel-bookfile"};
    const fs::path& root_ = folder_.path();
    fs::path book_;
};

TEST_F(BookFileTest, OnlyFilesInsideTheFolderAreFound) {
    struct Case {
        const char16_t* url;
        const char* found;    // relative to the book, when allowed
        const char* refused;  // a word of the reason, when refused
    } cases[] = {
        {u"media/a.png", "media/a.png", nullptr},
        {u"media/missing.png", "media/missing.png", nullptr},  // missing, but inside: the loader says so
        {u"media/../media/./a.png", "media/a.png", nullptr},
        {u"media/art/again.png", "media/a.png", nullptr},  // a link that stays inside
        {u"", "", nullptr},                                // the folder itself (not a file: the loader says so)
        {u"../outside/secret.png", nullptr, "out of the book"},
        {u"media/../../outside/secret.png", nullptr, "out of the book"},
        {u"media/missing/../../../outside/secret.png", nullptr, "out of the book"},
        {u"media/escape.png", nullptr, "out of the book"},
        {u"media/away/secret.png", nullptr, "out of the book"},
        {u"media/absolute-link.png", nullptr, "out of the book"},
        {u"..", nullptr, "out of the book"},
        {u"/etc/passwd", nullptr, "absolute"},
    };
    const fs::path book = fs::canonical(book_);
    for (const Case& c : cases) {
        SCOPED_TRACE(rt::toUtf8(c.url));
        rt::Runtime::BookFile file = rt::Runtime::resolve(c.url);
        if (c.found) {
            EXPECT_TRUE(file) << file.refused;
            EXPECT_EQ(file.path, *c.found ? (book / c.found).lexically_normal() : book);
        } else {
            EXPECT_FALSE(file);
            EXPECT_TRUE(file.path.empty());
            EXPECT_NE(file.refused.find(c.refused), std::string::npos) << file.refused;
        }
    }
}

TEST_F(BookFileTest, ABookFolderThatDoesNotExistStillKeepsItsNamesInside) {
    rt::Runtime::setBookDir(root_ / "no-such-book");
    EXPECT_TRUE(rt::Runtime::resolve(u"Data/data.xml"));
    EXPECT_FALSE(rt::Runtime::resolve(u"../book/media/a.png"));
}

}  // namespace
