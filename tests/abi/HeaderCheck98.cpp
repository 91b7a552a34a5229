// The C host's translation unit of the header check compiled as C++98 with -pedantic: a C++
// host of any standard includes the C interface's header without a warning.
#include "HeaderCheckC.c"
