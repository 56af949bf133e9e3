#pragma once
// A book folder opened into a player, the one way every program does it (the window, the
// headless runner, the end-to-end tests, the benchmarks): the book folder set, the art read and
// given to the player, the application's classes linked to its symbols, the document built. The
// content file then loads in the background, as the application asks for it.
//
// A book that cannot be shown has one error, a line naming the file and what is wrong with it
// (for XML faults, the line and column): a faulty art file at once, and then no document is
// built; a missing or faulty content file as soon as its load has ended, while the application
// goes on waiting on its intro, as it is made to. Either is said on the console as one
// diagnostic line; the hosts tell the reader.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Trace.h"

namespace rt {
class DisplayObjectContainer;
class Player;
}  // namespace rt

class OpenBook {
public:
    OpenBook(rt::Player& player, const std::filesystem::path& folder);
    OpenBook(const OpenBook&) = delete;
    OpenBook& operator=(const OpenBook&) = delete;

    // The document, or null when the art could not be used.
    const std::shared_ptr<rt::DisplayObjectContainer>& document() const { return document_; }
    // Why the book cannot be shown, as far as is known now.
    std::optional<std::string> error() const;

private:
    void fail(const std::string& why);

    std::shared_ptr<rt::DisplayObjectContainer> document_;
    std::optional<std::string> artError_;
    std::unique_ptr<rt::FileWatch> content_;
};
