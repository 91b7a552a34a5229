/*
 * Checks the plain data types and the small entry points: the defaults and copies of the init
 * record, the assignment of a mouse position, the DLL entry point and the keyboard manager's
 * refresh. The record tests share one filled record and one field-by-field comparison, and need no
 * simulated desktop beyond its instance handle. Only the keyboard manager test resets the
 * simulation, because it counts calls in its log.
 */
#include "SimFixture.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID);

namespace {

// Only the addresses of these two are used, cast to handle and pointer types; nothing may call
// through them.
int fakeSink;
int fakeManager;

TEST(InputInitTest, DefaultsToVersion100AndLevel6) {
    const ZORInputInit init;
    EXPECT_EQ(init.dwVersion, 100u);
    EXPECT_EQ(init.dwCoopLevel, 6u);
    EXPECT_EQ(init.hWnd, nullptr);
    EXPECT_EQ(init.hInstance, nullptr);
    EXPECT_EQ(init.bKeyboard, 0);
    EXPECT_EQ(init.bMouse, 0);
    EXPECT_EQ(init.pSink, nullptr);
    EXPECT_EQ(init.pKBManager, nullptr);
    EXPECT_EQ(init.nMousePrecision, 0);
}

// Each value differs from the constructor's default, so a field that a copy leaves out shows up as
// a mismatch.
ZORInputInit filledRecord() {
    ZORInputInit init;
    init.dwVersion = 7;
    init.hWnd = reinterpret_cast<HWND>(&fakeSink);
    init.hInstance = zorsim::instance();
    init.bKeyboard = 1;
    init.bMouse = 2;
    init.dwCoopLevel = 9;
    init.pSink = reinterpret_cast<ZORInputSink*>(&fakeSink);
    init.pKBManager = reinterpret_cast<CKBManager*>(&fakeManager);
    init.nMousePrecision = -3;
    return init;
}

void expectSameFields(const ZORInputInit& a, const ZORInputInit& b) {
    EXPECT_EQ(a.dwVersion, b.dwVersion);
    EXPECT_EQ(a.hWnd, b.hWnd);
    EXPECT_EQ(a.hInstance, b.hInstance);
    EXPECT_EQ(a.bKeyboard, b.bKeyboard);
    EXPECT_EQ(a.bMouse, b.bMouse);
    EXPECT_EQ(a.dwCoopLevel, b.dwCoopLevel);
    EXPECT_EQ(a.pSink, b.pSink);
    EXPECT_EQ(a.pKBManager, b.pKBManager);
    EXPECT_EQ(a.nMousePrecision, b.nMousePrecision);
}

TEST(InputInitTest, CopyAndAssignmentCopyAllNineFields) {
    const ZORInputInit source = filledRecord();
    const ZORInputInit copy(source);
    expectSameFields(copy, source);
    ZORInputInit assigned;
    ZORInputInit& result = (assigned = source);
    EXPECT_EQ(&result, &assigned);
    expectSameFields(assigned, source);
}

TEST(MousePosTest, AssignmentCopiesTheThreeAxes) {
    const ZORMousePos source{-1, 2, -120};
    ZORMousePos target{0, 0, 0};
    ZORMousePos& result = (target = source);
    EXPECT_EQ(&result, &target);
    EXPECT_EQ(target.x, -1);
    EXPECT_EQ(target.y, 2);
    EXPECT_EQ(target.z, -120);
}

TEST(ModuleEntryTest, SucceedsForEveryNotification) {
    // Attach comes again after the detach, so a process detach must not make a later attach fail.
    for (DWORD reason : {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH,
                         DLL_PROCESS_DETACH, DLL_PROCESS_ATTACH})
        EXPECT_EQ(DllMain(zorsim::instance(), reason, nullptr), TRUE) << "reason " << reason;
}

TEST(KeyboardManagerTest, RefreshCopiesTheVirtualKeyState) {
    zorsim::reset();
    CKBManager manager;
    zorsim::setVirtualKey(VK_SHIFT, 0x81);
    manager.Refresh();
    // Reading through the object's own address requires the key array to lie at offset 0 of the
    // manager.
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&manager)[VK_SHIFT], 0x81);
    EXPECT_TRUE(manager.IsDown(VK_SHIFT));
    EXPECT_FALSE(manager.IsDown(VK_CONTROL));
    // The manager is built after the reset, so its construction, Refresh and both IsDown calls
    // together make just one system read.
    EXPECT_EQ(zorsim::calls(zorsim::Op::GetKeyboardState).size(), 1u);
}

} // namespace
