// The library a bench program calls: the build DARUZ_BENCH_LIBRARY names (an earlier commit's,
// say), else this tree's (DARUZ_LIBRARY), loaded as a host loads it.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>

#include "daruz/IntfFinanceiro.h"

inline daruz::TGetFinanceiro LoadBenchLibrary() {
  const char* path = std::getenv("DARUZ_BENCH_LIBRARY");
  void* library = dlopen(path != nullptr ? path : DARUZ_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw std::runtime_error(dlerror());
  return reinterpret_cast<daruz::TGetFinanceiro>(dlsym(library, "GetFinanceiro"));
}
