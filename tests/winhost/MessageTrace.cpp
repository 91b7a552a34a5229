/*
 * Looks a message up by number in a fixed table and prints one line when it is there. The result
 * tells the caller whether a line was printed; a message outside the table prints nothing and
 * gives false. Tracing another message takes just one more row.
 */
#include "MessageTrace.h"

#include "Output.h"

namespace winhost {

namespace {

struct Traced {
    UINT message;
    const char* name;
};

constexpr Traced kTraced[] = {
    {WM_LBUTTONDOWN, "lbuttondown"},       {WM_LBUTTONUP, "lbuttonup"},
    {WM_LBUTTONDBLCLK, "lbuttondblclk"},   {WM_RBUTTONDOWN, "rbuttondown"},
    {WM_RBUTTONUP, "rbuttonup"},           {WM_RBUTTONDBLCLK, "rbuttondblclk"},
    {WM_MBUTTONDOWN, "mbuttondown"},       {WM_MBUTTONUP, "mbuttonup"},
    {WM_MBUTTONDBLCLK, "mbuttondblclk"},   {WM_XBUTTONDOWN, "xbuttondown"},
    {WM_XBUTTONUP, "xbuttonup"},           {WM_XBUTTONDBLCLK, "xbuttondblclk"},
    {WM_MOUSEHWHEEL, "mousehwheel"},       {WM_SETFOCUS, "setfocus"},
    {WM_KILLFOCUS, "killfocus"},           {WM_ACTIVATEAPP, "activateapp"},
    {WM_CAPTURECHANGED, "capturechanged"},
};

} // namespace

bool traceMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    for (const Traced& traced : kTraced)
        if (traced.message == message) {
            // lParam goes through ULONG_PTR first so that it is not sign-extended: in a 32-bit
            // build -1 prints as ffffffff, not as sixteen digits.
            emit("msg %s %llx %llx %lu", traced.name, static_cast<unsigned long long>(wParam),
                 static_cast<unsigned long long>(static_cast<ULONG_PTR>(lParam)),
                 static_cast<unsigned long>(::GetMessageTime()));
            return true;
        }
    return false;
}

} // namespace winhost
