/*
 * Holds a stage weakly and forwards the stage, the view port and loaded documents to a backend.
 * The backend comes from the process-wide factory when the view is made, and the reset hook clears
 * that factory.
 */
#include "platform/system/StageWebView.h"

#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/system/RecordingWebViewBackend.h"

namespace rt {

namespace {
StageWebView::BackendFactory& factory() {
    static StageWebView::BackendFactory f;
    return f;
}

std::shared_ptr<WebViewBackend> makeBackend() {
    // The installed factory is used only when it is set and returns a non-null backend; otherwise
    // the view gets the recording backend.
    if (auto& f = factory()) {
        if (auto b = f()) return b;
    }
    return std::make_shared<RecordingWebViewBackend>();
}
}  // namespace

StageWebView::StageWebView() : backend_(makeBackend()) {}

StageWebView::~StageWebView() = default;

Stage* StageWebView::stage() const {
    auto s = stage_.lock();
    // Null once the stage is gone, because the weak pointer no longer locks.
    return static_cast<Stage*>(s.get());
}

void StageWebView::setStage(Stage* stage) {
    // Held weakly: a view kept for the whole run must not keep a finished player's stage.
    if (stage) {
        stage_ = stage->sharedFromThis();
    } else {
        stage_.reset();
    }
    backend_->attach(stage);
}

void StageWebView::setViewPort(const std::optional<Rectangle>& viewPort) {
    viewPort_ = viewPort;
    backend_->setViewPort(viewPort);
}

void StageWebView::loadString(const String& text, const String& mimeType) {
    backend_->loadString(text, mimeType);
}

void StageWebView::setBackendFactory(BackendFactory f) {
    factory() = std::move(f);
}

namespace {
const Runtime::OnReset kReset([] { StageWebView::setBackendFactory(nullptr); });
}  // namespace

// With scale 2 and offset (10, 0), the stage rectangle (5, 5, 100, 50) maps to (20, 10, 200, 100).
Rectangle StageWebView::toScreen(const Stage& stage, const Rectangle& r) {
    double s = stage.showAllScale();
    Point o = stage.showAllOffset();
    return Rectangle(o.x + r.x * s, o.y + r.y * s, r.width * s, r.height * s);
}

}  // namespace rt
