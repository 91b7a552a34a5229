/// \file
/// \brief CKBManager: the keyboard manager a host hands to the input module.
#pragma once

#include <ZORDll/ZORPlatform.h>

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
/// bit 0x01 of a toggled one). Two tests read the array, and they differ: the input module
/// (ZORInputDevice::DealMouse, for the buttons and the modifier keys) counts a key as down
/// when any of the bits 0xF0 is set, while this class's own IsDown tests bit 0x80 alone. For
/// the bytes Windows reports they agree; they differ only for a byte a host writes itself
/// with one of the bits 0x70 set and 0x80 clear, which the module counts as down and IsDown
/// does not.
///
/// By default Refresh copies the thread's key state, so a press and release that both fall
/// between two Refresh calls are not seen. A host that forwards its window's messages to
/// OnWindowMessage switches the manager to the message-fed mode, in which every press and
/// release reaches the array, one Refresh at a time (see OnWindowMessage).
/// \thread Refresh reads the input state of the thread that calls it, which follows only the
/// input messages that thread has taken from its queue. OnWindowMessage and Refresh of one
/// manager are called on the thread that owns the window.
/// \lifetime Owned by the host, which keeps it alive while a device holding it may call
/// DealMouse; the module never creates, copies or destroys it. A manager in the message-fed
/// mode holds one of TalUtil's eight places for such managers, keyed by its address, until
/// EndWindowMessageMode is called, its window is destroyed (WM_NCDESTROY) or a manager is
/// constructed at the same address. A copy has the array only, not the mode.
class TALUTIL_API CKBManager {
public:
    /// \brief Every key up, and not in the message-fed mode: a manager constructed where an
    /// earlier one was left in that mode starts afresh.
    CKBManager();

    /// \brief Copies the calling thread's keyboard state (GetKeyboardState) into the array;
    /// when that fails every key reads as up.
    ///
    /// In the message-fed mode the bytes of the five mouse buttons (VK_LBUTTON, VK_RBUTTON,
    /// VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2) come from the window's messages instead: each
    /// Refresh presents the next button transition not yet presented, in the order the
    /// window received them, with the Shift, Ctrl and Alt bytes (VK_SHIFT, VK_CONTROL,
    /// VK_MENU) as they were at that transition; with none waiting, the buttons as the
    /// latest message left them and the thread's keys. Bit 0x80 of a button byte is then the
    /// message-fed state and bit 0x01 the thread's.
    void Refresh();

    /// \brief Feeds one window message to the manager; call it from the window procedure
    /// with every message, before your own handling, and then handle the message as usual.
    ///
    /// The first call switches the manager to the message-fed mode, for the window it names;
    /// messages of other windows are ignored. From then on every press and release of the
    /// window's client area (WM_LBUTTONDOWN to WM_XBUTTONDBLCLK; a double-click message is a
    /// press) is kept, up to 32 transitions not yet presented by Refresh; transitions past
    /// that are merged into the last one kept, so the backlog always ends in the buttons'
    /// present state and no button that is up is ever left down. While a button is down the
    /// manager captures the mouse for the window (SetCapture, unless a window of the thread
    /// already has the capture), so that the release reaches it over other windows too, and
    /// releases the capture it took once every button is up.
    ///
    /// When the window loses the keyboard focus (WM_KILLFOCUS), the application is
    /// deactivated (WM_ACTIVATEAPP with wParam FALSE) or another window takes the mouse
    /// capture (WM_CAPTURECHANGED), every button held is released at once: the next
    /// transitions presented report them up, and a button reads as down again only after a
    /// new press message. WM_NCDESTROY of the window ends the mode (EndWindowMessageMode).
    ///
    /// When TalUtil already has eight managers in the mode, the call does nothing and the
    /// manager keeps copying the thread's state (IsWindowMessageMode says which).
    /// \param hWnd the window procedure's window (an HWND; declared void*, so that a host
    ///        built with NO_STRICT, whose handles are void*, links the same function).
    /// \param msg the message.
    /// \param wParam the message's wParam.
    /// \param lParam the message's lParam.
    /// \thread The thread that owns the window, which is also the one that calls Refresh.
    void OnWindowMessage(void* hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

    /// \brief Whether the manager is in the message-fed mode.
    /// \return true from the first OnWindowMessage that found a place until the mode ends.
    bool IsWindowMessageMode() const;

    /// \brief Leaves the message-fed mode: drops the transitions not yet presented, gives up
    /// a mouse capture the manager took, and frees its place. The next Refresh copies the
    /// thread's state again, and a later OnWindowMessage starts the mode afresh. Call it
    /// before destroying a manager in the mode while its window lives on; nothing happens
    /// when the manager is not in the mode.
    void EndWindowMessageMode();

    /// \brief The virtual-key array, 256 bytes; hosts may also write it.
    /// \return the array, valid for the object's lifetime.
    unsigned char* KeyState() { return m_KeyState; }
    /// \brief The virtual-key array, 256 bytes, read-only.
    /// \return the array, valid for the object's lifetime.
    const unsigned char* KeyState() const { return m_KeyState; }
    /// \brief Whether a key was down at the last Refresh: bit 0x80 of its byte, the bit
    /// Windows sets (the input module's own test is any of the bits 0xF0).
    /// \param vk a virtual-key code.
    /// \return true when the key is down.
    bool IsDown(unsigned char vk) const { return (m_KeyState[vk] & 0x80) != 0; }

private:
    unsigned char m_KeyState[256];
};

#pragma pack(pop)
