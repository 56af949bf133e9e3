#pragma once
// One icon bar: copies of the icons in an evenly spaced row along the bottom of the layout
// area, faded in and out as a whole. Created hidden.
#include "app/menu/AppMenus.h"
#include "app/menu/IconClass.h"
#include "platform/display/MovieClip.h"

namespace app::menu {

class MainMenuForTablets : public rt::MovieClip, public AppMenus {
public:
    MainMenuForTablets();
    // Icon centres spaced evenly across the layout width, each one icon height above its
    // bottom edge.
    void setUp(const std::vector<std::shared_ptr<IconClass>>& iconsVec, double iconsScale = 1) override;
    // Fades in and takes taps at once.
    void show() override;
    // Fades out and refuses taps at once.
    void hide() override;
};

}  // namespace app::menu
