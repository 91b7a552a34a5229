// The exported records as a host sees them, checked at compile time, and a translation unit
// whose class and virtual-table layouts check_layout.py has the compiler print: it uses each
// class so that the compiler lays it out and builds its virtual table.
#include <ZORDll/ZORInput.h>

#include <stddef.h>

namespace {

// The documented layouts, written as plain structs: a virtual-table pointer, then the fields
// in their documented order.
struct DocumentedInit {
    void* vptr;
    DWORD dwVersion;
    HWND hWnd;
    HINSTANCE hInstance;
    int bKeyboard;
    int bMouse;
    DWORD dwCoopLevel;
    ZORInputSink* pSink;
    CKBManager* pKBManager;
    int nMousePrecision;
};

struct DocumentedMousePos {
    LONG x;
    LONG y;
    LONG z;
};

// offsetof on a class with a virtual table is conditionally supported; both compilers of the
// module support it for classes without virtual bases.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define SAME_OFFSET(actual, documented, field)                                                     \
    static_assert(offsetof(actual, field) == offsetof(documented, field), "misplaced: " #field)
SAME_OFFSET(ZORInputInit, DocumentedInit, dwVersion);
SAME_OFFSET(ZORInputInit, DocumentedInit, hWnd);
SAME_OFFSET(ZORInputInit, DocumentedInit, hInstance);
SAME_OFFSET(ZORInputInit, DocumentedInit, bKeyboard);
SAME_OFFSET(ZORInputInit, DocumentedInit, bMouse);
SAME_OFFSET(ZORInputInit, DocumentedInit, dwCoopLevel);
SAME_OFFSET(ZORInputInit, DocumentedInit, pSink);
SAME_OFFSET(ZORInputInit, DocumentedInit, pKBManager);
SAME_OFFSET(ZORInputInit, DocumentedInit, nMousePrecision);
SAME_OFFSET(ZORMousePos, DocumentedMousePos, x);
SAME_OFFSET(ZORMousePos, DocumentedMousePos, y);
SAME_OFFSET(ZORMousePos, DocumentedMousePos, z);
#undef SAME_OFFSET
#pragma GCC diagnostic pop

static_assert(sizeof(ZORInputInit) == sizeof(DocumentedInit), "ZORInputInit has extra members");
static_assert(sizeof(void*) != 4 || sizeof(ZORInputInit) == 40, "40 bytes on 32-bit Windows");
static_assert(sizeof(ZORMousePos) == 12, "three 32-bit axes");
static_assert(sizeof(DIMOUSESTATE2) == 20, "the device's mouse buffer");

class ProbeSink : public ZORInputSink {
public:
    void OnInputMessage(unsigned int, int, unsigned int) override {}
};

} // namespace

// Never called: it makes the compiler build every virtual table and layout it prints.
int zorLayoutProbe(ZORObject* object, ZORInputDevice* device, ZORInputInit* init,
                   ZORInputSink* sink) {
    object->Init(nullptr);
    device->Clear();
    delete init;
    sink->OnInputMessage(0, 0, 0);
    ProbeSink probe;
    probe.OnInputMessage(0, 0, 0);
    return static_cast<int>(sizeof(ZORInputDevice) + sizeof(ZORMousePos));
}
