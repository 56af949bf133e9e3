#include "platform/display/Loader.h"

#include "platform/core/BookFile.h"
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
    // Opened on the main thread, where the book folder is set (opening never blocks: see
    // BookFile); read and decoded on the worker.
    auto file = std::make_shared<BookFile>(BookFile::open(request.url, BookFile::Kind::Picture));
    // The loader reference and the decoded picture move on to the main thread with the result:
    // the worker never drops the last one, and holds nothing once it counts itself out.
    WorkerThread::shared().post([self = std::move(self), file = std::move(file), gen]() mutable {
        std::string name = file->path().string();
        std::string reason;
        std::vector<unsigned char> bytes;
        if (!file->readAll(bytes, reason)) {
            Runtime::queue().post(
                [self = std::move(self), reason, name, gen]() { self->finish(nullptr, reason, name, 0, gen); });
            return;
        }
        std::string err;
        auto data = decodeImage(bytes, &err);
        double n = static_cast<double>(bytes.size());
        Runtime::queue().post([self = std::move(self), data = std::move(data), err, name, n, gen]() {
            self->finish(data, err, name, n, gen);
        });
    });
}

void Loader::loadBytes(std::vector<unsigned char> bytes) {
    unsigned gen = ++generation_;
    auto self = sharedAs<Loader>();
    WorkerThread::shared().post([self = std::move(self), bytes = std::move(bytes), gen]() mutable {
        std::string err;
        auto data = decodeImage(bytes, &err);
        double n = static_cast<double>(bytes.size());
        Runtime::queue().post([self = std::move(self), data = std::move(data), err, n, gen]() {
            self->finish(data, err, "(bytes)", n, gen);
        });
    });
}

void Loader::finish(std::shared_ptr<BitmapData> data, const std::string& error, const std::string& path, double bytes,
                    unsigned generation) {
    if (generation != generation_) return;
    info_->bytesLoaded_ = bytes;
    info_->bytesTotal_ = bytes;
    if (!data) {
        warn("cannot load image " + printable(path) + ": " + error);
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
