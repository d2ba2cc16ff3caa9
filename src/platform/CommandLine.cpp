/*
 * Answers queries for the program path and parameters from a stored override when one is set,
 * otherwise from /proc. Nothing read from the process is kept, so each query without an override
 * reads it again. The mutex guards the override, and callers work on their own copy.
 */
#include "platform/CommandLine.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "platform/FileUtils.h"

namespace {

struct CommandLine {
  String program;
  std::vector<String> params;
};

std::mutex mutex;
std::optional<CommandLine>& Given() {
  static std::optional<CommandLine> given;
  return given;
}

// The process's own command line: arguments from /proc/self/cmdline (NUL-separated), the
// program's path from /proc/self/exe (the first argument when that cannot be read).
CommandLine ReadProcessCommandLine() {
  CommandLine line;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<String> args;
  std::size_t start = 0;
  // For "ab\0c\0", the NUL at 2 yields "ab" and sets start to 3; the one at 4 yields "c" and sets
  // start to 5, the size, so no tail is left.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\0') {
      args.push_back(Utf8ToString(std::string_view(raw).substr(start, i - start)));
      start = i + 1;
    }
  }
  if (start < raw.size()) args.push_back(Utf8ToString(std::string_view(raw).substr(start)));
  // readlink writes no terminating NUL, so the length comes from n.
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) line.program = FromSysPath(std::string_view(buffer, static_cast<std::size_t>(n)));
  else if (!args.empty()) line.program = ExpandFileName(args.front());
  if (!args.empty()) line.params.assign(args.begin() + 1, args.end());
  return line;
}

CommandLine Current() {
  {
    std::lock_guard lock(mutex);
    if (Given()) return *Given();
  }
  return ReadProcessCommandLine();
}

}  // namespace

int ParamCount() { return static_cast<int>(Current().params.size()); }

String ParamStr(int index) {
  // One copy serves both the range check and the lookup, so a concurrent SetCommandLine cannot
  // come between them.
  CommandLine line = Current();
  if (index == 0) return line.program;
  if (index < 0 || index > static_cast<int>(line.params.size())) return String();
  return line.params[static_cast<std::size_t>(index - 1)];
}

String HostProgramPath() { return ParamStr(0); }

void SetCommandLine(const String& programPath, const std::vector<String>& params) {
  std::lock_guard lock(mutex);
  Given() = CommandLine{programPath, params};
}

void ResetCommandLine() {
  std::lock_guard lock(mutex);
  Given().reset();
}
