#pragma once
// A file that the book names, opened inside the book's folder.
//
// A book is a folder that anyone can make and pass on, so every name it gives is untrusted. Every
// reader of a book's files (content, art, pictures, music, the web view's pages) opens them here and
// nowhere else:
// - the kernel resolves the name beneath a descriptor of the book folder (openat2 with
//   RESOLVE_BENEATH and RESOLVE_NO_MAGICLINKS); where the kernel lacks openat2 (or a sandbox filters
//   it), the name is walked one part at a time from that descriptor, each part opened without
//   following links and each link walked again beneath the folder. The name is never checked as
//   text, so no mix of `..`, links and missing folders leads out. A resolution that a rename
//   elsewhere on the machine disturbed (EAGAIN) is tried again, and then walked: a busy machine
//   never turns a file of the book into a missing one;
// - the name is resolved to a handle that opens nothing (O_PATH), so a device or a named pipe is
//   refused by its kind without ever being opened; only a regular file of an allowed size is then
//   opened for reading, and it is that very file (the handle's inode) that is opened;
// - the bytes are read from that same descriptor, so nothing can be swapped between check and read.
// A refused file is reported by its reader as a missing one, with `reason()` as the reason.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/String.h"

namespace rt {

class BookFile {
public:
    // Each kind has a largest size, far above any real book's, so that a file cannot exhaust the
    // program's memory (or the web engine's).
    enum class Kind { Content, Art, Picture, Music, Page };
    static uint64_t largest(Kind kind);

    // `name` is relative to the book folder (Runtime::bookDir), with `/` between its parts.
    static BookFile open(const String& name, Kind kind);
    static BookFile open(const std::string& utf8Name, Kind kind);
    // The same, beneath a folder given here (tools and tests that read a file outside any book).
    static BookFile openIn(const std::filesystem::path& folder, const std::string& utf8Name, Kind kind);

    // How names are resolved. The kernel's resolution is used until the kernel shows that it lacks
    // it (ENOSYS; EPERM from a sandbox's filter; E2BIG or EINVAL from a kernel older than its flags);
    // the walk is its stand-in, and tests run both.
    enum class Resolver { Kernel, Walk };
    static BookFile openWith(Resolver resolver, const std::filesystem::path& folder, const std::string& utf8Name,
                             Kind kind);
    static bool kernelResolves();
    // Every later open goes through `resolver` (tests run the whole program on the walk); the
    // runtime's reset goes back to the kernel's.
    static void chooseResolver(Resolver resolver);
    static void resetStatics();

    // How a file of the book is named in messages: the folder joined with the name as written, so
    // that a refused name is shown as the book gave it.
    static std::filesystem::path pathOf(const String& name);
    static std::filesystem::path pathOf(const std::string& utf8Name);

    BookFile() = default;
    BookFile(BookFile&& other) noexcept;
    BookFile& operator=(BookFile&& other) noexcept;
    BookFile(const BookFile&) = delete;
    BookFile& operator=(const BookFile&) = delete;
    ~BookFile();

    explicit operator bool() const { return fd_ >= 0; }
    // Why an open failed: the book may not open that name (it leads out, names no regular file, or
    // is too large), there is no such file, or the system failed otherwise (no right to read it,
    // out of descriptors, a disk error).
    enum class Failure { None, Refused, Missing, Other };
    Failure failure() const { return failure_; }
    // The failure in words ("" when the file is open): "refused: ..." when refused, else the
    // system's reason (for example "No such file or directory").
    const std::string& reason() const { return reason_; }
    // The name inside the book folder, for messages: the folder joined with the name as written.
    const std::filesystem::path& path() const { return path_; }
    uint64_t size() const { return size_; }
    int fd() const { return fd_; }

    // The whole file. False, with the reason, when it cannot be read or has grown past its kind's
    // largest size since it was opened.
    bool readAll(std::string& out, std::string& reason) const;
    bool readAll(std::vector<unsigned char>& out, std::string& reason) const;
    // Up to `n` bytes from `offset`; fewer only at the end of the file. -1 on a read error.
    long readAt(uint64_t offset, void* buffer, size_t n) const;

private:
    template <class Bytes>
    bool readInto(Bytes& out, std::string& reason) const;
    BookFile(int fd, uint64_t size, Kind kind, std::filesystem::path path);
    static BookFile fail(std::filesystem::path path, Failure failure, std::string why);
    static BookFile failWith(std::filesystem::path path, int err);

    int fd_ = -1;
    uint64_t size_ = 0;
    Kind kind_ = Kind::Content;
    std::filesystem::path path_;
    Failure failure_ = Failure::None;
    std::string reason_;
};

}  // namespace rt
