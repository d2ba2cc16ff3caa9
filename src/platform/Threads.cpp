/*
 * Passes calls from worker threads to the main thread and runs the worker threads themselves.
 * Synchronize queues a pointer to a call on its own stack and sleeps; CheckSynchronize, on the
 * main thread, takes the queue, runs the calls and wakes the callers. syncMutex guards the queue
 * and the result fields of each call. WaitFor keeps serving that queue while the main thread waits
 * for a worker to end.
 */
#include "platform/Threads.h"

#include <atomic>
#include <exception>
#include <vector>

namespace {
std::atomic<std::uint64_t> lastSerial{0};
}  // namespace

std::uint64_t CurrentThreadSerial() noexcept {
  // Incremented before use, so the first serial is 1.
  thread_local const std::uint64_t serial = ++lastSerial;
  return serial;
}

namespace {

// Static initialisation runs on the thread that loads the library.
const std::thread::id loadingThread = std::this_thread::get_id();

struct PendingCall {
  const std::function<void()>* proc;
  std::exception_ptr error;
  bool done = false;
};

std::mutex syncMutex;
std::condition_variable syncDone;     // a waiting call has run
std::condition_variable syncArrived;  // a call is waiting (wakes a main thread in WaitFor)
std::vector<PendingCall*>& SyncQueue() {
  static std::vector<PendingCall*> queue;
  return queue;
}

}  // namespace

std::thread::id MainThreadID() { return loadingThread; }

bool IsMainThread() { return std::this_thread::get_id() == loadingThread; }

void Synchronize(const std::function<void()>& proc) {
  if (IsMainThread()) {
    proc();
    return;
  }
  PendingCall call{&proc, nullptr, false};
  {
    std::lock_guard lock(syncMutex);
    SyncQueue().push_back(&call);
  }
  syncArrived.notify_all();
  std::unique_lock lock(syncMutex);
  // The queue points at this stack frame, so the function must not return before done is set.
  syncDone.wait(lock, [&call] { return call.done; });
  if (call.error) std::rethrow_exception(call.error);
}

bool CheckSynchronize() {
  if (!IsMainThread()) return false;
  std::vector<PendingCall*> calls;
  {
    std::lock_guard lock(syncMutex);
    // Taking the whole queue lets the calls run without the lock. Calls queued meanwhile wait for
    // the next round.
    calls.swap(SyncQueue());
  }
  for (PendingCall* call : calls) {
    std::exception_ptr error;
    try {
      (*call->proc)();
    } catch (...) {
      error = std::current_exception();  // handed to the waiting thread
    }
    std::lock_guard lock(syncMutex);
    call->error = error;
    // Once done is set and the lock released, the waiting thread may destroy the call, so it is
    // not touched again.
    call->done = true;
  }
  if (!calls.empty()) syncDone.notify_all();
  return !calls.empty();
}

// ---------------------------------------------------------------- TThread

TThread::TThread() = default;

TThread::~TThread() {
  Terminate();
  if (thread_.joinable()) thread_.join();
}

void TThread::Start() {
  if (Started()) return;
  thread_ = std::thread([this] { Run(); });
}

void TThread::Run() {
  try {
    Execute();
  } catch (...) {
    // A thread has nobody to report to; Execute handles what it wants reported.
  }
  finished_ = true;
  // Locking after finished_ is set means a waiter either sees the flag or is already asleep when
  // notified.
  std::lock_guard lock(syncMutex);
  syncArrived.notify_all();
}

void TThread::Terminate() {
  {
    // Without the lock, a sleeper could test the flag, miss the notification and sleep out its
    // interval.
    std::lock_guard lock(mutex_);
    terminated_ = true;
  }
  wake_.notify_all();
}

void TThread::WaitFor() {
  if (!thread_.joinable()) return;
  if (IsMainThread()) {
    while (!finished_) {
      CheckSynchronize();
      std::unique_lock lock(syncMutex);
      syncArrived.wait_for(lock, std::chrono::milliseconds(10),
                           [this] { return finished_.load() || !SyncQueue().empty(); });
    }
  }
  thread_.join();
}

bool TThread::SleepUnlessTerminated(std::chrono::milliseconds interval) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, interval, [this] { return terminated_.load(); });
  return !terminated_;
}
