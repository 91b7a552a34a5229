// The simulated platform follows DirectInput's rules; these tests drive it directly.
#include "SimFixture.h"

namespace {

using zorsim::Op;
using zorsim::Target;

class SimulationTest : public SimTest {
protected:
    // The base set-up must run first: it resets the simulation and creates the window that the
    // cooperative level calls need.
    void SetUp() override {
        SimTest::SetUp();
        void* out = nullptr;
        ASSERT_EQ(DirectInput8Create(zorsim::instance(), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                     &out, nullptr),
                  DI_OK);
        root = static_cast<IDirectInput8A*>(out);
        ASSERT_EQ(root->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
        ASSERT_EQ(root->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
        ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
        ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse2), DI_OK);
        ASSERT_EQ(keyboard->SetCooperativeLevel(window, kLevel), DI_OK);
        ASSERT_EQ(mouse->SetCooperativeLevel(window, kLevel), DI_OK);
    }
    void TearDown() override {
        // A test that resets the simulation itself sets root to null, and then none of the three
        // may be released. Otherwise they must go before the base tear-down, which expects no live
        // interface.
        if (root) {
            keyboard->Release();
            mouse->Release();
            root->Release();
        }
        SimTest::TearDown();
    }

    // With DIPH_DEVICE the property applies to the whole device, and the object field must be 0.
    static DIPROPDWORD axisMode(DWORD mode) {
        DIPROPDWORD prop{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, mode};
        return prop;
    }

    // The flags are 2 and 4, so this is level 6, the default of ZORInputInit.
    static constexpr DWORD kLevel = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
    IDirectInput8A* root = nullptr;
    IDirectInputDevice8A* keyboard = nullptr;
    IDirectInputDevice8A* mouse = nullptr;
    // Hides the fixture's keyboard manager of the same name; in these tests `keys` is the raw
    // buffer for a 256-byte keyboard read.
    BYTE keys[256] = {};
    DIMOUSESTATE2 state = {};
};

TEST_F(SimulationTest, AcquisitionRules) {
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
    // Unacquiring a device that is not acquired, like acquiring one twice below, gives S_FALSE: a
    // success code that says nothing changed.
    EXPECT_EQ(keyboard->Unacquire(), S_FALSE);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->Acquire(), S_FALSE);
    // The size must match the data format exactly; one byte less is refused even though the device
    // is acquired.
    EXPECT_EQ(keyboard->GetDeviceState(255, keys), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keyboard->SetCooperativeLevel(window, kLevel), DIERR_ACQUIRED);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED);

    ASSERT_EQ(mouse->Acquire(), DI_OK);
    const DIPROPDWORD abs = axisMode(DIPROPAXISMODE_ABS);
    EXPECT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &abs.diph), DIERR_ACQUIRED);
    // DIMOUSESTATE2 takes 20 bytes, three 4-byte axes and eight buttons, so 19 is one short.
    EXPECT_EQ(mouse->GetDeviceState(19, &state), DIERR_INVALIDPARAM);
}

TEST_F(SimulationTest, CooperativeLevelChecksFlagsAndWindow) {
    // The flags must name exactly one of exclusive and nonexclusive and one of foreground and
    // background, with no unknown bit. A null window passes only in the nonexclusive background
    // row. The keyboard stays unacquired throughout, since an acquired device would answer
    // DIERR_ACQUIRED.
    const struct {
        HWND window;
        DWORD flags;
        HRESULT expected;
    } rows[] = {
        {window, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
        {window, DISCL_NONEXCLUSIVE, DIERR_INVALIDPARAM},
        {window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
        {window, 0x100 | kLevel, DIERR_INVALIDPARAM},
        {nullptr, kLevel, E_HANDLE},
        {reinterpret_cast<HWND>(&state), kLevel, E_HANDLE},
        {window, DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_UNSUPPORTED},
        {nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DI_OK},
        {window, DISCL_EXCLUSIVE | DISCL_FOREGROUND, DI_OK},
    };
    for (const auto& row : rows)
        EXPECT_EQ(keyboard->SetCooperativeLevel(row.window, row.flags), row.expected)
            << std::hex << "flags " << row.flags;
}

TEST_F(SimulationTest, AcquireNeedsADataFormat) {
    // The fixture's devices already have their formats, so this takes a new one. It is released
    // here because the tear-down releases only the fixture's own.
    IDirectInputDevice8A* fresh = nullptr;
    ASSERT_EQ(root->CreateDevice(GUID_SysKeyboard, &fresh, nullptr), DI_OK);
    EXPECT_EQ(fresh->Acquire(), DIERR_INVALIDPARAM);
    EXPECT_EQ(fresh->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM) << "keyboard format only";
    fresh->Release();
}

TEST_F(SimulationTest, ForegroundLossUnacquiresForegroundDevicesOnly) {
    ASSERT_EQ(mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    // Creating a window also brings it to the foreground, which takes the input from the first
    // one.
    HWND other = zorsim::createWindow();
    EXPECT_EQ(zorsim::foreground(), other);
    // The loss is reported once: the first read gives DIERR_INPUTLOST and leaves the device
    // unacquired, so the second gives DIERR_NOTACQUIRED.
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(mouse->GetDeviceState(20, &state), DI_OK);
    // Getting the foreground back does not reacquire the device; it takes an explicit Acquire.
    zorsim::setForeground(window);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
}

TEST_F(SimulationTest, DeviceStateReflectsTheDesktop) {
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    zorsim::setScanKey(0x1E, true);
    zorsim::setMouseButton(7, true);
    zorsim::setMouseButton(8, true); // no ninth button: ignored
    zorsim::moveMouse(10, -5);
    zorsim::turnWheel(120);
    ASSERT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keys[0x1E], 0x80);
    ASSERT_EQ(mouse->GetDeviceState(20, &state), DI_OK);
    EXPECT_EQ(state.lX, 10);
    EXPECT_EQ(state.lY, -5);
    EXPECT_EQ(state.lZ, 120);
    EXPECT_EQ(state.rgbButtons[7], 0x80);
    // The state is read again without any movement in between, to show that the first read used up
    // the deltas.
    ASSERT_EQ(mouse->GetDeviceState(20, &state), DI_OK);
    EXPECT_EQ(state.lX, 0) << "relative axes restart at each read";
    EXPECT_EQ(state.lZ, 0);
}

TEST_F(SimulationTest, AbsoluteAxesReportTheAccumulatedPosition) {
    // This movement comes before Acquire and still counts: x is 3 + 1 = 4 and y is 4 + 1 = 5, and
    // reading does not clear them.
    zorsim::moveMouse(3, 4);
    const DIPROPDWORD abs = axisMode(DIPROPAXISMODE_ABS);
    ASSERT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &abs.diph), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    zorsim::moveMouse(1, 1);
    for (int read = 0; read < 2; ++read) {
        ASSERT_EQ(mouse->GetDeviceState(20, &state), DI_OK);
        EXPECT_EQ(state.lX, 4);
        EXPECT_EQ(state.lY, 5);
    }
    DIPROPDWORD bad = axisMode(7);
    // The device must be unacquired first, or the call would be refused for that reason and not
    // for the bad mode.
    ASSERT_EQ(mouse->Unacquire(), DI_OK);
    EXPECT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &bad.diph), DIERR_INVALIDPARAM);
    // The mode is made valid again so that the header size, 12 instead of 16, is the only thing
    // wrong.
    bad = axisMode(DIPROPAXISMODE_REL);
    bad.diph.dwHeaderSize = 12;
    EXPECT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &bad.diph), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetProperty(DIPROP_AXISMODE, &abs.diph), DIERR_UNSUPPORTED);
}

TEST_F(SimulationTest, RootRejectsBadArguments) {
    // Starts non-null, so that the null check below proves the failed call cleared it.
    void* out = &state;
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, &out, nullptr),
              DIERR_INVALIDPARAM);
    EXPECT_EQ(out, nullptr);
    // The library stands at version 0x0800: a lower request is reported as a beta version, a
    // higher one as an old DirectInput.
    EXPECT_EQ(DirectInput8Create(zorsim::instance(), 0x0700, IID_IDirectInput8A, &out, nullptr),
              DIERR_BETADIRECTINPUTVERSION);
    EXPECT_EQ(DirectInput8Create(zorsim::instance(), 0x0900, IID_IDirectInput8A, &out, nullptr),
              DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(DirectInput8Create(zorsim::instance(), 0x0800, GUID_SysMouse, &out, nullptr),
              DIERR_NOINTERFACE);
    EXPECT_EQ(DirectInput8Create(zorsim::instance(), 0x0800, IID_IDirectInput8A, nullptr, nullptr),
              E_POINTER);
    IDirectInputDevice8A* device = nullptr;
    EXPECT_EQ(root->CreateDevice(IID_IDirectInput8A, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
}

TEST_F(SimulationTest, FaultsApplyToTheirTargetCountAndOrder) {
    // The first rule matches the mouse alone, twice; the second matches either device, once. The
    // keyboard's call passes over the mouse rule and uses up the second, so the mouse gets its two
    // failures and then the real result.
    zorsim::failNext(Op::Acquire, E_FAIL, 2, Target::Mouse);
    zorsim::failNext(Op::Acquire, DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->Acquire(), DIERR_INPUTLOST);
    EXPECT_EQ(mouse->Acquire(), E_FAIL);
    EXPECT_EQ(mouse->Acquire(), E_FAIL);
    EXPECT_EQ(mouse->Acquire(), DI_OK) << "rules used up; the real call ran";
    // DI_OK rather than S_FALSE is the proof: an acquired device would have answered S_FALSE.
    EXPECT_EQ(keyboard->Acquire(), DI_OK) << "the injected result did not acquire";
    zorsim::failNext(Op::GetCursorPos, FALSE);
    POINT p{};
    EXPECT_EQ(GetCursorPos(&p), FALSE);
}

// A clock that runs while it is read: each of the next reads first moves it on.
TEST_F(SimulationTest, TickCountCanAdvanceOnItsReads) {
    // Six below 2^32: the first read adds 3 and gives 4294967293, the second adds 3 more and wraps
    // to 0.
    zorsim::setTickCount(4294967290u);
    zorsim::advanceTicksOnRead(3, 3);
    EXPECT_EQ(GetTickCount(), 4294967293u);
    EXPECT_EQ(GetTickCount(), 0u) << "wraps like the real one";
    // The old rule still had one read left. If it were kept, the second read below would give 8
    // instead of 5.
    zorsim::advanceTicksOnRead(5, 1); // replaces the rule
    EXPECT_EQ(GetTickCount(), 5u);
    EXPECT_EQ(GetTickCount(), 5u);
    zorsim::advanceTicksOnRead(1, 4);
    zorsim::advanceTicksOnRead(1, 0);
    EXPECT_EQ(GetTickCount(), 5u) << "a count of 0 ends the rule";
}

TEST_F(SimulationTest, LogKeepsTheNewestCalls) {
    zorsim::clearCalls();
    // With the Acquire below this makes 5001 calls; the log holds 4096, so the oldest 905 are
    // dropped, all of them tick reads.
    for (int i = 0; i < 5000; ++i)
        GetTickCount();
    keyboard->Acquire();
    const auto log = zorsim::calls();
    ASSERT_EQ(log.size(), 4096u);
    EXPECT_EQ(log.back().op, Op::Acquire);
    EXPECT_EQ(log.front().op, Op::GetTickCount);
}

TEST_F(SimulationTest, AuditCountsCallsOnReleasedInterfaces) {
    IDirectInputDevice8A* extra = nullptr;
    ASSERT_EQ(root->CreateDevice(GUID_SysMouse, &extra, nullptr), DI_OK);
    // The root, the fixture's keyboard and mouse, and the extra device; further references to one
    // interface do not raise this count.
    EXPECT_EQ(zorsim::liveInterfaces(), 4);
    EXPECT_EQ(extra->AddRef(), 2u);
    EXPECT_EQ(extra->Release(), 1u);
    EXPECT_EQ(extra->Release(), 0u);
    EXPECT_EQ(zorsim::liveInterfaces(), 3);
    EXPECT_EQ(zorsim::auditFaults(), 0);
    // The count has already reached 0, so this call and the next are one fault each.
    extra->Release();
    extra->Acquire();
    EXPECT_EQ(zorsim::auditFaults(), 2);
    zorsim::reset(); // forgets the faults along with everything else
    EXPECT_EQ(zorsim::auditFaults(), 0);
    EXPECT_EQ(zorsim::liveInterfaces(), 0);
    // The null root makes TearDown skip its releases, which would otherwise be calls on freed
    // interfaces.
    root = nullptr; // reset freed the interfaces
}

} // namespace
