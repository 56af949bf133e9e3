#pragma once
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

namespace myAsCSS {

// Fits the authored stage to the device's screen: show-all scaling, the layout area measured
// once as the visible area widened to the screen's shape (optionally capped), and registered
// instances moved (and on request stretched) so that each keeps its relative place within the
// whole screen. Registered instances that arrive later are laid out as they are added.
class MyAsCSS {
public:
    MyAsCSS() = default;

    static void beginCSSWorks(rt::Stage* myStage_v, double maxWidthSupport = -1, double maxHeightSupport = -1,
                              double debugWidth = -1, double debugHeight = -1);
    static void managePlace(const rt::String& targetName, bool refrencePosition = true, bool refrenceSize = false);
    // Lays out every sprite on the stage and below (the parameters are not used).
    static void fullManage(double resolutionX = -1, double resolutionY = -1);

    static double stageOrgWidth() { return SW; }
    static double stageOrgHeight() { return SH; }

    // The layout area in stage units and its ratio to the authored size; not a number before
    // set-up.
    static inline double stageWidth = std::numeric_limits<double>::quiet_NaN();
    static inline double stageHeight = std::numeric_limits<double>::quiet_NaN();
    static inline double stageScaleX = std::numeric_limits<double>::quiet_NaN();
    static inline double stageScaleY = std::numeric_limits<double>::quiet_NaN();

    // Back to the state before set-up.
    static void resetStatics();

private:
    static void detectSizes(double debugWidth = -1, double debugHeight = -1);
    static void someThingRemoved(rt::Event& e);
    static void someThingRemoved(rt::DisplayObject* targ);
    static void someThingAdded(rt::Event& e);
    static void addMyChildes(rt::Sprite* Targ);
    static rt::Point& pointRedeucer(rt::Point& po);
    // The stage given at set-up while its player still has it, else null.
    static rt::Stage* keptStage() { return myStage.lock().get(); }

    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    // Held weakly: the stage belongs to its player and goes with it.
    static inline std::weak_ptr<rt::Stage> myStage;
    static inline double sXm = NaN;
    static inline double sYm = NaN;
    static inline double SW = NaN;
    static inline double SH = NaN;
    static inline double FW = NaN;
    static inline double FH = NaN;
    // Parallel lists, one entry per registration (a name may come twice).
    static inline std::optional<std::vector<rt::String>> targets;
    static inline std::optional<std::vector<bool>> sizeRefence;
    static inline std::optional<std::vector<bool>> positionRefrence;
    // Sprites laid out while they stay in the display list.
    static inline std::optional<std::vector<rt::Sprite*>> editedTargets;
    static inline double maxHS = NaN;
    static inline double maxWS = NaN;
};

}  // namespace myAsCSS
