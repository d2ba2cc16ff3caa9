#pragma once
// Keeps a test that waits on a peer from hanging: when the watchdog still lives `bound` after
// its making, `expire` runs once on the watchdog's own thread (e.g. stopping a dripping peer, so
// the call waiting on it returns) and Expired() turns true. The test then fails on Expired()
// instead of waiting for the peer.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class Watchdog {
 public:
  Watchdog(std::chrono::milliseconds bound, std::function<void()> expire)
      : thread_([this, bound, expire = std::move(expire)] {
          std::unique_lock lock(mutex_);
          if (released_.wait_for(lock, bound, [this] { return done_; })) return;
          expired_ = true;
          lock.unlock();
          expire();
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    released_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  bool Expired() const { return expired_; }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool done_ = false;
  std::atomic<bool> expired_{false};
  std::thread thread_;  // last: starts once the rest is made
};
