#pragma once
// The session log of a host program started with "/log", for tests. Kept apart from the
// data headers: it includes the window utilities.
#include <string>
#include <vector>

#include "platform/Types.h"

// A host program in a private folder started with "/log": InitializeVCLUtils switches the
// session log on and the default dialog presenter writes to it; the destructor switches both
// off and removes the folder.
class SessionLogCapture {
 public:
  SessionLogCapture();
  ~SessionLogCapture();
  // The lines written so far, without their time stamps (the text after "ms): ").
  std::vector<String> Lines() const;
  // The whole file decoded from Windows-1252.
  String Text() const;

 private:
  std::string dir_;
};

