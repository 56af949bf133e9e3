#pragma once
// An embedded web view shown over a rectangle of the stage, above the whole display list.
// The content only sets its stage and view port and loads HTML strings into it; the drawing is
// done by a backend. Every view takes its backend, when it is made, from the process-wide
// factory: the desktop host installs one that embeds a real web view, and without one the view
// records what it is given (tests, headless runs).
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/String.h"
#include "platform/geom/Geom.h"
#include "platform/system/WebViewBackend.h"

namespace rt {

class DisplayObject;
class Stage;

class StageWebView {
public:
    using BackendFactory = std::function<std::shared_ptr<WebViewBackend>()>;

    StageWebView();
    StageWebView(const StageWebView&) = delete;
    StageWebView& operator=(const StageWebView&) = delete;
    ~StageWebView();

    // The stage the view is shown over; null when not attached or when that stage is gone.
    Stage* stage() const;
    void setStage(Stage* stage);

    // The area the view occupies, in stage coordinates. Null shows nothing; the view keeps its
    // document and stage and shows it again at the next view port.
    const std::optional<Rectangle>& viewPort() const { return viewPort_; }
    void setViewPort(const std::optional<Rectangle>& viewPort);

    // Replaces the shown document by `text`, read as `mimeType`. Nothing of the load is
    // reported back: no completion, error or navigation events.
    void loadString(const String& text, const String& mimeType = u"text/html");

    // The backend this view drives (the recording one unless the host installed another).
    const std::shared_ptr<WebViewBackend>& backend() const { return backend_; }

    // Installs the factory that later views take their backend from; null restores the
    // recording backend. Views already made keep theirs.
    static void setBackendFactory(BackendFactory factory);

    // A stage-space rectangle in the screen pixels of a stage shown all (scaled to fit the
    // screen, centred), as a backend that draws needs it.
    static Rectangle toScreen(const Stage& stage, const Rectangle& stageRect);

private:
    std::shared_ptr<WebViewBackend> backend_;
    std::weak_ptr<DisplayObject> stage_;
    std::optional<Rectangle> viewPort_;
};

}  // namespace rt
