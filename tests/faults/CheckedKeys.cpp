// CheckedHost's model of the keyboard's side of the message-fed mode: the platform calls each
// keyboard message and character makes the first manager do, what it keeps of them (the
// fuzzer's KeyModel, from the documented behaviour), and their events among a poll's.
#include "CheckedHost.h"

#include "LogWalk.h"

#include "../../src/platform/talutil/KeyEvents.h"

namespace zorcheck {

using zorsim::Call;
using zorsim::Op;
using zorsim::Target;

namespace {

bool isKeyMessage(UINT msg) {
    return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP;
}

// Pause, Num Lock and Print Screen are known by their virtual keys; another key with scan
// code 0 takes its own from MapVirtualKey.
bool mapsItsScanCode(BYTE vk, LPARAM lParam) {
    return vk != VK_PAUSE && vk != VK_NUMLOCK && vk != VK_SNAPSHOT &&
           (static_cast<std::uint64_t>(lParam) >> 16 & 0xFF) == 0;
}

} // namespace

// A key message, taken while key events or sticky keys are on (but VK_PACKET's), reads its
// stamp, MapVirtualKey for a scan code 0 and, for a left Ctrl, the next key message in the
// queue (none: these messages are sent one at a time); a character, taken with the text on,
// reads its stamp and, for WM_CHAR, whether the window takes Unicode, and in a window that
// does not, converts its byte.
bool CheckedHost::expectKeyboardMessage(LogWalk& walk, ManagerModel& k, UINT msg, WPARAM wParam,
                                        LPARAM lParam, const Stamp& stamp) {
    const bool key = isKeyMessage(msg);
    if (!key && msg != WM_CHAR && msg != WM_UNICHAR)
        return msg == WM_SYSCHAR || msg == WM_DEADCHAR || msg == WM_SYSDEADCHAR;
    const auto vk = static_cast<BYTE>(wParam & 0xFF);
    const bool taken = key ? (k.keys.keyEvents() || k.keys.stickyKeys()) && vk != VK_PACKET
                           : k.keys.textInput() && !(msg == WM_UNICHAR && wParam == UNICODE_NOCHAR);
    MessageState at{stamp.time, 0};
    if (taken) {
        at = expectMessageState(walk, stamp);
        bool coded = true;
        if (key && mapsItsScanCode(vk, lParam))
            coded = walk.result(Op::MapVirtualKey, Target::System) != 0;
        const bool leftCtrl = vk == VK_CONTROL && !(static_cast<std::uint64_t>(lParam) >> 24 & 1);
        if (key && coded && leftCtrl)
            walk.expect(Op::PeekMessage, Target::System);
        if (msg == WM_CHAR)
            wParam = expectCharacterUnit(walk, wParam);
    }
    k.keys.message(msg, wParam, lParam, at.time, at.modifiers, std::nullopt,
                   k.taken + static_cast<unsigned>(k.waiting.size()));
    return true;
}

// The UTF-16 unit of a WM_CHAR: in a window that takes Unicode its wParam, else its byte, ASCII
// as it is and another converted from code page 1252 (the script sends the euro sign and
// Latin-1's upper half), U+FFFD when the conversion fails; that code page has no lead bytes.
WPARAM CheckedHost::expectCharacterUnit(LogWalk& walk, WPARAM wParam) {
    const Call* unicode = walk.expect(Op::IsWindowUnicode, Target::System);
    check(!unicode || (unicode->result != 0) == m_unicode, "IsWindowUnicode answered the window's");
    const auto byte = static_cast<BYTE>(wParam & 0xFF);
    if (m_unicode || byte < 0x80)
        return m_unicode ? wParam : byte;
    check(byte >= 0xA0 || byte == 0x80, "a byte the script does not send");
    walk.expect(Op::IsDBCSLeadByte, Target::System);
    if (walk.result(Op::MultiByteToWideChar, Target::System) <= 0)
        return 0xFFFD;
    return byte == 0x80 ? 0x20AC : byte;
}

// The focus gone with keys held: the stamp is read once, and each key released.
void CheckedHost::expectKeysReleased(LogWalk& walk, ManagerModel& k, const Stamp& stamp) {
    if (!k.keys.anyDown())
        return;
    const MessageState at = expectMessageState(walk, stamp);
    k.keys.loseFocus(at.time, at.modifiers, k.taken + static_cast<unsigned>(k.waiting.size()));
}

// The key events and characters due before the next transition (with `last`, all, and a
// resync's), each an event of its own with the buttons the array holds and the modifier keys
// of its message.
void CheckedHost::modelKeyEvents(int slot, ManagerModel& k, bool last, Delivery& delivery) {
    std::vector<msgmodel::KeyEvent> due;
    k.keys.take(k.taken, last, due);
    const auto held = [&](BYTE vk, unsigned int bit) { return (k.array[vk] & 0xF0) ? bit : 0u; };
    const unsigned int buttons = held(VK_LBUTTON, IMF_LBUTTON) | held(VK_RBUTTON, IMF_RBUTTON) |
                                 held(VK_MBUTTON, IMF_MBUTTON);
    for (const msgmodel::KeyEvent& e : due) {
        const unsigned int keys = ((e.modifiers & CKB_SHIFT) ? IMF_SHIFT : 0u) |
                                  ((e.modifiers & CKB_CONTROL) ? IMF_CONTROL : 0u) |
                                  ((e.modifiers & CKB_ALT) ? IMF_ALT : 0u);
        expectEvent(slot, {e.code, e.value, buttons | keys}, delivery);
    }
}

void CheckedHost::setKeySetting(int manager, KeySetting setting, bool on) {
    take();
    CKBManager& keys = m_kbManagers[static_cast<std::size_t>(manager)];
    ManagerModel& k = m_managerModels[static_cast<std::size_t>(manager)];
    bool result = false;
    switch (setting) {
    case KeySetting::KeyEvents:
        result = keys.SetKeyEvents(on);
        k.keys.setKeyEvents(on);
        break;
    case KeySetting::StickyKeys:
        result = keys.SetStickyKeys(on);
        k.keys.setStickyKeys(on);
        break;
    case KeySetting::TextInput:
        result = keys.SetTextInput(on);
        k.keys.setTextInput(on);
        break;
    }
    LogWalk(*this, take()).end();
    const bool asked = k.extras || k.keys.keyEvents() || k.keys.stickyKeys() || k.keys.textInput();
    k.claimed = k.window || asked;
    check(result, "a key setting returned false");
    checkManagers();
}

void CheckedHost::checkKeys(int index) {
    CKBManager& keys = m_kbManagers[static_cast<std::size_t>(index)];
    const ManagerModel& k = m_managerModels[static_cast<std::size_t>(index)];
    const int waiting = static_cast<int>(k.waiting.size() + k.keys.waiting());
    const bool right =
        keys.KeyEvents() == k.keys.keyEvents() && keys.StickyKeys() == k.keys.stickyKeys() &&
        keys.TextInput() == k.keys.textInput() && keys.DroppedKeyEvents() == k.keys.dropped() &&
        CKBWaitingSteps(&keys) == waiting;
    if (!right)
        check(false, "manager " + std::to_string(index) +
                         ": KeyEvents, StickyKeys, TextInput, DroppedKeyEvents or the steps "
                         "waiting");
}

} // namespace zorcheck
