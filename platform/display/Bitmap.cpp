/*
 * A Bitmap shows one BitmapData and stays listed in that data's shownBy_ while it does, so changes
 * to the data reach it through pixelsChanged; show() is the one step here that moves it between
 * lists.
 */
#include "platform/display/Bitmap.h"

#include <algorithm>

namespace rt {

Bitmap::Bitmap(std::shared_ptr<BitmapData> data, const String& pixelSnapping, bool smoothing)
    : pixelSnapping_(pixelSnapping), smoothing_(smoothing) {
    show(data);
}

Bitmap::~Bitmap() {
    // Leaves the data's list of viewers, so the data's later changes never reach a destroyed
    // Bitmap.
    show(nullptr);
}

void Bitmap::show(const std::shared_ptr<BitmapData>& d) {
    if (data_) {
        auto& viewers = data_->shownBy_;
        viewers.erase(std::find(viewers.begin(), viewers.end(), this));
    }
    data_ = d;
    if (data_) data_->shownBy_.push_back(this);
}

void Bitmap::setBitmapData(std::shared_ptr<BitmapData> d) {
    show(d);
    contentChanged();
}

void Bitmap::pixelsChanged(const Rectangle& area) {
    // A smoothed bitmap blends each pixel into its neighbours' share of the drawing.
    const double l = std::max(0.0, area.x - 1), t = std::max(0.0, area.y - 1);
    // Example: area x 3, width 2 on a 6-wide bitmap gives l = 2 and r = min(6, 5 + 1) = 6.
    const double r = std::min<double>(data_->width(), area.right() + 1);
    const double b = std::min<double>(data_->height(), area.bottom() + 1);
    if (r > l && b > t) contentPartChanged(Rectangle(l, t, r - l, b - t));
}

void Bitmap::setSmoothing(bool s) {
    if (s == smoothing_) return;
    smoothing_ = s;
    contentChanged();
}

}  // namespace rt
