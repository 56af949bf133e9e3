// The test program's entry point. Every test starts from a clean process state, so that the
// suite passes in one process in any order (--gtest_shuffle) and never relies on ctest's
// process per test:
//  - after each test, the application's statics and then the runtime are reset
//    (Vorel::resetStatics, rt::Runtime::reset; a class with statics registers its reset in
//    one of those two lists, see tests/README.md);
//  - the key-value store lives in a folder of this run, emptied after each test, never in the
//    user's data folder;
//  - death tests run in a fresh copy of the program ("threadsafe" style), since a fork of a
//    process whose worker threads are running cannot safely exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "Vorel.h"
#include "platform/core/Runtime.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "tests/TempFolder.h"

namespace {

class ResetBetweenTests : public ::testing::EmptyTestEventListener {
public:
    explicit ResetBetweenTests(std::filesystem::path dataHome) : dataHome_(std::move(dataHome)) {}

    void OnTestEnd(const ::testing::TestInfo&) override {
        Vorel::resetStatics();
        rt::Runtime::reset();
        // Whatever the test made is gone by now, unless a static still holds it: that static
        // needs a reset. Only the test that leaves more behind is failed (this listener's
        // OnTestEnd runs before the result is printed).
        const size_t objects = rt::DisplayObject::liveCount();
        const size_t bitmaps = rt::BitmapData::liveCount();
        if (objects > objects_ || bitmaps > bitmaps_)
            ADD_FAILURE() << "display objects and bitmaps' pixels outlive the test (" << objects << " and " << bitmaps
                          << ", before it " << objects_ << " and " << bitmaps_
                          << "): a static holds them and is not reset (see tests/README.md)";
        objects_ = objects;
        bitmaps_ = bitmaps;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dataHome_, ec))
            std::filesystem::remove_all(entry.path(), ec);
    }

private:
    std::filesystem::path dataHome_;
    size_t objects_ = 0;
    size_t bitmaps_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::InitGoogleTest(&argc, argv);
    // A folder of this run, removed when the program ends (a death test's child ends by exit,
    // which removes it too).
    static testsupport::TempFolder dataHome("vorel-tests");
    setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenTests(dataHome.path()));
    return RUN_ALL_TESTS();
}
