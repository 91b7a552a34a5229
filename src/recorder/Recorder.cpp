#include <ZORDll/ZORRecorder.h>

#include <TalUtil/KBManager.h>

#include <errno.h>
#include <string.h>

ZORRecorder::ZORRecorder(ZORInputSink* hostSink)
    : m_sink(*this), m_hostSink(hostSink), m_device(0), m_keys(0), m_file(0), m_doubleClickTime(0),
      m_started(false), m_tick(0), m_polls(0), m_events(0), m_error(0) {
    m_cursor.x = m_cursor.y = 0;
    memset(m_virtualKeys, 0, sizeof m_virtualKeys);
    memset(m_scanDown, 0, sizeof m_scanDown);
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
    m_file = fopen(path, "wb");
    if (!m_file) {
        m_error = errno ? errno : EIO;
        return false;
    }
    m_device = device;
    m_keys = keys;
    m_doubleClickTime = ::GetDoubleClickTime();
    m_started = false;
    m_cursor.x = m_cursor.y = 0;
    memset(m_virtualKeys, 0, sizeof m_virtualKeys);
    memset(m_scanDown, 0, sizeof m_scanDown);
    memset(&m_left, 0, sizeof m_left);
    memset(&m_right, 0, sizeof m_right);
    m_polls = m_events = 0;
    if (fprintf(m_file,
                "# Recorded with ZORDll's recorder. Replay with:\n"
                "#   zorreplay --precision %d --double-click %lu FILE\n",
                device->GetMousePrecision(), static_cast<unsigned long>(m_doubleClickTime)) < 0)
        Fail();
    return m_error == 0;
}

bool ZORRecorder::Record() {
    if (!m_file)
        return false;
    WriteTick(PollTick());
    WriteCursor(*m_device->GetCursorPos());
    WriteVirtualKeys(m_keys ? m_keys->KeyState() : m_virtualKeys);
    WriteScanCodes(m_device->GetKeyStatePtr());
    ZORMousePos mouse;
    m_device->GetMousePos(&mouse);
    if (mouse.z != 0)
        fprintf(m_file, "wheel %ld\n", static_cast<long>(mouse.z));
    fputs("poll\n", m_file);
    // Flushed at every poll, so that a recording made for a bug report survives a crash.
    if (fflush(m_file) != 0 || ferror(m_file))
        Fail();
    ++m_polls;
    return m_error == 0;
}

bool ZORRecorder::Close() {
    if (!m_file)
        return m_error == 0;
    if (ferror(m_file))
        Fail();
    if (fclose(m_file) != 0 && m_error == 0)
        m_error = errno ? errno : EIO;
    m_file = 0;
    return m_error == 0;
}

void ZORRecorder::Fail() {
    if (m_error == 0)
        m_error = errno ? errno : EIO;
}

// The first poll sets the tick count; later ones advance it, wrapping like the real one.
void ZORRecorder::WriteTick(DWORD tick) {
    if (!m_started)
        fprintf(m_file, "tick %lu\n", static_cast<unsigned long>(tick));
    else if (tick != m_tick)
        fprintf(m_file, "wait %lu\n", static_cast<unsigned long>(DWORD(tick - m_tick)));
    m_started = true;
    m_tick = tick;
}

void ZORRecorder::WriteCursor(const POINT& cursor) {
    if (cursor.x == m_cursor.x && cursor.y == m_cursor.y)
        return;
    fprintf(m_file, "cursor %ld %ld\n", static_cast<long>(cursor.x), static_cast<long>(cursor.y));
    m_cursor = cursor;
}

// The exact bytes, toggle bits included; "down" and "up" where a byte says just that.
void ZORRecorder::WriteVirtualKeys(const unsigned char* keys) {
    for (int vk = 1; vk < 256; ++vk) {
        if (keys[vk] == m_virtualKeys[vk])
            continue;
        if (keys[vk] == 0x80 || keys[vk] == 0)
            fprintf(m_file, "%s 0x%02X\n", keys[vk] ? "down" : "up", vk);
        else
            fprintf(m_file, "vk 0x%02X 0x%02X\n", vk, keys[vk]);
        m_virtualKeys[vk] = keys[vk];
    }
}

void ZORRecorder::WriteScanCodes(const char* state) {
    for (int code = 1; code < 256; ++code) {
        const bool down = (state[code] & 0x80) != 0;
        if (down == m_scanDown[code])
            continue;
        fprintf(m_file, "key %s 0x%02X\n", down ? "down" : "up", code);
        m_scanDown[code] = down;
    }
}
