// TalUtil's link to the input module for a frame made from the window's messages
// (CKBManager::SetFrameFromMessages): what a DealMouse asks the keyboard manager, and how it
// takes a transition with the turn of the vertical wheel it brings. Not an installed header:
// ZORDll.dll and the recorder include it; the link is C functions, so that every build names
// them alike.
#pragma once

#include <TalUtil/KBManager.h>

/// What CKBFrame::flags says.
enum CKBFrameFlag {
    /// The manager makes frames from its window's messages (the setting is on, in the mode).
    CKB_FRAME_ON = 0x01,
    /// The poll takes the cursor from the messages: CKBFrame::cursor. Without it a poll that
    /// makes its frame from the messages calls GetCursorPos.
    CKB_FRAME_CURSOR = 0x02,
    /// The poll reads no DirectInput wheel: it makes its frame from the messages, or the poll
    /// before did, which left DirectInput's count holding turns the messages gave.
    CKB_FRAME_NO_WHEEL = 0x04,
};

/// Where CKBAskFrame's answer has the flags: above the steps waiting, which the bounds keep
/// within the low 16 bits.
enum CKBFrameAnswer {
    CKB_FRAME_FLAGS_SHIFT = 16,
    CKB_FRAME_WAITING_MASK = 0xFFFF,
};

/// What a poll takes from the messages, as the manager's follower is told it (CKB_FOLLOW_FRAME).
struct CKBFrame {
    unsigned flags; ///< ::CKBFrameFlag bits.
    POINT cursor;   ///< With CKB_FRAME_CURSOR: where the messages put the cursor, on the screen.
};

extern "C" {
/// What a DealMouse asks its keyboard manager: first thing, before the mouse read, when the
/// device's previous poll made its frame from the messages (`framed` nonzero), else where it
/// asked WaitingTransitions before, after GetCursorPos. Returns the steps waiting (as
/// CKBWaitingSteps counts them: transitions, key events and characters) with the ::CKBFrameFlag
/// bits from bit CKB_FRAME_FLAGS_SHIFT; with CKB_FRAME_CURSOR it has written the messages' cursor
/// into `cursor`, which it leaves alone otherwise. Tells the manager's follower (CKB_FOLLOW_FRAME)
/// when a flag is set.
TALUTIL_API unsigned TALUTIL_CALL CKBAskFrame(const CKBManager* manager, int framed, POINT* cursor);
/// CKBManager::NextTransition, also giving the turn of the vertical wheel the transition brings
/// (0 for none). Returns 0, with nothing changed, when none is waiting.
TALUTIL_API int TALUTIL_CALL CKBTakeTransition(CKBManager* manager, CKBTransition* transition,
                                               int* turn);
}
