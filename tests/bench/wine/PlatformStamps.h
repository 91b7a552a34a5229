// Times the platform calls every frame makes, so that a frame's own cycles, spent outside the
// platform, can be told from the platform's: the DirectInput device calls through their
// interface's table, GetCursorPos and GetKeyboardState through the import tables of the
// program, the module and the keyboard manager. Every frame, the module's and the raw ones,
// goes through the same timing wrappers.
#pragma once

#include <ZORDll/ZORPlatform.h>

namespace bench {

// Puts the wrappers in place for the devices' interface (the system keyboard and mouse share
// it); false when they cannot be.
bool stampPlatformCalls(IDirectInputDevice8A* keyboard, IDirectInputDevice8A* mouse);

// The cycles spent inside platform calls since the last call.
long long takePlatformCycles();

} // namespace bench
