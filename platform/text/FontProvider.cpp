/*
 * Keeps the process-wide provider choice: a static shared pointer that current() falls back from
 * to the shared FreeType provider when it is empty, and a counter that each setCurrent call bumps.
 */
#include "platform/text/FontProvider.h"

#include "platform/core/Runtime.h"
#include "platform/text/FreeTypeFontProvider.h"

namespace rt {

namespace {
std::shared_ptr<FontProvider>& chosen() {
    static std::shared_ptr<FontProvider> p;
    return p;
}
uint64_t g_generation = 1;
}  // namespace

FontProvider::~FontProvider() = default;

FontProvider& FontProvider::current() {
    auto& p = chosen();
    if (p) return *p;
    return *FreeTypeFontProvider::shared();
}

void FontProvider::setCurrent(std::shared_ptr<FontProvider> provider) {
    chosen() = std::move(provider);
    ++g_generation;
}

void FontProvider::resetStatics() {
    // Only a set provider is dropped, so resetting an unchanged process leaves the generation
    // alone.
    if (chosen()) setCurrent(nullptr);
}

namespace {
const Runtime::OnReset kReset(&FontProvider::resetStatics);
}  // namespace

uint64_t FontProvider::generation() {
    return g_generation;
}

}  // namespace rt
