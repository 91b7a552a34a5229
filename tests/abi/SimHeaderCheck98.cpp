// The simulation's C header check compiled as C++98 with -pedantic.
#include "SimHeaderCheck.c"
