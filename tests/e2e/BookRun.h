#pragma once
// Runs the bundled book headless on the virtual clock, for the end-to-end tests.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "OpenBook.h"
#include "Vorel.h"
#include "contents/Contents.h"
#include "platform/core/Runtime.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/player/Player.h"

class BookRun {
public:
    explicit BookRun(const std::filesystem::path& book = std::filesystem::path(VOREL_SOURCE_DIR) / "assets")
        : opened(player, book), doc(opened.document()) {
        if (!doc) throw std::runtime_error(opened.error().value_or("no document"));
    }

    // Ticks until the condition holds; loads finish on worker threads, so real time is given
    // to them too, within a bound.
    bool tickUntil(const std::function<bool()>& done, int maxTicks = 2000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; i < maxTicks; ++i) {
            if (done()) return true;
            if (rt::Runtime::queue().size() == 0 && pendingWork && pendingWork())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            player.tick();
            if (std::chrono::steady_clock::now() > deadline) break;
        }
        return done();
    }

    // Finds an object anywhere below the document by instance name (first in depth order).
    rt::DisplayObject* find(const rt::String& name, rt::DisplayObjectContainer* from = nullptr) {
        if (!from) from = doc.get();
        for (auto& c : from->children()) {
            if (c->name() == name) return c.get();
            if (auto* cc = dynamic_cast<rt::DisplayObjectContainer*>(c.get()))
                if (auto* hit = find(name, cc)) return hit;
        }
        return nullptr;
    }

    // A button that is not there fails the test; the rest of the suite, in the same process,
    // still runs.
    void tapOn(rt::DisplayObject* o) {
        if (!o) {
            ADD_FAILURE() << "nothing to tap";
            return;
        }
        rt::Rectangle b = o->getBounds(&player.stage());
        player.tap(b.x + b.width / 2, b.y + b.height / 2);
    }

    rt::Player player;
    OpenBook opened;
    std::shared_ptr<rt::DisplayObjectContainer> doc;
    std::function<bool()> pendingWork;
};
