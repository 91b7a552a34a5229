// The recorder's file, written through a mapping into memory: a byte written into the
// mapping belongs to the system at once, so it reaches the file even when the process is
// killed or crashes right after. The file is mapped one window at a time and grows, with
// zeros, a window ahead of the text; closing cuts it to the text.
#pragma once

#include <ZORDll/ZORRecorder.h>

namespace zordll {

// The most a caller may reserve at once.
constexpr size_t kMaxReserve = 64 * 1024;

// Opens path for writing, created or emptied, with nothing mapped yet; 0 or the errno of the
// failure.
int openMappedFile(MappedFile& file, const char* path);

// Where `size` bytes (at most kMaxReserve) can be written right after the text: in the
// mapped window, which moves on (and the file grows) when they do not fit. Null, with
// `error` set to an errno value, when that fails.
char* reserveText(MappedFile& file, size_t size, int& error);

// The first `size` reserved bytes have been written and belong to the text.
inline void commitText(MappedFile& file, size_t size) {
    file.length += size;
}

// Unmaps the window, cuts the file to the text and closes it; 0 or the errno of the first
// failure. The file counts as closed afterwards in any case.
int closeMappedFile(MappedFile& file);

// What each platform supplies (MappedFileWin32.cpp, MappedFilePosix.cpp, chosen by the
// build); each returns 0 or an errno value.
namespace platform {

constexpr unsigned long long kViewAlignment = 64 * 1024; // of a view's file offset

int openFile(const char* path, intptr_t& handle);
// Maps `size` bytes of the file from `start`, making the file at least that long.
int mapView(intptr_t handle, unsigned long long start, size_t size, char*& view);
int unmapView(char* view, size_t size);
// Cuts the file to `length` bytes and closes it.
int closeFile(intptr_t handle, unsigned long long length);

} // namespace platform

} // namespace zordll
