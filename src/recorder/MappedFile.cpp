#include "MappedFile.h"

namespace zordll {

namespace {

// Each window maps a mebibyte of the file: a remap every mebibyte of text, and a file
// killed before Close ends in less than a mebibyte of zeros.
constexpr size_t kWindowSize = 1024 * 1024;
static_assert(kMaxReserve + kWindowAlignment <= kWindowSize, "a reservation fits a window");

} // namespace

char* reserveText(MappedFile& file, size_t size, int& error) {
    if (!file.view || file.length + size > file.viewStart + file.viewSize) {
        error = mapWindow(file, file.length - file.length % kWindowAlignment, kWindowSize);
        if (error != 0)
            return nullptr;
    }
    return file.view + (file.length - file.viewStart);
}

} // namespace zordll
