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

// Puts the wrappers in place for the calls the keyboard manager makes for a window message
// (GetKeyState, GetMessageTime, GetMessagePos, ClientToScreen, GetCapture, SetCapture,
// ReleaseCapture), in TalUtil.dll's import tables; false when they cannot be.
bool stampMessageCalls();

// A frame's own pieces: the cycles from its start to its first platform call, between one
// call's return and the next call, and from the last return to the end.
constexpr int kPieces = 6; // a frame makes five platform calls
struct Pieces {
    int count;
    long long cycles[kPieces];
};

// Starts timing a frame's pieces and platform calls at `start` (or a window message's).
void startFrame(long long start);
// Ends the frame at `end`: its pieces (count kPieces + 1 or more when it made more calls
// than a frame makes) and the cycles spent inside its platform calls.
long long endFrame(long long end, Pieces& pieces);

} // namespace bench
