#pragma once
// An icon bar: laid out from a list of loaded icons, shown and hidden as a whole.
#include <memory>
#include <vector>

namespace app::menu {

class IconClass;

class AppMenus {
public:
    virtual ~AppMenus() = default;
    virtual void setUp(const std::vector<std::shared_ptr<IconClass>>& iconsVec, double iconsScale = 1) = 0;
    virtual void hide() = 0;
    virtual void show() = 0;
};

}  // namespace app::menu
