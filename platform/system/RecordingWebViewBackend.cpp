/*
 * Records every view port and document handed to the web view, keeping at most kKept of each, and
 * holds the stage weakly so that a destroyed stage reads as detached.
 */
#include "platform/system/RecordingWebViewBackend.h"

#include "platform/display/Stage.h"

namespace rt {

namespace {
template <typename T>
void keepRecent(std::vector<T>& v, T item) {
    // At kKept entries the oldest is dropped before the push, so the size never exceeds kKept; for
    // example, the 17th load removes the first.
    if (v.size() == RecordingWebViewBackend::kKept) v.erase(v.begin());
    v.push_back(std::move(item));
}
}  // namespace

void RecordingWebViewBackend::attach(Stage* stage) {
    if (stage) {
        stage_ = stage->sharedFromThis();
    } else {
        stage_.reset();
    }
}

Stage* RecordingWebViewBackend::stage() const {
    return static_cast<Stage*>(stage_.lock().get());
}

void RecordingWebViewBackend::setViewPort(const std::optional<Rectangle>& viewPort) {
    viewPort_ = viewPort;
    keepRecent(viewPorts_, viewPort);
}

void RecordingWebViewBackend::loadString(const String& text, const String& mimeType) {
    document_ = text;
    mimeType_ = mimeType;
    keepRecent(documents_, text);
    ++loadCount_;
}

bool RecordingWebViewBackend::showing() const {
    return stage() && loadCount_ > 0 && viewPort_ && !viewPort_->isEmpty();
}

}  // namespace rt
