/* zor_utf8_record: a C host that records to a file whose name it gives the C interface in
 * UTF-8, "caf\u00e9 \u2713.session" in the folder named on its command line (in ASCII), with
 * one poll in it; and the names the recorder refuses: bytes that are not UTF-8 (EINVAL) and a
 * name too long for the wide-character call (ENAMETOOLONG). Prints "recorded" when every result
 * was as documented. tests/capi/check_utf8_record.py runs it under Wine and looks for the file.
 * C99 on the Win32 API and the C interface alone. */
#include <ZORDll/zordll.h>

#include <windows.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>

static int expect(int32_t result, int32_t expected, const char* what) {
    if (result == expected)
        return 1;
    fprintf(stderr, "%s: %d (%s), not %d\n", what, (int)result, zordll_result_message(result),
            (int)expected);
    return 0;
}

/* Records one poll into `path`; 1 when every call succeeded. */
static int record(ZORDllInput* input, const char* path) {
    ZORDllEvent events[8];
    uint32_t written = 0;
    return expect(zordll_record_open(input, path), ZORDLL_OK, "open") &&
           expect(zordll_input_poll(input, events, ZORDLL_EVENT_SIZE, 8, &written), ZORDLL_OK,
                  "poll") &&
           expect(zordll_record_poll(input), ZORDLL_OK, "record") &&
           expect(zordll_record_close(input), ZORDLL_OK, "close");
}

/* Whether opening `path` fails with the error number `error`. */
static int refused(ZORDllInput* input, const char* path, int32_t error) {
    int32_t got = 0;
    return expect(zordll_record_open(input, path), ZORDLL_ERROR_FILE, "a refused name") &&
           expect(zordll_record_error(input, &got), ZORDLL_OK, "error") &&
           expect(got, error, "its error number");
}

int main(int argc, char** argv) {
    static char path[MAX_PATH], tooLong[2100];
    ZORDllInputInfo info;
    ZORDllInput* input = NULL;
    int ok;
    if (argc != 2 || strlen(argv[1]) > 200)
        return 2;
    memset(&info, 0, sizeof info);
    info.size = sizeof info; /* no device: the recorder alone is tried */
    info.instance = GetModuleHandleA(NULL);
    if (!expect(zordll_input_create(&info, &input), ZORDLL_OK, "create"))
        return 1;
    snprintf(path, sizeof path, "%s/caf\xC3\xA9 \xE2\x9C\x93.session", argv[1]);
    memset(tooLong, 'a', sizeof tooLong - 1);
    ok = record(input, path) && refused(input, "caf\xFF.session", EINVAL) &&
         refused(input, tooLong, ENAMETOOLONG);
    zordll_input_destroy(input);
    if (ok)
        puts("recorded");
    return ok ? 0 : 1;
}
