/*
 * Swaps pointers in the device interface's table and in import tables for wrappers that time a
 * call and pass it on. The stamp functions run at setup; from then on startFrame and endFrame
 * bracket a frame, and a wrapper called in between adds its cycles to a shared total and the gap
 * before it to the shared pieces. This state is global and unlocked, so frames cannot nest or run
 * on two threads at once.
 */
#include "PlatformStamps.h"

#include "BenchFrames.h"

namespace bench {

namespace {

long long g_platformCycles = 0;
long long g_lastReturn = 0; // of the last platform call, or the frame's start
Pieces g_pieces;

// Five calls give a piece before each and one after the last, six in all, which fills the array.
// Further pieces are counted but not stored, so a count above kPieces tells the caller that there
// were more calls than fit.
void addPiece(long long end) {
    if (g_pieces.count < kPieces)
        g_pieces.cycles[g_pieces.count] = end - g_lastReturn;
    ++g_pieces.count;
}

// The slots of IDirectInputDevice8A's table that frames call.
constexpr int kAcquire = 7, kUnacquire = 8, kGetDeviceState = 9;

using DeviceCall = HRESULT(WINAPI*)(IDirectInputDevice8A*);
using StateCall = HRESULT(WINAPI*)(IDirectInputDevice8A*, DWORD, void*);
using CursorCall = BOOL(WINAPI*)(POINT*);
using KeysCall = BOOL(WINAPI*)(BYTE*);

DeviceCall g_acquire, g_unacquire;
StateCall g_getDeviceState;
CursorCall g_getCursorPos;
KeysCall g_getKeyboardState;

// Adds the cycles of one call to the count, and the piece of the frame before it.
template <class Call> auto timed(Call call) {
    // start is read before addPiece, so that bookkeeping counts as platform time, not as the
    // frame's own. Example: a frame starts at 100, calls at 150, gets back at 400 and ends at 430;
    // the pieces are 50 and 30, the platform cycles 250, and 330 - 250 leaves 80 of its own.
    const long long start = cycles();
    addPiece(start);
    const auto result = call();
    g_lastReturn = cycles();
    g_platformCycles += g_lastReturn - start;
    return result;
}

HRESULT WINAPI stampedAcquire(IDirectInputDevice8A* device) {
    return timed([=] { return g_acquire(device); });
}

HRESULT WINAPI stampedUnacquire(IDirectInputDevice8A* device) {
    return timed([=] { return g_unacquire(device); });
}

HRESULT WINAPI stampedGetDeviceState(IDirectInputDevice8A* device, DWORD size, void* data) {
    return timed([=] { return g_getDeviceState(device, size, data); });
}

BOOL WINAPI stampedGetCursorPos(POINT* point) {
    return timed([=] { return g_getCursorPos(point); });
}

BOOL WINAPI stampedGetKeyboardState(BYTE* keys) {
    return timed([=] { return g_getKeyboardState(keys); });
}

// The calls of a window message, each through a wrapper of its own: stamped<Call> calls the
// function whose address g_messageCalls[Call] holds.
enum MessageCall {
    kGetKeyState,
    kGetMessageTime,
    kGetMessagePos,
    kClientToScreen,
    kGetCapture,
    kSetCapture,
    kReleaseCapture,
    kMessageCalls
};
void* g_messageCalls[kMessageCalls];

// Call makes each instantiation a function of its own, even where signatures are equal. The cast
// is unchecked, so Result and Args must match the real function; in a 32-bit build WINAPI
// functions pop their own arguments, and a mismatch would unbalance the stack.
template <int Call, class Result, class... Args> Result WINAPI stamped(Args... args) {
    using Function = Result(WINAPI*)(Args...);
    return timed([=] { return reinterpret_cast<Function>(g_messageCalls[Call])(args...); });
}

struct MessageStamp {
    const char* name;
    void* wrapper;
};

template <class Function> void* address(Function function) {
    return reinterpret_cast<void*>(function);
}

// In the order of MessageCall: stampMessageCalls uses one index for the name, the saved address
// and the wrapper, whose template argument must be that same index.
const MessageStamp kMessageStamps[kMessageCalls] = {
    {"GetKeyState", address(stamped<kGetKeyState, SHORT, int>)},
    {"GetMessageTime", address(stamped<kGetMessageTime, LONG>)},
    {"GetMessagePos", address(stamped<kGetMessagePos, DWORD>)},
    {"ClientToScreen", address(stamped<kClientToScreen, BOOL, HWND, POINT*>)},
    {"GetCapture", address(stamped<kGetCapture, HWND>)},
    {"SetCapture", address(stamped<kSetCapture, HWND, HWND>)},
    {"ReleaseCapture", address(stamped<kReleaseCapture, BOOL>)},
};

// Writes a pointer into read-only memory: a table of the interface or of the imports.
void replace(void** slot, void* replacement) {
    DWORD protection = 0;
    if (VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) {
        *slot = replacement;
        VirtualProtect(slot, sizeof *slot, protection, &protection);
    }
}

// Points every entry of the module's import tables that holds `target` at `replacement`.
void patchImports(HMODULE module, void* target, void* replacement) {
    if (!module)
        return;
    BYTE* base = reinterpret_cast<BYTE*>(module);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return;
    // The list ends at a descriptor without a name, each FirstThunk array at a null entry. The
    // loader has filled these arrays with addresses, so comparing them finds an import made by
    // name or by ordinal.
    for (const IMAGE_IMPORT_DESCRIPTOR* dll =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         dll->Name != 0; ++dll)
        for (void** entry = reinterpret_cast<void**>(base + dll->FirstThunk); *entry; ++entry)
            if (*entry == target)
                replace(entry, replacement);
}

template <class Function> Function userFunction(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

} // namespace

bool stampPlatformCalls(IDirectInputDevice8A* keyboard, IDirectInputDevice8A* mouse) {
    void** table = *reinterpret_cast<void***>(keyboard);
    if (table != *reinterpret_cast<void***>(mouse))
        return false;
    // The originals are saved before the slots are replaced, because the wrappers call through
    // them. A second run would save the wrappers themselves, and each would then call itself
    // without end.
    g_acquire = reinterpret_cast<DeviceCall>(table[kAcquire]);
    g_unacquire = reinterpret_cast<DeviceCall>(table[kUnacquire]);
    g_getDeviceState = reinterpret_cast<StateCall>(table[kGetDeviceState]);
    replace(&table[kAcquire], reinterpret_cast<void*>(stampedAcquire));
    replace(&table[kUnacquire], reinterpret_cast<void*>(stampedUnacquire));
    replace(&table[kGetDeviceState], reinterpret_cast<void*>(stampedGetDeviceState));
    g_getCursorPos = userFunction<CursorCall>("GetCursorPos");
    g_getKeyboardState = userFunction<KeysCall>("GetKeyboardState");
    if (!g_getCursorPos || !g_getKeyboardState)
        return false;
    const char* const modules[] = {nullptr, "ZORDll.dll", "TalUtil.dll"}; // null: the program
    for (const char* name : modules) {
        const HMODULE module = GetModuleHandleA(name);
        patchImports(module, reinterpret_cast<void*>(g_getCursorPos),
                     reinterpret_cast<void*>(stampedGetCursorPos));
        patchImports(module, reinterpret_cast<void*>(g_getKeyboardState),
                     reinterpret_cast<void*>(stampedGetKeyboardState));
    }
    return true;
}

bool stampMessageCalls() {
    const HMODULE talUtil = GetModuleHandleA("TalUtil.dll");
    if (!talUtil)
        return false;
    for (int call = 0; call < kMessageCalls; ++call) {
        // The address is stored before the import is patched, since the wrapper calls through it.
        // Only TalUtil.dll is patched, so the program's own calls of these functions stay untimed.
        g_messageCalls[call] = userFunction<void*>(kMessageStamps[call].name);
        if (!g_messageCalls[call])
            return false;
        patchImports(talUtil, g_messageCalls[call], kMessageStamps[call].wrapper);
    }
    return true;
}

void startFrame(long long start) {
    g_platformCycles = 0;
    g_lastReturn = start;
    // Old cycle values stay in the array; only those below count belong to the current frame.
    g_pieces.count = 0;
}

long long endFrame(long long end, Pieces& pieces) {
    addPiece(end);
    pieces = g_pieces;
    return g_platformCycles;
}

} // namespace bench
