#pragma once
// A small scene with everything the renderer draws: shapes with fills, outlines and alpha, a
// bitmap scaled with and without smoothing, a mask, an invisible object, and a text field of
// joined Persian presentation forms in visual order.
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Create.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/text/TextField.h"

namespace scene {

// باغ چهار فصل, shaped: presentation forms in visual order.
inline const rt::String kTitle = u"\uFEDE\uFEBC\uFED3 \uFEAD\uFE8E\uFEEC\uFB7C \uFECD\uFE8E\uFE91";
// برای روزهای آرام, shaped.
inline const rt::String kSubtitle =
    u"\uFEE1\uFE8D\uFEAD\uFE81 \uFBFC\uFE8E\uFEEB\uFEAF\uFEED\uFEAD \uFBFC\uFE8D\uFEAE\uFE91";

inline std::shared_ptr<rt::BitmapData> checkerboard() {
    auto bd = std::make_shared<rt::BitmapData>(8, 8, true, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) bd->setPixel32(x, y, ((x + y) % 2) ? 0xFF2E4A62 : 0xFFF2C14E);
    return bd;
}

inline std::shared_ptr<rt::Sprite> build() {
    using namespace rt;
    auto root = make<Sprite>();
    root->graphics().beginFill(0xF4EFE6);
    root->graphics().drawRect(0, 0, 320, 200);
    root->graphics().endFill();

    auto shapes = make<Shape>();
    auto& g = shapes->graphics();
    g.beginFill(0xC0392B);
    g.drawCircle(40, 40, 28);
    g.endFill();
    g.lineStyle(2, 0x222222);
    g.beginFill(0x2980B9);
    g.drawRoundRect(80, 14, 70, 52, 20, 20);
    g.endFill();
    g.lineStyleNone();
    g.beginFill(0x27AE60, 0.6);
    g.moveTo(120, 90);
    g.lineTo(170, 20);
    g.lineTo(190, 100);
    g.endFill();
    root->addChild(shapes);

    auto sharp = make<Bitmap>(checkerboard(), u"auto", false);
    sharp->setX(200);
    sharp->setY(10);
    sharp->setScaleX(6);
    sharp->setScaleY(6);
    root->addChild(sharp);
    auto smooth = make<Bitmap>(checkerboard(), u"auto", true);
    smooth->setX(260);
    smooth->setY(10);
    smooth->setScaleX(6);
    smooth->setScaleY(6);
    smooth->setAlpha(0.8);
    root->addChild(smooth);

    // Stripes shown only inside a circle; the mask's own fill is fully transparent.
    auto stripes = make<Shape>();
    for (int i = 0; i < 8; ++i) {
        stripes->graphics().beginFill(i % 2 ? 0x8E44AD : 0xF39C12);
        stripes->graphics().drawRect(230 + i * 10, 64, 10, 60);
        stripes->graphics().endFill();
    }
    auto hole = make<Shape>();
    hole->graphics().beginFill(0x000000, 0);
    hole->graphics().drawCircle(270, 94, 26);
    hole->graphics().endFill();
    root->addChild(stripes);
    root->addChild(hole);
    stripes->setMask(hole);

    auto hidden = make<Shape>();
    hidden->graphics().beginFill(0x000000);
    hidden->graphics().drawRect(0, 0, 320, 200);
    hidden->graphics().endFill();
    hidden->setVisible(false);
    root->addChild(hidden);

    auto tf = make<TextField>();
    TextFormat f;
    f.font = u"Noto Naskh Arabic";
    f.size = 34;
    f.color = 0x4F6B5B;
    f.align = TextFormatAlign::CENTER;
    tf->setDefaultTextFormat(f);
    tf->setWidth(300);
    tf->setHeight(56);
    tf->setX(10);
    tf->setY(108);
    tf->setText(kTitle);
    root->addChild(tf);

    auto sub = make<TextField>();
    TextFormat sf;
    sf.size = 18;
    sf.color = 0x9B2C2C;
    sf.align = TextFormatAlign::RIGHT;
    sub->setDefaultTextFormat(sf);
    sub->setWidth(300);
    sub->setHeight(36);
    sub->setX(10);
    sub->setY(160);
    sub->setBackground(true);
    sub->setBackgroundColor(0xFFFDF7);
    sub->setBorder(true);
    sub->setBorderColor(0x7B6A58);
    sub->setText(kSubtitle);
    root->addChild(sub);
    return root;
}

}  // namespace scene
