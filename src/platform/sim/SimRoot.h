// The simulated DirectInput root object.
#pragma once

#include "SimState.h"

namespace zorsim::detail {

class SimRoot final : public IDirectInput8A, public Counted {
public:
    // Counted starts at one reference, which belongs to whoever asked for the root.
    SimRoot() : Counted(Target::Root) {}

    DWORD AddRef() override;
    DWORD Release() override;
    HRESULT CreateDevice(REFGUID device, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN outer) override;

private:
    // The body CreateDevice hands to perform; an injected fault skips it.
    HRESULT doCreateDevice(REFGUID device, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN outer);
};

} // namespace zorsim::detail
