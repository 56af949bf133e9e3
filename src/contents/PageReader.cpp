#include "contents/PageReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <pugixml.hpp>
#include <utility>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "contents/ImageData.h"
#include "contents/LinkData.h"
#include "platform/core/String.h"

namespace contents {

// ---------------------------------------------------------------------------------------
// The tree reader.

namespace {

// Text is kept as written: no line-end normalisation (a text page turns CR and LF into
// breaks itself) and no blanking of white space inside attribute values. Fragment mode lets
// us see text and extra elements outside the root, which the reader itself would skip.
constexpr unsigned kParseOptions =
    (pugi::parse_default | pugi::parse_fragment) & ~pugi::parse_eol & ~pugi::parse_wconv_attribute;

}  // namespace

TreeReading readThroughTree(char* buffer, size_t size) {
    TreeReading r;
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer_inplace(buffer, size, kParseOptions, pugi::encoding_utf8);
    if (!result) {
        r.errorOffset = static_cast<size_t>(result.offset);
        r.reason = result.description();
        return r;
    }
    // Exactly one root element, and nothing but white space, comments and declarations
    // around it.
    pugi::xml_node root;
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            r.errorOffset = static_cast<size_t>(c.offset_debug());
            r.reason = "Text outside the root element";
            r.skipBlanks = true;
            return r;
        }
        if (c.type() != pugi::node_element) continue;
        if (root) {
            r.errorOffset = static_cast<size_t>(c.offset_debug());
            r.reason = "More than one root element";
            return r;
        }
        root = c;
    }
    if (!root) {
        r.errorOffset = size;
        r.reason = "No document element found";
        return r;
    }
    r.pages = std::make_shared<PageList>();
    for (pugi::xml_node page : root.children("page")) r.pages->push_back(std::make_shared<PageData>(page));
    return r;
}

// ---------------------------------------------------------------------------------------
// The direct reader. It follows the tree reader's parser (pugixml with kParseOptions) rule
// for rule on what it accepts, and declines the rest: unusual names, DOCTYPE, NUL bytes,
// the character reference to NUL, and page fields that hold more than text (the tree
// reader prints those as markup). Declining is always safe, so when in doubt it declines.

namespace {

using Byte = unsigned char;

struct Declined {};

[[noreturn]] void decline() {
    throw Declined{};
}

// The parser's character classes, for ASCII; every byte from 0x80 up belongs to names
// there, which the direct reader declines.
enum : uint8_t { kSpace = 1, kNameStart = 2, kName = 4 };

constexpr auto kClass = [] {
    struct Table {
        uint8_t c[256] = {};
    } t;
    for (int c : {' ', '\t', '\r', '\n'}) t.c[c] = kSpace;
    for (int c = 'a'; c <= 'z'; ++c) t.c[c] = kNameStart | kName;
    for (int c = 'A'; c <= 'Z'; ++c) t.c[c] = kNameStart | kName;
    for (int c : {'_', ':'}) t.c[c] = kNameStart | kName;
    for (int c = '0'; c <= '9'; ++c) t.c[c] = kName;
    for (int c : {'-', '.'}) t.c[c] = kName;
    return t;
}();

inline uint8_t classOf(unsigned char c) {
    return kClass.c[c];
}

inline uint8_t classOf(char16_t c) {
    return c < 0x80 ? kClass.c[c] : 0;
}

template <class Char>
inline bool isSpace(Char c) {
    return classOf(c) & kSpace;
}

// Finding the next byte of interest is most of the work outside text. With AVX-512 it takes
// 64 bytes at a time, masked loads taking the end of the text as it is; SSE2 otherwise.
#if defined(__x86_64__) || defined(__i386__)
#define CONTENTS_FIND_AVX512 1

// Read once at start-up (a function-local static would cost a guard check on every
// call, and these are called for every short text).
const bool kHaveAvx512 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2");
}();

inline bool haveAvx512() {
    return kHaveAvx512;
}

__attribute__((target("avx512f,avx512bw,bmi,bmi2"))) const Byte* findAvx512(const Byte* p, const Byte* end, Byte a,
                                                                            Byte b, Byte c) {
    const __m512i va = _mm512_set1_epi8(static_cast<char>(a)), vb = _mm512_set1_epi8(static_cast<char>(b)),
                  vc = _mm512_set1_epi8(static_cast<char>(c));
    for (; p < end; p += 64) {
        const size_t n = static_cast<size_t>(end - p);
        const __mmask64 in = n >= 64 ? ~0ull : _bzhi_u64(~0ull, static_cast<unsigned>(n));
        const __m512i x = _mm512_maskz_loadu_epi8(in, p);
        const uint64_t hits = _mm512_mask_cmpeq_epi8_mask(in, x, va) | _mm512_mask_cmpeq_epi8_mask(in, x, vb) |
                              _mm512_mask_cmpeq_epi8_mask(in, x, vc);
        if (hits) return p + _tzcnt_u64(hits);
    }
    return end;
}
#endif

// The first byte in [p, end) equal to a, b or c; end when there is none.
[[gnu::always_inline]] inline const Byte* findAny(const Byte* p, const Byte* end, Byte a, Byte b, Byte c) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a)), vb = _mm_set1_epi8(static_cast<char>(b)),
                  vc = _mm_set1_epi8(static_cast<char>(c));
#ifdef CONTENTS_FIND_AVX512
    // Most searches end within a few bytes: the first 16 are looked at here, in line.
    if (haveAvx512()) {
        if (end - p >= 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i m =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)), _mm_cmpeq_epi8(x, vc));
            const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(m));
            if (hits) return p + __builtin_ctz(hits);
            p += 16;
        }
        return findAvx512(p, end, a, b, c);
    }
#endif
    for (; end - p >= 16; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i m =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)), _mm_cmpeq_epi8(x, vc));
        const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(m));
        if (hits) return p + __builtin_ctz(hits);
    }
#endif
    for (; p < end; ++p)
        if (*p == a || *p == b || *p == c) return p;
    return end;
}

// The first byte in [p, end) equal to a or b; end when there is none.
inline const Byte* findEither(const Byte* p, const Byte* end, Byte a, Byte b) {
    return findAny(p, end, a, b, b);
}

// The same over UTF-16 text.
#ifdef CONTENTS_FIND_AVX512
__attribute__((target("avx512f,avx512bw,bmi,bmi2"))) const char16_t* findAvx512(const char16_t* p, const char16_t* end,
                                                                                char16_t a, char16_t b, char16_t c) {
    const __m512i va = _mm512_set1_epi16(static_cast<short>(a)), vb = _mm512_set1_epi16(static_cast<short>(b)),
                  vc = _mm512_set1_epi16(static_cast<short>(c));
    for (; p < end; p += 32) {
        const size_t n = static_cast<size_t>(end - p);
        const __mmask32 in = n >= 32 ? ~0u : _bzhi_u32(~0u, static_cast<unsigned>(n));
        const __m512i x = _mm512_maskz_loadu_epi16(in, p);
        const uint32_t hits = _mm512_mask_cmpeq_epi16_mask(in, x, va) | _mm512_mask_cmpeq_epi16_mask(in, x, vb) |
                              _mm512_mask_cmpeq_epi16_mask(in, x, vc);
        if (hits) return p + _tzcnt_u32(hits);
    }
    return end;
}
#endif

[[gnu::always_inline]] inline const char16_t* findAny(const char16_t* p, const char16_t* end, char16_t a, char16_t b,
                                                      char16_t c) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(static_cast<short>(a)), vb = _mm_set1_epi16(static_cast<short>(b)),
                  vc = _mm_set1_epi16(static_cast<short>(c));
#ifdef CONTENTS_FIND_AVX512
    if (haveAvx512()) {
        if (end - p >= 8) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i m =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, va), _mm_cmpeq_epi16(x, vb)), _mm_cmpeq_epi16(x, vc));
            const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(m));
            if (hits) return p + __builtin_ctz(hits) / 2;
            p += 8;
        }
        return findAvx512(p, end, a, b, c);
    }
#endif
    for (; end - p >= 8; p += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i m =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, va), _mm_cmpeq_epi16(x, vb)), _mm_cmpeq_epi16(x, vc));
        const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(m));
        if (hits) return p + __builtin_ctz(hits) / 2;
    }
#endif
    for (; p < end; ++p)
        if (*p == a || *p == b || *p == c) return p;
    return end;
}

inline const char16_t* findEither(const char16_t* p, const char16_t* end, char16_t a, char16_t b) {
    return findAny(p, end, a, b, b);
}

// Text as the UTF-8 path sees it: the file's bytes decode as they are.
inline size_t decodePiece(const Byte* p, size_t n, char16_t* out) {
    return rt::fromUtf8(std::string_view(reinterpret_cast<const char*>(p), n), out);
}

// Decoded text read as it would be through its UTF-8 form: units as they are, but for
// surrogates without their other half, which that form holds as U+FFFD.
inline size_t decodePiece(const char16_t* p, size_t n, char16_t* out) {
    auto surrogate = [](char16_t c) { return (c & 0xF800) == 0xD800; };
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi16(static_cast<short>(0xF800)), d800 = _mm_set1_epi16(static_cast<short>(0xD800));
    for (; i + 8 <= n; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(x, mask), d800))) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), x);
    }
#endif
    for (; i < n; ++i) {
        const char16_t c = p[i];
        if (!surrogate(c)) {
            out[i] = c;
        } else if (c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            out[i] = c;
            out[i + 1] = p[i + 1];
            ++i;
        } else {
            out[i] = 0xFFFD;
        }
    }
    return n;
}

// Objects made in blocks of N, each handed out as a shared_ptr that shares its block's
// count: thousands of links or pages cost a few allocations. A block lives while any of its
// objects is held; pages point to lists and lists to links and images, never back, so
// blocks keep no cycles alive.
template <class T, size_t N>
class Pool {
public:
    // `construct(where)` builds one T at `where` and returns it.
    template <class Construct>
    std::shared_ptr<T> make(Construct&& construct) {
        if (!block_ || block_->count == N) block_ = std::make_shared<Block>();
        T* made = construct(static_cast<void*>(block_->storage + block_->count * sizeof(T)));
        ++block_->count;
        return std::shared_ptr<T>(block_, made);
    }

    std::shared_ptr<T> make() {
        return make([](void* where) { return ::new (where) T(); });
    }

private:
    struct Block {
        size_t count = 0;
        alignas(T) unsigned char storage[N * sizeof(T)];
        Block() {}
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        ~Block() {
            for (size_t i = count; i-- > 0;) std::launder(reinterpret_cast<T*>(storage + i * sizeof(T)))->~T();
        }
    };
    std::shared_ptr<Block> block_;
};

template <class Char>
struct Name {
    const Char* at = nullptr;
    size_t size = 0;

    template <size_t K>
    bool is(const char (&literal)[K]) const {
        if (size != K - 1) return false;
        if constexpr (sizeof(Char) == 1) return std::memcmp(at, literal, K - 1) == 0;
        for (size_t i = 0; i < K - 1; ++i)
            if (at[i] != static_cast<unsigned char>(literal[i])) return false;
        return true;
    }
};

constexpr int kMaxDepth = 256;

}  // namespace

template <class Char>
class DirectReader {
public:
    DirectReader(const Char* text, size_t size) : p_(text), end_(text + size) {}

    std::shared_ptr<PageList> read() {
        out_ = std::make_shared<PageList>();
        bool rootSeen = false;
        for (;;) {
            skipSpace();
            if (p_ == end_) break;
            if (*p_ != '<') decline();  // text outside the root
            ++p_;
            if (peek() == '?') {
                ++p_;
                skipInstruction();
            } else if (peek() == '!') {
                ++p_;
                if (!skipComment()) decline();  // DOCTYPE, or CDATA outside the root
            } else {
                if (rootSeen) decline();  // a second root, or an end tag
                rootSeen = true;
                const NameOf root = name();
                if (!attributes([](const NameOf&, const Char*, const Char*) {}))
                    content(root, 1, [&](const NameOf& child, int depth) {
                        if (child.is("page"))
                            page(child, depth);
                        else
                            skipElement(child, depth);
                    });
            }
        }
        if (!rootSeen) decline();
        return std::move(out_);
    }

private:
    using NameOf = Name<Char>;

    Char peek(size_t k = 0) const { return k < static_cast<size_t>(end_ - p_) ? p_[k] : 0; }

    void skipSpace() {
        while (p_ < end_ && isSpace(*p_)) ++p_;
    }

    // At a name: reads it.
    NameOf name() {
        const Char* start = p_;
        if (p_ == end_ || !(classOf(*p_) & kNameStart)) decline();
        ++p_;
        while (p_ < end_ && (classOf(*p_) & kName)) ++p_;
        if (p_ < end_ && *p_ >= 0x80) decline();
        return {start, static_cast<size_t>(p_ - start)};
    }

    // After "<?": skips a processing instruction or the XML declaration.
    void skipInstruction() {
        name();
        for (;;) {
            p_ = findEither(p_, end_, '?', 0);
            if (p_ == end_ || *p_ == 0) decline();
            if (peek(1) == '>') break;
            ++p_;
        }
        p_ += 2;
    }

    // After "<!": skips a comment and says so; false (p_ unmoved) for anything else.
    bool skipComment() {
        if (peek() != '-' || peek(1) != '-') return false;
        p_ += 2;
        for (;;) {
            p_ = findEither(p_, end_, '-', 0);
            if (p_ == end_ || *p_ == 0) decline();
            if (peek(1) == '-' && peek(2) == '>') break;
            ++p_;
        }
        p_ += 3;
        return true;
    }

    // After "<!": skips CDATA and says so; false (p_ unmoved) for anything else.
    bool skipCdata() {
        if (end_ - p_ < 7 || !NameOf{p_, 7}.is("[CDATA[")) return false;
        p_ += 7;
        for (;;) {
            p_ = findEither(p_, end_, ']', 0);
            if (p_ == end_ || *p_ == 0) decline();
            if (peek(1) == ']' && peek(2) == '>') break;
            ++p_;
        }
        p_ += 3;
        return true;
    }

    // After an element's name: its attributes, each given to `attribute(name, value,
    // valueEnd)` with the value as written, up to '>' (false) or "/>" (true: no content).
    template <class Attribute>
    bool attributes(Attribute&& attribute) {
        if (p_ == end_) decline();
        if (!isSpace(*p_)) {
            if (*p_ == '>') {
                ++p_;
                return false;
            }
            if (*p_ == '/' && peek(1) == '>') {
                p_ += 2;
                return true;
            }
            decline();
        }
        for (;;) {
            skipSpace();
            if (p_ == end_) decline();
            if (*p_ == '>') {
                ++p_;
                return false;
            }
            if (*p_ == '/') {
                if (peek(1) != '>') decline();
                p_ += 2;
                return true;
            }
            const NameOf n = name();
            skipSpace();
            if (peek() != '=') decline();
            ++p_;
            skipSpace();
            const Char quote = peek();
            if (quote != '"' && quote != '\'') decline();
            ++p_;
            // No reference holds a quote: the first one ends the value.
            const Char* valueEnd = findEither(p_, end_, quote, 0);
            if (valueEnd == end_ || *valueEnd == 0) decline();
            attribute(n, p_, valueEnd);
            p_ = valueEnd + 1;
            // The parser refuses a name right after the value.
            if (p_ < end_ && ((classOf(*p_) & kNameStart) || *p_ >= 0x80)) decline();
        }
    }

    // After "</": the end tag of `self`.
    void endTag(const NameOf& self) {
        if (static_cast<size_t>(end_ - p_) < self.size || std::memcmp(p_, self.at, self.size * sizeof(Char)) != 0)
            decline();
        p_ += self.size;
        skipSpace();
        if (p_ == end_ || *p_ != '>') decline();
        ++p_;
    }

    // After the start tag of `self` (not an empty one): everything up to and including its
    // end tag. Text, comments, processing instructions and CDATA are skipped; each child
    // element goes to `child(name, depth)` just after its name, to be read through its end.
    template <class Child>
    void content(const NameOf& self, int depth, Child&& child) {
        if (depth > kMaxDepth) decline();
        for (;;) {
            p_ = findEither(p_, end_, '<', 0);
            if (p_ == end_ || *p_ == 0) decline();
            ++p_;
            const Char c = peek();
            if (c == '/') {
                ++p_;
                endTag(self);
                return;
            }
            if (c == '!') {
                ++p_;
                if (!skipComment() && !skipCdata()) decline();
            } else if (c == '?') {
                ++p_;
                skipInstruction();
            } else {
                const NameOf n = name();
                child(n, depth + 1);
            }
        }
    }

    // Just after the name of an element the pages do not read.
    void skipElement(const NameOf& self, int depth) {
        if (!attributes([](const NameOf&, const Char*, const Char*) {}))
            content(self, depth, [&](const NameOf& child, int d) { skipElement(child, d); });
    }

    // At '&': appends what the parser makes of the reference to `out` and returns where the
    // text goes on. What is not a reference it knows stays as written, up to where it
    // stopped looking.
    const Char* reference(const Char* s, std::string& out) {
        auto at = [&](const Char* q) -> Char { return q < end_ ? *q : 0; };
        // Only ASCII is ever kept this way.
        auto asWritten = [&](const Char* upTo) {
            for (const Char* q = s; q < upTo; ++q) out += static_cast<char>(*q);
            return upTo;
        };
        auto decoded = [&](char c, const Char* next) {
            out += c;
            return next;
        };
        const Char* t = s + 1;
        switch (at(t)) {
            case '#': {
                uint32_t code = 0;  // wraps around as the parser's does
                if (at(t + 1) == 'x') {
                    t += 2;
                    Char ch = at(t);
                    if (ch == ';') return asWritten(t);
                    for (;;) {
                        if (static_cast<unsigned>(ch - '0') <= 9)
                            code = 16 * code + (ch - '0');
                        else if (static_cast<unsigned>((ch | ' ') - 'a') <= 5)
                            code = 16 * code + ((ch | ' ') - 'a' + 10);
                        else if (ch == ';')
                            break;
                        else
                            return asWritten(t);
                        ch = at(++t);
                    }
                } else {
                    Char ch = at(++t);
                    if (ch == ';') return asWritten(t);
                    for (;;) {
                        if (static_cast<unsigned>(ch - '0') <= 9)
                            code = 10 * code + (ch - '0');
                        else if (ch == ';')
                            break;
                        else
                            return asWritten(t);
                        ch = at(++t);
                    }
                }
                // The parser's text ends at a NUL.
                if (code == 0) decline();
                appendUtf8(out, code);
                return t + 1;
            }
            case 'a':
                ++t;
                if (at(t) == 'm') {
                    if (at(++t) == 'p' && at(++t) == ';') return decoded('&', t + 1);
                } else if (at(t) == 'p') {
                    if (at(++t) == 'o' && at(++t) == 's' && at(++t) == ';') return decoded('\'', t + 1);
                }
                return asWritten(t);
            case 'g':
                if (at(++t) == 't' && at(++t) == ';') return decoded('>', t + 1);
                return asWritten(t);
            case 'l':
                if (at(++t) == 't' && at(++t) == ';') return decoded('<', t + 1);
                return asWritten(t);
            case 'q':
                if (at(++t) == 'u' && at(++t) == 'o' && at(++t) == 't' && at(++t) == ';') return decoded('"', t + 1);
                return asWritten(t);
            default:
                return asWritten(t);
        }
    }

    // A code point as the parser writes it: one to four bytes by its size alone, whatever
    // it is (beyond U+10FFFF the lead byte keeps only its low eight bits).
    static void appendUtf8(std::string& out, uint32_t c) {
        auto byte = [&](uint32_t b) { out += static_cast<char>(static_cast<uint8_t>(b)); };
        if (c < 0x80) {
            byte(c);
        } else if (c < 0x800) {
            byte(0xC0 | (c >> 6));
            byte(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            byte(0xE0 | (c >> 12));
            byte(0x80 | ((c >> 6) & 0x3F));
            byte(0x80 | (c & 0x3F));
        } else {
            byte(0xF0 | (c >> 18));
            byte(0x80 | ((c >> 12) & 0x3F));
            byte(0x80 | ((c >> 6) & 0x3F));
            byte(0x80 | (c & 0x3F));
        }
    }

    // Room for `more` units after the first `used` of the text buffer.
    char16_t* room(size_t used, size_t more) {
        if (used + more > units_.size()) units_.resize(std::max(used + more, 2 * units_.size()));
        return units_.data() + used;
    }

    // The UTF-16 of [from, to) with its references decoded, in units_; returns its length.
    // Decoding the pieces between references one by one gives what decoding the whole
    // would: what a reference writes starts a character and is one or more whole ones (or
    // the parser's own bytes for numbers beyond Unicode, which decode alone the same way),
    // and a surrogate pair never spans a reference.
    size_t decodeText(const Char* from, const Char* to) {
        size_t used = 0;
        for (;;) {
            const Char* amp = findEither(from, to, '&', '&');
            const size_t n = static_cast<size_t>(amp - from);
            used += decodePiece(from, n, room(used, n));
            if (amp == to) return used;
            reference_.clear();
            from = reference(amp, reference_);
            used += rt::fromUtf8(reference_, room(used, reference_.size()));
        }
    }

    // Texts are written into their fields in place.
    void text(const Char* from, const Char* to, rt::String& into) { into.assign(units_.data(), decodeText(from, to)); }

    // After the start tag of a page field (not an empty one): its text through the end tag,
    // trimmed. Only text with references is read here; anything else in a field (comments,
    // CDATA, elements) is left to the tree reader, which joins the pieces or prints markup.
    void fieldText(const NameOf& self, rt::String& into) {
        size_t e = 0;
        for (;;) {
            const Char* stop = findAny(p_, end_, '<', '&', 0);
            if (stop == end_ || *stop == 0) decline();
            const size_t n = static_cast<size_t>(stop - p_);
            e += decodePiece(p_, n, room(e, n));
            p_ = stop;
            if (*p_ == '<') break;
            reference_.clear();
            p_ = reference(p_, reference_);
            e += rt::fromUtf8(reference_, room(e, reference_.size()));
        }
        size_t b = 0;
        auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
        while (b < e && blank(units_[b])) ++b;
        while (e > b && blank(units_[e - 1])) --e;
        ++p_;
        if (peek() != '/') decline();
        ++p_;
        endTag(self);
        into.assign(units_.data() + b, e - b);
    }

    // Just after a page's name.
    void page(const NameOf& self, int depth) {
        std::shared_ptr<PageData> made =
            pages_.make([](void* where) { return ::new (where) PageData(PageData::Blank{}); });
        PageData& page = *made;
        bool idSeen = false;
        const bool empty = attributes([&](const NameOf& n, const Char* v, const Char* vEnd) {
            if (!idSeen && n.is("id")) {
                idSeen = true;
                text(v, vEnd, page.id);
            }
        });
        page.links1 = linkLists_.make();
        page.links2 = linkLists_.make();
        page.images = imageLists_.make();
        out_->push_back(std::move(made));
        if (empty) return;

        int linksSeen = 0;
        bool imagesSeen = false;
        bool fieldSeen[5] = {};
        rt::String* const fields[5] = {&page.musicURL, &page.type, &page.title, &page.imageTarget, &page.content};
        content(self, depth, [&](const NameOf& child, int d) {
            if (child.is("links")) {
                if (linksSeen < 2)
                    links(child, d, linksSeen == 0 ? *page.links1 : *page.links2);
                else
                    skipElement(child, d);
                ++linksSeen;
                return;
            }
            if (child.is("images")) {
                if (!imagesSeen)
                    images(child, d, *page.images);
                else
                    skipElement(child, d);
                imagesSeen = true;
                return;
            }
            int f = child.is("music")     ? 0
                    : child.is("type")    ? 1
                    : child.is("title")   ? 2
                    : child.is("image")   ? 3
                    : child.is("content") ? 4
                                          : -1;
            if (f < 0) {
                skipElement(child, d);
                return;
            }
            // A field named twice is printed as markup by the tree reader.
            if (fieldSeen[f]) decline();
            fieldSeen[f] = true;
            if (!attributes([](const NameOf&, const Char*, const Char*) {})) fieldText(child, *fields[f]);
        });
    }

    // Just after the name of a page's `links` element that the page reads.
    // The items of a list are gathered first and the list made at its size: growing it would
    // free blocks on the way, and glibc merges small freed blocks at the next large request.
    void links(const NameOf& self, int depth, LinkList& into) {
        if (attributes([](const NameOf&, const Char*, const Char*) {})) return;
        LinkList& gathered = gatheredLinks_;
        gathered.clear();
        content(self, depth, [&](const NameOf& child, int d) {
            if (!child.is("link")) {
                skipElement(child, d);
                return;
            }
            std::shared_ptr<LinkData> link = links_.make();
            link->name.emplace();
            link->id.emplace();
            link->iconURL.emplace();
            bool seen[4] = {};
            const Char* level = nullptr;
            const Char* levelEnd = nullptr;
            const bool empty = attributes([&](const NameOf& n, const Char* v, const Char* vEnd) {
                int a = n.is("name") ? 0 : n.is("id") ? 1 : n.is("icon") ? 2 : n.is("level") ? 3 : -1;
                if (a < 0 || seen[a]) return;
                seen[a] = true;
                if (a == 3) {
                    level = v;
                    levelEnd = vEnd;
                    return;
                }
                std::optional<rt::String>& field = a == 0 ? link->name : a == 1 ? link->id : link->iconURL;
                text(v, vEnd, *field);
            });
            link->level = levelOf(level, levelEnd);
            gathered.push_back(std::move(link));
            if (!empty) content(child, d, [&](const NameOf& grandchild, int dd) { skipElement(grandchild, dd); });
        });
        into.assign(std::make_move_iterator(gathered.begin()), std::make_move_iterator(gathered.end()));
    }

    // A link's level from its attribute (null when there is none). Up to nine decimal digits,
    // the usual form, are a number as they stand.
    int32_t levelOf(const Char* from, const Char* to) {
        if (from && from < to && to - from <= 9) {
            int32_t value = 0;
            const Char* q = from;
            for (; q < to && *q >= '0' && *q <= '9'; ++q) value = 10 * value + (*q - '0');
            if (q == to) return value;
        }
        rt::String levelText;
        if (from) text(from, to, levelText);
        return LinkData::levelFromText(levelText);
    }

    // Just after the name of the page's first `images` element.
    void images(const NameOf& self, int depth, ImageList& into) {
        if (attributes([](const NameOf&, const Char*, const Char*) {})) return;
        ImageList& gathered = gatheredImages_;
        gathered.clear();
        content(self, depth, [&](const NameOf& child, int d) {
            if (!child.is("img")) {
                skipElement(child, d);
                return;
            }
            std::shared_ptr<ImageData> image =
                images_.make([](void* where) { return ::new (where) ImageData(pugi::xml_node()); });
            bool seen = false;
            const bool empty = attributes([&](const NameOf& n, const Char* v, const Char* vEnd) {
                if (seen || !n.is("targ")) return;
                seen = true;
                text(v, vEnd, image->targURL);
            });
            gathered.push_back(std::move(image));
            if (!empty) content(child, d, [&](const NameOf& grandchild, int dd) { skipElement(grandchild, dd); });
        });
        into.assign(std::make_move_iterator(gathered.begin()), std::make_move_iterator(gathered.end()));
    }

    const Char* p_;
    const Char* const end_;
    std::vector<char16_t> units_ = std::vector<char16_t>(4096);  // decoded text
    std::string reference_;                                      // a decoded reference
    LinkList gatheredLinks_;
    ImageList gatheredImages_;
    std::shared_ptr<PageList> out_;
    Pool<LinkData, 128> links_;
    Pool<ImageData, 128> images_;
    Pool<LinkList, 256> linkLists_;
    Pool<ImageList, 256> imageLists_;
    Pool<PageData, 64> pages_;
};

std::shared_ptr<PageList> readDirectly(std::string_view utf8) {
    try {
        return DirectReader<Byte>(reinterpret_cast<const Byte*>(utf8.data()), utf8.size()).read();
    } catch (const Declined&) {
        return nullptr;
    }
}

std::shared_ptr<PageList> readDirectly(std::u16string_view text) {
    try {
        return DirectReader<char16_t>(text.data(), text.size()).read();
    } catch (const Declined&) {
        return nullptr;
    }
}

}  // namespace contents
