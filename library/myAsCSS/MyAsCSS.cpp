/*
 * beginCSSWorks must run first: it keeps the stage, sets show-all, measures the layout area once
 * and listens for added and removed objects. Before that call, managePlace only traces an error.
 * Each registration appends a name and two flags to the parallel lists, and fullManage then walks
 * the sprites from the stage down. addMyChildes lays out a sprite whose name is registered and
 * records it in editedTargets, which keeps it from being laid out twice until someThingRemoved
 * forgets it.
 */
#include "myAsCSS/MyAsCSS.h"

#include <algorithm>

#include "platform/core/Errors.h"
#include "platform/core/Number.h"
#include "platform/core/Trace.h"

namespace myAsCSS {

void MyAsCSS::beginCSSWorks(rt::Stage* myStage_v, double maxWidthSupport, double maxHeightSupport, double debugWidth,
                            double debugHeight) {
    maxHS = maxHeightSupport;
    maxWS = maxWidthSupport;
    myStage = rt::checked(myStage_v, "stage")->sharedAs<rt::Stage>();
    myStage_v->setScaleMode(rt::StageScaleMode::SHOW_ALL);
    detectSizes(debugWidth, debugHeight);
    targets.emplace();
    sizeRefence.emplace();
    positionRefrence.emplace();
    editedTargets.emplace();
    myStage_v->addEventListener(rt::Event::ADDED, &MyAsCSS::someThingAdded);
    myStage_v->addEventListener(rt::Event::REMOVED, static_cast<void (*)(rt::Event&)>(&MyAsCSS::someThingRemoved));
}

void MyAsCSS::managePlace(const rt::String& targetName, bool refrencePosition, bool refrenceSize) {
    if (!keptStage()) {
        rt::trace(rt::Error(rt::u("First, You Have To Manage <<beginCSSWorks()>> ")).toString());
        return;
    }
    targets->push_back(targetName);
    sizeRefence->push_back(refrenceSize);
    positionRefrence->push_back(refrencePosition);
    fullManage(-1, -1);
}

void MyAsCSS::fullManage(double, double) {
    rt::Stage* kept = rt::checked(keptStage(), "stage");
    // Only sprite children are descended into, here and in addMyChildes.
    for (int i = 0; i < kept->numChildren(); ++i) {
        if (auto* s = dynamic_cast<rt::Sprite*>(kept->getChildAt(i))) addMyChildes(s);
    }
}

void MyAsCSS::detectSizes(double debugWidth, double debugHeight) {
    rt::Stage* kept = rt::checked(keptStage(), "stage");
    double temFullScreenWidth = debugWidth != -1 ? debugWidth : kept->fullScreenWidth();
    double temFullScreenHeight = debugHeight != -1 ? debugHeight : kept->fullScreenHeight();
    double scaleX = temFullScreenWidth / kept->stageWidth();
    double scaleY = temFullScreenHeight / kept->stageHeight();
    // The smaller ratio is the show-all scale, and the screen divided by it is the screen in stage
    // units. For example, a 1920x1080 screen over an 800x600 stage gives scl 1.8, FW 1067 and FH
    // 600.
    double scl = std::min(scaleX, scaleY);
    FW = rt::mathRound(temFullScreenWidth / scl);
    FH = rt::mathRound(temFullScreenHeight / scl);
    // A cap below the authored size is raised to that size, and FW is then limited to the cap.
    if (maxWS != -1) FW = std::min(std::max(maxWS, kept->stageWidth()), FW);
    if (maxHS != -1) FH = std::min(std::max(maxHS, kept->stageHeight()), FH);
    stageWidth = FW;
    stageHeight = FH;
    rt::trace(u"stageHeight : " + rt::numberToString(stageHeight));
    SW = kept->stageWidth();
    SH = kept->stageHeight();
    stageScaleX = FW / SW;
    stageScaleY = FH / SH;
    // This is the layout area's left edge in stage units, since show-all centres the stage: -133.5
    // in the example above.
    sXm = (SW - FW) / 2;
    sYm = (SH - FH) / 2;
}

void MyAsCSS::someThingRemoved(rt::Event& e) {
    someThingRemoved(dynamic_cast<rt::DisplayObject*>(e.target()));
}

void MyAsCSS::someThingRemoved(rt::DisplayObject* targ) {
    auto* sprite = dynamic_cast<rt::Sprite*>(targ);
    if (!sprite) return;
    auto it = std::find(editedTargets->begin(), editedTargets->end(), sprite);
    if (it != editedTargets->end()) editedTargets->erase(it);
    // Sprite descendants are forgotten too, so all of them are laid out again when re-added.
    for (int i = 0; i < sprite->numChildren(); ++i) {
        if (auto* child = dynamic_cast<rt::Sprite*>(sprite->getChildAt(i))) someThingRemoved(child);
    }
}

void MyAsCSS::someThingAdded(rt::Event& e) {
    if (auto* s = dynamic_cast<rt::Sprite*>(e.target())) addMyChildes(s);
}

void MyAsCSS::addMyChildes(rt::Sprite* Targ) {
    // A sprite that is already laid out is skipped together with its whole subtree.
    if (std::find(editedTargets->begin(), editedTargets->end(), Targ) != editedTargets->end()) return;
    long myIndex = -1;
    // The first registration of a name decides; later duplicates are never read.
    for (size_t i = 0; i < targets->size(); ++i)
        if ((*targets)[i] == Targ->name()) {
            myIndex = static_cast<long>(i);
            break;
        }
    if (myIndex != -1) {
        auto at = static_cast<size_t>(myIndex);
        editedTargets->push_back(Targ);
        if ((*positionRefrence)[at]) {
            rt::DisplayObjectContainer* itsParent = rt::checked(Targ->parent(), "parent");
            rt::Point po = Targ->localToGlobal(rt::Point(0, 0));
            // Spreads the authored stage over the layout area: stage x 0 maps to sXm and SW maps
            // to sXm+FW. In the example, x 400 stays 400 and x 800 becomes 933.5.
            po.x = po.x * stageScaleX + sXm;
            po.y = po.y * stageScaleY + sYm;
            rt::Point po2 = itsParent->globalToLocal(po);
            Targ->setX(po2.x);
            Targ->setY(po2.y);
        }
        if ((*sizeRefence)[at]) {
            double realWidth = Targ->width();
            double realHeight = Targ->height();
            rt::Rectangle virtualSim = Targ->getBounds(keptStage());
            double virtualWidth = virtualSim.width;
            double virtualHeight = virtualSim.height;
            double scaleX = realWidth / virtualWidth;
            double scaleY = realHeight / virtualHeight;
            // The result equals the current width times stageScaleX: scaleX converts the
            // stage-space result back into the parent's units.
            Targ->setWidth(virtualWidth * stageScaleX * scaleX);
            Targ->setHeight(virtualHeight * stageScaleY * scaleY);
        }
    }
    for (int i = 0; i < Targ->numChildren(); ++i) {
        if (auto* child = dynamic_cast<rt::Sprite*>(Targ->getChildAt(i))) addMyChildes(child);
    }
}

void MyAsCSS::resetStatics() {
    stageWidth = stageHeight = stageScaleX = stageScaleY = NaN;
    myStage.reset();
    sXm = sYm = SW = SH = FW = FH = NaN;
    targets.reset();
    sizeRefence.reset();
    positionRefrence.reset();
    editedTargets.reset();
    maxHS = maxWS = NaN;
}

rt::Point& MyAsCSS::pointRedeucer(rt::Point& po) {
    po.x = rt::mathRound(po.x);
    po.y = rt::mathRound(po.y);
    return po;
}

}  // namespace myAsCSS
