// The entry point where the C runtime's start-up code calls main.
#include "HeapHost.h"

int main(int argc, char** argv) {
    return heaphost::runHeapHost(argc, argv);
}
