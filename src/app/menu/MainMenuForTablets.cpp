/*
 * Lays out clones of the given icons in one row and fades the whole bar in or out, switching mouse
 * input with it. The constructor starts the bar transparent and hidden.
 */
#include "app/menu/MainMenuForTablets.h"

#include "AnimData.h"
#include "myAsCSS/MyAsCSS.h"
#include "platform/core/Errors.h"

namespace app::menu {

using myAsCSS::MyAsCSS;

MainMenuForTablets::MainMenuForTablets() : rt::MovieClip(u"MainMenuForTablets") {
    setAlpha(0);
    hide();
}

void MainMenuForTablets::setUp(const std::vector<std::shared_ptr<IconClass>>& iconsVec, double iconsScale) {
    double Y = MyAsCSS::stageHeight;
    // The left edge of the screen's layout area, in stage units.
    double X = (MyAsCSS::stageOrgWidth() - MyAsCSS::stageWidth) / 2;
    double W = MyAsCSS::stageWidth;
    // The width is split into one more gap than there are icons: with 3 icons over 900 units,
    // deltaX is 225 and the icons sit at X+225, X+450 and X+675.
    double deltaX = W / (static_cast<double>(iconsVec.size()) + 1);
    for (size_t i = 0; i < iconsVec.size(); ++i) {
        auto icon = rt::checked(iconsVec[i], "icon")->clone();
        icon->setScaleY(iconsScale);
        icon->setScaleX(iconsScale);
        addChild(icon);
        icon->setY(Y - icon->height());
        icon->setX(X + static_cast<double>(i + 1) * deltaX);
    }
}

void MainMenuForTablets::show() {
    AnimData::fadeIn(this, nullptr, 0);
    setMouseEnabled(true);
    setMouseChildren(true);
}

void MainMenuForTablets::hide() {
    AnimData::fadeOut(this, nullptr, 0);
    setMouseEnabled(false);
    setMouseChildren(false);
}

}  // namespace app::menu
