/// \file
/// \brief ZORDll: keyboard state and mouse events for a host window, read through DirectInput 8.
///
/// A host fills a ZORInputInit, constructs one ZORInputDevice, calls ZORInputDevice::Init, and
/// then, from its own loop, polls the keyboard (ZORInputDevice::GainKeyBoardState, then
/// ZORInputDevice::IsDown, ZORInputDevice::IsKeyDown or ZORInputDevice::GetKeyStatePtr) and
/// calls ZORInputDevice::DealMouse, which reports mouse activity to the host's ZORInputSink.
///
/// The module throws nothing and logs nothing: every failure is a return value. It has no
/// thread of its own and takes no locks; the host makes its calls one at a time, and calls
/// DealMouse on the thread that pumps the window's messages (see ZORInputDevice::DealMouse).
/// The host guide, docs/host-guide.md, explains all of this with examples.
#pragma once

#include <ZORDll/ZORExport.h>
#include <ZORDll/ZORPlatform.h>
#include <ZORDll/ZORVersion.h>

#include <new>

// The module's classes have the layout they are built with, whatever packing the host
// compiles with (/Zp, or a #pragma pack around the #include).
#pragma pack(push, 8)

class CKBManager;
// What HWND and HINSTANCE are, unless a Windows host defines NO_STRICT (then both are void*).
// The device's handle results are declared with these types, so that a NO_STRICT host links
// the same exported functions; the results convert to its handles.
struct HWND__;
struct HINSTANCE__;

/// \brief Event codes passed to ZORInputSink::OnInputMessage.
///
/// Button and move events carry the packed cursor position as their value: the screen x in
/// the low 16 bits and the screen y in the high 16 bits, each truncated to 16 bits. Unpack
/// with `short x = short(value & 0xFFFF); short y = short(unsigned(value) >> 16);`.
enum ZORInputMessage : unsigned int {
    /// The cursor moved by more than the threshold on both axes since the previous
    /// DealMouse, and that call sent no drag or wheel event. Value: packed position.
    IM_MOUSEMOVE = 1125,
    IM_LBUTTONDOWN = 1126, ///< Left button pressed (no chord). Value: packed position.
    IM_LBUTTONUP = 1127,   ///< Left button released (no chord). Value: packed position.
    /// Sent right after IM_LBUTTONUP when the previous left release was less than the
    /// double-click time earlier (release to release, any distance). Value: packed position.
    IM_LBUTTONDBLCLK = 1128,
    IM_RBUTTONDOWN = 1130, ///< Right button pressed (no chord). Value: packed position.
    /// Sent right after IM_RBUTTONUP, timed as for the left button. Note that its code is
    /// below IM_RBUTTONUP, unlike the left button's codes. Value: packed position.
    IM_RBUTTONDBLCLK = 1131,
    IM_RBUTTONUP = 1132,   ///< Right button released (no chord). Value: packed position.
    IM_MBUTTONDOWN = 1133, ///< Middle button pressed. Value: packed position.
    IM_MBUTTONUP = 1134,   ///< Middle button released. Value: packed position.
    /// Sent while the middle button is down, or the left and right buttons are both down.
    /// Value: the cursor's x now minus its x at the previous DealMouse, in pixels (also 0).
    IM_DRAGX = 1139,
    IM_DRAGY = 1140, ///< Sent right after every IM_DRAGX. Value: the y difference.
    /// The mouse wheel turned. Value: the wheel value just read, 120 (WHEEL_DELTA) a notch,
    /// positive away from the user.
    IM_WHEEL = 1141,
    /// The first extra button (X1, "back") pressed; only for a keyboard manager in the
    /// message-fed mode that was asked for the extra buttons (CKBManager::SetExtraButtons).
    /// Value: packed position. \since 1.2
    IM_XBUTTON1DOWN = 1142,
    IM_XBUTTON1UP = 1143,   ///< X1 released; as IM_XBUTTON1DOWN. \since 1.2
    IM_XBUTTON2DOWN = 1144, ///< The second extra button (X2, "forward") pressed. \since 1.2
    IM_XBUTTON2UP = 1145,   ///< X2 released; as IM_XBUTTON1DOWN. \since 1.2
    /// The horizontal wheel turned (WM_MOUSEHWHEEL), under the same condition as
    /// IM_XBUTTON1DOWN. Value: the turn, 120 a notch, positive to the right. \since 1.2
    IM_HWHEEL = 1146,
    /// A key pressed (WM_KEYDOWN or WM_SYSKEYDOWN); only for a keyboard manager in the
    /// message-fed mode that was asked for key events (CKBManager::SetKeyEvents). Value: the
    /// key's DirectInput scan code (the index IsDown takes, 0x39 for space) in bits 0 to 7,
    /// its virtual-key code in bits 8 to 15. \since 1.3
    IM_KEYDOWN = 1147,
    IM_KEYUP = 1148, ///< A key released; as IM_KEYDOWN. \since 1.3
    /// An auto-repeat of a key held (another press message while it is down); as
    /// IM_KEYDOWN. \since 1.3
    IM_KEYREPEAT = 1149,
    /// A character typed (WM_CHAR after TranslateMessage, or WM_UNICHAR); only for a keyboard
    /// manager in the message-fed mode that was asked for text (CKBManager::SetTextInput).
    /// Value: the Unicode code point. \since 1.3
    IM_CHAR = 1150,
};

/// \brief Modifier bits passed with every event to ZORInputSink::OnInputMessage.
///
/// The buttons and keys down in the keyboard manager's array, read once per DealMouse call.
/// These are not the Windows MK_ values: 0x04 is the middle button and 0x10 is shift.
enum ZORInputModifier : unsigned int {
    IMF_LBUTTON = 0x01, ///< Left button (VK_LBUTTON) down.
    IMF_RBUTTON = 0x02, ///< Right button (VK_RBUTTON) down.
    IMF_MBUTTON = 0x04, ///< Middle button (VK_MBUTTON) down.
    IMF_CONTROL = 0x08, ///< Either control key (VK_CONTROL) down.
    IMF_SHIFT = 0x10,   ///< Either shift key (VK_SHIFT) down.
    IMF_ALT = 0x20,     ///< Either alt key (VK_MENU) down.
};

/// \brief The host's receiver of mouse events, implemented by the host.
///
/// The module calls only OnInputMessage, and only from inside ZORInputDevice::DealMouse, on
/// the thread that calls it. OnInputMessage is the third entry of the virtual table; the two
/// before it are the host's own. The virtual destructor is declared after OnInputMessage, so
/// its entries follow the first three and do not move them.
/// \lifetime Not owned by the module: the host keeps the sink alive while any device it was
/// given to may call DealMouse.
class ZORInputSink {
public:
    /// \brief The host's own operation; never called by the module. Does nothing by default.
    virtual void HostOperation1() {}
    /// \brief The host's own operation; never called by the module. Does nothing by default.
    virtual void HostOperation2() {}
    /// \brief Receives one event.
    /// \param code an event code, one of ::ZORInputMessage.
    /// \param value the packed cursor position, a drag delta or the wheel value, as the code's
    ///        description says.
    /// \param modifiers the ::ZORInputModifier bits down during this DealMouse call.
    /// \thread The thread that called ZORInputDevice::DealMouse, from inside that call.
    ///        The sink may call the device back, and its keyboard manager: what a call changes
    ///        is seen by the later steps of the same DealMouse (the keyboard manager's array,
    ///        a raw mouse read that replaces the wheel value still to be sent, the setters);
    ///        what the call has already decided stays (the move test, the position and the
    ///        modifiers of the step under way). Release gives up the interfaces at once and the
    ///        call's events still come. Init with another sink or keyboard manager takes
    ///        effect at the next step: the step under way goes on with the sink and manager it
    ///        started with, so keep them alive until DealMouse returns; a message-fed
    ///        manager's transitions not yet delivered then stay with that manager, and with no
    ///        sink the call ends. Messages the sink's own message pump feeds the manager are
    ///        delivered in the same call. The sink must not destroy the device or call its
    ///        DealMouse.
    virtual void OnInputMessage(unsigned int code, int value, unsigned int modifiers) = 0;
    /// \brief Virtual, so a host may delete its sink through a ZORInputSink pointer; the
    /// module never destroys a sink.
    virtual ~ZORInputSink() = default;

protected:
    /// \brief Constructs the base of a host's sink.
    ZORInputSink() = default;
    /// \brief Copies nothing: the base has no state.
    ZORInputSink(const ZORInputSink&) = default;
    /// \brief Copies nothing: the base has no state.
    /// \return this object.
    ZORInputSink& operator=(const ZORInputSink&) = default;
};

/// \brief Abstract base of the module's objects.
///
/// Its virtual table holds, in order: the destructor, Init, Release and Clear.
class ZORDLL_API ZORObject {
public:
    /// \brief Constructs an object with no state.
    ZORObject() {}
    /// \brief Copies nothing: the base has no state.
    ZORObject(const ZORObject&) {}
    /// \brief Copies nothing: the base has no state.
    /// \return this object.
    ZORObject& operator=(const ZORObject&) { return *this; }
    /// \brief Destroys the object.
    virtual ~ZORObject();

    /// \brief Sets the object up.
    /// \param param what the derived class reads its settings from.
    /// \return 0 on success, -1 on failure.
    virtual int Init(void* param) = 0;
    /// \brief Gives up what Init created.
    /// \return 0 on success.
    virtual int Release() = 0;
    /// \brief Resets the object's state.
    /// \return 0 on success.
    virtual int Clear() = 0;

    /// \name Allocation on the module's heap
    /// `new` and `delete` of a device, and of a host's class derived from ZORObject, allocate
    /// and free on the module's own heap, whatever C runtime the host links (/MD, /MDd, /MT,
    /// mingw-w64's): a device the host creates with `new` is freed by the module's deleting
    /// destructor. Arrays (`new[]`) use the host's global operators, as before.
    ///@{

    /// \brief Allocates an object.
    /// \param size the object's size in bytes.
    /// \return the block. When memory runs out, the mingw-w64 build throws std::bad_alloc, as
    /// the global operator new does; the MSVC-ABI build, which has no exceptions, calls the C
    /// runtime's new handler (_set_new_handler) and, without one, ends the program. The
    /// std::nothrow form returns null instead.
    static void* ZORDLL_CALL operator new(std::size_t size);
    /// \brief Allocates an object, or returns null: `new (std::nothrow) ZORInputDevice`.
    /// \param size the object's size in bytes.
    /// \return the block, or null when memory runs out.
    static void* ZORDLL_CALL operator new(std::size_t size, const std::nothrow_t&) noexcept;
    /// \brief Frees an object allocated by either form above.
    /// \param block the block, or null.
    static void ZORDLL_CALL operator delete(void* block) noexcept;
    /// \brief Frees the block when the constructor of a `new (std::nothrow)` object throws.
    /// \param block the block.
    static void ZORDLL_CALL operator delete(void* block, const std::nothrow_t&) noexcept {
        operator delete(block);
    }
    /// \brief Placement form, so that `new (buffer) ZORInputDevice` still constructs in the
    /// host's own memory, which the host also frees.
    /// \param where the memory to construct in.
    /// \return `where`.
    static void* ZORDLL_CALL operator new(std::size_t, void* where) noexcept { return where; }
    /// \brief Placement form: frees nothing.
    static void ZORDLL_CALL operator delete(void*, void*) noexcept {}
#if defined(__cpp_aligned_new)
    /// \brief Allocates an over-aligned object (a host's class with an `alignas` member).
    /// \param size the object's size in bytes.
    /// \param alignment its alignment.
    /// \return the block; when memory runs out, as operator new(std::size_t).
    static void* ZORDLL_CALL operator new(std::size_t size, std::align_val_t alignment);
    /// \brief Allocates an over-aligned object, or returns null.
    /// \param size the object's size in bytes.
    /// \param alignment its alignment.
    /// \return the block, or null when memory runs out.
    static void* ZORDLL_CALL operator new(std::size_t size, std::align_val_t alignment,
                                          const std::nothrow_t&) noexcept;
    /// \brief Frees an over-aligned object.
    /// \param block the block, or null.
    /// \param alignment the alignment it was allocated with.
    static void ZORDLL_CALL operator delete(void* block, std::align_val_t alignment) noexcept;
    /// \brief Frees the block when the constructor of a `new (std::nothrow)` over-aligned
    /// object throws.
    /// \param block the block.
    /// \param alignment the alignment it was allocated with.
    static void ZORDLL_CALL operator delete(void* block, std::align_val_t alignment,
                                            const std::nothrow_t&) noexcept {
        operator delete(block, alignment);
    }
#endif
    ///@}

protected:
    /// \brief Diagnostic hook for derived classes; ignores its arguments and does nothing.
    void DebugMSG(const char*, const char*, const char*, int) {}
};

/// \brief What the host asks ZORInputDevice::Init for.
///
/// Default-constructed: version 100, cooperative level 6, everything else zero or null. Init
/// copies what it needs, so the record may be discarded once Init has returned.
struct ZORDLL_API ZORInputInit {
    DWORD dwVersion; ///< Version stamp; Init fails unless it is exactly 100.
    HWND hWnd;       ///< The host's top-level window the devices are bound to.
    /// Instance handle given to DirectInput8Create: the host's own module,
    /// GetModuleHandle(nullptr) or WinMain's first argument. Init fails when it is null.
    HINSTANCE hInstance;
    int bKeyboard; ///< Nonzero: open the system keyboard.
    int bMouse;    ///< Nonzero: open the system mouse (its wheel feeds IM_WHEEL).
    /// Not read by Init: the devices always open at level 6 (DISCL_NONEXCLUSIVE |
    /// DISCL_FOREGROUND); change it afterwards with SetKeyboardLevel and SetMouseLevel.
    DWORD dwCoopLevel;
    ZORInputSink* pSink; ///< Receiver of DealMouse's events, or null for none. Not owned.
    /// The keyboard manager DealMouse refreshes and reads buttons and modifier keys from.
    /// Not owned. Null: every button and key reads as up.
    CKBManager* pKBManager;
    /// Movement threshold in pixels: IM_MOUSEMOVE needs both axes to move by more than this
    /// between two DealMouse calls. Negative: every quiet call sends a move.
    int nMousePrecision;

    /// \brief Version 100, cooperative level 6, every other field zero or null.
    ZORInputInit();
    /// \brief Copies the nine fields.
    /// \param other the record to copy.
    ZORInputInit(const ZORInputInit& other);
    /// \brief Copies the nine fields.
    /// \param other the record to copy.
    /// \return this record.
    ZORInputInit& operator=(const ZORInputInit& other);
    /// \brief Does nothing; virtual, so the record has a virtual table.
    virtual ~ZORInputInit();

    /// \name Allocation on the module's heap
    /// As for ZORObject: `new` and `delete` of a record allocate and free on the module's
    /// heap, which its deleting destructor frees to.
    ///@{

    /// \brief Allocates a record, as ZORObject's operator new.
    /// \param size the record's size in bytes.
    /// \return the block.
    static void* ZORDLL_CALL operator new(std::size_t size);
    /// \brief Allocates a record, or returns null: `new (std::nothrow) ZORInputInit`.
    /// \param size the record's size in bytes.
    /// \return the block, or null when memory runs out.
    static void* ZORDLL_CALL operator new(std::size_t size, const std::nothrow_t&) noexcept;
    /// \brief Frees a record allocated by either form above.
    /// \param block the block, or null.
    static void ZORDLL_CALL operator delete(void* block) noexcept;
    /// \brief Frees the block when the constructor of a `new (std::nothrow)` record throws.
    /// \param block the block.
    static void ZORDLL_CALL operator delete(void* block, const std::nothrow_t&) noexcept {
        operator delete(block);
    }
    /// \brief Placement form: `new (buffer) ZORInputInit` constructs in the host's memory.
    /// \param where the memory to construct in.
    /// \return `where`.
    static void* ZORDLL_CALL operator new(std::size_t, void* where) noexcept { return where; }
    /// \brief Placement form: frees nothing.
    static void ZORDLL_CALL operator delete(void*, void*) noexcept {}
#if defined(__cpp_aligned_new)
    /// \brief Allocates an over-aligned object of a class derived from the record.
    /// \param size the object's size in bytes.
    /// \param alignment its alignment.
    /// \return the block.
    static void* ZORDLL_CALL operator new(std::size_t size, std::align_val_t alignment);
    /// \brief Allocates an over-aligned object, or returns null.
    /// \param size the object's size in bytes.
    /// \param alignment its alignment.
    /// \return the block, or null when memory runs out.
    static void* ZORDLL_CALL operator new(std::size_t size, std::align_val_t alignment,
                                          const std::nothrow_t&) noexcept;
    /// \brief Frees an over-aligned object.
    /// \param block the block, or null.
    /// \param alignment the alignment it was allocated with.
    static void ZORDLL_CALL operator delete(void* block, std::align_val_t alignment) noexcept;
    /// \brief Frees the block when the constructor of a `new (std::nothrow)` over-aligned
    /// object throws.
    /// \param block the block.
    /// \param alignment the alignment it was allocated with.
    static void ZORDLL_CALL operator delete(void* block, std::align_val_t alignment,
                                            const std::nothrow_t&) noexcept {
        operator delete(block, alignment);
    }
#endif
    ///@}
};

/// \brief The raw DirectInput mouse axes, as ZORInputDevice::GetMousePos hands them back.
struct ZORDLL_API ZORMousePos {
    LONG x; ///< X axis: the motion since the last read in relative mode, else the position.
    LONG y; ///< Y axis, as x.
    LONG z; ///< Wheel axis: the turn since the last read in relative mode, else the position.

    /// \brief Copies the three axes.
    /// \param other the record to copy.
    /// \return this record.
    ZORMousePos& operator=(const ZORMousePos& other);
};

/// \brief The input device: the system keyboard and mouse, opened for the host's window.
///
/// Results follow one convention: an `int` is 0 for success and -1 for failure, a `bool` is
/// true for success, and a `long` is the DirectInput HRESULT passed through, or E_FAIL when
/// the device in question is not open (MouseUnAcquire and DealMouse are the exceptions).
/// \thread Every call, GetDevice included, from one thread at a time; the module takes no
/// locks. DealMouse runs on the thread that pumps the window's messages.
/// \lifetime The host owns the device, the sink and the keyboard manager; the device owns
/// only its DirectInput interfaces.
class ZORDLL_API ZORInputDevice : public ZORObject {
public:
    /// \brief Constructs a device with no interfaces, the cursor at (0, 0), and reads the
    /// system double-click time. Registers the new device as the current one (GetDevice).
    ZORInputDevice();
    /// \brief Copies every setting and buffer; the copy shares the device's interfaces and
    /// holds its own reference on each. GetDevice is not changed.
    /// \param other the device to copy.
    ZORInputDevice(const ZORInputDevice& other);
    /// \brief Gives up this device's interfaces and copies `other` as the copy constructor does.
    /// \param other the device to copy.
    /// \return this device.
    ZORInputDevice& operator=(const ZORInputDevice& other);
    /// \brief Releases whatever the device holds; GetDevice returns null afterwards when
    /// this was the current device.
    ~ZORInputDevice() override;

    /// \brief Opens the devices a ZORInputInit asks for.
    ///
    /// First gives up whatever an earlier Init created (through the virtual Release). Then
    /// checks the record, stores the window and instance, creates the DirectInput root
    /// object and opens the keyboard and the mouse as asked, each at cooperative level 6 and
    /// acquired once (a failed acquisition is not a failure: polls retry it). Last it takes
    /// the sink, the keyboard manager, the threshold and the double-click time.
    /// \param param a ZORInputInit.
    /// \return 0 on success; -1 for a null record, a version other than 100, a null
    /// instance, or a failing DirectInput step. After a failure the window and instance
    /// stay stored, what was created stays held until Release, and the earlier sink,
    /// manager and threshold stay in place.
    int Init(void* param) override;
    /// \brief Unacquires the keyboard and releases the keyboard, the mouse and the root
    /// object. Handles, settings and buffers stay. May be called any number of times.
    /// \return 0.
    int Release() override;
    /// \brief The current device: the one most recently constructed.
    /// \return that device, or null once it has been destroyed.
    static ZORInputDevice* ZORDLL_CALL GetDevice();
    /// \brief Whether a window is stored.
    /// \return 1 when the last Init stored a non-null window (even if it failed later), else 0.
    int IsInit() const;
    /// \brief The window the last Init stored.
    /// \return the window handle (an HWND), or null.
    HWND__* GetWnd() const;
    /// \brief The instance handle the last Init stored.
    /// \return the instance handle (an HINSTANCE), or null.
    HINSTANCE__* GetInstance() const;

    /// \brief Polls the keyboard into the 256-byte scan-code buffer.
    ///
    /// The buffer is zeroed, then read. When the read fails (the window lost the foreground,
    /// for example) the keyboard is acquired again and the buffer stays zero for this poll:
    /// every key reads as up until the next poll reads real state. A key pressed and
    /// released between two reads is not seen, unless the keyboard manager in the message-fed
    /// mode keeps the taps (CKBManager::SetStickyKeys): then a read also has each key pressed
    /// since the previous successful read down, once.
    /// \return 0 when the buffer was read or the keyboard was acquired again; -1 when no
    /// keyboard is open (the buffer is left as it was) or acquiring failed (the window is in
    /// the background).
    int GainKeyBoardState();
    /// \brief Whether a key was down at the last poll.
    /// \param key a DirectInput scan code (DIK_ value), such as 0x39 for space.
    /// \return 0x80 (128, not 1) when the key is down, 0 when it is up.
    int IsDown(unsigned char key) const;
    /// \brief Whether every one of a set of keys was down at the last poll.
    /// \param keys the scan codes; only the first `count` are read, and reading stops at the
    ///        first key that is up.
    /// \param count how many codes to check.
    /// \return 1 when each of the first `count` keys is down, also for `count` <= 0; 0 when
    /// one is up, or for a null `keys` with a positive `count`.
    int IsKeyDown(unsigned char* keys, int count) const;
    /// \brief The scan-code buffer itself, 256 bytes, a key down when its bit 0x80 is set.
    /// \return the buffer's address, valid for the device's lifetime; its contents change at
    /// every poll and Clear.
    const char* GetKeyStatePtr() const;
    /// \brief Sets every byte of the scan-code buffer to 0 (all keys up); the mouse buffer
    /// is not touched.
    /// \return 0.
    int Clear() override;
    /// \brief Acquires the keyboard; does nothing without one. The result is dropped.
    void KeyAcquire();
    /// \brief Unacquires the keyboard; does nothing without one. The result is dropped.
    void KeyUnAcquire();
    /// \brief Sets the keyboard's cooperative level, without unacquiring it first.
    /// \param flags DISCL_ flags; DirectInput refuses a new level while the keyboard is
    ///        acquired, so call KeyUnAcquire first.
    /// \return true when the level was set; false without a keyboard or when refused.
    bool SetKeyboardLevel(unsigned long flags);

    /// \brief Reads the raw mouse state (axes and eight buttons) into the mouse buffer.
    /// The buffer is zeroed first; there is no re-acquisition here.
    /// \return the HRESULT of the read (DI_OK, DIERR_INPUTLOST, DIERR_NOTACQUIRED...), or
    /// E_FAIL when no mouse is open.
    long GainMouseState();
    /// \brief GainKeyBoardState, whose result is dropped, then GainMouseState.
    /// \return GainMouseState's result.
    int GainInputState();
    /// \brief Acquires the mouse.
    /// \return the HRESULT of Acquire (S_FALSE when already acquired), or E_FAIL when no
    /// mouse is open.
    long MouseAcquire();
    /// \brief Unacquires the mouse.
    /// \return the HRESULT of Unacquire (S_FALSE when not acquired), or 1 (S_FALSE, not
    /// E_FAIL) when no mouse is open.
    long MouseUnAcquire();
    /// \brief Sets the mouse's cooperative level, without unacquiring it first.
    /// \param flags DISCL_ flags; call MouseUnAcquire first, as for SetKeyboardLevel.
    /// \return true when the level was set; false without a mouse or when refused.
    bool SetMouseLevel(unsigned long flags);
    /// \brief Switches the mouse between absolute and relative axes.
    ///
    /// Records the mode asked for, unacquires the mouse, sets the axis mode and acquires it
    /// again. In absolute mode the wheel reports its position, not a turn, so DealMouse then
    /// sends IM_WHEEL on every call while that position is not 0.
    /// \param bAbsolute true for absolute axes, false for relative ones.
    /// \return true when the mode was set; false without a mouse (nothing changes) or when
    /// DirectInput refuses it (the mouse is left unacquired until the next MouseAcquire or
    /// DealMouse).
    bool SetMouseMode(bool bAbsolute);
    /// \brief The axis mode last asked for.
    /// \return 1 after SetMouseMode(true), also when that failed, and still after a new Init
    /// that reopened the mouse with relative axes; 0 otherwise.
    int IsMouseAbs() const;
    /// \brief The axes the last mouse read left in the buffer; reads nothing itself.
    /// \param out where to copy them as well, or null.
    /// \return one record shared by all devices in the process, overwritten by every call.
    const ZORMousePos* GetMousePos(ZORMousePos* out) const;
    /// \brief Whether a mouse button was down at the last mouse read.
    /// \param button 0 to 7.
    /// \return 0x80 when down; 0 when up or for any other index.
    int IsMSDown(int button) const;
    /// \brief The cursor position the last DealMouse took (with GetCursorPos, in screen
    /// pixels, or from the window's messages with CKBManager::SetFrameFromMessages), (0, 0)
    /// before the first. For the position now, call the Windows GetCursorPos.
    /// \return the device's own record, valid for its lifetime.
    const POINT* GetCursorPos() const;
    /// \brief The movement threshold in pixels.
    /// \return the threshold Init or SetMousePrecision set last.
    int GetMousePrecision() const;
    /// \brief Sets the movement threshold in pixels; the next Init replaces it.
    /// \param precision a move needs both axes to change by more than this.
    void SetMousePrecision(int precision);
    /// \brief From the next DealMouse on, unacquire the mouse again after reading its wheel.
    void stopmouseAcquire();
    /// \brief From the next DealMouse on, keep the mouse acquired after reading it.
    void resumemouseAcquire();

    /// \brief Reads one poll of input and sends its events to the sink.
    ///
    /// Acquires and reads the mouse for its wheel, takes the cursor with GetCursorPos, has
    /// the keyboard manager Refresh its array (GetKeyboardState), and compares all of it with
    /// the previous call. Events go out in this order: drag deltas, wheel, left, right,
    /// middle, move. A press and release that both fall between two calls are not seen, so
    /// call it every frame.
    ///
    /// With a keyboard manager in the message-fed mode (CKBManager::OnWindowMessage), the
    /// call first delivers every transition the window received since the previous call, in
    /// the order received, each as a call made at its message would have seen it: its button
    /// events carry the message's position, its releases are timed for double clicks by the
    /// message's time, and its modifier bits and the chord rule follow from the state at that
    /// transition. The transition that ends a left-plus-right chord then sends, last, the
    /// release of the button held before the chord, as the poll after that message would
    /// (without the mode it comes at the next call). Drag deltas and moves run from one
    /// transition's position to the next, so
    /// those of one call add up to the motion since the previous call. Then the call goes on as
    /// above, at the cursor now, with the wheel. With CKBManager::SetExtraButtons the
    /// transitions also bring IM_XBUTTON1DOWN to IM_XBUTTON2UP (after the middle button's
    /// events) and IM_HWHEEL (after the wheel's place). With CKBManager::SetKeyEvents and
    /// CKBManager::SetTextInput the key events and characters come as events of their own
    /// (IM_KEYDOWN to IM_CHAR), before the transition whose message came after theirs, or after
    /// the last one, and before the call's own step.
    ///
    /// With CKBManager::SetFrameFromMessages (since 1.3) the calls after the one that finds
    /// it on read no mouse: the cursor is where the window's latest mouse message put it
    /// (GetCursorPos only when the messages cannot know it), each WM_MOUSEWHEEL is an
    /// IM_WHEEL at its transition (before IM_HWHEEL), and the call's own step sends no wheel;
    /// GetMousePos and IsMSDown then give what the host's own GainMouseState left.
    /// The call that finds it on reads the mouse and sends DirectInput's turn, as without it;
    /// the call after the last one made so sends no DirectInput turn.
    ///
    /// Without a keyboard manager every button and modifier key reads as up, and modifiers
    /// are 0: moves and wheel turns are reported, and so is the release of a button the
    /// device last saw down (when a new Init dropped the manager while a button was held),
    /// since the button now reads as up; no press is reported.
    /// \thread The thread that pumps the window's messages: the keyboard manager reads that
    /// thread's input state, which only follows the input that thread has processed.
    /// \return 1 when no sink is set (nothing is read); otherwise 0 once the events are sent.
    long DealMouse();
    /// \brief Whether the left-plus-right chord has fully ended.
    /// \return 0 from the call that sees both buttons down until the call that sees both up;
    /// 1 otherwise.
    int IsFullEndDoubleButtonDown() const;

protected:
    /// \brief Creates the DirectInput root object from the stored instance; does not release
    /// one already held.
    /// \return false when the instance is null or DirectInput8Create fails.
    bool CreateDevice();
    /// \brief Opens the system keyboard (scan-code format, level 6, acquired once) over the
    /// member, without releasing one already held. Needs the root object.
    /// \return false when a step fails.
    bool InitKeyBoard();
    /// \brief Opens the system mouse (DIMOUSESTATE2 format, level 6, acquired once) over the
    /// member, without releasing one already held. Needs the root object.
    /// \return false when a step fails.
    bool InitMouse();

    /// \brief The current device (GetDevice): the most recently constructed one.
    static ZORInputDevice* sm_pDevice;

private:
    void CopyFrom(const ZORInputDevice& other);
    void ReadMouseForEvents();
    const BYTE* RefreshKeyArray();

    HWND m_hWnd;
    HINSTANCE m_hInstance;
    IDirectInput8A* m_pDI;
    IDirectInputDevice8A* m_pKeyboard;
    IDirectInputDevice8A* m_pMouse;
    int m_bMouseAbs;
    BYTE m_KeyState[256];
    DIMOUSESTATE2 m_MouseState;
    ZORInputSink* m_pSink;
    CKBManager* m_pKBManager;
    int m_nMousePrecision;
    POINT m_ptCursor;
    int m_bStopMouseAcquire;
    int m_bBothButtons;
    int m_bLButtonDown;
    int m_bRButtonDown;
    int m_bMButtonDown;
    DWORD m_dwDoubleClickTime;
};

#pragma pack(pop)
