/*
 * Checks the two steps that turn a raw joystick reading into game input. readControls maps
 * buttons, hat and stick through a PadLayout to named controls, and withPadControls compares these
 * with what the game was last told and puts the change into the pass's PassInput. The caller keeps
 * the told value from pass to pass, which is how a held button gives a single press. Readings are
 * built by hand, so no pad is needed.
 */
#include "Support.h"

#include "app/Pad.h"

namespace {

// These names depend on the order of the padLayouts table. The first test compares addresses, so
// padLayoutFor has to return a pointer into that table, not to a copy.
const PadLayout& classic = padLayouts[0];
const PadLayout& compat = padLayouts[1];
const PadLayout& browser = padLayouts[2];

// The arguments are the number of hats and the number of buttons. Without a hat, 15 buttons select
// compat, 16 or 17 select browser, and 2 match no layout and give a null pointer.
TEST(Pad, TheLayoutIsChosenByWhatThePadReports)
{
    EXPECT_EQ(&classic, padLayoutFor(1, 11)) << "an Xbox-style pad on classic SDL: a hat and 11 buttons";
    EXPECT_EQ(&compat, padLayoutFor(0, 15)) << "the same through sdl12-compat's game controllers";
    EXPECT_EQ(&browser, padLayoutFor(0, 17)) << "a browser's standard pad";
    EXPECT_EQ(&browser, padLayoutFor(0, 16));
    EXPECT_EQ(nullptr, padLayoutFor(0, 2)) << "a two-button stick is no pad the game knows";
}

// A reading with the given buttons held, the hat and the stick as given.
PadReading reading(std::initializer_list<int> held, Uint8 hat = SDL_HAT_CENTERED, Sint16 x = 0, Sint16 y = 0)
{
    // Zeroed first, so a button that is not in the held list reads as released.
    PadReading r = {};
    for (int button : held)
        r.button[button] = true;
    r.hat = hat;
    r.stickX = x;
    r.stickY = y;
    return r;
}

TEST(Pad, EachDriversButtonsHatAndStickMeanTheSameControls)
{
    struct Case {
        const char* what;
        const PadLayout& layout;
        PadReading raw;
        PadControls controls; // up, down, left, right, field, start, back
    };
    // A button number means something only together with its layout: 13 is d-pad left for compat
    // but down for browser. The stick rows put the edge of the dead zone between 10000, which is
    // ignored, and 12000, which counts; negative values are left and up.
    const Case cases[] = {
        {"classic: d-pad up on the hat", classic, reading({}, SDL_HAT_UP), {true, false, false, false, false, false, false}},
        {"classic: a diagonal", classic, reading({}, SDL_HAT_RIGHTDOWN), {false, true, false, true, false, false, false}},
        {"classic: A, Back, Start", classic, reading({0, 6, 7}), {false, false, false, false, true, true, true}},
        {"classic: B and Y do nothing", classic, reading({1, 3}), {false, false, false, false, false, false, false}},
        {"compat: d-pad left as a button", compat, reading({13}), {false, false, true, false, false, false, false}},
        {"compat: up and right buttons", compat, reading({11, 14}), {true, false, false, true, false, false, false}},
        {"compat: A, Back 4, Start 6", compat, reading({0, 4, 6}), {false, false, false, false, true, true, true}},
        {"browser: d-pad down, Start 9", browser, reading({13, 9}), {false, true, false, false, false, true, false}},
        {"browser: Back 8", browser, reading({8}), {false, false, false, false, false, false, true}},
        {"stick inside the dead zone", classic, reading({}, 0, 10000, -10000), {false, false, false, false, false, false, false}},
        {"stick past it, up and left", classic, reading({}, 0, -20000, -12000), {true, false, true, false, false, false, false}},
        {"stick full right and down", compat, reading({}, 0, 32767, 32767), {false, true, false, true, false, false, false}},
    };
    for (const Case& c : cases) {
        const PadControls got = readControls(c.layout, c.raw);
        EXPECT_EQ(c.controls.up, got.up) << c.what;
        EXPECT_EQ(c.controls.down, got.down) << c.what;
        EXPECT_EQ(c.controls.left, got.left) << c.what;
        EXPECT_EQ(c.controls.right, got.right) << c.what;
        EXPECT_EQ(c.controls.field, got.field) << c.what;
        EXPECT_EQ(c.controls.start, got.start) << c.what;
        EXPECT_EQ(c.controls.back, got.back) << c.what;
    }
}

PassInput noEvent()
{
    return PassInput{};
}

TEST(Pad, APadChangeBecomesThePassesEventWhatEverTheGameIsDoing)
{
    const PadControls none = {}, start = {false, false, false, false, false, true, false},
                      back = {false, false, false, false, false, false, true},
                      upAndField = {true, false, false, false, true, false, false};
    struct Case {
        const char* what;
        PadControls now;
        bool started, paused;
        bool tookEvent;
        PassEvent::Kind kind;
        Action action;
    };
    // The three flags after the controls are started, paused and tookEvent. Steering takes an
    // event of kind other with no action: it carries no command, but the pass must still count as
    // having input for the ship to read the keys.
    const Case cases[] = {
        {"Start on the title is Enter", start, false, false, true, PassEvent::press, Action::start},
        {"Start in a mission is P", start, true, false, true, PassEvent::press, Action::pause},
        {"Start while paused is P, which resumes", start, true, true, true, PassEvent::press, Action::pause},
        {"Back while playing does nothing", back, true, false, false, PassEvent::other, Action::none},
        {"Back on the title does nothing", back, false, false, false, PassEvent::other, Action::none},
        {"Back while paused quits", back, true, true, true, PassEvent::press, Action::quit},
        {"steering makes the ship sample", upAndField, true, false, true, PassEvent::other, Action::none},
        {"nothing changed, nothing taken", none, true, false, false, PassEvent::other, Action::none},
    };
    for (const Case& c : cases) {
        // Starting from an empty told means nothing was held before, so whatever the row holds
        // counts as newly pressed.
        PadControls told = {};
        const PassInput input = withPadControls(noEvent(), c.now, told, c.started, c.paused, defaultKeyMap());
        EXPECT_EQ(c.tookEvent, input.tookEvent) << c.what;
        // Rows that take no event stop here, so their kind and action columns are not compared.
        if (!c.tookEvent)
            continue;
        EXPECT_EQ(c.kind, input.event.kind) << c.what;
        EXPECT_EQ(c.action, input.event.action) << c.what;
        EXPECT_EQ(c.now.up, input.keys.up) << c.what;
        EXPECT_EQ(c.now.field, input.keys.space) << c.what;
    }
}

TEST(Pad, StartWaitsForAPassOfItsOwnAndSteeringRidesWithAKeysEvent)
{
    // One told value runs through the three calls below, since the test is about what is
    // remembered from one pass to the next.
    PadControls told = {};
    const PadControls startAndRight = {false, false, false, true, false, true, false};
    // A key's event this pass: it carries the pad's steering, and Start waits.
    const KeyMap keys = defaultKeyMap();
    // The key's event already fills this pass, so the action stays none and Start is not yet noted
    // in told. That is why the next call, with the same controls, still sees it as new.
    PassInput input = withPadControls(keyInput(Action::none, true, ShipKeys{}), startAndRight, told, true, false, keys);
    EXPECT_EQ(Action::none, input.event.action);
    EXPECT_TRUE(input.keys.right) << "the pad's right reaches the ship with the key's event";
    input = withPadControls(noEvent(), startAndRight, told, true, false, keys);
    ASSERT_TRUE(input.tookEvent);
    EXPECT_EQ(Action::pause, input.event.action) << "Start on the next pass";
    // Paused is now true, as the pause just sent would make it. If the held Start counted again
    // here, it would resume the game at once.
    input = withPadControls(noEvent(), startAndRight, told, true, true, keys);
    EXPECT_FALSE(input.tookEvent) << "held, Start is not pressed again";
}

}
