// The registrations of CKBFollowManager, in a table of their own beside the places of the
// message-fed mode, keyed by the manager's address.
#pragma once

#include "Follow.h"

#include <atomic>

namespace talutil {

// Registrations made: while none is, telling a follower costs no search.
extern std::atomic<int> g_followed;

void tellFollowerNow(const void* manager, int step, const CKBTransition* transition);

// Tells the manager's follower, if it has one.
inline void tellFollower(const void* manager, int step, const CKBTransition* transition) {
    if (g_followed.load(std::memory_order_relaxed))
        tellFollowerNow(manager, step, transition);
}

void tellKeyFollowerNow(const void* manager, const CKBKeyEvent& event);

// Tells the manager's key follower, if it has one.
inline void tellKeyFollower(const void* manager, const CKBKeyEvent& event) {
    if (g_followed.load(std::memory_order_relaxed))
        tellKeyFollowerNow(manager, event);
}

// Ends the manager's registration without a word to its follower, which may be gone.
void dropFollower(const void* manager);

} // namespace talutil
