// A host's own classes in the module's class family, as the allocation tests create them: a
// device with state of its own, one with an over-aligned member (as SIMD types have), and an
// object of its own.
#pragma once

#include <ZORDll/ZORInput.h>

namespace hostclasses {

class HostDevice : public ZORInputDevice {
public:
    int frames[16] = {};
};

class AlignedHostDevice : public ZORInputDevice {
public:
    alignas(64) float matrix[16] = {};
};

class HostObject : public ZORObject {
public:
    int Init(void*) override { return 0; }
    int Release() override { return 0; }
    int Clear() override { return 0; }
};

} // namespace hostclasses
