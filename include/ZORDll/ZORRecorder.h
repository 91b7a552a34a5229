/// \file
/// \brief ZORDll::Recorder: records what an input device reads at every poll into a session
/// file, which the replay library and zorreplay replay into the same events.
///
/// The file is in the session format (docs/session-format.md). The recorder uses the module's
/// public interface, TalUtil's C link for a recorder (CKBFollowManager), the C library and
/// Win32 only, so it links into a host of either Windows C++ ABI and into simulation builds.
///
///     ZORRecorder recorder(&sink);         // the host's own sink, which still gets every event
///     init.pSink = recorder.Sink();        // the module reports to the recorder, which forwards
///     device.Init(&init);
///     if (recording)                       // the host's own switch
///         recorder.Open("bug.session", &device, &keys);
///     every frame: device.GainKeyBoardState(); ...; device.DealMouse(); recorder.Record();
///
/// The module reads the tick count when it times a release, inside DealMouse; the recorder
/// reads it while the release is being delivered and writes the poll with a tick that gives
/// the same single or double click on replay. Start recording before the first click: a
/// release is timed against the previous one, which a replay of the file does not see.
///
/// The text goes into a mapping of the file, which the system owns once it is written: a host
/// that crashes, is killed or exits without Close loses none of the polls Record wrote. Such a
/// file ends in NUL bytes, which the replay reads as the end of the session.
#pragma once

#include <ZORDll/ZORInput.h>

#include <stddef.h>
#include <stdint.h>
#include <stdio.h> // included by earlier versions; hosts may rely on it

// The recorder's layout is the one its library is built with, whatever packing the host
// uses: each class has its members in the order of their alignment, the widest first, with
// explicit padding to the end, so that the compiler adds no padding that a packing option or
// pragma could take away (the static assertions below check it). The pragma alone would not
// do: a 32-bit clang-cl host built with /Zp1, /Zp2 or /Zp4 does not apply it.
#pragma pack(push, 8)

struct CKBTransition;
struct CKBKeyEvent;

namespace zordll {

/// \brief The recorder's file, mapped into memory one window at a time; the recorder's own
/// (src/recorder/MappedFile.h), declared here for the recorder's layout.
struct MappedFile {
    unsigned long long viewStart;             ///< The file offset of view[0].
    unsigned long long length;                ///< The text written so far.
    char* view;                               ///< The mapped window, null while none is mapped.
    size_t viewSize;                          ///< The size of the mapped window.
    intptr_t handle;                          ///< The platform's handle of the open file.
    bool open;                                ///< A file is open.
    char padding[sizeof(void*) == 4 ? 3 : 7]; ///< To a multiple of 8 bytes.
};

static_assert(sizeof(MappedFile) == 2 * sizeof(unsigned long long) + sizeof(char*) +
                                        sizeof(size_t) + sizeof(intptr_t) + sizeof(bool) +
                                        sizeof(MappedFile::padding),
              "the compiler adds no padding to MappedFile");

} // namespace zordll

/// \brief Records a device's polls into a session file, standing between the module and the
/// host's sink.
/// \thread Called on the thread that polls the device, one call at a time, like the device.
/// \lifetime Owned by the host; it outlives every DealMouse of the device whose sink it is.
class ZORRecorder {
public:
    /// \brief A recorder with nothing open.
    /// \param hostSink receives every event the module sends to Sink(); it may be null.
    explicit ZORRecorder(ZORInputSink* hostSink = 0);
    /// \brief Closes the file.
    ~ZORRecorder();

    /// \brief The sink to give the device in ZORInputInit::pSink.
    /// \return the recorder's own sink, valid for the recorder's lifetime.
    ZORInputSink* Sink() { return &m_sink; }

    /// \brief Starts recording into a file, created or emptied; a recording already open is
    /// closed first.
    ///
    /// The first lines name the replay's options: the device's move threshold, the system's
    /// double-click time and, when the keyboard manager reports the extra buttons
    /// (CKBManager::SetExtraButtons, asked for before Open), --extra-buttons.
    ///
    /// When the keyboard manager is fed its window's messages (CKBManager::OnWindowMessage,
    /// before or after Open, and in every mode it starts again after one ended), the recorder
    /// also writes each transition as a poll takes it for delivery, with its position and
    /// time, before that poll's own lines: the replay delivers the same transitions at the same
    /// poll, where and when they happened, whatever the host does between DealMouse and
    /// Record, and also those that waited at Open. So it writes each key event and character
    /// (CKBManager::SetKeyEvents, CKBManager::SetTextInput) as a poll takes it. It writes the
    /// end of each mode, and each change of the extra-buttons, key-events and text settings
    /// and of the frame made from the messages (CKBManager::SetFrameFromMessages), and of such
    /// a frame what the poll took: the wheel's turns of the messages, and where the cursor came
    /// from. Following the manager takes none of TalUtil's places of the message-fed mode.
    /// \param path the session file to write, its name in UTF-8, on Windows too, where it is
    /// opened by its wide-character name (at most 1,023 UTF-16 units: longer is ENAMETOOLONG,
    /// a name that is not UTF-8 EINVAL).
    /// \param device the device whose polls are recorded; it must outlive the recording.
    /// \param keys the keyboard manager the device was given; may be null, as for the device;
    /// it must outlive the recording.
    /// \return false, with Error() set, when the file cannot be written (EINVAL for a null
    /// path or device).
    bool Open(const char* path, const ZORInputDevice* device, const CKBManager* keys);
    /// \brief Writes the poll that just ended; call once per frame, after DealMouse.
    ///
    /// Writes what changed since the previous poll, then "poll", then the end of the
    /// message-fed mode and a change of the extra-buttons setting that came after DealMouse.
    /// Once it returns the poll is in the file, whatever happens to the process.
    /// \return false when nothing is open or the write failed (Error()).
    bool Record();
    /// \brief Ends the recording and cuts the file to the text written.
    /// \return false when the file could not be written completely.
    bool Close();

    /// \brief Whether a recording is open.
    /// \return true between a successful Open and Close.
    bool IsOpen() const { return m_file.open; }
    /// \brief Polls written since Open.
    /// \return the count.
    unsigned long Polls() const { return m_polls; }
    /// \brief Events delivered since Open.
    /// \return the count.
    unsigned long Events() const { return m_events; }
    /// \brief The errno of the first failure since Open.
    /// \return the error, 0 when there was none.
    int Error() const { return m_error; }

private:
    // A button's releases as the module timed them and as the file will replay them. A
    // release sent in the step of a message-fed keyboard manager's transition is timed by
    // that transition's message, which the file holds; one of a poll's own step by the tick
    // count during the poll.
    struct Release {
        DWORD deliveredAt;
        DWORD last;       // the time the replay's module will have for it
        bool seen;        // released during this poll, timed by the tick count
        bool doubleClick; // and the module sent a double click with it
        bool started;     // a release has been written
        char padding;     // to a multiple of 4 bytes
    };

    // Forwards the module's events to the host's sink and notes the releases.
    class ForwardingSink : public ZORInputSink {
    public:
        explicit ForwardingSink(ZORRecorder& recorder) : m_recorder(recorder) {}
        void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override;

    private:
        ZORRecorder& m_recorder;
    };

    ZORRecorder(const ZORRecorder&);
    ZORRecorder& operator=(const ZORRecorder&);

    class Text;

    static void ZORDLL_CALL FollowStep(void* recorder, int step, const CKBTransition* transition);
    static void ZORDLL_CALL FollowKeyEvent(void* recorder, const CKBKeyEvent* event);
    void Follow();
    void FollowFrame(unsigned flags, POINT cursor);
    void WriteTransition(const CKBTransition& transition, int turn);
    void WriteKeyEvent(const CKBKeyEvent& event);
    void WriteKeySettings(Text& out, unsigned char settings);
    int WriteWholeTurns(const char* verb, int turn, POINT at, DWORD time);
    void WriteFrame(Text& out);
    void EndMode();
    void WriteEndOfMode(Text& out);
    void WriteExtraButtons(Text& out);
    void Deliver(unsigned int code, int value, unsigned int modifiers);
    DWORD PollTick();
    bool ReplaysAlike(DWORD tick) const;
    char* Reserve(size_t size);
    void PrefetchPoll(const char* at) const;
    void WriteTick(Text& out, DWORD tick);
    void WriteCursor(Text& out);
    void WriteVirtualKeys(Text& out);
    void WriteVirtualKey(Text& out, int vk, unsigned char byte);
    void WriteModifierKeys(Text& out, unsigned char modifiers);
    void WriteScanCodes(Text& out);
    void Fail(int error);

    // The widest alignment first (see the pragma above): the file, the pointers, the 32-bit
    // values, the bytes. Record reads and writes nearly all of it; PrefetchPoll asks for it
    // at once, since Record runs right after the frame's platform calls, which leave little
    // of it in the caches.
    zordll::MappedFile m_file;
    const ZORInputDevice* m_device;
    const POINT* m_deviceCursor;     // the device's record (GetCursorPos)
    const char* m_deviceScanCodes;   // the device's keyboard state (GetKeyStatePtr)
    const unsigned char* m_keyArray; // the keyboard manager's array, or m_virtualKeys
    const CKBManager* m_keys;        // the keyboard manager, whose transitions are followed
    ZORInputSink* m_hostSink;
    ForwardingSink m_sink;
    unsigned long m_polls, m_events;
    DWORD m_tick;   // the tick written with the last poll
    POINT m_cursor; // the cursor written last
    int m_error;
    DWORD m_doubleClickTime;
    DWORD m_stepTime;    // of the transition whose step is being delivered
    POINT m_frameCursor; // where the poll's frame made from the messages took the cursor
    POINT m_frameMove;   // where the replay's window was last told the cursor is (mousemove)
    Release m_left, m_right;
    bool m_started;                   // a poll has been written
    bool m_following;                 // m_keys tells the recorder the transitions it takes
    bool m_inTransitionStep;          // the module delivers the step of m_stepTime's transition
    bool m_refreshed;                 // the manager's mode Refresh ran since the last poll
    bool m_endPending;                // the mode ended after it: "endmode" follows the poll
    unsigned char m_extraButtons;     // the setting the replay has: 0 off, 1 on, 2 not known
    unsigned char m_keySettings;      // the replay's key events (bit 0) and text (bit 1)
    unsigned char m_frameFlags;       // what the poll took from the messages (CKBFrameFlag)
    unsigned char m_frameSetting;     // the replay's frame from the messages: 0 off, 1 on
    unsigned char m_frameSaid;        // last written: 0 nothing, 1 mousemove, 2 mouseleave
    unsigned char m_scanDown[32];     // bit k of byte j: scan code 8j + k written as down
    unsigned char m_virtualKeys[256]; // the virtual-key bytes written last
    char m_padding[6];                // to a multiple of 8 bytes

    // The members' sizes add up to the object's: the compiler added no padding, so each
    // member is at its natural alignment and at the same offset under any packing, the sum
    // of the sizes before it.
    static void CheckLayout() {
        static_assert(sizeof(POINT) == 2 * sizeof(LONG), "POINT has no padding");
        static_assert(sizeof(Release) == 2 * sizeof(DWORD) + 3 * sizeof(bool) + sizeof(char),
                      "Release has no padding");
        static_assert(sizeof(ForwardingSink) == 2 * sizeof(void*),
                      "ForwardingSink is its virtual-table pointer and its reference");
        static_assert(sizeof(ZORRecorder) ==
                          sizeof m_file + sizeof m_device + sizeof m_deviceCursor +
                              sizeof m_deviceScanCodes + sizeof m_keyArray + sizeof m_keys +
                              sizeof m_hostSink + sizeof m_sink + sizeof m_polls + sizeof m_events +
                              sizeof m_tick + sizeof m_cursor + sizeof m_error +
                              sizeof m_doubleClickTime + sizeof m_stepTime + sizeof m_frameCursor +
                              sizeof m_frameMove + sizeof m_left + sizeof m_right +
                              sizeof m_started + sizeof m_following + sizeof m_inTransitionStep +
                              sizeof m_refreshed + sizeof m_endPending + sizeof m_extraButtons +
                              sizeof m_keySettings + sizeof m_frameFlags + sizeof m_frameSetting +
                              sizeof m_frameSaid + sizeof m_scanDown + sizeof m_virtualKeys +
                              sizeof m_padding,
                      "the compiler adds no padding to ZORRecorder");
    }
};

#pragma pack(pop)
