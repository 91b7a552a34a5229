// The recorder's mapped file on POSIX systems: mmap of a file whose blocks are allocated
// before they are mapped, so that a full disk fails the mapping instead of a later write.
#include "MappedFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zordll::platform {

int openFile(const char* path, intptr_t& handle) {
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    handle = fd;
    return 0;
}

int mapView(intptr_t handle, unsigned long long start, size_t size, char*& view) {
    const int fd = static_cast<int>(handle);
    const off_t offset = static_cast<off_t>(start);
    if (const int error = posix_fallocate(fd, offset, static_cast<off_t>(size)))
        return error;
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    if (mapped == MAP_FAILED)
        return errno;
    view = static_cast<char*>(mapped);
    return 0;
}

int unmapView(char* view, size_t size) {
    return munmap(view, size) == 0 ? 0 : errno;
}

int closeFile(intptr_t handle, unsigned long long length) {
    const int fd = static_cast<int>(handle);
    int error = ftruncate(fd, static_cast<off_t>(length)) == 0 ? 0 : errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace zordll::platform
