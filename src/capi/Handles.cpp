// The table of handles. A handle's value is (generation << kIndexBits) | place: a call finds its
// block through the place, and only while the place's generation is the handle's. Destroying a
// handle moves the generation on before the place is free again, so a stale handle, or one of
// another place's, is refused, whatever its block's memory holds by then; a generation comes
// back only after 2^22 handles in the same place on 32-bit, 2^54 on 64-bit. The places are
// claimed and given back without a lock: creations on several threads take different ones.
#include "Handle.h"

#include <atomic>
#include <cstdint>

namespace zordll {

namespace {

constexpr unsigned kIndexBits = 10;
static_assert(kHandlePlaces == 1u << kIndexBits, "a place's index fills its bits");
constexpr std::uintptr_t kLastGeneration = UINTPTR_MAX >> kIndexBits;

struct Place {
    std::atomic<Handle*> block{nullptr};
    std::atomic<std::uintptr_t> generation{1}; // never 0, so that no handle is null
};

Place g_places[kHandlePlaces];

std::uintptr_t valueOf(const ZORDllInput* input) {
    return reinterpret_cast<std::uintptr_t>(input);
}

Place& placeOf(std::uintptr_t value) {
    return g_places[value & (kHandlePlaces - 1)];
}

} // namespace

ZORDllInput* giveHandle(Handle* block) {
    for (unsigned index = 0; index < kHandlePlaces; ++index) {
        Handle* free = nullptr;
        Place& place = g_places[index];
        if (place.block.compare_exchange_strong(free, block, std::memory_order_acq_rel)) {
            const std::uintptr_t generation = place.generation.load(std::memory_order_relaxed);
            return reinterpret_cast<ZORDllInput*>(generation << kIndexBits | index);
        }
    }
    return nullptr;
}

Handle* handleOf(const ZORDllInput* input) {
    const std::uintptr_t value = valueOf(input);
    const Place& place = placeOf(value);
    Handle* const block = place.block.load(std::memory_order_acquire);
    if (!block || place.generation.load(std::memory_order_relaxed) != value >> kIndexBits)
        return nullptr;
    return block;
}

void takeBackHandle(const ZORDllInput* input) {
    Place& place = placeOf(valueOf(input));
    const std::uintptr_t generation = place.generation.load(std::memory_order_relaxed);
    place.generation.store(generation == kLastGeneration ? 1 : generation + 1,
                           std::memory_order_relaxed);
    place.block.store(nullptr, std::memory_order_release);
}

} // namespace zordll
