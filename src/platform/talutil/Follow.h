// TalUtil's link to a keyboard manager's recorder: told each transition as it is taken for
// delivery, each Refresh of the mode, and the end of the mode. Not an installed header: the
// recorder, built into hosts of either C++ ABI and into ZORDll.dll, includes it; the link is a
// C function, so that every build names it alike. A registration takes none of the places of
// the message-fed mode, outlives the mode, and ends with CKBFollowManager(manager, null,
// context) or a manager constructed at the same address.
#pragma once

#include "KeyEvents.h"

#include <TalUtil/KBManager.h>

/// What the follower is told.
enum CKBFollowedStep {
    /// NextTransition took the transition: the step of its message follows, and the releases
    /// it brings are timed by the message.
    CKB_FOLLOW_TAKEN = 1,
    /// Refresh presented the mode's buttons, taking the transition given (or none, null): a
    /// poll's own step follows, whose releases are timed by the tick count.
    CKB_FOLLOW_REFRESHED = 2,
    /// The mode ended (EndWindowMessageMode, or the window's WM_NCDESTROY); null transition.
    CKB_FOLLOW_ENDED = 3,
    /// As CKB_FOLLOW_TAKEN, for a transition that turns the vertical wheel (a frame made from
    /// the messages): the pointer is to a CKBFollowedTurn.
    CKB_FOLLOW_TAKEN_TURN = 4,
    /// As CKB_FOLLOW_REFRESHED, for such a transition: the pointer is to a CKBFollowedTurn.
    CKB_FOLLOW_REFRESHED_TURN = 5,
    /// A DealMouse asked what its frame takes from the messages (CKBAskFrame, Frame.h): the
    /// pointer is to the CKBFrame it was given, whose flags are not all clear.
    CKB_FOLLOW_FRAME = 6,
};

/// A transition and the turn of the vertical wheel it brings, which CKBTransition has no field
/// for.
struct CKBFollowedTurn {
    CKBTransition transition;
    int turn;
};

typedef void(TALUTIL_CALL* CKBFollower)(void* context, int step, const CKBTransition* transition);

/// Told each key event or character as DealMouse takes it for delivery, before its event.
typedef void(TALUTIL_CALL* CKBKeyFollower)(void* context, const CKBKeyEvent* event);

extern "C" {
/// Registers the one follower of a manager, or, with a null follower, ends the registration
/// made with the same context. Returns 0 when the eight registrations are all taken.
TALUTIL_API int TALUTIL_CALL CKBFollowManager(const CKBManager* manager, CKBFollower follower,
                                              void* context);
/// Adds the key follower to the registration CKBFollowManager made with the same context (a
/// recorder of 1.2.1 makes none, and is told no key event); a null one takes it away. Returns
/// 0 when the manager has no such registration.
TALUTIL_API int TALUTIL_CALL CKBFollowKeyEvents(const CKBManager* manager, CKBKeyFollower follower,
                                                void* context);
}
