#include <TalUtil/KBManager.h>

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

namespace {

struct KeyBit {
    unsigned char vk;
    unsigned char bit;
};

constexpr KeyBit kButtonKeys[] = {{VK_LBUTTON, talutil::kLeft},
                                  {VK_RBUTTON, talutil::kRight},
                                  {VK_MBUTTON, talutil::kMiddle},
                                  {VK_XBUTTON1, talutil::kX1},
                                  {VK_XBUTTON2, talutil::kX2}};
constexpr KeyBit kModifierKeys[] = {
    {VK_SHIFT, talutil::kShift}, {VK_CONTROL, talutil::kControl}, {VK_MENU, talutil::kAlt}};

// Sets each key's down bit from the step; the thread's toggle bit stays, and nothing else of
// the thread's byte can make the key read as down.
template <std::size_t N>
void presentKeys(unsigned char* keys, const KeyBit (&which)[N], unsigned char step) {
    for (const KeyBit& key : which)
        keys[key.vk] =
            static_cast<unsigned char>((keys[key.vk] & 0x0F) | ((step & key.bit) ? 0x80 : 0));
}

} // namespace

CKBManager::CKBManager() {
    std::memset(m_KeyState, 0, sizeof m_KeyState);
    EndWindowMessageMode();
}

void CKBManager::Refresh() {
    if (!GetKeyboardState(m_KeyState))
        std::memset(m_KeyState, 0, sizeof m_KeyState);
    talutil::Feed* feed = talutil::findFeed(this);
    if (!feed)
        return;
    unsigned char step;
    const bool transition = talutil::nextStep(*feed, step);
    presentKeys(m_KeyState, kButtonKeys, step);
    if (transition)
        presentKeys(m_KeyState, kModifierKeys, step);
}

void CKBManager::OnWindowMessage(void* handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND hWnd = static_cast<HWND>(handle);
    talutil::Feed* feed = talutil::findFeed(this);
    if (!feed) {
        // A window's last message does not start the mode it would end at once.
        if (!hWnd || msg == WM_NCDESTROY)
            return;
        feed = talutil::claimFeed(this, hWnd);
        if (!feed)
            return;
    }
    if (hWnd == feed->window)
        talutil::feedMessage(*feed, msg, wParam, lParam);
}

bool CKBManager::IsWindowMessageMode() const {
    return talutil::findFeed(this) != nullptr;
}

void CKBManager::EndWindowMessageMode() {
    if (talutil::Feed* feed = talutil::findFeed(this))
        talutil::endFeed(*feed);
}
