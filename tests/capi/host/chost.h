/* The C test host's core: a handle of the C interface, driven by the line commands of the
 * test host (tests/winhost), reporting its events and replies as lines. Plain C99 on the C
 * interface alone, so that the same code runs in the Windows test host under Wine (win32.c)
 * and in the Linux tests on the simulation (CHostTest.cpp), which also give it its window. */
#ifndef ZORDLL_TESTS_CHOST_H
#define ZORDLL_TESTS_CHOST_H

#include <ZORDll/zordll.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Receives every line the host writes, without its newline. */
typedef void (*CHostWrite)(void* context, const char* line);
/* Handles the window's messages for `ms` milliseconds. */
typedef void (*CHostBetween)(void* context, uint32_t ms);

typedef struct CHostOptions {
    int32_t precision;    /* the movement threshold */
    int32_t messages;     /* nonzero: the window's messages feed the keyboard manager */
    int32_t extraButtons; /* nonzero: report X1, X2 and the horizontal wheel */
    int32_t pollMarks;    /* nonzero: "polled <number>" after a poll that sent events or saw
                           * messages */
    const char* record;   /* the session file to record the polls into, or null */
    int32_t betweenMs;    /* messages handled this long between the poll and its recording */
} CHostOptions;

typedef struct CHost {
    ZORDllInput* input;
    CHostOptions options;
    CHostWrite write;
    void* context;
    int32_t paused;       /* no polling while set */
    int32_t lastGain;     /* the keyboard read's last result reported; 1 before the first */
    int32_t traced;       /* a message of the window was traced since the last poll mark */
    uint32_t polls;       /* made so far: the recording's numbers, 1 for the first */
    CHostBetween between; /* the window's side, for betweenMs; null: nothing is handled */
} CHost;

/* Opens a handle for the window: null, or what failed ("create", "record"). */
const char* chost_open(CHost* host, const CHostOptions* options, void* window, void* instance,
                       CHostWrite write, void* context);
void chost_close(CHost* host);

/* What the host's window procedure does with every message of its window. */
void chost_window_message(CHost* host, void* window, uint32_t message, uintptr_t wParam,
                          intptr_t lParam);

/* One frame: the keyboard read ("gain <result>" when its result changes: 0 or -1), the poll
 * ("event <code> <value> <modifiers>" for each event), the window's messages for betweenMs,
 * the recording and, with poll marks,
 * "polled <number>" when the poll sent an event or a message was traced before it, numbered
 * from 1 as the recording numbers its polls. */
void chost_frame(CHost* host);

/* Runs one command line and writes its reply: iskeydown, isdown, poll, sync, mousemode,
 * mousestate, pause, resume, dropped. Returns 1 for "quit", which the caller carries out,
 * else 0. */
int chost_command(CHost* host, const char* line);

/* Writes a line made with printf's format. */
void chost_printf(CHost* host, const char* format, ...);

#ifdef __cplusplus
}
#endif

#endif
