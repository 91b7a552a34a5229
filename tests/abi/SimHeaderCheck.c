/* The simulation's C header in a C host, compiled as C90 and, through SimHeaderCheck98.cpp, as
 * C++98, both with -pedantic, on the simulated platform: its declarations and its window
 * procedure's type as a host uses them. Compiled, never linked. */
#include <ZORDll/sim/zordll_sim.h>

static void ZORDLL_C_CALL procedure(void* context, void* window, uint32_t message, uintptr_t wParam,
                                    intptr_t lParam) {
    (void)context;
    (void)window;
    (void)message;
    (void)wParam;
    (void)lParam;
}

int32_t zorSimHeaderCheck(void);
int32_t zorSimHeaderCheck(void) {
    ZORDllReplayPoll poll = {sizeof(ZORDllReplayPoll), 0, 0, 0, 0};
    ZORDllReplay* replay = NULL;
    int32_t result = zordll_sim_set_window_procedure(procedure, NULL);
    result |= zordll_replay_create(&replay);
    result |= zordll_replay_poll_info(replay, &poll);
    return result + (int32_t)poll.tick;
}
