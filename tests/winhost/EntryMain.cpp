// The entry point where the C runtime's start-up code calls main.
#include "Host.h"

int main(int argc, char** argv) {
    return winhost::runHost(argc, argv);
}
