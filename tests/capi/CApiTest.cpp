// The C interface's functions on the simulated platform: their results, the handle's set-up,
// the keyboard, the mouse and the devices' access, and how a poll's events reach the host's
// array.
#include "CFixture.h"

#include <climits>
#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

using zorsim::Call;
using zorsim::Op;
using zorsim::Target;

// Every function that takes a handle, called with the handle given and its other arguments
// valid.
struct EveryCall {
    // Arguments for the calls below. The lambdas reach these members through the object, so each
    // member is one that its function would accept, and the handle is left as the only thing to
    // refuse.
    uint8_t* bytes = nullptr;
    const uint8_t* constBytes = nullptr;
    const uint8_t key = 0x1E;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0, u64b = 0;
    // The null window does no harm here. Where a set-up gets as far as the window, a null one
    // gives ZORDLL_ERROR_INIT, so ZORDLL_ERROR_ARGUMENT from the init row shows that the handle
    // was checked first.
    ZORDllInputInfo info = inputInfo(nullptr);
    ZORDllEvent event = {};
    // The size must be filled in: a structure that is too small gives ZORDLL_ERROR_STRUCT_SIZE,
    // which would hide the answer about the handle. The transition below is filled in the same
    // way.
    ZORDllMouseState mouse = {sizeof mouse, 0, 0, 0, 0};
    ZORDllTransition transition = {sizeof(ZORDllTransition), 0, 0, 0, 0, 0, 0, 0, 0};

    // The functions capture this object by reference, not its values. It must outlive the vector
    // it returns, and the calls overwrite its members as they go. A new function of the interface
    // that takes a handle needs a row here, or neither the null handle nor the destroyed one is
    // tried on it.
    std::vector<std::function<int32_t(ZORDllInput*)>> calls() {
        return {
            [&](ZORDllInput* in) { return zordll_input_init(in, &info); },
            [&](ZORDllInput* in) { return zordll_input_release(in); },
            [&](ZORDllInput* in) { return zordll_input_read_keyboard(in); },
            [&](ZORDllInput* in) { return zordll_input_key_down(in, key, &i32); },
            [&](ZORDllInput* in) { return zordll_input_keys_down(in, &key, 1, &i32); },
            [&](ZORDllInput* in) { return zordll_input_key_states(in, &constBytes); },
            [&](ZORDllInput* in) { return zordll_input_clear_keys(in); },
            [&](ZORDllInput* in) { return zordll_input_acquire(in, ZORDLL_DEVICE_MOUSE); },
            [&](ZORDllInput* in) { return zordll_input_unacquire(in, ZORDLL_DEVICE_MOUSE); },
            [&](ZORDllInput* in) {
                return zordll_input_set_cooperative_level(in, ZORDLL_DEVICE_MOUSE, 6);
            },
            [&](ZORDllInput* in) { return zordll_input_keep_mouse_acquired(in, 1); },
            [&](ZORDllInput* in) { return zordll_input_read_mouse(in, &mouse); },
            [&](ZORDllInput* in) { return zordll_input_mouse_state(in, &mouse); },
            [&](ZORDllInput* in) { return zordll_input_set_mouse_mode(in, 1); },
            [&](ZORDllInput* in) { return zordll_input_mouse_mode(in, &i32); },
            [&](ZORDllInput* in) { return zordll_input_cursor(in, &i32, &i32); },
            [&](ZORDllInput* in) { return zordll_input_set_mouse_precision(in, 1); },
            [&](ZORDllInput* in) { return zordll_input_mouse_precision(in, &i32); },
            [&](ZORDllInput* in) { return zordll_input_double_click_time(in, &u32); },
            [&](ZORDllInput* in) { return zordll_input_chord_ended(in, &i32); },
            [&](ZORDllInput* in) {
                return zordll_input_poll(in, &event, ZORDLL_EVENT_SIZE, 1, &u32);
            },
            [&](ZORDllInput* in) {
                return zordll_input_events(in, &event, ZORDLL_EVENT_SIZE, 1, &u32);
            },
            [&](ZORDllInput* in) { return zordll_input_waiting_events(in, &u32); },
            [&](ZORDllInput* in) { return zordll_input_virtual_keys(in, &bytes); },
            [&](ZORDllInput* in) { return zordll_input_virtual_key_down(in, key, &i32); },
            [&](ZORDllInput* in) { return zordll_input_refresh_virtual_keys(in); },
            [&](ZORDllInput* in) { return zordll_input_window_message(in, nullptr, 0, 0, 0); },
            [&](ZORDllInput* in) { return zordll_input_message_mode(in, &i32); },
            [&](ZORDllInput* in) { return zordll_input_end_message_mode(in); },
            [&](ZORDllInput* in) { return zordll_input_set_extra_buttons(in, 1); },
            [&](ZORDllInput* in) { return zordll_input_extra_buttons(in, &i32); },
            [&](ZORDllInput* in) { return zordll_input_set_key_events(in, 1); },
            [&](ZORDllInput* in) { return zordll_input_key_events(in, &i32); },
            [&](ZORDllInput* in) { return zordll_input_set_sticky_keys(in, 1); },
            [&](ZORDllInput* in) { return zordll_input_sticky_keys(in, &i32); },
            [&](ZORDllInput* in) { return zordll_input_set_text_input(in, 1); },
            [&](ZORDllInput* in) { return zordll_input_text_input(in, &i32); },
            [&](ZORDllInput* in) { return zordll_input_dropped_key_events(in, &u64); },
            [&](ZORDllInput* in) { return zordll_input_set_frame_from_messages(in, 1); },
            [&](ZORDllInput* in) { return zordll_input_frame_from_messages(in, &i32); },
            [&](ZORDllInput* in) { return zordll_input_waiting_transitions(in, &u32); },
            [&](ZORDllInput* in) { return zordll_input_dropped_transitions(in, &u64); },
            [&](ZORDllInput* in) { return zordll_input_peek_transition(in, &transition); },
            [&](ZORDllInput* in) { return zordll_input_next_transition(in, &transition); },
            [&](ZORDllInput* in) { return zordll_record_open(in, "x.session"); },
            [&](ZORDllInput* in) { return zordll_record_poll(in); },
            [&](ZORDllInput* in) { return zordll_record_close(in); },
            [&](ZORDllInput* in) { return zordll_record_is_open(in, &i32); },
            [&](ZORDllInput* in) { return zordll_record_counts(in, &u64, &u64b); },
            [&](ZORDllInput* in) { return zordll_record_error(in, &i32); },
        };
    }
};

// Each function with a null handle, its other arguments valid.
TEST(CApiResultTest, EveryFunctionRefusesANullHandle) {
    // Kept in a named variable because the functions write into it, so it has to live as long as
    // the loop.
    EveryCall every;
    int row = 0;
    for (const auto& call : every.calls())
        EXPECT_EQ(call(nullptr), ZORDLL_ERROR_ARGUMENT) << "row " << row++;
    // Destroy has no row in EveryCall because its answer to null differs: it succeeds and does
    // nothing. A handle already destroyed is another matter and is refused, as a later test
    // checks.
    EXPECT_EQ(zordll_input_destroy(nullptr), ZORDLL_OK) << "as free(NULL)";
}

// Adds nothing to the fixture; the derived class only gives these tests a suite name of their own.
// The same goes for the other empty classes here.
class CApiNullTest : public CApiTest {};

// Each function with a null result pointer, on a working handle.
TEST_F(CApiNullTest, EveryFunctionRefusesANullResultPointer) {
    // The last check of this test needs the call log empty once the handle is open, so it relies
    // on openInput leaving nothing in it.
    openInput();
    int32_t i32 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    ZORDllEvent event = {};
    // One thing is wrong in each call. A function with two pointers has a row for each, with the
    // other one valid, as for the cursor's x and y. The row for keys_down passes a null array with
    // a count of 0, which is allowed, so only its null result is refused. zordll_input_read_mouse
    // has no row because it takes null and reads all the same.
    const std::function<int32_t()> calls[] = {
        [&] { return zordll_get_version(nullptr); },
        [&] { return zordll_input_create(nullptr, &input); },
        [&] { return zordll_input_init(input, nullptr); },
        [&] { return zordll_input_key_down(input, 0, nullptr); },
        [&] { return zordll_input_keys_down(input, nullptr, 0, nullptr); },
        [&] { return zordll_input_key_states(input, nullptr); },
        [&] { return zordll_input_mouse_state(input, nullptr); },
        [&] { return zordll_input_mouse_mode(input, nullptr); },
        [&] { return zordll_input_cursor(input, &i32, nullptr); },
        [&] { return zordll_input_cursor(input, nullptr, &i32); },
        [&] { return zordll_input_mouse_precision(input, nullptr); },
        [&] { return zordll_input_double_click_time(input, nullptr); },
        [&] { return zordll_input_chord_ended(input, nullptr); },
        [&] { return zordll_input_poll(input, &event, ZORDLL_EVENT_SIZE, 1, nullptr); },
        [&] { return zordll_input_poll(input, nullptr, ZORDLL_EVENT_SIZE, 1, &u32); },
        [&] { return zordll_input_events(input, &event, ZORDLL_EVENT_SIZE, 1, nullptr); },
        [&] { return zordll_input_events(input, nullptr, ZORDLL_EVENT_SIZE, 1, &u32); },
        [&] { return zordll_input_waiting_events(input, nullptr); },
        [&] { return zordll_input_virtual_keys(input, nullptr); },
        [&] { return zordll_input_virtual_key_down(input, 0, nullptr); },
        [&] { return zordll_input_message_mode(input, nullptr); },
        [&] { return zordll_input_extra_buttons(input, nullptr); },
        [&] { return zordll_input_frame_from_messages(input, nullptr); },
        [&] { return zordll_input_waiting_transitions(input, nullptr); },
        [&] { return zordll_input_dropped_transitions(input, nullptr); },
        [&] { return zordll_input_peek_transition(input, nullptr); },
        [&] { return zordll_record_open(input, nullptr); },
        [&] { return zordll_record_is_open(input, nullptr); },
        [&] { return zordll_record_counts(input, &u64, nullptr); },
        [&] { return zordll_record_counts(input, nullptr, &u64); },
        [&] { return zordll_record_error(input, nullptr); },
    };
    int row = 0;
    for (const auto& call : calls)
        EXPECT_EQ(call(), ZORDLL_ERROR_ARGUMENT) << "row " << row++;
    // The pointers are checked before the platform is called. A function that read the device
    // first and refused afterwards would leave its call in the log.
    EXPECT_TRUE(zorsim::calls().empty()) << "nothing was done";
}

// Walks the result codes as one unbroken range, from ZORDLL_ERROR_DEVICES_OPEN up to
// ZORDLL_END_OF_SESSION. A code added beyond either end must become the new bound here, and a
// number left unused inside the range would fail as "unknown result".
TEST(CApiResultTest, EveryResultHasAMessageOfItsOwn) {
    std::set<std::string> seen;
    for (int32_t result = ZORDLL_ERROR_DEVICES_OPEN; result <= ZORDLL_END_OF_SESSION; ++result) {
        const std::string message = zordll_result_message(result);
        EXPECT_NE(message, "unknown result") << result;
        // insert reports false in second when the text is already in the set, so two codes that
        // share a message fail at the later one.
        EXPECT_TRUE(seen.insert(message).second) << "the message of " << result << " again";
    }
    // One step past each end of the range, then the extremes of the type, where a lookup that
    // computes an index from the code would be furthest out of bounds.
    for (int32_t other :
         {ZORDLL_END_OF_SESSION + 1, ZORDLL_ERROR_DEVICES_OPEN - 1, INT32_MIN, INT32_MAX})
        EXPECT_STREQ(zordll_result_message(other), "unknown result");
}

// Compares the number the library reports when running with the one in the header this test was
// compiled against, so a library and a header that do not match are noticed.
TEST(CApiResultTest, TheVersionIsTheHeaders) {
    uint32_t version = 0;
    EXPECT_EQ(zordll_get_version(&version), ZORDLL_OK);
    EXPECT_EQ(version, uint32_t{ZORDLL_VERSION});
}

class CApiSetUpTest : public CApiTest {};

// The handle makes the calls the classes make for the same set-up, and then reads the
// double-click time Init has just taken.
TEST_F(CApiSetUpTest, CreateOpensTheDevicesAsInitDoes) {
    // Set before the create, because Init takes the double-click time at that moment. The 430 must
    // come back both as the result of the logged call and from the handle's getter.
    zorsim::setDoubleClickTime(430);
    ZORDllInputInfo info = inputInfo(window);
    info.mousePrecision = 4;
    zorsim::clearCalls();
    ASSERT_EQ(zordll_input_create(&info, &input), ZORDLL_OK);
    // Copied before the destroy, so the log holds the set-up alone and none of the releases.
    std::vector<Call> viaC = zorsim::calls();
    zordll_input_destroy(input);
    // Should the ASSERT in the block below end the test early, input does not keep naming a
    // destroyed handle.
    input = nullptr;

    // Drops the releases that the destroy has just logged, so the classes' log starts at Init.
    zorsim::clearCalls();
    {
        // The block ends the device's life before the log is read. Its releases therefore stand at
        // the end, where they can be cut off, and its interfaces are gone before the live ones are
        // counted below.
        ZORInputDevice dev;
        ZORInputInit init = record(true, true);
        ASSERT_EQ(dev.Init(&init), 0);
    }
    std::vector<Call> viaClasses = zorsim::calls(); // up to the destructor's releases
    // The C log has one call more than Init makes, the handle's own reading of the double-click
    // time. If it held 12 calls, the first 11 of the classes' log are kept, which cuts off the
    // releases, and the twelfth is added by hand on the next line. Had Init made fewer calls than
    // that, a release would remain in the list and the comparison would fail.
    viaClasses.resize(viaC.size() - 1);
    viaClasses.push_back({Op::GetDoubleClickTime, Target::System, 0, 0, 430});
    EXPECT_EQ(viaC, viaClasses);

    // A second create, since the first handle was destroyed before its settings were read.
    ASSERT_EQ(zordll_input_create(&info, &input), ZORDLL_OK);
    int32_t precision = 0;
    uint32_t doubleClick = 0;
    EXPECT_EQ(zordll_input_mouse_precision(input, &precision), ZORDLL_OK);
    EXPECT_EQ(zordll_input_double_click_time(input, &doubleClick), ZORDLL_OK);
    EXPECT_EQ(precision, 4);
    EXPECT_EQ(doubleClick, 430u);
    // The root DirectInput object, the keyboard and the mouse. The classes' own three were
    // released at the end of the block, so these belong to the handle.
    EXPECT_EQ(zorsim::liveInterfaces(), 3);
}

// Set-ups that fail: nothing is left behind, not even what the failed Init opened, which the
// classes keep until a Release.
TEST_F(CApiSetUpTest, AFailedCreateLeavesNothing) {
    // Each case starts from a set-up that would succeed and spoils one thing: change either edits
    // the structure or arms a failure in the simulation for the create that follows.
    const struct {
        const char* what;
        std::function<void(ZORDllInputInfo&)> change;
        int32_t result;
    } cases[] = {
        {"a size below this version's", [](ZORDllInputInfo& i) { i.size -= 1; },
         ZORDLL_ERROR_STRUCT_SIZE},
        {"no size", [](ZORDllInputInfo& i) { i.size = 0; }, ZORDLL_ERROR_STRUCT_SIZE},
        {"a flag this version does not know", [](ZORDllInputInfo& i) { i.flags = 0x80000000u; },
         ZORDLL_ERROR_ARGUMENT},
        {"no instance", [](ZORDllInputInfo& i) { i.instance = nullptr; }, ZORDLL_ERROR_INIT},
        {"no window", [](ZORDllInputInfo& i) { i.window = nullptr; }, ZORDLL_ERROR_INIT},
        {"the mouse's creation failing",
         [](ZORDllInputInfo&) { zorsim::failNext(Op::CreateDevice, E_FAIL, 1, Target::Mouse); },
         ZORDLL_ERROR_INIT},
        {"the keyboard's level refused",
         [](ZORDllInputInfo&) {
             // Naming the keyboard as the target lets every other call succeed, so Init fails with
             // interfaces already open, and these have to be given up.
             zorsim::failNext(Op::SetCooperativeLevel, E_HANDLE, 1, Target::Keyboard);
         },
         ZORDLL_ERROR_INIT},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so that one case's change does not carry over into the next.
        ZORDllInputInfo info = inputInfo(window);
        c.change(info);
        // Any value but null will do. If create left the pointer alone when it fails, the host
        // would take this one for a handle.
        ZORDllInput* made = reinterpret_cast<ZORDllInput*>(&info); // must be overwritten
        EXPECT_EQ(zordll_input_create(&info, &made), c.result) << c.what;
        EXPECT_EQ(made, nullptr) << c.what;
        // Checked within the loop, so that a leak is reported against the case that caused it.
        EXPECT_EQ(zorsim::liveInterfaces(), 0) << c.what;
    }
    // A larger structure, of a later version, is taken: its fields beyond this version's
    // are not read.
    struct Later {
        ZORDllInputInfo info;
        uint32_t more[4];
    } later = {inputInfo(window), {1, 2, 3, 4}};
    // inputInfo fills in the size of this version's structure, the smallest one accepted: one less
    // is refused above. The larger size has to be put in afterwards.
    later.info.size = sizeof later;
    EXPECT_EQ(zordll_input_create(&later.info, &input), ZORDLL_OK);
}

// A create with the extra buttons whose Init fails gives back the place in TalUtil that the
// extra buttons took: eight managers still find one each.
TEST_F(CApiSetUpTest, AFailedCreateWithTheExtraButtonsGivesBackItsPlace) {
    // A single lost place is enough to fail the test: with one of the eight gone, only seven of
    // the managers below could be given theirs.
    for (int i = 0; i < 9; ++i) {
        ZORDllInputInfo info = inputInfo(window);
        info.flags = ZORDLL_INPUT_EXTRA_BUTTONS;
        // Armed anew each round, as one create uses the failure up. Init fails at the mouse, when
        // the extra buttons already hold their place.
        zorsim::failNext(Op::CreateDevice, E_FAIL, 1, Target::Mouse);
        ZORDllInput* made = nullptr;
        ASSERT_EQ(zordll_input_create(&info, &made), ZORDLL_ERROR_INIT);
    }
    CKBManager managers[8];
    for (CKBManager& manager : managers)
        EXPECT_TRUE(manager.SetExtraButtons(true));
    // Gives the eight places back, so that whatever runs later in this program finds them free.
    for (CKBManager& manager : managers)
        manager.SetExtraButtons(false);
}

// Takes one handle through a refused set-up, one that fails halfway, one that succeeds and a
// release. The order matters: each step checks what the step before it left in the handle.
TEST_F(CApiSetUpTest, InitAgainTakesTheNewSetUpAndAFailureLeavesNoDevice) {
    openInput(true, true, 3);
    ZORDllInputInfo info = inputInfo(window);
    info.mousePrecision = 7;
    // Fails the set-up at once. The two devices opened by openInput are gone all the same, so a
    // failed init does not fall back on the old ones.
    info.instance = nullptr;
    EXPECT_EQ(zordll_input_init(input, &info), ZORDLL_ERROR_INIT);
    EXPECT_EQ(zorsim::liveInterfaces(), 0);
    // ZORDLL_ERROR_NO_DEVICE and not ZORDLL_ERROR_ARGUMENT: the handle itself is still good and
    // can be set up again, as it is below.
    EXPECT_EQ(zordll_input_read_keyboard(input), ZORDLL_ERROR_NO_DEVICE);
    EXPECT_EQ(zordll_input_read_mouse(input, nullptr), ZORDLL_ERROR_NO_DEVICE);
    int32_t precision = 0;
    zordll_input_mouse_precision(input, &precision);
    EXPECT_EQ(precision, 3) << "a failed set-up keeps the threshold";

    // Failing at the mouse, Init holds the root object and the keyboard, which the handle
    // gives up.
    info.instance = zorsim::instance();
    zorsim::failNext(Op::CreateDevice, E_FAIL, 1, Target::Mouse);
    EXPECT_EQ(zordll_input_init(input, &info), ZORDLL_ERROR_INIT);
    EXPECT_EQ(zorsim::liveInterfaces(), 0);
    EXPECT_EQ(zordll_input_read_keyboard(input), ZORDLL_ERROR_NO_DEVICE);

    // Asks for the mouse alone. The keyboard's flag is the only change from the set-up that has
    // just failed, and the armed failure is used up.
    info.keyboard = 0;
    EXPECT_EQ(zordll_input_init(input, &info), ZORDLL_OK);
    zordll_input_mouse_precision(input, &precision);
    // The threshold asked for since the first attempt takes effect only now, with the first init
    // that succeeds.
    EXPECT_EQ(precision, 7);
    EXPECT_EQ(zordll_input_read_keyboard(input), ZORDLL_ERROR_NO_DEVICE) << "not asked for";
    // A null state is accepted: the device is read and only the result comes back.
    EXPECT_EQ(zordll_input_read_mouse(input, nullptr), ZORDLL_OK);

    EXPECT_EQ(zordll_input_release(input), ZORDLL_OK);
    EXPECT_EQ(zorsim::liveInterfaces(), 0);
    EXPECT_EQ(zordll_input_read_mouse(input, nullptr), ZORDLL_ERROR_NO_DEVICE);
    EXPECT_EQ(zordll_input_release(input), ZORDLL_OK) << "repeatable";
}

// A destroyed handle names nothing, even when the next handle is made in its memory: every call
// with it is refused and reaches neither the new handle nor the platform.
TEST_F(CApiSetUpTest, ADestroyedHandleIsRefusedAndReachesNoOtherHandle) {
    openInput(true, true, 5);
    // A copy is needed because openInput overwrites input with the new handle.
    ZORDllInput* const destroyed = input;
    ASSERT_EQ(zordll_input_destroy(destroyed), ZORDLL_OK);
    openInput(true, true, 5);
    // The calls below depend on this. Were the two values equal, they would be carried out on the
    // new handle and would rightly succeed.
    EXPECT_NE(input, destroyed) << "a new handle, whatever its memory";
    EveryCall every;
    int row = 0;
    for (const auto& call : every.calls())
        EXPECT_EQ(call(destroyed), ZORDLL_ERROR_ARGUMENT) << "row " << row++;
    EXPECT_EQ(zordll_input_destroy(destroyed), ZORDLL_ERROR_ARGUMENT) << "destroyed twice";
    EXPECT_TRUE(zorsim::calls().empty()) << "nothing was done";

    // mode and open start at 1, the opposite of what is expected, so a getter that succeeded
    // without writing its result would be noticed.
    int32_t precision = 0, mode = 1, open = 1;
    EXPECT_EQ(zordll_input_mouse_precision(input, &precision), ZORDLL_OK);
    // EveryCall sets the threshold to 1, so a 1 here in place of the 5 would mean that a call
    // through the old value had reached the new handle.
    EXPECT_EQ(precision, 5) << "the stale handle's calls did not reach the new one";
    EXPECT_EQ(zordll_input_message_mode(input, &mode), ZORDLL_OK);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(zordll_record_is_open(input, &open), ZORDLL_OK);
    EXPECT_EQ(open, 0);
    // A value no create gave is refused too.
    EXPECT_EQ(zordll_input_release(reinterpret_cast<ZORDllInput*>(&every)), ZORDLL_ERROR_ARGUMENT);
}

// 1,024 handles at once; past them a create fails as for memory, and leaves nothing.
TEST_F(CApiSetUpTest, AtMostSoManyHandlesLiveAtOnce) {
    constexpr size_t kHandles = 1024; // as documented
    const ZORDllInputInfo info = inputInfo(window, false, false);
    // Given its full size at once: each create writes through a reference to an element, and the
    // vector does not move while the handles are in it.
    std::vector<ZORDllInput*> handles(kHandles);
    for (ZORDllInput*& handle : handles)
        ASSERT_EQ(zordll_input_create(&info, &handle), ZORDLL_OK);
    // Taken with all 1,024 handles open, so the count is compared with itself and not with zero:
    // the failed create may neither leave an interface behind nor release one of theirs.
    const int live = zorsim::liveInterfaces();
    // Starts as a live handle so that the null written by the failing create shows. handles[0]
    // itself is untouched and is destroyed with the others below.
    ZORDllInput* more = handles[0];
    EXPECT_EQ(zordll_input_create(&info, &more), ZORDLL_ERROR_NO_MEMORY);
    EXPECT_EQ(more, nullptr);
    EXPECT_EQ(zorsim::liveInterfaces(), live);
    // A handle from the middle, so the place that comes free is not simply the last one given out.
    ASSERT_EQ(zordll_input_destroy(handles[100]), ZORDLL_OK);
    ASSERT_EQ(zordll_input_create(&info, &handles[100]), ZORDLL_OK) << "a place given back";
    // Each one must still be accepted, the replacement at 100 included, so the refused create did
    // no harm to the others. It also leaves all the places free again.
    for (ZORDllInput* handle : handles)
        EXPECT_EQ(zordll_input_destroy(handle), ZORDLL_OK);
}

class CApiKeyboardTest : public CApiTest {};

// Runs each key set through the test for several keys, and the sets of one key through the
// single-key test as well, so that the two must agree.
TEST_F(CApiKeyboardTest, ReadsAndTestsTheScanCodes) {
    openInput();
    zorsim::setScanKey(0x1E, true);
    zorsim::setScanKey(0x2A, true);
    ASSERT_EQ(zordll_input_read_keyboard(input), ZORDLL_OK);
    // The answer is 1 only if every key of the set is down. With 0x1E and 0x2A held, {0x1E, 0x1D}
    // gives 0 because of 0x1D, while the empty set gives 1, as no key in it is up.
    const struct {
        std::vector<uint8_t> keys;
        int32_t down;
    } sets[] = {{{0x1E}, 1},       {{0x2A, 0x1E}, 1}, {{}, 1},
                {{0x1E, 0x1D}, 0}, {{0x30}, 0},       {{0x1E, 0x2A, 0x36}, 0}};
    for (const auto& set : sets) {
        // Neither of the two answers, so a result that was not written cannot pass for one.
        int32_t down = -1;
        EXPECT_EQ(zordll_input_keys_down(input, set.keys.data(), uint32_t(set.keys.size()), &down),
                  ZORDLL_OK);
        EXPECT_EQ(down, set.down) << set.keys.size() << " keys";
        if (set.keys.size() == 1) {
            EXPECT_EQ(zordll_input_key_down(input, set.keys[0], &down), ZORDLL_OK);
            EXPECT_EQ(down, set.down) << "key " << int(set.keys[0]);
        }
    }
    int32_t down = -1;
    EXPECT_EQ(zordll_input_keys_down(input, nullptr, 0, &down), ZORDLL_OK);
    EXPECT_EQ(down, 1) << "no key: every one down";
    // A null array is accepted only along with a count of 0, as just above. With a count of 2
    // there would be keys to read.
    EXPECT_EQ(zordll_input_keys_down(input, nullptr, 2, &down), ZORDLL_ERROR_ARGUMENT);
    const uint8_t many[2] = {0x1E, 0x2A};
    // The count is unsigned, but one above INT_MAX is refused. Here it is 2147483648 for an array
    // of two keys, so the refusal has to come before any key is read.
    EXPECT_EQ(zordll_input_keys_down(input, many, uint32_t{INT_MAX} + 1, &down),
              ZORDLL_ERROR_ARGUMENT);

    const uint8_t* states = nullptr;
    // The pointer leads to the handle's own table and not to a copy: the loop at the end sees the
    // zeros of clear_keys through it without asking again.
    ASSERT_EQ(zordll_input_key_states(input, &states), ZORDLL_OK);
    EXPECT_EQ(states[0x1E], 0x80);
    EXPECT_EQ(states[0x2A], 0x80);
    EXPECT_EQ(states[0x30], 0);
    EXPECT_EQ(zordll_input_clear_keys(input), ZORDLL_OK);
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(states[code], 0) << code;
}

TEST_F(CApiKeyboardTest, ReadResultsWithoutAKeyboardAndInTheBackground) {
    openInput(false, true);
    EXPECT_EQ(zordll_input_read_keyboard(input), ZORDLL_ERROR_NO_DEVICE);
    // The missing keyboard is noticed before DirectInput is asked for any state.
    EXPECT_TRUE(zorsim::calls(Op::GetDeviceState).empty());
    // Destroyed before openInput overwrites the only copy of the handle.
    zordll_input_destroy(input);
    openInput();
    // With another window in front the keyboard cannot be held. Once the window is back, the next
    // read succeeds with no call to zordll_input_acquire, so the read acquires the keyboard
    // itself.
    zorsim::setForeground(nullptr);
    EXPECT_EQ(zordll_input_read_keyboard(input), ZORDLL_ERROR_NOT_ACQUIRED);
    zorsim::setForeground(window);
    EXPECT_EQ(zordll_input_read_keyboard(input), ZORDLL_OK) << "acquired again";
}

class CApiMouseTest : public CApiTest {};

TEST_F(CApiMouseTest, TheRawStateAsReadAndAsLastRead) {
    openInput();
    zorsim::moveMouse(3, -4);
    zorsim::turnWheel(120);
    zorsim::setMouseButton(1, true);
    zorsim::setMouseButton(7, true);
    // The nines are stale values that the read has to replace, all four of them.
    ZORDllMouseState state = {sizeof state, 9, 9, 9, 9};
    ASSERT_EQ(zordll_input_read_mouse(input, &state), ZORDLL_OK);
    EXPECT_EQ(state.x, 3);
    EXPECT_EQ(state.y, -4);
    EXPECT_EQ(state.z, 120);
    // One bit for each button, counted from 0: button 1 gives 0x02 and button 7 gives 0x80,
    // together 0x82.
    EXPECT_EQ(state.buttons, 0x82u);
    ZORDllMouseState last = {sizeof last, 0, 0, 0, 0};
    zorsim::clearCalls();
    ASSERT_EQ(zordll_input_mouse_state(input, &last), ZORDLL_OK);
    // Compares the whole structure, size included, so mouse_state must give back exactly what the
    // last read gave.
    EXPECT_EQ(std::memcmp(&last, &state, sizeof state), 0);
    EXPECT_TRUE(zorsim::calls().empty()) << "reads nothing";

    // One byte short is enough to be refused, by the function that reads the device and by the one
    // that only copies the last state.
    last.size = sizeof last - 1;
    EXPECT_EQ(zordll_input_mouse_state(input, &last), ZORDLL_ERROR_STRUCT_SIZE);
    EXPECT_EQ(zordll_input_read_mouse(input, &last), ZORDLL_ERROR_STRUCT_SIZE);
    EXPECT_TRUE(zorsim::calls().empty()) << "nothing read for a structure too small";
}

TEST_F(CApiMouseTest, ReadResults) {
    openInput(true, false);
    EXPECT_EQ(zordll_input_read_mouse(input, nullptr), ZORDLL_ERROR_NO_DEVICE);
    EXPECT_EQ(zordll_input_set_mouse_mode(input, 1), ZORDLL_ERROR_NO_DEVICE);
    zordll_input_destroy(input);
    openInput();
    // The first three mean that the mouse is not held at the moment, which a host can wait out;
    // other failures are reported as DirectInput's. S_FALSE is a success code in COM, so it has to
    // count as a good read.
    const struct {
        HRESULT read;
        int32_t result;
    } reads[] = {{DIERR_INPUTLOST, ZORDLL_ERROR_NOT_ACQUIRED},
                 {DIERR_NOTACQUIRED, ZORDLL_ERROR_NOT_ACQUIRED},
                 {DIERR_OTHERAPPHASPRIO, ZORDLL_ERROR_NOT_ACQUIRED},
                 {E_FAIL, ZORDLL_ERROR_DIRECTINPUT},
                 {DIERR_INVALIDPARAM, ZORDLL_ERROR_DIRECTINPUT},
                 {S_FALSE, ZORDLL_OK}};
    for (const auto& read : reads) {
        // Gives the device something to report, and the state below starts with ones, so the zero
        // expected in z comes neither from an idle wheel nor from a structure left as it was.
        zorsim::turnWheel(120);
        zorsim::failNext(Op::GetDeviceState, read.read, 1, Target::Mouse);
        ZORDllMouseState state = {sizeof state, 1, 1, 1, 1};
        EXPECT_EQ(zordll_input_read_mouse(input, &state), read.result) << read.read;
        if (read.result != ZORDLL_OK) {
            EXPECT_EQ(state.z, 0) << "a failed read zeroes the state";
        }
        // An ordinary read between the cases, its result not wanted, so that one case's failure
        // does not run into the next.
        zordll_input_read_mouse(input, nullptr);
    }
}

TEST_F(CApiMouseTest, ModeCursorThresholdAndChord) {
    openInput();
    int32_t value = -1;
    EXPECT_EQ(zordll_input_mouse_mode(input, &value), ZORDLL_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(zordll_input_set_mouse_mode(input, 1), ZORDLL_OK);
    EXPECT_EQ(zorsim::calls(Op::SetProperty).size(), 1u);
    // The device refuses the change back from mode 1, and the call says so. The getter still gives
    // 0 afterwards: it reports the last request, which need not be the mode the device is in.
    zorsim::failNext(Op::SetProperty, DIERR_INVALIDPARAM);
    EXPECT_EQ(zordll_input_set_mouse_mode(input, 0), ZORDLL_ERROR_REFUSED);
    zordll_input_mouse_mode(input, &value);
    EXPECT_EQ(value, 0) << "the mode asked for, as IsMouseAbs";

    // A negative x, as on a screen to the left of the main one, must come through the cursor's
    // getter with its sign.
    zorsim::setCursorPos(-40, 70);
    zorsim::setVirtualKey(VK_LBUTTON, 0x80);
    zorsim::setVirtualKey(VK_RBUTTON, 0x80);
    // The getters below answer from what a poll has taken in, so the new position and buttons do
    // not count until this one has run.
    pollAll(input);
    int32_t x = 0, y = 0;
    EXPECT_EQ(zordll_input_cursor(input, &x, &y), ZORDLL_OK);
    EXPECT_EQ(x, -40);
    EXPECT_EQ(y, 70);
    zordll_input_chord_ended(input, &value);
    EXPECT_EQ(value, 0) << "the chord in progress";
    // Both buttons go up before one poll, which ends the chord. The getter changes from 0 to 1 at
    // that poll.
    zorsim::setVirtualKey(VK_LBUTTON, 0);
    zorsim::setVirtualKey(VK_RBUTTON, 0);
    pollAll(input);
    zordll_input_chord_ended(input, &value);
    EXPECT_EQ(value, 1);

    EXPECT_EQ(zordll_input_set_mouse_precision(input, -1), ZORDLL_OK);
    zordll_input_mouse_precision(input, &value);
    EXPECT_EQ(value, -1);
    // Neither the cursor nor the buttons have changed since the last poll, so the move comes from
    // the negative threshold alone. Without the mask, the sign bits of -40 would fill the upper
    // half and destroy the 70; with it the halves are 0x0046 and 0xFFD8.
    const std::vector<Event> quiet = plain(pollAll(input));
    EXPECT_EQ(quiet, (std::vector<Event>{{IM_MOUSEMOVE, (70 << 16) | (-40 & 0xFFFF), 0}}))
        << "a negative threshold: a move at every quiet poll";
}

class CApiAccessTest : public CApiTest {};

TEST_F(CApiAccessTest, AcquisitionAndLevelsGoToTheDevicesAskedFor) {
    openInput();
    const uint32_t both = ZORDLL_DEVICE_KEYBOARD | ZORDLL_DEVICE_MOUSE;
    zorsim::setForeground(nullptr);
    EXPECT_EQ(zordll_input_acquire(input, ZORDLL_DEVICE_MOUSE), ZORDLL_ERROR_NOT_ACQUIRED);
    zorsim::setForeground(window);
    EXPECT_EQ(zordll_input_acquire(input, both), ZORDLL_OK);

    zorsim::clearCalls();
    // The mouse is still held from the acquire above, and DirectInput does not change the level of
    // a device that is acquired. This is why both are given up before the levels are set again.
    EXPECT_EQ(zordll_input_set_cooperative_level(input, ZORDLL_DEVICE_MOUSE, 10),
              ZORDLL_ERROR_REFUSED)
        << "refused while acquired";
    EXPECT_EQ(zordll_input_unacquire(input, both), ZORDLL_OK);
    EXPECT_EQ(zordll_input_set_cooperative_level(input, ZORDLL_DEVICE_KEYBOARD, 10), ZORDLL_OK);
    EXPECT_EQ(zordll_input_set_cooperative_level(input, ZORDLL_DEVICE_MOUSE, 10), ZORDLL_OK);
    EXPECT_EQ(zordll_input_acquire(input, both), ZORDLL_OK);
    EXPECT_EQ(zordll_input_acquire(input, ZORDLL_DEVICE_MOUSE), ZORDLL_OK) << "S_FALSE";
    // The exact calls in order: the keyboard goes first when both devices are asked for, and a
    // request for one leaves the other alone. The refused level is in the list too, as it was
    // DirectInput that refused it. The window is the one given at creation.
    const std::vector<Call> expected = {
        {Op::SetCooperativeLevel, Target::Mouse, handle(window), 10, DIERR_ACQUIRED},
        {Op::Unacquire, Target::Keyboard, 0, 0, S_OK},
        {Op::Unacquire, Target::Mouse, 0, 0, S_OK},
        {Op::SetCooperativeLevel, Target::Keyboard, handle(window), 10, S_OK},
        {Op::SetCooperativeLevel, Target::Mouse, handle(window), 10, S_OK},
        {Op::Acquire, Target::Keyboard, 0, 0, S_OK},
        {Op::Acquire, Target::Mouse, 0, 0, S_OK},
        {Op::Acquire, Target::Mouse, 0, 0, S_FALSE},
    };
    EXPECT_EQ(zorsim::calls(), expected);

    zorsim::clearCalls();
    // A level is set for exactly one device, so none (0), two at once (3) and an unknown one (4)
    // are all refused.
    for (uint32_t device : {0u, 3u, 4u})
        EXPECT_EQ(zordll_input_set_cooperative_level(input, device, 6), ZORDLL_ERROR_ARGUMENT);
    EXPECT_EQ(zordll_input_acquire(input, 4), ZORDLL_ERROR_ARGUMENT);
    // 5 is the unknown bit 4 along with a lower one. A single unknown bit refuses the whole
    // request, and nothing is given up, as the empty log shows.
    EXPECT_EQ(zordll_input_unacquire(input, 5), ZORDLL_ERROR_ARGUMENT);
    EXPECT_TRUE(zorsim::calls().empty());
}

TEST_F(CApiAccessTest, WithoutTheDeviceNothingIsCalled) {
    openInput(true, false);
    // The keyboard is there, yet the log stays empty: the devices asked for are checked before the
    // first is acquired, so a request is not half carried out.
    EXPECT_EQ(zordll_input_acquire(input, ZORDLL_DEVICE_KEYBOARD | ZORDLL_DEVICE_MOUSE),
              ZORDLL_ERROR_NO_DEVICE);
    EXPECT_EQ(zordll_input_unacquire(input, ZORDLL_DEVICE_MOUSE), ZORDLL_ERROR_NO_DEVICE);
    EXPECT_EQ(zordll_input_set_cooperative_level(input, ZORDLL_DEVICE_MOUSE, 6),
              ZORDLL_ERROR_NO_DEVICE);
    EXPECT_TRUE(zorsim::calls().empty());
    // Acquire takes a set of devices, and an empty set is valid. The cooperative level needs one
    // device and refuses 0.
    EXPECT_EQ(zordll_input_acquire(input, 0), ZORDLL_OK) << "no device asked for";
}

TEST_F(CApiAccessTest, PollsGiveTheMouseUpAgainWhenAsked) {
    openInput();
    EXPECT_EQ(zordll_input_keep_mouse_acquired(input, 0), ZORDLL_OK);
    pollAll(input);
    EXPECT_EQ(zorsim::calls(Op::Unacquire, Target::Mouse).size(), 1u);
    EXPECT_EQ(zordll_input_keep_mouse_acquired(input, 1), ZORDLL_OK);
    pollAll(input);
    // The log is not cleared between the two polls, so a count that is still 1 means the second
    // poll gave up nothing.
    EXPECT_EQ(zorsim::calls(Op::Unacquire, Target::Mouse).size(), 1u);
}

constexpr unsigned kLeftMiddle = IMF_LBUTTON | IMF_MBUTTON;

class CApiEventsTest : public CApiTest {
protected:
    // What makes a poll of five events: the middle button's drag pair, the wheel, the left
    // and the middle press.
    void pressLeftMiddleAndTurn() {
        // Only the simulated state is set here. No event exists until the test polls, so a test
        // can choose its array first.
        zorsim::setCursorPos(10, 20);
        zorsim::setVirtualKey(VK_LBUTTON, 0x80);
        zorsim::setVirtualKey(VK_MBUTTON, 0x80);
        // Two notches of 120 in one turn. They arrive as a single event of -240, not as one for
        // each notch.
        zorsim::turnWheel(-240);
    }
};

TEST_F(CApiEventsTest, APollWritesWhatFitsAndTheRestWaits) {
    openInput();
    pressLeftMiddleAndTurn();
    ZORDllEvent events[3];
    uint32_t written = 0;
    // Five events for an array of three: three are written, two stay in the handle, and
    // ZORDLL_MORE_EVENTS tells the host to fetch them.
    EXPECT_EQ(zordll_input_poll(input, events, ZORDLL_EVENT_SIZE, 3, &written), ZORDLL_MORE_EVENTS);
    EXPECT_EQ(written, 3u);
    uint32_t waiting = 0;
    zordll_input_waiting_events(input, &waiting);
    EXPECT_EQ(waiting, 2u);
    // y in the upper 16 bits and x in the lower: 20 * 65536 + 10 = 1310730.
    const int at = (20 << 16) | 10;
    // The order of one poll: the drag pair, the wheel, then the presses. Every event carries both
    // buttons, even the left press that stands before the middle one, so the flags describe the
    // whole poll and not the moment of the event.
    const std::vector<Event> expected = {{IM_DRAGX, 10, kLeftMiddle},
                                         {IM_DRAGY, 20, kLeftMiddle},
                                         {IM_WHEEL, -240, kLeftMiddle},
                                         {IM_LBUTTONDOWN, at, kLeftMiddle},
                                         {IM_MBUTTONDOWN, at, kLeftMiddle}};
    std::vector<ZORDllEvent> all(events, events + 3);
    // Takes the two that wait one at a time and adds them to the three already here, so the
    // comparison also covers the order across three separate fetches.
    all = takeAll(input, ZORDLL_MORE_EVENTS, all, 1);
    EXPECT_EQ(plain(all), expected);
    EXPECT_EQ(zordll_input_events(input, events, ZORDLL_EVENT_SIZE, 3, &written), ZORDLL_OK);
    EXPECT_EQ(written, 0u) << "nothing left";
}

// Each poll's events start at the beginning of the handle's room again once the host has
// taken them all: polls of a full backlog each, far more events in all than the room holds,
// lose none.
TEST_F(CApiEventsTest, TheQueueStartsAgainOnceEmptied) {
    openInput();
    const LPARAM here = (80 << 16) | 120;
    zorsim::setCursorPos(120, 80);
    // Takes the move to this place out of the way. Left for the loop, it would add an event to the
    // first poll and upset the exact count.
    pollAll(input);
    for (int poll = 0; poll < 30; ++poll) {
        // Each round makes two transitions, a press and a release, so one poll has exactly
        // CKB_TRANSITION_CAPACITY of them to deliver and none is past the bound.
        for (int i = 0; i < CKB_TRANSITION_CAPACITY / 2; ++i) {
            zorsim::advanceTicks(600); // no double clicks
            zorsim::sendMessage(window, WM_LBUTTONDOWN, 0, here, GetTickCount(), {120, 80});
            zorsim::sendMessage(window, WM_LBUTTONUP, 0, here, GetTickCount(), {120, 80});
        }
        // One event for each transition. An ASSERT, because the polls after a loss would fail as
        // well and tell nothing new.
        ASSERT_EQ(pollAll(input, 512).size(), static_cast<size_t>(CKB_TRANSITION_CAPACITY))
            << "poll " << poll;
    }
}

TEST_F(CApiEventsTest, APollWhileEventsWaitDoesNotPoll) {
    openInput();
    pressLeftMiddleAndTurn();
    // Starts at 7 so that the 0 expected after the poll must have been written.
    uint32_t written = 7;
    // A null array is accepted along with a capacity of 0. The poll does take place, and its five
    // events go into the handle.
    EXPECT_EQ(zordll_input_poll(input, nullptr, ZORDLL_EVENT_SIZE, 0, &written), ZORDLL_MORE_EVENTS)
        << "no array: every event waits";
    EXPECT_EQ(written, 0u);
    // The left button goes up while the events wait. A poll that read the platform now would take
    // the release in ahead of events the host has not seen.
    zorsim::setVirtualKey(VK_LBUTTON, 0);
    zorsim::clearCalls();
    ZORDllEvent event;
    EXPECT_EQ(zordll_input_poll(input, &event, ZORDLL_EVENT_SIZE, 1, &written),
              ZORDLL_ERROR_EVENTS_WAITING);
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(zorsim::calls().empty()) << "nothing read";
    // Emptying the handle is what allows the next poll. The five events are still those of the
    // first one, as the refused poll neither added nor lost any.
    const std::vector<ZORDllEvent> first = takeAll(input, ZORDLL_MORE_EVENTS, {});
    EXPECT_EQ(first.size(), 5u);
    const std::vector<Event> next = plain(pollAll(input));
    ASSERT_FALSE(next.empty());
    // The release stands third, after two other events. Its flags hold the middle button alone,
    // since the left one is up by then.
    EXPECT_EQ(next[2], (Event{IM_LBUTTONUP, (20 << 16) | 10, IMF_MBUTTON}))
        << "the release, at the poll after the waiting events were taken";
}

// The array's stride is the host's event size: a later version's larger events get this
// version's fields and zeros after them.
TEST_F(CApiEventsTest, TheEventSizeIsTheArraysStride) {
    openInput();
    pressLeftMiddleAndTurn();
    struct Later {
        ZORDllEvent event;
        uint32_t more[3];
    } events[8];
    // Fills the array with a pattern that is neither zero nor an event, so that bytes written and
    // bytes left alone can be told apart.
    std::memset(events, 0xAB, sizeof events);
    uint32_t written = 0;
    EXPECT_EQ(zordll_input_poll(input, &events[0].event, uint32_t{sizeof(Later)}, 8, &written),
              ZORDLL_OK);
    ASSERT_EQ(written, 5u);
    // The last of the five shows the stride best. Steps of ZORDLL_EVENT_SIZE in place of
    // sizeof(Later) would have put it short of this element.
    EXPECT_EQ(events[4].event.code, uint32_t{IM_MBUTTONDOWN});
    EXPECT_EQ(events[4].event.x, 10);
    for (uint32_t i = 0; i < written; ++i)
        EXPECT_EQ(events[i].more[0] | events[i].more[1] | events[i].more[2], 0u) << i;
    // The array has room for eight, so the three elements after the fifth must still hold the
    // pattern.
    EXPECT_EQ(events[5].event.code, 0xABABABABu) << "nothing past the events written";

    ZORDllEvent small[2];
    EXPECT_EQ(zordll_input_poll(input, small, ZORDLL_EVENT_SIZE - 1, 2, &written),
              ZORDLL_ERROR_STRUCT_SIZE);
    EXPECT_EQ(zordll_input_events(input, small, 0, 2, &written), ZORDLL_ERROR_STRUCT_SIZE);
}

// x and y are the 16-bit halves of the packed position, as signed numbers; drags and wheel
// turns carry none.
TEST_F(CApiEventsTest, PositionsAreUnpackedAsSignedHalves) {
    openInput();
    // Each half keeps the low 16 bits and reads them as signed: 32768 becomes -32768 and 65535
    // becomes -1. 70000 - 65536 is 4464, and -70000 + 65536 is -4464, so places beyond the range
    // wrap round.
    const struct {
        LONG x, y;
        int32_t unpackedX, unpackedY;
    } places[] = {{-5, -300, -5, -300},
                  {32767, -32768, 32767, -32768},
                  {32768, 65535, -32768, -1},
                  {70000, -70000, 4464, -4464},
                  {0, 0, 0, 0}};
    for (const auto& place : places) {
        zorsim::setCursorPos(place.x, place.y);
        zorsim::setVirtualKey(VK_RBUTTON, 0x80);
        const std::vector<ZORDllEvent> down = pollAll(input);
        // The release is polled too, so that the next place starts with the button up and its
        // press is again the first event.
        zorsim::setVirtualKey(VK_RBUTTON, 0);
        pollAll(input);
        ASSERT_FALSE(down.empty());
        EXPECT_EQ(down[0].code, uint32_t{IM_RBUTTONDOWN});
        EXPECT_EQ(down[0].x, place.unpackedX) << place.x;
        EXPECT_EQ(down[0].y, place.unpackedY) << place.y;
    }
    // A place other than (0, 0), so the zeros expected below cannot be the cursor's position. The
    // middle button gives the drag pair, the turn gives the wheel event.
    zorsim::setCursorPos(100, 100);
    zorsim::setVirtualKey(VK_MBUTTON, 0x80);
    zorsim::turnWheel(120);
    for (const ZORDllEvent& event : pollAll(input))
        if (event.code == IM_DRAGX || event.code == IM_DRAGY || event.code == IM_WHEEL) {
            EXPECT_TRUE(event.x == 0 && event.y == 0) << event.code;
        }
}

} // namespace
