#include "OpenBook.h"

#include "Vorel.h"
#include "contents/Contents.h"
#include "platform/art/ArtFile.h"
#include "platform/core/BookFile.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/player/Player.h"

OpenBook::OpenBook(rt::Player& player, const std::filesystem::path& given) {
    // Files are named in full in what the reader is told.
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(given, ec).lexically_normal();
    if (ec) folder = given;
    rt::Runtime::setBookDir(folder);
    // Watched from before the document asks for it: a missing file is reported within the load.
    content_ = std::make_unique<rt::FileWatch>(rt::BookFile::pathOf(contents::Contents::dataFile).string());
    rt::BookFile artFile = rt::BookFile::open(std::string("art.xml"), rt::BookFile::Kind::Art);
    const std::filesystem::path& artPath = artFile.path();
    std::string why;
    auto art = rt::ArtFile::load(artFile, &why);
    if (!art) {
        fail("cannot open the book's art \"" + artPath.string() + "\": " + why);
        return;
    }
    Vorel::registerArtClasses();
    player.useArt(std::move(*art));
    try {
        document_ = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(player.startDocument());
    } catch (const rt::Error& e) {
        fail("cannot build the book's document from \"" + artPath.string() + "\": " + e.toString());
        return;
    }
    if (!document_) fail("the book's art \"" + artPath.string() + "\" has no document to show");
}

void OpenBook::fail(const std::string& why) {
    // Said on the console as the content file's faults are, by the runtime's diagnostics.
    rt::warn(rt::printable(why));
    artError_ = why;
    document_.reset();
}

std::optional<std::string> OpenBook::error() const {
    if (artError_) return artError_;
    return content_->first();
}
