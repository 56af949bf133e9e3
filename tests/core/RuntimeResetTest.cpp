// The runtime's reset reaches every part that keeps state, though the core names none of them:
// each part registers its own reset beside its statics. A registration that is lost (or left
// out of the program by the linker) leaves that part's state to the next test.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/Runtime.h"
#include "platform/display/ArtBuilder.h"
#include "platform/display/Create.h"
#include "platform/display/Sprite.h"
#include "platform/media/SoundMixer.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/Multitouch.h"
#include "platform/system/MultitouchInputMode.h"
#include "platform/system/NativeApplication.h"
#include "platform/system/RecordingWebViewBackend.h"
#include "platform/system/SharedObject.h"
#include "platform/system/StageWebView.h"
#include "platform/text/FixedAdvanceFontProvider.h"
#include "platform/text/FontProvider.h"

TEST(RuntimeReset, PutsEveryPartBackToItsStateAtStart) {
    // The test keeps this provider alive so the fonts check can compare its address after the
    // reset.
    auto fixedFonts = std::make_shared<rt::FixedAdvanceFontProvider>();
    int backendsMade = 0;
    // Each part pairs a change with a check that is true only in that part's state at start.
    struct Part {
        const char* name;
        std::function<void()> change;
        std::function<bool()> atStart;
    };
    const Part parts[] = {
        {"device", [] { rt::DeviceProfile::use(rt::DeviceProfile::tablet()); },
         [] { return !rt::DeviceProfile::chosen() && rt::DeviceProfile::current().name == u"phone"; }},
        {"touch input mode", [] { rt::Multitouch::setInputMode(rt::MultitouchInputMode::TOUCH_POINT); },
         [] { return rt::Multitouch::inputMode() == rt::MultitouchInputMode::GESTURE; }},
        {"sound mixer", [] { rt::SoundMixer::setSoundTransform(rt::SoundTransform(0.25)); },
         [] { return rt::SoundMixer::soundTransform().volume() == 1; }},
        {"exit handler", [] { rt::NativeApplication::nativeApplication().setExitHandler([](int) {}); },
         [] { return !rt::NativeApplication::nativeApplication().hasExitHandler(); }},
        {"web view backend",
         [&] {
             // The factory counts every backend it makes, so a later view shows whether this
             // factory is still installed.
             rt::StageWebView::setBackendFactory([&] {
                 ++backendsMade;
                 return std::make_shared<rt::RecordingWebViewBackend>();
             });
         },
         [&] {
             // Building a view must not call the test factory. If the count rises, the reset left
             // the factory in place.
             const int before = backendsMade;
             rt::StageWebView view;
             return backendsMade == before;
         }},
        {"fonts", [&] { rt::FontProvider::setCurrent(fixedFonts); },
         [&] { return &rt::FontProvider::current() != fixedFonts.get(); }},
        {"store folder", [] { rt::SharedObject::setStorageFolder("/no-such-store-folder"); },
         [] { return rt::SharedObject::storageFolder() != "/no-such-store-folder"; }},
        {"art classes", [] { rt::ArtBuilder::registerClass(u"ResetProbe", [] { return rt::make<rt::Sprite>(); }); },
         [] { return !rt::ArtBuilder::hasClass(u"ResetProbe"); }},
    };
    // Every change is made before a single reset, so that one call must undo them all together.
    for (const Part& part : parts) {
        part.change();
        // If a change does not show, a passing check after the reset would prove nothing, so the
        // test stops here.
        ASSERT_FALSE(part.atStart()) << part.name << ": the change does not show";
    }
    rt::Runtime::reset();
    // EXPECT rather than ASSERT reports every part the reset missed, each by its name, not just
    // the first.
    for (const Part& part : parts) EXPECT_TRUE(part.atStart()) << part.name;
}
