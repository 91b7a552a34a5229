// Records what the input module read at each poll, in the session format zorreplay replays
// (docs/session-format.md): the cursor, the keyboard manager's virtual-key bytes, the wheel,
// the keyboard's scan codes and the tick count. Only what changed since the previous poll is
// written, then "poll".
#pragma once

#include <ZORDll/ZORInput.h>

#include <TalUtil/KBManager.h>

#include <stdio.h>

namespace winhost {

class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Starts a recording; false when the file cannot be written.
    bool open(const char* path, int precision, unsigned int doubleClickTime);
    // Writes one poll from what the device and the keyboard manager hold after it.
    void record(const ZORInputDevice& device, const CKBManager& keys, DWORD tick);

private:
    void recordCursor(const POINT& cursor);
    void recordVirtualKeys(const unsigned char* keys);
    void recordScanCodes(const char* state);
    void recordTick(DWORD tick);

    FILE* m_file = nullptr;
    bool m_started = false;
    POINT m_cursor = {0, 0};
    unsigned char m_virtualKeys[256] = {};
    bool m_scanDown[256] = {};
    DWORD m_tick = 0;
};

} // namespace winhost
