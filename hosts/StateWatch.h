#pragma once
// Follows what the book shows, for the hosts: the intro, then the home screen once the
// background has arrived on its home frame and the page area has closed, or a page once the
// page area has finished opening on it. The book's own animations are all that is waited for:
// scenery that keeps moving (drifting clouds) does not hold a state back. With VOREL_STATE_LOG=1
// each state goes to stderr as one line when it is reached ("state: intro", "state: home",
// "state: page ID TYPE"), followed by the things a pointer can press there ("target: button
// NAME X Y", "target: row INDEX X Y", rows numbered as shown, top first, in the host's view
// coordinates: the window's display pixels, or stage units without a window), so that a driver
// script can wait on states instead of sleeping. The headless tour reads the same states
// directly.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Trackable.h"
#include "platform/geom/Geom.h"

namespace rt {
class Player;
class DisplayObject;
}  // namespace rt

class StateWatch : public rt::Trackable {
public:
    struct Target {
        std::string kind;  // "button" or "row"
        std::string name;  // the button's instance name, or the row's index in its list
        rt::Point stage;   // the centre of its part the stage shows, in stage coordinates
    };
    using ToView = std::function<rt::Point(const rt::Point&)>;
    using Listener = std::function<void(const std::string& state)>;

    explicit StateWatch(rt::Player& player);
    ~StateWatch() override;
    StateWatch(const StateWatch&) = delete;
    StateWatch& operator=(const StateWatch&) = delete;

    // Whether VOREL_STATE_LOG asks for the lines.
    static bool logRequested();
    void setLogging(bool on) { logging_ = on; }
    bool logging() const { return logging_; }
    // Writes "state: TEXT" when logging (for the host's own states: web view, keys, exit).
    void note(const std::string& text) const;

    // Starts following, once the document has been built.
    void start();
    // Maps stage coordinates to the host's view for the target lines (identity without one).
    void setToView(ToView f) { toView_ = std::move(f); }
    void setListener(Listener l) { listener_ = std::move(l); }

    // Tells the settled state and its targets again (after the view moved or scaled).
    void report() const;

    // The last state reached and how many have been reached so far (the same page opened again
    // after the area left it counts again).
    const std::string& state() const { return state_; }
    long long serial() const { return serial_; }
    // Whether the book is between states (the area or the background on their way).
    bool settling() const { return started_ && between_; }

    // What a pointer can press now: buttons with a click listener, and the rows of lists that
    // take the release themselves, each only where the pointer would really reach it.
    std::vector<Target> targets() const;

private:
    void onTick();
    // The state the book stands in now, or empty between states.
    std::string current() const;
    void collect(rt::DisplayObject* o, std::vector<Target>& out) const;
    bool reachable(rt::DisplayObject* o, const rt::Point& at) const;

    rt::Player& player_;
    // The intro, while it is on the stage.
    std::weak_ptr<rt::DisplayObject> intro_;
    bool logging_ = false;
    bool started_ = false;
    bool between_ = false;
    int hook_ = 0;
    std::string state_;
    long long serial_ = 0;
    ToView toView_;
    Listener listener_;
};
