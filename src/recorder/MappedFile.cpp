#include "MappedFile.h"

namespace zordll {

namespace {

// Each window maps a mebibyte of the file: a remap every mebibyte of text, and a file whose
// process ended before Close ends in less than a mebibyte of zeros.
constexpr size_t kWindowSize = 1024 * 1024;
static_assert(kMaxReserve + platform::kViewAlignment <= kWindowSize,
              "a reservation fits the window that starts at or before it");

int unmap(MappedFile& file) {
    const int error = file.view ? platform::unmapView(file.view, file.viewSize) : 0;
    file.view = nullptr;
    return error;
}

} // namespace

int openMappedFile(MappedFile& file, const char* path) {
    intptr_t handle = 0;
    if (const int error = platform::openFile(path, handle))
        return error;
    file = MappedFile();
    file.handle = handle;
    file.open = true;
    return 0;
}

char* reserveText(MappedFile& file, size_t size, int& error) {
    if (!file.view || file.length + size > file.viewStart + file.viewSize) {
        const unsigned long long start = file.length - file.length % platform::kViewAlignment;
        char* view = nullptr;
        error = unmap(file);
        if (error == 0)
            error = platform::mapView(file.handle, start, kWindowSize, view);
        if (error != 0)
            return nullptr;
        file.view = view;
        file.viewStart = start;
        file.viewSize = kWindowSize;
    }
    return file.view + (file.length - file.viewStart);
}

int closeMappedFile(MappedFile& file) {
    const int unmapped = unmap(file);
    const int closed = platform::closeFile(file.handle, file.length);
    file.open = false;
    return unmapped != 0 ? unmapped : closed;
}

} // namespace zordll
