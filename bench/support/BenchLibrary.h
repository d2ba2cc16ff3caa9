// The library a bench program calls: the build DARUZ_BENCH_LIBRARY names (an earlier commit's,
// say), else this tree's (DARUZ_LIBRARY), loaded as a host loads it; and what its measured calls
// share.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "daruz/IntfFinanceiro.h"

inline daruz::TGetFinanceiro LoadBenchLibrary() {
  const char* path = std::getenv("DARUZ_BENCH_LIBRARY");
  void* library = dlopen(path != nullptr ? path : DARUZ_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw std::runtime_error(dlerror());
  return reinterpret_cast<daruz::TGetFinanceiro>(dlsym(library, "GetFinanceiro"));
}

// Stops the bench when a call measured answered false.
inline void Exige(bool Resposta, const char* Oque) {
  if (!Resposta) throw std::runtime_error(std::string(Oque) + " answered false");
}

// What callgrind collects (--toggle-collect='*Mede*').
template <class Chamada>
[[gnu::noinline]] void Mede(const Chamada& chamada) {
  chamada();
  asm volatile("" ::: "memory");
}
