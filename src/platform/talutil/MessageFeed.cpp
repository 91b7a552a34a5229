#include "MessageFeed.h"

#include "Followers.h"

#include <climits>
#include <cstdint>

namespace talutil {

namespace {

// Zero before any manager runs: no static constructor is needed, as none runs in every build.
Feed g_feeds[kFeeds];

struct ButtonMessage {
    UINT msg;
    unsigned char button; // 0: the X buttons named in the high word of wParam
    bool down;
};

// A double-click message stands for the press of a window class with CS_DBLCLKS.
constexpr ButtonMessage kButtonMessages[] = {
    {WM_LBUTTONDOWN, CKB_LBUTTON, true},
    {WM_LBUTTONUP, CKB_LBUTTON, false},
    {WM_LBUTTONDBLCLK, CKB_LBUTTON, true},
    {WM_RBUTTONDOWN, CKB_RBUTTON, true},
    {WM_RBUTTONUP, CKB_RBUTTON, false},
    {WM_RBUTTONDBLCLK, CKB_RBUTTON, true},
    {WM_MBUTTONDOWN, CKB_MBUTTON, true},
    {WM_MBUTTONUP, CKB_MBUTTON, false},
    {WM_MBUTTONDBLCLK, CKB_MBUTTON, true},
    {WM_XBUTTONDOWN, 0, true},
    {WM_XBUTTONUP, 0, false},
    {WM_XBUTTONDBLCLK, 0, true},
};

// The signed 16-bit word of `bits` that starts at bit `shift`, as Windows packs coordinates
// and wheel turns.
LONG signedWord(std::uintptr_t bits, int shift) {
    const auto word = static_cast<LONG>((bits >> shift) & 0xFFFF);
    return word >= 0x8000 ? word - 0x10000 : word;
}

POINT pointOf(std::uintptr_t packed) {
    return {signedWord(packed, 0), signedWord(packed, 16)};
}

unsigned char xButtons(WPARAM wParam) {
    const unsigned which = static_cast<unsigned>((wParam >> 16) & 0xFFFF);
    return static_cast<unsigned char>(((which & XBUTTON1) ? CKB_XBUTTON1 : 0) |
                                      ((which & XBUTTON2) ? CKB_XBUTTON2 : 0));
}

const ButtonMessage* buttonMessage(UINT msg) {
    for (const ButtonMessage& entry : kButtonMessages)
        if (entry.msg == msg)
            return &entry;
    return nullptr;
}

int saturatingSum(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

// The buttons become `buttons` (or a wheel turns) at the message's place and time: the
// transition goes to the observer and joins the queue.
void pushTransition(Feed& feed, unsigned char buttons, POINT at, int hwheel, int turn = 0) {
    CKBTransition transition{};
    transition.pt = at;
    transition.time = static_cast<DWORD>(::GetMessageTime());
    transition.hwheel = hwheel;
    transition.buttons = buttons;
    transition.pressed = static_cast<unsigned char>(buttons & ~feed.buttons);
    transition.released = static_cast<unsigned char>(feed.buttons & ~buttons);
    transition.modifiers = modifiersNow();
    feed.buttons = buttons;
    if (feed.observer)
        feed.observer(feed.observerContext, &transition);
    const unsigned lost = feed.transitions.push(transition, turn);
    feed.dropped += lost;
    if (lost)
        keysAfterMerge(feed, lost == 2);
}

// Takes the capture on the first press, unless a window of the thread has it already. A
// capture the feed took for an earlier press and has not given back yet stays its own.
void captureFor(Feed& feed) {
    const HWND capture = ::GetCapture();
    if (feed.captured && capture == feed.captured)
        return;
    feed.captured = nullptr;
    if (capture)
        return;
    ::SetCapture(feed.window);
    feed.captured = feed.window;
}

// Gives back a capture the feed took. ReleaseCapture sends WM_CAPTURECHANGED to the window
// at once, so the feed's state is final before it is called.
void releaseCapture(Feed& feed) {
    const HWND captured = feed.captured;
    feed.captured = nullptr;
    if (captured && ::GetCapture() == captured)
        ::ReleaseCapture();
}

// The buttons whose changes make transitions and hold the capture: X1 and X2 only for a
// manager asked for them. Without that, their messages set the array's bytes alone, so that
// the events, the motion between transitions, the room for them and the capture are what
// they would be without those messages.
unsigned char reportedButtons(const Feed& feed) {
    constexpr unsigned char kExtraBits = CKB_XBUTTON1 | CKB_XBUTTON2;
    return feed.extraButtons ? kButtonBits : static_cast<unsigned char>(kButtonBits & ~kExtraBits);
}

// The buttons become `buttons` at the message's place and time: a transition when a button
// the manager reports changed, else a change of the array's bytes alone.
void changeButtons(Feed& feed, unsigned char buttons, POINT at, unsigned char changed) {
    if (changed & reportedButtons(feed))
        pushTransition(feed, buttons, at, 0);
    else
        feed.buttons = buttons;
}

void press(Feed& feed, unsigned char buttons, POINT at) {
    const auto pressed = static_cast<unsigned char>(buttons & ~feed.buttons & kButtonBits);
    if (!pressed)
        return;
    const unsigned char reported = reportedButtons(feed);
    if (!(feed.buttons & reported) && (pressed & reported))
        captureFor(feed);
    changeButtons(feed, static_cast<unsigned char>(feed.buttons | pressed), at, pressed);
}

void release(Feed& feed, unsigned char buttons, POINT at) {
    const auto released = static_cast<unsigned char>(buttons & feed.buttons);
    if (!released)
        return;
    changeButtons(feed, static_cast<unsigned char>(feed.buttons & ~released), at, released);
}

// WM_MOUSEHWHEEL: the turn in the high word of wParam, at the message's place. Windows puts
// that place in lParam, in screen coordinates, but Wine puts client coordinates there, so it
// is taken from GetMessagePos, which both give in screen coordinates.
void turnHorizontally(Feed& feed, WPARAM wParam) {
    const int turn = signedWord(wParam, 16);
    if (feed.extraButtons && turn != 0)
        pushTransition(feed, feed.buttons, messagePos(), turn);
}

// Focus or activation gone: the window may not see the keys' releases any more.
bool losesFocus(UINT msg, WPARAM wParam) {
    return msg == WM_KILLFOCUS || (msg == WM_ACTIVATEAPP && !wParam);
}

// WM_MOUSEWHEEL, in a frame from messages: the turn in the high word of wParam, at the
// message's place, taken as for the horizontal wheel.
void turnVertically(Feed& feed, WPARAM wParam) {
    const int turn = signedWord(wParam, 16);
    if (feed.frame.on && turn != 0)
        pushTransition(feed, feed.buttons, messagePos(), 0, turn);
}

// Focus, activation or the capture gone: the window may not see the releases any more, so
// every button held is released now.
bool losesInput(const Feed& feed, UINT msg, WPARAM wParam, LPARAM lParam) {
    return losesFocus(msg, wParam) ||
           (msg == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lParam) != feed.window);
}

} // namespace

std::atomic<int> g_claimed{0};

unsigned char modifiersNow() {
    return static_cast<unsigned char>((::GetKeyState(VK_SHIFT) < 0 ? CKB_SHIFT : 0) |
                                      (::GetKeyState(VK_CONTROL) < 0 ? CKB_CONTROL : 0) |
                                      (::GetKeyState(VK_MENU) < 0 ? CKB_ALT : 0));
}

bool toScreen(HWND window, LPARAM lParam, POINT& at) {
    at = pointOf(static_cast<std::uintptr_t>(lParam));
    return ::ClientToScreen(window, &at) != FALSE;
}

POINT messagePos() {
    return pointOf(::GetMessagePos());
}

// The capture is given back at the first Refresh after every button is up, not at the
// release's own message: the window procedure handles that message after the manager, and a
// capture it took for itself in its press handler is then its own to release in its release
// handler, before the manager would take it away.
void settleCapture(Feed& feed) {
    if (feed.captured && !(feed.buttons & reportedButtons(feed)))
        releaseCapture(feed);
}

unsigned TransitionQueue::push(const CKBTransition& transition, int turn) {
    if (m_count < kCapacity) {
        const unsigned at = slot(m_count++);
        m_items[at] = transition;
        m_turns[at] = turn;
        return 0;
    }
    return mergeIntoNewest(transition, turn);
}

// The newest transition kept takes the new one's place, time and state, and the wheel turns
// of both, so the transition it was is lost; when it then changes nothing against the one
// before it, it is not worth a step of its own, and the new one is lost too.
unsigned TransitionQueue::mergeIntoNewest(const CKBTransition& transition, int turn) {
    const unsigned char before = m_items[slot(m_count - 2)].buttons;
    const unsigned at = slot(m_count - 1);
    CKBTransition& newest = m_items[at];
    const int hwheel = saturatingSum(newest.hwheel, transition.hwheel);
    m_turns[at] = saturatingSum(m_turns[at], turn);
    newest = transition;
    newest.hwheel = hwheel;
    newest.pressed = static_cast<unsigned char>(transition.buttons & ~before);
    newest.released = static_cast<unsigned char>(before & ~transition.buttons);
    if (newest.pressed || newest.released || newest.hwheel || m_turns[at])
        return 1;
    --m_count;
    return 2;
}

bool TransitionQueue::pop(CKBTransition& transition, int& turn) {
    if (m_count == 0)
        return false;
    transition = m_items[m_head];
    turn = m_turns[m_head];
    m_head = (m_head + 1) % kCapacity;
    --m_count;
    ++m_taken;
    return true;
}

Feed* searchFeeds(const void* manager) {
    for (Feed& feed : g_feeds)
        if (feed.owner.load(std::memory_order_acquire) == manager)
            return &feed;
    return nullptr;
}

// A free place holds no window, buttons, capture, settings or transitions: the table starts
// zeroed, and endFeed clears them before it frees a place.
Feed* claimFeed(const void* manager) {
    for (Feed& feed : g_feeds) {
        const void* free = nullptr;
        if (feed.owner.compare_exchange_strong(free, manager, std::memory_order_acq_rel)) {
            g_claimed.fetch_add(1, std::memory_order_relaxed);
            return &feed;
        }
    }
    return nullptr;
}

namespace {

// Clears what a place holds but its owner and the capture.
void clearFeed(Feed& feed) {
    feed.buttons = 0;
    feed.transitions.clear();
    feed.window = nullptr;
    feed.extraButtons = false;
    feed.frame = FrameFeed{};
    feed.dropped = 0;
    feed.observer = nullptr;
    feed.observerContext = nullptr;
    clearKeys(feed.keys);
}

} // namespace

void endFeed(Feed& feed, bool tellObserver) {
    if (tellObserver && feed.observer && feed.window)
        feed.observer(feed.observerContext, nullptr);
    if (tellObserver && feed.window)
        tellFollower(feed.owner.load(std::memory_order_relaxed), CKB_FOLLOW_ENDED, nullptr);
    // The capture goes first, while the place is still the manager's: the WM_CAPTURECHANGED
    // it sends then finds the feed with no button down, and does not start the mode again.
    feed.buttons = 0;
    releaseCapture(feed);
    clearFeed(feed);
    feed.owner.store(nullptr, std::memory_order_release);
    g_claimed.fetch_sub(1, std::memory_order_relaxed);
}

void forgetFeeds() {
    for (Feed& feed : g_feeds) {
        feed.captured = nullptr;
        clearFeed(feed);
        feed.owner.store(nullptr, std::memory_order_release);
    }
    g_claimed.store(0, std::memory_order_relaxed);
}

void feedMessage(Feed& feed, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (feed.frame.on)
        frameMessage(feed, msg, lParam);
    if (const ButtonMessage* entry = buttonMessage(msg)) {
        const unsigned char buttons = entry->button ? entry->button : xButtons(wParam);
        POINT at;
        const bool onScreen = toScreen(feed.window, lParam, at);
        if (feed.frame.on)
            placeCursor(feed, at, onScreen);
        return entry->down ? press(feed, buttons, at) : release(feed, buttons, at);
    }
    if (feedKeyboardMessage(feed, msg, wParam, lParam))
        return;
    if (losesFocus(msg, wParam))
        releaseHeldKeys(feed);
    if (msg == WM_MOUSEHWHEEL)
        turnHorizontally(feed, wParam);
    else if (msg == WM_MOUSEWHEEL)
        turnVertically(feed, wParam);
    else if (losesInput(feed, msg, wParam, lParam))
        release(feed, feed.buttons, messagePos());
    else if (msg == WM_NCDESTROY)
        endFeed(feed, true);
}

} // namespace talutil
