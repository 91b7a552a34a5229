// ZORDll: keyboard state and mouse events for a host window, read through DirectInput 8.
//
// A host fills a ZORInputInit, constructs one ZORInputDevice, calls Init, and then, from its
// own loop, polls the keyboard (GainKeyBoardState, then IsDown, IsKeyDown or GetKeyStatePtr)
// and calls DealMouse, which reports mouse activity to the host's ZORInputSink. The module
// throws nothing and logs nothing: every failure is a return value. It takes no locks; the
// host makes its calls one at a time.
#pragma once

#include <ZORDll/ZORExport.h>
#include <ZORDll/ZORPlatform.h>

class CKBManager;

// Event codes passed to ZORInputSink::OnInputMessage. Button and move events carry the
// packed cursor position (screen x in the low 16 bits, screen y in the high 16 bits), the
// drag events a delta in pixels and the wheel event the wheel value just read.
enum ZORInputMessage : unsigned int {
    IM_MOUSEMOVE = 1125,
    IM_LBUTTONDOWN = 1126,
    IM_LBUTTONUP = 1127,
    IM_LBUTTONDBLCLK = 1128,
    IM_RBUTTONDOWN = 1130,
    IM_RBUTTONDBLCLK = 1131, // note: below IM_RBUTTONUP, unlike the left button's codes
    IM_RBUTTONUP = 1132,
    IM_MBUTTONDOWN = 1133,
    IM_MBUTTONUP = 1134,
    IM_DRAGX = 1139,
    IM_DRAGY = 1140,
    IM_WHEEL = 1141,
};

// Modifier bits sent with every event: the buttons and keys down in the keyboard manager's
// array. Not the Windows MK_ values.
enum ZORInputModifier : unsigned int {
    IMF_LBUTTON = 0x01,
    IMF_RBUTTON = 0x02,
    IMF_MBUTTON = 0x04,
    IMF_CONTROL = 0x08,
    IMF_SHIFT = 0x10,
    IMF_ALT = 0x20,
};

// The host's receiver of mouse events. OnInputMessage is the third entry of the virtual
// table; the two before it are the host's own and are never called by the module.
class ZORInputSink {
public:
    virtual void HostOperation1() {}
    virtual void HostOperation2() {}
    // code: an IM_ value; value: see the event codes; modifiers: IMF_ bits.
    virtual void OnInputMessage(unsigned int code, int value, unsigned int modifiers) = 0;
    virtual ~ZORInputSink() = default;

protected:
    ZORInputSink() = default;
    ZORInputSink(const ZORInputSink&) = default;
    ZORInputSink& operator=(const ZORInputSink&) = default;
};

// Abstract base of the module's objects.
class ZORDLL_API ZORObject {
public:
    ZORObject() {}
    ZORObject(const ZORObject&) {}
    ZORObject& operator=(const ZORObject&) { return *this; }
    virtual ~ZORObject();

    virtual int Init(void* param) = 0;
    virtual int Release() = 0;
    virtual int Clear() = 0;

protected:
    // Diagnostic hook for derived classes; does nothing.
    void DebugMSG(const char*, const char*, const char*, int) {}
};

// What the host asks Init for. Default-constructed: version 100, cooperative level 6,
// everything else zero or null.
struct ZORDLL_API ZORInputInit {
    DWORD dwVersion;        // must be 100
    HWND hWnd;              // window the devices are bound to
    HINSTANCE hInstance;    // module instance for DirectInput8Create; must not be null
    int bKeyboard;          // nonzero: open the system keyboard
    int bMouse;             // nonzero: open the system mouse
    DWORD dwCoopLevel;      // not read by Init: devices always open at level 6
    ZORInputSink* pSink;    // receiver of DealMouse's events; not owned
    CKBManager* pKBManager; // keyboard manager DealMouse refreshes and reads; not owned
    int nMousePrecision;    // movement threshold in pixels for IM_MOUSEMOVE

    ZORInputInit();
    ZORInputInit(const ZORInputInit& other);
    ZORInputInit& operator=(const ZORInputInit& other);
    virtual ~ZORInputInit();
};

// The mouse axes: x, y and the wheel z.
struct ZORDLL_API ZORMousePos {
    LONG x;
    LONG y;
    LONG z;

    ZORMousePos& operator=(const ZORMousePos& other);
};

// The input device: the system keyboard and mouse, opened for the host's window.
class ZORDLL_API ZORInputDevice : public ZORObject {
public:
    // Registers the new device as the current one (GetDevice).
    ZORInputDevice();
    // Copies share the device's interfaces; each copy holds its own reference.
    ZORInputDevice(const ZORInputDevice& other);
    ZORInputDevice& operator=(const ZORInputDevice& other);
    // Releases whatever the device holds.
    ~ZORInputDevice() override;

    // Set-up and tear-down. Init takes a ZORInputInit; 0 on success, -1 on failure.
    int Init(void* param) override;
    int Release() override;
    // The current device, or null once it has been destroyed.
    static ZORInputDevice* GetDevice();
    int IsInit() const;
    HWND GetWnd() const;
    HINSTANCE GetInstance() const;

    // Keyboard: poll, then ask. IsDown answers 0x80 for a key down, 0 for up. IsKeyDown
    // answers 1 when every one of the first `count` scan codes is down (also for count <= 0),
    // and 0 for a null array with a positive count.
    int GainKeyBoardState();
    int IsDown(unsigned char key) const;
    int IsKeyDown(unsigned char* keys, int count) const;
    const char* GetKeyStatePtr() const;
    int Clear() override;
    void KeyAcquire();
    void KeyUnAcquire();
    bool SetKeyboardLevel(unsigned long flags);

    // Mouse: the raw DirectInput state, axis mode, acquisition and the move threshold.
    long GainMouseState();
    int GainInputState();
    long MouseAcquire();
    long MouseUnAcquire();
    bool SetMouseLevel(unsigned long flags);
    // Absolute or relative axes. IsMouseAbs reports the mode last asked for, even when the
    // change failed. In absolute mode the wheel reports its position, not a turn, so
    // DealMouse then sends IM_WHEEL on every call while that position is not 0.
    bool SetMouseMode(bool bAbsolute);
    int IsMouseAbs() const;
    // Fills one record shared by all devices (and *out when given); returns its address.
    const ZORMousePos* GetMousePos(ZORMousePos* out) const;
    // 0x80 when button 0 to 7 is down; 0 when up or for any other index.
    int IsMSDown(int button) const;
    const POINT* GetCursorPos() const;
    int GetMousePrecision() const;
    void SetMousePrecision(int precision);
    void stopmouseAcquire();
    void resumemouseAcquire();

    // Reads the mouse, the cursor and the keyboard manager and sends this poll's events to
    // the sink: drag deltas, wheel, left, right, middle, move, in that order. Returns 1 and
    // does nothing when no sink is set, else 0. With a sink but no keyboard manager every
    // button and modifier key reads as up, so only moves and wheel turns are reported.
    long DealMouse();
    // 1 unless a left-plus-right chord is in progress.
    int IsFullEndDoubleButtonDown() const;

protected:
    bool CreateDevice();
    bool InitKeyBoard();
    bool InitMouse();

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
