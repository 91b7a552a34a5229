#include "FrameFeed.h"

#include "Followers.h"
#include "Frame.h"
#include "MessageFeed.h"

#include <cstring>

namespace talutil {

namespace {

// The messages whose taking from the queue changes the thread's key state: the keyboard's and
// the mouse's, in the client area and outside it.
bool inputMessage(UINT msg) {
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
           (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
           (msg >= WM_NCMOUSEMOVE && msg <= WM_NCXBUTTONDBLCLK);
}

// The end of what can take input messages without the window procedure seeing them: the
// modal loops of a move or resize and of a menu, and a capture of another window.
bool endsModalInput(UINT msg) {
    return msg == WM_CAPTURECHANGED || msg == WM_EXITSIZEMOVE || msg == WM_EXITMENULOOP;
}

// After a change of the focus or of the activation the window is told of the cursor again by
// a new move, as another program may have had the mouse meanwhile, and the key state is copied
// again, as the window did not hold the focus throughout.
void changeFocus(FrameFeed& frame, Focus focus) {
    frame.focus = focus;
    frame.cursorKnown = false;
    frame.keysStale = true;
}

// Asks for WM_MOUSELEAVE once the cursor leaves the client area.
bool trackLeaving(HWND window) {
    TRACKMOUSEEVENT track;
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window;
    track.dwHoverTime = HOVER_DEFAULT;
    return ::TrackMouseEvent(&track) != FALSE;
}

bool focusHeld(Feed& feed) {
    FrameFeed& frame = feed.frame;
    if (frame.focus == Focus::Unknown)
        frame.focus = ::GetFocus() == feed.window ? Focus::Held : Focus::Lost;
    return frame.focus == Focus::Held;
}

} // namespace

void setFrame(Feed& feed, bool on) {
    FrameFeed& frame = feed.frame;
    if (!(on && frame.on))
        frame = FrameFeed{};
    frame.on = on;
    frame.keysStale = true;
}

void frameMessage(Feed& feed, UINT msg, LPARAM lParam) {
    FrameFeed& frame = feed.frame;
    if (inputMessage(msg) || endsModalInput(msg))
        frame.keysStale = true;
    switch (msg) {
    case WM_MOUSEMOVE: {
        POINT at;
        const bool onScreen = toScreen(feed.window, lParam, at);
        return placeCursor(feed, at, onScreen);
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (frame.cursorKnown)
            frame.cursor = messagePos();
        return;
    case WM_MOUSELEAVE:
        frame.tracking = false;
        frame.cursorKnown = false;
        return;
    case WM_SETFOCUS:
        return changeFocus(frame, Focus::Held);
    case WM_KILLFOCUS:
        return changeFocus(frame, Focus::Lost);
    case WM_ACTIVATEAPP:
        return changeFocus(frame, Focus::Unknown);
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != feed.window)
            frame.cursorKnown = false;
        return;
    }
}

void frameOtherMessage(Feed& feed, UINT msg) {
    if (inputMessage(msg))
        feed.frame.keysStale = true;
}

// A place the window was told of while leave tracking was asked for: tracking that could not
// be asked for would never say when the cursor left.
void placeCursor(Feed& feed, POINT at, bool onScreen) {
    FrameFeed& frame = feed.frame;
    frame.cursor = at;
    if (!frame.tracking)
        frame.tracking = trackLeaving(feed.window);
    frame.cursorKnown = onScreen && frame.tracking;
}

bool frameCursor(Feed& feed, POINT& cursor) {
    const FrameFeed& frame = feed.frame;
    if (!frame.on || !focusHeld(feed) || !frame.cursorKnown)
        return false;
    cursor = frame.cursor;
    return true;
}

void refreshKeys(Feed& feed, unsigned char* keys) {
    FrameFeed& frame = feed.frame;
    if (!frame.keysStale && frame.keysRead && focusHeld(feed)) {
        std::memcpy(keys, frame.keys, sizeof frame.keys);
        return;
    }
    frame.keysStale = false;
    frame.keysRead = GetKeyboardState(keys) != FALSE;
    if (frame.keysRead)
        std::memcpy(frame.keys, keys, sizeof frame.keys);
    else
        std::memset(keys, 0, sizeof frame.keys);
}

} // namespace talutil

namespace {

// The steps waiting and the flags of what the poll takes from the messages; the
// manager's follower is told of a poll with any flag, so that a recording writes what the poll
// used. Out of line, so that the poll of a manager without the setting sets up nothing for it.
[[gnu::noinline]] unsigned askFrame(const CKBManager* manager, talutil::Feed* feed, bool framed,
                                    POINT* cursor) {
    CKBFrame frame = {framed ? unsigned{CKB_FRAME_NO_WHEEL} : 0u, {0, 0}};
    if (feed && feed->window && feed->frame.on) {
        frame.flags |= CKB_FRAME_ON;
        if (framed && talutil::frameCursor(*feed, frame.cursor)) {
            frame.flags |= CKB_FRAME_CURSOR;
            *cursor = frame.cursor;
        }
    }
    if (frame.flags)
        talutil::tellFollower(manager, CKB_FOLLOW_FRAME,
                              reinterpret_cast<const CKBTransition*>(&frame));
    const unsigned waiting = feed ? talutil::waitingSteps(*feed) : 0u;
    return waiting | frame.flags << CKB_FRAME_FLAGS_SHIFT;
}

// A manager without the setting, asked by a poll not made from the messages, is answered with
// its count of steps waiting. Out of line, so that the poll of a manager outside the mode sets up
// nothing for it.
[[gnu::noinline]] unsigned askFeed(const CKBManager* manager, bool framed, POINT* cursor) {
    talutil::Feed* feed = talutil::findFeed(manager);
    if (!framed && !(feed && feed->frame.on))
        return feed ? talutil::waitingSteps(*feed) : 0u;
    return askFrame(manager, feed, framed, cursor);
}

} // namespace

// While no manager is in the mode, a poll that did not make its frame from the messages is
// answered without a search.
extern "C" unsigned TALUTIL_CALL CKBAskFrame(const CKBManager* manager, int framed, POINT* cursor) {
    if (!framed && !talutil::g_claimed.load(std::memory_order_relaxed))
        return 0;
    return askFeed(manager, framed != 0, cursor);
}
