/*
 * Tests Obj's helpers over a display tree. get finds direct children by exact name and tags what
 * it finds with a Kind. remove stops the timelines under a movie clip and then detaches it.
 * moveToFront swaps a clip with its parent's top child. imInStage walks up toward the stage.
 * setButton registers a tap listener only once per target. getAllChilds collects named containers
 * from a depth-first walk in reverse. onAddSomething walks the clip tree on each addition while
 * the watched clip stays on the stage. Null inputs raise rt::TypeError, except in getAllChilds,
 * which throws an rt::ThrownString.
 */
#include <gtest/gtest.h>

#include "Obj.h"
#include "platform/art/ArtFile.h"
#include "platform/core/Trace.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/player/Player.h"
#include "platform/text/TLFTextField.h"
#include "platform/text/TextField.h"

namespace {

template <class T>
std::shared_ptr<T> objNamed(const char* n) {
    auto o = rt::make<T>();
    o->setName(rt::u(n));
    return o;
}

// Counts taps through a member function, for setButton's object-and-method form.
struct Clicks : rt::Trackable {
    int n = 0;
    void on(rt::MouseEvent&) { ++n; }
};

int g_freeClicks = 0;
void freeClick(rt::Event&) {
    ++g_freeClicks;
}

// A trailing + marks a container that has children, so a match can be told from an empty namesake.
std::vector<std::string> names(const std::vector<rt::DisplayObjectContainer*>& list) {
    std::vector<std::string> out;
    for (auto* c : list) out.push_back(rt::toUtf8(c->name()) + (c->numChildren() ? "+" : ""));
    return out;
}

}  // namespace

TEST(Obj, GetHandsBackTheChildItselfTypedByTheFirstTestItPasses) {
    auto page = rt::make<rt::MovieClip>();
    auto clip = objNamed<rt::MovieClip>("clip");
    auto field = objNamed<rt::TextField>("field");
    auto rich = objNamed<rt::TLFTextField>("rich");
    auto sprite = objNamed<rt::Sprite>("sprite");
    auto shape = objNamed<rt::Shape>("shape");
    for (auto o : std::vector<std::shared_ptr<rt::DisplayObject>>{clip, field, rich, sprite, shape}) page->addChild(o);

    struct Case {
        const char* name;
        rt::DisplayObject* object;
        Obj::Kind kind;
    };
    // Only MovieClip, TextField and TLFTextField get their own Kind, and a Sprite or Shape is
    // Untyped. Names must match in case, so Clip finds nothing and gives None, a null object and
    // false.
    const Case cases[] = {
        {"clip", clip.get(), Obj::Kind::MovieClip},
        {"field", field.get(), Obj::Kind::TextField},
        {"rich", rich.get(), Obj::Kind::TLFTextField},
        {"sprite", sprite.get(), Obj::Kind::Untyped},
        {"shape", shape.get(), Obj::Kind::Untyped},
        {"missing", nullptr, Obj::Kind::None},
        {"Clip", nullptr, Obj::Kind::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Obj::Child found = Obj::get(rt::u(c.name), page.get());
        EXPECT_EQ(found.object, c.object);
        EXPECT_EQ(found.kind, c.kind);
        EXPECT_EQ(static_cast<bool>(found), c.object != nullptr);
    }
    EXPECT_EQ(Obj::get(u"clip", page.get()).movieClip(), clip.get());
    EXPECT_EQ(Obj::get(u"field", page.get()).textField(), field.get());
    EXPECT_EQ(Obj::get(u"rich", page.get()).tlfTextField(), rich.get());
    // Each typed accessor returns null unless the Kind matches.
    EXPECT_EQ(Obj::get(u"clip", page.get()).textField(), nullptr);
    // The caller's own conversion: a sprite is no movie clip, a missing child converts as null.
    EXPECT_EQ(Obj::get(u"sprite", page.get()).as<rt::MovieClip>(), nullptr);
    EXPECT_EQ(Obj::get(u"missing", page.get()).as<rt::MovieClip>(), nullptr);
    EXPECT_EQ(Obj::get(u"sprite", page.get()).as<rt::Sprite>(), sprite.get());
}

TEST(Obj, GetWithAClassGivesTheChildOnlyWhenItIsOne) {
    auto page = rt::make<rt::Sprite>();
    auto clip = objNamed<rt::MovieClip>("clip");
    auto field = objNamed<rt::TextField>("field");
    page->addChild(clip);
    page->addChild(field);
    EXPECT_EQ(Obj::get<rt::MovieClip>(u"clip", page.get()), clip.get());
    EXPECT_EQ(Obj::get<rt::MovieClip>(u"field", page.get()), nullptr);
    // The template form accepts any class the child converts to, so a movie clip is returned as a
    // Sprite.
    EXPECT_EQ(Obj::get<rt::Sprite>(u"clip", page.get()), clip.get());
    EXPECT_EQ(Obj::get<rt::TextField>(u"field", page.get()), field.get());
    EXPECT_EQ(Obj::get<rt::MovieClip>(u"none", page.get()), nullptr);
}

TEST(Obj, GetFindsTheLowerIndexOfTwoNamesakesAndOnlyDirectChildren) {
    auto page = rt::make<rt::Sprite>();
    auto first = objNamed<rt::MovieClip>("twin");
    auto second = objNamed<rt::MovieClip>("twin");
    auto box = objNamed<rt::Sprite>("box");
    auto deep = objNamed<rt::MovieClip>("deep");
    page->addChild(first);
    page->addChild(second);
    page->addChild(box);
    box->addChild(deep);
    EXPECT_EQ(Obj::get(u"twin", page.get()).object, first.get());
    // When two children share a name, the one at the lower index wins, and moving the second to
    // index 0 changes the answer.
    page->setChildIndex(second.get(), 0);
    EXPECT_EQ(Obj::get(u"twin", page.get()).object, second.get());
    // Grandchildren are not searched.
    EXPECT_FALSE(Obj::get(u"deep", page.get()));
}

TEST(Obj, GetOnANullContainerRaisesTheNullObjectError) {
    EXPECT_THROW(Obj::get(u"x", nullptr), rt::TypeError);
    EXPECT_THROW(Obj::get<rt::MovieClip>(u"x", nullptr), rt::TypeError);
}

namespace {
const char* kPlayingArt = R"(<art width="100" height="100" fps="10" document="Doc">
  <symbol name="Doc"><child name="outer" symbol="Outer"/><child name="label" symbol="Blank"/></symbol>
  <symbol name="Outer" frames="4"><child name="inner" symbol="Inner"/></symbol>
  <symbol name="Inner" frames="3"/>
  <symbol name="Blank"/>
</art>)";
}

TEST(Obj, RemoveStopsEveryTimelineBelowAMovieClipThenTakesItOut) {
    rt::Player player;
    std::string err;
    auto art = rt::ArtFile::parse(kPlayingArt, &err);
    ASSERT_TRUE(art) << err;
    player.useArt(std::move(*art));
    auto doc = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(player.startDocument());
    auto outer = doc->getChildByName(u"outer")->sharedAs<rt::MovieClip>();
    auto* inner = dynamic_cast<rt::MovieClip*>(outer->getChildByName(u"inner"));
    ASSERT_TRUE(inner);
    EXPECT_TRUE(outer->isPlaying());
    EXPECT_TRUE(inner->isPlaying());
    // Both outer and the inner clip below it stop playing, and outer loses its parent.
    Obj::remove(outer.get());
    EXPECT_EQ(outer->parent(), nullptr);
    EXPECT_FALSE(outer->isPlaying());
    EXPECT_FALSE(inner->isPlaying());

    auto field = objNamed<rt::TextField>("t");
    doc->addChild(field);
    // Something that is not a movie clip is simply detached.
    Obj::remove(field.get());
    EXPECT_EQ(field->parent(), nullptr);
}

TEST(Obj, RemoveNeedsAParent) {
    auto lone = rt::make<rt::MovieClip>();
    EXPECT_THROW(Obj::remove(lone.get()), rt::TypeError);
    EXPECT_THROW(Obj::remove(nullptr), rt::TypeError);
}

TEST(Obj, MoveToFrontSwapsWithTheTopChild) {
    auto par = rt::make<rt::MovieClip>();
    auto a = objNamed<rt::MovieClip>("A"), b = objNamed<rt::MovieClip>("B"), c = objNamed<rt::MovieClip>("C");
    par->addChild(a);
    par->addChild(b);
    par->addChild(c);
    Obj::moveToFront(a.get());
    auto order = [&] {
        std::string s;
        for (auto& ch : par->children()) s += rt::toUtf8(ch->name());
        return s;
    };
    // A is swapped with the top child C, not moved up past B, so A B C becomes C B A. Running it
    // again on the top child changes nothing, and then B swaps with A to give C A B.
    EXPECT_EQ(order(), "CBA");
    Obj::moveToFront(a.get());
    EXPECT_EQ(order(), "CBA");
    Obj::moveToFront(b.get());
    EXPECT_EQ(order(), "CAB");

    auto spriteParent = rt::make<rt::Sprite>();
    auto x = objNamed<rt::MovieClip>("x"), y = objNamed<rt::MovieClip>("y");
    spriteParent->addChild(x);
    spriteParent->addChild(y);
    // The parent must be a movie clip. Under a Sprite it throws and the order stays unchanged, and
    // a clip with no parent throws too.
    EXPECT_THROW(Obj::moveToFront(x.get()), rt::TypeError);
    EXPECT_EQ(spriteParent->getChildIndex(x.get()), 0);
    EXPECT_THROW(Obj::moveToFront(rt::make<rt::MovieClip>().get()), rt::TypeError);
}

TEST(Obj, ImInStageWalksUpToTheStage) {
    rt::Player player;
    auto doc = rt::make<rt::MovieClip>();
    player.stage().addChild(doc);
    auto holder = rt::make<rt::MovieClip>();
    auto inner = rt::make<rt::MovieClip>();
    holder->addChild(inner);
    doc->addChild(holder);
    EXPECT_TRUE(Obj::imInStage(doc.get()));
    EXPECT_TRUE(Obj::imInStage(inner.get()));
    doc->removeChild(holder.get());
    EXPECT_FALSE(Obj::imInStage(inner.get()));
    EXPECT_FALSE(Obj::imInStage(holder.get()));
    // The stage itself answers false.
    EXPECT_FALSE(Obj::imInStage(&player.stage()));
    EXPECT_THROW(Obj::imInStage(nullptr), rt::TypeError);
}

TEST(Obj, SetButtonMakesOneRegistrationAndIgnoresWhatSendsNoEvents) {
    g_freeClicks = 0;
    rt::Player player;
    auto button = rt::make<rt::MovieClip>();
    button->graphics().beginFill(0);
    button->graphics().drawRect(0, 0, 40, 40);
    player.stage().addChild(button);
    Clicks clicks;
    Obj::setButton(button.get(), &clicks, &Clicks::on);
    // The repeated call adds no second listener, so one tap counts once.
    Obj::setButton(button.get(), &clicks, &Clicks::on);
    // On the movie clip, setButton turns mouseChildren off and buttonMode on. On the plain sprite
    // below, both stay as they were.
    EXPECT_FALSE(button->mouseChildren());
    EXPECT_TRUE(button->buttonMode());
    player.tap(10, 10);
    EXPECT_EQ(clicks.n, 1);

    auto plain = rt::make<rt::Sprite>();
    plain->graphics().beginFill(0);
    plain->graphics().drawRect(100, 0, 40, 40);
    player.stage().addChild(plain);
    Obj::setButton(plain.get(), &freeClick);
    Obj::setButton(plain.get(), &freeClick);
    EXPECT_TRUE(plain->mouseChildren());
    EXPECT_FALSE(plain->buttonMode());
    player.tap(110, 10);
    EXPECT_EQ(g_freeClicks, 1);

    // Nothing to listen on: ignored without a word.
    rt::TraceCapture cap;
    // Null targets and objects that send no events are ignored, and no trace is written.
    Obj::setButton(nullptr, &freeClick);
    Obj::setButton(nullptr, &clicks, &Clicks::on);
    rt::MovieClip* none = nullptr;
    Obj::setButton(none, &freeClick);
    rt::Point notADispatcher;
    Obj::setButton(&notADispatcher, &freeClick);
    struct Plain {
        virtual ~Plain() = default;
    } poly;
    Obj::setButton(&poly, &freeClick);
    EXPECT_TRUE(cap.traces().empty());
}

TEST(Obj, GetAllChildsReturnsTheReverseOfADepthFirstWalk) {
    // root(x) holds a(x) with a1(x), b(y) with b1(x), and a text field objNamed x.
    auto root = objNamed<rt::MovieClip>("x");
    auto a = objNamed<rt::MovieClip>("x");
    auto a1 = objNamed<rt::Sprite>("x");
    auto b = objNamed<rt::MovieClip>("y");
    auto b1 = objNamed<rt::MovieClip>("x");
    auto field = objNamed<rt::TextField>("x");
    auto shape = objNamed<rt::Shape>("x");
    root->addChild(a);
    a->addChild(a1);
    a1->graphics().drawRect(0, 0, 1, 1);
    root->addChild(field);
    root->addChild(b);
    b->addChild(b1);
    b1->addChild(shape);
    auto found = Obj::getAllChilds(u"x", root.get());
    // Walk order: root, a, a1, b1 -> reversed.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], b1.get());
    EXPECT_EQ(found[1], a1.get());
    EXPECT_EQ(found[2], a.get());
    EXPECT_EQ(found[3], root.get());
    EXPECT_EQ(names(Obj::getAllChilds(u"y", root.get())), std::vector<std::string>{"y+"});
    // Name matching is case-sensitive, so X finds nothing.
    EXPECT_TRUE(Obj::getAllChilds(u"X", root.get()).empty());
    try {
        Obj::getAllChilds(u"x", nullptr);
        FAIL() << "a null container must throw";
    } catch (const rt::ThrownString& e) {
        EXPECT_EQ(e.value, u"whattt???");
    }
}

TEST(Obj, OnAddSomethingCallsTheFunctionOnTheClipTreeAtEveryAddition) {
    rt::Player player;
    auto watched = objNamed<rt::MovieClip>("w");
    auto kid = objNamed<rt::MovieClip>("kid");
    auto grandkid = objNamed<rt::MovieClip>("grand");
    auto box = objNamed<rt::Sprite>("box");
    auto underBox = objNamed<rt::MovieClip>("underBox");
    kid->addChild(grandkid);
    watched->addChild(kid);
    watched->addChild(box);
    box->addChild(underBox);
    std::vector<std::string> calls;
    Obj::onAddSomething(watched.get(), [&](rt::MovieClip* c) { calls.push_back(rt::toUtf8(c->name())); });
    EXPECT_TRUE(calls.empty());

    // Adding the watched clip itself walks its tree: clips reachable through clips only.
    player.stage().addChild(watched);
    // Adding the watched clip walks its tree through movie clips only. kid and grand are reached,
    // but underBox is cut off by the plain sprite box.
    EXPECT_EQ(calls, (std::vector<std::string>{"w", "kid", "grand"}));

    // A clip added under the plain sprite triggers a walk but is not reached.
    calls.clear();
    box->addChild(objNamed<rt::MovieClip>("late"));
    // An addition under box still sets off a walk, but late is never reached.
    EXPECT_EQ(calls, (std::vector<std::string>{"w", "kid", "grand"}));

    calls.clear();
    grandkid->addChild(objNamed<rt::MovieClip>("deepest"));
    EXPECT_EQ(calls, (std::vector<std::string>{"w", "kid", "grand", "deepest"}));

    // Leaving the stage ends the watch; coming back does not renew it.
    player.stage().removeChild(watched.get());
    calls.clear();
    player.stage().addChild(watched);
    kid->addChild(objNamed<rt::MovieClip>("after"));
    EXPECT_TRUE(calls.empty());
    // Leaving the stage removes the ADDED listener, and coming back does not restore it.
    EXPECT_FALSE(watched->hasEventListener(rt::Event::ADDED));
}

TEST(Obj, WatchedClipsKeepTheirOwnFunctions) {
    rt::Player player;
    auto one = objNamed<rt::MovieClip>("one");
    auto two = objNamed<rt::MovieClip>("two");
    player.stage().addChild(one);
    player.stage().addChild(two);
    std::vector<std::string> calls;
    Obj::onAddSomething(one.get(), [&](rt::MovieClip* c) { calls.push_back("f1 " + rt::toUtf8(c->name())); });
    Obj::onAddSomething(two.get(), [&](rt::MovieClip* c) { calls.push_back("f2 " + rt::toUtf8(c->name())); });
    one->addChild(objNamed<rt::Sprite>("s"));
    two->addChild(objNamed<rt::Sprite>("s"));
    EXPECT_EQ(calls, (std::vector<std::string>{"f1 one", "f2 two"}));
    // A second call for the same clip replaces its function.
    Obj::onAddSomething(one.get(), [&](rt::MovieClip* c) { calls.push_back("g1 " + rt::toUtf8(c->name())); });
    player.stage().removeChild(two.get());
    calls.clear();
    one->addChild(objNamed<rt::Sprite>("t"));
    two->addChild(objNamed<rt::Sprite>("t"));
    EXPECT_EQ(calls, std::vector<std::string>{"g1 one"});
}
