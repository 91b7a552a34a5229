/* zor_example_c_host on the simulated platform: the README's minimal C host in a simulated
 * window, driven through the C interface alone (ZORDll/sim/zordll_sim.h). Without an argument
 * a script stands in for the user: the cursor at (300, 200), Shift held, the left button
 * pressed in one frame and released in the next; the host prints the click:
 *   click at (300, 200) with shift
 * With a session file it replays the file instead, one frame of the host a poll, the window's
 * messages fed to the host's window procedure, and the host prints every left click in it.
 * C99 on the C interface and the C library alone. */
#include <ZORDll/sim/zordll_sim.h>

#include <stdio.h>

/* The README's minimal C host. */
int start(void* window, void* instance);
void onWindowMessage(void* window, uint32_t msg, uintptr_t wParam, intptr_t lParam);
void everyFrame(void);
void stop(void);

enum { VK_LBUTTON = 0x01, VK_SHIFT = 0x10 };

static int scriptedClick(void) {
    void* window = NULL;
    void* instance = NULL;
    if (zordll_sim_reset() != ZORDLL_OK || zordll_sim_create_window(&window) != ZORDLL_OK ||
        zordll_sim_instance(&instance) != ZORDLL_OK || !start(window, instance))
        return 1;
    zordll_sim_set_cursor_pos(300, 200);
    zordll_sim_set_virtual_key(VK_SHIFT, 0x80);
    zordll_sim_set_virtual_key(VK_LBUTTON, 0x80);
    everyFrame();
    zordll_sim_set_virtual_key(VK_LBUTTON, 0);
    everyFrame();
    stop();
    return 0;
}

/* The host's window procedure: its one line for the module. */
static void ZORDLL_C_CALL windowProcedure(void* context, void* window, uint32_t message,
                                          uintptr_t wParam, intptr_t lParam) {
    (void)context;
    onWindowMessage(window, message, wParam, lParam);
}

/* Replays a session through the host's frames; the handle is made after the open, which
 * resets the desktop. */
static int replay(const char* path) {
    ZORDllReplay* session = NULL;
    void* window = NULL;
    void* instance = NULL;
    int32_t result = zordll_replay_create(&session);
    if (result == ZORDLL_OK)
        result = zordll_replay_open(session, path, 500);
    if (result == ZORDLL_ERROR_SESSION) {
        const char* problem = NULL;
        zordll_replay_problem(session, 0, &problem);
        fprintf(stderr, "%s\n", problem);
    }
    if (result == ZORDLL_OK && zordll_replay_window(session, &window) == ZORDLL_OK &&
        zordll_sim_instance(&instance) == ZORDLL_OK && start(window, instance)) {
        zordll_sim_set_window_procedure(windowProcedure, NULL);
        while ((result = zordll_replay_next(session)) == ZORDLL_OK)
            everyFrame();
        zordll_sim_set_window_procedure(NULL, NULL);
        stop();
    }
    zordll_replay_destroy(session);
    return result == ZORDLL_END_OF_SESSION ? 0 : 1;
}

int main(int argc, char** argv) {
    return argc > 1 ? replay(argv[1]) : scriptedClick();
}
