/// \file
/// \brief The platform the module is built for.
///
/// The real DirectInput 8 and Windows services (windows.h, dinput.h), or the simulated
/// platform with the same shape (ZORDll/sim). The choice is made at configure time
/// (ZORDLL_PLATFORM) and recorded in ZORConfig.h; nothing else in the module looks at it.
#pragma once

#include <ZORDll/ZORConfig.h>

#if ZORDLL_PLATFORM_WIN32
#ifndef DIRECTINPUT_VERSION
/// \brief The DirectInput interface version the module is built against: 8.
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>
#include <dinput.h>
#else
#include <ZORDll/sim/SimDInput.h>
#endif
