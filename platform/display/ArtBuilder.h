#pragma once
// Builds display objects from the art's symbols. A class linked to a symbol by name is made
// through its registered factory; its base constructor takes the placement (name, parent,
// symbol) so that the object is already in its parent's child list, and already holds its own
// authored children, when the class's constructor body runs.
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Symbol.h"

namespace rt {

class BitmapData;

class ArtBuilder {
public:
    using Factory = std::function<std::shared_ptr<DisplayObject>()>;
    using TextFactory = std::function<std::shared_ptr<DisplayObject>(const TextDef&)>;

    static SymbolLibrary& library();
    static void setLibrary(SymbolLibrary lib);
    static void registerClass(const String& className, Factory f);
    static bool hasClass(const String& className);
    static void setTextFactory(TextFactory f);

    // An instance of a symbol (by symbol name or class linkage), placed into parent at index
    // (or built alone when parent is null). ADDED and ADDED_TO_STAGE follow construction.
    // `initial` gives the placed transform, set before the class's constructor body runs.
    static std::shared_ptr<DisplayObject> instantiate(const String& symbolName, DisplayObjectContainer* parent,
                                                      int index, const String& instanceName,
                                                      const Keyframe* initial = nullptr);
    // The keyframed transform of a child definition at a frame.
    static Keyframe keysAt(const ChildDef& def, int frame);
    // One child definition of a timeline, placed into parent at index.
    static std::shared_ptr<DisplayObject> place(const ChildDef& def, DisplayObjectContainer* parent, int index,
                                                int frame);

    // Applies the keyframed transform of a child definition at a frame.
    static void applyKeys(DisplayObject& o, const ChildDef& def, int frame);
    // A bitmap file of the art, decoded once and shared.
    static std::shared_ptr<BitmapData> artBitmap(const String& file);
    // Forgets the library, the linked classes, the text factory, the decoded bitmaps and the
    // instance counter.
    static void reset();

    // Called by DisplayObject's constructor: takes the pending placement, if any.
    struct Pending {
        DisplayObjectContainer* parent = nullptr;
        int index = 0;
        String name;
        std::shared_ptr<const Symbol> symbol;
        std::optional<Keyframe> transform;
        bool active = false;
    };
    static Pending takePending();
    static String nextInstanceName();
};

}  // namespace rt
