// The benchmark's window: a visible top-level window brought to the foreground, since the
// devices are opened for foreground access.
#pragma once

#include <windows.h>

#include <TalUtil/KBManager.h>

namespace bench {

// The window, its client area at (100, 100) on the screen, 640 by 480, in the foreground;
// null, said on stderr, when it cannot be made or brought there within ten seconds.
HWND openBenchWindow(HINSTANCE instance);

// Handles every message waiting for this thread.
void pumpMessages();

// The keyboard managers the window's procedure gives every message to, first, as a host's
// window procedure in the message-fed mode does; null for none.
void forwardMessages(CKBManager* first, CKBManager* second);

} // namespace bench
