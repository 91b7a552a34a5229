// TalUtil's link to the input module for the keyboard's side of the message-fed mode: the key
// events and characters a manager keeps for DealMouse, the taps it keeps for
// GainKeyBoardState, and, for the replay library, a recorded key event queued as the manager
// kept it. Not an installed header: ZORDll.dll and the replay library include it. The link is
// C functions, so that every build names them alike.
#pragma once

#include <TalUtil/KBManager.h>

/// What a key event is.
enum CKBKeyKind {
    CKB_KEY_DOWN = 1,   ///< A press: IM_KEYDOWN.
    CKB_KEY_UP = 2,     ///< A release: IM_KEYUP.
    CKB_KEY_REPEAT = 3, ///< An auto-repeat of a key down: IM_KEYREPEAT.
    CKB_KEY_CHAR = 4,   ///< A character: IM_CHAR.
};

/// One key event or character, as the manager kept it from the window's messages.
struct CKBKeyEvent {
    DWORD time;               ///< Its message's time (GetMessageTime).
    unsigned int codePoint;   ///< A character's Unicode code point; 0 for a key.
    unsigned char kind;       ///< A ::CKBKeyKind.
    unsigned char scanCode;   ///< A key's DirectInput scan code; 0 for a character.
    unsigned char virtualKey; ///< A key's virtual-key code; 0 for a character.
    unsigned char modifiers;  ///< The ::CKBModifierKey bits down when the window received it.
};

extern "C" {
/// How many steps of the message-fed mode wait for DealMouse: transitions, key events and
/// characters (0 outside the mode).
TALUTIL_API int TALUTIL_CALL CKBWaitingSteps(const CKBManager* manager);
/// Takes the oldest key event or character that came before every transition still waiting,
/// and tells the manager's key follower. Returns 0, with nothing written, when none is due.
TALUTIL_API int TALUTIL_CALL CKBNextKeyEvent(CKBManager* manager, CKBKeyEvent* event);
/// With sticky keys, sets bit 0x80 of each scan code tapped since the last call in the 256
/// bytes of a snapshot, and forgets the taps.
TALUTIL_API void TALUTIL_CALL CKBAddTappedKeys(CKBManager* manager, unsigned char* scanCodes);
/// Queues a recorded key event or character as the manager kept it, after every transition
/// waiting, when the manager reports its kind (a key with SetKeyEvents, a character with
/// SetTextInput) and is in the mode. Returns 0 when it did not queue it.
TALUTIL_API int TALUTIL_CALL CKBReplayKeyEvent(CKBManager* manager, const CKBKeyEvent* event);
}
