/*
 * Sets up a host program path in a temporary folder, switches its session log on and reads the log
 * file back as text or as lines. The constructor's steps depend on each other, and the destructor
 * undoes them in reverse.
 */
#include "SessionLogCapture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "framework/system/NqLog.h"
#include "framework/system/NqVCLUtils.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "platform/TextEncoding.h"
#include "platform/CommandLine.h"
#include "platform/ui/Presenter.h"

SessionLogCapture::SessionLogCapture() {
  char pattern[] = "/tmp/daruz-connlog-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw Exception(u"mkdtemp failed");
  dir_ = pattern;
  // Must come before InitializeVCLUtils, which goes by the "/log" switch.
  SetCommandLine(Utf8ToString(dir_ + "/host"), {u"/log"});
  InitializeVCLUtils();
  SetPresenterLog([](const String& line) { WriteLog(line); });
}

SessionLogCapture::~SessionLogCapture() {
  SetPresenterLog({});
  FinalizeVCLUtils();
  ResetCommandLine();
  std::remove((dir_ + "/host.log").c_str());
  // rmdir removes only an empty folder, so the log file has to go first.
  rmdir(dir_.c_str());
}

String SessionLogCapture::Text() const {
  const String path = Utf8ToString(dir_ + "/host.log");
  if (!FileExists(path)) return String();
  return DecodeText(ReadFileBytes(path), TTextEncoding::Ansi);
}

std::vector<String> SessionLogCapture::Lines() const {
  std::vector<String> lines;
  String text = Text();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(u"\r\n", start);
    if (end == String::npos) end = text.size();
    String line = text.substr(start, end - start);
    std::size_t mark = line.find(u"ms): ");
    lines.push_back(mark == String::npos ? line : line.substr(mark + 5));
    // Skips the two characters of the line break. After a last line without one, start passes the
    // end and the loop stops; a closing line break adds no empty line.
    start = end + 2;
  }
  return lines;
}

