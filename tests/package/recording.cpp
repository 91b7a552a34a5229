// A host that records a click with ZORDll::Recorder and replays the file with ZORDll::Replay,
// both found in the installed package.
#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>
#include <ZORDll/ZORRecorder.h>
#include <ZORDll/replay/ZORReplay.h>
#include <ZORDll/sim/ZORSim.h>

#include <cstdio>

namespace {

class CountingSink : public ZORInputSink {
public:
    void OnInputMessage(unsigned int, int, unsigned int) override { ++events; }
    int events = 0;
};

// With a recorder, the device reports to the recorder's sink and the sink argument is ignored, so
// the recording pass hands over null there. Without one, the device reports straight to sink.
ZORInputInit setUp(HWND window, CountingSink* sink, ZORRecorder* recorder, CKBManager* keys) {
    ZORInputInit init;
    init.hWnd = window;
    init.hInstance = zorsim::instance();
    init.bKeyboard = init.bMouse = 1;
    init.pSink = recorder ? recorder->Sink() : sink;
    init.pKBManager = keys;
    return init;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    // Both sinks live outside the recording block, because the live count is compared after the
    // recorder and its device are gone.
    CountingSink live, replayed;
    {
        zorsim::reset();
        CKBManager keys;
        ZORRecorder recorder(&live);
        ZORInputDevice device;
        ZORInputInit init = setUp(zorsim::createWindow(), nullptr, &recorder, &keys);
        if (device.Init(&init) != 0 || !recorder.Open(argv[1], &device, &keys))
            return 1;
        // 0x80 is the key-down bit, so the two rounds are a press and a release. Record follows
        // each DealMouse, giving one record per poll.
        for (const BYTE state : {0x80, 0x00}) {
            zorsim::setVirtualKey(VK_LBUTTON, state);
            device.DealMouse();
            recorder.Record();
        }
        // The file must be closed before the session below opens it for the replay.
        if (!recorder.Close())
            return 1;
    }
    zorreplay::Session session;
    CKBManager keys;
    if (!session.open(argv[1]))
        return 1;
    ZORInputDevice device;
    ZORInputInit init = setUp(session.window(), &replayed, nullptr, &keys);
    // Init has to succeed before run uses the device. Requiring exactly 2 live events keeps a
    // recording of nothing from passing as 0 equal to 0.
    const bool ok = device.Init(&init) == 0 && session.run(device) && live.events == 2 &&
                    replayed.events == live.events;
    std::printf("recording consumer: %d live events, %d replayed, %s\n", live.events,
                replayed.events, ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
