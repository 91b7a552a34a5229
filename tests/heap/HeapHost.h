// zor_heaphost: creates and deletes the module's objects many times over from a host whose
// own global operators use one heap or another, and checks that every object came from the
// module's heap and went back to it, and that nothing leaked.
#pragma once

namespace heaphost {

// Arguments: the host heaps to run with, each by its useHostHeap name, after
// --delayed-frees when the heaps keep freed blocks for a while (Wine's heap checks), which
// makes their use before and after incomparable. Prints a line per heap and case; returns 0
// when every case passed.
int runHeapHost(int argc, char** argv);

} // namespace heaphost
