#pragma once
// A web view that draws nothing and keeps what it was given: the last document, its MIME type,
// the view port and the stage. The default backend, used by tests and headless runs.
// A view lives as long as its page, which may be the whole run, so only the most recent loads
// and view ports are kept: a long headless run must not grow with every page opened.
#include <memory>
#include <optional>
#include <vector>

#include "platform/system/WebViewBackend.h"

namespace rt {

class DisplayObject;

class RecordingWebViewBackend : public WebViewBackend {
public:
    void attach(Stage* stage) override;
    void setViewPort(const std::optional<Rectangle>& viewPort) override;
    void loadString(const String& text, const String& mimeType) override;

    const String& document() const { return document_; }
    const String& mimeType() const { return mimeType_; }
    const std::optional<Rectangle>& viewPort() const { return viewPort_; }
    // The stage attached to; null when detached or when that stage is gone.
    Stage* stage() const;
    // Whether a real view would show anything now: attached, with a document loaded and a
    // view port that has an area.
    bool showing() const;
    static constexpr size_t kKept = 16;
    // The last kKept documents loaded, oldest first.
    const std::vector<String>& documents() const { return documents_; }
    // The last kKept view ports set, oldest first (null entries included).
    const std::vector<std::optional<Rectangle>>& viewPorts() const { return viewPorts_; }
    // How many documents were ever loaded.
    size_t loadCount() const { return loadCount_; }

private:
    std::weak_ptr<DisplayObject> stage_;
    String document_;
    String mimeType_;
    std::optional<Rectangle> viewPort_;
    std::vector<String> documents_;
    std::vector<std::optional<Rectangle>> viewPorts_;
    size_t loadCount_ = 0;
};

}  // namespace rt
