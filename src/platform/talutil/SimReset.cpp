// TalUtil's places of the message-fed mode, freed by zorsim::reset() as a fresh process has
// them. Built into TalUtil for the simulated platform only (src/CMakeLists.txt).
#include "../sim/ResetHooks.h"
#include "MessageFeed.h"

namespace {

// Registers the hook as TalUtil is loaded.
struct ResetRegistration {
    ResetRegistration() { zorsim::detail::onReset(talutil::forgetFeeds); }
} g_registration;

} // namespace
