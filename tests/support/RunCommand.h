#pragma once
// Output of a shell command (the PDF and barcode tools the slip tests check with).
#include <stdio.h>

#include <string>

// The command's standard output; status is pclose's status, -1 when the command could not run.
inline std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  status = -1;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  status = pclose(pipe);
  return out;
}
