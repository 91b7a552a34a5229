// The per-frame cost of the module on the simulation: one DealMouse call, and one keyboard
// poll, with input that changes every frame; and in the keyboard manager's message-fed mode,
// the window messages it is fed and a DealMouse with transitions waiting.
#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>
#include <ZORDll/sim/ZORSim.h>

#include <benchmark/benchmark.h>

namespace {

class NullSink : public ZORInputSink {
public:
    void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override {
        benchmark::DoNotOptimize(code + static_cast<unsigned int>(value) + modifiers);
    }
};

struct Host {
    Host() {
        zorsim::reset();
        init.hWnd = zorsim::createWindow();
        init.hInstance = zorsim::instance();
        init.bKeyboard = init.bMouse = 1;
        init.pSink = &sink;
        init.pKBManager = &keys;
        device.Init(&init);
    }
    ~Host() {
        keys.EndWindowMessageMode();
        device.Release();
    }

    // Forwards every window message to the keyboard manager, as a host's window procedure
    // does, and starts the message-fed mode.
    void feedMessages() {
        zorsim::setWindowProcedure([this](HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
            keys.OnWindowMessage(window, msg, wParam, lParam);
        });
        message(kMouseMove, 0);
    }
    void message(UINT msg, LPARAM lParam) { keys.OnWindowMessage(init.hWnd, msg, 0, lParam); }

    // WM_MOUSEMOVE, which the simulation's header does not name: it has no use for it.
    static constexpr UINT kMouseMove = 0x0200;

    NullSink sink;
    CKBManager keys;
    ZORInputInit init;
    ZORInputDevice device;
};

// Client coordinates as a mouse message's lParam carries them.
LPARAM client(LONG x, LONG y) {
    return static_cast<LPARAM>((static_cast<unsigned>(y) & 0xFFFF) << 16 |
                               (static_cast<unsigned>(x) & 0xFFFF));
}

// Reports the time of one of the `perIteration` operations each iteration makes.
void timePer(benchmark::State& state, const char* name, double perIteration) {
    state.counters[name] =
        benchmark::Counter(static_cast<double>(state.iterations()) * perIteration,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DealMouse(benchmark::State& state) {
    Host host;
    LONG x = 0;
    for (auto _ : state) {
        x = (x + 3) & 1023;
        zorsim::setCursorPos(x, x);
        zorsim::setVirtualKey(VK_LBUTTON, (x & 64) ? 0x80 : 0);
        benchmark::DoNotOptimize(host.device.DealMouse());
    }
}
BENCHMARK(BM_DealMouse);

void BM_GainKeyBoardState(benchmark::State& state) {
    Host host;
    for (auto _ : state) {
        benchmark::DoNotOptimize(host.device.GainKeyBoardState());
        benchmark::DoNotOptimize(host.device.IsDown(0x1E));
    }
}
BENCHMARK(BM_GainKeyBoardState);

// The message-fed mode: each iteration feeds the manager range(0) left-button messages,
// presses and releases in turn along the cursor's way, then polls with DealMouse, which
// delivers them. The time is the messages' and the poll's (BM_ButtonMessages times the
// messages alone).
void BM_MessagesThenDealMouse(benchmark::State& state) {
    Host host;
    host.feedMessages();
    const auto waiting = static_cast<int>(state.range(0));
    bool down = false;
    LONG x = 0;
    for (auto _ : state) {
        for (int i = 0; i < waiting; ++i) {
            host.message(down ? WM_LBUTTONUP : WM_LBUTTONDOWN, client(x + i, x));
            down = !down;
        }
        x = (x + 3) & 1023;
        zorsim::advanceTicks(16);
        zorsim::setCursorPos(x, x);
        benchmark::DoNotOptimize(host.device.DealMouse());
    }
}
BENCHMARK(BM_MessagesThenDealMouse)->Arg(0)->Arg(1)->Arg(4);

// A press and a release of the left button each iteration, each of which pushes a
// transition; the waiting ones are taken, untimed, each time they fill the capacity, so that the
// pause is made as rarely as it can be.
void BM_ButtonMessages(benchmark::State& state) {
    Host host;
    host.feedMessages();
    LONG x = 0;
    int pairs = 0;
    for (auto _ : state) {
        x = (x + 3) & 1023;
        host.message(WM_LBUTTONDOWN, client(x, x));
        host.message(WM_LBUTTONUP, client(x, x));
        if (++pairs == CKB_TRANSITION_CAPACITY / 2) {
            state.PauseTiming();
            while (host.keys.NextTransition(nullptr)) {
            }
            pairs = 0;
            state.ResumeTiming();
        }
    }
    timePer(state, "per_message", 2);
}
BENCHMARK(BM_ButtonMessages);

// A message the manager takes no transition from.
void BM_IgnoredMessage(benchmark::State& state) {
    Host host;
    host.feedMessages();
    LONG x = 0;
    for (auto _ : state) {
        x = (x + 3) & 1023;
        host.message(Host::kMouseMove, client(x, x));
    }
}
BENCHMARK(BM_IgnoredMessage);

} // namespace

BENCHMARK_MAIN();
