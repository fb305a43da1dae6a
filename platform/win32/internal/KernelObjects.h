// The objects behind the layer's handles and the table that keeps them alive.
#pragma once

#include "platform/win32/Win32Types.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace win32::detail {

class KernelObject {
  public:
    enum class Kind { File, Event };
    explicit KernelObject(Kind kind) : kind_(kind) {}
    virtual ~KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
    Kind kind() const { return kind_; }
    // Releases what the object holds; runs once, when its handle is closed.
    virtual void Close() {}

  private:
    Kind kind_;
};

// An event as Win32 has it: manual reset stays set until reset; auto reset lets one waiter
// through and resets itself.
class EventObject : public KernelObject {
  public:
    EventObject(bool manualReset, bool initialState)
        : KernelObject(Kind::Event), manualReset_(manualReset), signalled_(initialState) {}
    void Set();
    void Reset();
    // False when the wait timed out.
    bool Wait(DWORD milliseconds);
    bool IsSet();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool manualReset_;
    bool signalled_;
};

// Handle table: a handle is the object's address, valid while the table holds it.
HANDLE Register(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> Lookup(HANDLE handle);
std::shared_ptr<KernelObject> Unregister(HANDLE handle);

// Sets the event behind handle when it still exists; a closed event is ignored.
void SignalEvent(HANDLE handle);
void ResetEventIfAny(HANDLE handle);

}  // namespace win32::detail
