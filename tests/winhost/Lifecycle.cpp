#include "Lifecycle.h"

#include <windows.h>

namespace winhost {

namespace {

constexpr int kRounds = 3;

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

// The copy of the module the build puts beside the host, under another name.
std::string reloadPath() {
    char path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    std::string text(path, length);
    return text.substr(0, text.find_last_of('\\') + 1) + "ZORDllReload.dll";
}

// The module the host is linked against is loaded already: another load is one more
// reference on the same module.
std::string checkLinkedModule() {
    const HMODULE linked = ::GetModuleHandleA("ZORDll.dll");
    for (int i = 0; i < kRounds; ++i) {
        const HMODULE loaded = ::LoadLibraryA("ZORDll.dll");
        if (!loaded || loaded != linked)
            return "linked-load";
        const bool threadRan = runThread();
        if (!::FreeLibrary(loaded) || !threadRan)
            return "linked-thread-or-free";
    }
    return ::GetModuleHandleA("ZORDll.dll") == linked ? "" : "linked-unloaded";
}

// The copy is a module of its own: each load runs process attach, which must succeed for
// LoadLibrary to return it, and each free runs process detach and unloads it.
std::string checkSeparateModule() {
    const std::string path = reloadPath();
    for (int i = 0; i < kRounds; ++i) {
        const HMODULE loaded = ::LoadLibraryA(path.c_str());
        if (!loaded)
            return "reload-attach";
        const bool threadRan = runThread();
        if (!::FreeLibrary(loaded) || !threadRan)
            return "reload-thread-or-free";
        if (::GetModuleHandleA(path.c_str()))
            return "reload-still-loaded";
    }
    return {};
}

} // namespace

std::string checkLifecycle() {
    const std::string linked = checkLinkedModule();
    return linked.empty() ? checkSeparateModule() : linked;
}

} // namespace winhost
