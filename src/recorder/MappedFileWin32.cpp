// The recorder's mapped file on Windows: a view of a file mapping, whose pages the system
// writes to the file also after the process has ended. The file is opened through the C
// library, so that a failure to open it has the C library's errno.
#include "MappedFile.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace zordll {

namespace {

HANDLE handleOf(const MappedFile& file) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(static_cast<int>(file.handle)));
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

int unmapWindow(MappedFile& file) {
    const bool unmapped = !file.view || UnmapViewOfFile(file.view);
    file.view = nullptr;
    return unmapped ? 0 : errnoOf(GetLastError());
}

DWORD high(unsigned long long value) {
    return static_cast<DWORD>(value >> 32);
}

DWORD low(unsigned long long value) {
    return static_cast<DWORD>(value & 0xFFFFFFFFu);
}

} // namespace

int openMappedFile(MappedFile& file, const char* path) {
    const int fd = _open(path, _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return errno;
    file = MappedFile{true, fd, nullptr, 0, 0, 0};
    return 0;
}

// A mapping larger than the file makes the file that long, filled with zeros. The view keeps
// the mapping alive, so its handle is closed at once.
int mapWindow(MappedFile& file, unsigned long long start, size_t size) {
    if (const int error = unmapWindow(file))
        return error;
    const unsigned long long end = start + size;
    HANDLE mapping =
        CreateFileMappingA(handleOf(file), nullptr, PAGE_READWRITE, high(end), low(end), nullptr);
    if (!mapping)
        return errnoOf(GetLastError());
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, high(start), low(start), size);
    const DWORD error = view ? 0 : GetLastError();
    CloseHandle(mapping);
    if (!view)
        return errnoOf(error);
    file.view = static_cast<char*>(view);
    file.viewStart = start;
    file.viewSize = size;
    return 0;
}

int closeMappedFile(MappedFile& file) {
    int error = unmapWindow(file);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(file.length);
    if ((!SetFilePointerEx(handleOf(file), end, nullptr, FILE_BEGIN) ||
         !SetEndOfFile(handleOf(file))) &&
        error == 0)
        error = errnoOf(GetLastError());
    if (_close(static_cast<int>(file.handle)) != 0 && error == 0)
        error = errno;
    file.open = false;
    return error;
}

} // namespace zordll
