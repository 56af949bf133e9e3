#include "platform/core/BookFile.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/Runtime.h"

namespace rt {

namespace {

constexpr uint64_t kMB = 1024 * 1024;
// Symbolic links followed in one name, as the kernel allows.
constexpr int kMostLinks = 40;
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

const char* kLeadsOut = "refused: leads out of the book folder";

std::string errnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// A descriptor closed when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Fd& operator=(Fd&& o) noexcept {
        std::swap(fd, o.fd);
        return *this;
    }
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

std::deque<std::string> splitName(const std::string& name) {
    std::deque<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t slash = name.find('/', start);
        parts.push_back(name.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// Returns a descriptor opened for reading, or -1 with errno set; EXDEV when the name leads out.
int openByKernel(int folder, const std::string& name) {
    open_how how{};
    how.flags = kReadFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (;;) {
        long fd = ::syscall(SYS_openat2, folder, name.c_str(), &how, sizeof how);
        if (fd >= 0 || errno != EINTR) return int(fd);
    }
}

// The kernel's resolution done by hand: every part is opened beneath the one before without
// following links; a link's text is walked again from where it stands, and `..` never climbs above
// the folder. Same results and errors as openByKernel.
int openByWalk(int folder, const std::string& name) {
    std::deque<std::string> parts = splitName(name);
    std::vector<Fd> below;  // the folders entered, outermost first
    int links = 0;
    auto current = [&] { return below.empty() ? folder : below.back().fd; };
    while (!parts.empty()) {
        std::string part = std::move(parts.front());
        parts.pop_front();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (below.empty()) {
                errno = EXDEV;
                return -1;
            }
            below.pop_back();
            continue;
        }
        Fd at(::openat(current(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (at.fd < 0) return -1;
        struct stat st {};
        if (::fstat(at.fd, &st) != 0) return -1;
        if (S_ISLNK(st.st_mode)) {
            if (++links > kMostLinks) {
                errno = ELOOP;
                return -1;
            }
            std::string target(size_t(st.st_size) + 1, '\0');
            ssize_t n = ::readlinkat(at.fd, "", target.data(), target.size());
            if (n < 0) return -1;
            target.resize(size_t(n));
            if (target.empty() || target.front() == '/') {
                errno = target.empty() ? ENOENT : EXDEV;
                return -1;
            }
            std::deque<std::string> more = splitName(target);
            parts.insert(parts.begin(), more.begin(), more.end());
            continue;
        }
        if (parts.empty() && !S_ISDIR(st.st_mode)) {
            // Opened again for reading, still without following: a link swapped in since fails.
            return ::openat(current(), part.c_str(), kReadFlags | O_NOFOLLOW);
        }
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return -1;
        }
        below.push_back(std::move(at));
    }
    // The name ends in a folder: opened, so that its kind is told like any other file's.
    return ::openat(current(), ".", kReadFlags);
}

std::atomic<int> g_kernelResolves{-1};  // unknown until the first open

const char* kindName(BookFile::Kind kind) {
    switch (kind) {
        case BookFile::Kind::Content:
            return "content file";
        case BookFile::Kind::Art:
            return "art file";
        case BookFile::Kind::Picture:
            return "picture";
        case BookFile::Kind::Music:
            return "music file";
        case BookFile::Kind::Page:
            return "page file";
    }
    return "file";
}

const char* kindOfNode(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

uint64_t BookFile::largest(Kind kind) {
    switch (kind) {
        case Kind::Content:
            return 64 * kMB;
        case Kind::Art:
            return 64 * kMB;
        case Kind::Picture:
            return 64 * kMB;
        case Kind::Music:
            return 512 * kMB;
        case Kind::Page:
            return 32 * kMB;
    }
    return 0;
}

bool BookFile::kernelResolves() {
    int known = g_kernelResolves.load();
    if (known >= 0) return known == 1;
    // Asked once, with a name that always opens: a kernel without openat2 says ENOSYS, and a
    // sandbox that filters the call may say anything else; either way the walk stands in.
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH;
    long fd = ::syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how);
    bool has = fd >= 0;
    if (fd >= 0) ::close(int(fd));
    g_kernelResolves.store(has ? 1 : 0);
    return has;
}

std::filesystem::path BookFile::pathOf(const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    return Runtime::bookDir() / name;
}

std::filesystem::path BookFile::pathOf(const String& name) {
    return pathOf(toUtf8(name));
}

BookFile BookFile::open(const String& name, Kind kind) {
    return open(toUtf8(name), kind);
}

BookFile BookFile::open(const std::string& utf8Name, Kind kind) {
    return openIn(Runtime::bookDir(), utf8Name, kind);
}

BookFile BookFile::openIn(const std::filesystem::path& folder, const std::string& utf8Name, Kind kind) {
    return openWith(kernelResolves() ? Resolver::Kernel : Resolver::Walk, folder, utf8Name, kind);
}

BookFile BookFile::openWith(Resolver resolver, const std::filesystem::path& folderPath, const std::string& name,
                            Kind kind) {
    std::filesystem::path path = name.empty() || name.front() != '/' ? folderPath / name : std::filesystem::path(name);
    if (!name.empty() && name.front() == '/') return refuse(path, "refused: an absolute path, not a file of the book");
    if (name.empty()) return refuse(path, "refused: an empty name, not a file of the book");
    if (name.find('\0') != std::string::npos) return refuse(path, "refused: a name with a NUL character");
    Fd folder(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0) return refuse(path, "the book folder cannot be opened (" + errnoText(errno) + ")");
    Fd file(resolver == Resolver::Kernel ? openByKernel(folder.fd, name) : openByWalk(folder.fd, name));
    if (file.fd < 0) {
        const int err = errno;
        if (err == EXDEV) return refuse(path, kLeadsOut);
        if (err == ELOOP) return refuse(path, "refused: too many symbolic links, or a link the book may not follow");
        if (err == ENXIO) return refuse(path, "refused: not a regular file (a socket or a device)");
        return refuse(path, errnoText(err));
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return refuse(path, errnoText(errno));
    if (!S_ISREG(st.st_mode))
        return refuse(path, std::string("refused: not a regular file (") + kindOfNode(st.st_mode) + ")");
    const uint64_t size = uint64_t(st.st_size);
    if (size > largest(kind))
        return refuse(path, "refused: " + std::to_string(size / kMB) + " MB, larger than the largest " +
                                kindName(kind) + " a book may have (" + std::to_string(largest(kind) / kMB) + " MB)");
    return BookFile(file.release(), size, kind, std::move(path));
}

BookFile::BookFile(int fd, uint64_t size, Kind kind, std::filesystem::path path)
    : fd_(fd), size_(size), kind_(kind), path_(std::move(path)) {}

BookFile BookFile::refuse(std::filesystem::path path, std::string why) {
    BookFile f;
    f.path_ = std::move(path);
    f.refused_ = std::move(why);
    return f;
}

BookFile::BookFile(BookFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      kind_(other.kind_),
      path_(std::move(other.path_)),
      refused_(std::move(other.refused_)) {}

BookFile& BookFile::operator=(BookFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        kind_ = other.kind_;
        path_ = std::move(other.path_);
        refused_ = std::move(other.refused_);
    }
    return *this;
}

BookFile::~BookFile() {
    if (fd_ >= 0) ::close(fd_);
}

long BookFile::readAt(uint64_t offset, void* buffer, size_t n) const {
    size_t got = 0;
    auto* out = static_cast<char*>(buffer);
    while (got < n) {
        ssize_t r = ::pread(fd_, out + got, n - got, off_t(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += size_t(r);
    }
    return long(got);
}

bool BookFile::readAll(std::string& out, std::string& reason) const {
    return readInto(out, reason);
}

bool BookFile::readAll(std::vector<unsigned char>& out, std::string& reason) const {
    return readInto(out, reason);
}

template <class Bytes>
bool BookFile::readInto(Bytes& out, std::string& reason) const {
    if (fd_ < 0) {
        reason = refused_;
        return false;
    }
    out.clear();
    out.reserve(size_t(size_));
    // Read to the end, not to the size seen at the open: the file may have changed since, and a
    // file that has grown past the limit is refused rather than read on.
    const uint64_t most = largest(kind_);
    char buf[1 << 16];
    for (;;) {
        long n = readAt(out.size(), buf, sizeof buf);
        if (n < 0) {
            reason = errnoText(errno);
            return false;
        }
        if (n == 0) return true;
        if (out.size() + size_t(n) > most) {
            out.clear();
            reason = std::string("refused: grew larger than the largest ") + kindName(kind_) + " a book may have";
            return false;
        }
        out.insert(out.end(), buf, buf + n);
    }
}

}  // namespace rt
