// The Win32 services and the DirectInput entry point of the simulated platform.
#include "SimRoot.h"

#include <algorithm>

using namespace zorsim;
using namespace zorsim::detail;

const GUID IID_IDirectInput8A = {
    0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID GUID_SysKeyboard = {
    0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {
    0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// Properties are small integers in DirectInput; the simulation gives the one it knows a GUID.
const GUID DIPROP_AXISMODE = {2, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// 256 one-byte keys; X, Y, Z and eight buttons in 20 bytes. Both declare relative axes.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 16, DIDF_RELAXIS, 256, 256};
// The 20 bytes are three 4-byte axes and eight one-byte buttons (12 + 8), and the 11 objects are
// the same 3 + 8.
const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIDATAFORMAT), 16, DIDF_RELAXIS, 20, 11};

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* out,
                           LPUNKNOWN outer) {
    // The order of the checks decides which error a call with several bad arguments gets: a null
    // `out` comes first, then the instance, the version, the interface and the outer object.
    return perform(Op::DirectInput8Create, Target::Root, version, 0, [&]() -> HRESULT {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // `*out` is already null here, so a check that fails from now on leaves the caller a null
        // pointer and not a stale one.
        if (!instance)
            return DIERR_INVALIDPARAM;
        // An older version than DirectInput 8 is an unsupported prerelease one to dinput8; a
        // newer one needs a newer DirectInput.
        if (version < DIRECTINPUT_VERSION)
            return DIERR_BETADIRECTINPUTVERSION;
        if (version > DIRECTINPUT_VERSION)
            return DIERR_OLDDIRECTINPUTVERSION;
        if (iid != IID_IDirectInput8A)
            return DIERR_NOINTERFACE;
        // Aggregation is refused: the new root cannot become part of an outer COM object.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        *out = static_cast<IDirectInput8A*>(adopt<SimRoot>());
        return DI_OK;
    });
}

// The BOOL travels through perform as an HRESULT, TRUE as 1 and FALSE as 0. Only 0 turns back into
// FALSE, so any other result, even an error code, reads as TRUE.
BOOL GetCursorPos(POINT* point) {
    const HRESULT ok = perform(Op::GetCursorPos, Target::System, 0, 0, [&]() -> HRESULT {
        if (!point)
            return FALSE;
        *point = state().desktop.cursor;
        return TRUE;
    });
    return ok != 0;
}

// Copies the whole virtual-key table, so `keys` must have room for all of it; Win32 callers pass
// 256 bytes. The keys set by setScanKey live in another table and do not show here.
BOOL GetKeyboardState(BYTE* keys) {
    const HRESULT ok = perform(Op::GetKeyboardState, Target::System, 0, 0, [&]() -> HRESULT {
        if (!keys)
            return FALSE;
        const auto& vk = state().desktop.virtualKeys;
        std::copy(vk.begin(), vk.end(), keys);
        return TRUE;
    });
    return ok != 0;
}

// A key outside 0 to 255 reads as up and untoggled instead of indexing past the table.
SHORT GetKeyState(int vk) {
    const BYTE key =
        vk >= 0 && vk < 256 ? state().desktop.virtualKeys[static_cast<std::size_t>(vk)] : 0;
    const SHORT toggle = key & 0x01;
    // Bit 7 of the stored byte becomes the sign bit of the SHORT, and bit 0 stays the toggle: 0x81
    // gives -32767, 0x80 gives -32768 and 0x01 gives 1.
    const SHORT value = (key & 0x80) ? static_cast<SHORT>(INT16_MIN | toggle) : toggle;
    log(Op::GetKeyState, Target::System, static_cast<std::uintptr_t>(vk), 0, value);
    return value;
}

// The previous holder is read before moveCapture replaces it. The call is logged first too,
// because moveCapture may run the window procedure, whose own calls then follow this one in the
// log. A null or unknown window leaves the capture where it was.
HWND SetCapture(HWND window) {
    const HWND previous = state().desktop.capture;
    log(Op::SetCapture, Target::System, reinterpret_cast<std::uintptr_t>(window), 0, S_OK);
    if (state().desktop.isWindow(window))
        moveCapture(window);
    return previous;
}

// Succeeds even when no window has the capture. A window that had it gets WM_CAPTURECHANGED with a
// zero lParam through moveCapture.
BOOL ReleaseCapture() {
    log(Op::ReleaseCapture, Target::System, 0, 0, TRUE);
    moveCapture(nullptr);
    return TRUE;
}

HWND GetCapture() {
    const HWND window = state().desktop.capture;
    log(Op::GetCapture, Target::System, 0, 0, S_OK);
    return window;
}

UINT GetDoubleClickTime() {
    const UINT time = state().desktop.doubleClickTime;
    log(Op::GetDoubleClickTime, Target::System, 0, 0, ZorHResult(time));
    return time;
}

// While stepped reads remain, the clock moves before it is read. With ticks at 100 and
// advanceTicksOnRead(5, 2), three reads give 105, 110 and 110.
DWORD GetTickCount() {
    Desktop& desktop = state().desktop;
    if (desktop.tickStepReads > 0) {
        --desktop.tickStepReads;
        desktop.ticks += desktop.tickStep;
    }
    const DWORD ticks = desktop.ticks;
    log(Op::GetTickCount, Target::System, 0, 0, ZorHResult(ticks));
    return ticks;
}

// Adds the window's client origin to the point in place: with the origin at (100, 50), (10, 20)
// becomes (110, 70). A null point or an unknown window gives FALSE and changes nothing.
BOOL ClientToScreen(HWND window, POINT* point) {
    const HRESULT ok = perform(Op::ClientToScreen, Target::System,
                               reinterpret_cast<std::uintptr_t>(window), 0, [&]() -> HRESULT {
                                   if (!point || !state().desktop.isWindow(window))
                                       return FALSE;
                                   point->x += window->clientOrigin.x;
                                   point->y += window->clientOrigin.y;
                                   return TRUE;
                               });
    return ok != 0;
}

// Inside sendMessage this is the message's own stamp; outside it is the current tick count, read
// directly, so it uses up none of the stepped reads of GetTickCount.
LONG GetMessageTime() {
    const Desktop& desktop = state().desktop;
    const DWORD time = desktop.inMessage ? desktop.messageTime : desktop.ticks;
    log(Op::GetMessageTime, Target::System, 0, 0, ZorHResult(time));
    return ZorHResult(time);
}

// x in the low word, y in the high word, each truncated to 16 bits as Windows packs them.
DWORD GetMessagePos() {
    const Desktop& desktop = state().desktop;
    const POINT pos = desktop.inMessage ? desktop.messagePos : desktop.cursor;
    // The mask on x keeps the sign bits of a negative x out of the high word: x = -1, y = 2 packs
    // to 0x0002FFFF.
    const DWORD packed =
        (static_cast<DWORD>(pos.y) & 0xFFFFu) << 16 | (static_cast<DWORD>(pos.x) & 0xFFFFu);
    log(Op::GetMessagePos, Target::System, 0, 0, ZorHResult(packed));
    return packed;
}

namespace {

// One row of the table below. Scan codes repeat (VK_LEFT and 0x64 both have 0x4B), so the table
// can only be searched by virtual key.
struct VirtualScan {
    BYTE vk, scan;
};

// A US keyboard's scan codes, as MapVirtualKeyA's MAPVK_VK_TO_VSC gives them: without the
// prefix of the extended keys, so the arrows have the numeric keypad's codes.
constexpr VirtualScan kUsScanCodes[] = {
    {VK_BACK, 0x0E},     {VK_TAB, 0x0F},    {VK_RETURN, 0x1C},   {VK_SHIFT, 0x2A},
    {VK_CONTROL, 0x1D},  {VK_MENU, 0x38},   {VK_PAUSE, 0x45},    {0x14, 0x3A},
    {VK_ESCAPE, 0x01},   {VK_SPACE, 0x39},  {VK_PRIOR, 0x49},    {VK_NEXT, 0x51},
    {VK_END, 0x4F},      {VK_HOME, 0x47},   {VK_LEFT, 0x4B},     {VK_UP, 0x48},
    {VK_RIGHT, 0x4D},    {VK_DOWN, 0x50},   {VK_SNAPSHOT, 0x54}, {VK_INSERT, 0x52},
    {VK_DELETE, 0x53},   {'0', 0x0B},       {'1', 0x02},         {'2', 0x03},
    {'3', 0x04},         {'4', 0x05},       {'5', 0x06},         {'6', 0x07},
    {'7', 0x08},         {'8', 0x09},       {'9', 0x0A},         {'A', 0x1E},
    {'B', 0x30},         {'C', 0x2E},       {'D', 0x20},         {'E', 0x12},
    {'F', 0x21},         {'G', 0x22},       {'H', 0x23},         {'I', 0x17},
    {'J', 0x24},         {'K', 0x25},       {'L', 0x26},         {'M', 0x32},
    {'N', 0x31},         {'O', 0x18},       {'P', 0x19},         {'Q', 0x10},
    {'R', 0x13},         {'S', 0x1F},       {'T', 0x14},         {'U', 0x16},
    {'V', 0x2F},         {'W', 0x11},       {'X', 0x2D},         {'Y', 0x15},
    {'Z', 0x2C},         {VK_LWIN, 0x5B},   {VK_RWIN, 0x5C},     {VK_APPS, 0x5D},
    {0x60, 0x52},        {0x61, 0x4F},      {0x62, 0x50},        {0x63, 0x51},
    {0x64, 0x4B},        {0x65, 0x4C},      {0x66, 0x4D},        {0x67, 0x47},
    {0x68, 0x48},        {0x69, 0x49},      {0x6A, 0x37},        {0x6B, 0x4E},
    {0x6D, 0x4A},        {0x6E, 0x53},      {VK_DIVIDE, 0x35},   {0x70, 0x3B},
    {0x71, 0x3C},        {0x72, 0x3D},      {0x73, 0x3E},        {0x74, 0x3F},
    {0x75, 0x40},        {0x76, 0x41},      {0x77, 0x42},        {0x78, 0x43},
    {0x79, 0x44},        {0x7A, 0x57},      {0x7B, 0x58},        {VK_NUMLOCK, 0x45},
    {0x91, 0x46},        {VK_LSHIFT, 0x2A}, {VK_RSHIFT, 0x36},   {VK_LCONTROL, 0x1D},
    {VK_RCONTROL, 0x1D}, {VK_LMENU, 0x38},  {VK_RMENU, 0x38},    {0xBA, 0x27},
    {0xBB, 0x0D},        {0xBC, 0x33},      {0xBD, 0x0C},        {0xBE, 0x34},
    {0xBF, 0x35},        {0xC0, 0x29},      {0xDB, 0x1A},        {0xDC, 0x2B},
    {0xDD, 0x1B},        {0xDE, 0x28},
};

// Windows-1252's characters at 0x80 to 0x9F (its five unassigned bytes stand for themselves,
// as Windows maps them); the others are Unicode's first 256.
constexpr WCHAR kWindows1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

// Only the virtual-key to scan-code direction is answered; another map type or a key without a row
// gives 0. 'A' gives 0x1E. The code is compared at full width, so 0x141 does not pass for 'A'
// (0x41).
UINT MapVirtualKeyA(UINT code, UINT mapType) {
    UINT scan = 0;
    if (mapType == MAPVK_VK_TO_VSC)
        for (const VirtualScan& entry : kUsScanCodes)
            if (entry.vk == code)
                scan = entry.scan;
    log(Op::MapVirtualKey, Target::System, code, mapType, ZorHResult(scan));
    return scan;
}

// The isWindow test must come first: it compares addresses only, and the handle is dereferenced
// only once it is known to be a current window.
BOOL IsWindowUnicode(HWND window) {
    const BOOL unicode = state().desktop.isWindow(window) && window->unicode;
    log(Op::IsWindowUnicode, Target::System, reinterpret_cast<std::uintptr_t>(window), 0, unicode);
    return unicode;
}

int MultiByteToWideChar(UINT codePage, DWORD, const char* bytes, int count, WCHAR* wide,
                        int wideCount) {
    // The log keeps the first byte as the second argument, or 0 without input. The cast to BYTE
    // stops sign extension, so 0xE9 is logged as 0xE9 where char is signed.
    const auto first = static_cast<std::uintptr_t>(count > 0 && bytes ? BYTE(bytes[0]) : 0);
    return perform(Op::MultiByteToWideChar, Target::System, codePage, first, [&]() -> HRESULT {
        // Each byte becomes exactly one character, so the output needs at least `count` places. A
        // count of -1, Win32's form for a null-terminated string, is refused like any other count
        // below 1.
        if (codePage != CP_ACP || !bytes || count <= 0 || !wide || wideCount < count)
            return 0;
        for (int i = 0; i < count; ++i) {
            const BYTE byte = static_cast<BYTE>(bytes[i]);
            // 0x80 becomes 0x20AC from the table, while 0xE9 lies outside its range and becomes
            // 0x00E9 unchanged.
            wide[i] = byte >= 0x80 && byte < 0xA0 ? kWindows1252[byte - 0x80] : byte;
        }
        return count;
    });
}

// Windows-1252, the code page MultiByteToWideChar simulates, has one byte per character, so no
// byte leads a pair.
BOOL IsDBCSLeadByte(BYTE byte) {
    log(Op::IsDBCSLeadByte, Target::System, byte, 0, FALSE);
    return FALSE;
}

BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
    auto& posted = state().desktop.posted;
    // Takes the oldest posted message that fits. A null window matches messages of every window,
    // and a range of 0 to 0 matches every message number.
    const auto match = std::find_if(posted.begin(), posted.end(), [&](const MSG& m) {
        return (!window || m.hwnd == window) &&
               ((first == 0 && last == 0) || (m.message >= first && m.message <= last));
    });
    // With a null `message` nothing counts as found, so nothing leaves the queue either.
    const BOOL found = match != posted.end() && message;
    if (found) {
        *message = *match;
        // Without PM_REMOVE the message stays queued, and the next matching peek or dispatchPosted
        // gets it again.
        if (remove & PM_REMOVE)
            posted.erase(match);
    }
    log(Op::PeekMessage, Target::System, reinterpret_cast<std::uintptr_t>(window), remove, found);
    return found;
}

// Checks the request and stores nothing from it: the structure must give its exact size and name a
// current window. A null `track` is logged with a null window and zero flags, and gives FALSE.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
    const HWND window = track ? track->hwndTrack : nullptr;
    const HRESULT ok =
        perform(Op::TrackMouseEvent, Target::System, reinterpret_cast<std::uintptr_t>(window),
                track ? track->dwFlags : 0, [&]() -> HRESULT {
                    return track && track->cbSize == sizeof(TRACKMOUSEEVENT) &&
                           state().desktop.isWindow(window);
                });
    return ok != 0;
}

// Focus is kept apart from the foreground: setForeground moves both, setFocus only this one.
HWND GetFocus() {
    const HWND window = state().desktop.focus;
    log(Op::GetFocus, Target::System, 0, 0, S_OK);
    return window;
}
