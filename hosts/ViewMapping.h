#pragma once
// Where the stage lands in the window. The window plays the device's screen: the authored stage
// is shown all on that screen (scaled to fit, centred, the stage's own show-all mapping), and the
// screen in turn is fitted into the window's drawing area, centred, with bars where the area's
// shape differs. Both steps are uniform scalings, so the whole is one scale and one offset; input
// goes back through the inverse. Everything here is in the area's logical pixels; the drawing
// multiplies by the monitor's scale factor on top. The headless snapshots use the same mapping
// with an area the size of the picture.
#include <algorithm>

#include "platform/geom/Geom.h"

struct ViewMapping {
    // The authored stage, in stage units.
    double stageWidth = 0, stageHeight = 0;
    // The device's screen, in device pixels.
    double screenWidth = 0, screenHeight = 0;
    // The drawing area, in logical pixels.
    double areaWidth = 0, areaHeight = 0;

    static double fit(double w, double h, double intoW, double intoH) {
        if (!(w > 0) || !(h > 0) || !(intoW > 0) || !(intoH > 0)) return 0;
        return std::min(intoW / w, intoH / h);
    }

    // Device pixels to area pixels.
    double screenScale() const { return fit(screenWidth, screenHeight, areaWidth, areaHeight); }
    // The device's screen inside the area (outside it: the bars).
    rt::Rectangle screenRect() const {
        double s = screenScale();
        return rt::Rectangle((areaWidth - screenWidth * s) / 2, (areaHeight - screenHeight * s) / 2, screenWidth * s,
                             screenHeight * s);
    }
    // Stage units to area pixels.
    double scale() const { return fit(stageWidth, stageHeight, screenWidth, screenHeight) * screenScale(); }
    rt::Point offset() const {
        double s1 = fit(stageWidth, stageHeight, screenWidth, screenHeight);
        double s2 = screenScale();
        rt::Rectangle screen = screenRect();
        return rt::Point(screen.x + (screenWidth - stageWidth * s1) / 2 * s2,
                         screen.y + (screenHeight - stageHeight * s1) / 2 * s2);
    }
    // The stage-to-area transform, for the renderer (times `pixelRatio` for device pixels).
    rt::Matrix matrix(double pixelRatio = 1) const {
        double s = scale() * pixelRatio;
        rt::Point o = offset();
        return rt::Matrix(s, 0, 0, s, o.x * pixelRatio, o.y * pixelRatio);
    }

    rt::Point toArea(const rt::Point& stagePoint) const {
        double s = scale();
        rt::Point o = offset();
        return rt::Point(o.x + stagePoint.x * s, o.y + stagePoint.y * s);
    }
    rt::Point toStage(const rt::Point& areaPoint) const {
        double s = scale();
        if (!(s > 0)) return rt::Point(0, 0);
        rt::Point o = offset();
        return rt::Point((areaPoint.x - o.x) / s, (areaPoint.y - o.y) / s);
    }
    rt::Rectangle toArea(const rt::Rectangle& stageRect) const {
        rt::Point p = toArea(rt::Point(stageRect.x, stageRect.y));
        double s = scale();
        return rt::Rectangle(p.x, p.y, stageRect.width * s, stageRect.height * s);
    }
};
