/*
 * Gives a gtest result for two TextModels, failing on the first text mismatch or the first index
 * whose format differs. Runs may be split differently as long as each character's format matches.
 */
#pragma once
// Compares two text models character by character, formats included.
#include <gtest/gtest.h>

#include "platform/text/TextModel.h"

inline ::testing::AssertionResult sameContent(const rt::TextModel& a, const rt::TextModel& b) {
    if (a.text() != b.text())
        return ::testing::AssertionFailure()
               << "text \"" << rt::toUtf8(a.text()) << "\" vs \"" << rt::toUtf8(b.text()) << "\"";
    for (size_t i = 0; i < a.length(); ++i)
        if (!(a.formatAt(i) == b.formatAt(i))) return ::testing::AssertionFailure() << "format differs at " << i;
    return ::testing::AssertionSuccess();
}
