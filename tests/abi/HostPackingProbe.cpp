// Every public class a Windows host can include, as a host compiled with other packing sees
// it (/Zp1, /Zp2, /Zp4 or -fpack-struct, or a #pragma pack(push, N) around the #include when
// ZORDLL_PROBE_PACK is N): check_layout.py has the compiler print their layouts and compares
// them with the same host's without that packing, and the exported ones with the documented
// layouts, which the headers' own packing keeps. PublicHeaders.h, made by the build, includes
// every public header of a Windows build.
#if !defined(ZORDLL_PROBE_PACK)
#elif ZORDLL_PROBE_PACK == 1
#pragma pack(push, 1)
#elif ZORDLL_PROBE_PACK == 2
#pragma pack(push, 2)
#elif ZORDLL_PROBE_PACK == 4
#pragma pack(push, 4)
#else
#error ZORDLL_PROBE_PACK is 1, 2 or 4
#endif
#include "PublicHeaders.h"
#if defined(ZORDLL_PROBE_PACK)
#pragma pack(pop)
#endif

namespace {

class PackedHostSink : public ZORInputSink {
public:
    void OnInputMessage(unsigned int, int, unsigned int) override {}
};

} // namespace

// Never called: it makes the compiler lay out every class and build every virtual table.
int zorHostPackingProbe(ZORObject* object, ZORInputDevice* device, ZORInputInit* init,
                        ZORInputSink* sink, CKBManager* keys, ZORRecorder* recorder) {
    object->Init(nullptr);
    device->Clear();
    delete init;
    sink->OnInputMessage(0, 0, 0);
    PackedHostSink probe;
    probe.OnInputMessage(0, 0, 0);
    keys->Refresh();
    recorder->Record();
    // The records a host passes by pointer: the keyboard manager's transition, and the C
    // interface's structures.
    return static_cast<int>(sizeof(ZORInputDevice) + sizeof(ZORMousePos) + sizeof(CKBManager) +
                            sizeof(ZORRecorder) + sizeof(zordll::MappedFile) +
                            sizeof(CKBTransition) + sizeof(ZORDllInputInfo) + sizeof(ZORDllEvent) +
                            sizeof(ZORDllMouseState) + sizeof(ZORDllTransition)) +
           ZORDLL_VERSION;
}
