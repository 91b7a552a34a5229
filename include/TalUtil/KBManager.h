// CKBManager: the keyboard manager a host hands to the input module.
//
// It holds the Windows virtual-key state array as its first and only data, with no virtual
// table before it: the module reads the array straight from the object's address after
// calling Refresh. Windows sets bit 0x80 of a key that is down (and bit 0x01 of a toggled
// one); the input module counts a key as down when any of the bits 0xF0 is set.
#pragma once

#if defined(_WIN32)
#ifdef TALUTIL_BUILDING
#define TALUTIL_API __declspec(dllexport)
#else
#define TALUTIL_API __declspec(dllimport)
#endif
#else
#define TALUTIL_API __attribute__((visibility("default")))
#endif

class TALUTIL_API CKBManager {
public:
    CKBManager();

    // Copies the calling thread's keyboard state (GetKeyboardState) into the array.
    void Refresh();

    // The virtual-key array, 256 bytes; hosts may also write it.
    unsigned char* KeyState() { return m_KeyState; }
    const unsigned char* KeyState() const { return m_KeyState; }
    bool IsDown(unsigned char vk) const { return (m_KeyState[vk] & 0x80) != 0; }

private:
    unsigned char m_KeyState[256];
};
