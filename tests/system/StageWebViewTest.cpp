/*
 * Tests the web view, which forwards its stage, view port and loaded documents to a backend. The
 * default backend records each call and keeps a bounded history of documents and view ports. A
 * factory installed for the whole process supplies the backend for views made after it. A static
 * helper maps stage rectangles to screen pixels.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Number.h"
#include "platform/display/Stage.h"
#include "platform/player/Player.h"
#include "platform/system/RecordingWebViewBackend.h"
#include "platform/system/StageWebView.h"

namespace {

// Casts the view's backend to the recording type and throws logic_error when another backend is
// installed, so a test fails loudly instead of using a null pointer.
rt::RecordingWebViewBackend& recording(const rt::StageWebView& view) {
    auto* r = dynamic_cast<rt::RecordingWebViewBackend*>(view.backend().get());
    if (!r) throw std::logic_error("not the recording backend");
    return *r;
}

TEST(StageWebView, RecordsDocumentTypeStageAndViewPortByDefault) {
    rt::Player player;
    rt::StageWebView view;
    auto& rec = recording(view);
    // A new view starts with no stage and no view port, and shows nothing.
    EXPECT_EQ(view.stage(), nullptr);
    EXPECT_FALSE(view.viewPort());
    EXPECT_FALSE(rec.showing());

    view.setStage(&player.stage());
    view.loadString(u"<html dir=\"rtl\"><body>سلام</body></html>", u"text/html");
    EXPECT_FALSE(rec.showing());  // no view port yet
    view.setViewPort(rt::Rectangle(10, 20, 300, 400));

    EXPECT_EQ(view.stage(), &player.stage());
    EXPECT_EQ(rec.stage(), &player.stage());
    EXPECT_EQ(rec.document(), u"<html dir=\"rtl\"><body>سلام</body></html>");
    EXPECT_EQ(rec.mimeType(), u"text/html");
    ASSERT_TRUE(view.viewPort());
    EXPECT_EQ(*view.viewPort(), rt::Rectangle(10, 20, 300, 400));
    // The backend holds the same view port that the view reports.
    EXPECT_EQ(rec.viewPort(), view.viewPort());
    EXPECT_TRUE(rec.showing());
}

TEST(StageWebView, NullOrEmptyViewPortShowsNothingAndKeepsTheDocument) {
    rt::Player player;
    rt::StageWebView view;
    auto& rec = recording(view);
    view.setStage(&player.stage());
    view.loadString(u"a", u"text/html");
    view.setViewPort(rt::Rectangle(0, 0, 100, 100));
    // Clearing the view port hides the page but keeps the loaded document.
    view.setViewPort(std::nullopt);
    EXPECT_FALSE(view.viewPort());
    EXPECT_FALSE(rec.showing());
    EXPECT_EQ(rec.document(), u"a");
    // A zero width counts as empty, so nothing is shown even though a rectangle is set.
    view.setViewPort(rt::Rectangle(5, 5, 0, 100));
    EXPECT_FALSE(rec.showing());
    view.setViewPort(rt::Rectangle(5, 5, 50, 100));
    EXPECT_TRUE(rec.showing());
    // Four view ports were set and all four are kept, including the null one at index 1; the
    // documents are likewise kept in load order.
    EXPECT_EQ(rec.viewPorts().size(), 4u);
    EXPECT_FALSE(rec.viewPorts()[1]);
    view.loadString(u"b", u"text/plain");
    EXPECT_EQ(rec.documents(), (std::vector<rt::String>{u"a", u"b"}));
    EXPECT_EQ(rec.mimeType(), u"text/plain");
}

TEST(StageWebView, RecordingKeepsOnlyTheMostRecentLoads) {
    rt::StageWebView view;
    auto& rec = recording(view);
    // kKept * 3 + 1 loads run past the history several times; if kKept were 8, 25 loads would run
    // and the kept documents would be "17" to "24".
    const size_t loads = rt::RecordingWebViewBackend::kKept * 3 + 1;
    for (size_t i = 0; i < loads; ++i) {
        view.loadString(rt::numberToString(static_cast<double>(i)));
        // The width i + 1 tags each view port, so the last one kept has a width equal to loads.
        view.setViewPort(rt::Rectangle(0, 0, static_cast<double>(i + 1), 1));
    }
    EXPECT_EQ(rec.loadCount(), loads);
    ASSERT_EQ(rec.documents().size(), rt::RecordingWebViewBackend::kKept);
    EXPECT_EQ(rec.documents().front(),
              rt::numberToString(static_cast<double>(loads - rt::RecordingWebViewBackend::kKept)));
    EXPECT_EQ(rec.documents().back(), rec.document());
    ASSERT_EQ(rec.viewPorts().size(), rt::RecordingWebViewBackend::kKept);
    EXPECT_EQ(rec.viewPorts().back()->width, static_cast<double>(loads));
}

// The player's stage is destroyed at the end of the block; both the view and its recording backend
// must then report null, and setting null again does no harm.
TEST(StageWebView, LetsGoOfAStageThatIsGone) {
    rt::StageWebView view;
    {
        rt::Player player;
        view.setStage(&player.stage());
        EXPECT_NE(view.stage(), nullptr);
    }
    EXPECT_EQ(view.stage(), nullptr);
    EXPECT_EQ(recording(view).stage(), nullptr);
    view.setStage(nullptr);
    EXPECT_EQ(view.stage(), nullptr);
}

// Logs each call as text, so the order in which the view forwards stage, view port and document
// can be compared as one list.
struct ProbeBackend : rt::WebViewBackend {
    std::vector<std::string> calls;
    void attach(rt::Stage* s) override { calls.push_back(s ? "attach" : "detach"); }
    void setViewPort(const std::optional<rt::Rectangle>& v) override {
        calls.push_back(v ? "viewPort" : "no viewPort");
    }
    void loadString(const rt::String& text, const rt::String& mime) override {
        calls.push_back("load " + rt::toUtf8(text) + " as " + rt::toUtf8(mime));
    }
};

TEST(StageWebView, NewViewsTakeTheInstalledBackendAndNullRestoresRecording) {
    rt::Player player;
    auto probe = std::make_shared<ProbeBackend>();
    int made = 0;
    // The counter shows that constructing a view asks the factory exactly once.
    rt::StageWebView::setBackendFactory([&] {
        ++made;
        return probe;
    });
    rt::StageWebView view;
    EXPECT_EQ(made, 1);
    EXPECT_EQ(view.backend(), probe);
    view.setStage(&player.stage());
    view.setViewPort(rt::Rectangle(1, 2, 3, 4));
    view.loadString(u"<p>x</p>");
    view.setViewPort(std::nullopt);
    view.setStage(nullptr);
    // loadString without a MIME type is forwarded as text/html; detaching the stage reaches the
    // backend as attach with null.
    EXPECT_EQ(probe->calls,
              (std::vector<std::string>{"attach", "viewPort", "load <p>x</p> as text/html", "no viewPort", "detach"}));

    // A null factory brings the recording backend back for views made later, while existing views
    // keep the backend they already hold.
    rt::StageWebView::setBackendFactory(nullptr);
    rt::StageWebView later;
    EXPECT_NE(dynamic_cast<rt::RecordingWebViewBackend*>(later.backend().get()), nullptr);
    EXPECT_EQ(view.backend(), probe);  // a view keeps the backend it was made with

    // A factory that gives nothing falls back to recording too.
    rt::StageWebView::setBackendFactory([] { return std::shared_ptr<rt::WebViewBackend>(); });
    rt::StageWebView fallback;
    EXPECT_NE(dynamic_cast<rt::RecordingWebViewBackend*>(fallback.backend().get()), nullptr);
}

// With the stage authored at 1024 by 768, 2048 by 1536 simply doubles everything; 1136 by 640
// scales by 640/768 and centres the stage, so x = (1136 - 853.33) / 2 + 83.33 = 224.67, y = 41.67,
// width 166.67, height 250.
TEST(StageWebView, StageRectanglesMapToScreenPixelsUnderShowAll) {
    rt::Player player;
    player.stage().setAuthoredSize(1024, 768);
    struct Case {
        double screenW, screenH;
        rt::Rectangle expected;
    };
    for (const Case& c :
         {Case{1024, 768, rt::Rectangle(100, 50, 200, 300)}, Case{2048, 1536, rt::Rectangle(200, 100, 400, 600)},
          Case{1136, 640,
               rt::Rectangle((1136 - 1024 * 640.0 / 768) / 2 + 100 * 640.0 / 768, 50 * 640.0 / 768, 200 * 640.0 / 768,
                             300 * 640.0 / 768)}}) {
        player.stage().setScreenSize(c.screenW, c.screenH);
        rt::Rectangle r = rt::StageWebView::toScreen(player.stage(), rt::Rectangle(100, 50, 200, 300));
        EXPECT_DOUBLE_EQ(r.x, c.expected.x) << c.screenW;
        EXPECT_DOUBLE_EQ(r.y, c.expected.y) << c.screenW;
        EXPECT_DOUBLE_EQ(r.width, c.expected.width) << c.screenW;
        EXPECT_DOUBLE_EQ(r.height, c.expected.height) << c.screenW;
    }
}

}  // namespace
