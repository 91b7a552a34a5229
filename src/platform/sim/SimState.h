// The simulation's global state: the desktop, the interfaces handed out, the fault rules and
// the call log.
#pragma once

#include <ZORDll/sim/ZORSim.h>

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

struct HWND__ {
    int id;
    POINT clientOrigin;
    bool unicode;
};
struct HINSTANCE__ {
    int id;
};

namespace zorsim::detail {

struct Desktop {
    std::vector<std::unique_ptr<HWND__>> windows;
    HWND foreground = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    WindowProcedure procedure;
    POINT cursor = {0, 0};
    DWORD ticks = 0;
    DWORD tickStep = 0; // added before each of the next tickStepReads GetTickCount answers
    int tickStepReads = 0;
    UINT doubleClickTime = 500;
    std::array<BYTE, 256> virtualKeys{};
    std::array<BYTE, 256> scanKeys{};
    std::array<LONG, 3> motion{}; // accumulated mouse X, Y and wheel
    std::array<BYTE, 8> buttons{};
    std::deque<MSG> posted; // the thread's queue (postMessage)
    // The message sendMessage is delivering: its time and position.
    bool inMessage = false;
    DWORD messageTime = 0;
    POINT messagePos = {0, 0};

    bool isWindow(HWND window) const;
};

// Reference counting shared by the root object and the devices.
class Counted {
public:
    explicit Counted(Target target) : m_target(target) {}
    virtual ~Counted() = default;

    Target target() const { return m_target; }
    bool alive() const { return m_refs > 0; }
    DWORD addRef();
    DWORD release();
    // The same, logged: what the interfaces' AddRef and Release do.
    DWORD loggedAddRef();
    DWORD loggedRelease();
    // Counts a call on an interface released to zero; true when the call may go ahead.
    bool checkAlive() const;

protected:
    virtual void onLastRelease() {}

private:
    Target m_target;
    DWORD m_refs = 1;
};

class SimDevice;

struct Fault {
    Op op;
    Target target;
    HRESULT result;
    int remaining;
};

struct State {
    Desktop desktop;
    std::vector<std::unique_ptr<Counted>> objects;
    std::vector<SimDevice*> devices;
    std::vector<Fault> faults; // used up in order; erasing never allocates
    std::array<Call, 4096> log{};
    std::size_t logged = 0; // total ever logged; the ring holds the newest
    int auditFaults = 0;
};

State& state();

// Consumes a matching fault rule, if any, into `result`.
bool takeFault(Op op, Target target, HRESULT& result);
void log(Op op, Target target, std::uintptr_t arg1, std::uintptr_t arg2, HRESULT result);

// Runs one faultable operation: an injected result replaces the call, then the call is logged.
template <class Body>
HRESULT perform(Op op, Target target, std::uintptr_t arg1, std::uintptr_t arg2, Body body) {
    HRESULT result;
    if (!takeFault(op, target, result))
        result = body();
    log(op, target, arg1, arg2, result);
    return result;
}

template <class Object, class... Args> Object* adopt(Args&&... args) {
    auto object = std::make_unique<Object>(std::forward<Args>(args)...);
    Object* raw = object.get();
    state().objects.push_back(std::move(object));
    return raw;
}

void loseForeground(HWND newForeground);

// Moves the mouse capture to `window` (null: nobody), telling the window that had it.
void moveCapture(HWND window);

} // namespace zorsim::detail
