#include <ZORDll/ZORPlatform.h>

// The library needs no set-up or clean-up of its own. Named as its entry point where no C
// runtime start-up code calls it (the MSVC-ABI build).
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
