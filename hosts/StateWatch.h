#pragma once
// Follows what the book shows, for the hosts: the intro, then the home screen or a page once
// the background has reported it ready and the screen has come to rest. With VOREL_STATE_LOG=1
// each settled state goes to stderr as one line ("state: intro", "state: home",
// "state: page ID TYPE"), followed by the things a pointer can press there ("target: button
// NAME X Y", "target: row INDEX X Y", in the host's view coordinates: the window's display
// pixels, or stage units without a window), so that a driver script can wait on states instead
// of sleeping. The headless tour reads the same states directly.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "platform/core/Trackable.h"
#include "platform/events/Event.h"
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
        rt::Point stage;   // its centre, in stage coordinates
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
    // The host says that the tick that just ran drew something.
    void rendered() { renderedThisTick_ = true; }
    // Maps stage coordinates to the host's view for the target lines (identity without one).
    void setToView(ToView f) { toView_ = std::move(f); }
    void setListener(Listener l) { listener_ = std::move(l); }

    // Tells the settled state and its targets again (after the view moved or scaled).
    void report() const;

    // The last settled state and how many have settled so far.
    const std::string& state() const { return state_; }
    long long serial() const { return serial_; }
    // Whether a page change is under way (ready reported, screen not yet at rest).
    bool settling() const { return pending_; }

    // What a pointer can press now: buttons with a click listener, and the rows of lists that
    // take the release themselves, each only where the pointer would really reach it.
    std::vector<Target> targets() const;

private:
    void onReady(rt::Event& e);
    void onTick();
    void settle();
    void collect(rt::DisplayObject* o, std::vector<Target>& out) const;
    bool reachable(rt::DisplayObject* o, const rt::Point& at) const;

    rt::Player& player_;
    // The intro, while it is on the stage; the background's ready signals during it do not count.
    std::weak_ptr<rt::DisplayObject> intro_;
    bool logging_ = false;
    bool started_ = false;
    bool pending_ = false;
    bool renderedThisTick_ = false;
    int quietTicks_ = 0;
    int pendingTicks_ = 0;
    int hook_ = 0;
    std::string state_;
    long long serial_ = 0;
    ToView toView_;
    Listener listener_;
};
