#include "MessageFeed.h"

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
    {WM_LBUTTONDOWN, kLeft, true},     {WM_LBUTTONUP, kLeft, false},
    {WM_LBUTTONDBLCLK, kLeft, true},   {WM_RBUTTONDOWN, kRight, true},
    {WM_RBUTTONUP, kRight, false},     {WM_RBUTTONDBLCLK, kRight, true},
    {WM_MBUTTONDOWN, kMiddle, true},   {WM_MBUTTONUP, kMiddle, false},
    {WM_MBUTTONDBLCLK, kMiddle, true}, {WM_XBUTTONDOWN, 0, true},
    {WM_XBUTTONUP, 0, false},          {WM_XBUTTONDBLCLK, 0, true},
};

unsigned char xButtons(WPARAM wParam) {
    const unsigned which = static_cast<unsigned>((wParam >> 16) & 0xFFFF);
    return static_cast<unsigned char>(((which & XBUTTON1) ? kX1 : 0) |
                                      ((which & XBUTTON2) ? kX2 : 0));
}

const ButtonMessage* buttonMessage(UINT msg) {
    for (const ButtonMessage& entry : kButtonMessages)
        if (entry.msg == msg)
            return &entry;
    return nullptr;
}

unsigned char modifiersNow() {
    return static_cast<unsigned char>((::GetKeyState(VK_SHIFT) < 0 ? kShift : 0) |
                                      (::GetKeyState(VK_CONTROL) < 0 ? kControl : 0) |
                                      (::GetKeyState(VK_MENU) < 0 ? kAlt : 0));
}

// The buttons changed: queue the new state with the modifier keys as they are now.
void pushButtons(Feed& feed) {
    feed.steps.push(static_cast<unsigned char>(feed.buttons | modifiersNow()));
}

// Takes the capture on the first press, unless a window of the thread has it already.
void captureFor(Feed& feed) {
    if (::GetCapture())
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

void press(Feed& feed, unsigned char buttons) {
    const auto pressed = static_cast<unsigned char>(buttons & ~feed.buttons & kButtonBits);
    if (!pressed)
        return;
    if (!feed.buttons)
        captureFor(feed);
    feed.buttons |= pressed;
    pushButtons(feed);
}

void release(Feed& feed, unsigned char buttons) {
    const auto released = static_cast<unsigned char>(buttons & feed.buttons);
    if (!released)
        return;
    feed.buttons &= static_cast<unsigned char>(~released);
    pushButtons(feed);
    if (!feed.buttons)
        releaseCapture(feed);
}

// Focus, activation or the capture gone: the window may not see the releases any more, so
// every button held is released now.
bool losesInput(const Feed& feed, UINT msg, WPARAM wParam, LPARAM lParam) {
    return msg == WM_KILLFOCUS || (msg == WM_ACTIVATEAPP && !wParam) ||
           (msg == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lParam) != feed.window);
}

} // namespace

void StepQueue::push(unsigned char step) {
    if (m_count < kCapacity) {
        at(m_count++) = step;
        return;
    }
    // Full: the newest transition merges into the last step; when that leaves the last step
    // showing the buttons of the one before it, it is not worth a Refresh of its own.
    at(m_count - 1) = step;
    if (((at(m_count - 2) ^ step) & kButtonBits) == 0)
        --m_count;
}

bool StepQueue::pop(unsigned char& step) {
    if (m_count == 0)
        return false;
    step = m_steps[m_head];
    m_head = (m_head + 1) % kCapacity;
    --m_count;
    return true;
}

Feed* findFeed(const void* manager) {
    for (Feed& feed : g_feeds)
        if (feed.owner.load(std::memory_order_acquire) == manager)
            return &feed;
    return nullptr;
}

// A free place holds no buttons, capture or steps: the table starts zeroed, and endFeed
// clears them before it frees a place.
Feed* claimFeed(const void* manager, HWND window) {
    for (Feed& feed : g_feeds) {
        const void* free = nullptr;
        if (!feed.owner.compare_exchange_strong(free, manager, std::memory_order_acq_rel))
            continue;
        feed.window = window;
        return &feed;
    }
    return nullptr;
}

void endFeed(Feed& feed) {
    // The capture goes first, while the place is still the manager's: the WM_CAPTURECHANGED
    // it sends then finds the feed with no button down, and does not start the mode again.
    feed.buttons = 0;
    releaseCapture(feed);
    feed.steps.clear();
    feed.owner.store(nullptr, std::memory_order_release);
}

void feedMessage(Feed& feed, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (const ButtonMessage* entry = buttonMessage(msg)) {
        const unsigned char buttons = entry->button ? entry->button : xButtons(wParam);
        return entry->down ? press(feed, buttons) : release(feed, buttons);
    }
    if (losesInput(feed, msg, wParam, lParam))
        release(feed, feed.buttons);
    else if (msg == WM_NCDESTROY)
        endFeed(feed);
}

bool nextStep(Feed& feed, unsigned char& step) {
    if (feed.steps.pop(step))
        return true;
    step = feed.buttons;
    return false;
}

} // namespace talutil
