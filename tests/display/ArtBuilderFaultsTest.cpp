// Art that the builder cannot make in full: an image that names a folder, and an instance
// whose constructor throws after it has joined its parent.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/art/ArtFile.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"
#include "platform/display/ArtBuilder.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Create.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"

namespace {

struct Boom : rt::MovieClip {
    Boom() : rt::MovieClip(u"Boom") { throw rt::TypeError("boom"); }
};

void useArt(const char* text) {
    std::string err;
    auto art = rt::ArtFile::parse(text, &err);
    ASSERT_TRUE(art) << err;
    rt::ArtBuilder::setLibrary(art->library);
}

}  // namespace

TEST(ArtBuilderFaults, AnImageThatNamesAFolderIsLeftOutWithADiagnostic) {
    const auto folder = std::filesystem::temp_directory_path();
    rt::Runtime::setBookDir(folder);
    for (const rt::String& name : {rt::String(), rt::String(u".")}) {
        rt::TraceCapture cap;
        EXPECT_EQ(rt::ArtBuilder::artBitmap(name), nullptr);
        EXPECT_TRUE(cap.hasWarningContaining("cannot read art image")) << rt::toUtf8(name);
    }
    // Built from art, such a bitmap child is there, without pixels.
    useArt("<art document='A'><symbol name='A'><bitmap name='b' file=''/></symbol></art>");
    rt::TraceCapture cap;
    auto clip = rt::ArtBuilder::instantiate(u"A", nullptr, 0, u"a", nullptr);
    auto* a = dynamic_cast<rt::DisplayObjectContainer*>(clip.get());
    ASSERT_NE(a, nullptr);
    auto* b = dynamic_cast<rt::Bitmap*>(a->getChildByName(u"b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bitmapData(), nullptr);
}

TEST(ArtBuilderFaults, AnInstanceWhoseConstructorThrowsLeavesItsParent) {
    useArt("<art document='A'><symbol name='A'/><symbol name='B' class='Boom'/></art>");
    rt::ArtBuilder::registerClass(u"Boom", [] { return rt::make<Boom>(); });
    auto parent = rt::make<rt::Sprite>();
    auto keep = rt::make<rt::Sprite>();
    parent->addChild(keep);
    const size_t live = rt::DisplayObject::liveCount();
    EXPECT_THROW(rt::ArtBuilder::instantiate(u"B", parent.get(), 1, u"b", nullptr), rt::TypeError);
    // The failed instance joined the parent while it was being made; it is gone again, and
    // the parent lists only what it had.
    EXPECT_EQ(parent->numChildren(), 1);
    EXPECT_EQ(parent->getChildAt(0), keep.get());
    EXPECT_EQ(parent->getChildByName(u"b"), nullptr);
    EXPECT_EQ(rt::DisplayObject::liveCount(), live);
}
