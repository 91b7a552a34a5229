/// \file
/// \brief ZORDll::Replay: replays a session file (docs/session-format.md) through a host's
/// own input device on the simulated platform, one poll at a time, for the host's unit tests.
///
///     zorreplay::Session session;
///     if (!session.open("tests/click.session"))            // checks every line first
///         FAIL() << session.problems().front().text();      // "click.session:12: expected ..."
///     ZORInputInit init;                                    // the host's own set-up, after open
///     init.hWnd = session.window();
///     init.hInstance = zorsim::instance();
///     init.pSink = &mySink;
///     init.pKBManager = &myKeys;
///     ...
///     device.Init(&init);
///     while (session.step(device)) { /* look at what mySink received in this poll */ }
///     EXPECT_TRUE(session.problems().empty());
///
/// open resets the simulated desktop (zorsim::reset), so the device is initialised after it,
/// and only one session runs at a time. Nothing here exits or throws: every problem is a value
/// with the file and the line.
///
/// A session recorded with a keyboard manager in the message-fed mode holds the window's
/// messages (press, release, hwheel and lose lines). They go to the simulated window's
/// procedure, with their own time and position (zorsim::sendMessage), so set one after open
/// that does what the host's window procedure does:
///
///     zorsim::setWindowProcedure([&](HWND w, UINT msg, WPARAM wp, LPARAM lp) {
///         myKeys.OnWindowMessage(w, msg, wp, lp);
///     });
///
/// Such a session also says when the recorded manager's extra-buttons, key-events and text
/// settings and its frame made from the messages changed (extrabuttons, keyevents, textinput
/// and framefrommessages lines), holds the key events and characters its polls delivered
/// (keymsg and char lines), which go to the manager as it kept them, and says where such a
/// frame took the cursor from (mousemove and mouseleave lines): give the session the manager
/// (setKeyboardManager) for them.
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

/// \brief The replay library: session files replayed on the simulated platform.
namespace zorreplay {

struct Command;

/// \brief Where a poll made from the window's messages (CKBManager::SetFrameFromMessages) takes
/// the cursor from, as the session's mousemove and mouseleave lines say. \since 1.3
enum class FrameCursor : std::uint8_t {
    Unsaid, ///< No line said, since the session's start, its last endmode or framefrommessages.
    Moved,  ///< From the window's latest mouse message, at (SessionState::frameX, frameY).
    Left,   ///< From GetCursorPos: the messages cannot know it.
};

/// \brief What the next poll reads. Everything but the wheel stays as set until changed.
struct SessionState {
    std::int32_t x = 0;                 ///< The cursor's screen x.
    std::int32_t y = 0;                 ///< The cursor's screen y.
    std::array<std::uint8_t, 256> vk{}; ///< The virtual-key bytes GetKeyboardState answers.
    std::bitset<256> scan;              ///< The scan codes the keyboard device reports down.
    std::int32_t wheel = 0;             ///< The next poll's wheel turn, cleared by the poll.
    std::uint32_t tick = 0;             ///< GetTickCount, wrapping past 2^32.
    std::uint64_t elapsed = 0;          ///< Milliseconds since the start, across wraps.
    std::uint64_t polls = 0;            ///< Polls made, the current one included.
    /// The keymsg and char lines read so far: key events and characters a recorded keyboard
    /// manager kept. \since 1.3
    std::uint64_t keyEvents = 0;
    /// Where a poll made from the window's messages takes the cursor from. \since 1.3
    FrameCursor frameCursor = FrameCursor::Unsaid;
    std::int32_t frameX = 0; ///< With FrameCursor::Moved: the cursor's screen x. \since 1.3
    std::int32_t frameY = 0; ///< With FrameCursor::Moved: the cursor's screen y. \since 1.3

    /// \brief Applies one parsed line of the session, any command but poll.
    /// \param command the line, as the session's parser read it.
    /// \return why it cannot be applied, or an empty string.
    std::string apply(const Command& command);
    /// \brief Moves the tick count forward, wrapping past 2^32 as Windows does.
    /// \param ms the milliseconds to wait.
    void wait(std::uint32_t ms);
};

/// \brief Receives the polls of a walk through a session (Session::open's check).
class SessionVisitor {
public:
    /// \brief One poll of the walk.
    /// \param input what the poll reads.
    /// \param line the line of the file that makes the poll.
    virtual void poll(const SessionState& input, std::uint64_t line) = 0;

protected:
    /// \brief Not deleted through this interface.
    ~SessionVisitor() = default;
};

/// \brief Something wrong with a session file.
struct Problem {
    std::string file;       ///< The session file, as given to Session::open.
    std::uint64_t line = 0; ///< 1 for the first line; 0 when it concerns the whole file.
    /// "expected ...", or "cannot open FILE: <the system's reason>".
    std::string message;
    /// \brief The problem as one line of text.
    /// \return "FILE:LINE: MESSAGE", or the message alone when it concerns the whole file.
    std::string text() const;
};

class SessionReader;

/// \brief One session file replayed on the simulated desktop.
/// \thread One session at a time in the process: it drives the simulation's one desktop.
class Session {
public:
    /// \brief At most this many problems are listed; the others are only counted.
    static constexpr std::size_t kMaxProblems = 10;

    /// \brief A session with no file open.
    Session();
    /// \brief Closes the file.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// \brief Reads the whole file and checks every line.
    ///
    /// When it is well formed, resets the simulated desktop to one window in the foreground
    /// with the given double-click time, and the module's release clocks to not yet started
    /// (so the session's first release of each button is a single click, as in a fresh
    /// process); the first poll is then still to come. When it is not, problems() says why
    /// and nothing is replayed.
    /// \param path the session file; a regular file, as it is read twice.
    /// \param doubleClickTime the double-click time the simulated system reports, in ms.
    /// \param check when given, sees every poll of the checking walk up to the first problem.
    /// \return true when the file is well formed.
    bool open(const std::string& path, unsigned int doubleClickTime = 500,
              SessionVisitor* check = nullptr);

    /// \brief The window to initialise the device for.
    /// \return the session's window; null before a successful open.
    HWND window() const { return m_window; }

    /// \brief The keyboard manager the session's extrabuttons, keyevents, textinput and
    /// framefrommessages lines set (CKBManager::SetExtraButtons, SetKeyEvents, SetTextInput,
    /// SetFrameFromMessages), at their place among the window's messages, and that the keymsg
    /// and char lines give their key events and characters to (each kept while the setting for
    /// it is on, as the recording asks); without one they change nothing. While it makes
    /// frames from the messages, each poll also tells it where the cursor is, as the session's
    /// mousemove and mouseleave lines say (with WM_SETFOCUS and WM_MOUSEMOVE, or WM_MOUSELEAVE,
    /// to the window procedure), and has it copy the key state again when the session changed
    /// a virtual key. Kept across open.
    /// \param keys the host's manager, which the window procedure feeds; null for none.
    /// \since 1.2.1
    void setKeyboardManager(CKBManager* keys) { m_keys = keys; }

    /// \brief Moves to the next poll and sets the simulated desktop (cursor, virtual keys,
    /// scan codes, wheel, tick count) to its input; the host then polls its device as its
    /// frame does. The window's messages before the poll are sent to the window procedure on
    /// the way, in the order of the file.
    /// \return false at the end of the session or on a problem (the file changed since open).
    bool next();
    /// \brief next(), then the usual frame: device.GainKeyBoardState() and device.DealMouse().
    /// \param device the host's device, initialised after open.
    /// \return false at the end of the session or on a problem, as next().
    bool step(ZORInputDevice& device);
    /// \brief next(), then frame(): the host's own frame code.
    /// \param frame called once for the poll, after the desktop is set.
    /// \return false at the end of the session or on a problem, as next().
    template <class Frame> bool step(Frame&& frame) {
        if (!next())
            return false;
        frame();
        return true;
    }
    /// \brief Steps to the end.
    /// \param device the host's device, initialised after open.
    /// \return true when every poll was made without a problem.
    bool run(ZORInputDevice& device);

    /// \brief The input of the poll just made.
    /// \return the state, valid until the next step.
    const SessionState& input() const { return m_input; }
    /// \brief The line of the file that made the poll just made.
    /// \return the line, 1 for the first.
    std::uint64_t line() const { return m_line; }

    /// \brief What is wrong, in the order found.
    /// \return at most kMaxProblems problems.
    const std::vector<Problem>& problems() const { return m_problems; }
    /// \brief Problems found beyond kMaxProblems.
    /// \return their count.
    std::uint64_t unlistedProblems() const { return m_unlisted; }

private:
    void addProblem(std::uint64_t line, const std::string& message);
    void setVirtualKeys(const std::array<std::uint8_t, 256>& vk);
    void deliver(const Command& message, const SessionState& state);
    bool changeSetting(const Command& line);
    void queueKeyEvent(const Command& line, const SessionState& state);
    void setDesktop();
    void placeFrameCursor();
    void setFrameFromMessages(bool on);

    std::string m_path;
    std::ifstream m_file;
    std::unique_ptr<SessionReader> m_reader;
    HWND m_window = nullptr;
    CKBManager* m_keys = nullptr;
    SessionState m_input;
    std::uint64_t m_line = 0;
    std::array<std::uint8_t, 256> m_vk{}; // as last set on the desktop
    std::bitset<256> m_scan;              // as last set on the desktop
    std::vector<Problem> m_problems;
    std::uint64_t m_unlisted = 0;
};

} // namespace zorreplay
