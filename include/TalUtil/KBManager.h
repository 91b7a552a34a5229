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
#define TALUTIL_CALL __cdecl
#else
/// \brief Marks TalUtil's exported class: dllexport while TalUtil itself is built
/// (TALUTIL_BUILDING), dllimport for hosts; default visibility on the simulated platform.
#define TALUTIL_API __attribute__((visibility("default")))
/// \brief The calling convention of the functions TalUtil calls back (CKBTransitionObserver):
/// __cdecl on Windows, whatever the host's default; nothing on the simulated platform.
#define TALUTIL_CALL
#endif

// The class has the layout it is built with, whatever packing the host compiles with.
#pragma pack(push, 8)

/// \brief The mouse buttons of a CKBTransition, a bit each.
enum CKBButton {
    CKB_LBUTTON = 0x01,  ///< Left button (VK_LBUTTON).
    CKB_RBUTTON = 0x02,  ///< Right button (VK_RBUTTON).
    CKB_MBUTTON = 0x04,  ///< Middle button (VK_MBUTTON).
    CKB_XBUTTON1 = 0x08, ///< First extra button (VK_XBUTTON1), "back" on most mice.
    CKB_XBUTTON2 = 0x10, ///< Second extra button (VK_XBUTTON2), "forward" on most mice.
};

/// \brief The modifier keys of a CKBTransition, a bit each.
enum CKBModifierKey {
    CKB_SHIFT = 0x01,   ///< Either shift key (VK_SHIFT).
    CKB_CONTROL = 0x02, ///< Either control key (VK_CONTROL).
    CKB_ALT = 0x04,     ///< Either alt key (VK_MENU).
};

/// \brief The bound of the message-fed mode.
enum CKBLimit {
    /// How many transitions a manager in the message-fed mode keeps between two polls. A
    /// flood of clicks can go past it at any poll interval: xdotool's clicks with no delay
    /// reach a window under Wine at 8,700 to 11,800 button messages a second by their
    /// messages' times, and a window there dispatched about 2,000 a second, so more than
    /// about 1,024 such clicks between two polls are past it. Past it the buttons' state stays
    /// right and DroppedTransitions counts the transitions that lost their own step.
    CKB_TRANSITION_CAPACITY = 2048,
    /// How many key events and characters a manager in the message-fed mode keeps between two
    /// polls (CKBManager::SetKeyEvents, CKBManager::SetTextInput), sized as the transitions'
    /// bound: a flood of typing from an automation tool can go past it. Past it the keys'
    /// state stays right: once the poll has delivered the events kept, it sends a release
    /// for each key reported down that is up and a press for each one down that was not
    /// reported, and DroppedKeyEvents counts the events that were not kept. \since 1.3
    CKB_KEY_EVENT_CAPACITY = 2048,
};

/// \brief One step of the message-fed mode: a press or release of the mouse buttons, or a
/// turn of the horizontal wheel, where and when the window's message put it.
///
/// Every field is four bytes or a byte, so the record has one layout under any packing.
struct CKBTransition {
    POINT pt; ///< Where: the message's position, in screen coordinates, as GetCursorPos gives them.
    DWORD time; ///< When: the message's time (GetMessageTime), on GetTickCount's clock.
    /// The horizontal wheel's turn (WM_MOUSEHWHEEL; 120 a notch, positive to the right), 0 for
    /// a button transition. Only kept with CKBManager::SetExtraButtons.
    int hwheel;
    unsigned char buttons;   ///< The ::CKBButton bits down after the transition.
    unsigned char pressed;   ///< The ::CKBButton bits it pressed.
    unsigned char released;  ///< The ::CKBButton bits it released.
    unsigned char modifiers; ///< The ::CKBModifierKey bits down when the window received it.
};

/// \brief Receives each transition as a manager in the message-fed mode takes it from a
/// window message, and the end of the mode (see CKBManager::ObserveTransitions).
/// \param context what the observer was registered with.
/// \param transition the transition, valid during the call; null when the mode ends
///        (EndWindowMessageMode, or the window's WM_NCDESTROY), which also ends the observing.
typedef void(TALUTIL_CALL* CKBTransitionObserver)(void* context, const CKBTransition* transition);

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
/// release is kept with its message's position and time until ZORInputDevice::DealMouse
/// delivers it (see OnWindowMessage).
/// \thread Refresh reads the input state of the thread that calls it, which follows only the
/// input messages that thread has taken from its queue. OnWindowMessage, Refresh and the
/// other calls of the message-fed mode of one manager are made on the thread that owns the
/// window.
/// \lifetime Owned by the host, which keeps it alive while a device holding it may call
/// DealMouse; the module never creates, copies or destroys it. A manager in the message-fed
/// mode (or asked for the extra buttons, key events, sticky keys, text or an observer before
/// it) holds one of TalUtil's
/// eight places for such managers, keyed by its address, until EndWindowMessageMode is
/// called, its window is destroyed (WM_NCDESTROY) or a manager is constructed at the same
/// address. A copy has the array only, not the mode.
class TALUTIL_API CKBManager {
public:
    /// \brief Every key up, and not in the message-fed mode: a manager constructed where an
    /// earlier one was left in that mode starts afresh.
    CKBManager();

    /// \brief Copies the calling thread's keyboard state (GetKeyboardState) into the array;
    /// when that fails every key reads as up.
    ///
    /// In the message-fed mode the bytes of the five mouse buttons (VK_LBUTTON, VK_RBUTTON,
    /// VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2) come from the window's messages instead. When a
    /// transition is waiting (DealMouse takes them all before it calls Refresh, so only a
    /// host's own Refresh finds one), the oldest is taken and presented as NextTransition
    /// presents it; with none waiting, the buttons are as the latest message left them and
    /// every other byte is the thread's. Bit 0x80 of a button byte is then the message-fed
    /// state and bit 0x01 the thread's. With SetFrameFromMessages the thread's bytes are those
    /// of the last copy while the thread's key state cannot have changed (see there).
    void Refresh();

    /// \brief Feeds one window message to the manager; call it from the window procedure
    /// with every message, before your own handling, and then handle the message as usual.
    ///
    /// The first call switches the manager to the message-fed mode, for the window it names;
    /// messages of other windows are ignored. From then on every press and release of the
    /// window's client area (WM_LBUTTONDOWN to WM_XBUTTONDBLCLK; a double-click message is a
    /// press) is kept as a CKBTransition, with the message's position (lParam, turned into
    /// screen coordinates with ClientToScreen), its time (GetMessageTime) and the Shift, Ctrl
    /// and Alt state when the window received it (GetKeyState); with SetExtraButtons, so is
    /// every WM_MOUSEHWHEEL. Up to ::CKB_TRANSITION_CAPACITY transitions wait for the next
    /// DealMouse; each one past that is merged into the last one kept, which therefore always
    /// holds the buttons' present state, so no button that is up is ever left down, and is
    /// counted by DroppedTransitions. While a button is down the manager captures the mouse
    /// for the window (SetCapture, unless a window of the thread already has the capture), so
    /// that the release reaches it over other windows too, and gives back the capture it took
    /// at the first Refresh once every button is up: after the window procedure's own
    /// handling of the release, so that a capture the window takes in its own press handler
    /// and gives back in its release handler stays its own. Without SetExtraButtons the
    /// messages of X1 and X2 make no transition and take no capture; they only set the
    /// array's bytes.
    ///
    /// When the window loses the keyboard focus (WM_KILLFOCUS), the application is
    /// deactivated (WM_ACTIVATEAPP with wParam FALSE) or another window takes the mouse
    /// capture (WM_CAPTURECHANGED), every button held is released at once, by one transition
    /// at the position and time of the thread's current message (GetMessagePos,
    /// GetMessageTime); a button reads as down again only after a new press message.
    /// WM_NCDESTROY of the window ends the mode (EndWindowMessageMode).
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

    /// \brief Leaves the message-fed mode: drops the transitions, key events and characters not
    /// yet delivered, gives up a mouse capture the manager took, forgets SetExtraButtons,
    /// SetKeyEvents, SetStickyKeys, SetTextInput and the observer, and frees its place. The next
    /// Refresh copies the thread's state again, and a later OnWindowMessage starts the mode afresh.
    /// Call it before destroying a manager in the mode while its window lives on; nothing happens
    /// when the manager has no place.
    void EndWindowMessageMode();

    /// \brief How many transitions wait to be taken (0 outside the message-fed mode).
    /// \return at most ::CKB_TRANSITION_CAPACITY.
    /// \since 1.2
    int WaitingTransitions() const;

    /// \brief The oldest waiting transition, left waiting.
    /// \param transition receives it; may be null.
    /// \return false, with nothing written, when none is waiting.
    /// \since 1.2
    bool PeekTransition(CKBTransition* transition) const;

    /// \brief Takes the oldest waiting transition and presents it in the array: the five
    /// button bytes as the transition left the buttons and the Shift, Ctrl and Alt bytes as
    /// they were at its message (bit 0x80; bit 0x01 and every other byte stay as they are).
    /// ZORInputDevice::DealMouse takes every transition waiting when it starts this way.
    /// \param transition receives the transition; may be null.
    /// \return false, with nothing changed, when none is waiting.
    /// \since 1.2
    bool NextTransition(CKBTransition* transition);

    /// \brief How many transitions were merged into a later one, past the
    /// ::CKB_TRANSITION_CAPACITY waiting, since the mode started: transitions that DealMouse
    /// did not deliver as their own (the buttons' state it reports stays right).
    /// \return the count, 0 outside the mode.
    /// \since 1.2
    unsigned long DroppedTransitions() const;

    /// \brief Has the message-fed mode keep the extra buttons for the device's events: with
    /// it, DealMouse also reports the presses and releases of X1 and X2 (IM_XBUTTON1DOWN to
    /// IM_XBUTTON2UP) and the horizontal wheel (IM_HWHEEL, from WM_MOUSEHWHEEL); without it
    /// (the default) it reports none of them, and their messages make no transition, so that
    /// the events are those without them.
    ///
    /// It may be called before the mode starts: the manager then takes its place at once, and
    /// the first OnWindowMessage names the window; until then it copies the thread's state as
    /// without the mode, and a place taken only for this is given back by SetExtraButtons(false).
    /// Ending the mode forgets it.
    /// \param report whether to report them.
    /// \return false, with nothing changed, when TalUtil has no free place for the manager.
    /// \since 1.2
    bool SetExtraButtons(bool report);

    /// \brief Whether SetExtraButtons(true) is in force.
    /// \return true when the extra buttons are reported.
    /// \since 1.2
    bool ExtraButtons() const;

    /// \brief Registers the one function that receives every transition as the manager
    /// takes it from a window message, before any merging past the capacity. (The recorder,
    /// ZORRecorder, no longer uses it: it is told what each poll takes, and takes no place.)
    ///
    /// The observer is called from inside OnWindowMessage, on the window's thread; it must not
    /// call the manager's message-fed functions. Like SetExtraButtons it may be called before
    /// the mode starts, and ending the mode forgets it. Observing leaves the manager's array and
    /// events as they are.
    /// \param observer the function, or null to stop observing.
    /// \param context passed to it unchanged.
    /// \return false, with nothing changed, when TalUtil has no free place for the manager.
    /// \since 1.2
    bool ObserveTransitions(CKBTransitionObserver observer, void* context) const;

    /// \brief Has the message-fed mode keep the keyboard's messages for the device's events:
    /// with it, every WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN and WM_SYSKEYUP of the window is kept,
    /// with its message's time and the Shift, Ctrl and Alt state when the window received it,
    /// in the order the window received it among the transitions, and DealMouse delivers it
    /// at the next poll, between the transitions' events in that order, as IM_KEYDOWN,
    /// IM_KEYUP or IM_KEYREPEAT. The event's value holds the key's DirectInput scan code
    /// (the index ZORInputDevice::IsDown takes) in bits 0 to 7 and its virtual-key code in
    /// bits 8 to 15.
    ///
    /// The keyboard's known quirks are handled: Pause, Num Lock and Print Screen get their
    /// DirectInput codes whatever scan code their messages carry; a message with scan code 0
    /// (injected input) gets the code MapVirtualKey gives its virtual key; a Print Screen whose
    /// press never came gives a press and a release at its release; releasing the last Shift
    /// while the other is reported down releases both (Windows sends nothing for the first);
    /// the left Ctrl that AltGr sends before its right Alt, with the same message time, is not
    /// reported. A key message of VK_PACKET (text that SendInput carries) and one of a key
    /// without a scan code make no event. When the window loses the keyboard focus or the
    /// application is deactivated, every key held is released at once.
    ///
    /// Like SetExtraButtons it may be called before the mode starts, and ending the mode
    /// forgets it. Key events kept before it is switched off are still delivered.
    /// \param report whether to report the keys.
    /// \return false, with nothing changed, when TalUtil has no free place for the manager.
    /// \since 1.3
    bool SetKeyEvents(bool report);

    /// \brief Whether SetKeyEvents(true) is in force.
    /// \return true when key events are reported.
    /// \since 1.3
    bool KeyEvents() const;

    /// \brief Has the message-fed mode keep every tap for ZORInputDevice::GainKeyBoardState:
    /// a key pressed since the previous successful GainKeyBoardState of a device holding this
    /// manager reads as down in that device's next snapshot (IsDown, IsKeyDown,
    /// GetKeyStatePtr), once, even when it was released before; the bytes DirectInput
    /// reports are otherwise unchanged. A key released because the window lost the focus is
    /// not kept. May be called before the mode starts; ending the mode forgets it.
    /// \param sticky whether to keep the taps.
    /// \return false, with nothing changed, when TalUtil has no free place for the manager.
    /// \since 1.3
    bool SetStickyKeys(bool sticky);

    /// \brief Whether SetStickyKeys(true) is in force.
    /// \return true when taps are kept.
    /// \since 1.3
    bool StickyKeys() const;

    /// \brief Has the message-fed mode keep the characters the window receives for the
    /// device's events: each WM_CHAR (after TranslateMessage) and WM_UNICHAR of the window
    /// becomes an IM_CHAR whose value is the Unicode code point, delivered by DealMouse in
    /// order with the key events and the transitions. A surrogate pair is one code point; a
    /// lone surrogate, a code point past U+10FFFF and a byte of a window without Unicode
    /// (IsWindowUnicode) that its ANSI code page cannot convert are U+FFFD. Control
    /// characters (below U+0020, and U+007F: Backspace, Tab, Enter, Escape, Ctrl+letter) and
    /// the menu characters of Alt+letter (WM_SYSCHAR) are not text: the key events carry them.
    /// The WM_CHAR of a window without Unicode carries its ANSI code page's bytes, which are
    /// converted (MultiByteToWideChar), a lead byte with the byte after it.
    ///
    /// Characters the window received before the call are not text; those it receives while it
    /// is on are all delivered, also when it is switched off before the poll. So a host that
    /// switches it on and off around a text field gets exactly the characters typed in
    /// between. May be called before the mode starts; ending the mode forgets it.
    /// \param text whether to keep the characters.
    /// \return false, with nothing changed, when TalUtil has no free place for the manager.
    /// \since 1.3
    bool SetTextInput(bool text);

    /// \brief Whether SetTextInput(true) is in force.
    /// \return true when characters are delivered.
    /// \since 1.3
    bool TextInput() const;

    /// \brief How many key events and characters were not kept, past the
    /// ::CKB_KEY_EVENT_CAPACITY waiting, since the mode started (the keys' state the poll
    /// reports stays right).
    /// \return the count, 0 outside the mode.
    /// \since 1.3
    unsigned long DroppedKeyEvents() const;
    /// \brief Has each frame take from the window's messages what they already tell, instead
    /// of asking the platform: the cursor, the wheel and the thread's key state.
    ///
    /// While it is on, in the message-fed mode:
    /// - ZORInputDevice::DealMouse takes the cursor from the latest WM_MOUSEMOVE or button
    ///   message (lParam, turned into screen coordinates) and calls GetCursorPos only when the
    ///   messages cannot know it: no such message came since the mode started or the setting
    ///   was turned on, the cursor left the client area (WM_MOUSELEAVE, which the manager asks
    ///   for with TrackMouseEvent(TME_LEAVE) at the first move), the window lost or gained the
    ///   focus, the application was deactivated or activated, or the capture went. A wheel
    ///   message moves a cursor so known to its own place (GetMessagePos).
    /// - Every WM_MOUSEWHEEL is kept as a transition that changes no button, at its message's
    ///   place and time, in order with the buttons, and DealMouse sends its turn as IM_WHEEL at
    ///   that transition's step (120 a notch, the message's unit); DealMouse makes no
    ///   DirectInput read of the mouse, so the raw mouse state (ZORInputDevice::GetMousePos,
    ///   IsMSDown) is what the host's own ZORInputDevice::GainMouseState left. The poll that finds
    ///   the setting on for the first time still reads the mouse and sends DirectInput's wheel, and
    ///   the turns that poll takes from the messages it does not send; the poll that finds it off
    ///   again sends no DirectInput turn, as DirectInput's count then holds turns the messages
    ///   already gave, and sends those it takes from the messages.
    /// - Refresh copies the thread's key state (GetKeyboardState) only when it may have
    ///   changed since the last copy: on the first call, when a keyboard or mouse input
    ///   message (WM_KEYFIRST to WM_KEYLAST, WM_MOUSEFIRST to WM_MOUSELAST, WM_NCMOUSEMOVE to
    ///   WM_NCXBUTTONDBLCLK) reached the manager since then, for its window or any other one,
    ///   when the window did not hold the focus throughout, after a WM_CAPTURECHANGED, a
    ///   WM_EXITSIZEMOVE or a WM_EXITMENULOOP, and after a copy that failed. Otherwise it gives
    ///   the bytes of the last copy again: the thread's key state changes only as the thread
    ///   takes input messages from its queue. This holds only while every input message the
    ///   thread takes reaches the manager: a host that takes one without dispatching it
    ///   (TranslateAccelerator, IsDialogMessage, handling it in its own loop) or changes the
    ///   key state itself (SetKeyboardState, AttachThreadInput) forwards it to
    ///   OnWindowMessage itself, or calls SetFrameFromMessages(true) again, which has the
    ///   next Refresh copy the key state afresh.
    ///
    /// It may be called before the mode starts, as SetExtraButtons; ending the mode forgets it.
    /// The events are those of the message-fed mode without it, but for the wheel's unit
    /// (DirectInput counts device units) and for where the cursor is while the window is not
    /// told of its leaving yet (under Wine, WM_MOUSELEAVE comes from a timer at the mouse's
    /// hover time, 400 ms by default).
    /// \param on whether to make frames from the messages.
    /// \return false, with nothing changed, when TalUtil has no free place for the manager.
    /// \since 1.3
    bool SetFrameFromMessages(bool on);

    /// \brief Whether SetFrameFromMessages(true) is in force.
    /// \return true while frames are made from the messages.
    /// \since 1.3
    bool FrameFromMessages() const;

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
