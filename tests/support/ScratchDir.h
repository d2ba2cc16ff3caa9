#pragma once
// A private folder for one test, removed with everything in it afterwards.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/FileUtils.h"
#include "platform/Types.h"

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "daruz-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The folder, with a trailing '/'.
  String Path() const { return FromSysPath(path_) + u"/"; }
  // A path inside the folder.
  String File(StringView name) const { return Path() + String(name); }

 private:
  std::string path_;
};
