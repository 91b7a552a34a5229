// The per-frame cost of the module on the simulation: one DealMouse call, and one keyboard
// poll, with input that changes every frame.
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
    ~Host() { device.Release(); }

    NullSink sink;
    CKBManager keys;
    ZORInputInit init;
    ZORInputDevice device;
};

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

} // namespace

BENCHMARK_MAIN();
