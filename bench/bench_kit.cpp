// The per-frame cost of the touch kit's two frame steps: the scroller moving a list of 1,000
// rows during a drag, and the pinch zoomer applying a two-finger gesture to 10 registered
// clips. Each iteration is one frame step, delivered as the frame tick delivers it.
#include <benchmark/benchmark.h>

#include "ScrollerZQ.h"
#include "myMultiTouch/zoomer.h"
#include "platform/core/Trace.h"
#include "platform/player/Player.h"

namespace {

std::shared_ptr<rt::Sprite> rowList(int rows) {
    auto list = rt::make<rt::Sprite>();
    for (int i = 0; i < rows; ++i) {
        auto row = rt::make<rt::Sprite>();
        row->graphics().beginFill(0xdddddd);
        row->graphics().drawRect(0, 0, 380, 60);
        row->setY(i * 64);
        list->addChild(row);
    }
    return list;
}

void BM_ScrollerStep1000Rows(benchmark::State& state) {
    rt::TraceCapture quiet;
    rt::Player player;
    auto page = rt::make<rt::MovieClip>();
    player.stage().addChild(page);
    auto list = rowList(1000);
    page->addChild(list);
    auto scroller = rt::make<ScrollerZQ>(400, 600);
    page->addChild(scroller);
    scroller->setUp(list.get(), false, nullptr, nullptr, true);
    // A drag in progress: the goal follows the pointer and the spring runs every frame.
    player.mouseMove(100, 300);
    player.mouseDown(100, 300);
    double py = 300;
    rt::Event frame(rt::Event::ENTER_FRAME);
    for (auto _ : state) {
        py = py > -20000 ? py - 7 : 300;
        // The pointer as the stage reports it; routing the move itself is input delivery.
        player.stage().setPointer(100, py);
        scroller->dispatchEvent(frame);
    }
    benchmark::DoNotOptimize(list->y());
}
BENCHMARK(BM_ScrollerStep1000Rows);

// The zoomer is a service for the whole run: its stage and its registrations are made once
// and kept across the benchmark's runs.
struct ZoomWorld {
    rt::TraceCapture quiet;
    rt::Player player;
    std::vector<std::shared_ptr<rt::MovieClip>> clips;
    ZoomWorld() {
        auto area = rt::make<rt::MovieClip>();
        player.stage().addChild(area);
        for (int i = 0; i < 10; ++i) {
            auto c = rt::make<rt::MovieClip>();
            c->graphics().beginFill(0x224466);
            c->graphics().drawRect(0, 0, 800, 600);
            // A page body holds a little content of its own.
            for (int k = 0; k < 20; ++k) {
                auto part = rt::make<rt::Sprite>();
                part->graphics().beginFill(0xffffff);
                part->graphics().drawRect(20, 20 + k * 28, 760, 24);
                c->addChild(part);
            }
            area->addChild(c);
            myMultiTouch::zoomer::zoomAct(c.get(), rt::Rectangle(0, 0, 800, 600));
            clips.push_back(c);
        }
        player.touchBegin(1, 300, 300);
        player.touchBegin(2, 400, 300);
        player.tick(2);
    }
};

void BM_ZoomerStep10Clips(benchmark::State& state) {
    static ZoomWorld world;
    rt::Stage& stage = world.player.stage();
    rt::Event frame(rt::Event::ENTER_FRAME);
    // The second finger sweeps in and out, so every step scales, shifts, clamps and eases.
    int k = 0;
    for (auto _ : state) {
        k = (k + 1) % 200;
        double x2 = 400 + (k < 100 ? k : 200 - k) * 3;
        // The finger's move as the stage hears it (without the player's hit test of the pointer).
        rt::TouchEvent move(rt::TouchEvent::TOUCH_MOVE, true, false, 2, false, x2, 300, x2, 300);
        stage.dispatchEvent(move);
        stage.dispatchEvent(frame);
    }
    benchmark::DoNotOptimize(world.clips[0]->scaleX());
}
BENCHMARK(BM_ZoomerStep10Clips);

// The scroller easing after wheel and button steps, no drag.
void BM_ScrollerEasing1000Rows(benchmark::State& state) {
    rt::TraceCapture quiet;
    rt::Player player;
    auto page = rt::make<rt::MovieClip>();
    player.stage().addChild(page);
    auto list = rowList(1000);
    page->addChild(list);
    auto scroller = rt::make<ScrollerZQ>(400, 600);
    page->addChild(scroller);
    scroller->setUp(list.get(), false, nullptr, nullptr, true);
    rt::Event frame(rt::Event::ENTER_FRAME);
    int k = 0;
    for (auto _ : state) {
        if (++k % 20 == 0) scroller->paiin();
        scroller->dispatchEvent(frame);
    }
    benchmark::DoNotOptimize(list->y());
}
BENCHMARK(BM_ScrollerEasing1000Rows);

}  // namespace

BENCHMARK_MAIN();
