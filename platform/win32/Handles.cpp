/*
 * Keeps the last error per thread and one process-wide table from handle value to shared kernel
 * object, plus the event object built on a mutex and condition variable. Register, Lookup and
 * Unregister all hold the table's one mutex. Lookup hands back a shared_ptr, so an object stays
 * alive while a caller uses it even if another thread closes its handle meanwhile. CloseHandle
 * first takes the object out of the table and only then calls Close, outside the table lock.
 */
#include "platform/win32/Win32File.h"
#include "platform/win32/internal/KernelObjects.h"

#include <chrono>
#include <unordered_map>

namespace win32 {
namespace {

// Each thread starts with ERROR_SUCCESS and sees only the codes it set itself.
thread_local DWORD lastError = ERROR_SUCCESS;

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<HANDLE, std::shared_ptr<detail::KernelObject>> objects;
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable;  // outlives every static destructor
    return *table;
}

}  // namespace

DWORD GetLastError() {
    return lastError;
}
void SetLastError(DWORD code) {
    lastError = code;
}

namespace detail {

HANDLE Register(std::shared_ptr<KernelObject> object) {
    // The handle is the object's own address, so it stays unique for as long as the table holds
    // the object.
    HANDLE handle = object.get();
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<KernelObject> Lookup(HANDLE handle) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto found = table.objects.find(handle);
    return found == table.objects.end() ? nullptr : found->second;
}

std::shared_ptr<KernelObject> Unregister(HANDLE handle) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto found = table.objects.find(handle);
    if (found == table.objects.end()) return nullptr;
    // The object is moved out before the entry is erased, so the caller can close it after the
    // table lock is released.
    std::shared_ptr<KernelObject> object = std::move(found->second);
    table.objects.erase(found);
    return object;
}

void SignalEvent(HANDLE handle) {
    if (handle == nullptr) return;
    std::shared_ptr<KernelObject> object = Lookup(handle);
    // A null handle, an unknown handle or an object of another kind is ignored without an error.
    if (object && object->kind() == KernelObject::Kind::Event)
        static_cast<EventObject&>(*object).Set();
}

void ResetEventIfAny(HANDLE handle) {
    if (handle == nullptr) return;
    std::shared_ptr<KernelObject> object = Lookup(handle);
    if (object && object->kind() == KernelObject::Kind::Event)
        static_cast<EventObject&>(*object).Reset();
}

void EventObject::Set() {
    std::lock_guard lock(mutex_);
    signalled_ = true;
    // A manual-reset event releases every waiter; an auto-reset one wakes a single waiter, because
    // only one waiter can consume the signal.
    if (manualReset_)
        changed_.notify_all();
    else
        changed_.notify_one();
}

void EventObject::Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool EventObject::IsSet() {
    std::lock_guard lock(mutex_);
    return signalled_;
}

bool EventObject::Wait(DWORD milliseconds) {
    std::unique_lock lock(mutex_);
    auto isSet = [this] { return signalled_; };
    // The predicate form rechecks signalled_ after each wakeup, so spurious wakeups do not end the
    // wait.
    if (milliseconds == INFINITE)
        changed_.wait(lock, isSet);
    else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), isSet))
        return false;
    // An auto-reset event is consumed by the waiter that saw it. For example, two waiters and one
    // Set let exactly one return true.
    if (!manualReset_) signalled_ = false;
    return true;
}

}  // namespace detail

BOOL CloseHandle(HANDLE object) {
    std::shared_ptr<detail::KernelObject> held = detail::Unregister(object);
    if (!held) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Close runs only after the handle is gone from the table, so no new Lookup can reach the
    // object while it closes.
    held->Close();
    return 1;
}

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, const char16_t* name) {
    // A null or empty name both count as unnamed.
    if (name != nullptr && name[0] != 0) {
        // Named events join other processes' objects; nothing here needs that.
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    return detail::Register(
        std::make_shared<detail::EventObject>(manualReset != 0, initialState != 0));
}

namespace {
std::shared_ptr<detail::EventObject> EventFor(HANDLE handle) {
    std::shared_ptr<detail::KernelObject> object = detail::Lookup(handle);
    if (!object || object->kind() != detail::KernelObject::Kind::Event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The cast is valid only because the kind was checked just above.
    return std::static_pointer_cast<detail::EventObject>(object);
}
}  // namespace

BOOL SetEvent(HANDLE event) {
    auto object = EventFor(event);
    if (!object) return 0;
    object->Set();
    return 1;
}

BOOL ResetEvent(HANDLE event) {
    auto object = EventFor(event);
    if (!object) return 0;
    object->Reset();
    return 1;
}

DWORD WaitForSingleObject(HANDLE event, DWORD milliseconds) {
    auto object = EventFor(event);
    if (!object) return WAIT_FAILED;
    // With INFINITE the wait never times out; any other value gives WAIT_TIMEOUT when it runs out
    // unsignalled.
    return object->Wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

}  // namespace win32
