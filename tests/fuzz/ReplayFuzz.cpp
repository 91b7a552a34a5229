// Replay fuzzer: the input is a session file, replayed by the replay tool's whole run
// (zorreplay::run: both walks, the module on the simulation, text or JSON output, and the
// SVG timeline). Its first byte picks the options. A run must end with status 0 and no
// message, or status 1 and a message; in a replay, as in a fresh process, no button's double
// click comes before its second release. Sessions of more polls than kMaxPolls are skipped,
// being merely long.
#include "Options.h"
#include "Run.h"
#include "SessionState.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr std::uint64_t kMaxPolls = 20000;

// The session as a file the tool can open by name, kept in memory.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) : m_fd(memfd_create("session", 0)) {
        if (m_fd < 0 || write(m_fd, data, size) != static_cast<ssize_t>(size)) {
            std::perror("memfd");
            std::abort();
        }
    }
    ~MemoryFile() { close(m_fd); }
    std::string path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    int m_fd;
};

// Counts a session's polls, giving up past kMaxPolls.
class PollCounter final : public zorreplay::SessionVisitor {
public:
    struct TooMany {};
    void poll(const zorreplay::SessionState&, std::uint64_t) override {
        if (++m_polls > kMaxPolls)
            throw TooMany{};
    }

private:
    std::uint64_t m_polls = 0;
};

bool longSession(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    PollCounter counter;
    try {
        walkSession(in, path, counter);
    } catch (const PollCounter::TooMany&) {
        return true;
    }
    return false;
}

// Whether each button's first release in the output (text or JSON Lines) was a single click.
bool firstReleasesAreSingle(const std::string& output) {
    struct Button {
        const char* up;
        const char* doubleClick;
        int releases;
    } buttons[] = {{"IM_LBUTTONUP", "IM_LBUTTONDBLCLK", 0},
                   {"IM_RBUTTONUP", "IM_RBUTTONDBLCLK", 0}};
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        for (Button& button : buttons) {
            if (line.find(button.up) != std::string::npos)
                ++button.releases;
            else if (line.find(button.doubleClick) != std::string::npos && button.releases < 2)
                return false;
        }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    MemoryFile session(data + 1, size - 1);
    zorreplay::Options options;
    options.session = session.path();
    options.json = (choice & 1) != 0;
    if (choice & 2)
        options.svg = "/dev/null";
    const int precisions[] = {0, 2, -1, 1000};
    options.precision = precisions[(choice >> 2) & 3];
    const unsigned int doubleClicks[] = {500, 0, 200, 0xFFFFFFFFu};
    options.doubleClickTime = doubleClicks[(choice >> 4) & 3];
    if (longSession(options.session))
        return 0;
    std::ostringstream out, err;
    const int status = zorreplay::run(options, out, err);
    const bool consistent =
        (status == 0 && err.str().empty()) || (status == 1 && !err.str().empty());
    if (!consistent) {
        std::fprintf(stderr, "status %d with message '%s'\n", status, err.str().c_str());
        std::abort();
    }
    if (status == 0 && !firstReleasesAreSingle(out.str())) {
        std::fprintf(stderr, "a first release replayed as a double click:\n%s", out.str().c_str());
        std::abort();
    }
    return 0;
}
