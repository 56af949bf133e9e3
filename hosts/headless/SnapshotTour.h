#pragma once
// A walk through the book on the virtual clock that leaves a picture of each kind of screen:
// the intro, the home screen, a menu page (opened with a home-screen button that leads to one)
// and a text page (opened through the menu rows). It goes only where a reader's taps go, and
// stops with a reason when the book offers no way on.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/StateWatch.h"

namespace rt {
class Player;
class RecordingWebViewBackend;
}  // namespace rt

class SnapshotTour {
public:
    SnapshotTour(rt::Player& player, StateWatch& watch, std::filesystem::path dir);
    ~SnapshotTour();
    SnapshotTour(const SnapshotTour&) = delete;
    SnapshotTour& operator=(const SnapshotTour&) = delete;

    // Runs the walk; false with the reason when a step could not be reached (the pictures taken
    // so far stay).
    bool run(std::string& why);
    const std::vector<std::filesystem::path>& written() const { return written_; }

    // The device's screen as the stage shows on it, at most `maxSide` pixels on its longer side,
    // with the area of a showing web view outlined (its HTML is drawn only in the window).
    static bool writePicture(rt::Player& player, const std::filesystem::path& file, std::string& why,
                             const rt::RecordingWebViewBackend* webView = nullptr, int maxSide = 1280);

private:
    bool waitFor(const std::function<bool()>& done, double maxMs);
    bool waitForNewState(long long after, double maxMs);
    bool snap(const std::string& name, std::string& why);
    const rt::RecordingWebViewBackend* showingWebView() const;

    rt::Player& player_;
    StateWatch& watch_;
    std::filesystem::path dir_;
    std::vector<std::filesystem::path> written_;
    std::vector<std::weak_ptr<rt::RecordingWebViewBackend>> webViews_;
};
