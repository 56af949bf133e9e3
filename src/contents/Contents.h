#pragma once
// The content file and the page list built from it, loaded once at start-up and read-only
// afterwards.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contents/LinkData.h"
#include "contents/PageData.h"
#include "platform/core/String.h"
#include "platform/events/Event.h"
#include "platform/net/URLLoader.h"

namespace contents {

class Contents {
public:
    using PageList = std::vector<std::shared_ptr<PageData>>;

    inline static const rt::String homeID = u"homePage";
    static constexpr uint32_t id_music = 1;
    static constexpr uint32_t id_speeches = 2;
    inline static const rt::String dataFile = u"Data/data.xml";
    // The deepest the file's elements may nest, its root element being the first level. A
    // book nests a handful of levels (root, page, field, a few marks in a field); this is a
    // backstop that keeps any walk of the tree, here or in what the text is handed to, short.
    static constexpr int kDeepestNesting = 1000;
    // The most pages a file may hold, and links in all its pages together (each list of links
    // keeps at most PageData::kMostRows): past either, the file is refused. The bundled book
    // has 15 pages and 19 links; a file this full builds a few tens of MB of pages and links.
    static constexpr size_t kMostPages = 100000;
    static constexpr size_t kMostLinks = 200000;

    Contents() = default;

    // Starts loading the content file; OnLoaded runs once the page list is ready. A file
    // that is missing, unreadable or not well-formed never calls it.
    static void setUp(std::function<void()> OnLoaded);

    // The first page in document order with that id, the same object at every call; for an
    // id no page has (or no id at all), a new empty page with null lists at every call.
    static std::shared_ptr<PageData> getPage(const std::optional<rt::String>& pageID);

    // A new link to the home page at every read: level 0, no name and no icon.
    static std::shared_ptr<LinkData> homeLink();

    // Builds the page list from content text already in hand, the way the end of the load
    // does, without calling the set-up callback. Text that is not well-formed writes one
    // diagnostic line naming `sourceName` with line and column, throws rt::TypeError and
    // leaves the current page list as it was. The UTF-8 form reads the file's bytes as
    // they are, which gives the same pages as reading their decoded text.
    static void parse(const rt::String& xmlText, const std::string& sourceName = "Data/data.xml");
    static void parse(std::string_view utf8, const std::string& sourceName = "Data/data.xml");
    // The same reading, returning the pages instead of keeping them.
    static std::shared_ptr<PageList> parsePages(const rt::String& xmlText, const std::string& sourceName);
    static std::shared_ptr<PageList> parsePages(std::string_view utf8, const std::string& sourceName);
    // The load's reading: the parser works on `bytes` and leaves them rewritten; `xmlText` is
    // the same file decoded, where a fault is placed.
    static std::shared_ptr<PageList> parsePages(std::string& bytes, const rt::String& xmlText,
                                                const std::string& sourceName);
    // The pages of the last successful parse, in document order; null before that.
    static std::shared_ptr<const PageList> pageList() { return pages; }

    // Back to the state before set-up: no load, no callback, no pages.
    static void resetStatics();

private:
    static void xmlLoaded(rt::Event& e);

    inline static std::shared_ptr<rt::URLLoader> loader;
    inline static std::function<void()> onLoaded;
    inline static std::shared_ptr<PageList> pages;
};

}  // namespace contents
