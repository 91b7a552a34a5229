#include <TalUtil/KBManager.h>

#include "Followers.h"
#include "Frame.h"
#include "MessageFeed.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

// The input module reads the array from the object's own address.
static_assert(std::is_standard_layout<CKBManager>::value, "no virtual table, one access level");
static_assert(sizeof(CKBManager) == 256, "the object is the virtual-key array");
// Hosts built against 1.0 construct, copy, pass and destroy managers in their own code; the
// message-fed mode must not change how they do.
static_assert(std::is_trivially_copyable<CKBManager>::value &&
                  std::is_trivially_destructible<CKBManager>::value,
              "copied and destroyed without a call into TalUtil");

// A transition is four 32-bit fields and four bytes, with no padding for a host's packing to
// take away.
static_assert(sizeof(CKBTransition) == 20 && offsetof(CKBTransition, time) == 8 &&
                  offsetof(CKBTransition, hwheel) == 12 && offsetof(CKBTransition, buttons) == 16 &&
                  offsetof(CKBTransition, modifiers) == 19,
              "CKBTransition's layout");

namespace {

struct KeyBit {
    unsigned char vk;
    unsigned char bit;
};

constexpr KeyBit kButtonKeys[] = {{VK_LBUTTON, CKB_LBUTTON},
                                  {VK_RBUTTON, CKB_RBUTTON},
                                  {VK_MBUTTON, CKB_MBUTTON},
                                  {VK_XBUTTON1, CKB_XBUTTON1},
                                  {VK_XBUTTON2, CKB_XBUTTON2}};
constexpr KeyBit kModifierKeys[] = {
    {VK_SHIFT, CKB_SHIFT}, {VK_CONTROL, CKB_CONTROL}, {VK_MENU, CKB_ALT}};

// Sets each key's down bit from `bits`; of the thread's byte only the toggle bit stays.
template <std::size_t N>
void presentKeys(unsigned char* keys, const KeyBit (&which)[N], unsigned char bits) {
    for (const KeyBit& key : which)
        keys[key.vk] =
            static_cast<unsigned char>((keys[key.vk] & 0x01) | ((bits & key.bit) ? 0x80 : 0));
}

void presentTransition(unsigned char* keys, const CKBTransition& transition) {
    presentKeys(keys, kButtonKeys, transition.buttons);
    presentKeys(keys, kModifierKeys, transition.modifiers);
}

// The manager's place once the mode has started: one with a window.
talutil::Feed* modeFeed(const void* manager) {
    talutil::Feed* feed = talutil::findFeed(manager);
    return feed && feed->window ? feed : nullptr;
}

// Tells the manager's follower of a transition taken for a step (`step`, CKB_FOLLOW_TAKEN or
// CKB_FOLLOW_REFRESHED), as the step of its own kind when it turns the vertical wheel.
void tellTaken(const void* manager, int step, const CKBTransition* transition, int turn) {
    if (!turn)
        return talutil::tellFollower(manager, step, transition);
    const CKBFollowedTurn turned = {*transition, turn};
    talutil::tellFollower(
        manager, step == CKB_FOLLOW_TAKEN ? CKB_FOLLOW_TAKEN_TURN : CKB_FOLLOW_REFRESHED_TURN,
        &turned.transition);
}

// Refresh in the message-fed mode: the oldest transition waiting, or the buttons as the
// latest message left them; the manager's follower is told which. Out of line, so that a
// Refresh outside the mode sets up nothing for it.
[[gnu::noinline]] void presentFed(unsigned char* keys, talutil::Feed& feed) {
    talutil::settleCapture(feed);
    CKBTransition transition;
    int turn = 0;
    const bool taken = feed.transitions.pop(transition, turn);
    if (taken)
        presentTransition(keys, transition);
    else
        presentKeys(keys, kButtonKeys, feed.buttons);
    tellTaken(feed.owner.load(std::memory_order_relaxed), CKB_FOLLOW_REFRESHED,
              taken ? &transition : nullptr, turn);
}

// Refresh in the message-fed mode: the thread's key state (for a frame made from the messages,
// its last copy while it cannot have changed), then the mode's buttons.
[[gnu::noinline]] void refreshFed(unsigned char* keys, talutil::Feed& feed) {
    if (feed.frame.on)
        talutil::refreshKeys(feed, keys);
    else if (!GetKeyboardState(keys))
        std::memset(keys, 0, 256);
    presentFed(keys, feed);
}

// Takes the oldest transition waiting, presents it in the array and tells the follower.
bool takeTransition(CKBManager& manager, CKBTransition& taken, int& turn) {
    talutil::Feed* feed = talutil::findFeed(&manager);
    if (!feed || !feed->transitions.pop(taken, turn))
        return false;
    presentTransition(manager.KeyState(), taken);
    tellTaken(&manager, CKB_FOLLOW_TAKEN, &taken, turn);
    return true;
}

// The manager's place, taken now when it has none.
talutil::Feed* ownFeed(const void* manager) {
    talutil::Feed* feed = talutil::findFeed(manager);
    return feed ? feed : talutil::claimFeed(manager);
}

// A place taken before the mode started, for settings that are now all off, is given back.
void freeIfUnused(talutil::Feed& feed) {
    if (!feed.window && !feed.extraButtons && !feed.observer && !feed.frame.on &&
        !talutil::asksForKeys(feed.keys))
        talutil::endFeed(feed, false);
}

// A setting of the manager's place: taken when it is switched on, and given back when it was
// taken only for settings that are now all off.
template <class Set> bool changeSetting(const void* manager, bool on, Set set) {
    talutil::Feed* feed = on ? ownFeed(manager) : talutil::findFeed(manager);
    if (!feed)
        return !on;
    set(*feed);
    freeIfUnused(*feed);
    return true;
}

} // namespace

// A place or a follower's registration left by a manager that was destroyed at this address is
// freed without a word to its observer or follower, which may be gone with it.
CKBManager::CKBManager() {
    std::memset(m_KeyState, 0, sizeof m_KeyState);
    if (talutil::Feed* feed = talutil::findFeed(this))
        talutil::endFeed(*feed, false);
    talutil::dropFollower(this);
}

void CKBManager::Refresh() {
    if (talutil::Feed* feed = modeFeed(this))
        return refreshFed(m_KeyState, *feed);
    if (!GetKeyboardState(m_KeyState))
        std::memset(m_KeyState, 0, sizeof m_KeyState);
}

void CKBManager::OnWindowMessage(void* handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND hWnd = static_cast<HWND>(handle);
    talutil::Feed* feed = talutil::findFeed(this);
    if (!feed || !feed->window) {
        // A window's last message does not start the mode it would end at once.
        if (!hWnd || msg == WM_NCDESTROY)
            return;
        feed = feed ? feed : talutil::claimFeed(this);
        if (!feed)
            return;
        feed->window = hWnd;
    }
    if (hWnd == feed->window)
        talutil::feedMessage(*feed, msg, wParam, lParam);
    else if (feed->frame.on)
        talutil::frameOtherMessage(*feed, msg);
}

bool CKBManager::IsWindowMessageMode() const {
    return modeFeed(this) != nullptr;
}

void CKBManager::EndWindowMessageMode() {
    if (talutil::Feed* feed = talutil::findFeed(this))
        talutil::endFeed(*feed, true);
}

int CKBManager::WaitingTransitions() const {
    const talutil::Feed* feed = talutil::findFeed(this);
    return feed ? static_cast<int>(feed->transitions.size()) : 0;
}

bool CKBManager::PeekTransition(CKBTransition* transition) const {
    const talutil::Feed* feed = talutil::findFeed(this);
    if (!feed || !feed->transitions.size())
        return false;
    if (transition)
        *transition = feed->transitions.oldest();
    return true;
}

bool CKBManager::NextTransition(CKBTransition* transition) {
    CKBTransition taken;
    int turn = 0;
    if (!takeTransition(*this, taken, turn))
        return false;
    if (transition)
        *transition = taken;
    return true;
}

unsigned long CKBManager::DroppedTransitions() const {
    const talutil::Feed* feed = talutil::findFeed(this);
    return feed ? feed->dropped : 0;
}

bool CKBManager::SetExtraButtons(bool report) {
    return changeSetting(this, report,
                         [report](talutil::Feed& feed) { feed.extraButtons = report; });
}

bool CKBManager::ExtraButtons() const {
    const talutil::Feed* feed = talutil::findFeed(this);
    return feed && feed->extraButtons;
}

bool CKBManager::ObserveTransitions(CKBTransitionObserver observer, void* context) const {
    talutil::Feed* feed = observer ? ownFeed(this) : talutil::findFeed(this);
    if (!feed)
        return !observer;
    feed->observer = observer;
    feed->observerContext = observer ? context : nullptr;
    freeIfUnused(*feed);
    return true;
}

bool CKBManager::SetKeyEvents(bool report) {
    return changeSetting(
        this, report, [report](talutil::Feed& feed) { talutil::setKeyEvents(feed.keys, report); });
}

bool CKBManager::KeyEvents() const {
    const talutil::Feed* feed = talutil::findFeed(this);
    return feed && feed->keys.events;
}

bool CKBManager::SetStickyKeys(bool sticky) {
    return changeSetting(
        this, sticky, [sticky](talutil::Feed& feed) { talutil::setStickyKeys(feed.keys, sticky); });
}

bool CKBManager::StickyKeys() const {
    const talutil::Feed* feed = talutil::findFeed(this);
    return feed && feed->keys.sticky;
}

bool CKBManager::SetTextInput(bool text) {
    return changeSetting(this, text,
                         [text](talutil::Feed& feed) { talutil::setTextInput(feed.keys, text); });
}

bool CKBManager::TextInput() const {
    const talutil::Feed* feed = talutil::findFeed(this);
    return feed && feed->keys.text;
}

unsigned long CKBManager::DroppedKeyEvents() const {
    const talutil::Feed* feed = talutil::findFeed(this);
    return feed ? feed->keys.dropped : 0;
}

bool CKBManager::SetFrameFromMessages(bool on) {
    return changeSetting(this, on, [on](talutil::Feed& feed) { talutil::setFrame(feed, on); });
}

bool CKBManager::FrameFromMessages() const {
    const talutil::Feed* feed = talutil::findFeed(this);
    return feed && feed->frame.on;
}

extern "C" int TALUTIL_CALL CKBTakeTransition(CKBManager* manager, CKBTransition* transition,
                                              int* turn) {
    CKBTransition taken;
    int takenTurn = 0;
    if (!manager || !takeTransition(*manager, taken, takenTurn))
        return 0;
    if (transition)
        *transition = taken;
    if (turn)
        *turn = takenTurn;
    return 1;
}
