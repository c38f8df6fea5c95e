/*
 * Turns actions into names and back through one table, and builds the input of a pass that took an
 * event.
 */
#include "game/Events.h"

namespace {

// Indexed by the action's value, so it keeps the order of Action: "field" at 4 is Action::field.
const char* const actionNames[actionCount] = {"up",    "down",  "left", "right", "field",
                                              "start", "pause", "quit", "mute",  "fullscreen"};

}

const char* actionName(Action action)
{
    // none is 10, one past the table's last index.
    return action == Action::none ? "none" : actionNames[static_cast<int>(action)];
}

bool actionNamed(const std::string& name, Action& action)
{
    for (int a = 0; a < actionCount; ++a)
        if (name == actionNames[a]) {
            action = static_cast<Action>(a);
            return true;
        }
    // "none" ends here too; `action` is left untouched.
    return false;
}

PassInput keyInput(Action action, bool down, const ShipKeys& keys)
{
    // Zeroed, so a key's event carries gain and state 0.
    PassInput input = {};
    input.tookEvent = true;
    input.event.kind = down ? PassEvent::press : PassEvent::release;
    input.event.action = action;
    input.keys = keys;
    return input;
}

PassInput eventInput(PassEvent::Kind kind, const ShipKeys& keys, uint8_t gain, uint8_t state)
{
    PassInput input = {};
    input.tookEvent = true;
    input.event.kind = kind;
    input.event.action = Action::none;
    input.event.gain = gain;
    input.event.state = state;
    input.keys = keys;
    return input;
}
