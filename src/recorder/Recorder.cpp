#include <ZORDll/ZORRecorder.h>

#include "MappedFile.h"

#include <TalUtil/KBManager.h>

#include <errno.h>
#include <string.h>

namespace {

// The longest poll: a tick, a cursor, every virtual key and every scan code changed, a wheel
// turn and the poll itself.
constexpr size_t kMaxPollText = 16 + 31 + 255 * 13 + 255 * 14 + 18 + 5;
constexpr size_t kMaxHeaderText = 128;
static_assert(kMaxPollText <= zordll::kMaxReserve, "a poll fits one reservation");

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

private:
    char* m_start;
    volatile char* m_next;
};

ZORRecorder::ZORRecorder(ZORInputSink* hostSink)
    : m_sink(*this), m_hostSink(hostSink), m_device(0), m_keys(0), m_file(), m_doubleClickTime(0),
      m_started(false), m_tick(0), m_polls(0), m_events(0), m_error(0) {
    m_cursor.x = m_cursor.y = 0;
    memset(m_virtualKeys, 0, sizeof m_virtualKeys);
    memset(m_scanState, 0, sizeof m_scanState);
    memset(&m_left, 0, sizeof m_left);
    memset(&m_right, 0, sizeof m_right);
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
    m_device = device;
    m_keys = keys;
    m_doubleClickTime = ::GetDoubleClickTime();
    m_started = false;
    m_cursor.x = m_cursor.y = 0;
    memset(m_virtualKeys, 0, sizeof m_virtualKeys);
    memset(m_scanState, 0, sizeof m_scanState);
    memset(&m_left, 0, sizeof m_left);
    memset(&m_right, 0, sizeof m_right);
    m_polls = m_events = 0;
    int error = 0;
    char* at = zordll::reserveText(m_file, kMaxHeaderText, error);
    if (!at) {
        Fail(error);
        return false;
    }
    Text out(at);
    out << "# Recorded with ZORDll's recorder. Replay with:\n"
        << "#   zorreplay --precision " << static_cast<long>(device->GetMousePrecision())
        << " --double-click " << static_cast<unsigned long>(m_doubleClickTime) << " FILE\n";
    zordll::commitText(m_file, out.length());
    return true;
}

bool ZORRecorder::Record() {
    if (!IsOpen())
        return false;
    int error = 0;
    char* at = zordll::reserveText(m_file, kMaxPollText, error);
    if (!at) {
        Fail(error);
        return false;
    }
    Text out(at);
    WriteTick(out, PollTick());
    WriteCursor(out, *m_device->GetCursorPos());
    WriteVirtualKeys(out, m_keys ? m_keys->KeyState() : m_virtualKeys);
    WriteScanCodes(out, m_device->GetKeyStatePtr());
    ZORMousePos mouse;
    m_device->GetMousePos(&mouse);
    if (mouse.z != 0)
        out << "wheel " << static_cast<long>(mouse.z) << "\n";
    out << "poll\n";
    zordll::commitText(m_file, out.length());
    ++m_polls;
    return m_error == 0;
}

bool ZORRecorder::Close() {
    if (!IsOpen())
        return m_error == 0;
    Fail(zordll::closeMappedFile(m_file));
    return m_error == 0;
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

void ZORRecorder::WriteCursor(Text& out, const POINT& cursor) {
    if (cursor.x == m_cursor.x && cursor.y == m_cursor.y)
        return;
    out << "cursor " << static_cast<long>(cursor.x) << " " << static_cast<long>(cursor.y) << "\n";
    m_cursor = cursor;
}

// The exact bytes, toggle bits included; "down" and "up" where a byte says just that.
void ZORRecorder::WriteVirtualKeys(Text& out, const unsigned char* keys) {
    if (memcmp(keys + 1, m_virtualKeys + 1, 255) == 0)
        return;
    for (int vk = 1; vk < 256; ++vk) {
        const unsigned char byte = keys[vk];
        if (byte == m_virtualKeys[vk])
            continue;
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
}

// A scan code is down when its byte has bit 0x80 set.
void ZORRecorder::WriteScanCodes(Text& out, const char* state) {
    if (memcmp(state + 1, m_scanState + 1, 255) == 0)
        return;
    for (int code = 1; code < 256; ++code) {
        const bool down = (state[code] & 0x80) != 0;
        if (down != ((m_scanState[code] & 0x80) != 0)) {
            out << (down ? "key down " : "key up ");
            out.hex(static_cast<unsigned char>(code)) << "\n";
        }
        m_scanState[code] = state[code];
    }
}
