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
    {WM_XBUTTONUP, "xbuttonup"},           {WM_SETFOCUS, "setfocus"},
    {WM_KILLFOCUS, "killfocus"},           {WM_ACTIVATEAPP, "activateapp"},
    {WM_CAPTURECHANGED, "capturechanged"},
};

} // namespace

void traceMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    for (const Traced& traced : kTraced)
        if (traced.message == message)
            return emit("msg %s %llx %llx", traced.name, static_cast<unsigned long long>(wParam),
                        static_cast<unsigned long long>(static_cast<ULONG_PTR>(lParam)));
}

} // namespace winhost
