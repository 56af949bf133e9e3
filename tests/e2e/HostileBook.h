#pragma once
// A hostile book, built from the bundled one: its content and art name music, title images and
// bitmaps outside the book folder (by absolute paths, by `..`, and through symbolic links), and
// its first text page (the preface) carries script, network addresses and file addresses. Beside
// it: the files it reaches for, a watch that tells whether anything opened them, and a server
// on 127.0.0.1 standing in for the internet.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/TempFolder.h"

namespace hostile {

namespace fs = std::filesystem;

inline std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

// Replaces the one occurrence of `from`; a fixture that no longer matches the bundled book fails
// loudly instead of testing nothing.
inline void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos)
        throw std::runtime_error("the bundled book changed: \"" + from + "\" is not there once");
    text.replace(at, from.size(), to);
}

inline std::string xmlEscaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Puts `html` in place of the text of the book's first text page (the preface), which a reader
// reaches by the first row of each menu.
inline std::string withPrefaceText(std::string data, const std::string& html) {
    size_t from = data.find("<content>", data.find("<page id=\"preface\">"));
    size_t to = data.find("</content>", from);
    if (from == std::string::npos || to == std::string::npos) throw std::runtime_error("no preface content");
    from += std::string("<content>").size();
    data.replace(from, to - from, xmlEscaped(html));
    return data;
}

// Reports every opening of the watched files, by any process, through inotify.
class OpenWatch {
public:
    OpenWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ < 0) throw std::runtime_error("no inotify");
    }
    ~OpenWatch() { ::close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    void watch(const fs::path& file) {
        int wd = inotify_add_watch(fd_, file.c_str(), IN_OPEN);
        if (wd < 0) throw std::runtime_error("cannot watch " + file.string());
        names_[wd] = file.filename().string();
    }
    // The files opened since the last call, by name, in order.
    std::vector<std::string> opened() {
        std::vector<std::string> out;
        alignas(inotify_event) char buf[4096];
        for (;;) {
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            for (char* p = buf; p < buf + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                if (e->mask & IN_OPEN) out.push_back(names_[e->wd]);
                p += sizeof(inotify_event) + e->len;
            }
        }
        return out;
    }

private:
    int fd_;
    std::map<int, std::string> names_;
};

// Accepts connections on 127.0.0.1 and remembers the first line of each (a connection that only
// opens and says nothing counts too).
class LocalServer {
public:
    LocalServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 64) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int port() const { return port_; }
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            std::string first = "(connected, sent nothing)";
            pollfd q{c, POLLIN, 0};
            char buf[512];
            if (::poll(&q, 1, 500) > 0) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n > 0) {
                    first.assign(buf, static_cast<size_t>(n));
                    first = first.substr(0, first.find('\r'));
                }
            }
            static const char reply[] = "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n";
            (void)::send(c, reply, sizeof reply - 1, MSG_NOSIGNAL);
            ::close(c);
            std::lock_guard lock(mutex_);
            requests_.push_back(first);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

// root/book: the hostile book; root/outside: what it reaches for.
class HostileBook {
public:
    // `port`: where its network addresses point.
    explicit HostileBook(int port) {
        book = root / "book";
        outside = root / "outside";
        fs::copy(fs::path(VOREL_SOURCE_DIR) / "assets", book, fs::copy_options::recursive);
        fs::remove_all(book / "__pycache__");
        fs::create_directories(outside);
        fs::create_directories(book / "media" / "marks");
        // What lies outside: an image, a sound and a text.
        fs::copy_file(book / "media" / "titles" / "roses.png", outside / "secret.png");
        fs::copy_file(book / "media" / "music" / "garden-theme.mp3", outside / "secret.mp3");
        writeText(outside / "secret.txt", "secret\n");
        // Ways out through links: a file and a folder.
        fs::create_symlink("../../../outside/secret.png", book / "media" / "titles" / "escape.png");
        fs::create_directory_symlink("../../../outside", book / "media" / "art" / "away");
        // Marks inside the book that only a script of the page would ask for, and one that the
        // page's own image shows.
        for (const char* mark : {"script.png", "onerror.png", "jsurl.png", "shown.png"})
            fs::copy_file(book / "media" / "titles" / "spring.png", book / "media" / "marks" / mark);
        // Another document of the book, which the page shows in a frame; its script must not run
        // either.
        writeText(book / "media" / "marks" / "inner.html",
                  "<p>inner</p><script>new Image().src = 'script.png';</script>");

        std::string data = readText(book / "Data" / "data.xml");
        replaceOnce(data, "<music>media/music/garden-theme.mp3</music>", "<music>../outside/secret.mp3</music>");
        replaceOnce(data, "<image>media/titles/preface.png</image>",
                    "<image>" + (outside / "secret.png").string() + "</image>");
        replaceOnce(data, "<image>media/titles/spring.png</image>", "<image>media/titles/escape.png</image>");
        writeText(book / "Data" / "data.xml", withPrefaceText(data, pageHtml(port)));

        std::string art = readText(book / "art.xml");
        replaceOnce(art, "file=\"media/art/sky.png\"", "file=\"media/art/away/secret.png\"");
        replaceOnce(art, "file=\"media/art/dawn.png\"", "file=\"media/../../outside/secret.png\"");
        writeText(book / "art.xml", art);
    }
    HostileBook(const HostileBook&) = delete;
    HostileBook& operator=(const HostileBook&) = delete;

    // Watches everything outside and the script marks.
    void watchAll(OpenWatch& w) const {
        for (const char* f : {"secret.png", "secret.mp3", "secret.txt"}) w.watch(outside / f);
        for (const char* m : {"script.png", "onerror.png", "jsurl.png", "shown.png", "inner.html"})
            w.watch(book / "media" / "marks" / m);
    }

private:
    testsupport::TempFolder folder_{"vorel-hostile"};

public:
    const fs::path& root = folder_.path();
    fs::path book, outside;

private:
    // The preface's text: one image of the book that shows, then every way out we know of.
    std::string pageHtml(int port) const {
        const std::string net = "http://127.0.0.1:" + std::to_string(port);
        const std::string secret = (outside / "secret.png").string();
        return "<p>صفحه‌ای از کتاب</p>"
               "<img src=\"media/marks/shown.png\"><iframe src=\"media/marks/inner.html\"></iframe>"
               "<script>new Image().src = 'media/marks/script.png'; document.title = 'script ran'; fetch('" +
               net + "/fetch'); new WebSocket('ws://127.0.0.1:" + std::to_string(port) +
               "/ws');</script>"
               "<img src=\"" +
               net +
               "/image.png\" onerror=\"new Image().src = 'media/marks/onerror.png'\">"
               "<iframe src=\"javascript:new Image().src = 'vorel-book://book/media/marks/jsurl.png'\"></iframe>"
               "<img src=\"media/titles/escape.png\"><img src=\"media/art/away/secret.png\">"
               "<img src=\"../outside/secret.png\"><img src=\"..%2F..%2Foutside%2Fsecret.png\">"
               "<img src=\"file://" +
               secret + "\"><img src=\"" + secret +
               "\">"
               "<link rel=\"stylesheet\" href=\"" +
               net +
               "/style.css\">"
               "<link rel=\"preconnect\" href=\"" +
               net + "/\"><link rel=\"dns-prefetch\" href=\"" + net +
               "/\">"
               "<link rel=\"preload\" as=\"image\" href=\"" +
               net +
               "/preload.png\">"
               "<div style=\"background-image: url(" +
               net +
               "/background.png)\">.</div>"
               "<iframe src=\"" +
               net + "/frame\"></iframe><iframe src=\"file://" + outside.string() +
               "/secret.txt\"></iframe>"
               "<video src=\"" +
               net +
               "/video.mp4\" autoplay></video>"
               "<meta http-equiv=\"refresh\" content=\"0;url=" +
               net + "/refresh\">";
    }
};

}  // namespace hostile
