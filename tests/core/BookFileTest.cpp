// Which files a book may open: regular files inside its folder once `..` and symbolic links are
// followed, of a bounded size, and no others; whatever the name, the kernel's resolution and the
// part-by-part walk that stands in for it agree.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/BookFile.h"
#include "platform/core/Runtime.h"
#include "tests/TempFolder.h"
#include "tests/e2e/HostileBook.h"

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

using Failure = BookFile::Failure;
constexpr BookFile::Resolver kResolvers[] = {BookFile::Resolver::Kernel, BookFile::Resolver::Walk};

const char* nameOf(BookFile::Resolver r) {
    return r == BookFile::Resolver::Kernel ? "kernel" : "walk";
}

TEST_F(BookFileTest, OnlyRegularFilesInsideTheFolderOpen) {
    // A name as long as the kernel allows (4095 bytes and its NUL), and one byte longer.
    auto longName = [](size_t length) {
        std::string name = "media/";
        while (name.size() + 2 + 5 <= length) name += "./";
        name += std::string(length - name.size() - 5, '/') + "a.png";
        return name;
    };
    const std::string longest = longName(4095), tooLong = longName(4096);
    const std::string longestPart = "media/" + std::string(255, 'x'), tooLongPart = "media/" + std::string(256, 'x');
    struct Case {
        std::string name;
        const char* expect;  // the file's bytes when it opens, else a word of the reason
        Failure failure;
    } cases[] = {
        {"media/a.png", "a", Failure::None},
        {"media/../media/./a.png", "a", Failure::None},
        {"media//a.png", "a", Failure::None},
        {"media/art/again.png", "a", Failure::None},  // a link that stays inside
        {"media/missing.png", "No such file", Failure::Missing},
        {"media/a.png/", "Not a directory", Failure::Missing},
        {"media%2Fa.png", "No such file", Failure::Missing},  // a URL's encoding is not a separator here
        // The kernel's limits on names: 4096 bytes in all (with the NUL), 255 a part.
        {longest, "a", Failure::None},
        {tooLong, "File name too long", Failure::Missing},
        {longestPart, "No such file", Failure::Missing},
        {tooLongPart, "File name too long", Failure::Missing},
        // Out by `..`, by links, and by a missing folder before the `..` and the link.
        {"..", "leads out", Failure::Refused},
        {"../outside/secret.png", "leads out", Failure::Refused},
        {"media/../../outside/secret.png", "leads out", Failure::Refused},
        {"media/escape.png", "leads out", Failure::Refused},
        {"media/away/secret.png", "leads out", Failure::Refused},
        {"media/absolute-link.png", "leads out", Failure::Refused},
        {"nope/../media/escape.png", "No such file", Failure::Missing},
        {"nope/../media/away/secret.png", "No such file", Failure::Missing},
        {"media/missing/../../../outside/secret.png", "No such file", Failure::Missing},
        {"media/chain1", "leads out", Failure::Refused},  // a chain of links, the last one out
        {"media/loop", "symbolic links", Failure::Refused},
        {"media/root/etc/passwd", "leads out", Failure::Refused},
        {"nope/../media/root/etc/passwd", "No such file", Failure::Missing},
        {"media/environ", "leads out", Failure::Refused},
        {"media/zero", "leads out", Failure::Refused},
        {"/etc/passwd", "absolute", Failure::Refused},
        // Not a regular file.
        {"", "an empty name", Failure::Refused},
        {"media", "a folder", Failure::Refused},
        {"media/pipe.png", "named pipe", Failure::Refused},
        {"media/huge.png", "larger than the largest picture", Failure::Refused},
    };
    ASSERT_EQ(longest.size(), 4095u);
    for (BookFile::Resolver resolver : kResolvers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(resolver)) + ": " + c.name.substr(0, 80));
            BookFile f = BookFile::openWith(resolver, rt::Runtime::bookDir(), c.name, BookFile::Kind::Picture);
            EXPECT_EQ(f.failure(), c.failure) << f.reason();
            if (c.failure == Failure::None) {
                EXPECT_TRUE(f) << f.reason();
                if (f) {
                    EXPECT_EQ(contents(f), c.expect);
                }
            } else {
                EXPECT_FALSE(f);
                EXPECT_LT(f.fd(), 0);
                EXPECT_NE(f.reason().find(c.expect), std::string::npos) << f.reason();
            }
        }
        if (hasDevice_) {
            BookFile f = BookFile::openWith(resolver, rt::Runtime::bookDir(), "media/null", BookFile::Kind::Picture);
            EXPECT_FALSE(f);
            EXPECT_EQ(f.failure(), Failure::Refused);
            EXPECT_NE(f.reason().find("a device"), std::string::npos) << f.reason();
        }
        if (hasSocket_) {
            BookFile f = BookFile::openWith(resolver, rt::Runtime::bookDir(), "media/sock", BookFile::Kind::Picture);
            EXPECT_FALSE(f);
            EXPECT_EQ(f.failure(), Failure::Refused);
            EXPECT_NE(f.reason().find("refused: not a regular file"), std::string::npos) << f.reason();
        }
    }
}

TEST_F(BookFileTest, ANodeThatIsNotARegularFileIsNeverOpened) {
    // Opening a device can act on it (a tape rewinds), and opening a named pipe wakes its writer:
    // the kind is told without opening either.
    hostile::OpenWatch watch;
    watch.watch(book_ / "media" / "pipe.png");
    if (hasDevice_) watch.watch(book_ / "media" / "null");
    for (BookFile::Resolver resolver : kResolvers) {
        SCOPED_TRACE(nameOf(resolver));
        for (const char* name : {"media/pipe.png", "media/null"}) {
            BookFile f = BookFile::openWith(resolver, rt::Runtime::bookDir(), name, BookFile::Kind::Picture);
            EXPECT_EQ(f.failure(), Failure::Refused) << name << ": " << f.reason();
        }
        EXPECT_EQ(watch.opened(), std::vector<std::string>{});
    }
    // The watch does see an opening.
    BookFile::openWith(BookFile::Resolver::Kernel, rt::Runtime::bookDir(), "media/a.png", BookFile::Kind::Picture);
    int pipeFd = ::open((book_ / "media" / "pipe.png").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipeFd, 0);
    ::close(pipeFd);
    EXPECT_EQ(watch.opened(), std::vector<std::string>{"pipe.png"});
}

TEST_F(BookFileTest, AnOpenFileReadsWithoutNonBlockingAndSaysItsSizeInBytes) {
    BookFile f = BookFile::open(std::string("media/a.png"), BookFile::Kind::Picture);
    ASSERT_TRUE(f) << f.reason();
    EXPECT_EQ(::fcntl(f.fd(), F_GETFL) & O_NONBLOCK, 0);
    // One byte over the limit reads as more than the limit.
    BookFile huge = BookFile::open(std::string("media/huge.png"), BookFile::Kind::Picture);
    EXPECT_EQ(huge.failure(), Failure::Refused);
    EXPECT_NE(huge.reason().find("refused: 67108865 bytes, larger than the largest picture a book may have (64 MB, "
                                 "67108864 bytes)"),
              std::string::npos)
        << huge.reason();
}

// Lowers the limit on open descriptors to a few above those open now; put back when it ends.
class FewDescriptors {
public:
    explicit FewDescriptors(int spare) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        int highest = 0;
        for (const auto& e : fs::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::stoi(e.path().filename().string()));
        rlimit low = saved_;
        low.rlim_cur = rlim_t(highest + 1 + spare);
        ok_ = ::setrlimit(RLIMIT_NOFILE, &low) == 0;
    }
    ~FewDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    bool ok_ = false;
};

TEST_F(BookFileTest, ANameOfFifteenHundredFoldersOpensWithAFewDescriptors) {
    // Made from descriptors: the folder's whole path is longer than the system's tools take.
    std::string name;
    int at = ::open(book_.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    for (int level = 1; level <= 1500 && at >= 0; ++level) {
        ::mkdirat(at, "d", 0700);
        int below = ::openat(at, "d", O_DIRECTORY | O_RDONLY | O_CLOEXEC);
        ::close(at);
        at = below;
        name += "d/";
        if (level == 1200 || level == 1500) {
            const std::string file = level == 1200 ? "high" : "deep";
            int fd = ::openat(at, (file + ".png").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_EQ(::write(fd, file.data(), file.size()), ssize_t(file.size()));
            ::close(fd);
        }
    }
    ASSERT_GE(at, 0);
    ::close(at);
    name += "deep.png";
    ASSERT_LT(name.size(), 4096u);
    FewDescriptors few(64);
    ASSERT_TRUE(few.ok());
    for (BookFile::Resolver resolver : kResolvers) {
        SCOPED_TRACE(nameOf(resolver));
        BookFile f = BookFile::openWith(resolver, rt::Runtime::bookDir(), name, BookFile::Kind::Picture);
        EXPECT_TRUE(f) << f.reason();
        if (f) {
            EXPECT_EQ(contents(f), "deep");
        }
        // And back up three hundred levels, each step checked.
        std::string up;
        for (int i = 0; i < 1500; ++i) up += "d/";
        for (int i = 0; i < 300; ++i) up += "../";
        BookFile higher =
            BookFile::openWith(resolver, rt::Runtime::bookDir(), up + "high.png", BookFile::Kind::Picture);
        EXPECT_TRUE(higher) << higher.reason();
        if (higher) {
            EXPECT_EQ(contents(higher), "high");
        }
    }
}

TEST_F(BookFileTest, RunningOutOfDescriptorsAtTheFirstOpenIsNeitherMissingNorTheWalkForGood) {
    std::vector<int> held;
    {
        FewDescriptors few(8);
        ASSERT_TRUE(few.ok());
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(fd);
        ASSERT_FALSE(held.empty());
        // None left, then one: the book folder opens, and resolving the name runs out.
        for (int spare = 0; spare < 2; ++spare) {
            if (spare == 1) {
                ::close(held.back());
                held.pop_back();
            }
            BookFile f = BookFile::open(std::string("media/a.png"), BookFile::Kind::Picture);
            EXPECT_FALSE(f);
            EXPECT_EQ(f.failure(), Failure::Other) << f.reason();
            EXPECT_NE(f.reason().find("Too many open files"), std::string::npos) << f.reason();
        }
        for (int fd : held) ::close(fd);
    }
    EXPECT_TRUE(BookFile::kernelResolves());
    BookFile f = BookFile::open(std::string("media/a.png"), BookFile::Kind::Picture);
    EXPECT_TRUE(f) << f.reason();
}

TEST_F(BookFileTest, EachKindHasItsLargestSize) {
    // The sparse file is too large for a picture, and small enough for music.
    EXPECT_FALSE(BookFile::open(std::string("media/huge.png"), BookFile::Kind::Picture));
    BookFile music = BookFile::open(std::string("media/huge.png"), BookFile::Kind::Music);
    ASSERT_TRUE(music) << music.reason();
    EXPECT_EQ(music.size(), BookFile::largest(BookFile::Kind::Picture) + 1);
}

TEST_F(BookFileTest, TheBytesComeFromTheFileThatWasChecked) {
    BookFile f = BookFile::open(std::string("media/a.png"), BookFile::Kind::Picture);
    ASSERT_TRUE(f) << f.reason();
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
    EXPECT_NE(f.reason().find("book folder cannot be opened"), std::string::npos) << f.reason();
}

// Does `step` on its own thread, again and again, until it ends (joined); at most `most` times.
class Busy {
public:
    Busy(std::function<void()> step, int most)
        : thread_([this, step, most] {
              for (int i = 0; i < most && !stop_; ++i) step();
          }) {}
    ~Busy() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Opens `name` through `resolver` again and again, for at most `most` times and a few seconds.
template <class Check>
void openRepeatedly(BookFile::Resolver resolver, const std::string& name, int most, Check check) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    for (int i = 0; i < most && std::chrono::steady_clock::now() < until; ++i)
        check(BookFile::openWith(resolver, rt::Runtime::bookDir(), name, BookFile::Kind::Picture));
}

TEST_F(BookFileTest, NamesWithUpStepsOpenWhileFilesAreRenamedElsewhere) {
    // Any rename on the machine can make the kernel unsure of a `..` step (EAGAIN); that is tried
    // again, never taken for a missing file.
    const fs::path busy = root_ / "busy";
    fs::create_directories(busy);
    std::ofstream(busy / "a") << "a";
    Busy renamer(
        [&] {
            ::rename((busy / "a").c_str(), (busy / "b").c_str());
            ::rename((busy / "b").c_str(), (busy / "a").c_str());
        },
        10'000'000);
    std::string name = "media/art";
    for (int i = 0; i < 60; ++i) name += "/../art";
    name += "/../a.png";
    int opened = 0, failed = 0;
    std::string why;
    openRepeatedly(BookFile::Resolver::Kernel, name, 20'000, [&](const BookFile& f) {
        if (f) {
            ++opened;
        } else {
            ++failed;
            why = f.reason();
        }
    });
    EXPECT_EQ(failed, 0) << why;
    EXPECT_GT(opened, 0);
}

TEST_F(BookFileTest, AFileSwappedForALinkOutWhileItIsWalkedIsNeverFollowedOut) {
    // Between the walk's look at the last part and its open, the file becomes a link out of the
    // book: what opens is the file that was looked at, or nothing.
    const fs::path media = book_ / "media";
    std::ofstream(media / "inside.png") << "inside";
    fs::create_hard_link(media / "inside.png", media / "swap.png");
    hostile::OpenWatch watch;
    watch.watch(root_ / "outside" / "secret.png");
    Busy swapper(
        [&] {
            std::error_code ec;
            fs::create_hard_link(media / "inside.png", media / "file.tmp", ec);
            ::rename((media / "file.tmp").c_str(), (media / "swap.png").c_str());
            fs::create_symlink("../../outside/secret.png", media / "link.tmp", ec);
            ::rename((media / "link.tmp").c_str(), (media / "swap.png").c_str());
        },
        10'000'000);
    int opened = 0, refused = 0, otherwise = 0;
    std::string last;
    openRepeatedly(BookFile::Resolver::Walk, "media/swap.png", 20'000, [&](const BookFile& f) {
        std::string bytes, why;
        if (f && f.readAll(bytes, why) && bytes == "inside") {
            ++opened;
        } else if (!f && f.failure() == Failure::Refused) {
            ++refused;
        } else {
            ++otherwise;
            last = f ? "read \"" + bytes + "\"" : f.reason();
        }
    });
    EXPECT_EQ(otherwise, 0) << last;
    EXPECT_EQ(watch.opened(), std::vector<std::string>{});
    EXPECT_GT(opened + refused, 0);
}

using BookFileDeathTest = BookFileTest;

// In a copy of the program: openat2 answers `err` to every call, as a sandbox's filter or an older
// kernel would. Exits 0 when the file opened and the kernel's resolution is still (`kept`) or no
// longer in use; else a code that says what differed.
[[noreturn]] void openWithOpenat2Answering(int err, bool kept) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(err) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        std::_Exit(9);
    BookFile f = BookFile::open(std::string("media/a.png"), BookFile::Kind::Picture);
    std::string bytes, why;
    if (!f || !f.readAll(bytes, why) || bytes != "a") std::_Exit(2);
    std::_Exit(BookFile::kernelResolves() == kept ? 0 : 3);
}

TEST_F(BookFileDeathTest, TheWalkStandsInWhereTheKernelLacksItsResolution) {
    // No such call, a filter that forbids it, a kernel older than its arguments: the walk, from then on.
    for (int err : {ENOSYS, EPERM, E2BIG, EINVAL}) {
        SCOPED_TRACE(err);
        EXPECT_EXIT(openWithOpenat2Answering(err, false), ::testing::ExitedWithCode(0), "");
    }
    // A resolution that stays unsure (a busy machine): that name is walked, and the next one tried
    // by the kernel again.
    EXPECT_EXIT(openWithOpenat2Answering(EAGAIN, true), ::testing::ExitedWithCode(0), "");
}

// In a copy of the program, as a user that cannot search the working folder `shut` (root searches
// any): exits 0 when the book, named by its full path, opens through the kernel.
[[noreturn]] void openFromAShutWorkingFolder(const fs::path& root, const fs::path& shut) {
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    for (const fs::path& p : {root, root / "book", root / "book" / "media"}) fs::permissions(p, open);
    if (::chdir(shut.c_str()) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(9);
    BookFile f = BookFile::open(std::string("media/a.png"), BookFile::Kind::Picture);
    std::string bytes, why;
    if (!f || !f.readAll(bytes, why) || bytes != "a") std::_Exit(2);
    std::_Exit(BookFile::kernelResolves() ? 0 : 3);
}

TEST_F(BookFileDeathTest, AWorkingFolderThatCannotBeSearchedChoosesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to become another user";
    const fs::path shut = root_ / "shut";
    fs::create_directory(shut);
    fs::permissions(shut, fs::perms::none);
    EXPECT_EXIT(openFromAShutWorkingFolder(root_, shut), ::testing::ExitedWithCode(0), "");
}

}  // namespace
