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

constexpr Traced kKeyboard[] = {
    {WM_KEYDOWN, "keydown"},   {WM_KEYUP, "keyup"}, {WM_SYSKEYDOWN, "syskeydown"},
    {WM_SYSKEYUP, "syskeyup"}, {WM_CHAR, "char"},   {WM_SYSCHAR, "syschar"},
    {WM_DEADCHAR, "deadchar"},
};

template <size_t N> const Traced* find(const Traced (&table)[N], UINT message) {
    for (const Traced& traced : table)
        if (traced.message == message)
            return &traced;
    return nullptr;
}

} // namespace

bool traceMessage(UINT message, WPARAM wParam, LPARAM lParam, bool keys) {
    const Traced* traced = find(kTraced, message);
    if (!traced && keys)
        traced = find(kKeyboard, message);
    if (!traced)
        return false;
    emit("msg %s %llx %llx %lu", traced->name, static_cast<unsigned long long>(wParam),
         static_cast<unsigned long long>(static_cast<ULONG_PTR>(lParam)),
         static_cast<unsigned long>(::GetMessageTime()));
    return true;
}

} // namespace winhost
