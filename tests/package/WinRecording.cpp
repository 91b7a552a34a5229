// A Windows host that records with ZORDll::Recorder, linked with pkg-config's flags for
// zordll-recorder alone: the recorder's library must come before the module's. It records
// two polls of a device that has not been set up, which read nothing, into the file given.
#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>
#include <ZORDll/ZORRecorder.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    ZORInputDevice device;
    CKBManager keys;
    ZORRecorder recorder;
    if (!recorder.Open(argv[1], &device, &keys))
        return 1;
    for (int poll = 0; poll < 2; ++poll) {
        device.DealMouse();
        recorder.Record();
    }
    const bool written = recorder.Close() && recorder.Polls() == 2;
    int polls = 0;
    if (std::FILE* file = std::fopen(argv[1], "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, file))
            polls += std::strcmp(line, "poll\n") == 0;
        std::fclose(file);
    }
    std::printf("recording host: %d polls written, %s\n", polls,
                written && polls == 2 ? "ok" : "FAILED");
    return written && polls == 2 ? 0 : 1;
}
