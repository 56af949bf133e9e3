#pragma once
// The one line that each way of reading a content file gives for a refused file (its bytes, its
// decoded text, and the load's reading of the bytes in place); the three must agree.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "contents/Contents.h"
#include "platform/core/Errors.h"
#include "platform/core/String.h"
#include "platform/core/Trace.h"

namespace contentstest {

inline std::string refusalOf(const std::string& bytes) {
    using contents::Contents;
    auto told = [&](auto&& read) {
        rt::TraceCapture cap;
        EXPECT_THROW(read(), rt::TypeError);
        return cap.warnings();
    };
    const auto fromView = told([&] { return Contents::parsePages(std::string_view(bytes), "f.xml"); });
    const auto fromText = told([&] { return Contents::parsePages(rt::fromUtf8(bytes), "f.xml"); });
    std::string rewritten = bytes;
    const auto inPlace = told([&] { return Contents::parsePages(rewritten, rt::fromUtf8(bytes), "f.xml"); });
    EXPECT_EQ(fromText, fromView);
    EXPECT_EQ(inPlace, fromView);
    return fromView.size() == 1 ? fromView[0] : std::string();
}

}  // namespace contentstest
