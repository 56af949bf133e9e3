// Which files a book may open: regular files inside its folder once `..` and symbolic links are
// followed, of a bounded size, and no others; whatever the name, the kernel's resolution and the
// part-by-part walk that stands in for it agree.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/BookFile.h"
#include "platform/core/Runtime.h"
#include "tests/TempFolder.h"

namespace fs = std::filesystem;
using rt::BookFile;

namespace {

// root/book (the book, reached through root/shelf, a link to it) beside root/outside.
class BookFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        book_ = root_ / "book";
        fs::create_directories(book_ / "media" / "art");
        fs::create_directories(root_ / "outside");
        std::ofstream(book_ / "media" / "a.png") << "a";
        std::ofstream(root_ / "outside" / "secret.png") << "secret";
        const fs::path media = book_ / "media";
        fs::create_directory_symlink("../../outside", media / "away");
        fs::create_symlink("../../outside/secret.png", media / "escape.png");
        fs::create_symlink("../a.png", media / "art" / "again.png");
        fs::create_symlink(root_ / "outside" / "secret.png", media / "absolute-link.png");
        fs::create_directory_symlink("/", media / "root");
        fs::create_symlink("/proc/self/environ", media / "environ");
        fs::create_symlink("/dev/zero", media / "zero");
        fs::create_symlink("chain2", media / "chain1");
        fs::create_symlink("art/../chain3", media / "chain2");
        fs::create_symlink("escape.png", media / "chain3");
        fs::create_symlink("loop", media / "loop");
        fs::create_directory_symlink("book", root_ / "shelf");
        ::mkfifo((media / "pipe.png").c_str(), 0600);
        // A device node needs the right to make one; without it the case is left out below.
        hasDevice_ = ::mknod((media / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
        // A socket in the folder, bound and left listening.
        sock_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string sockPath = (media / "sock").string();
        hasSocket_ = sockPath.size() < sizeof addr.sun_path;
        if (hasSocket_) {
            sockPath.copy(addr.sun_path, sockPath.size());
            hasSocket_ = ::bind(sock_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        }
        // Sparse: larger than a picture may be without using the disk.
        fs::path huge = media / "huge.png";
        std::ofstream(huge).put('x');
        fs::resize_file(huge, BookFile::largest(BookFile::Kind::Picture) + 1);
        rt::Runtime::setBookDir(root_ / "shelf");
    }
    void TearDown() override {
        if (sock_ >= 0) ::close(sock_);
        rt::Runtime::reset();
    }
    testsupport::TempFolder folder_{"vorel-bookfile"};
    const fs::path& root_ = folder_.path();
    fs::path book_;
    bool hasDevice_ = false, hasSocket_ = false;
    int sock_ = -1;
};

std::string contents(const BookFile& f) {
    std::string bytes, why;
    EXPECT_TRUE(f.readAll(bytes, why)) << why;
    return bytes;
}

TEST_F(BookFileTest, OnlyRegularFilesInsideTheFolderOpen) {
    struct Case {
        const char* name;
        const char* expect;  // the file's bytes when it opens, else a word of the reason
        bool opens;
    } cases[] = {
        {"media/a.png", "a", true},
        {"media/../media/./a.png", "a", true},
        {"media//a.png", "a", true},
        {"media/art/again.png", "a", true},  // a link that stays inside
        {"media/missing.png", "No such file", false},
        {"media/a.png/", "Not a directory", false},
        {"media%2Fa.png", "No such file", false},  // a URL's encoding is not a separator here
        // Out by `..`, by links, and by a missing folder before the `..` and the link.
        {"..", "leads out", false},
        {"../outside/secret.png", "leads out", false},
        {"media/../../outside/secret.png", "leads out", false},
        {"media/escape.png", "leads out", false},
        {"media/away/secret.png", "leads out", false},
        {"media/absolute-link.png", "leads out", false},
        {"nope/../media/escape.png", "No such file", false},
        {"nope/../media/away/secret.png", "No such file", false},
        {"media/missing/../../../outside/secret.png", "No such file", false},
        {"media/chain1", "leads out", false},  // a chain of links, the last one out
        {"media/loop", "symbolic links", false},
        {"media/root/etc/passwd", "leads out", false},
        {"nope/../media/root/etc/passwd", "No such file", false},
        {"media/environ", "leads out", false},
        {"media/zero", "leads out", false},
        {"/etc/passwd", "absolute", false},
        // Not a regular file.
        {"", "an empty name", false},
        {"media", "a folder", false},
        {"media/pipe.png", "named pipe", false},
        {"media/huge.png", "larger than the largest picture", false},
    };
    for (BookFile::Resolver resolver : {BookFile::Resolver::Kernel, BookFile::Resolver::Walk}) {
        if (resolver == BookFile::Resolver::Kernel && !BookFile::kernelResolves()) continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(resolver == BookFile::Resolver::Kernel ? "kernel: " : "walk: ") + c.name);
            BookFile f = BookFile::openWith(resolver, rt::Runtime::bookDir(), c.name, BookFile::Kind::Picture);
            if (c.opens) {
                ASSERT_TRUE(f) << f.refused();
                EXPECT_EQ(contents(f), c.expect);
            } else {
                EXPECT_FALSE(f);
                EXPECT_LT(f.fd(), 0);
                EXPECT_NE(f.refused().find(c.expect), std::string::npos) << f.refused();
            }
        }
        if (hasDevice_) {
            BookFile f = BookFile::openWith(resolver, rt::Runtime::bookDir(), "media/null", BookFile::Kind::Picture);
            EXPECT_FALSE(f);
            EXPECT_NE(f.refused().find("a device"), std::string::npos) << f.refused();
        }
        if (hasSocket_) {
            BookFile f = BookFile::openWith(resolver, rt::Runtime::bookDir(), "media/sock", BookFile::Kind::Picture);
            EXPECT_FALSE(f);
            EXPECT_NE(f.refused().find("refused: not a regular file"), std::string::npos) << f.refused();
        }
    }
}

TEST_F(BookFileTest, EachKindHasItsLargestSize) {
    // The sparse file is too large for a picture, and small enough for music.
    EXPECT_FALSE(BookFile::open(std::string("media/huge.png"), BookFile::Kind::Picture));
    BookFile music = BookFile::open(std::string("media/huge.png"), BookFile::Kind::Music);
    ASSERT_TRUE(music) << music.refused();
    EXPECT_EQ(music.size(), BookFile::largest(BookFile::Kind::Picture) + 1);
}

TEST_F(BookFileTest, TheBytesComeFromTheFileThatWasChecked) {
    BookFile f = BookFile::open(std::string("media/a.png"), BookFile::Kind::Picture);
    ASSERT_TRUE(f) << f.refused();
    // The name now leads out; the file already open is still the one inside.
    fs::remove(book_ / "media" / "a.png");
    fs::create_symlink("../../outside/secret.png", book_ / "media" / "a.png");
    EXPECT_EQ(contents(f), "a");
    EXPECT_FALSE(BookFile::open(std::string("media/a.png"), BookFile::Kind::Picture));
}

TEST_F(BookFileTest, AMissingBookFolderOpensNothing) {
    rt::Runtime::setBookDir(root_ / "no-such-book");
    BookFile f = BookFile::open(std::string("Data/data.xml"), BookFile::Kind::Content);
    EXPECT_FALSE(f);
    EXPECT_NE(f.refused().find("book folder cannot be opened"), std::string::npos) << f.refused();
}

}  // namespace
