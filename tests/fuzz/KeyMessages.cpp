// The message fuzzer's keyboard: key messages of a table of keys with the keyboard's quirks
// (extended keys, Pause, Num Lock, Print Screen, both Shifts, AltGr's Ctrl, injected keys
// without a scan code, VK_PACKET), posted together and dispatched, so that each finds the next
// in the thread's queue; characters of UTF-16 and UTF-32, surrogates and control characters;
// the key settings switched on and off, and reads of the keyboard for sticky keys.
#include "MessageHarness.h"

#include "../../src/platform/talutil/KeyEvents.h"

#include <cstdio>
#include <string>

namespace zorfuzz {

namespace {

struct Key {
    BYTE vk;
    unsigned scan; // bit 8: extended
};

constexpr Key kKeys[] = {
    {'A', 0x1E},         {VK_SPACE, 0x39},    {VK_SHIFT, 0x2A},
    {VK_SHIFT, 0x36},    {VK_CONTROL, 0x1D},  {VK_CONTROL, 0x11D},
    {VK_MENU, 0x38},     {VK_MENU, 0x138},    {VK_UP, 0x148},
    {VK_PAUSE, 0x45},    {VK_NUMLOCK, 0x145}, {VK_SNAPSHOT, 0x137},
    {VK_SNAPSHOT, 0x54}, {VK_PACKET, 0xE9},   {'A', 0},
    {VK_LEFT, 0},        {VK_HOME, 0},        {0xFF, 0},
};

using zorsim::keyParam;

UINT keyMessage(bool down, bool system) {
    return down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
}

} // namespace

// One to three key messages, AltGr's left Ctrl and right Alt at the same time, or a burst of
// taps, which can go past the bound.
void Harness::keyMessages(Reader& in) {
    const std::uint8_t how = in.u8();
    std::vector<Posted> batch;
    DWORD time = m_model->ticks() - (in.u8() & 0x0F);
    if ((how & 0xE0) == 0xC0) {
        const int taps = 1 + in.u16() % 1200;
        for (int i = 0; i < taps && m_messages + 2 * i < kMaxMessages; ++i)
            for (const bool down : {true, false})
                batch.push_back({keyMessage(down, false), 'A', keyParam(0x1E, down, false), time});
        return deliverPosted(batch);
    }
    if ((how & 0xE0) == 0xE0) {
        const bool down = how & 1;
        batch.push_back({keyMessage(down, false), VK_CONTROL, keyParam(0x1D, down, false), time});
        batch.push_back({keyMessage(down, true), VK_MENU, keyParam(0x138, down, false), time});
    }
    for (int i = (how & 0xE0) == 0xE0 ? 3 : how % 3; i < 3; ++i) {
        const Key& key = kKeys[in.pick(sizeof kKeys / sizeof *kKeys)];
        const std::uint8_t flags = in.u8();
        const bool down = (flags & 0x80) != 0;
        time += (flags & 0x20) ? 0 : 1; // now and then two at the same time
        batch.push_back({keyMessage(down, (flags & 0x40) != 0), key.vk,
                         keyParam(key.scan, down, down && (flags & 0x10)), time});
    }
    deliverPosted(batch);
}

// Posted together, then dispatched: each finds the next in the queue.
void Harness::deliverPosted(const std::vector<Posted>& batch) {
    const POINT at = m_model->now().pos;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const Posted& m = batch[i];
        char text[96];
        std::snprintf(text, sizeof text, "posted 0x%03X wParam 0x%llx lParam 0x%llx time %lu",
                      m.msg, static_cast<unsigned long long>(m.wParam),
                      static_cast<unsigned long long>(static_cast<std::uint64_t>(m.lParam)),
                      static_cast<unsigned long>(m.time));
        if (i < 8)
            trace(text);
        zorsim::postMessage(m_window, m.msg, m.wParam, m.lParam, m.time, at);
        std::optional<msgmodel::NextKey> next;
        if (i + 1 < batch.size())
            next = msgmodel::NextKey{batch[i + 1].msg, batch[i + 1].wParam, batch[i + 1].lParam,
                                     batch[i + 1].time};
        m_model->message(m_window, m.msg, m.wParam, m.lParam, {m.time, at}, false, false, next);
        ++m_messages;
    }
    m_changed = true;
    zorsim::dispatchPosted();
    if (!m_model->inMode())
        m_pushed = 0, m_droppedThen = 0;
    checkManager();
}

void Harness::characterMessage(Reader& in) {
    constexpr unsigned kUnits[] = {'a',    ' ',    '~',    0x08,   0x0D,   0x1B,   0x7F,  0xE9,
                                   0x20AC, 0xD83D, 0xDE00, 0xDBFF, 0xDC00, 0xFFFD, 0x3000};
    constexpr unsigned kCodePoints[] = {0x1F600, UNICODE_NOCHAR, 0x110000, 0xD800, 'z', 0x09};
    const std::uint8_t what = in.u8();
    const int kind = what % 8;
    const UINT msg = kind == 5    ? WM_UNICHAR
                     : kind != 6  ? WM_CHAR
                     : (what & 8) ? WM_SYSCHAR
                                  : WM_DEADCHAR;
    const WPARAM wParam = kind == 5 ? kCodePoints[in.pick(sizeof kCodePoints / sizeof *kCodePoints)]
                                    : kUnits[in.pick(sizeof kUnits / sizeof *kUnits)];
    std::optional<Stamp> stamp;
    if (what & 0x80)
        stamp = Stamp{m_model->ticks() - (what >> 4 & 7), m_model->now().pos};
    char text[64];
    std::snprintf(text, sizeof text, "character message 0x%03X 0x%llX", msg,
                  static_cast<unsigned long long>(wParam));
    trace(text);
    deliver(m_window, msg, wParam, 0, stamp);
}

void Harness::keySetting(Reader& in) {
    const std::uint8_t what = in.u8();
    const bool on = what & 0x80;
    msgmodel::KeyModel& model = m_model->keys();
    switch (what % 4) {
    case 0:
        trace(on ? "SetKeyEvents(true)" : "SetKeyEvents(false)");
        check(m_keys->SetKeyEvents(on), "SetKeyEvents failed");
        model.setKeyEvents(on);
        break;
    case 1:
        trace(on ? "SetStickyKeys(true)" : "SetStickyKeys(false)");
        check(m_keys->SetStickyKeys(on), "SetStickyKeys failed");
        model.setStickyKeys(on);
        break;
    case 2:
        trace(on ? "SetTextInput(true)" : "SetTextInput(false)");
        check(m_keys->SetTextInput(on), "SetTextInput failed");
        model.setTextInput(on);
        break;
    default:
        return readKeyboard();
    }
    m_changed = true;
    checkManager();
}

// The keyboard's read: the scan codes at rest, and the taps of sticky keys.
void Harness::readKeyboard() {
    trace("GainKeyBoardState");
    const int result = m_device->GainKeyBoardState();
    check(result == (m_keyboard ? 0 : -1), "GainKeyBoardState's result");
    if (!m_keyboard)
        return;
    std::array<BYTE, 256> expected{};
    m_model->keys().addTaps(expected);
    const char* got = m_device->GetKeyStatePtr();
    for (unsigned code = 0; code < 256; ++code)
        check(static_cast<BYTE>(got[code]) == expected[code], [&] {
            return "scan code " + std::to_string(code) + " reads " +
                   std::to_string(static_cast<BYTE>(got[code])) + ", expected " +
                   std::to_string(expected[code]);
        });
}

void Harness::checkKeys() {
    const msgmodel::KeyModel& model = m_model->keys();
    check(m_keys->KeyEvents() == model.keyEvents() && m_keys->StickyKeys() == model.stickyKeys() &&
              m_keys->TextInput() == model.textInput(),
          "the key settings");
    const unsigned waiting = static_cast<unsigned>(m_model->waiting().size()) + model.waiting();
    check(CKBWaitingSteps(m_keys) == static_cast<int>(waiting), [&] {
        return "CKBWaitingSteps " + std::to_string(CKBWaitingSteps(m_keys)) + ", expected " +
               std::to_string(waiting);
    });
    check(m_keys->DroppedKeyEvents() == model.dropped(), [&] {
        return "DroppedKeyEvents " + std::to_string(m_keys->DroppedKeyEvents()) + ", expected " +
               std::to_string(model.dropped());
    });
}

} // namespace zorfuzz
