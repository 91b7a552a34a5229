// A simulated DirectInput device: the system keyboard or the system mouse.
#pragma once

#include "SimState.h"

namespace zorsim::detail {

class SimRoot;

class SimDevice final : public IDirectInputDevice8A, public Counted {
public:
    SimDevice(Target kind, SimRoot& root);

    DWORD AddRef() override;
    DWORD Release() override;
    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT GetDeviceState(DWORD size, LPVOID data) override;
    HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) override;

    // The desktop's foreground moved to `window`: a foreground device of another window
    // loses its acquisition.
    void onForegroundChange(HWND window);

private:
    void onLastRelease() override;
    HRESULT doSetDataFormat(LPCDIDATAFORMAT format);
    HRESULT doSetCooperativeLevel(HWND window, DWORD flags);
    HRESULT doAcquire();
    HRESULT doGetDeviceState(DWORD size, LPVOID data);
    HRESULT doSetProperty(REFGUID property, LPCDIPROPHEADER header);
    void readMouse(DIMOUSESTATE2& out);
    bool inForeground() const;

    SimRoot* m_root;
    LPCDIDATAFORMAT m_format = nullptr;
    HWND m_window = nullptr;
    DWORD m_coopLevel = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    bool m_acquired = false;
    bool m_lost = false;
    bool m_absolute = false;
    std::array<LONG, 3> m_readFrom{}; // motion counters at the last read or acquisition
};

} // namespace zorsim::detail
