#pragma once
// The host program's command line and path. By default they come from the process
// (/proc/self/cmdline and /proc/self/exe); a host or a test may give them instead.
#include <vector>

#include "platform/Types.h"

// Parameters after the program, as written.
int ParamCount();
// 0 is the host program's full path; 1..ParamCount() the parameters; "" out of range.
String ParamStr(int index);
// The host program's full path (ParamStr(0)).
String HostProgramPath();

// Replaces the command line: the program's full path and its parameters.
void SetCommandLine(const String& programPath, const std::vector<String>& params);
// Goes back to the process's own command line.
void ResetCommandLine();
