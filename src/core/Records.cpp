/*
 * Gives the plain records that carry settings and mouse positions their construction and
 * memberwise copying. A default ZORInputInit asks for neither keyboard nor mouse.
 */
#include <ZORDll/ZORInput.h>

ZORObject::~ZORObject() {}

// Init accepts only version 100, so the default already passes that check. hInstance must still be
// filled in, because Init fails while it is null.
ZORInputInit::ZORInputInit()
    : dwVersion(100), hWnd(nullptr), hInstance(nullptr), bKeyboard(0), bMouse(0), dwCoopLevel(6),
      pSink(nullptr), pKBManager(nullptr), nMousePrecision(0) {}

ZORInputInit::ZORInputInit(const ZORInputInit& other)
    : dwVersion(other.dwVersion), hWnd(other.hWnd), hInstance(other.hInstance),
      bKeyboard(other.bKeyboard), bMouse(other.bMouse), dwCoopLevel(other.dwCoopLevel),
      pSink(other.pSink), pKBManager(other.pKBManager), nMousePrecision(other.nMousePrecision) {}

// Pointers and handles are copied as they are, so both records then refer to the same sink and
// keyboard manager.
ZORInputInit& ZORInputInit::operator=(const ZORInputInit& other) {
    dwVersion = other.dwVersion;
    hWnd = other.hWnd;
    hInstance = other.hInstance;
    bKeyboard = other.bKeyboard;
    bMouse = other.bMouse;
    dwCoopLevel = other.dwCoopLevel;
    pSink = other.pSink;
    pKBManager = other.pKBManager;
    nMousePrecision = other.nMousePrecision;
    return *this;
}

ZORInputInit::~ZORInputInit() {}

ZORMousePos& ZORMousePos::operator=(const ZORMousePos& other) {
    x = other.x;
    y = other.y;
    z = other.z;
    return *this;
}
