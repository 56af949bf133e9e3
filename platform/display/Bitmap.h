#pragma once
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"

namespace rt {

class Bitmap : public DisplayObject {
public:
    explicit Bitmap(std::shared_ptr<BitmapData> data = nullptr, const String& pixelSnapping = u"auto",
                    bool smoothing = false)
        : data_(std::move(data)), pixelSnapping_(pixelSnapping), smoothing_(smoothing) {}
    const std::shared_ptr<BitmapData>& bitmapData() const { return data_; }
    void setBitmapData(std::shared_ptr<BitmapData> d) {
        data_ = std::move(d);
        invalidate();
    }
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool s) {
        smoothing_ = s;
        invalidate();
    }
    const String& pixelSnapping() const { return pixelSnapping_; }
    Rectangle contentBounds() const override {
        return data_ ? Rectangle(0, 0, data_->width(), data_->height()) : Rectangle();
    }
    bool hitContent(double lx, double ly) const override { return contentBounds().contains(lx, ly); }

private:
    std::shared_ptr<BitmapData> data_;
    String pixelSnapping_;
    bool smoothing_;
};

}  // namespace rt
