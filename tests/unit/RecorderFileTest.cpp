// What the recorder leaves in its file: after Close exactly the text; when the process ends
// without Close (it exits, aborts, or is killed at any moment, in the middle of a poll
// included) every poll whose Record returned, each with its input, in a file the replay
// accepts.
#include "ReplayHost.h"

#include <ZORDll/ZORRecorder.h>
#include <ZORDll/replay/ZORReplay.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <string>

namespace {

constexpr BYTE kCapsLock = 0x14;
constexpr BYTE kScanA = 0x1E;

// A file of this process's own, so that test programs running at once keep apart; removed
// at the end of the test.
struct ScratchFile {
    explicit ScratchFile(const char* name)
        : path(::testing::TempDir() + "recorder-file-" + std::to_string(getpid()) + "-" + name) {}
    ~ScratchFile() { std::remove(path.c_str()); }
    const std::string path;
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The input of the n-th poll (from 0) of a scripted recording: every kind of line changes
// now and then.
struct Input {
    LONG x, y;
    BYTE leftButton, capsLock;
    bool keyA;
    LONG wheel;
};

Input inputOf(unsigned long n) {
    return {static_cast<LONG>(n % 1000) - 300,
            static_cast<LONG>(n * 7 % 600),
            static_cast<BYTE>(n / 5 % 2 ? 0x80 : 0),
            static_cast<BYTE>(n / 13 % 2),
            n / 3 % 2 == 1,
            n % 11 == 0 ? -120 : 0};
}

// A host whose polls follow the script.
struct ScriptedHost {
    RecordingSink sink;
    CKBManager keys;
    ZORRecorder recorder{&sink};
    ZORInputDevice device;

    bool open(const std::string& path) {
        zorsim::reset();
        ZORInputInit init = hostInit(zorsim::createWindow(), recorder.Sink(), &keys);
        return device.Init(&init) == 0 && recorder.Open(path.c_str(), &device, &keys);
    }

    bool poll(unsigned long n) {
        const Input in = inputOf(n);
        zorsim::setCursorPos(in.x, in.y);
        zorsim::setVirtualKey(VK_LBUTTON, in.leftButton);
        zorsim::setVirtualKey(kCapsLock, in.capsLock);
        zorsim::setScanKey(kScanA, in.keyA);
        if (in.wheel != 0)
            zorsim::turnWheel(in.wheel);
        zorsim::advanceTicks(16);
        sink.events.clear();
        device.GainKeyBoardState();
        device.DealMouse();
        return recorder.Record();
    }
};

// Records scripted polls, forever when `polls` is 0, storing in `written` the count of
// polls whose Record returned.
void recordScript(const std::string& path, std::atomic<unsigned long>& written,
                  unsigned long polls = 0) {
    ScriptedHost host;
    if (!host.open(path))
        return;
    for (unsigned long n = 0; (polls == 0 || n < polls) && host.poll(n); ++n)
        written.store(n + 1);
}

// Checks each poll of a session against the script.
class ScriptCheck final : public zorreplay::SessionVisitor {
public:
    void poll(const zorreplay::SessionState& state, std::uint64_t line) override {
        const Input in = inputOf(polls++);
        const bool same = state.x == in.x && state.y == in.y &&
                          state.vk[VK_LBUTTON] == in.leftButton &&
                          state.vk[kCapsLock] == in.capsLock && state.scan[kScanA] == in.keyA &&
                          state.wheel == in.wheel;
        if (!same && mismatches++ == 0)
            ADD_FAILURE() << "poll " << polls << " on line " << line << " is not the script's";
    }
    unsigned long polls = 0;
    unsigned long mismatches = 0;
};

// The polls of a session file, each checked against the script; 0 when the replay refuses it.
unsigned long replayedPolls(const std::string& path) {
    zorreplay::Session session;
    ScriptCheck check;
    if (!session.open(path, 500, &check)) {
        ADD_FAILURE() << session.problems().front().text();
        return 0;
    }
    EXPECT_EQ(check.mismatches, 0u);
    return check.polls;
}

// A counter a child process updates and its parent reads.
struct SharedCount {
    SharedCount()
        : memory(mmap(nullptr, sizeof(std::atomic<unsigned long>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0)) {
        EXPECT_NE(memory, MAP_FAILED);
        count = new (memory) std::atomic<unsigned long>(0);
    }
    ~SharedCount() { munmap(memory, sizeof(std::atomic<unsigned long>)); }
    void* memory;
    std::atomic<unsigned long>* count;
};

// How a child process ended: its exit status, or 128 and the signal that ended it.
int endOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs `child` in a process of its own; how it ended.
template <class Child> int inChildProcess(Child child) {
    const pid_t pid = fork();
    if (pid == 0) {
        child();
        _exit(0);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return endOf(status);
}

// Records `polls` scripted polls into `path` and closes it. While open the file is the text,
// then zeros up to the end of the window, and a copy of it as it is then goes to `whileOpen`;
// after Close the file is the text.
void recordAndClose(const std::string& path, unsigned long polls, const std::string& whileOpen) {
    ScriptedHost host;
    ASSERT_TRUE(host.open(path));
    for (unsigned long n = 0; n < polls; ++n)
        ASSERT_TRUE(host.poll(n));
    const std::string open = contents(path);
    const std::size_t text = open.find('\0');
    ASSERT_NE(text, std::string::npos) << "the file grows ahead of the text";
    EXPECT_LE(open.size() - text, 1u << 20) << "by at most a window";
    EXPECT_EQ(open.find_first_not_of('\0', text), std::string::npos) << "zeros after the text";
    std::ofstream(whileOpen, std::ios::binary) << open;
    ASSERT_TRUE(host.recorder.Close());
    const std::string closed = contents(path);
    EXPECT_EQ(closed.size(), text);
    EXPECT_TRUE(closed == open.substr(0, text)) << "the text after Close as before it";
}

// Long enough for the file to grow past its first mapped window.
TEST(RecorderFileTest, AfterCloseTheFileIsTheTextAndBeforeItTheTextAndZeros) {
    constexpr unsigned long kPolls = 40000;
    const ScratchFile closedFile("closed.session"), openFile("open.session");
    const std::string& path = closedFile.path;
    const std::string& whileOpen = openFile.path;
    recordAndClose(path, kPolls, whileOpen);
    const std::string text = contents(path);
    EXPECT_GT(text.size(), 1u << 20);
    EXPECT_EQ(text.compare(text.size() - 5, 5, "poll\n"), 0);
    EXPECT_EQ(replayedPolls(whileOpen), kPolls) << "as it was while open";
    EXPECT_EQ(replayedPolls(path), kPolls) << "after Close";
}

// Opening a file that is longer than the recording will be empties it first: while the
// recording is open the text is followed by zeros only, so that a recording cut short reads
// to its end, and after Close the file is the text.
TEST(RecorderFileTest, OpeningOverALongerFileEmptiesItFirst) {
    constexpr unsigned long kPolls = 100;
    const ScratchFile file("over.session"), openFile("over-open.session");
    const std::string& path = file.path;
    const std::string& whileOpen = openFile.path;
    const struct {
        const char* what;
        void (*make)(const std::string& path);
    } earlier[] = {
        {"a longer recording",
         [](const std::string& path) {
             std::atomic<unsigned long> written{0};
             recordScript(path, written, 40000);
         }},
        {"bytes of another kind, longer than a window",
         [](const std::string& path) {
             std::ofstream(path, std::ios::binary) << std::string(3 << 20, 'x');
         }},
    };
    for (const auto& old : earlier) {
        SCOPED_TRACE(old.what);
        old.make(path);
        ASSERT_GT(contents(path).size(), 1u << 20);
        recordAndClose(path, kPolls, whileOpen);
        EXPECT_EQ(replayedPolls(whileOpen), kPolls) << "as it was while open";
        EXPECT_EQ(replayedPolls(path), kPolls) << "after Close";
    }
}

// The bytes of this process's address space that map the file, from /proc/self/maps.
unsigned long long mappedBytesOf(const std::string& path) {
    struct stat file;
    EXPECT_EQ(stat(path.c_str(), &file), 0);
    std::ifstream maps("/proc/self/maps");
    unsigned long long bytes = 0;
    for (std::string line; std::getline(maps, line);) {
        // start-end perms offset major:minor inode path
        std::istringstream fields(line);
        unsigned long long start = 0, end = 0, inode = 0;
        unsigned int major = 0, minor = 0;
        std::string perms, offset;
        char dash = 0, colon = 0;
        fields >> std::hex >> start >> dash >> end >> perms >> offset >> major >> colon >> minor >>
            std::dec >> inode;
        if (fields && inode == file.st_ino && major == major(file.st_dev) &&
            minor == minor(file.st_dev))
            bytes += end - start;
    }
    return bytes;
}

// The text moves on from window to window: the window it leaves is unmapped at once, and
// Close unmaps the last, so a long recording holds one window of address space.
TEST(RecorderFileTest, OneWindowIsMappedAtATime) {
    constexpr unsigned long long kWindow = 1u << 20;
    const ScratchFile file("windows.session");
    ScriptedHost host;
    ASSERT_TRUE(host.open(file.path));
    unsigned long n = 0;
    for (unsigned long windows = 0; windows < 4; ++n) {
        ASSERT_TRUE(host.poll(n));
        if (n % 1000 != 0)
            continue;
        const unsigned long long mapped = mappedBytesOf(file.path);
        ASSERT_GT(mapped, 0u) << "poll " << n;
        ASSERT_LE(mapped, kWindow) << "poll " << n;
        struct stat grown;
        ASSERT_EQ(stat(file.path.c_str(), &grown), 0);
        windows = static_cast<unsigned long>(grown.st_size) / kWindow;
    }
    ASSERT_TRUE(host.recorder.Close());
    EXPECT_EQ(mappedBytesOf(file.path), 0u) << "after Close";
}

// A process that ends without Close at a poll's end: every poll is there.
TEST(RecorderFileTest, AProcessEndingWithoutCloseKeepsEveryPoll) {
    const struct {
        const char* how;
        void (*stop)();
        int end; // as endOf gives it
    } ends[] = {
        {"exits", [] { _exit(3); }, 3},
        {"aborts", [] { abort(); }, 128 + SIGABRT},
        {"is killed", [] { kill(getpid(), SIGKILL); }, 128 + SIGKILL},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.how);
        const ScratchFile file("ended.session");
        const std::string& path = file.path;
        const int ended = inChildProcess([&] {
            std::atomic<unsigned long> written{0};
            recordScript(path, written, 1234);
            if (written.load() == 1234)
                end.stop();
        });
        EXPECT_EQ(ended, end.end) << "the child recorded every poll";
        EXPECT_EQ(replayedPolls(path), 1234u);
    }
}

// Killed at a moment of its own, while it polls as fast as it can: often in the middle of a
// Record. The poll Record was writing may be missing, none before it.
TEST(RecorderFileTest, AProcessKilledWhileRecordingKeepsEveryPollItWrote) {
    SharedCount written;
    for (unsigned long round = 0; round < 20; ++round) {
        const ScratchFile file("killed.session");
        const std::string& path = file.path;
        written.count->store(0);
        const pid_t pid = fork();
        if (pid == 0) {
            recordScript(path, *written.count);
            _exit(1); // a failed Record
        }
        const unsigned long until = 200 + round * 97;
        int status = 0;
        while (written.count->load() < until)
            ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0)
                << "round " << round << ": the child stopped";
        kill(pid, SIGKILL);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_EQ(endOf(status), 128 + SIGKILL) << "round " << round;
        const unsigned long recorded = written.count->load();
        const unsigned long polls = replayedPolls(path);
        EXPECT_TRUE(polls == recorded || polls == recorded + 1)
            << "round " << round << ": " << polls << " polls in the file, " << recorded
            << " recorded";
    }
}

} // namespace
