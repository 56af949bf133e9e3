#pragma once
#include <memory>
#include <vector>

#include "platform/core/String.h"
#include "platform/display/Create.h"
#include "platform/display/Symbol.h"
#include "platform/events/EventDispatcher.h"
#include "platform/geom/Geom.h"

namespace rt {

class DisplayObjectContainer;
class Stage;
class Graphics;

class DisplayObject : public EventDispatcher {
public:
    DisplayObject();
    ~DisplayObject() override;

    // Works from the constructor on, for objects made with rt::make.
    std::shared_ptr<DisplayObject> sharedFromThis() const;
    template <class T>
    std::shared_ptr<T> sharedAs() const {
        return std::dynamic_pointer_cast<T>(sharedFromThis());
    }

    const String& name() const { return name_; }
    void setName(const String& n) { name_ = n; }

    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double v);
    void setY(double v);
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    void setScaleX(double v);
    void setScaleY(double v);
    double rotation() const { return rotation_; }
    void setRotation(double degrees);
    double alpha() const { return alpha_; }
    void setAlpha(double v);
    bool visible() const { return visible_; }
    void setVisible(bool v);

    // Shown size in parent coordinates: the content's bounds times the transform.
    double width() const;
    double height() const;
    // Rescales so that the shown size becomes the value; text fields resize their box instead.
    virtual void setWidth(double v);
    virtual void setHeight(double v);

    DisplayObjectContainer* parent() const { return parent_; }
    Stage* stage() const;
    DisplayObject* root() const;

    DisplayObject* mask() const;
    void setMask(const std::shared_ptr<DisplayObject>& m);

    Matrix localMatrix() const;
    // This object's coordinates to the stage's.
    Matrix concatenatedMatrix() const;
    Point localToGlobal(const Point& p) const;
    Point globalToLocal(const Point& p) const;
    // Bounds in targetSpace's coordinates (null: this object's parent space if any... the stage).
    // Invisible objects and masked-out parts count.
    Rectangle getBounds(const DisplayObject* targetSpace) const;
    // The bounding box test, in stage coordinates.
    bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;
    // The pointer in this object's coordinates.
    double mouseX() const;
    double mouseY() const;

    // Own content (drawing, bitmap, text box) in local coordinates; empty when there is none.
    virtual Rectangle contentBounds() const { return Rectangle(); }
    // Bounds of the content and all children, in this object's own coordinates; kept from one
    // change to the next.
    const Rectangle& localBounds() const;
    // The vector drawing of a Shape or a Sprite; null for the other kinds.
    virtual const Graphics* ownGraphics() const { return nullptr; }
    // Whether a local point lies on the object's own content (exact shapes; text and bitmaps by box).
    virtual bool hitContent(double /*lx*/, double /*ly*/) const { return false; }
    virtual bool isContainer() const { return false; }
    virtual bool isInteractive() const { return false; }

    void propagationPath(std::vector<EventDispatcher*>& out) override;
    DisplayObject* asDisplayObject() override { return this; }

    // The symbol this object was built from (null for objects made by code alone).
    const std::shared_ptr<const Symbol>& symbol() const { return symbol_; }
    // Whether this object serves as another object's mask (masks are not drawn themselves).
    bool isMask() const { return maskedBy_; }

    // Something drawn changed since the last call: the player renders at the end of the tick.
    static bool takeChanged() {
        bool c = s_changed;
        s_changed = false;
        return c;
    }

    // Change tracking. Each change of what an object shows takes the next number of one counter
    // and leaves it on the object (changedAt: its transform, alpha, visibility, mask, content or
    // children) and on the object and each of its ancestors (treeChangedAt). A change to a mask,
    // or to anything below it, counts as a change of the object it masks. A reader remembers the
    // counter when it looks (changeCounter()) and later looks only where higher numbers are, so
    // what stays the same costs it nothing.
    uint64_t changedAt() const { return changedAt_; }
    uint64_t treeChangedAt() const { return treeChangedAt_; }
    static uint64_t changeCounter();

    // Every live display object that has ENTER_FRAME listeners, in the order they started
    // listening; the player broadcasts to them once per tick.
    static void broadcastEnterFrame();
    static size_t liveCount();

protected:
    void onListenersChanged(const String& type, bool hasAny) override;
    // The kinds of display objects say when their own content changed: all of it (its bounds
    // may have changed too), or a part of it in its own coordinates (pixels of a bitmap).
    void contentChanged();
    void contentPartChanged(const Rectangle& part);
    // Bounds of the content and all children, in this object's own coordinates, worked out anew.
    virtual Rectangle computeBounds() const { return contentBounds(); }
    std::shared_ptr<const Symbol> symbol_;

private:
    friend class DisplayObjectContainer;
    friend class Player;
    friend class ArtBuilder;
    friend class Stage;
    friend class Graphics;
    friend class MovieClip;
    // A change of the object's look as a whole; the parent's bounds change with it when the
    // object moved or its own bounds changed.
    void lookChanged(bool parentBoundsToo);
    // Stamps the object (as a whole when `whole`) and its ancestors with v.
    void stamp(uint64_t v, bool whole);
    // Own bounds and the ancestors' need working out again.
    void boundsChanged();
    // The number of a new change.
    static uint64_t newChange();

    std::weak_ptr<DisplayObject> self_;
    String name_;
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
    bool visible_ = true;
    DisplayObjectContainer* parent_ = nullptr;
    std::weak_ptr<DisplayObject> mask_;
    bool maskedBy_ = false;
    // Every object that has a mask, with its mask (a few at a time).
    struct Masked {
        DisplayObject* object;
        const DisplayObject* mask;
    };
    static std::vector<Masked>& maskedObjects();

    mutable Rectangle bounds_;
    mutable bool boundsKnown_ = false;
    // Clips with a timeline playing, this object and all below it: the timelines' advance goes
    // only where there are some.
    int playingBelow_ = 0;
    void addPlaying(int n);
    uint64_t changedAt_ = 0, treeChangedAt_ = 0;

    // What the reader of changed areas (Stage::takeChangedAreas) saw at its last look, and what
    // changed in part since then.
    struct Seen {
        Rectangle inParent;  // the object and all below it, in its parent's coordinates
        Rectangle clip;      // the masks' stage area over it, when it has a mask of its own
        bool shown = false;  // visible and not a mask
        bool clipped = false;
        Rectangle part;  // the parts of its own content changed since (own coordinates)
        bool hasPart = false;
    } seen_;

    static inline bool s_changed = true;
};

class InteractiveObject : public DisplayObject {
public:
    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }
    bool isInteractive() const override { return true; }

private:
    bool mouseEnabled_ = true;
};

}  // namespace rt
