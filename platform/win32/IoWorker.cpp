/*
 * Runs the overlapped transfers of one file on one thread, taking jobs from a FIFO queue one at a
 * time, executing them on the file and finishing their OVERLAPPED and event. mutex_ guards the
 * queue, running_ and stopping_. wake_ rouses the loop, and done_ wakes callers waiting for a job
 * to end. RunNowIfNext lets a waiting caller run the front job itself. Stop ends queued jobs as
 * aborted and joins the thread.
 */
#include "platform/os/SignalStack.h"
#include "platform/win32/internal/Posix.h"

#include <algorithm>
#include <atomic>

namespace win32::detail {
namespace {

bool Ended(const OVERLAPPED* overlapped) {
    auto& internal = const_cast<ULONG_PTR&>(overlapped->Internal);
    return std::atomic_ref<ULONG_PTR>(internal).load(std::memory_order_acquire) != kStatusPending;
}

}  // namespace

IoWorker::IoWorker(FileObject& file) : file_(file), thread_([this] { Loop(); }) {}

IoWorker::~IoWorker() {
    Stop();
}

void IoWorker::Queue(OVERLAPPED* overlapped, const Transfer& transfer,
                     std::shared_ptr<EventObject> event) {
    {
        std::lock_guard lock(mutex_);
        // Once stopping, a new job is finished at once as aborted, so nobody waits on a transfer
        // that would never run.
        if (stopping_) {
            TransferResult aborted;
            aborted.error = ERROR_OPERATION_ABORTED;
            FinishOverlapped(overlapped, aborted, event);
            return;
        }
        queue_.push_back(Job{overlapped, transfer, std::move(event)});
    }
    wake_.notify_one();
}

bool IoWorker::RunNowIfNext(OVERLAPPED* overlapped) {
    std::unique_lock lock(mutex_);
    // Only the front job may be taken, and only while none is running, so transfers of the file
    // still run in queue order.
    if (running_ || queue_.empty() || queue_.front().overlapped != overlapped) return false;
    RunFront(lock);
    bool more = !queue_.empty();
    lock.unlock();
    // The loop may be waiting for running_ to clear, so it is woken to take the remaining jobs.
    if (more) wake_.notify_one();
    return true;
}

void IoWorker::RunFront(std::unique_lock<std::mutex>& lock) {
    Job job = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    // The lock is released during the transfer so Queue and waiters are not blocked; running_
    // keeps Loop and RunNowIfNext from starting a second job meanwhile.
    lock.unlock();
    TransferResult result = file_.Execute(job.transfer);
    FinishOverlapped(job.overlapped, result, job.event);
    lock.lock();
    running_ = false;
    // All waiters are woken, and each checks its own OVERLAPPED's status.
    done_.notify_all();
}

void IoWorker::WaitUntilDone(const OVERLAPPED* overlapped) {
    std::unique_lock lock(mutex_);
    // done_ is notified after every job, and Ended reads the status with acquire order, so the
    // wait ends once this request's status is no longer pending.
    done_.wait(lock, [overlapped] { return Ended(overlapped); });
}

void IoWorker::Loop() {
    const os::ThreadSignalStack signalStack;  // a stack overflow here still gets its dump
    std::unique_lock lock(mutex_);
    for (;;) {
        // The wait sleeps until a stop is asked for or a job is queued and none is running.
        wake_.wait(lock, [this] { return stopping_ || (!running_ && !queue_.empty()); });
        if (stopping_) return;
        RunFront(lock);
    }
}

void IoWorker::Stop() {
    std::deque<Job> abandoned;
    {
        std::unique_lock lock(mutex_);
        // A repeated Stop returns once the thread has already been joined.
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
        abandoned.swap(queue_);
        // A transfer already running finishes; the thread ends after it.
        done_.wait(lock, [this] { return !running_; });
    }
    // The loop is woken so it sees stopping_ and returns.
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    TransferResult aborted;
    aborted.error = ERROR_OPERATION_ABORTED;
    // The abandoned jobs are finished only after the thread is joined and outside the lock, each
    // with ERROR_OPERATION_ABORTED.
    for (Job& job : abandoned)
        FinishOverlapped(job.overlapped, aborted, job.event);
    std::lock_guard lock(mutex_);
    // Waiters in WaitUntilDone whose jobs were abandoned are woken to see their now-ended status.
    done_.notify_all();
}

}  // namespace win32::detail
