// KeyPress: the keys the player answers to, as the window reports them, free
// of any windowing library's key codes.
#pragma once

namespace tarnwick {

enum class Key {
    Space,
    Left,
    Right,
    Home,
    LeftBracket,
    RightBracket,
    Backslash,
    Comma,
    Period,
    F,
    I,
    L,
    M,
    Q,
    S,
};

struct KeyPress {
    Key key = Key::Space;
    bool shift = false;
    // Sent again by the system while the key is held down.
    bool repeat = false;
};

}  // namespace tarnwick
