#include <ZORDll/ZORInput.h>

// The module needs no set-up or clean-up of its own, at load, unload or for threads.
extern "C" ZORDLL_API BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
