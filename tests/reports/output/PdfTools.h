#pragma once
// Running the PDF tools of the system (qpdf, poppler's pdfinfo and pdftotext) on a test's file.
#include <stdio.h>
#include <sys/wait.h>

#include <string>

// Output of a command (stdout and stderr); status is its exit code, -1 when it did not run.
inline std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  status = -1;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  const int raw = pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// The value of a "Key: value" line of pdfinfo, blanks trimmed; "" when there is none.
inline std::string InfoField(const std::string& info, const std::string& key) {
  std::size_t at = info.rfind("\n" + key + ":");
  at = at == std::string::npos ? (info.rfind(key + ":", 0) == 0 ? 0 : std::string::npos) : at + 1;
  if (at == std::string::npos) return {};
  std::size_t start = at + key.size() + 1;
  const std::size_t end = info.find('\n', start);
  while (start < end && info[start] == ' ') ++start;
  return info.substr(start, end - start);
}
