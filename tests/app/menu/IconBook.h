#pragma once
// A scratch book folder with icon images of chosen sizes, a player on it, and a bounded wait
// for the loads that the worker threads finish.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "contents/LinkData.h"
#include "contents/PageData.h"
#include "myAsCSS/MyAsCSS.h"
#include "platform/core/Runtime.h"
#include "platform/display/BitmapData.h"
#include "platform/player/Player.h"
#include "platform/render/Renderer.h"
#include "platform/system/DeviceProfile.h"
#include "tests/TempFolder.h"

namespace icontest {

class IconBook {
public:
    IconBook() {
        rt::Runtime::setBookDir(dir_);
        useDevice(rt::DeviceProfile::phone());
    }
    // The device and its layout area: the authored 1024 by 768 widened to the screen's shape.
    void useDevice(const rt::DeviceProfile& device) {
        rt::DeviceProfile::use(device);
        myAsCSS::MyAsCSS::beginCSSWorks(&player.stage());
    }
    IconBook(const IconBook&) = delete;
    IconBook& operator=(const IconBook&) = delete;

    // An opaque image of the given size and colour at `name` in the book.
    void image(const std::string& name, int w, int h, uint32_t argb = 0xFF3366CC) {
        rt::BitmapData data(w, h, false, argb);
        std::string err;
        if (!rt::writePng(data, dir_ / name, &err)) throw std::runtime_error(err);
    }
    void text(const std::string& name, const std::string& content) { std::ofstream(dir_ / name) << content; }

    static std::shared_ptr<contents::LinkData> link(const std::string& id, const std::string& icon,
                                                    int32_t level = -1) {
        auto l = std::make_shared<contents::LinkData>();
        l->id = rt::fromUtf8(id);
        l->name = rt::fromUtf8(id);
        l->iconURL = rt::fromUtf8(icon);
        l->level = level;
        return l;
    }
    static std::shared_ptr<contents::PageData> page(std::vector<std::shared_ptr<contents::LinkData>> links) {
        auto p = std::make_shared<contents::PageData>();
        p->id = u"homePage";
        p->links1 = std::make_shared<contents::LinkList>(std::move(links));
        return p;
    }

    // Runs ticks until done() holds or the loads have clearly had their chance (bounded).
    bool tickUntil(const std::function<bool()>& done, int maxRounds = 1000) {
        for (int i = 0; i < maxRounds; ++i) {
            player.tick();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Lets every load in flight finish and be delivered.
    void settle(int rounds = 60) {
        for (int i = 0; i < rounds; ++i) {
            player.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    rt::Player player;

private:
    testsupport::TempFolder folder_{"vorel-icons"};
    const std::filesystem::path& dir_ = folder_.path();
};

}  // namespace icontest
