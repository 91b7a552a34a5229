#include "Run.h"

#include "Replay.h"
#include "SessionSummary.h"
#include "StreamOutput.h"
#include "SvgTimeline.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>

namespace zorreplay {

namespace {

std::string baseName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

int fail(std::ostream& err, const std::string& message) {
    err << message << '\n';
    return 1;
}

// Every problem listed, the first ones of a whole file prefixed with the tool's name.
int failWith(std::ostream& err, const Session& session) {
    for (const Problem& problem : session.problems())
        err << (problem.line == 0 ? "zorreplay: " : "") << problem.text() << '\n';
    if (session.unlistedProblems() != 0)
        err << "zorreplay: and " << session.unlistedProblems() << " more\n";
    return 1;
}

// The second walk, with the observers the options ask for.
int replay(Session& session, const Options& options, const SessionSummary& summary,
           std::ostream& out, std::ostream& err) {
    StreamOutput stream(out, options.json ? StreamOutput::Json : StreamOutput::Text);
    std::vector<PollObserver*> observers{&stream};
    std::optional<SvgTimeline> timeline;
    std::ofstream svg;
    if (!options.svg.empty()) {
        errno = 0;
        svg.open(options.svg, std::ios::binary);
        if (!svg)
            return fail(err, "zorreplay: cannot write " + options.svg + ": " +
                                 std::strerror(errno ? errno : EIO));
        timeline.emplace(summary, TimelineInfo{baseName(options.session), options.precision,
                                               options.doubleClickTime});
        observers.push_back(&*timeline);
    }
    Replayer replayer(session, options.precision, options.extraButtons, observers);
    if (!replayer.ready())
        return fail(err, "zorreplay: the input device could not be initialised");
    while (replayer.step()) {
    }
    if (!session.problems().empty())
        return failWith(err, session);
    if (timeline)
        timeline->write(svg);
    if (!out.flush() || (timeline && !svg.flush()))
        return fail(err, "zorreplay: the output could not be written");
    return 0;
}

} // namespace

int run(const Options& options, std::ostream& out, std::ostream& err) {
    SummaryCollector summary;
    Session session;
    if (!session.open(options.session, options.doubleClickTime, &summary))
        return failWith(err, session);
    // A session without a poll would replay as nothing at all, which looks like a session
    // whose polls gave no event: most likely the wrong file, or a recording cut short.
    if (summary.summary().polls == 0)
        return fail(err, "zorreplay: " + options.session + " has no poll: nothing to replay");
    return replay(session, options, summary.summary(), out, err);
}

} // namespace zorreplay
