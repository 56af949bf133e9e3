#pragma once
// Where mixed sound goes. A sink pulls stereo float frames from the engine at its own rate:
// the null sink on the player's clock (tests, headless runs), the SDL sink from the device.
namespace rt {

class AudioEngine;

class AudioSink {
public:
    virtual ~AudioSink();
    // Output frames per second.
    virtual int sampleRate() const = 0;
    // True when the sink pulls on the main thread: the mixer may then decode in place, so
    // that what is heard never depends on how far the worker thread has got.
    virtual bool pullsOnMainThread() const = 0;
    // Begins pulling from `engine` (engine.mix) until stop().
    virtual void start(AudioEngine& engine) = 0;
    virtual void stop() = 0;
};

}  // namespace rt
