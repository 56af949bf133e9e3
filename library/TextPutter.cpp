#include "TextPutter.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "UnicodeStatic.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Create.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/text/FreeTypeFontProvider.h"
#include "platform/text/TextField.h"

const rt::String TextPutter::mustRemove = u"removeThis";
namespace {
constexpr double kDefaultResolution = 2;
}
double TextPutter::defaultResolution = kDefaultResolution;

void TextPutter::resetStatics() {
    defaultResolution = kDefaultResolution;
}

void TextPutter::prepare() {
    // Freed at the end, the memory stays in the heap, where the programs keep freed memory
    // (hosts/MemoryPolicy.h), for the first page's snapshots and their drawing.
    constexpr size_t kBytes = 16u << 20, kPerFrame = 2u << 20;
    std::shared_ptr<char> block(static_cast<char*>(std::malloc(kBytes)), std::free);
    auto frame = std::make_shared<size_t>(0);
    auto hook = std::make_shared<int>(0);
    *hook = rt::Runtime::addTickHook([frame, hook, block](double) {
        const size_t f = (*frame)++;
        if (f == 0) return;  // the first frame shows without waiting for any of this
        if (f == 1) {
            rt::FreeTypeFontProvider::shared();
            return;
        }
        const size_t done = (f - 2) * kPerFrame;
        if (block && done < kBytes) {
            std::memset(block.get() + done, 0, kPerFrame);
            return;
        }
        rt::Runtime::removeTickHook(*hook);
    });
}

double TextPutter::resolution(double captureResolution) {
    return captureResolution <= 0 ? defaultResolution : captureResolution;
}

void TextPutter::removeOldSnapshot(rt::TextField& field) {
    rt::DisplayObjectContainer* parent = rt::checked(field.parent(), "textField.parent");
    if (rt::DisplayObject* old = parent->getChildByName(mustRemove)) parent->removeChild(old);
}

void TextPutter::snapshot(rt::TextField& field, double r) {
    rt::DisplayObjectContainer* parent = rt::checked(field.parent(), "textField.parent");
    // The parent's own rectangle from its origin to the field's right and bottom edges, with
    // the field still visible in it.
    std::shared_ptr<rt::BitmapData> data;
    try {
        data = std::make_shared<rt::BitmapData>((field.x() + field.width()) * r, (field.y() + field.height()) * r, true,
                                                0u);
    } catch (const rt::ArgumentError&) {
        // Larger than any bitmap may be (a very long text in a narrow field): the field shows
        // its text itself rather than leaving its row empty.
        return;
    }
    const rt::Matrix matrix(r, 0, 0, r, 0, 0);
    data->draw(*parent, &matrix, true);
    auto bitmap = rt::make<rt::Bitmap>(data, u"auto", true);
    field.setVisible(false);
    bitmap->setScaleX(1 / r);
    bitmap->setScaleY(1 / r);
    bitmap->setName(mustRemove);
    parent->addChild(bitmap);
}

void TextPutter::OnButton(rt::TextField* textField, const rt::String& text, bool arabic, bool replaceWithBitmap,
                          bool useCash, bool arabicNumber, double captureResolution) {
    const double r = resolution(captureResolution);
    rt::TextField& field = *rt::checked(textField, "textField");
    field.setWordWrap(false);
    field.setMultiline(false);
    // Undo a scale left by an earlier call while keeping the width the field showed.
    const double shownWidth = field.width();
    field.setScaleX(1);
    field.setScaleY(1);
    field.setWidth(shownWidth);
    field.setX(0);
    field.setY(0);
    field.setVisible(true);
    removeOldSnapshot(field);
    field.setText(arabic ? UnicodeStatic::convert(text, useCash, arabicNumber) : text);
    if (field.textWidth() > field.width() - 5) {
        const double maxWidth = field.width();
        const double maxHeight = field.height();
        field.setWidth(field.textWidth() + 10);
        const double scale = maxWidth / field.width();
        field.setScaleX(scale);
        field.setScaleY(scale);
        field.setY((maxHeight - field.height()) / 2);
        field.setX(0);
    }
    if (replaceWithBitmap) snapshot(field, r);
}

void TextPutter::OnBigField(rt::TextField* textField, const rt::String& text, bool arabic, bool captureBitmap,
                            double captureResolution) {
    const double r = resolution(captureResolution);
    rt::TextField& field = *rt::checked(textField, "textField");
    field.setMultiline(true);
    field.setWordWrap(true);
    field.setVisible(true);
    removeOldSnapshot(field);
    if (arabic)
        UnicodeStatic::htmlText(&field, text, false, true, false);
    else
        field.setText(text);
    field.setHeight(field.textHeight() + 20);
    if (captureBitmap) snapshot(field, r);
}

void TextPutter::onTextArea(rt::TextField* textField, const rt::String& text, bool arabic, bool replaceWithBitmap,
                            bool useCash, double captureResolution) {
    const double r = resolution(captureResolution);
    rt::TextField& field = *rt::checked(textField, "textField");
    removeOldSnapshot(field);
    field.setVisible(true);
    if (arabic)
        UnicodeStatic::htmlText(&field, text, useCash, true, true);
    else
        field.setText(text);
    field.setHeight(field.textHeight() + 20);
    if (replaceWithBitmap) snapshot(field, r);
}
