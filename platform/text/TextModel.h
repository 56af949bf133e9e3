#pragma once
// The characters of a field with their formats, kept as runs over an interned table of
// formats. Replacing the whole text by plain text reuses the storage it already has, so a
// field that is set again and again allocates nothing once it has grown.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/String.h"
#include "platform/text/CharFormat.h"

namespace rt {

class TextModel {
public:
    struct Run {
        uint32_t length;
        uint32_t format;  // index into formats()
    };

    const String& text() const { return text_; }
    size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    const std::vector<Run>& runs() const { return runs_; }
    const CharFormat& format(uint32_t id) const { return formats_[id]; }
    size_t formatCount() const { return formats_.size(); }
    // Changes when format ids are renumbered (never when one is only added).
    uint64_t formatEpoch() const { return epoch_; }

    // Format of the character at i (i within the text).
    const CharFormat& formatAt(size_t i) const;

    void clear();
    void assign(std::u16string_view s, const CharFormat& f);
    // Appending builds a text piece by piece: call evenParagraphs() when it is complete.
    void append(std::u16string_view s, const CharFormat& f);
    void append(const TextModel& other);
    // Replaces [begin, end) by piece; indexes are clamped to the text.
    void replace(size_t begin, size_t end, const TextModel& piece);
    // The characters [begin, end) with their formats.
    TextModel slice(size_t begin, size_t end) const;
    // Applies the properties f holds to [begin, end); alignment and leading to whole paragraphs.
    void applyFormat(size_t begin, size_t end, const TextFormat& f);
    // The properties that all of [begin, end) share (an empty range: those of fallback).
    TextFormat commonFormat(size_t begin, size_t end, const CharFormat& fallback) const;
    // Gives each paragraph the alignment and leading of its first character.
    void evenParagraphs();

    static bool isBreak(char16_t c) { return c == u'\n' || c == u'\r'; }

private:
    uint32_t intern(const CharFormat& f);
    void pushRun(uint32_t length, uint32_t format);
    void compactFormats();

    String text_;
    std::vector<Run> runs_;
    std::vector<CharFormat> formats_;
    uint32_t lastInterned_ = UINT32_MAX;
    uint64_t epoch_ = 0;
};

}  // namespace rt
