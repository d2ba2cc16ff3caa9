#pragma once
// Fixture: the Brazilian format settings and TMPDIR pointing at a scratch folder for one test,
// so the invoice printouts' trace files land there; both restored afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "BrazilianFormats.h"
#include "ScratchDir.h"

class TraceFolderTest : public BrazilianFormatsTest {
 protected:
  void SetUp() override {
    BrazilianFormatsTest::SetUp();
    if (const char* old = std::getenv("TMPDIR")) {
      savedTmp_ = old;
      hadTmp_ = true;
    }
    ::setenv("TMPDIR", StringToUtf8(scratch_.Path()).c_str(), 1);
  }
  void TearDown() override {
    if (hadTmp_)
      ::setenv("TMPDIR", savedTmp_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    BrazilianFormatsTest::TearDown();
  }
  // The user's trace folder under the scratch folder, without a trailing separator.
  std::string Folder() const { return StringToUtf8(scratch_.Path()) + "daruz-invoices-" + std::to_string(::geteuid()); }
  // The file's bytes; "" when it does not exist.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The trace file of that day (yyyymmdd).
  std::string Trace(const std::string& day) const { return Read(Folder() + "/DACTE-" + day + ".log"); }

  ScratchDir scratch_;

 private:
  std::string savedTmp_;
  bool hadTmp_ = false;
};
