#pragma once
// What a StageWebView drives: the host's real web view (the desktop window embeds one), or the
// recording backend that tests and headless runs use. The view port arrives in stage
// coordinates, as the content gives it; a backend that draws on a screen maps it through the
// stage's shown-all scaling (StageWebView::toScreen) and follows the stage when it resizes.
#include <optional>

#include "platform/core/String.h"
#include "platform/geom/Geom.h"

namespace rt {

class Stage;

class WebViewBackend {
public:
    WebViewBackend() = default;
    WebViewBackend(const WebViewBackend&) = delete;
    WebViewBackend& operator=(const WebViewBackend&) = delete;
    virtual ~WebViewBackend() = default;

    // The stage the view is drawn over (null: detached, shows nothing).
    virtual void attach(Stage* stage) = 0;
    // Where the view shows, in stage coordinates; null shows nothing.
    virtual void setViewPort(const std::optional<Rectangle>& viewPort) = 0;
    // Replaces the shown document.
    virtual void loadString(const String& text, const String& mimeType) = 0;
};

}  // namespace rt
