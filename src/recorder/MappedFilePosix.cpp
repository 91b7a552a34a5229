// The recorder's mapped file on POSIX systems: mmap of a file whose blocks are allocated
// before they are mapped, so that a full disk fails the mapping instead of a later write.
#include "MappedFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zordll {

namespace {

int fileOf(const MappedFile& file) {
    return static_cast<int>(file.handle);
}

int unmapWindow(MappedFile& file) {
    const int result = file.view ? munmap(file.view, file.viewSize) : 0;
    file.view = nullptr;
    return result == 0 ? 0 : errno;
}

} // namespace

int openMappedFile(MappedFile& file, const char* path) {
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    file = MappedFile{true, fd, nullptr, 0, 0, 0};
    return 0;
}

int mapWindow(MappedFile& file, unsigned long long start, size_t size) {
    if (const int error = unmapWindow(file))
        return error;
    const off_t offset = static_cast<off_t>(start);
    if (const int error = posix_fallocate(fileOf(file), offset, static_cast<off_t>(size)))
        return error;
    void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fileOf(file), offset);
    if (view == MAP_FAILED)
        return errno;
    file.view = static_cast<char*>(view);
    file.viewStart = start;
    file.viewSize = size;
    return 0;
}

int closeMappedFile(MappedFile& file) {
    int error = unmapWindow(file);
    if (ftruncate(fileOf(file), static_cast<off_t>(file.length)) != 0 && error == 0)
        error = errno;
    if (close(fileOf(file)) != 0 && error == 0)
        error = errno;
    file.open = false;
    return error;
}

} // namespace zordll
