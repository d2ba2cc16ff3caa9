#pragma once
// Fixture: the Brazilian format settings, and an empty trace folder of the invoice printouts.
// TMPDIR points at one scratch folder for the whole test process (TraceFolderTest.cpp), as the
// report engine keeps its own temporary folder under the first TMPDIR it sees; each test
// starts without the user's trace folder there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "BrazilianFormats.h"

// The process's scratch TMPDIR, with a trailing separator.
const std::string& ScratchTempFolder();

class TraceFolderTest : public BrazilianFormatsTest {
 protected:
  void SetUp() override {
    BrazilianFormatsTest::SetUp();
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
  }
  // The user's trace folder, without a trailing separator.
  static std::string Folder() { return ScratchTempFolder() + "daruz-invoices-" + std::to_string(::geteuid()); }
  // A path in the scratch folder for the test's own files.
  static std::string Scratch(const std::string& name) { return ScratchTempFolder() + name; }
  // The file's bytes; "" when it does not exist.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The trace file of that day (yyyymmdd).
  static std::string Trace(const std::string& day) { return Read(Folder() + "/DACTE-" + day + ".log"); }
};
