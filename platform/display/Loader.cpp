#include "platform/display/Loader.h"

#include <fstream>
#include <iterator>

#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"
#include "platform/core/WorkerThread.h"

namespace rt {

DisplayObject* LoaderInfo::content() const {
    return loader_ ? loader_->content() : nullptr;
}

Loader::Loader() : info_(std::make_shared<LoaderInfo>(this)) {}

Loader::~Loader() {
    info_->loader_ = nullptr;
}

void Loader::unload() {
    ++generation_;
    if (content_ && content_->parent() == this) removeChild(content_.get());
    content_.reset();
}

void Loader::load(const URLRequest& request) {
    unsigned gen = ++generation_;
    info_->url_ = request.url;
    auto self = sharedAs<Loader>();
    auto file = Runtime::resolve(request.url);
    // A refused file is named as the book wrote it; it is never opened.
    std::string name = file ? file.path.string() : toUtf8(request.url);
    Runtime::workStarted();
    // The loader reference and the decoded picture move on to the main thread with the result:
    // the worker never drops the last one, and holds nothing once it counts itself out.
    WorkerThread::shared().post([self = std::move(self), file, name, gen]() mutable {
        const auto& path = file.path;
        std::ifstream in;
        if (file) in.open(path, std::ios::binary);
        if (!file || !in || std::filesystem::is_directory(path)) {
            std::string reason = file ? "no such file or not readable" : file.refused;
            Runtime::queue().post(
                [self = std::move(self), reason, name, gen]() { self->finish(nullptr, reason, name, 0, gen); });
            Runtime::workFinished();
            return;
        }
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string err;
        auto data = decodeImage(bytes, &err);
        double n = static_cast<double>(bytes.size());
        Runtime::queue().post([self = std::move(self), data = std::move(data), err, name, n, gen]() {
            self->finish(data, err, name, n, gen);
        });
        Runtime::workFinished();
    });
}

void Loader::loadBytes(std::vector<unsigned char> bytes) {
    unsigned gen = ++generation_;
    auto self = sharedAs<Loader>();
    Runtime::workStarted();
    WorkerThread::shared().post([self = std::move(self), bytes = std::move(bytes), gen]() mutable {
        std::string err;
        auto data = decodeImage(bytes, &err);
        double n = static_cast<double>(bytes.size());
        Runtime::queue().post([self = std::move(self), data = std::move(data), err, n, gen]() {
            self->finish(data, err, "(bytes)", n, gen);
        });
        Runtime::workFinished();
    });
}

void Loader::finish(std::shared_ptr<BitmapData> data, const std::string& error, const std::string& path, double bytes,
                    unsigned generation) {
    if (generation != generation_) return;
    info_->bytesLoaded_ = bytes;
    info_->bytesTotal_ = bytes;
    if (!data) {
        warn("cannot load image " + path + ": " + error);
        IOErrorEvent e(IOErrorEvent::IO_ERROR, false, false, fromUtf8("Error #2035: URL Not Found. " + path));
        info_->dispatchEvent(e);
        return;
    }
    content_ = make<Bitmap>(data);
    addChild(content_);
    Event e(Event::COMPLETE);
    info_->dispatchEvent(e);
}

}  // namespace rt
