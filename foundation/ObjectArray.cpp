/*
 * Resizes the pointer blocks of the object arrays through a replaceable realloc and logs at level
 * Error when that fails; a count of 0 frees the block instead.
 */
#include "foundation/ObjectArray.h"

#include <atomic>
#include <cstdlib>

#include "foundation/Logger.h"

namespace {

void* CRealloc(void* block, size_t bytes) {
    return std::realloc(block, bytes);
}

std::atomic<ReallocFunction> reallocFunction{&CRealloc};

}  // namespace

ReallocFunction SetGrowMemoryBlockRealloc(ReallocFunction function) {
    return reallocFunction.exchange(function ? function : &CRealloc);
}

bool GrowMemoryBlock(uint32_t count, void** block) {
    if (count == 0) {
        std::free(*block);
        *block = nullptr;
        return true;
    }
    // The count is widened to size_t before the multiply, so a large 32-bit count cannot wrap
    // there.
    void* grown = reallocFunction.load()(*block, size_t{count} * sizeof(void*));
    if (grown == nullptr) {
        if (LogEnabled(Error)) {
            Logger::Instance().Log(Error, "ObjectArrayMngr",
                                   "GrowMemoryBlock() Couldn't allocate %u pointers", count);
        }
        return false;
    }
    *block = grown;
    return true;
}
