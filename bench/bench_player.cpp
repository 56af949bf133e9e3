// Frame tick cost: a stage of 2,000 clips, 500 of them playing a 10-frame timeline and 500
// with ENTER_FRAME listeners.
#include <benchmark/benchmark.h>

#include "platform/art/ArtFile.h"
#include "platform/display/ArtBuilder.h"
#include "platform/display/MovieClip.h"
#include "platform/player/Player.h"

namespace {

// Listener that turns its target one more degree on each ENTER_FRAME; `target` must be set before
// the listener is added, since `on` uses it unchecked.
struct Spinner : rt::Trackable {
    double angle = 0;
    rt::DisplayObject* target = nullptr;
    void on(rt::Event&) {
        angle += 1;
        target->setRotation(angle);
    }
};

void BM_FrameTick(benchmark::State& state) {
    rt::Player player;
    std::string err;
    auto art = rt::ArtFile::parse(R"(<art document="Doc">
        <symbol name="Doc"/>
        <symbol name="Anim" frames="10">
          <shapes from="1" to="10" tween="true"><key frame="10" x="50"/><rect width="10" height="10"/></shapes>
        </symbol>
        <symbol name="Still"><rect width="10" height="10"/></symbol>
      </art>)",
                                  &err);
    if (!art) {
        state.SkipWithError(err.c_str());
        return;
    }
    player.useArt(std::move(*art));
    auto doc = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(player.startDocument());
    std::vector<std::unique_ptr<Spinner>> spinners;
    for (int i = 0; i < 2000; ++i) {
        // Clips 0–499 get the 10-frame tweened "Anim", the rest "Still", each added at the top of
        // the document; they form a 100-column grid 10 units apart, e.g. i = 1234 sits at x 340, y
        // 120.
        auto clip = rt::ArtBuilder::instantiate(i < 500 ? u"Anim" : u"Still", doc.get(), doc->numChildren(), u"");
        clip->setX(i % 100 * 10);
        clip->setY(i / 100 * 10);
        // Clips 500–999 are still clips that get spinners; the vector owns them and keeps them
        // alive through the timing loop, because the listener holds only a raw pointer.
        if (i >= 500 && i < 1000) {
            auto s = std::make_unique<Spinner>();
            s->target = clip.get();
            clip->addEventListener(rt::Event::ENTER_FRAME, s.get(), &Spinner::on);
            spinners.push_back(std::move(s));
        }
    }
    // Each iteration is one frame tick of the whole stage.
    for (auto _ : state) player.tick();
    state.counters["clips"] = 2000;
}
BENCHMARK(BM_FrameTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
