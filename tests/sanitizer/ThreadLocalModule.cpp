// A module with a small thread-local block, loaded with dlopen: the C library allocates each
// thread's block with malloc when the thread first touches it.
thread_local char block[40];

extern "C" __attribute__((visibility("default"))) void* TouchThreadLocal() {
  block[0] = 1;
  return block;
}
