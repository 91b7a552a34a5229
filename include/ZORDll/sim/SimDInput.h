/// \file
/// \brief DirectInput-8-shaped interfaces of the simulated platform.
///
/// Declares the part of DirectInput 8 that the module calls: the root object, the device
/// interface, the predefined keyboard and mouse data formats, the axis-mode property and the
/// result codes. ZORSim implements them over the simulated desktop and follows the rules
/// Windows applies (acquisition, foreground loss, argument checks); see ZORSim.h. The names
/// are DirectInput's own and mean what its documentation says of them, so the reference does
/// not list them again.
#pragma once

#include "SimWin32.h"

/// \cond WINDOWS_SHAPED

#define DIRECTINPUT_VERSION 0x0800

#define DI_OK S_OK
#define DI_NOEFFECT S_FALSE
#define DIERR_INVALIDPARAM ZorHResult(0x80070057u)
#define DIERR_NOTACQUIRED ZorHResult(0x8007000Cu)
#define DIERR_INPUTLOST ZorHResult(0x8007001Eu)
#define DIERR_ACQUIRED ZorHResult(0x800700AAu)
#define DIERR_OTHERAPPHASPRIO ZorHResult(0x80070005u)
#define DIERR_DEVICENOTREG ZorHResult(0x80040154u)
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_UNSUPPORTED ZorHResult(0x80004001u)
#define DIERR_OLDDIRECTINPUTVERSION ZorHResult(0x8007047Eu)
#define DIERR_BETADIRECTINPUTVERSION ZorHResult(0x80070481u)

#define DISCL_EXCLUSIVE 0x00000001
#define DISCL_NONEXCLUSIVE 0x00000002
#define DISCL_FOREGROUND 0x00000004
#define DISCL_BACKGROUND 0x00000008
#define DISCL_NOWINKEY 0x00000010

#define DIDF_ABSAXIS 0x00000001
#define DIDF_RELAXIS 0x00000002

#define DIPH_DEVICE 0
#define DIPROPAXISMODE_ABS 0
#define DIPROPAXISMODE_REL 1

// The data format a device reads into. Only the fields the simulation needs are declared.
struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
};
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;

struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
typedef const DIPROPHEADER* LPCDIPROPHEADER;

struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};

struct DIMOUSESTATE2 {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[8];
};

struct IUnknown {
    virtual DWORD AddRef() = 0;
    virtual DWORD Release() = 0;

protected:
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

struct IDirectInputDevice8A : IUnknown {
    virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
    virtual HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) = 0;

protected:
    ~IDirectInputDevice8A() = default;
};
typedef IDirectInputDevice8A* LPDIRECTINPUTDEVICE8A;

struct IDirectInput8A : IUnknown {
    virtual HRESULT CreateDevice(REFGUID device, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN outer) = 0;

protected:
    ~IDirectInput8A() = default;
};
typedef IDirectInput8A* LPDIRECTINPUT8A;

ZORSIM_API extern const GUID IID_IDirectInput8A;
ZORSIM_API extern const GUID GUID_SysKeyboard;
ZORSIM_API extern const GUID GUID_SysMouse;
ZORSIM_API extern const GUID DIPROP_AXISMODE;
ZORSIM_API extern const DIDATAFORMAT c_dfDIKeyboard;
ZORSIM_API extern const DIDATAFORMAT c_dfDIMouse2;

ZORSIM_API HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* out,
                                      LPUNKNOWN outer);
/// \endcond
