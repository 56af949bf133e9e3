#include "platform/core/BookFile.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <poll.h>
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
// The kernel's limits on a name: the whole of it (with its terminating NUL) and each part.
constexpr size_t kLongestName = PATH_MAX;
constexpr size_t kLongestPart = NAME_MAX;
// Resolutions disturbed by a rename elsewhere (EAGAIN) tried again before the name is walked; a
// rename that overlaps one `..` step is rare, so a few tries nearly always suffice.
constexpr int kMostTries = 16;
// Handles that open nothing: a device or a pipe is told by its kind before anything opens it.
constexpr int kHandleFlags = O_PATH | O_CLOEXEC;
// For the file once it is known to be a regular one. Non-blocking, so that a lease held on it
// cannot stall the open; cleared once it is open, so that reads wait for their bytes.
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

long openat2(int folder, const std::string& name, int flags) {
    open_how how{};
    how.flags = uint64_t(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return ::syscall(SYS_openat2, folder, name.c_str(), &how, sizeof how);
}

// Returns a descriptor opened with `flags`, or -1 with errno set; EXDEV when the name leads out,
// EAGAIN when a rename elsewhere kept the kernel from telling.
int openByKernel(int folder, const std::string& name, int flags) {
    for (;;) {
        long fd = openat2(folder, name, flags);
        if (fd >= 0 || errno != EINTR) return int(fd);
    }
}

struct NodeId {
    dev_t dev;
    ino_t ino;
    bool operator==(const NodeId& o) const { return dev == o.dev && ino == o.ino; }
};

bool idOf(int fd, NodeId& id) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

// The kernel's resolution done by hand: every part is opened beneath the one before without
// following links; a link's text is walked again from where it stands, and `..` never climbs above
// the folder. Only the folder it stands in is held open, however deep the name goes; a `..` is
// taken from there and must arrive in the very folder that was passed on the way down, else a
// rename has moved the folders (EAGAIN, as the kernel says). The last part is opened with `flags`
// (a handle, or for reading without following a link). Same results and errors as openByKernel.
int openByWalk(int folder, const std::string& name, int flags) {
    if (name.size() >= kLongestName) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::deque<std::string> parts = splitName(name);
    std::vector<NodeId> passed(1);  // the folders entered, the book folder first
    if (!idOf(folder, passed[0])) return -1;
    Fd here;  // the folder entered last, unless that is the book folder
    int links = 0;
    auto current = [&] { return here.fd >= 0 ? here.fd : folder; };
    while (!parts.empty()) {
        std::string part = std::move(parts.front());
        parts.pop_front();
        if (part.size() > kLongestPart) {
            errno = ENAMETOOLONG;
            return -1;
        }
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (passed.size() == 1) {
                errno = EXDEV;
                return -1;
            }
            passed.pop_back();
            if (passed.size() == 1) {
                here = Fd();
                continue;
            }
            Fd up(::openat(current(), "..", kHandleFlags | O_DIRECTORY));
            NodeId upId{};
            if (up.fd < 0 || !idOf(up.fd, upId)) return -1;
            if (!(upId == passed.back())) {
                errno = EAGAIN;
                return -1;
            }
            here = std::move(up);
            continue;
        }
        Fd at(::openat(current(), part.c_str(), kHandleFlags | O_NOFOLLOW));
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
            if (flags == kHandleFlags) return at.release();
            return ::openat(current(), part.c_str(), flags | O_NOFOLLOW);
        }
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return -1;
        }
        passed.push_back({st.st_dev, st.st_ino});
        here = std::move(at);
    }
    // The name ends in a folder, so that its kind is told like any other file's.
    return ::openat(current(), ".", flags == kHandleFlags ? flags : flags | O_DIRECTORY);
}

// The resolution chosen for the whole run: the kernel's until it shows that it lacks it.
std::atomic<BookFile::Resolver> g_resolver{BookFile::Resolver::Kernel};

// Whether an error of openat2 says that the call itself is not there (rather than anything about
// the name): ENOSYS always; EPERM (a sandbox's filter) and E2BIG/EINVAL (a kernel older than the
// call's flags) only when a call that always succeeds fails the same way.
bool kernelLacksOpenat2(int err) {
    if (err == ENOSYS) return true;
    if (err != EPERM && err != E2BIG && err != EINVAL) return false;
    Fd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (root.fd < 0) return false;
    Fd probe(int(openat2(root.fd, ".", kHandleFlags)));
    return probe.fd < 0 && errno == err;
}

// A handle (O_PATH) on what the name resolves to, or -1 with errno set. A resolution disturbed by
// renames elsewhere is tried again, then walked; where the kernel turns out to lack openat2, this
// name and every later one are walked.
int resolve(BookFile::Resolver resolver, int folder, const std::string& name, int flags) {
    if (resolver == BookFile::Resolver::Kernel) {
        int fd = -1;
        for (int tries = 0; tries < kMostTries; ++tries) {
            fd = openByKernel(folder, name, flags);
            if (fd >= 0 || errno != EAGAIN) break;
        }
        if (fd >= 0) return fd;
        const int err = errno;
        if (err != EAGAIN) {
            if (!kernelLacksOpenat2(err)) {
                errno = err;
                return -1;
            }
            g_resolver.store(BookFile::Resolver::Walk);
        }
    }
    int fd = -1;
    for (int tries = 0; tries < kMostTries; ++tries) {
        fd = openByWalk(folder, name, flags);
        if (fd >= 0 || errno != EAGAIN) break;
    }
    return fd;
}

// Opens for reading the very file that `node` (a handle) stands for, through its entry in /proc
// (which names the inode, not a path). -1 with ENOENT where /proc is not mounted.
int reopen(int node) {
    const std::string self = "/proc/self/fd/" + std::to_string(node);
    for (;;) {
        int fd = ::open(self.c_str(), kReadFlags);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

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
    return g_resolver.load() == Resolver::Kernel;
}

void BookFile::chooseResolver(Resolver resolver) {
    g_resolver.store(resolver);
}

void BookFile::resetStatics() {
    g_resolver.store(Resolver::Kernel);
}

namespace {
const Runtime::OnReset kResetBookFile(&BookFile::resetStatics);
}  // namespace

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
    return openWith(g_resolver.load(), folder, utf8Name, kind);
}

BookFile BookFile::openWith(Resolver resolver, const std::filesystem::path& folderPath, const std::string& name,
                            Kind kind) {
    std::filesystem::path path = name.empty() || name.front() != '/' ? folderPath / name : std::filesystem::path(name);
    if (!name.empty() && name.front() == '/')
        return fail(path, Failure::Refused, "refused: an absolute path, not a file of the book");
    if (name.empty()) return fail(path, Failure::Refused, "refused: an empty name, not a file of the book");
    if (name.find('\0') != std::string::npos)
        return fail(path, Failure::Refused, "refused: a name with a NUL character");
    Fd folder(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0) return fail(path, Failure::Other, "the book folder cannot be opened (" + errnoText(errno) + ")");
    for (int tries = 0;; ++tries) {
        Fd node(resolve(resolver, folder.fd, name, kHandleFlags));
        if (node.fd < 0) return failWith(path, errno);
        struct stat st {};
        if (::fstat(node.fd, &st) != 0) return failWith(path, errno);
        if (!S_ISREG(st.st_mode))
            return fail(path, Failure::Refused,
                        std::string("refused: not a regular file (") + kindOfNode(st.st_mode) + ")");
        const uint64_t size = uint64_t(st.st_size);
        if (size > largest(kind))
            return fail(path, Failure::Refused,
                        "refused: " + std::to_string(size) + " bytes, larger than the largest " + kindName(kind) +
                            " a book may have (" + std::to_string(largest(kind) / kMB) + " MB, " +
                            std::to_string(largest(kind)) + " bytes)");
        Fd file(reopen(node.fd));
        if (file.fd < 0 && errno == ENOENT) {
            // No /proc: the name is resolved once more, for reading, and must reach the same file.
            file = Fd(resolve(resolver, folder.fd, name, kReadFlags));
        }
        if (file.fd < 0) return failWith(path, errno);
        struct stat opened {};
        if (::fstat(file.fd, &opened) != 0) return failWith(path, errno);
        if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
            if (tries + 1 < kMostTries) continue;
            return failWith(path, EAGAIN);
        }
        const int fl = ::fcntl(file.fd, F_GETFL);
        if (fl < 0 || ::fcntl(file.fd, F_SETFL, fl & ~O_NONBLOCK) != 0) return failWith(path, errno);
        return BookFile(file.release(), uint64_t(opened.st_size), kind, std::move(path));
    }
}

BookFile::BookFile(int fd, uint64_t size, Kind kind, std::filesystem::path path)
    : fd_(fd), size_(size), kind_(kind), path_(std::move(path)) {}

BookFile BookFile::fail(std::filesystem::path path, Failure failure, std::string why) {
    BookFile f;
    f.path_ = std::move(path);
    f.failure_ = failure;
    f.reason_ = std::move(why);
    return f;
}

BookFile BookFile::failWith(std::filesystem::path path, int err) {
    switch (err) {
        case EXDEV:
            return fail(std::move(path), Failure::Refused, kLeadsOut);
        case ELOOP:
            return fail(std::move(path), Failure::Refused,
                        "refused: too many symbolic links, or a link the book may not follow");
        case ENXIO:
            return fail(std::move(path), Failure::Refused, "refused: not a regular file (a socket or a device)");
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
            return fail(std::move(path), Failure::Missing, errnoText(err));
        default:
            return fail(std::move(path), Failure::Other, errnoText(err));
    }
}

BookFile::BookFile(BookFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      kind_(other.kind_),
      path_(std::move(other.path_)),
      failure_(std::exchange(other.failure_, Failure::None)),
      reason_(std::move(other.reason_)) {}

BookFile& BookFile::operator=(BookFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        kind_ = other.kind_;
        path_ = std::move(other.path_);
        failure_ = std::exchange(other.failure_, Failure::None);
        reason_ = std::move(other.reason_);
    }
    return *this;
}

BookFile::~BookFile() {
    if (fd_ >= 0) ::close(fd_);
}

long BookFile::readAt(uint64_t offset, void* buffer, size_t n) const {
    size_t got = 0;
    auto* out = static_cast<char*>(buffer);
    int waits = 0;
    while (got < n) {
        ssize_t r = ::pread(fd_, out + got, n - got, off_t(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && errno == EAGAIN && waits++ < kMostTries) {
            // Not for a regular file opened here; a file system that says it anyway is given time.
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 100);
            continue;
        }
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
        reason = reason_;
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
