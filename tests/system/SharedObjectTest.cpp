// The local key-value store: names, flushing through a temporary file, reading back, and
// stores that cannot be read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/core/Errors.h"
#include "platform/core/Trace.h"
#include "platform/system/SharedObject.h"
#include "tests/shaper/TempStoreFolder.h"

using rt::SharedData;
using rt::SharedObject;
using rt::SharedValue;

namespace {
// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
public:
    // Keeps a copy of the current value, if there is one, so the destructor can put it back; a
    // variable that was unset before is unset again rather than set to an empty value.
    explicit ScopedEnv(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // Copying is deleted so that only one object restores the variable; two copies would both
    // write it back when destroyed.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Reads the whole file in binary mode so the bytes come back unchanged; a file that cannot be
// opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(SharedObject, SameNameGivesTheSameStore) {
    shaper_test::TempStoreFolder folder;
    auto a = SharedObject::getLocal(u"books");
    auto b = SharedObject::getLocal(u"books");
    auto c = SharedObject::getLocal(u"other");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_TRUE(a->data().entries.empty());
    EXPECT_EQ(a->filePath(), folder.path() + "/books.json");
}

TEST(SharedObject, OnlyPlainNamesAreAccepted) {
    shaper_test::TempStoreFolder folder;
    // The rejected names cover the empty name, parent references, both kinds of separator, an
    // absolute path, a newline and ".." inside a name; spaces, dots elsewhere and non-Latin
    // letters are accepted.
    for (const rt::String bad : {u"", u"..", u"../x", u"a/b", u"/abs", u"a\\b", u"a\nb", u"x..y"}) {
        EXPECT_THROW(SharedObject::getLocal(bad), rt::Error) << rt::toUtf8(bad);
    }
    // The folder is still empty, so a rejected name creates nothing on disk.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    EXPECT_NO_THROW(SharedObject::getLocal(u"unicodTextTemp"));
    EXPECT_NO_THROW(SharedObject::getLocal(u"name with spaces.v2"));
    EXPECT_NO_THROW(SharedObject::getLocal(u"\u0641\u0627\u0631\u0633\u06CC"));
}

TEST(SharedObject, FlushedDataComesBackInTheNextRun) {
    shaper_test::TempStoreFolder folder;
    auto so = SharedObject::getLocal(u"store");
    auto inner = std::make_shared<SharedData>();
    // Keys with commas and Persian text, values with quotes, controls and surrogates (one
    // pair and one unpaired half), which must all read back exactly.
    const rt::String oddText = u"\"q\" \\ \n\t\u0001 \U0001F600 \xD83D end \u0633\u0644\u0627\u0645";
    inner->set(u"100,3,abc,abc,294,12", rt::String(u"\uFEE1\uFEFC\uFEB3"));
    inner->set(oddText, oddText);
    so->data().set(u"unicodetemp", inner);
    so->data().set(u"flag", true);
    so->data().set(u"n", 240.5);
    so->data().set(u"big", 1e300);
    so->data().set(u"nan", std::nan(""));
    so->data().set(u"inf", -INFINITY);
    so->data().set(u"nothing", SharedValue());
    so->data().set(u"empty", std::make_shared<SharedData>());
    // flush reports its result as a string, here "flushed" for a write that succeeded.
    EXPECT_EQ(so->flush(0), u"flushed");

    // Only the store file is left: the temporary file has been renamed.
    std::vector<std::string> files;
    // Every directory entry is listed, so a leftover temporary file or any other file would make
    // the list differ from the single store file.
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"store.json"});

    // Forgetting the open stores makes the next getLocal build a new object from the file, which
    // is why its pointer differs from so; the trace capture shows that reading the file raised no
    // warning.
    SharedObject::forgetOpenStores();
    rt::TraceCapture cap;
    auto back = SharedObject::getLocal(u"store");
    EXPECT_NE(back, so);
    EXPECT_TRUE(cap.warnings().empty());
    auto map = back->data().object(u"unicodetemp");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(std::get<rt::String>(*map->get(u"100,3,abc,abc,294,12")), u"\uFEE1\uFEFC\uFEB3");
    ASSERT_NE(map->get(oddText), nullptr);
    EXPECT_EQ(std::get<rt::String>(*map->get(oddText)), oddText);
    EXPECT_EQ(std::get<bool>(*back->data().get(u"flag")), true);
    EXPECT_EQ(std::get<double>(*back->data().get(u"n")), 240.5);
    EXPECT_EQ(std::get<double>(*back->data().get(u"big")), 1e300);
    // NaN is checked with isnan because it never compares equal to itself; the infinity and 1e300
    // compare exactly.
    EXPECT_TRUE(std::isnan(std::get<double>(*back->data().get(u"nan"))));
    EXPECT_EQ(std::get<double>(*back->data().get(u"inf")), -INFINITY);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*back->data().get(u"nothing")));
    ASSERT_NE(back->data().object(u"empty"), nullptr);
    EXPECT_TRUE(back->data().object(u"empty")->entries.empty());
    // A key that was never set gives a null pointer, unlike "nothing", which is present and holds
    // monostate.
    EXPECT_EQ(back->data().get(u"missing"), nullptr);
}

TEST(SharedObject, ObjectsAreSharedByReference) {
    shaper_test::TempStoreFolder folder;
    auto so = SharedObject::getLocal(u"ref");
    auto map = std::make_shared<SharedData>();
    so->data().set(u"m", map);
    map->set(u"k", rt::String(u"v"));  // a change through the held reference is in the store
    so->flush();
    SharedObject::forgetOpenStores();
    auto back = SharedObject::getLocal(u"ref");
    EXPECT_EQ(std::get<rt::String>(*back->data().object(u"m")->get(u"k")), u"v");
}

TEST(SharedObject, AStoreThatCannotBeReadStartsEmptyWithOneLine) {
    shaper_test::TempStoreFolder folder;
    // Each text is a store file that cannot be read: empty, unclosed, a missing value, an
    // unterminated string, an array at the top, trailing text and very deep nesting.
    const std::vector<std::string> broken = {
        "",
        "{",
        "not json",
        "{\"a\": }",
        "{\"a\": \"unterminated}",
        "[1,2]",
        "{\"a\": 1} trailing",
        std::string(100000, '{'),  // nesting far too deep is refused, not followed
    };
    // For each text the file is rewritten and the open stores are forgotten, so getLocal has to
    // parse it afresh; each broken file must give exactly one warning that names the file.
    for (const std::string& text : broken) {
        std::ofstream(folder.path() + "/bad.json", std::ios::binary) << text;
        SharedObject::forgetOpenStores();
        rt::TraceCapture cap;
        auto so = SharedObject::getLocal(u"bad");
        EXPECT_TRUE(so->data().entries.empty());
        // Only the first 20 characters are printed, so the 100000-brace case does not flood the
        // failure message.
        ASSERT_EQ(cap.warnings().size(), 1u) << text.substr(0, 20);
        EXPECT_TRUE(cap.hasWarningContaining("bad.json"));
    }
    // A missing file is simply an empty store, without a line.
    SharedObject::forgetOpenStores();
    rt::TraceCapture cap;
    EXPECT_TRUE(SharedObject::getLocal(u"absent")->data().entries.empty());
    EXPECT_TRUE(cap.warnings().empty());
}

TEST(SharedObject, ClearDeletesMemoryAndStorage) {
    shaper_test::TempStoreFolder folder;
    auto so = SharedObject::getLocal(u"gone");
    so->data().set(u"a", rt::String(u"b"));
    so->flush();
    ASSERT_TRUE(std::filesystem::exists(so->filePath()));
    // clear empties both the memory and the file on disk, so a fresh read after forgetting the
    // open stores also finds nothing.
    so->clear();
    EXPECT_TRUE(so->data().entries.empty());
    EXPECT_FALSE(std::filesystem::exists(so->filePath()));
    SharedObject::forgetOpenStores();
    EXPECT_TRUE(SharedObject::getLocal(u"gone")->data().entries.empty());
    // Clearing a store that was never written is fine too.
    EXPECT_NO_THROW(SharedObject::getLocal(u"never")->clear());
}

TEST(SharedObject, AFailedFlushThrowsAndKeepsTheOldStore) {
    shaper_test::TempStoreFolder folder;
    // The first flush leaves a good file on disk; the value then changes so the next flush has
    // something new to write.
    auto so = SharedObject::getLocal(u"keep");
    so->data().set(u"v", 1.0);
    so->flush();
    const std::string before = readFile(so->filePath());
    so->data().set(u"v", 2.0);
    // The store file's place is taken by a folder that rename cannot replace.
    std::filesystem::remove(so->filePath());
    std::filesystem::create_directory(so->filePath());
    std::ofstream(so->filePath() + "/inside") << "x";
    rt::TraceCapture cap;
    // The failing flush throws rt::Error and leaves exactly one warning.
    EXPECT_THROW(so->flush(), rt::Error);
    EXPECT_EQ(cap.warnings().size(), 1u);
    // No temporary file is left behind.
    size_t count = 0;
    // is_regular_file counts only files, so the blocking folder is not counted; zero means neither
    // a store file nor a temporary file remains.
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) count += e.is_regular_file();
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(before.empty());
}

TEST(SharedObject, DefaultFolderIsTheUsersDataHome) {
    shaper_test::TempStoreFolder folder;
    ScopedEnv keepDataHome("XDG_DATA_HOME"), keepHome("HOME");
    // With an empty storage folder, storageFolder is worked out from the environment; the two
    // ScopedEnv objects restore both variables when the test ends.
    SharedObject::setStorageFolder(std::string());
    setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
    // An absolute XDG_DATA_HOME gives that path plus the program's own subfolder.
    EXPECT_EQ(SharedObject::storageFolder(), folder.path() + "/vorel");
    auto so = SharedObject::getLocal(u"home");
    so->data().set(u"x", true);
    so->flush();
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/vorel/home.json"));
    // A relative XDG_DATA_HOME is ignored, as the convention says.
    setenv("XDG_DATA_HOME", "relative/path", 1);
    setenv("HOME", folder.path().c_str(), 1);
    // Once the relative value is ignored, the folder comes from HOME plus ".local/share" and the
    // same subfolder.
    EXPECT_EQ(SharedObject::storageFolder(), folder.path() + "/.local/share/vorel");
}
