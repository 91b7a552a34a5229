#include "Run.h"

#include "Replay.h"
#include "SessionSummary.h"
#include "StreamOutput.h"
#include "SvgTimeline.h"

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

// The second walk, with the observers the options ask for.
int replay(std::istream& in, const Options& options, const SessionSummary& summary,
           std::ostream& out, std::ostream& err) {
    StreamOutput stream(out, options.json ? StreamOutput::Json : StreamOutput::Text);
    std::vector<PollObserver*> observers{&stream};
    std::optional<SvgTimeline> timeline;
    std::ofstream svg;
    if (!options.svg.empty()) {
        svg.open(options.svg, std::ios::binary);
        if (!svg)
            return fail(err, "zorreplay: cannot write " + options.svg);
        timeline.emplace(summary, TimelineInfo{baseName(options.session), options.precision,
                                               options.doubleClickTime});
        observers.push_back(&*timeline);
    }
    Replayer replayer({options.precision, options.doubleClickTime}, observers);
    if (!replayer.ready())
        return fail(err, "zorreplay: the input device could not be initialised");
    const std::string error = walkSession(in, options.session, replayer);
    if (!error.empty())
        return fail(err, error + " (the file changed during the replay)");
    if (timeline)
        timeline->write(svg);
    if (!out.flush() || (timeline && !svg.flush()))
        return fail(err, "zorreplay: the output could not be written");
    return 0;
}

} // namespace

int run(const Options& options, std::ostream& out, std::ostream& err) {
    std::ifstream in(options.session, std::ios::binary);
    if (!in)
        return fail(err, "zorreplay: cannot open " + options.session);
    SummaryCollector summary;
    const std::string error = walkSession(in, options.session, summary);
    if (!error.empty())
        return fail(err, error);
    in.clear();
    if (!in.seekg(0))
        return fail(err, "zorreplay: cannot read " + options.session + " a second time");
    return replay(in, options, summary.summary(), out, err);
}

} // namespace zorreplay
