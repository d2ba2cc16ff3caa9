#pragma once
// Thread identity, worker threads and the hand-over of calls to the main thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// A number naming the calling thread, unique for the life of the process: unlike a thread id,
// never given again to a thread started after this one ends. The first call on a thread
// draws it. Never 0.
std::uint64_t CurrentThreadSerial() noexcept;

// Synchronize runs a call on the main thread while the calling thread waits. The main thread
// runs waiting calls when its message loop turns (TApplication::ProcessMessage runs them
// before retrieving a message), and while it waits for a worker thread to end
// (TThread::WaitFor), so a worker waiting in Synchronize never deadlocks a main thread that is
// ending it.

// The main thread: the thread that loaded the library (ran its static initialisation).
std::thread::id MainThreadID();
bool IsMainThread();

// Runs proc on the main thread and waits until it has run; on the main thread it runs at once.
// An exception of proc is raised again in the calling thread. Safe from any thread.
void Synchronize(const std::function<void()>& proc);
// Runs every call waiting for the main thread; true when one ran. Main thread only (elsewhere
// it does nothing and answers false).
bool CheckSynchronize();

// A thread object: Execute runs on its own thread after Start. Terminate only sets a flag that
// Execute is expected to poll. A descendant stops its thread in its own destructor
// (TerminateAndWait), before its members go; the base destructor only joins what is left.
class TThread {
 public:
  TThread();
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Starts the thread once; later calls do nothing.
  void Start();
  bool Started() const { return thread_.joinable() || finished_; }
  // Asks Execute to end and wakes a SleepUnlessTerminated.
  void Terminate();
  bool Terminated() const { return terminated_.load(); }
  // Waits until Execute has returned; on the main thread it runs waiting Synchronize calls
  // meanwhile. Nothing when the thread never started or was already waited for.
  void WaitFor();
  void TerminateAndWait() {
    Terminate();
    WaitFor();
  }
  // True once Execute has returned.
  bool Finished() const { return finished_.load(); }

 protected:
  // The thread's work; an exception that leaves it is dropped (the thread simply ends).
  virtual void Execute() = 0;
  // Sleeps for the interval or until Terminate; false when terminated.
  bool SleepUnlessTerminated(std::chrono::milliseconds interval);

 private:
  void Run();

  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
};
