// Growable arrays of heap objects that own their items.
//
// Ownership: a container whose flags have bit 31 set (every container the
// program makes) destroys its non-null items when it is destroyed or
// cleared. Add and Insert take ownership only when they succeed; on failure
// the item stays the caller's. Items are stored as pointers in one block on
// the C heap that grows by `growBy` slots when full and never shrinks while
// in use. Not synchronised.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <utility>

// Resizes a block of `count` pointers in place of *block; 0 frees it. On
// failure the block is left as it was, the failure is logged at level Error
// and the result is false.
bool GrowMemoryBlock(uint32_t count, void** block);

// The reallocation GrowMemoryBlock uses, replaceable so that tests can make
// it fail. Returns the previous one.
using ReallocFunction = void* (*)(void* block, size_t bytes);
ReallocFunction SetGrowMemoryBlockRealloc(ReallocFunction function);

class Container {
  public:
    static constexpr uint32_t ownsItems = 0x80000000u;
    static constexpr uint32_t defaultFlags = ownsItems | 8;

    virtual ~Container() = default;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    virtual void SetGrowBy(uint32_t n) { flags = (flags & ownsItems) | (n & ~ownsItems); }
    uint32_t GrowBy() const { return flags & ~ownsItems; }
    bool OwnsItems() const { return (flags & ownsItems) != 0; }
    uint32_t Count() const { return count; }
    uint32_t Capacity() const { return capacity; }

  protected:
    explicit Container(uint32_t initialFlags = defaultFlags) : flags(initialFlags) {}

    uint32_t flags;
    uint32_t capacity = 0;
    uint32_t count = 0;
};

template <class T>
class ObjectArrayMngr : public Container {
  public:
    static constexpr uint32_t npos = 0xFFFFFFFFu;

    // Get and Set trust their caller: index < Capacity().
    virtual T* Get(uint32_t index) const = 0;
    virtual void Set(uint32_t index, T* item) = 0;
    virtual bool Reallocate(uint32_t newCapacity) = 0;
    virtual void DeleteItem(T* item) = 0;
    virtual T* Clone(const T* /*item*/) const { return nullptr; }

    // The item at index, or null when index >= Count().
    virtual T* At(uint32_t index) const { return index < count ? Get(index) : nullptr; }

    // The new item's index, or npos when the array cannot grow.
    virtual uint32_t Add(T* item) {
        if (!MakeRoom()) return npos;
        Set(count, item);
        return count++;
    }

    // Takes the item on success; on failure it is destroyed here.
    uint32_t Add(std::unique_ptr<T> item) {
        uint32_t index = Add(item.get());
        if (index != npos) item.release();
        return index;
    }

    // 0 on success; -1 when index > Count() or the array cannot grow.
    int Insert(T* item, uint32_t index) {
        if (index > count || !MakeRoom()) return -1;
        for (uint32_t i = count; i > index; --i)
            Set(i, Get(i - 1));
        Set(index, item);
        ++count;
        return 0;
    }

  protected:
    using Container::Container;

    bool MakeRoom() {
        if (count < capacity) return true;
        uint32_t step = GrowBy();
        if (step == 0 || capacity > ~ownsItems - step) return false;
        return Reallocate(capacity + step) && count < capacity;
    }
};

template <class T>
class ObjectSingleArrayMngr : public ObjectArrayMngr<T> {
  public:
    ObjectSingleArrayMngr() = default;
    ~ObjectSingleArrayMngr() override { Clear(); }

    T* Get(uint32_t index) const override {
        assert(index < this->capacity);
        return items[index];
    }
    void Set(uint32_t index, T* item) override {
        assert(index < this->capacity);
        items[index] = item;
    }
    bool Reallocate(uint32_t newCapacity) override {
        void* block = items;
        if (!GrowMemoryBlock(newCapacity, &block)) return false;
        items = static_cast<T**>(block);
        this->capacity = newCapacity;
        return true;
    }
    // Destroys through T's (virtual) destructor.
    void DeleteItem(T* item) override { delete item; }

    // Destroys owned items and frees the block.
    void Clear() {
        if (this->OwnsItems()) {
            for (uint32_t i = 0; i < this->count; ++i) {
                if (items[i]) DeleteItem(items[i]);
            }
        }
        this->count = 0;
        void* block = items;
        GrowMemoryBlock(0, &block);
        items = nullptr;
        this->capacity = 0;
    }

  protected:
    T** items = nullptr;
};

// Adds copying of items through T's copy constructor.
template <class T>
class ObjectSingleArrayMngrWCC : public ObjectSingleArrayMngr<T> {
  public:
    T* Clone(const T* item) const override { return item ? new T(*item) : nullptr; }
};
