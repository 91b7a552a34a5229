#include <ZORDll/ZORRecorder.h>

#include "MappedFile.h"

#include "../platform/talutil/Follow.h"
#include "../platform/talutil/Frame.h"

#include <TalUtil/KBManager.h>

#include <errno.h>
#include <stdint.h>
#include <string.h>

namespace {

// The longest poll: a tick, a cursor, every virtual key and every scan code changed, a wheel
// turn or the end of a frame made from the messages and where it took the cursor, the poll
// itself, and the end of the mode and a change of the extra-buttons, key-events and text
// settings after it.
constexpr size_t kMaxPollText = 16 + 31 + 255 * 13 + 255 * 14 + 23 + 34 + 5 + 8 + 17 + 2 * 15;
constexpr size_t kMaxHeaderText = 160;
// The longest transition: the end of the mode before it, a change of the extra-buttons
// setting, the three modifier keys' bytes, a vertical and a horizontal turn, then one line for
// each of the five buttons.
constexpr size_t kMaxTransitionText = 8 + 17 + 3 * 13 + 2 * 48 + 5 * 52;
// The longest key event: the end of the mode before it, the two settings, the three modifier
// keys' bytes and the line itself.
constexpr size_t kMaxKeyEventText = 8 + 2 * 15 + 3 * 13 + 40;

// The replay's key settings, as bits: SetKeyEvents and SetTextInput.
constexpr unsigned char kKeyEventsOn = 1, kTextOn = 2;
static_assert(kMaxPollText <= zordll::kMaxReserve, "a poll fits one reservation");

// The replay's extra-buttons setting after an "endmode": its own, which the file cannot know.
constexpr unsigned char kSettingUnknown = 2;

#if defined(__BYTE_ORDER__)
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "downBits numbers the bytes of a word");
#endif

// Hints to the processor that a line will be read, or written, soon.
void prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

void prefetchForWrite(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address, 1);
#else
    (void)address;
#endif
}

uint64_t wordAt(const void* bytes, size_t index) {
    uint64_t word;
    memcpy(&word, static_cast<const unsigned char*>(bytes) + 8 * index, sizeof word);
    return word;
}

// Whether two arrays of `size` bytes (a multiple of 8) differ. Compared here a word at a time
// rather than with the C library's memcmp, whose code would be one more thing Record fetches
// with cold caches.
bool differ(const void* a, const void* b, size_t size) {
    uint64_t difference = 0;
    for (size_t i = 0; i < size / 8; ++i)
        difference |= wordAt(a, i) ^ wordAt(b, i);
    return difference != 0;
}

// The down bits (0x80) of 256 scan-code bytes, bit k of byte j for code 8j + k: one
// multiplication gathers the eight high bits of a word into its top byte, without carries.
void downBits(const char* state, unsigned char bits[32]) {
    for (size_t j = 0; j < 32; ++j)
        bits[j] = static_cast<unsigned char>(
            ((wordAt(state, j) & 0x8080808080808080ull) * 0x0002040810204081ull) >> 56);
}

bool isDown(const unsigned char bits[32], int code) {
    return (bits[code / 8] >> (code % 8) & 1) != 0;
}

} // namespace

// Writes into the space reserved at the end of the file, one byte after the other: a process
// killed while writing leaves the beginning of the text with zeros after it, never a byte
// without those before it. The stores are volatile so that the compiler keeps their order.
class ZORRecorder::Text {
public:
    explicit Text(char* at) : m_start(at), m_next(at) {}

    size_t length() const { return static_cast<size_t>(m_next - m_start); }

    Text& operator<<(const char* text) {
        while (*text)
            *m_next++ = *text++;
        return *this;
    }

    Text& operator<<(unsigned long value) {
        char digits[20];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0)
            *m_next++ = digits[--count];
        return *this;
    }

    Text& operator<<(long value) {
        const unsigned long magnitude = static_cast<unsigned long>(value);
        if (value >= 0)
            return *this << magnitude;
        *m_next++ = '-';
        return *this << (0ul - magnitude);
    }

    // "0x" and two upper-case digits.
    Text& hex(unsigned char value) {
        static const char kDigits[] = "0123456789ABCDEF";
        *this << "0x";
        *m_next++ = kDigits[value >> 4];
        *m_next++ = kDigits[value & 0xF];
        return *this;
    }

    // A code point: "0x" and at least four upper-case digits, as U+ numbers are written.
    Text& codePoint(unsigned long value) {
        static const char kDigits[] = "0123456789ABCDEF";
        int digits = 4;
        while (digits < 8 && (value >> (4 * digits)) != 0)
            ++digits;
        *this << "0x";
        while (digits > 0)
            *m_next++ = kDigits[(value >> (4 * --digits)) & 0xF];
        return *this;
    }

private:
    char* m_start;
    volatile char* m_next;
};

ZORRecorder::ZORRecorder(ZORInputSink* hostSink)
    : m_file(), m_device(0), m_deviceCursor(0), m_deviceScanCodes(0), m_keyArray(0), m_keys(0),
      m_hostSink(hostSink), m_sink(*this), m_polls(0), m_events(0), m_tick(0), m_error(0),
      m_doubleClickTime(0), m_stepTime(0), m_started(false), m_following(false),
      m_inTransitionStep(false), m_refreshed(false), m_endPending(false), m_extraButtons(0),
      m_keySettings(0), m_frameFlags(0), m_frameSetting(0), m_frameSaid(0) {
    m_cursor.x = m_cursor.y = 0;
    m_frameCursor.x = m_frameCursor.y = 0;
    m_frameMove = m_frameCursor;
    memset(&m_left, 0, sizeof m_left);
    memset(&m_right, 0, sizeof m_right);
    memset(m_scanDown, 0, sizeof m_scanDown);
    memset(m_virtualKeys, 0, sizeof m_virtualKeys);
}

ZORRecorder::~ZORRecorder() {
    Close();
}

bool ZORRecorder::Open(const char* path, const ZORInputDevice* device, const CKBManager* keys) {
    Close();
    m_error = 0;
    if (!path || !device) {
        m_error = EINVAL;
        return false;
    }
    if (const int error = zordll::openMappedFile(m_file, path)) {
        m_error = error;
        return false;
    }
    // The device's records and the manager's array stay where they are for their lifetimes.
    m_device = device;
    m_deviceCursor = device->GetCursorPos();
    m_deviceScanCodes = device->GetKeyStatePtr();
    m_keyArray = keys ? keys->KeyState() : m_virtualKeys;
    m_doubleClickTime = ::GetDoubleClickTime();
    m_started = false;
    m_cursor.x = m_cursor.y = 0;
    memset(m_virtualKeys, 0, sizeof m_virtualKeys);
    memset(m_scanDown, 0, sizeof m_scanDown);
    memset(&m_left, 0, sizeof m_left);
    memset(&m_right, 0, sizeof m_right);
    m_inTransitionStep = m_refreshed = m_endPending = false;
    m_frameFlags = m_frameSetting = m_frameSaid = 0;
    m_polls = m_events = 0;
    char* at = Reserve(kMaxHeaderText);
    if (!at)
        return false;
    m_extraButtons = keys && keys->ExtraButtons();
    m_keySettings = 0;
    Text out(at);
    out << "# Recorded with ZORDll's recorder. Replay with:\n"
        << "#   zorreplay --precision " << static_cast<long>(device->GetMousePrecision())
        << " --double-click " << static_cast<unsigned long>(m_doubleClickTime)
        << (m_extraButtons ? " --extra-buttons" : "") << " FILE\n";
    zordll::commitText(m_file, out.length());
    m_keys = keys;
    Follow();
    return true;
}

// Has the keyboard manager tell the recorder each transition a poll takes, in this mode and
// every later one: at Open, and at each Record while TalUtil had no room for it.
void ZORRecorder::Follow() {
    m_following = m_keys && CKBFollowManager(m_keys, &FollowStep, this);
    if (m_following)
        CKBFollowKeyEvents(m_keys, &FollowKeyEvent, this);
}

void ZORDLL_CALL ZORRecorder::FollowKeyEvent(void* recorder, const CKBKeyEvent* event) {
    static_cast<ZORRecorder*>(recorder)->WriteKeyEvent(*event);
}

// A transition taken for its own step is written before the step's events; so is one a
// Refresh takes, whose changes the poll's own step then sends. What a poll takes from the
// messages for its frame is written with the poll.
void ZORDLL_CALL ZORRecorder::FollowStep(void* recorder, int step,
                                         const CKBTransition* transition) {
    ZORRecorder& self = *static_cast<ZORRecorder*>(recorder);
    if (step == CKB_FOLLOW_FRAME) {
        const CKBFrame& frame = *reinterpret_cast<const CKBFrame*>(transition);
        return self.FollowFrame(frame.flags, frame.cursor);
    }
    int turn = 0;
    if (step == CKB_FOLLOW_TAKEN_TURN || step == CKB_FOLLOW_REFRESHED_TURN) {
        turn = reinterpret_cast<const CKBFollowedTurn*>(transition)->turn;
        step = step == CKB_FOLLOW_TAKEN_TURN ? CKB_FOLLOW_TAKEN : CKB_FOLLOW_REFRESHED;
    }
    if (step == CKB_FOLLOW_ENDED)
        self.EndMode();
    else if (transition)
        self.WriteTransition(*transition, turn);
    self.m_refreshed = self.m_refreshed || step == CKB_FOLLOW_REFRESHED;
    self.m_inTransitionStep = step == CKB_FOLLOW_TAKEN;
    self.m_stepTime = transition ? transition->time : 0;
}

// The mode ended. Before the poll's DealMouse refreshed the manager, the replay ends it there
// too; after that (the host ended it, or destroyed the window, before Record) it ends it
// after the poll, which DealMouse made in the mode.
void ZORRecorder::EndMode() {
    if (!IsOpen())
        return;
    m_endPending = m_refreshed;
    if (m_endPending)
        return;
    if (char* at = Reserve(16)) {
        Text out(at);
        WriteEndOfMode(out);
        zordll::commitText(m_file, out.length());
    }
}

// "endmode": the manager left the message-fed mode, and its buttons follow the virtual keys.
// The replay's manager forgets the extra buttons and the frame made from the messages with it,
// as the live one does.
void ZORRecorder::WriteEndOfMode(Text& out) {
    out << "endmode\n";
    m_endPending = false;
    m_extraButtons = kSettingUnknown;
    m_keySettings = 0;
    m_frameSetting = m_frameSaid = 0;
}

// "keyevents on|off" and "textinput on|off" for each of the replay's key settings that is not
// `settings`. The replay keeps a recorded key event only while its setting is on.
void ZORRecorder::WriteKeySettings(Text& out, unsigned char settings) {
    const struct {
        unsigned char bit;
        const char* on;
        const char* off;
    } kSettings[] = {{kKeyEventsOn, "keyevents on\n", "keyevents off\n"},
                     {kTextOn, "textinput on\n", "textinput off\n"}};
    for (const auto& setting : kSettings)
        if ((settings ^ m_keySettings) & setting.bit)
            out << ((settings & setting.bit) ? setting.on : setting.off);
    m_keySettings = settings;
}

// One key event or character the poll takes, after the end of the mode before it, the setting
// that has the replay keep it and the modifier keys as they were at it: "keymsg down|up|repeat
// SCAN VK TIME" or "char CODEPOINT TIME".
void ZORRecorder::WriteKeyEvent(const CKBKeyEvent& event) {
    static const char* const kKinds[] = {"down", "up", "repeat"};
    const bool character = event.kind == CKB_KEY_CHAR;
    if (!IsOpen() || (!character && (event.kind < CKB_KEY_DOWN || event.kind > CKB_KEY_REPEAT)))
        return;
    char* at = Reserve(kMaxKeyEventText);
    if (!at)
        return;
    Text out(at);
    if (m_endPending)
        WriteEndOfMode(out);
    WriteKeySettings(
        out, static_cast<unsigned char>(m_keySettings | (character ? kTextOn : kKeyEventsOn)));
    WriteModifierKeys(out, event.modifiers);
    if (character) {
        out << "char ";
        out.codePoint(event.codePoint);
    } else {
        out << "keymsg " << kKinds[event.kind - CKB_KEY_DOWN] << " ";
        out.hex(event.scanCode) << " ";
        out.hex(event.virtualKey);
    }
    out << " " << static_cast<unsigned long>(event.time) << "\n";
    zordll::commitText(m_file, out.length());
}

// A DealMouse found what its poll takes from the messages. Turned on, the setting is written
// at once, before the poll's transitions, so that the replay's manager keeps the vertical
// turns among them; turned off, with the poll (WriteFrame), after them.
void ZORRecorder::FollowFrame(unsigned flags, POINT cursor) {
    if (!IsOpen())
        return;
    m_frameFlags = static_cast<unsigned char>(flags);
    m_frameCursor = cursor;
    if (!(flags & CKB_FRAME_ON) || m_frameSetting)
        return;
    if (char* at = Reserve(32)) {
        Text out(at);
        out << "framefrommessages on\n";
        zordll::commitText(m_file, out.length());
        m_frameSetting = 1;
        m_frameSaid = 0;
    }
}

// Of a poll made from the messages, where it took the cursor from, when the replay's window
// was told otherwise: "mousemove X Y" or "mouseleave"; after the poll that finds the setting
// off, "framefrommessages off".
void ZORRecorder::WriteFrame(Text& out) {
    const unsigned char flags = m_frameFlags;
    m_frameFlags = 0;
    if (!(flags & CKB_FRAME_ON)) {
        if (m_frameSetting)
            out << "framefrommessages off\n";
        m_frameSetting = m_frameSaid = 0;
        return;
    }
    if (!(flags & CKB_FRAME_NO_WHEEL))
        return; // the poll that found the setting on, made as without it
    if (!(flags & CKB_FRAME_CURSOR)) {
        if (m_frameSaid != 2)
            out << "mouseleave\n";
        m_frameSaid = 2;
        return;
    }
    if (m_frameSaid == 1 && m_frameMove.x == m_frameCursor.x && m_frameMove.y == m_frameCursor.y)
        return;
    out << "mousemove " << static_cast<long>(m_frameCursor.x) << " "
        << static_cast<long>(m_frameCursor.y) << "\n";
    m_frameMove = m_frameCursor;
    m_frameSaid = 1;
}

// "extrabuttons on" or "extrabuttons off" when the manager's setting is not the one the
// replay has: after an "endmode" the replay's own choice is not known, so it is always said.
void ZORRecorder::WriteExtraButtons(Text& out) {
    const unsigned char now = m_keys->ExtraButtons() ? 1 : 0;
    if (now == m_extraButtons)
        return;
    out << (now ? "extrabuttons on\n" : "extrabuttons off\n");
    m_extraButtons = now;
}

namespace {

struct ButtonName {
    unsigned char bit;
    const char* name;
};

constexpr ButtonName kButtonNames[] = {{CKB_LBUTTON, "lbutton"},
                                       {CKB_RBUTTON, "rbutton"},
                                       {CKB_MBUTTON, "mbutton"},
                                       {CKB_XBUTTON1, "xbutton1"},
                                       {CKB_XBUTTON2, "xbutton2"}};

bool severalBits(unsigned char bits) {
    return (bits & (bits - 1)) != 0;
}

// The signed 16-bit word of a coordinate, as a message packs it.
LONG word16(LONG value) {
    const auto word = static_cast<LONG>(static_cast<unsigned long>(value) & 0xFFFF);
    return word >= 0x8000 ? word - 0x10000 : word;
}

// A turn within what one message carries: the turn itself, or the nearest such.
int word16Clamped(int value) {
    return value > 32767 ? 32767 : value < -32768 ? -32768 : value;
}

} // namespace

// One transition, as the window's messages that bring it, after the extra-buttons setting
// and the modifier keys as they are at it: "vwheel DELTA X Y TIME" and "hwheel DELTA X Y
// TIME" for the turns of the vertical and of the horizontal wheel, "lose X Y TIME" for a loss
// of the input (which releases every button held), "release BUTTON X Y TIME" for each other
// button released and "press BUTTON X Y TIME" for each pressed. Only a transition merged past
// the bound can need more than one line; the replay's queue, as full as the live one, merges
// them back into one.
void ZORRecorder::WriteTransition(const CKBTransition& transition, int vertical) {
    if (!IsOpen())
        return;
    char* at = Reserve(kMaxTransitionText);
    if (!at)
        return;
    Text out(at);
    if (m_endPending)
        WriteEndOfMode(out);
    WriteExtraButtons(out);
    WriteModifierKeys(out, transition.modifiers);
    // A turn and a loss have the 16-bit positions of their messages.
    const POINT packed = {word16(transition.pt.x), word16(transition.pt.y)};
    const bool packable = packed.x == transition.pt.x && packed.y == transition.pt.y;
    int turns[2] = {vertical, transition.hwheel};
    const char* const verbs[2] = {"vwheel", "hwheel"};
    for (int wheel = 0; wheel < 2; ++wheel) {
        if (turns[wheel] == word16Clamped(turns[wheel]))
            continue;
        zordll::commitText(m_file, out.length());
        turns[wheel] = WriteWholeTurns(verbs[wheel], turns[wheel], packed, transition.time);
        at = Reserve(kMaxTransitionText);
        if (!at)
            return;
        out = Text(at);
    }
    const auto writeStamp = [&](POINT pt) {
        out << " " << static_cast<long>(pt.x) << " " << static_cast<long>(pt.y) << " "
            << static_cast<unsigned long>(transition.time) << "\n";
    };
    for (int wheel = 0; wheel < 2; ++wheel)
        if (turns[wheel] != 0) {
            out << verbs[wheel] << " " << static_cast<long>(turns[wheel]);
            writeStamp(packed);
        }
    const bool lost = severalBits(transition.released) && !transition.buttons && packable;
    if (lost) {
        out << "lose";
        writeStamp(packed);
    }
    for (const ButtonName& button : kButtonNames)
        if ((transition.released & button.bit) && !lost) {
            out << "release " << button.name;
            writeStamp(transition.pt);
        }
    for (const ButtonName& button : kButtonNames)
        if (transition.pressed & button.bit) {
            out << "press " << button.name;
            writeStamp(transition.pt);
        }
    zordll::commitText(m_file, out.length());
}

// A turn summed past the bound beyond what one message carries: whole turns of one message
// each, a line of its own reservation (there may be many), which the replay's queue, as full
// as the live one, adds up again. Returns the turn left, which one message carries.
int ZORRecorder::WriteWholeTurns(const char* verb, int turn, POINT at, DWORD time) {
    while (turn != word16Clamped(turn)) {
        const int whole = turn > 0 ? 32767 : -32768;
        char* line = Reserve(kMaxTransitionText);
        if (!line)
            return 0;
        Text out(line);
        out << verb << " " << static_cast<long>(whole) << " " << static_cast<long>(at.x) << " "
            << static_cast<long>(at.y) << " " << static_cast<unsigned long>(time) << "\n";
        zordll::commitText(m_file, out.length());
        turn -= whole;
    }
    return turn;
}

bool ZORRecorder::Record() {
    if (!IsOpen())
        return false;
    if (!m_following && m_keys)
        Follow();
    char* at = Reserve(kMaxPollText);
    if (!at)
        return false;
    Text out(at);
    PrefetchPoll(at);
    WriteTick(out, PollTick());
    WriteCursor(out);
    WriteVirtualKeys(out);
    WriteScanCodes(out);
    // A poll made from the messages, and the one after it, send no DirectInput turn.
    ZORMousePos mouse;
    m_device->GetMousePos(&mouse);
    if (mouse.z != 0 && !(m_frameFlags & CKB_FRAME_NO_WHEEL))
        out << "wheel " << static_cast<long>(mouse.z) << "\n";
    if (m_keys)
        WriteFrame(out);
    out << "poll\n";
    // The changes since DealMouse, after the poll: its transitions were taken before them.
    if (m_endPending)
        WriteEndOfMode(out);
    if (m_keys) {
        WriteExtraButtons(out);
        WriteKeySettings(out, static_cast<unsigned char>((m_keys->KeyEvents() ? kKeyEventsOn : 0) |
                                                         (m_keys->TextInput() ? kTextOn : 0)));
    }
    m_refreshed = false;
    zordll::commitText(m_file, out.length());
    ++m_polls;
    return m_error == 0;
}

// Record runs right after the frame's platform calls, with most of what it reads and writes
// out of the caches and its pages out of the TLB. Asking for all of it at once lets those
// misses overlap, and with the tick count's platform call, instead of coming one by one.
void ZORRecorder::PrefetchPoll(const char* at) const {
    constexpr size_t kLine = 64;
    prefetchForWrite(at);
    prefetch(m_deviceCursor);
    for (size_t offset = 0; offset < 256; offset += kLine)
        prefetch(m_deviceScanCodes + offset);
    // The fields of a poll, up to the end of the virtual-key bytes.
    const char* const end = reinterpret_cast<const char*>(m_virtualKeys + sizeof m_virtualKeys);
    for (const char* line = reinterpret_cast<const char*>(this); line < end; line += kLine)
        prefetch(line);
}

bool ZORRecorder::Close() {
    if (m_following)
        CKBFollowManager(m_keys, 0, this);
    m_following = false;
    m_keys = 0;
    if (!IsOpen())
        return m_error == 0;
    Fail(zordll::closeMappedFile(m_file));
    return m_error == 0;
}

// Where `size` bytes of text can be written; null, with the failure kept, when nowhere.
char* ZORRecorder::Reserve(size_t size) {
    int error = 0;
    char* at = zordll::reserveText(m_file, size, error);
    if (!at)
        Fail(error);
    return at;
}

// Keeps the first failure since Open.
void ZORRecorder::Fail(int error) {
    if (m_error == 0)
        m_error = error;
}

// The first poll sets the tick count; later ones advance it, wrapping like the real one.
void ZORRecorder::WriteTick(Text& out, DWORD tick) {
    if (!m_started)
        out << "tick " << static_cast<unsigned long>(tick) << "\n";
    else if (tick != m_tick)
        out << "wait " << static_cast<unsigned long>(DWORD(tick - m_tick)) << "\n";
    m_started = true;
    m_tick = tick;
}

void ZORRecorder::WriteCursor(Text& out) {
    const POINT cursor = *m_deviceCursor;
    if (cursor.x == m_cursor.x && cursor.y == m_cursor.y)
        return;
    out << "cursor " << static_cast<long>(cursor.x) << " " << static_cast<long>(cursor.y) << "\n";
    m_cursor = cursor;
}

// The down bits of Shift, Ctrl and Alt as a transition's message found them, so that the
// replay's keyboard manager finds them so too.
void ZORRecorder::WriteModifierKeys(Text& out, unsigned char modifiers) {
    const struct {
        int vk;
        unsigned char bit;
    } keys[] = {{VK_SHIFT, CKB_SHIFT}, {VK_CONTROL, CKB_CONTROL}, {VK_MENU, CKB_ALT}};
    for (const auto& key : keys) {
        const unsigned char written = m_virtualKeys[key.vk];
        const auto byte =
            static_cast<unsigned char>((written & 0x7F) | ((modifiers & key.bit) ? 0x80 : 0));
        if (byte != written)
            WriteVirtualKey(out, key.vk, byte);
    }
}

// One virtual key's byte, exactly; "down" and "up" where a byte says just that.
void ZORRecorder::WriteVirtualKey(Text& out, int vk, unsigned char byte) {
    if (byte == 0x80 || byte == 0) {
        out << (byte ? "down " : "up ");
        out.hex(static_cast<unsigned char>(vk)) << "\n";
    } else {
        out << "vk ";
        out.hex(static_cast<unsigned char>(vk)) << " ";
        out.hex(byte) << "\n";
    }
    m_virtualKeys[vk] = byte;
}

// The exact bytes, toggle bits included.
void ZORRecorder::WriteVirtualKeys(Text& out) {
    const unsigned char* keys = m_keyArray;
    if (!differ(keys, m_virtualKeys, sizeof m_virtualKeys))
        return;
    for (int vk = 1; vk < 256; ++vk) {
        if (keys[vk] != m_virtualKeys[vk])
            WriteVirtualKey(out, vk, keys[vk]);
    }
    memcpy(m_virtualKeys, keys, sizeof m_virtualKeys);
}

// A scan code is down when its byte has bit 0x80 set.
void ZORRecorder::WriteScanCodes(Text& out) {
    unsigned char down[32];
    downBits(m_deviceScanCodes, down);
    if (!differ(down, m_scanDown, sizeof down))
        return;
    for (int code = 1; code < 256; ++code) {
        if (isDown(down, code) == isDown(m_scanDown, code))
            continue;
        out << (isDown(down, code) ? "key down " : "key up ");
        out.hex(static_cast<unsigned char>(code)) << "\n";
    }
    memcpy(m_scanDown, down, sizeof down);
}
