#include "Lifecycle.h"

#include "Output.h"

#include <windows.h>

#include <string.h>

namespace winhost {

namespace {

constexpr int kRounds = 3;
constexpr char kReloadName[] = "ZORDllReload.dll";

DWORD WINAPI idleThread(LPVOID) {
    return 7;
}

// A thread started and joined while the module is loaded: thread attach and detach.
bool runThread() {
    HANDLE thread = ::CreateThread(nullptr, 0, idleThread, nullptr, 0, nullptr);
    if (!thread)
        return false;
    DWORD code = 0;
    const bool joined = ::WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0 &&
                        ::GetExitCodeThread(thread, &code) && code == 7;
    ::CloseHandle(thread);
    return joined;
}

// The copy of the module the build puts beside the host, under another name; false when
// the path does not fit.
bool reloadPath(char (&path)[MAX_PATH]) {
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    char* slash = strrchr(path, '\\');
    char* name = slash ? slash + 1 : path;
    if (static_cast<size_t>(name - path) + sizeof kReloadName > MAX_PATH)
        return false;
    memcpy(name, kReloadName, sizeof kReloadName);
    return true;
}

// The module the host is linked against is loaded already: another load is one more
// reference on the same module.
const char* checkLinkedModule() {
    const HMODULE linked = ::GetModuleHandleA("ZORDll.dll");
    for (int i = 0; i < kRounds; ++i) {
        const HMODULE loaded = ::LoadLibraryA("ZORDll.dll");
        if (!loaded || loaded != linked)
            return "linked-load";
        const bool threadRan = runThread();
        if (!::FreeLibrary(loaded) || !threadRan)
            return "linked-thread-or-free";
    }
    return ::GetModuleHandleA("ZORDll.dll") == linked ? nullptr : "linked-unloaded";
}

// The copy is a module of its own: each load runs process attach, which must succeed for
// LoadLibrary to return it, and each free runs process detach and unloads it.
const char* checkSeparateModule() {
    char path[MAX_PATH];
    if (!reloadPath(path))
        return "reload-path";
    for (int i = 0; i < kRounds; ++i) {
        const HMODULE loaded = ::LoadLibraryA(path);
        if (!loaded)
            return "reload-attach";
        const bool threadRan = runThread();
        if (!::FreeLibrary(loaded) || !threadRan)
            return "reload-thread-or-free";
        if (::GetModuleHandleA(path))
            return "reload-still-loaded";
    }
    return nullptr;
}

} // namespace

void reportLifecycle() {
    const char* linked = checkLinkedModule();
    const char* failure = linked ? linked : checkSeparateModule();
    if (failure)
        return emit("lifecycle fail %s", failure);
    emit("lifecycle ok");
}

} // namespace winhost
