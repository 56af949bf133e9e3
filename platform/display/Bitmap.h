/*
 * A display object whose content is one BitmapData, drawn at its pixel size from the origin; its
 * bounds and hit test are that rectangle, or an empty one with no data. Changing the data or the
 * smoothing marks the whole content changed.
 */
#pragma once
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"

namespace rt {

// Shows a BitmapData, and is told when its pixels change.
class Bitmap : public DisplayObject {
public:
    explicit Bitmap(std::shared_ptr<BitmapData> data = nullptr, const String& pixelSnapping = u"auto",
                    bool smoothing = false);
    ~Bitmap() override;
    const std::shared_ptr<BitmapData>& bitmapData() const { return data_; }
    void setBitmapData(std::shared_ptr<BitmapData> d);
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool s);
    const String& pixelSnapping() const { return pixelSnapping_; }
    Rectangle contentBounds() const override {
        return data_ ? Rectangle(0, 0, data_->width(), data_->height()) : Rectangle();
    }
    bool hitContent(double lx, double ly) const override { return contentBounds().contains(lx, ly); }

private:
    friend class BitmapData;
    void show(const std::shared_ptr<BitmapData>& d);
    void pixelsChanged(const Rectangle& area);

    // Shared, so several Bitmaps may show one BitmapData, each listed in its shownBy_.
    std::shared_ptr<BitmapData> data_;
    String pixelSnapping_;
    bool smoothing_;
};

}  // namespace rt
