/*
 * Opens, copies and gives up the DirectInput interfaces behind an input device. Init releases what
 * was held, creates the root interface, then opens the keyboard and mouse as requested, both of
 * which need the root. Copies share the interfaces, each object holding its own references and
 * giving them back in Release. The object most recently made by the default constructor is the one
 * GetDevice returns.
 */
#include <ZORDll/ZORInput.h>

#include "../core/ModuleState.h"
#include "Interfaces.h"

#include <cstring>

using zordll::addRef;
using zordll::kDefaultCoopLevel;
using zordll::releaseInterface;

namespace {

// A device made where one was destroyed makes its first poll as a new device does, whatever
// the one before made its polls from (see DealMouse).
void forgetFrames(const ZORInputDevice* device) {
    if (zordll::wasFramed(device))
        zordll::setFramed(device, false);
}

} // namespace

ZORInputDevice::ZORInputDevice()
    : m_hWnd(nullptr), m_hInstance(nullptr), m_pDI(nullptr), m_pKeyboard(nullptr),
      m_pMouse(nullptr), m_bMouseAbs(0), m_KeyState(), m_MouseState(), m_pSink(nullptr),
      m_pKBManager(nullptr), m_nMousePrecision(0), m_ptCursor(), m_bStopMouseAcquire(0),
      m_bBothButtons(0), m_bLButtonDown(0), m_bRButtonDown(0), m_bMButtonDown(0),
      m_dwDoubleClickTime(0) {
    sm_pDevice = this;
    m_dwDoubleClickTime = ::GetDoubleClickTime();
}

// CopyFrom assigns every member without reading the old values, so none is initialised first. A
// copy does not become the device that GetDevice returns.
ZORInputDevice::ZORInputDevice(const ZORInputDevice& other) : ZORObject(other) {
    CopyFrom(other);
}

ZORInputDevice& ZORInputDevice::operator=(const ZORInputDevice& other) {
    if (this == &other)
        return *this;
    // CopyFrom overwrites these pointers, so they are kept aside to be released afterwards. If
    // both objects share an interface with 2 references, the count goes to 3 in the copy and back
    // to 2 here.
    IDirectInput8A* heldRoot = m_pDI;
    IDirectInputDevice8A* heldKeyboard = m_pKeyboard;
    IDirectInputDevice8A* heldMouse = m_pMouse;
    CopyFrom(other);
    releaseInterface(heldKeyboard);
    releaseInterface(heldMouse);
    releaseInterface(heldRoot);
    return *this;
}

ZORInputDevice::~ZORInputDevice() {
    ZORInputDevice::Release();
    // Destroying an older device leaves the newer one registered.
    if (sm_pDevice == this)
        sm_pDevice = nullptr;
    forgetFrames(this);
}

// Copies every member and takes this object's own reference on each interface.
void ZORInputDevice::CopyFrom(const ZORInputDevice& other) {
    m_hWnd = other.m_hWnd;
    m_hInstance = other.m_hInstance;
    m_pDI = other.m_pDI;
    m_pKeyboard = other.m_pKeyboard;
    m_pMouse = other.m_pMouse;
    m_bMouseAbs = other.m_bMouseAbs;
    std::memcpy(m_KeyState, other.m_KeyState, sizeof m_KeyState);
    m_MouseState = other.m_MouseState;
    // The sink and the manager are copied as bare pointers, without a reference: the device does
    // not own them.
    m_pSink = other.m_pSink;
    m_pKBManager = other.m_pKBManager;
    m_nMousePrecision = other.m_nMousePrecision;
    m_ptCursor = other.m_ptCursor;
    m_bStopMouseAcquire = other.m_bStopMouseAcquire;
    m_bBothButtons = other.m_bBothButtons;
    m_bLButtonDown = other.m_bLButtonDown;
    m_bRButtonDown = other.m_bRButtonDown;
    m_bMButtonDown = other.m_bMButtonDown;
    m_dwDoubleClickTime = other.m_dwDoubleClickTime;
    // Null interfaces are skipped, so a device opened without a keyboard or mouse can be copied
    // too.
    addRef(m_pDI);
    addRef(m_pKeyboard);
    addRef(m_pMouse);
}

int ZORInputDevice::Init(void* param) {
    // Done before the parameter is checked, so even an Init that fails at once closes what was
    // open.
    Release();
    const ZORInputInit* init = static_cast<const ZORInputInit*>(param);
    if (!init || init->dwVersion != 100)
        return -1;
    m_hWnd = init->hWnd;
    m_hInstance = init->hInstance;
    if (!m_hInstance || !CreateDevice())
        return -1;
    if (init->bKeyboard && !InitKeyBoard())
        return -1;
    if (init->bMouse && !InitMouse())
        return -1;
    // Reached only when every requested device has opened; a failed Init leaves these settings as
    // they were.
    m_pSink = init->pSink;
    m_pKBManager = init->pKBManager;
    m_nMousePrecision = init->nMousePrecision;
    m_dwDoubleClickTime = ::GetDoubleClickTime();
    return 0;
}

bool ZORInputDevice::CreateDevice() {
    if (!m_hInstance)
        return false;
    void* root = nullptr;
    const HRESULT hr =
        ::DirectInput8Create(m_hInstance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &root, nullptr);
    m_pDI = static_cast<IDirectInput8A*>(root);
    return SUCCEEDED(hr) && m_pDI;
}

// A keyboard whose data format cannot be set can never be read, so that counts as a failure.
bool ZORInputDevice::InitKeyBoard() {
    if (!m_pDI || FAILED(m_pDI->CreateDevice(GUID_SysKeyboard, &m_pKeyboard, nullptr)) ||
        !m_pKeyboard)
        return false;
    // DirectInput wants the data format and the cooperative level set before the device is
    // acquired.
    if (FAILED(m_pKeyboard->SetDataFormat(&c_dfDIKeyboard)) ||
        FAILED(m_pKeyboard->SetCooperativeLevel(m_hWnd, kDefaultCoopLevel)))
        return false;
    // The result is ignored because a foreground device cannot be acquired while its window is in
    // the background. GainKeyBoardState acquires again when a read fails.
    m_pKeyboard->Acquire();
    return true;
}

bool ZORInputDevice::InitMouse() {
    if (!m_pDI || FAILED(m_pDI->CreateDevice(GUID_SysMouse, &m_pMouse, nullptr)) || !m_pMouse)
        return false;
    // This format fixes the layout of the state read into m_MouseState, so the two have to change
    // together.
    if (FAILED(m_pMouse->SetDataFormat(&c_dfDIMouse2)) ||
        FAILED(m_pMouse->SetCooperativeLevel(m_hWnd, kDefaultCoopLevel)))
        return false;
    m_pMouse->Acquire();
    return true;
}

int ZORInputDevice::Release() {
    // Each pointer is null after its release, so calling this again, as Init and the destructor
    // do, is harmless.
    if (m_pKeyboard)
        m_pKeyboard->Unacquire();
    releaseInterface(m_pKeyboard);
    releaseInterface(m_pMouse);
    releaseInterface(m_pDI);
    return 0;
}

ZORInputDevice* ZORInputDevice::GetDevice() {
    return sm_pDevice;
}

int ZORInputDevice::IsInit() const {
    return m_hWnd ? 1 : 0;
}

HWND ZORInputDevice::GetWnd() const {
    return m_hWnd;
}

HINSTANCE ZORInputDevice::GetInstance() const {
    return m_hInstance;
}
