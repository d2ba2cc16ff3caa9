#pragma once
// The process's peak resident memory, for benchmarks that report it.
#include <sys/resource.h>

#include <fstream>
#include <string>

// Peak resident memory in MiB: VmHWM of /proc/self/status, else getrusage.
inline double PeakRssMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Starts a new peak from the current resident memory; false where the kernel does not allow it
// (the peak is then the process's peak so far).
inline bool ResetPeakRss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return static_cast<bool>(clear.flush());
}
