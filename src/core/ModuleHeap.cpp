// The class operators of the module's objects: every object a host creates with `new` comes
// from the module's own free store and goes back to it, whatever heap the host's own global
// operators use, so that the module's deleting destructors free what was allocated here.
#include <ZORDll/ZORInput.h>

#include <new>

void* ZORObject::operator new(std::size_t size) {
    return ::operator new(size);
}

void* ZORObject::operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}

void ZORObject::operator delete(void* block) noexcept {
    ::operator delete(block);
}

void* ZORObject::operator new(std::size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
}

void* ZORObject::operator new(std::size_t size, std::align_val_t alignment,
                              const std::nothrow_t& tag) noexcept {
    return ::operator new(size, alignment, tag);
}

void ZORObject::operator delete(void* block, std::align_val_t alignment) noexcept {
    ::operator delete(block, alignment);
}

// The record shares the objects' free store.
void* ZORInputInit::operator new(std::size_t size) {
    return ZORObject::operator new(size);
}

void* ZORInputInit::operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
    return ZORObject::operator new(size, tag);
}

void ZORInputInit::operator delete(void* block) noexcept {
    ZORObject::operator delete(block);
}

void* ZORInputInit::operator new(std::size_t size, std::align_val_t alignment) {
    return ZORObject::operator new(size, alignment);
}

void* ZORInputInit::operator new(std::size_t size, std::align_val_t alignment,
                                 const std::nothrow_t& tag) noexcept {
    return ZORObject::operator new(size, alignment, tag);
}

void ZORInputInit::operator delete(void* block, std::align_val_t alignment) noexcept {
    ZORObject::operator delete(block, alignment);
}
