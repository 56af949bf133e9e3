#pragma once
// Volume (0 silent, 1 full) and pan (-1 left, 0 centre, 1 right) of a channel or of the
// whole mixer. A plain value: a channel copies it when it is assigned.
namespace rt {

class SoundTransform {
public:
    explicit SoundTransform(double volume = 1.0, double pan = 0.0);
    double volume() const { return volume_; }
    void setVolume(double v) { volume_ = v; }
    double pan() const { return pan_; }
    void setPan(double p) { pan_ = p; }

private:
    double volume_;
    double pan_;
};

}  // namespace rt
