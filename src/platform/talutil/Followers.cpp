/*
 * Keeps a fixed table that maps a manager's address to a follower, an optional key follower and
 * the context handed to both. CKBFollowManager claims, replaces or frees an entry, while
 * CKBFollowKeyEvents only changes an entry that already exists. The tell functions look the
 * manager up and call what is set. Claiming and releasing also move g_followed, which the inline
 * wrappers test before any search.
 */
#include "Followers.h"

namespace talutil {

namespace {

struct Registration {
    std::atomic<const void*> manager; // null while the entry is free
    CKBFollower follower;
    CKBKeyFollower keyFollower;
    void* context;
};

constexpr int kRegistrations = 8;

// Zero before any manager runs, like the places of the mode.
Registration g_registrations[kRegistrations];

// A null manager would match a free entry, so the exported functions turn null away before
// searching.
Registration* registrationOf(const void* manager) {
    for (Registration& entry : g_registrations)
        if (entry.manager.load(std::memory_order_acquire) == manager)
            return &entry;
    return nullptr;
}

Registration* claimRegistration(const void* manager) {
    for (Registration& entry : g_registrations) {
        // Reset for each entry, because a failed exchange overwrites it with the address it found.
        const void* free = nullptr;
        if (entry.manager.compare_exchange_strong(free, manager, std::memory_order_acq_rel)) {
            g_followed.fetch_add(1, std::memory_order_relaxed);
            return &entry;
        }
    }
    return nullptr;
}

void release(Registration& entry) {
    entry.follower = nullptr;
    entry.keyFollower = nullptr;
    entry.context = nullptr;
    // Cleared last, so that whoever claims the entry next finds its callbacks already null.
    entry.manager.store(nullptr, std::memory_order_release);
    g_followed.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace

std::atomic<int> g_followed{0};

void tellFollowerNow(const void* manager, int step, const CKBTransition* transition) {
    const Registration* entry = registrationOf(manager);
    if (entry && entry->follower)
        entry->follower(entry->context, step, transition);
}

void tellKeyFollowerNow(const void* manager, const CKBKeyEvent& event) {
    const Registration* entry = registrationOf(manager);
    if (entry && entry->keyFollower)
        entry->keyFollower(entry->context, &event);
}

void dropFollower(const void* manager) {
    if (g_followed.load(std::memory_order_relaxed))
        if (Registration* entry = registrationOf(manager))
            release(*entry);
}

} // namespace talutil

// A second registration of the same manager takes the first one's place.
extern "C" int TALUTIL_CALL CKBFollowManager(const CKBManager* manager, CKBFollower follower,
                                             void* context) {
    if (!manager)
        return 0;
    talutil::Registration* entry = talutil::registrationOf(manager);
    if (!follower) {
        // A registration made with another context stays in place, and the answer is still 1.
        if (entry && entry->context == context)
            talutil::release(*entry);
        return 1;
    }
    // The key follower was added for the old context and must not be called with the new one;
    // registering again with the same context keeps it.
    if (entry && entry->context != context)
        entry->keyFollower = nullptr;
    entry = entry ? entry : talutil::claimRegistration(manager);
    if (!entry)
        return 0;
    entry->follower = follower;
    entry->context = context;
    return 1;
}

extern "C" int TALUTIL_CALL CKBFollowKeyEvents(const CKBManager* manager, CKBKeyFollower follower,
                                               void* context) {
    talutil::Registration* entry = manager ? talutil::registrationOf(manager) : nullptr;
    if (!entry || entry->context != context)
        return 0;
    entry->keyFollower = follower;
    return 1;
}
