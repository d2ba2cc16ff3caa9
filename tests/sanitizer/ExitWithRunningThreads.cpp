// The leak check at exit, with threads still running that have touched a dlopen'ed module's
// thread-local block, one of them a block that starts 16 bytes past a page boundary: the
// runtime takes the allocator's chunk header in front of such a block for its bounds unless the
// tests' environment turns that tracking off. Passes when the process exits with 0.
//   sanitizer_exit_tests MODULE
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using Touch = void* (*)();
Touch touch = nullptr;
std::atomic<bool> atOffset{false};
std::atomic<int> ready{0};

void* Worker(void*) {
  const auto block = reinterpret_cast<std::uintptr_t>(touch());
  if (block % 4096 == 16) atOffset = true;
  ++ready;
  for (;;) pause();  // still running at exit
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  touch = reinterpret_cast<Touch>(dlsym(module, "TouchThreadLocal"));
  if (touch == nullptr) return 2;
  // New threads until one block lands on the offset (the first new thread usually does).
  for (int started = 0; started < 64 && !atOffset; ++started) {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, Worker, nullptr) != 0) return 2;
    pthread_detach(thread);
    while (ready <= started) sched_yield();
  }
  std::printf("a thread-local block at 16 past a page boundary: %s\n", atOffset ? "yes" : "no");
  std::fflush(stdout);
  std::exit(0);
}
