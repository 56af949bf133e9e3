/*
 * Keeps named key-value stores in memory and saves each one as an indented JSON file in a storage
 * folder. getLocal checks the name and returns the cached store, or makes one and loads its file
 * first. flush turns the root tree into text with writeObject and replaces the file through a
 * temporary file. load and parse read the text back with Reader. The cache of open stores and the
 * folder setting are process-wide, and the runtime's reset hook empties both.
 */
#include "platform/system/SharedObject.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Errors.h"
#include "platform/core/Number.h"
#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"

namespace rt {

// Returns a pointer into the map, so it stays valid only until that entry is erased or the map is
// cleared.
const SharedValue* SharedData::get(const String& key) const {
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
}

// A missing entry, a value that is not an object and a stored null pointer all give nullptr.
SharedDataPtr SharedData::object(const String& key) const {
    const SharedValue* v = get(key);
    if (!v) return nullptr;
    const SharedDataPtr* p = std::get_if<SharedDataPtr>(v);
    return p ? *p : nullptr;
}

namespace {

std::string& folderSetting() {
    static std::string folder;
    return folder;
}

std::map<String, std::shared_ptr<SharedObject>>& openStores() {
    static std::map<String, std::shared_ptr<SharedObject>> stores;
    return stores;
}

// Any "..", even inside a name such as "a..b", is refused, and so are both slashes and every unit
// below 0x20 or equal to 0x7F, so the name joins the folder as a single file name.
bool isPlainName(const String& name) {
    if (name.empty()) return false;
    if (name.find(u"..") != String::npos) return false;
    for (char16_t c : name)
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// ---- serialised form: JSON, with every surrogate code unit written as \uXXXX so that any
// UTF-16 text, unpaired halves included, reads back exactly.

void writeString(std::string& out, const String& s) {
    out.push_back('"');
    char buf[8];
    for (char16_t c : s) {
        switch (c) {
            case u'"':
                out += "\\\"";
                break;
            case u'\\':
                out += "\\\\";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF)) {
                    std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += toUtf8(std::u16string_view(&c, 1));
                }
        }
    }
    out.push_back('"');
}

void writeValue(std::string& out, const SharedValue& v, int depth);

// Entries come out in the map's key order, one per line, indented two spaces per level: {a: true}
// at depth 0 gives "{", then a line with two spaces and "a": true, then "}". An empty object stays
// "{}".
void writeObject(std::string& out, const SharedData& d, int depth) {
    out.push_back('{');
    bool first = true;
    for (const auto& [k, v] : d.entries) {
        if (!first) out.push_back(',');
        first = false;
        out.push_back('\n');
        out.append(static_cast<size_t>(depth + 1) * 2, ' ');
        writeString(out, k);
        out += ": ";
        writeValue(out, v, depth + 1);
    }
    if (!first) {
        out.push_back('\n');
        out.append(static_cast<size_t>(depth) * 2, ' ');
    }
    out.push_back('}');
}

void writeValue(std::string& out, const SharedValue& v, int depth) {
    if (std::holds_alternative<std::monostate>(v)) {
        out += "null";
    } else if (const bool* b = std::get_if<bool>(&v)) {
        out += *b ? "true" : "false";
    } else if (const double* d = std::get_if<double>(&v)) {
        // Non-finite numbers are written with their own names, which the reader accepts.
        out += numberToUtf8(*d);
    } else if (const String* s = std::get_if<String>(&v)) {
        writeString(out, *s);
    } else if (const SharedDataPtr* o = std::get_if<SharedDataPtr>(&v)) {
        // A null object pointer is written as null, which reads back as the null alternative, not
        // as an object.
        if (*o)
            writeObject(out, **o, depth);
        else
            out += "null";
    }
}

// Recursive-descent reader with pos_ as the byte cursor; each error throws std::runtime_error
// carrying the offset, and document turns that into nullptr plus the message.
class Reader {
public:
    explicit Reader(const std::string& t) : text_(t) {}

    SharedDataPtr document(std::string& error) {
        try {
            skipSpace();
            SharedDataPtr root = object(0);
            skipSpace();
            if (pos_ != text_.size()) fail("unexpected text after the end");
            return root;
        } catch (const std::runtime_error& e) {
            error = e.what();
            return nullptr;
        }
    }

private:
    // Nesting deeper than this is refused rather than followed down the stack.
    static constexpr int kMaxDepth = 256;

    [[noreturn]] void fail(const std::string& why) const {
        throw std::runtime_error(why + " at byte " + std::to_string(pos_));
    }
    void skipSpace() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t'))
            ++pos_;
    }
    void expect(char c) {
        if (pos_ >= text_.size() || text_[pos_] != c) fail(std::string("expected '") + c + "'");
        ++pos_;
    }
    bool startsWith(const char* word) const { return text_.compare(pos_, std::strlen(word), word) == 0; }

    // The root is depth 0 and value passes depth + 1 to nested objects, so an object at level 256
    // is read and one at level 257 fails.
    SharedDataPtr object(int depth) {
        if (depth > kMaxDepth) fail("nesting too deep");
        expect('{');
        auto obj = std::make_shared<SharedData>();
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return obj;
        }
        while (true) {
            skipSpace();
            String key = string();
            skipSpace();
            expect(':');
            skipSpace();
            // A key that appears twice keeps the last value read.
            obj->entries[key] = value(depth);
            skipSpace();
            // After a comma the loop goes back to string(), which expects a quote, so a trailing
            // comma fails.
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            expect('}');
            return obj;
        }
    }

    SharedValue value(int depth) {
        if (pos_ >= text_.size()) fail("unexpected end");
        const char c = text_[pos_];
        if (c == '{') return object(depth + 1);
        if (c == '"') return string();
        // Words match by prefix, so in "nullx" the word null is taken and the x then fails at the
        // caller's comma-or-brace check.
        if (startsWith("null")) return pos_ += 4, SharedValue();
        if (startsWith("true")) return pos_ += 4, SharedValue(true);
        if (startsWith("false")) return pos_ += 5, SharedValue(false);
        if (startsWith("NaN")) return pos_ += 3, SharedValue(std::nan(""));
        const size_t start = pos_;
        while (pos_ < text_.size() && std::strchr("+-0123456789.eEInfinity", text_[pos_]) != nullptr) ++pos_;
        const double d = toNumber(fromUtf8(std::string_view(text_).substr(start, pos_ - start)));
        if (pos_ == start || std::isnan(d)) fail("malformed value");
        return d;
    }

    // Unescaped bytes are copied in runs: runStart marks where the run began, and flush converts
    // it from UTF-8 when an escape or the closing quote ends it.
    String string() {
        expect('"');
        String out;
        size_t runStart = pos_;
        auto flush = [&](size_t end) { out += fromUtf8(std::string_view(text_).substr(runStart, end - runStart)); };
        while (true) {
            if (pos_ >= text_.size()) fail("unterminated string");
            const char c = text_[pos_];
            if (c == '"') {
                flush(pos_);
                ++pos_;
                return out;
            }
            if (static_cast<unsigned char>(c) < 0x20) fail("control character in string");
            if (c != '\\') {
                ++pos_;
                continue;
            }
            flush(pos_);
            if (pos_ + 1 >= text_.size()) fail("unterminated escape");
            const char e = text_[pos_ + 1];
            pos_ += 2;
            switch (e) {
                case '"':
                    out.push_back(u'"');
                    break;
                case '\\':
                    out.push_back(u'\\');
                    break;
                case '/':
                    out.push_back(u'/');
                    break;
                case 'n':
                    out.push_back(u'\n');
                    break;
                case 'r':
                    out.push_back(u'\r');
                    break;
                case 't':
                    out.push_back(u'\t');
                    break;
                case 'b':
                    out.push_back(u'\b');
                    break;
                case 'f':
                    out.push_back(u'\f');
                    break;
                case 'u': {
                    if (pos_ + 4 > text_.size()) fail("short \\u escape");
                    unsigned v = 0;
                    for (int k = 0; k < 4; ++k) {
                        const char h = text_[pos_ + static_cast<size_t>(k)];
                        v <<= 4;
                        if (h >= '0' && h <= '9')
                            v |= static_cast<unsigned>(h - '0');
                        else if (h >= 'a' && h <= 'f')
                            v |= static_cast<unsigned>(h - 'a' + 10);
                        else if (h >= 'A' && h <= 'F')
                            v |= static_cast<unsigned>(h - 'A' + 10);
                        else
                            fail("bad \\u escape");
                    }
                    pos_ += 4;
                    out.push_back(static_cast<char16_t>(v));
                    break;
                }
                default:
                    fail("unknown escape");
            }
            runStart = pos_;
        }
    }

    const std::string& text_;
    size_t pos_ = 0;
};

// XDG_DATA_HOME counts only when it is an absolute path; without it, HOME counts when non-empty;
// with neither, the empty result leaves filePath empty.
std::string defaultFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/vorel";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/vorel";
    return std::string();
}

}  // namespace

SharedObject::SharedObject(const String& name) : name_(name), data_(std::make_shared<SharedData>()) {}

// The name is checked before the cache is searched, so a refused name never reaches storage; the
// file is read only when the store is first opened.
std::shared_ptr<SharedObject> SharedObject::getLocal(const String& name) {
    if (!isPlainName(name)) throw Error("SharedObject: \"" + toUtf8(name) + "\" is not a plain store name");
    auto& stores = openStores();
    auto it = stores.find(name);
    if (it != stores.end()) return it->second;
    auto so = std::make_shared<SharedObject>(name);
    so->load();
    stores.emplace(name, so);
    return so;
}

void SharedObject::setStorageFolder(const std::string& folder) {
    folderSetting() = folder;
}

std::string SharedObject::storageFolder() {
    return folderSetting().empty() ? defaultFolder() : folderSetting();
}

void SharedObject::forgetOpenStores() {
    openStores().clear();
}

namespace {
// Drops the cached stores and the folder setting, so the next getLocal reads storage again from
// the default folder.
const Runtime::OnReset kReset([] {
    SharedObject::forgetOpenStores();
    SharedObject::setStorageFolder(std::string());
});
}  // namespace

// For the name "prefs" and the folder /data this gives /data/prefs.json; an empty folder gives an
// empty path, which load, flush and clear each check.
std::string SharedObject::filePath() const {
    const std::string folder = storageFolder();
    if (folder.empty()) return std::string();
    return folder + "/" + toUtf8(name_) + ".json";
}

std::string SharedObject::serialise(const SharedData& data) {
    std::string out;
    writeObject(out, data, 0);
    out.push_back('\n');
    return out;
}

SharedDataPtr SharedObject::parse(const std::string& text, std::string& error) {
    return Reader(text).document(error);
}

// With no path or no file, the empty root made by the constructor stays; an error from exists
// counts as a missing file.
void SharedObject::load() {
    const std::string path = filePath();
    if (path.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    std::string error;
    SharedDataPtr root;
    if (!in.good() && !in.eof())
        error = "read failed";
    else
        root = parse(buf.str(), error);
    // An unreadable or malformed file only warns, and the store keeps its empty root.
    if (!root) {
        warn("shared object store " + path + " cannot be read (" + error + "); it starts empty");
        return;
    }
    data_ = root;
}

String SharedObject::flush(int /*minDiskSpace*/) {
    const std::string path = filePath();
    // Always throws after warning; it returns String only so that each failure can be written as
    // return failWith(...).
    auto failWith = [&](const std::string& why) -> String {
        warn("shared object store " + (path.empty() ? toUtf8(name_) : path) + " cannot be written (" + why + ")");
        throw Error("SharedObject: flush failed: " + why);
    };
    if (path.empty()) return failWith("no data folder: neither XDG_DATA_HOME nor HOME is set");
    std::error_code ec;
    std::filesystem::create_directories(storageFolder(), ec);
    if (ec) return failWith(ec.message());

    const std::string text = serialise(*data_);
    // The process id in the name keeps two processes that flush the same store out of one
    // temporary file.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return failWith(std::strerror(errno));
    size_t done = 0;
    // write may store fewer bytes than asked, so the loop goes on from done; EINTR retries the
    // same write.
    while (done < text.size()) {
        const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            const std::string why = std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return failWith(why);
        }
        done += static_cast<size_t>(w);
    }
    // fsync puts the bytes on disk before the rename, so after a crash the renamed file cannot
    // lack its content.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(tmp.c_str());
        return failWith(why);
    }
    // rename replaces the store file in one step; on any failure the temporary file is removed and
    // the old file is left as it was.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(tmp.c_str());
        return failWith(why);
    }
    return u"flushed";
}

// The existing root is emptied in place, so a reference a caller took from data() stays valid and
// sees the empty store.
void SharedObject::clear() {
    data_->entries.clear();
    const std::string path = filePath();
    if (path.empty()) return;
    std::error_code ec;
    // Removing a file that does not exist is not an error, so clearing a store that was never
    // flushed stays quiet.
    std::filesystem::remove(path, ec);
    if (ec) warn("shared object store " + path + " cannot be deleted (" + ec.message() + ")");
}

}  // namespace rt
