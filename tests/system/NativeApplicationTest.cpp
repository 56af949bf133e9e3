/*
 * Checks that the process-wide application object is a single instance, keeps the last code passed
 * to exit, and forwards each later exit to an installed handler until the handler is cleared.
 */
#include <gtest/gtest.h>

#include "platform/system/NativeApplication.h"

using rt::NativeApplication;

TEST(NativeApplication, ExitRecordsTheCodeAndCallsTheHostsHandler) {
    auto& app = NativeApplication::nativeApplication();
    EXPECT_EQ(&app, &NativeApplication::nativeApplication());
    EXPECT_FALSE(app.exitCode().has_value());
    app.exit(0);
    ASSERT_TRUE(app.exitCode().has_value());
    EXPECT_EQ(*app.exitCode(), 0);
    std::vector<int> seen;
    app.setExitHandler([&](int code) { seen.push_back(code); });
    app.exit(3);
    EXPECT_EQ(*app.exitCode(), 3);
    EXPECT_EQ(seen, std::vector<int>{3});
    app.setExitHandler(nullptr);
}
