// The entry point where the C runtime's start-up code calls main.
#include "CapiBench.h"

int main(int argc, char** argv) {
    return bench::runCapiBench(argc, argv);
}
