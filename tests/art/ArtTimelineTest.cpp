/*
 * Reads a small art file into a player and checks how its movie clips are built and stepped. SetUp
 * registers the two classes, hands the parsed art to the player, starts the document and finds the
 * panel by its child name. The tests then check construction order, frame stepping, child spans,
 * labels, tweening, looping and when frame scripts run, and that malformed art fails to parse with
 * a reason.
 */
#include <gtest/gtest.h>

#include "platform/art/ArtFile.h"
#include "platform/core/BookFile.h"
#include "platform/core/Trace.h"
#include "platform/display/ArtBuilder.h"
#include "platform/display/MovieClip.h"
#include "platform/player/Player.h"

namespace {

// Panel's labels mark frames 1 and 4; "title" spans all four frames and "late" only frames 3 and
// 4. The walker's shape tweens x from 0 at frame 1 to 40 at frame 5, 10 per frame.
const char* kTimelineArt = R"(<?xml version="1.0"?>
<art width="800" height="600" fps="10" document="Main">
  <symbol name="Main" class="TestDoc">
    <child name="panel" symbol="Panel" x="10" y="20"/>
    <child name="walker" symbol="Walker"/>
  </symbol>
  <symbol name="Panel" class="TestPanel" frames="4">
    <label name="closed" frame="1"/>
    <label name="open" frame="4"/>
    <rect x="0" y="0" width="200" height="100" fill="#336699"/>
    <child name="title" symbol="Blank" from="1" to="4"/>
    <shapes name="late" from="3" to="4"><rect width="5" height="5" fill="#ff0000"/></shapes>
  </symbol>
  <symbol name="Walker" frames="5">
    <shapes from="1" to="5" x="0" tween="true"><key frame="5" x="40"/><ellipse width="10" height="10"/></shapes>
  </symbol>
  <symbol name="Blank"/>
</art>)";

struct TestPanel : rt::MovieClip {
    // Shared by all instances and cleared in each SetUp, so it holds only what this test's panel
    // saw while being constructed.
    static inline std::vector<std::string> seen;
    TestPanel() : rt::MovieClip(u"TestPanel") {
        // Authored children, name, parent and stage are all in place already.
        seen.push_back(getChildByName(u"title") ? "title" : "no title");
        seen.push_back(parent() ? rt::toUtf8(parent()->name()) : "no parent");
        seen.push_back(stage() ? "on stage" : "off stage");
        seen.push_back(rt::toUtf8(name()));
        // Keeps the panel on frame 1, so the stepping test starts from a known frame.
        stop();
    }
};

struct TestDoc : rt::MovieClip {
    TestDoc() : rt::MovieClip(u"TestDoc") {}
};

class ArtTimeline : public ::testing::Test {
protected:
    void SetUp() override {
        TestPanel::seen.clear();
        std::string err;
        auto art = rt::ArtFile::parse(kTimelineArt, &err);
        ASSERT_TRUE(art) << err;
        // The names match the symbols' class attributes, so starting the document builds the panel
        // and document as these types; the dynamic_cast below depends on it.
        rt::ArtBuilder::registerClass(u"TestPanel", [] { return rt::make<TestPanel>(); });
        rt::ArtBuilder::registerClass(u"TestDoc", [] { return rt::make<TestDoc>(); });
        player.useArt(std::move(*art));
        doc = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(player.startDocument());
        ASSERT_TRUE(doc);
        panel = dynamic_cast<TestPanel*>(doc->getChildByName(u"panel"));
        ASSERT_TRUE(panel);
    }
    rt::Player player;
    std::shared_ptr<rt::DisplayObjectContainer> doc;
    TestPanel* panel = nullptr;
};

}  // namespace

TEST_F(ArtTimeline, ConstructorFindsItsNamedChildrenAndPlace) {
    // The test expects "root1" as the document instance's name, and the panel is already on stage
    // while its constructor runs.
    EXPECT_EQ(TestPanel::seen, (std::vector<std::string>{"title", "root1", "on stage", "panel"}));
    // The stage width and frame rate come from the art element's width and fps.
    EXPECT_EQ(player.stage().stageWidth(), 800);
    EXPECT_EQ(player.frameRate(), 10);
    EXPECT_EQ(panel->x(), 10);
    EXPECT_EQ(panel->width(), 200);
    EXPECT_EQ(doc->parent(), &player.stage());
}

TEST_F(ArtTimeline, StepsStopAtTheEndsAndChildrenFollowTheirSpans) {
    EXPECT_EQ(panel->totalFrames(), 4);
    // Stepping back from frame 1 stays at frame 1.
    panel->prevFrame();
    EXPECT_EQ(panel->currentFrame(), 1);
    EXPECT_EQ(panel->getChildByName(u"late"), nullptr);
    panel->nextFrame();
    panel->nextFrame();
    EXPECT_EQ(panel->currentFrame(), 3);
    EXPECT_NE(panel->getChildByName(u"late"), nullptr);
    rt::DisplayObject* title = panel->getChildByName(u"title");
    // Two steps forward from frame 3 end at 4: stepping stops at the last frame instead of
    // looping.
    panel->nextFrame();
    panel->nextFrame();
    EXPECT_EQ(panel->currentFrame(), 4);
    EXPECT_EQ(panel->getChildByName(u"title"), title);  // the same object while its span goes on
    panel->gotoAndStop(1);
    EXPECT_EQ(panel->getChildByName(u"late"), nullptr);
    auto labels = panel->currentLabels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].frame, 1);
    EXPECT_EQ(labels[1].frame, 4);
    // Going to a label lands on that label's frame.
    panel->gotoAndStop(u"open");
    EXPECT_EQ(panel->currentFrame(), 4);
}

TEST_F(ArtTimeline, PlayingClipsLoopAndTweenAndScriptsRunAsWritten) {
    auto* walker = dynamic_cast<rt::MovieClip*>(doc->getChildByName(u"walker"));
    ASSERT_TRUE(walker);
    EXPECT_TRUE(walker->isPlaying());
    std::vector<int> ran;
    // Frame script indices count from 0: index 4 belongs to frame 5, which is why the script
    // records 5.
    walker->addFrameScript(4, [&] { ran.push_back(walker->currentFrame()); });
    player.tick(2);
    // Two ticks from frame 1 reach frame 3, and the tween gives x = (3 - 1) / (5 - 1) * 40 = 20.
    EXPECT_EQ(walker->currentFrame(), 3);
    EXPECT_DOUBLE_EQ(walker->getChildAt(0)->x(), 20);  // halfway along the tween
    player.tick(2);
    EXPECT_EQ(ran, std::vector<int>{5});
    player.tick(1);
    EXPECT_EQ(walker->currentFrame(), 1);  // looped

    // A script entered by a call runs after the caller's handler, never inside the call.
    std::vector<std::string> order;
    // Index 3 is frame 4, the frame the handler below jumps to.
    panel->addFrameScript(3, [&] { order.push_back("script"); });
    struct Jumper : rt::Trackable {
        TestPanel* p;
        std::vector<std::string>* order;
        void on(rt::Event&) {
            p->gotoAndStop(4);
            order->push_back("after jump");
        }
    } j;
    j.p = panel;
    j.order = &order;
    panel->addEventListener(u"jump", &j, &Jumper::on);
    panel->dispatchEvent(rt::Event(u"jump"));
    EXPECT_EQ(order, (std::vector<std::string>{"after jump", "script"}));
}

TEST(ArtFile, BadArtIsRefusedWithAReason) {
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"<art document='A'><symbol name='A'>", "line 1"},
        {"<other/>", "root element"},
        {"<art document='Nope'><symbol name='A'/></art>", "not defined"},
        {"<art document='A'><symbol name='A'><child symbol='A'/></symbol></art>", "contains itself"},
        {"<art document='A'><symbol name='A'><child symbol='B'/></symbol></art>", "unknown symbol"},
        {"<art document='A' fps='0'><symbol name='A'/></art>", "frame rate"},
        {"<art document='A'><symbol name='A' frames='2'><label name='x' frame='3'/></symbol></art>", "label"},
        {"<art document='A'><symbol name='A'><polygon points='1,2 3'/></symbol></art>", "polygon"},
        // Frame numbers no int can hold.
        {"<art document='A'><symbol name='A' frames='3'><shapes to='1e12'/></symbol></art>", "bad frame span"},
        {"<art document='A'><symbol name='A' frames='3'><shapes from='-3e9'/></symbol></art>", "bad frame span"},
        {"<art document='A'><symbol name='A' frames='3'><label name='x' frame='-1e10'/></symbol></art>", "label"},
        {"<art document='A'><symbol name='A' frames='3'><shapes><key frame='3e9'/></shapes></symbol></art>",
         "keyframes"},
    };
    // Each case must fail to parse, and its message must contain the expected reason.
    for (auto& c : cases) {
        std::string err;
        EXPECT_FALSE(rt::ArtFile::parse(c.text, &err)) << c.text;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.text << " -> " << err;
    }
    std::string err;
    // Loading from a folder that does not exist fails with a message instead of yielding art.
    EXPECT_FALSE(rt::ArtFile::load(rt::BookFile::openIn("/nonexistent", "art.xml", rt::BookFile::Kind::Art), &err));
    EXPECT_NE(err.find("cannot be opened"), std::string::npos) << err;
}
