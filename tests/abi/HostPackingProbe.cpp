// The exported classes as a host compiled with other packing sees them (/Zp1, /Zp2, or a
// #pragma pack around the #include when ZORDLL_PROBE_PACK_AROUND_INCLUDE is defined):
// check_layout.py has the compiler print their layouts and compares them with the documented
// ones, which the header's own packing keeps.
#if defined(ZORDLL_PROBE_PACK_AROUND_INCLUDE)
#pragma pack(push, 1)
#endif
#include <ZORDll/ZORInput.h>
#if defined(ZORDLL_PROBE_PACK_AROUND_INCLUDE)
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
                        ZORInputSink* sink) {
    object->Init(nullptr);
    device->Clear();
    delete init;
    sink->OnInputMessage(0, 0, 0);
    PackedHostSink probe;
    probe.OnInputMessage(0, 0, 0);
    return static_cast<int>(sizeof(ZORInputDevice) + sizeof(ZORMousePos));
}
