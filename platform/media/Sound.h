#pragma once
// A sound loaded from a URL (a path relative to the book folder). Loading is asynchronous:
// the media worker scans the file and COMPLETE (or IO_ERROR, with one diagnostic line naming
// the file) arrives later from the main-thread queue. Playing decodes as it goes.
// A Sound made with make_shared stays alive while it loads, so its completion or failure is
// reported even when its owner has let go of it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/BookFile.h"
#include "platform/events/EventDispatcher.h"
#include "platform/media/Mp3Info.h"
#include "platform/media/SoundChannel.h"
#include "platform/media/SoundTransform.h"
#include "platform/net/URLRequest.h"

namespace rt {

class Sound : public EventDispatcher, public std::enable_shared_from_this<Sound> {
public:
    Sound();
    // Start loading at once.
    explicit Sound(const URLRequest& request);
    explicit Sound(const String& url);
    ~Sound() override;

    // Throws rt::Error when the sound was already asked to load.
    void load(const URLRequest& request);

    // Full length in ms once COMPLETE has come, 0 before.
    double length() const;
    const String& url() const { return url_; }
    uint32_t bytesLoaded() const { return bytesLoaded_; }
    // 0 until known.
    uint32_t bytesTotal() const { return bytesTotal_; }

    // A new channel playing from `startTime` ms, once. While the sound is still loading the
    // channel waits and starts when the data is there; from or beyond the end it completes at
    // once. Throws rt::Error when there is nothing to play (not loaded, or the load failed).
    std::shared_ptr<SoundChannel> play(double startTime = 0, const SoundTransform* transform = nullptr);

private:
    enum class State { Empty, Loading, Loaded, Failed };
    void startLoad(const URLRequest& request, std::shared_ptr<Sound> keepAlive);
    void loaded(std::shared_ptr<const Mp3Info> info);
    void failed(const std::string& reason, uint64_t size);
    void startVoice(const std::shared_ptr<SoundChannel>& channel, double startMs);

    State state_ = State::Empty;
    String url_;
    std::shared_ptr<const BookFile> file_;  // opened at the load, read by every stream
    std::shared_ptr<const Mp3Info> info_;
    uint32_t bytesLoaded_ = 0, bytesTotal_ = 0;
    std::vector<std::pair<std::weak_ptr<SoundChannel>, double>> waiting_;
};

}  // namespace rt
