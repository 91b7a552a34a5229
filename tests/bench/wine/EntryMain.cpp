// The entry point where the C runtime's start-up code calls main.
#include "WineBench.h"

int main(int argc, char** argv) {
    return bench::runBench(argc, argv);
}
