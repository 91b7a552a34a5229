/*
 * Writes a session as text, mostly as differences between polls. After open has written the
 * header, each record call compares the tick, cursor and keys with the copies kept from earlier
 * calls, writes what differs, updates the copies and ends the group with a "poll" line. Without an
 * open file record does nothing.
 */
#include "Recorder.h"

namespace winhost {

Recorder::~Recorder() {
    if (m_file)
        fclose(m_file);
}

bool Recorder::open(const char* path, int precision, unsigned int doubleClickTime) {
    m_file = fopen(path, "wb");
    if (!m_file)
        return false;
    fprintf(m_file,
            "# Recorded by zor_testhost. Replay with:\n"
            "#   zorreplay --precision %d --double-click %u FILE\n",
            precision, doubleClickTime);
    return true;
}

void Recorder::record(const ZORInputDevice& device, const CKBManager& keys, DWORD tick) {
    if (!m_file)
        return;
    recordTick(tick);
    recordCursor(*device.GetCursorPos());
    recordVirtualKeys(keys.KeyState());
    recordScanCodes(device.GetKeyStatePtr());
    // The wheel is not compared with an earlier value: any nonzero z is written at each poll.
    const LONG wheel = device.GetMousePos(nullptr)->z;
    if (wheel != 0)
        fprintf(m_file, "wheel %ld\n", static_cast<long>(wheel));
    fputs("poll\n", m_file);
    fflush(m_file);
}

// The first poll sets the tick count; later ones advance it, wrapping like the real one.
void Recorder::recordTick(DWORD tick) {
    // Unsigned subtraction keeps the wait right across the wrap: from 0xFFFFFFF0 to 0x10 it writes
    // "wait 32".
    if (!m_started)
        fprintf(m_file, "tick %lu\n", static_cast<unsigned long>(tick));
    else if (tick != m_tick)
        fprintf(m_file, "wait %lu\n", static_cast<unsigned long>(DWORD(tick - m_tick)));
    m_started = true;
    m_tick = tick;
}

void Recorder::recordCursor(const POINT& cursor) {
    if (cursor.x == m_cursor.x && cursor.y == m_cursor.y)
        return;
    fprintf(m_file, "cursor %ld %ld\n", static_cast<long>(cursor.x), static_cast<long>(cursor.y));
    m_cursor = cursor;
}

void Recorder::recordVirtualKeys(const unsigned char* keys) {
    for (int vk = 1; vk < 256; ++vk) {
        // The whole byte counts here, so a change in the low bits is written too; recordScanCodes
        // looks at 0x80 alone.
        if (keys[vk] == m_virtualKeys[vk])
            continue;
        fprintf(m_file, "vk 0x%02X 0x%02X\n", vk, keys[vk]);
        m_virtualKeys[vk] = keys[vk];
    }
}

void Recorder::recordScanCodes(const char* state) {
    for (int code = 1; code < 256; ++code) {
        const bool down = (state[code] & 0x80) != 0;
        if (down == m_scanDown[code])
            continue;
        fprintf(m_file, "key %s 0x%02X\n", down ? "down" : "up", code);
        m_scanDown[code] = down;
    }
}

} // namespace winhost
