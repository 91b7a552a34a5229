// A frame made from the window's messages (CKBManager::SetFrameFromMessages): what the
// messages tell of the cursor, the focus and the thread's key state, so that a poll need not
// ask the platform for them.
#pragma once

#include <ZORDll/ZORPlatform.h>

namespace talutil {

struct Feed;

enum class Focus : unsigned char { Unknown, Held, Lost };

// Zero when the setting is off; SetFrameFromMessages(true) starts it afresh.
struct FrameFeed {
    bool on;
    // `cursor` is where the latest move or button message put the cursor, and the window was
    // told of no leaving, no change of the focus and no loss of the capture since.
    bool cursorKnown;
    bool tracking;  // TrackMouseEvent asked for the next leaving, which has not come yet
    bool keysStale; // the thread's key state may differ from `keys`
    bool keysRead;  // `keys` holds the bytes of a copy that succeeded
    Focus focus;    // the window's keyboard focus; Unknown until GetFocus or a focus message
    POINT cursor;
    unsigned char keys[256];
};

// Turns the setting on or off. On again, the next Refresh copies the key state afresh.
void setFrame(Feed& feed, bool on);
// What a message of the feed's window tells: the focus, the cursor's moves and leaving, and
// whether the thread's key state may have changed.
void frameMessage(Feed& feed, UINT msg, LPARAM lParam);
// A message of another window: an input message there changes the thread's key state too.
void frameOtherMessage(Feed& feed, UINT msg);
// A mouse message put the cursor at `at`; `onScreen` false when its place could not be turned
// into screen coordinates.
void placeCursor(Feed& feed, POINT at, bool onScreen);
// Where the messages put the cursor; false when they cannot know it. The first call after
// the setting or the focus changed may ask GetFocus.
bool frameCursor(Feed& feed, POINT& cursor);
// For Refresh with the setting on: the thread's key state into `keys`, the bytes of the last
// copy while it cannot have changed since, else copied again (zeros when the copy fails).
void refreshKeys(Feed& feed, unsigned char* keys);

} // namespace talutil
