#include "platform/system/RecordingWebViewBackend.h"

#include "platform/display/Stage.h"

namespace rt {

void RecordingWebViewBackend::attach(Stage* stage) {
    if (stage) {
        stage_ = stage->sharedFromThis();
    } else {
        stage_.reset();
    }
}

Stage* RecordingWebViewBackend::stage() const { return static_cast<Stage*>(stage_.lock().get()); }

void RecordingWebViewBackend::setViewPort(const std::optional<Rectangle>& viewPort) {
    viewPort_ = viewPort;
    viewPorts_.push_back(viewPort);
}

void RecordingWebViewBackend::loadString(const String& text, const String& mimeType) {
    document_ = text;
    mimeType_ = mimeType;
    documents_.push_back(text);
}

bool RecordingWebViewBackend::showing() const {
    return stage() && !documents_.empty() && viewPort_ && !viewPort_->isEmpty();
}

}  // namespace rt
