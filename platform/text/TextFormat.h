#pragma once
// A set of character and paragraph properties. Every property may be absent: a format read
// from a range holds only what the whole range agrees on (a mixed size reads as no size), and
// a format applied to a range changes only the properties it holds.
#include <cstdint>
#include <optional>

#include "platform/core/String.h"
#include "platform/text/TextFormatAlign.h"

namespace rt {

class TextFormat {
public:
    TextFormat() = default;
    explicit TextFormat(std::optional<String> font_, std::optional<double> size_ = std::nullopt,
                        std::optional<uint32_t> color_ = std::nullopt, std::optional<bool> bold_ = std::nullopt,
                        std::optional<bool> italic_ = std::nullopt, std::optional<bool> underline_ = std::nullopt,
                        std::optional<String> align_ = std::nullopt, std::optional<double> leading_ = std::nullopt)
        : font(std::move(font_)),
          size(size_),
          color(color_),
          bold(bold_),
          italic(italic_),
          underline(underline_),
          align(std::move(align_)),
          leading(leading_) {}

    std::optional<String> font;
    std::optional<double> size;     // pixels (a point is a pixel on the stage)
    std::optional<uint32_t> color;  // 0xRRGGBB
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<String> align;    // TextFormatAlign values
    std::optional<double> leading;  // extra pixels between lines

    bool operator==(const TextFormat&) const = default;
};

}  // namespace rt
