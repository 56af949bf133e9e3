#pragma once
// Image loading. load() never completes inside the call: the file is read and decoded on a
// worker thread and COMPLETE or IO_ERROR arrives from the main-thread queue. A load in flight
// keeps its loader alive until its event has been delivered.
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/net/URLRequest.h"

namespace rt {

class Loader;

class LoaderInfo : public EventDispatcher {
public:
    explicit LoaderInfo(Loader* loader) : loader_(loader) {}
    Loader* loader() const { return loader_; }
    DisplayObject* content() const;
    const String& url() const { return url_; }
    double bytesLoaded() const { return bytesLoaded_; }
    double bytesTotal() const { return bytesTotal_; }

private:
    friend class Loader;
    Loader* loader_;
    String url_;
    double bytesLoaded_ = 0, bytesTotal_ = 0;
};

class Loader : public DisplayObjectContainer {
public:
    Loader();
    ~Loader() override;
    LoaderInfo& contentLoaderInfo() { return *info_; }
    // The loaded Bitmap once COMPLETE has come; null before.
    DisplayObject* content() const { return content_.get(); }
    std::shared_ptr<DisplayObject> contentShared() const { return content_; }
    void load(const URLRequest& request);
    // Loads from bytes already in memory (same asynchrony).
    void loadBytes(std::vector<unsigned char> bytes);
    void unload();

private:
    void finish(std::shared_ptr<BitmapData> data, const std::string& error, const std::string& path, double bytes,
                unsigned generation);
    std::shared_ptr<LoaderInfo> info_;
    std::shared_ptr<DisplayObject> content_;
    unsigned generation_ = 0;
};

}  // namespace rt
