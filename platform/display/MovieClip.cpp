/*
 * Timeline clip behaviour: frame navigation, label lookup, frame scripts and the per-tick advance.
 * Whether a clip counts as playing is changed only through setPlaying, which calls addPlaying when
 * that status flips; advanceTimelines uses playingBelow_ to skip subtrees with no playing clips. A
 * frame entered by the timeline runs its script at once. A frame entered by a call queues its
 * script in one process-wide list, which runrunPendingScripts empties; each constructor installs
 * that as the dispatcher's after-outermost-dispatch hook, and runtime reset clears the list.
 */
#include "platform/display/MovieClip.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"
#include "platform/display/ArtBuilder.h"

namespace rt {

namespace {
// Holds the clip weakly, so a queued script never keeps a removed clip alive; the frame is checked
// again before the script runs.
struct PendingScript {
    std::weak_ptr<DisplayObject> clip;
    int frame;
};
std::vector<PendingScript>& pendingScripts() {
    // Never destroyed, like the other registries clips reach from their destructors.
    static auto* list = new std::vector<PendingScript>();
    return *list;
}
// Catches rt::Error and std::exception and traces them with the frame number, so one failing
// script does not end the tick or the rest of a batch; other exception types still propagate.
void runScriptSafely(const std::function<void()>& f, int frame) {
    try {
        f();
    } catch (const Error& e) {
        trace("Error in the script of frame " + std::to_string(frame) + ": " + e.toString());
    } catch (const std::exception& e) {
        trace("Error in the script of frame " + std::to_string(frame) + ": " + e.what());
    }
}
}  // namespace

void MovieClip::resetStatics() {
    pendingScripts().clear();
}

namespace {
// Static object built with resetStatics, tying the queue's clearing to the runtime's reset.
const Runtime::OnReset kReset(&MovieClip::resetStatics);
}  // namespace

MovieClip::MovieClip() : MovieClip(String()) {}

MovieClip::MovieClip(const String& linkage) : Sprite(linkage) {
    EventDispatcher::setAfterOutermostDispatch(&MovieClip::runPendingScripts);
    // A symbol with 0 frames still gives 1 frame.
    if (symbol_) totalFrames_ = std::max(1, symbol_->frames);
    setPlaying(totalFrames_ > 1);
}

MovieClip::~MovieClip() {
    setPlaying(false);
}

// Keeps one rule: addPlaying has contributed +1 exactly while playing_ && totalFrames_ > 1. For
// example, stop() on a playing 5-frame clip gives -1, and a second stop() gives nothing. A 1-frame
// clip never counts, even with playing_ true.
void MovieClip::setPlaying(bool playing) {
    const bool counted = playing_ && totalFrames_ > 1;
    playing_ = playing;
    const bool counts = playing_ && totalFrames_ > 1;
    if (counts != counted) addPlaying(counts ? 1 : -1);
}

std::vector<FrameLabel> MovieClip::currentLabels() const {
    std::vector<FrameLabel> out;
    if (!symbol_) return out;
    for (auto& [name, frame] : symbol_->labels) out.push_back(FrameLabel{name, frame});
    // The stable sort keeps the symbol's order among labels on the same frame.
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    return out;
}

// Returns the last label at or before the current frame, or an empty string. With labels a@1 and
// b@5, frame 3 gives a and frame 7 gives b.
String MovieClip::currentLabel() const {
    String label;
    int best = 0;
    for (auto& l : currentLabels())
        if (l.frame <= currentFrame_ && l.frame >= best) {
            label = l.name;
            best = l.frame;
        }
    return label;
}

int MovieClip::labelFrame(const String& label) const {
    for (auto& l : currentLabels())
        if (l.name == label) return l.frame;
    // Throws before the gotoAnd* overloads that take a label change the playing state.
    throw ArgumentError("Frame label " + toUtf8(label) + " not found in scene.");
}

void MovieClip::play() {
    // A 1-frame clip keeps its current playing_ flag rather than starting.
    setPlaying(totalFrames_ > 1 || playing_);
}

void MovieClip::stop() {
    setPlaying(false);
}

void MovieClip::nextFrame() {
    setPlaying(false);
    // At the last frame there is no wrap: the clip only stops.
    if (currentFrame_ < totalFrames_) enterFrame(currentFrame_ + 1, true);
}

void MovieClip::prevFrame() {
    setPlaying(false);
    if (currentFrame_ > 1) enterFrame(currentFrame_ - 1, true);
}

void MovieClip::gotoAndStop(int frame) {
    setPlaying(false);
    // With 10 frames, 0 becomes 1 and 15 becomes 10. Going to the current frame enters nothing, so
    // its script does not run again.
    frame = std::clamp(frame, 1, totalFrames_);
    if (frame != currentFrame_) enterFrame(frame, true);
}

void MovieClip::gotoAndPlay(int frame) {
    frame = std::clamp(frame, 1, totalFrames_);
    if (frame != currentFrame_) enterFrame(frame, true);
    setPlaying(true);
}

void MovieClip::gotoAndStop(const String& label) {
    gotoAndStop(labelFrame(label));
}
void MovieClip::gotoAndPlay(const String& label) {
    gotoAndPlay(labelFrame(label));
}

// Nested MovieClips recurse and handle their own subtrees. Other containers are searched with an
// explicit stack until a MovieClip is found below them.
void MovieClip::stopAllMovieClips() {
    stop();
    for (auto& c : children())
        if (auto* mc = dynamic_cast<MovieClip*>(c.get()))
            mc->stopAllMovieClips();
        else if (auto* cont = dynamic_cast<DisplayObjectContainer*>(c.get())) {
            std::vector<DisplayObjectContainer*> stack{cont};
            while (!stack.empty()) {
                auto* o = stack.back();
                stack.pop_back();
                for (auto& g : o->children()) {
                    if (auto* m = dynamic_cast<MovieClip*>(g.get()))
                        m->stopAllMovieClips();
                    else if (auto* gc = dynamic_cast<DisplayObjectContainer*>(g.get()))
                        stack.push_back(gc);
                }
            }
        }
}

// index is zero-based and frames are one-based, so index 0 keys frame 1.
void MovieClip::addFrameScript(int index, std::function<void()> f) {
    if (f)
        scripts_[index + 1] = std::move(f);
    else
        scripts_.erase(index + 1);
}

void MovieClip::enterFrame(int frame, bool byCall) {
    currentFrame_ = frame;
    // Children are synced to the frame before its script runs, so the script sees the frame's
    // content.
    syncTimeline(frame);
    if (!scripts_.count(frame)) return;
    if (byCall) {
        // Outside any dispatch, the player runs it once the current phase is over.
        pendingScripts().push_back(PendingScript{sharedFromThis(), frame});
    } else {
        // Copied, so a script that replaces or removes its own entry through addFrameScript does
        // not destroy the function while it runs.
        auto f = scripts_[frame];
        runScriptSafely(f, frame);
    }
}

void MovieClip::runPendingScripts() {
    auto& list = pendingScripts();
    // Loops because scripts may queue more scripts, for example by calling gotoAndStop.
    while (!list.empty()) {
        auto batch = std::move(list);
        // A moved-from vector has unspecified contents, so clear() makes it empty before the batch
        // runs and collects new entries.
        list.clear();
        for (auto& p : batch) {
            auto obj = p.clip.lock();
            auto* mc = dynamic_cast<MovieClip*>(obj.get());
            // Skipped if the clip is gone, has since moved to another frame, or its script was
            // removed.
            if (!mc || mc->currentFrame_ != p.frame) continue;
            auto it = mc->scripts_.find(p.frame);
            if (it == mc->scripts_.end()) continue;
            auto f = it->second;
            runScriptSafely(f, p.frame);
        }
    }
}

// Collects first and advances second, so children that scripts or syncTimeline add or remove do
// not disturb the walk; the shared pointers keep clips alive for the second pass.
void MovieClip::advanceTimelines(DisplayObjectContainer& root) {
    std::vector<std::shared_ptr<DisplayObject>> playing;
    std::vector<DisplayObjectContainer*> stack{&root};
    while (!stack.empty()) {
        auto* c = stack.back();
        stack.pop_back();
        if (auto* mc = dynamic_cast<MovieClip*>(c); mc && mc->playing_ && mc->totalFrames_ > 1)
            playing.push_back(mc->sharedFromThis());
        // Only where clips play.
        const auto& ch = c->children();
        // Pushed in reverse so that children are popped in list order.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            if ((*it)->playingBelow_ > 0) stack.push_back(static_cast<DisplayObjectContainer*>(it->get()));
    }
    for (auto& o : playing) {
        auto* mc = static_cast<MovieClip*>(o.get());
        // An earlier clip's script in this pass may have stopped this one.
        if (!mc->playing_) continue;
        // Wraps at the end: with 3 frames the clip goes 1, 2, 3, 1.
        int next = mc->currentFrame_ >= mc->totalFrames_ ? 1 : mc->currentFrame_ + 1;
        mc->enterFrame(next, false);
    }
}

}  // namespace rt
