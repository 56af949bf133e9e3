#pragma once
// A small book for the tests of the page area, the titles, the menu page and the document
// class: art with every symbol those classes link to, at sizes easy to work with by hand, and
// the page list and title images of tests/fixtures/book (pictures of 90 by 30 and 30 by 90,
// neither the 270 by 180 of the title area).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "Vorel.h"
#include "app/events/PageEvent.h"
#include "contents/Contents.h"
#include "pageManager/PageAnim.h"
#include "pageManager/PageManager.h"
#include "platform/art/ArtFile.h"
#include "platform/core/Runtime.h"
#include "platform/display/ArtBuilder.h"
#include "platform/player/Player.h"
#include "platform/system/DeviceProfile.h"
#include "vorel/pageTitle/PageTitles.h"

namespace page_area_test {

// The page area closes on frame 1 and is open on frame 5; the title ribbon closes on frame 1
// and is open on frame 12. The page manager (and so every body) is 400 by 300 at stage
// (100, 270); a menu row is its background (10 high, stretched to the text) under a field of
// width 204 at y 5. The document "Book" is the whole application; "Area" alone is the page
// area on the stage.
inline std::string art(const char* document) {
    return std::string(R"(<?xml version="1.0"?>
<art width="1024" height="768" fps="24" document=")") +
           document + R"(">
  <symbol name="Area"><child name="page_manager_css" symbol="PageArea" x="100" y="50"/></symbol>
  <symbol name="Book" class="Vorel">
    <child name="main_anim" symbol="Background"/>
    <child name="page_manager_css" symbol="PageArea" x="100" y="50"/>
    <child name="main_title_css" symbol="Header"/>
    <child name="system_menu_css" symbol="Bar" x="1024"/>
    <child name="intro_mc" symbol="Intro"/>
  </symbol>
  <symbol name="Background" class="MainAnim" frames="10">
    <label name="home" frame="3"/><label name="inner" frame="8"/>
    <rect width="1024" height="768" fill="#eeeeee"/>
  </symbol>
  <symbol name="Header"><rect width="300" height="40" fill="#888888"/></symbol>
  <symbol name="Bar" class="SystemMenu" frames="5"><rect x="-200" width="200" height="40" fill="#444444"/></symbol>
  <symbol name="Intro" frames="3"><rect width="1024" height="768" fill="#000000"/></symbol>
  <symbol name="PageArea" class="PageAnim" frames="5">
    <child name="body" symbol="Body" y="220"/>
    <child name="title_mc" symbol="Titles"/>
  </symbol>
  <symbol name="Body"><child name="page_manager" symbol="Manager"/></symbol>
  <symbol name="Manager" class="PageManager"><rect width="400" height="300" fill="#ffffff"/></symbol>
  <symbol name="Titles" class="PageTitles">
    <child name="image_mc" symbol="TitleImage" x="10" y="10"/>
    <child name="title_mc" symbol="Ribbon" x="300" y="60"/>
  </symbol>
  <symbol name="TitleImage" class="ImageTitle">
    <shapes name="placeholder"><rect width="270" height="180" fill="#e9efe6"/></shapes>
  </symbol>
  <symbol name="Ribbon" class="TextTitle" frames="12">
    <rect width="320" height="50" fill="#7a9e87"/>
    <child name="title_txt" symbol="TitleText"/>
  </symbol>
  <symbol name="TitleText"><text name="title_txt" x="0" y="0" width="300" height="40" size="20" color="#ffffff"/></symbol>
  <symbol name="TextPageArt" class="TextPage"><child name="scrollMC" symbol="TextArea" x="10" y="10"/></symbol>
  <symbol name="TextArea"><rect width="380" height="280" fill="#ffffff" alpha="0"/></symbol>
  <symbol name="MenuPageArt" class="PageMenus"><rect width="400" height="300" fill="#ffffff" alpha="0"/></symbol>
  <symbol name="MenuRow" class="MenuElement">
    <child name="back_mc" symbol="RowBack"/>
    <child name="menu_txt" symbol="RowText"/>
  </symbol>
  <symbol name="RowBack"><rect x="-110" width="220" height="10" fill="#fffaf2"/></symbol>
  <symbol name="RowText">
    <text name="menu_txt" x="-102" y="5" width="204" height="30" size="20" multiline="true" wordWrap="true"/>
  </symbol>
</art>)";
}

// The book folder: Data/data.xml with homePage, two menus, a text page and a page of a type
// that has no body ("other", with the title and image of "menuA"); wide.png and tall.png.
inline std::filesystem::path bookDir() {
    const char* dir = std::getenv("VOREL_SOURCE_DIR");
    return std::filesystem::path(dir ? dir : VOREL_SOURCE_DIR) / "tests/fixtures/book";
}

inline std::shared_ptr<contents::LinkData> link(const char* id, int level = -1) {
    auto l = std::make_shared<contents::LinkData>();
    l->id = rt::u(id);
    l->name = rt::u(id);
    l->level = level;
    return l;
}

// The document of the given name built on a phone (or the given device) in the fixture book;
// unless the document loads the page list itself, the list is read at once.
class PageAreaTest : public ::testing::Test {
protected:
    void start(const char* document = "Area", const rt::DeviceProfile& device = rt::DeviceProfile::phone()) {
        rt::DeviceProfile::use(device);
        rt::Runtime::setBookDir(bookDir());
        std::string err;
        auto parsed = rt::ArtFile::parse(art(document), &err);
        ASSERT_TRUE(parsed) << err;
        Vorel::registerArtClasses();
        player.useArt(std::move(*parsed));
        doc = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(player.startDocument());
        ASSERT_TRUE(doc);
        if (std::string(document) != "Book") {
            std::ifstream in(bookDir() / "Data/data.xml", std::ios::binary);
            contents::Contents::parse(std::string(std::istreambuf_iterator<char>(in), {}));
        }
        area = pageManager::PageAnim::ME.get();
        manager = pageManager::PageManager::ME.get();
        ASSERT_TRUE(area && manager);
        titles = dynamic_cast<vorel::pageTitle::PageTitles*>(area->title_mc);
        ASSERT_TRUE(titles);
    }

    // The frames `clip` stands on after each of n ticks; `each` runs after every tick.
    std::vector<int> framesOf(const rt::MovieClip& clip, int n, const std::function<void()>& each = nullptr) {
        std::vector<int> seen;
        for (int i = 0; i < n; ++i) {
            player.tick();
            seen.push_back(clip.currentFrame());
            if (each) each();
        }
        return seen;
    }

    // The classes' statics are reset only once the fixture, and so its player, is gone: the
    // clips leave the stage and their statics first, while the player still stands.
    void TearDown() override {
        if (doc && doc->parent()) doc->parent()->removeChild(doc.get());
        pageManager::PageAnim::ME.reset();
        pageManager::PageManager::ME.reset();
    }

    rt::Player player;
    std::shared_ptr<rt::DisplayObjectContainer> doc;
    pageManager::PageAnim* area = nullptr;
    pageManager::PageManager* manager = nullptr;
    vorel::pageTitle::PageTitles* titles = nullptr;
};

}  // namespace page_area_test
