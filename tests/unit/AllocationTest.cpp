// The class operators of the module's objects: every form of new a host may write still
// works and gives back what it allocated; the sanitizer build checks that each block goes
// back to the function family it came from.
#include "SimFixture.h"

#include <HostClasses.h>

#include <cstdint>
#include <new>

namespace {

class AllocationTest : public SimTest {};

using hostclasses::AlignedHostDevice;
using hostclasses::HostDevice;
using hostclasses::HostObject;

TEST_F(AllocationTest, ObjectsAreDeletedThroughTheirBases) {
    ZORObject* device = new HostDevice;
    EXPECT_EQ(ZORInputDevice::GetDevice(), device);
    delete device;
    EXPECT_EQ(ZORInputDevice::GetDevice(), nullptr);
    ZORObject* object = new HostObject;
    EXPECT_EQ(object->Init(nullptr), 0);
    delete object;
    ZORInputInit* init = new ZORInputInit;
    EXPECT_EQ(init->dwVersion, 100u);
    delete init;
}

TEST_F(AllocationTest, OverAlignedHostDeviceIsAligned) {
    for (int i = 0; i < 8; ++i) {
        AlignedHostDevice* device = new AlignedHostDevice;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(device->matrix) % 64, 0u);
        ZORInputDevice* base = device;
        delete base;
    }
    AlignedHostDevice* device = new (std::nothrow) AlignedHostDevice;
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(device->matrix) % 64, 0u);
    delete device;
}

TEST_F(AllocationTest, NothrowPlacementAndArrayFormsStayAvailable) {
    ZORInputDevice* device = new (std::nothrow) ZORInputDevice;
    ASSERT_NE(device, nullptr);
    delete device;
    ZORInputInit* init = new (std::nothrow) ZORInputInit;
    ASSERT_NE(init, nullptr);
    delete init;

    alignas(ZORInputDevice) unsigned char buffer[sizeof(ZORInputDevice)];
    ZORInputDevice* placed = new (buffer) ZORInputDevice;
    EXPECT_EQ(static_cast<void*>(placed), static_cast<void*>(buffer));
    placed->~ZORInputDevice();

    ZORInputInit* records = new ZORInputInit[3];
    EXPECT_EQ(records[2].dwCoopLevel, 6u);
    delete[] records;
}

} // namespace
