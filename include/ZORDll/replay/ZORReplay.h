// ZORDll::Replay: replays a session file (docs/session-format.md) through a host's own input
// device on the simulated platform, one poll at a time, for the host's unit tests.
//
//   zorreplay::Session session;
//   if (!session.open("tests/click.session"))            // checks every line first
//       FAIL() << session.problems().front().text();      // "click.session:12: expected ..."
//   ZORInputInit init;                                    // the host's own set-up, after open
//   init.hWnd = session.window();
//   init.hInstance = zorsim::instance();
//   init.pSink = &mySink;
//   init.pKBManager = &myKeys;
//   ...
//   device.Init(&init);
//   while (session.step(device)) { /* look at what mySink received in this poll */ }
//   EXPECT_TRUE(session.problems().empty());
//
// open resets the simulated desktop (zorsim::reset), so the device is initialised after it,
// and only one session runs at a time. Nothing here exits or throws: every problem is a value
// with the file and the line.
#pragma once

#include <ZORDll/ZORInput.h>

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zorreplay {

struct Command;

// What the next poll reads. Everything but the wheel stays as set until changed.
struct SessionState {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::array<std::uint8_t, 256> vk{}; // the virtual-key bytes GetKeyboardState answers
    std::bitset<256> scan;              // the scan codes the keyboard device reports down
    std::int32_t wheel = 0;             // the next poll's wheel turn, cleared by the poll
    std::uint32_t tick = 0;             // GetTickCount, wrapping past 2^32
    std::uint64_t elapsed = 0;          // milliseconds since the start, across wraps
    std::uint64_t polls = 0;            // polls made, the current one included

    // Applies any command but poll; returns why it cannot be applied, or an empty string.
    std::string apply(const Command& command);
    void wait(std::uint32_t ms);
};

// Receives the polls of a walk through a session.
class SessionVisitor {
public:
    virtual void poll(const SessionState& input, std::uint64_t line) = 0;

protected:
    ~SessionVisitor() = default;
};

// Something wrong with a session file.
struct Problem {
    std::string file;
    std::uint64_t line = 0; // 1 for the first line; 0 when it concerns the whole file
    std::string message;    // "expected ...", or "cannot open FILE: <the system's reason>"
    // "FILE:LINE: MESSAGE", or the message alone when it concerns the whole file.
    std::string text() const;
};

class SessionReader;

// One session file replayed on the simulated desktop.
class Session {
public:
    // At most this many problems are listed; the others are only counted.
    static constexpr std::size_t kMaxProblems = 10;

    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Reads the whole file and checks every line. When it is well formed, resets the
    // simulated desktop to one window in the foreground with the given double-click time and
    // the module's release clocks to not yet started (so the session's first release of each
    // button is a single click, as in a fresh process), and returns true; the first poll is
    // then still to come. When it is not, problems() says why
    // and nothing is replayed. `check`, when given, sees every poll of the checking walk up to
    // the first problem.
    bool open(const std::string& path, unsigned int doubleClickTime = 500,
              SessionVisitor* check = nullptr);

    // The window to initialise the device for. Null before a successful open.
    HWND window() const { return m_window; }

    // Moves to the next poll and sets the simulated desktop (cursor, virtual keys, scan codes,
    // wheel, tick count) to its input; the host then polls its device as its frame does.
    // False at the end of the session or on a problem (the file changed since open).
    bool next();
    // next(), then the usual frame: device.GainKeyBoardState() and device.DealMouse().
    bool step(ZORInputDevice& device);
    // next(), then frame(): the host's own frame code.
    template <class Frame> bool step(Frame&& frame) {
        if (!next())
            return false;
        frame();
        return true;
    }
    // Steps to the end; true when every poll was made without a problem.
    bool run(ZORInputDevice& device);

    // The input of the poll just made, and the line of the file that made it.
    const SessionState& input() const { return m_input; }
    std::uint64_t line() const { return m_line; }

    // What is wrong, in the order found, at most kMaxProblems of them.
    const std::vector<Problem>& problems() const { return m_problems; }
    // Problems found beyond kMaxProblems.
    std::uint64_t unlistedProblems() const { return m_unlisted; }

private:
    void addProblem(std::uint64_t line, const std::string& message);
    void setDesktop();

    std::string m_path;
    std::ifstream m_file;
    std::unique_ptr<SessionReader> m_reader;
    HWND m_window = nullptr;
    SessionState m_input;
    std::uint64_t m_line = 0;
    std::array<std::uint8_t, 256> m_vk{}; // as last set on the desktop
    std::bitset<256> m_scan;              // as last set on the desktop
    std::vector<Problem> m_problems;
    std::uint64_t m_unlisted = 0;
};

} // namespace zorreplay
