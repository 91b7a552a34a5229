// The C functions of KeyEvents.h, for the input module and the replay library.
#include "Followers.h"
#include "KeyEvents.h"
#include "MessageFeed.h"

namespace {

// The manager's place once the mode has started.
talutil::Feed* modeFeed(const CKBManager* manager) {
    talutil::Feed* feed = manager ? talutil::findFeed(manager) : nullptr;
    // endFeed clears the window, so a manager whose mode has ended gets null here too.
    return feed && feed->window ? feed : nullptr;
}

} // namespace

extern "C" int TALUTIL_CALL CKBWaitingSteps(const CKBManager* manager) {
    const talutil::Feed* feed = manager ? talutil::findFeed(manager) : nullptr;
    return feed ? static_cast<int>(talutil::waitingSteps(*feed)) : 0;
}

extern "C" int TALUTIL_CALL CKBNextKeyEvent(CKBManager* manager, CKBKeyEvent* event) {
    talutil::Feed* feed = modeFeed(manager);
    CKBKeyEvent taken;
    // The null test of `event` comes first because takeKeyEvent removes what it returns: a later
    // test would lose the event.
    if (!event || !feed || !talutil::takeKeyEvent(*feed, taken))
        return 0;
    talutil::tellKeyFollower(manager, taken);
    *event = taken;
    return 1;
}

extern "C" void TALUTIL_CALL CKBAddTappedKeys(CKBManager* manager, unsigned char* scanCodes) {
    // With a null snapshot the taps stay kept, since addTaps clears each one as it marks it.
    if (talutil::Feed* feed = scanCodes ? modeFeed(manager) : nullptr)
        talutil::addTaps(*feed, scanCodes);
}

extern "C" int TALUTIL_CALL CKBReplayKeyEvent(CKBManager* manager, const CKBKeyEvent* event) {
    talutil::Feed* feed = event ? modeFeed(manager) : nullptr;
    // A full queue also gives 0, without counting in `dropped`; the held and reported key sets
    // stay as they were.
    return feed && talutil::replayKeyEvent(*feed, *event) ? 1 : 0;
}
