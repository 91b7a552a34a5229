// The recorder's mapped file on Windows: a view of a file mapping, whose pages the system
// writes to the file also after the process has ended. The file is opened through the C
// library, so that a failure to open it has the C library's errno, by its wide-character name:
// the path is UTF-8, as every language's strings reach C, and the ANSI call would take its
// bytes in the system's code page.
#include "MappedFile.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace zordll::platform {

namespace {

HANDLE fileOf(intptr_t handle) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(static_cast<int>(handle)));
}

// The errno closest to a Windows error of mapping or sizing the file.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_COMMITMENT_LIMIT:
        return ENOMEM;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    default:
        return EIO;
    }
}

DWORD high(unsigned long long value) {
    return static_cast<DWORD>(value >> 32);
}

DWORD low(unsigned long long value) {
    return static_cast<DWORD>(value & 0xFFFFFFFFu);
}

} // namespace

// The longest name taken, in UTF-16 units with the terminating zero: the buffer stays within a
// page of the stack, which the MSVC-ABI build (no __chkstk) needs, and holds any name the C
// library opens without a long-path prefix.
constexpr int kMaxNameUnits = 1024;

int openFile(const char* path, intptr_t& handle) {
    wchar_t name[kMaxNameUnits];
    if (!MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, name, kMaxNameUnits))
        return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ENAMETOOLONG : EINVAL;
    const int fd = _wopen(name, _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return errno;
    handle = fd;
    return 0;
}

// A mapping larger than the file makes the file that long, filled with zeros. The view keeps
// the mapping alive, so its handle is closed at once.
int mapView(intptr_t handle, unsigned long long start, size_t size, char*& view) {
    const unsigned long long end = start + size;
    HANDLE mapping =
        CreateFileMappingA(fileOf(handle), nullptr, PAGE_READWRITE, high(end), low(end), nullptr);
    if (!mapping)
        return errnoOf(GetLastError());
    void* mapped = MapViewOfFile(mapping, FILE_MAP_WRITE, high(start), low(start), size);
    const DWORD error = mapped ? 0 : GetLastError();
    CloseHandle(mapping);
    if (!mapped)
        return errnoOf(error);
    view = static_cast<char*>(mapped);
    return 0;
}

int unmapView(char* view, size_t) {
    return UnmapViewOfFile(view) ? 0 : errnoOf(GetLastError());
}

int closeFile(intptr_t handle, unsigned long long length) {
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(length);
    int error =
        SetFilePointerEx(fileOf(handle), end, nullptr, FILE_BEGIN) && SetEndOfFile(fileOf(handle))
            ? 0
            : errnoOf(GetLastError());
    if (_close(static_cast<int>(handle)) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace zordll::platform
