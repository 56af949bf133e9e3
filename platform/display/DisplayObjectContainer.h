#pragma once
#include "platform/display/DisplayObject.h"

namespace rt {

class DisplayObjectContainer : public InteractiveObject {
public:
    DisplayObjectContainer();
    ~DisplayObjectContainer() override;

    // Adds on top (a child already here moves to the top); ADDED bubbles from the child before
    // the call returns, then ADDED_TO_STAGE reaches the child and everything below it when this
    // container is on the stage. A null child raises TypeError.
    DisplayObject* addChild(const std::shared_ptr<DisplayObject>& child);
    DisplayObject* addChildAt(const std::shared_ptr<DisplayObject>& child, int index);
    // REMOVED (bubbling) first, then REMOVED_FROM_STAGE to the child and all below it, both while
    // parent and stage are still set; then the child is detached. Not a child: ArgumentError.
    std::shared_ptr<DisplayObject> removeChild(DisplayObject* child);
    std::shared_ptr<DisplayObject> removeChildAt(int index);
    void removeChildren();

    int numChildren() const { return static_cast<int>(children_.size()); }
    DisplayObject* getChildAt(int index) const;  // RangeError outside
    std::shared_ptr<DisplayObject> childAt(int index) const;
    DisplayObject* getChildByName(const String& name) const;
    int getChildIndex(const DisplayObject* child) const;  // ArgumentError when not a child
    void setChildIndex(DisplayObject* child, int index);
    void swapChildrenAt(int i, int j);
    bool contains(const DisplayObject* o) const;

    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }
    bool isContainer() const override { return true; }

    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }

protected:
    Rectangle computeBounds() const override;
    // Places a child without events (used while the art builds an instance).
    void attachSilently(const std::shared_ptr<DisplayObject>& child, int index);
    void detachSilently(DisplayObject* child);
    // Brings the children authored on the symbol's timeline in line with a frame: children
    // entering their span are built, those leaving it are removed, tweened ones move.
    void syncTimeline(int frame);

private:
    friend class DisplayObject;
    friend class ArtBuilder;
    friend class MovieClip;
    std::vector<std::shared_ptr<DisplayObject>> children_;
    bool mouseChildren_ = true;
    // Per child definition of the symbol: the instance it placed, and whether code removed it.
    std::vector<std::weak_ptr<DisplayObject>> placed_;
    std::vector<char> placedOnce_;
};

// Sends ADDED_TO_STAGE / REMOVED_FROM_STAGE to an object and everything below it.
void broadcastStageEvent(DisplayObject* root, const String& type);

}  // namespace rt
