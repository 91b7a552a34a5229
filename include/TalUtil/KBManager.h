/// \file
/// \brief CKBManager: the keyboard manager a host hands to the input module.
#pragma once

#if defined(_WIN32)
#ifdef TALUTIL_BUILDING
#define TALUTIL_API __declspec(dllexport)
#else
#define TALUTIL_API __declspec(dllimport)
#endif
#else
/// \brief Marks TalUtil's exported class: dllexport while TalUtil itself is built
/// (TALUTIL_BUILDING), dllimport for hosts; default visibility on the simulated platform.
#define TALUTIL_API __attribute__((visibility("default")))
#endif

// The class has the layout it is built with, whatever packing the host compiles with.
#pragma pack(push, 8)

/// \brief The Windows virtual-key state of the calling thread, for ZORInputDevice::DealMouse.
///
/// The object is the 256-byte array indexed by virtual-key code (VK_ values), its first and
/// only data, with no virtual table before it: the module reads the array straight from the
/// object's address after calling Refresh. Windows sets bit 0x80 of a key that is down (and
/// bit 0x01 of a toggled one); the input module counts a key as down when any of the bits
/// 0xF0 is set.
/// \thread Refresh reads the input state of the thread that calls it, which follows only the
/// input messages that thread has taken from its queue.
/// \lifetime Owned by the host, which keeps it alive while a device holding it may call
/// DealMouse; the module never creates, copies or destroys it.
class TALUTIL_API CKBManager {
public:
    /// \brief Every key up.
    CKBManager();

    /// \brief Copies the calling thread's keyboard state (GetKeyboardState) into the array;
    /// when that fails every key reads as up.
    void Refresh();

    /// \brief The virtual-key array, 256 bytes; hosts may also write it.
    /// \return the array, valid for the object's lifetime.
    unsigned char* KeyState() { return m_KeyState; }
    /// \brief The virtual-key array, 256 bytes, read-only.
    /// \return the array, valid for the object's lifetime.
    const unsigned char* KeyState() const { return m_KeyState; }
    /// \brief Whether a key was down at the last Refresh (bit 0x80).
    /// \param vk a virtual-key code.
    /// \return true when the key is down.
    bool IsDown(unsigned char vk) const { return (m_KeyState[vk] & 0x80) != 0; }

private:
    unsigned char m_KeyState[256];
};

#pragma pack(pop)
