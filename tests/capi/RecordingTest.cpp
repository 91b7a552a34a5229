// A C handle's recorder: a recording made through the C interface replays, through the
// classes and the replay library, to the events the handle gave; and its results.
#include "CFixture.h"
#include "ReplayHost.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

namespace {

// Drives a handle of the C interface with a recording open, then checks the session file by
// replaying it and comparing the events with those polled live. The first test mixes polled state
// with window messages, and each of its frames reads the keyboard, takes the events and then
// records the poll. The second follows the result codes and counts of a recorder that is not open,
// fails to open and is opened twice on one path.
class CApiRecordingTest : public CApiTest {};

TEST_F(CApiRecordingTest, ARecordingReplaysToTheEventsTheHandleGave) {
    const std::string path = sessionPath("c.session");
    zorsim::setClientOrigin(window, 0, 0);
    openInput(true, true, 2);
    ASSERT_EQ(zordll_input_set_extra_buttons(input, 1), ZORDLL_OK);
    ASSERT_EQ(zordll_record_open(input, path.c_str()), ZORDLL_OK);
    int32_t open = 0;
    EXPECT_EQ(zordll_record_is_open(input, &open), ZORDLL_OK);
    EXPECT_EQ(open, 1);

    // Polled input, then a click and an X1 click between two polls, fed as messages.
    const struct {
        LONG x, y;
        BYTE left, middle;
        LONG wheel;
        BYTE key;
    } polls[] = {{100, 100, 0, 0, 0, 0},      {120, 140, 0x80, 0, 0, 0x1E}, {120, 140, 0, 0, 0, 0},
                 {125, 141, 0x80, 0, 120, 0}, {126, 150, 0, 0x80, 0, 0},    {180, 90, 0, 0, 0, 0}};
    // The events in the order the handle gave them, which the replay must match.
    std::vector<Event> live;
    DWORD tick = 0;
    const auto frame = [&] {
        zordll_input_read_keyboard(input);
        for (const Event& event : plain(pollAll(input, 3)))
            live.push_back(event);
        EXPECT_EQ(zordll_record_poll(input), ZORDLL_OK);
    };
    for (const auto& poll : polls) {
        zorsim::advanceTicks(90);
        zorsim::setCursorPos(poll.x, poll.y);
        zorsim::setVirtualKey(VK_LBUTTON, poll.left);
        zorsim::setVirtualKey(VK_MBUTTON, poll.middle);
        zorsim::turnWheel(poll.wheel);
        // The scan key is down in the second row alone, so it is pressed at one poll and released
        // at the next.
        zorsim::setScanKey(0x1E, poll.key != 0);
        frame();
    }
    // The y coordinate goes in the high word and x in the low one: 60 * 65536 + 50 = 3932210.
    const LPARAM at = (60 << 16) | 50;
    const POINT pos = {50, 60};
    tick = GetTickCount();
    // Press and release of both buttons fall between two polls, with message times from tick + 5
    // to tick + 40.
    zorsim::sendMessage(window, WM_LBUTTONDOWN, 0, at, tick + 5, pos);
    zorsim::sendMessage(window, WM_LBUTTONUP, 0, at, tick + 20, pos);
    zorsim::sendMessage(window, WM_XBUTTONDOWN, WPARAM{XBUTTON1} << 16, at, tick + 30, pos);
    zorsim::sendMessage(window, WM_XBUTTONUP, WPARAM{XBUTTON1} << 16, at, tick + 40, pos);
    // The clock moves past the last message time before the next poll.
    zorsim::advanceTicks(90);
    frame();
    frame();
    uint64_t polled = 0, delivered = 0;
    EXPECT_EQ(zordll_record_counts(input, &polled, &delivered), ZORDLL_OK);
    // Six rows and the two frames after the messages make 8 polls.
    EXPECT_EQ(polled, std::size(polls) + 2);
    EXPECT_EQ(delivered, live.size());
    EXPECT_EQ(zordll_record_close(input), ZORDLL_OK);
    EXPECT_EQ(zordll_record_is_open(input, &open), ZORDLL_OK);
    EXPECT_EQ(open, 0);
    // Starts at a value the check below refuses, so the call itself must write the 0.
    int32_t error = -1;
    EXPECT_EQ(zordll_record_error(input, &error), ZORDLL_OK);
    EXPECT_EQ(error, 0);

    // An empty or nearly empty list would make the final comparison prove little.
    ASSERT_GE(live.size(), 10u);
    // The X1 release must be among the live events, with the packed message position as its value.
    EXPECT_NE(std::find(live.begin(), live.end(), Event{IM_XBUTTON1UP, int(at), 0}), live.end());
    // The handle is gone before the replay, so the replayed events can come only from the file.
    zordll_input_destroy(input);
    input = nullptr;
    EXPECT_EQ(replayedEvents(path, 500, true), live);
}

TEST_F(CApiRecordingTest, Results) {
    openInput();
    EXPECT_EQ(zordll_record_poll(input), ZORDLL_ERROR_NOT_RECORDING);
    EXPECT_EQ(zordll_record_close(input), ZORDLL_OK) << "nothing open";
    const std::string missing = ::testing::TempDir() + "no-such-folder/x.session";
    EXPECT_EQ(zordll_record_open(input, missing.c_str()), ZORDLL_ERROR_FILE);
    int32_t error = 0;
    zordll_record_error(input, &error);
    EXPECT_EQ(error, ENOENT);
    // An open that failed leaves the handle without a recording.
    EXPECT_EQ(zordll_record_poll(input), ZORDLL_ERROR_NOT_RECORDING);

    const std::string path = sessionPath("results.session");
    ASSERT_EQ(zordll_record_open(input, path.c_str()), ZORDLL_OK);
    zordll_record_error(input, &error);
    EXPECT_EQ(error, 0) << "a new recording forgets the earlier failure";
    // Gives the first recording a poll, so that opening the path again has something to empty.
    pollAll(input);
    EXPECT_EQ(zordll_record_poll(input), ZORDLL_OK);
    ASSERT_EQ(zordll_record_open(input, path.c_str()), ZORDLL_OK) << "opened again";
    // Nonzero at the start, so that the zeros checked below must come from the call.
    uint64_t polls = 9, events = 9;
    zordll_record_counts(input, &polls, &events);
    EXPECT_EQ(polls, 0u);
    EXPECT_EQ(events, 0u);
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("poll"), std::string::npos) << "emptied: " << text;
    // Destroying the handle closes the recording.
}

} // namespace
