// The window's message a session's press, release, hwheel, vwheel, lose or endmode line stands
// for.
#pragma once

#include "Command.h"

#include <ZORDll/ZORInput.h>

#include <optional>

namespace zorreplay {

struct WindowMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// The message of a line for which isMessage(line.verb) holds; none for any other. A press or
// release has the client coordinates (0, 0): the window's client area is to be placed at the line's
// position (ClientToScreen then gives it back exactly, 32-bit coordinates included). A wheel's
// turn packs its position into lParam's two 16-bit words, as Windows does. Every message is to be
// stamped with the line's position and time (GetMessagePos, GetMessageTime).
std::optional<WindowMessage> windowMessage(const Command& line);

} // namespace zorreplay
