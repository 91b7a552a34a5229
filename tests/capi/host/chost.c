/* The C test host's core (chost.h): its replies are the C++ test host's, word for word. */
#include "chost.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The virtual keys "sync" reports, as Windows numbers them. */
enum {
    VK_LBUTTON_ = 0x01,
    VK_RBUTTON_ = 0x02,
    VK_MBUTTON_ = 0x04,
    VK_SHIFT_ = 0x10,
    VK_CONTROL_ = 0x11,
    VK_MENU_ = 0x12
};

static const char kBlanks[] = " \t";

void chost_printf(CHost* host, const char* format, ...) {
    /* Longer text is cut to 1023 characters and the terminator. The longest list replyPoll can
       build fits: 16 codes of one digit and 240 of two, with 255 commas, make 751 characters. */
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    host->write(host->context, line);
}

const char* chost_open(CHost* host, const CHostOptions* options, void* window, void* instance,
                       CHostWrite write, void* context) {
    ZORDllInputInfo info;
    memset(&info, 0, sizeof info);
    info.size = sizeof info;
    info.flags = options->extraButtons ? ZORDLL_INPUT_EXTRA_BUTTONS : 0;
    info.window = window;
    info.instance = instance;
    info.keyboard = 1;
    info.mouse = 1;
    info.mousePrecision = options->precision;
    /* Clears `between` along with the counters, so a caller sets that callback after chost_open,
       not before it. */
    memset(host, 0, sizeof *host);
    host->options = *options;
    host->write = write;
    host->context = context;
    /* Neither 0 nor -1, the two values chost_frame computes, so the first frame that polls always
       writes a "gain" line. */
    host->lastGain = 1;
    if (zordll_input_create(&info, &host->input) != ZORDLL_OK)
        return "create";
    /* The input handle already exists here and stays in host->input when the recording cannot be
       opened; chost_close releases it. */
    if (options->record && zordll_record_open(host->input, options->record) != ZORDLL_OK)
        return "record";
    return NULL;
}

void chost_close(CHost* host) {
    zordll_input_destroy(host->input);
    host->input = NULL;
}

void chost_window_message(CHost* host, void* window, uint32_t message, uintptr_t wParam,
                          intptr_t lParam) {
    /* A window gets messages while it is being created, before chost_open has made the handle, and
       may get more after chost_close has set it to null. Both are passed over here. */
    if (host->input && host->options.messages)
        zordll_input_window_message(host->input, window, message, wParam, lParam);
}

static void writeEvents(CHost* host, const ZORDllEvent* events, uint32_t count) {
    uint32_t i;
    for (i = 0; i < count; ++i)
        chost_printf(host, "event %u %d %u", (unsigned)events[i].code, (int)events[i].value,
                     (unsigned)events[i].modifiers);
}

void chost_frame(CHost* host) {
    ZORDllEvent events[16];
    uint32_t count = 0;
    int32_t result;
    int gain, sent;
    /* A paused frame changes nothing: `polls` stands still, and `traced` stays set, so a message
       traced during the pause still brings a mark after the first poll once resumed. */
    if (host->paused)
        return;
    gain = zordll_input_read_keyboard(host->input) == ZORDLL_OK ? 0 : -1;
    if (gain != host->lastGain)
        chost_printf(host, "gain %d", gain);
    host->lastGain = gain;
    ++host->polls;
    /* A small array, so that most polls with events also take the rest with
     * zordll_input_events. */
    result = zordll_input_poll(host->input, events, ZORDLL_EVENT_SIZE, 16, &count);
    /* Taken now because the loop below reuses `count`, and its last batch may have a different
       size or be empty. */
    sent = count > 0;
    writeEvents(host, events, count);
    /* With full batches, 40 events come as 16 from the poll, then 16 and 8 from this loop. Any
       other result ends it, and an error from either call reaches the one check below. */
    while (result == ZORDLL_MORE_EVENTS) {
        result = zordll_input_events(host->input, events, ZORDLL_EVENT_SIZE, 16, &count);
        writeEvents(host, events, count);
    }
    if (result != ZORDLL_OK)
        chost_printf(host, "error poll %s", zordll_result_message(result));
    /* The callback may dispatch window messages, and so run commands on this same host before the
       frame ends. A "pause" handled here takes effect from the next frame; this one still records
       its poll and writes its mark. */
    if (host->options.betweenMs && host->between)
        host->between(host->context, (uint32_t)host->options.betweenMs);
    if (host->options.record)
        zordll_record_poll(host->input);
    /* Tested after the callback, so a message traced during it counts for this poll's mark. */
    if (host->options.pollMarks && (sent || host->traced)) {
        chost_printf(host, "polled %lu", (unsigned long)host->polls);
        host->traced = 0;
    }
}

/* The words of a command line, one at a time. */
typedef struct Words {
    /* Points into the caller's line, which is not copied and must outlive the command. */
    const char* next;
} Words;

/* The next word, copied into `word`; 0 at the end of the line or for a word too long. */
static int nextWord(Words* words, char* word, size_t size) {
    size_t length;
    words->next += strspn(words->next, kBlanks);
    length = strcspn(words->next, kBlanks);
    /* `size` includes the terminator: a buffer of 16 takes words of up to 15 characters. On
       failure `word` is left untouched and `next` stays at the start of the refused word. */
    if (length == 0 || length >= size)
        return 0;
    memcpy(word, words->next, length);
    word[length] = '\0';
    words->next += length;
    return 1;
}

/* The rest of the line as scan codes in hexadecimal: their count, or -1 when a word is not
 * a byte. */
static int scanCodes(Words* words, uint8_t codes[256]) {
    char word[16];
    int count = 0;
    while (nextWord(words, word, sizeof word)) {
        char* end = NULL;
        const unsigned long value = strtoul(word, &end, 16);
        /* "1e" gives 30 and is kept; "100" gives 256 and is refused, as is "1g", where parsing
           stops before the end. The count check keeps a 257th code from being written past the
           array. */
        if (*end != '\0' || value > 0xFF || count == 256)
            return -1;
        codes[count++] = (uint8_t)value;
    }
    return count;
}

static void replyIsKeyDown(CHost* host, Words* words) {
    uint8_t codes[256];
    int32_t down = 0;
    const int count = scanCodes(words, codes);
    /* An empty list is no error here: its count of 0 goes to the call as it is, whereas "isdown"
       insists on exactly one code. */
    if (count < 0) {
        chost_printf(host, "error scancodes");
        return;
    }
    zordll_input_keys_down(host->input, codes, (uint32_t)count, &down);
    chost_printf(host, "iskeydown %d", (int)down);
}

/* "isdown" answers as ZORInputDevice::IsDown does: 128 for a key down. */
static void replyIsDown(CHost* host, Words* words) {
    uint8_t codes[256];
    int32_t down = 0;
    if (scanCodes(words, codes) != 1) {
        chost_printf(host, "error scancode");
        return;
    }
    zordll_input_key_down(host->input, codes[0], &down);
    chost_printf(host, "isdown %d", down ? 128 : 0);
}

/* A keyboard read of its own: "keyboard <0 or -1> <scan codes down, or ->". */
static void replyPoll(CHost* host, Words* words) {
    static const char kDigits[] = "0123456789abcdef";
    const uint8_t* states = NULL;
    char down[256 * 3] = "-";
    size_t length = 0;
    int code;
    /* Leaves host->lastGain alone, so this read does not itself change which "gain" line the next
       frame writes. */
    const int result = zordll_input_read_keyboard(host->input) == ZORDLL_OK ? 0 : -1;
    (void)words;
    zordll_input_key_states(host->input, &states);
    for (code = 0; code < 256; ++code) {
        /* The high bit of a state byte marks the key as down. */
        if (!(states[code] & 0x80))
            continue;
        if (length)
            down[length++] = ',';
        /* No leading zero: 0x0f is written "f" and 0x1e "1e". The first code overwrites the "-",
           which remains only when no key is down. */
        if (code >= 0x10)
            down[length++] = kDigits[code >> 4];
        down[length++] = kDigits[code & 0xF];
        down[length] = '\0';
    }
    chost_printf(host, "keyboard %d %s", result, down);
}

/* What the last poll saw: "sync <x> <y> <modifier bits held> <chord ended>". */
static void replySync(CHost* host, Words* words) {
    static const struct {
        uint8_t vk;
        uint32_t bit;
    } kHeld[] = {{VK_LBUTTON_, ZORDLL_MOD_LBUTTON}, {VK_RBUTTON_, ZORDLL_MOD_RBUTTON},
                 {VK_MBUTTON_, ZORDLL_MOD_MBUTTON}, {VK_CONTROL_, ZORDLL_MOD_CONTROL},
                 {VK_SHIFT_, ZORDLL_MOD_SHIFT},     {VK_MENU_, ZORDLL_MOD_ALT}};
    int32_t x = 0, y = 0, ended = 0, down = 0;
    uint32_t bits = 0;
    size_t i;
    (void)words;
    for (i = 0; i < sizeof kHeld / sizeof kHeld[0]; ++i) {
        zordll_input_virtual_key_down(host->input, kHeld[i].vk, &down);
        if (down)
            bits |= kHeld[i].bit;
    }
    zordll_input_cursor(host->input, &x, &y);
    zordll_input_chord_ended(host->input, &ended);
    chost_printf(host, "sync %ld %ld %u %d", (long)x, (long)y, (unsigned)bits, (int)ended);
}

static void replyMouseMode(CHost* host, Words* words) {
    char mode[8];
    int32_t absolute = 0;
    int set;
    /* The word is tested first because `mode` has no contents when nextWord fails. The strcmp pair
       is true only when the word is neither "abs" nor "rel". */
    if (!nextWord(words, mode, sizeof mode) || (strcmp(mode, "abs") && strcmp(mode, "rel"))) {
        chost_printf(host, "error mousemode");
        return;
    }
    /* The mode is read back after the attempt, so the reply gives both whether the change was
       accepted and the mode reported afterwards. */
    set = zordll_input_set_mouse_mode(host->input, !strcmp(mode, "abs")) == ZORDLL_OK;
    zordll_input_mouse_mode(host->input, &absolute);
    chost_printf(host, "mousemode %d %d", set, (int)absolute);
}

/* "mousestate <result> <x> <y> <z> <buttons>", bit i of buttons for button i down. */
static void replyMouseState(CHost* host, Words* words) {
    ZORDllMouseState state;
    int32_t result;
    (void)words;
    memset(&state, 0, sizeof state);
    state.size = sizeof state;
    result = zordll_input_read_mouse(host->input, &state);
    chost_printf(host, "mousestate %d %ld %ld %ld %u", (int)result, (long)state.x, (long)state.y,
                 (long)state.z, (unsigned)state.buttons);
}

/* How many transitions the message-fed mode could not keep: "dropped <count>". */
static void replyDropped(CHost* host, Words* words) {
    uint64_t dropped = 0;
    (void)words;
    zordll_input_dropped_transitions(host->input, &dropped);
    chost_printf(host, "dropped %llu", (unsigned long long)dropped);
}

static void replyPause(CHost* host, Words* words) {
    (void)words;
    /* Stops only chost_frame: commands are still answered, and window messages still reach the
       input handle. */
    host->paused = 1;
    chost_printf(host, "paused");
}

static void replyResume(CHost* host, Words* words) {
    (void)words;
    host->paused = 0;
    chost_printf(host, "resumed");
}

/* A name added here must be at most 15 characters long to fit the buffer in chost_command. */
static const struct {
    const char* name;
    void (*run)(CHost*, Words*);
} kCommands[] = {
    {"iskeydown", replyIsKeyDown}, {"isdown", replyIsDown},       {"poll", replyPoll},
    {"sync", replySync},           {"mousemode", replyMouseMode}, {"mousestate", replyMouseState},
    {"pause", replyPause},         {"resume", replyResume},       {"dropped", replyDropped},
};

int chost_command(CHost* host, const char* line) {
    Words words;
    /* Starts empty because nextWord writes nothing for a blank line or an overlong name; both then
       match no command and get the "unknown" reply. */
    char name[16] = "";
    size_t i;
    words.next = line;
    nextWord(&words, name, sizeof name);
    if (!strcmp(name, "quit"))
        return 1;
    for (i = 0; i < sizeof kCommands / sizeof kCommands[0]; ++i)
        if (!strcmp(name, kCommands[i].name)) {
            kCommands[i].run(host, &words);
            return 0;
        }
    chost_printf(host, "error unknown %s", line);
    return 0;
}
