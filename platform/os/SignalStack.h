// A stack of its own for signal handlers on the calling thread, so that a
// fault handler can still run when the thread's stack has overflowed.
// Alternate stacks are per thread: every thread the program starts makes
// one of these first thing and keeps it until it ends.
//
// Ownership: the object owns the stack it installed and removes it when it
// is destroyed, on the same thread. A thread that already has a large
// enough stack keeps it, and the object then owns nothing.
//
// Defined here in full, so that code built without sanitizers (the crash
// handler's test program) can use it without linking a library.
#pragma once

#include <cstddef>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace os {

class ThreadSignalStack {
  public:
    static constexpr size_t kSize = 128 * 1024;

    ThreadSignalStack() {
        if (!HasOne()) memory_ = Install();
    }
    ~ThreadSignalStack() {
#if !defined(_WIN32)
        if (memory_ == nullptr) return;
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(memory_, kSize + PageSize());
#endif
    }
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

    // Installs one on the calling thread for the rest of its life (the main
    // thread, whose stack is never removed); does nothing when it has one.
    static void EnsureForThisThread() {
        if (!HasOne()) Install();
    }

  private:
#if defined(_WIN32)
    static bool HasOne() {
        return true;
    }
    static void* Install() {
        return nullptr;
    }
#else
    static size_t PageSize() {
        return static_cast<size_t>(sysconf(_SC_PAGESIZE));
    }

    static bool HasOne() {
        stack_t current = {};
        return sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
               current.ss_size >= kSize;
    }

    // The new stack's mapping, with a guard page below it; null when none could be installed.
    static void* Install() {
        const size_t page = PageSize();
        void* memory =
            mmap(nullptr, kSize + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) return nullptr;
        mprotect(memory, page, PROT_NONE);
        stack_t stack = {};
        stack.ss_sp = static_cast<char*>(memory) + page;
        stack.ss_size = kSize;
        if (sigaltstack(&stack, nullptr) != 0) {
            munmap(memory, kSize + page);
            return nullptr;
        }
        return memory;
    }
#endif

    void* memory_ = nullptr;  // the mapping, guard page included; null when none was installed
};

}  // namespace os
