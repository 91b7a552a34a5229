// The tag of `new (std::nothrow)`, which <new> declares and the C++ runtime defines; in a file
// of its own, so that a program with global operators of its own can use it.
#include <new>

const std::nothrow_t std::nothrow{};
