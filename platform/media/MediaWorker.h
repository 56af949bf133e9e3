#pragma once
// The one background thread of the sound runtime: it scans files that are being loaded and
// decodes ahead of playback. Results go back to the main thread through Runtime::queue();
// nothing here touches an object of the system.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/WorkerThread.h"

namespace rt {

class Mp3Stream;

class MediaWorker {
public:
    static MediaWorker& instance();
    ~MediaWorker();
    MediaWorker(const MediaWorker&) = delete;
    MediaWorker& operator=(const MediaWorker&) = delete;

    // Runs `job` on the worker thread, after the jobs posted before it (see Job: it answers on
    // the main thread whatever happens, and fails at once while the system gives no thread).
    void post(Job job);
    // Keeps `stream` filled ahead while it lives (called on the main thread).
    void addStream(const std::shared_ptr<Mp3Stream>& stream);
    // A stream's ring is running low; cheap enough to call from the audio thread.
    void wake();
    // Blocks until every job posted so far has run (their results are then in the queue).
    void waitIdle();

private:
    MediaWorker();
    // Starts the thread on first use (on the main thread); why it could not, or "".
    std::string start();
    void run();

    std::mutex mutex_;
    std::condition_variable cv_;
    std::condition_variable idleCv_;
    std::deque<QueuedJob> jobs_;
    std::vector<std::weak_ptr<Mp3Stream>> streams_;
    bool wanted_ = false;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace rt
