/*
 * Gives the whole test process one scratch folder as its TMPDIR, created on first use, and at the
 * end clears the report engine's files, restores the old value and deletes the folder.
 */
#include "TraceFolderTest.h"

#include <stdlib.h>

#include "reports/engine/RpUtils.h"

namespace {

class ScratchTempEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ::setenv("TMPDIR", ScratchTempFolder().c_str(), 1); }
  void TearDown() override {
    DeleteTempFiles();  // the report engine's folder, as at library unload
    if (had_)
      ::setenv("TMPDIR", saved_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::error_code ec;
    std::filesystem::remove_all(ScratchTempFolder(), ec);
  }

 private:
  const char* old_ = std::getenv("TMPDIR");
  bool had_ = old_ != nullptr;
  // A copy is needed, because setenv may invalidate the pointer that getenv returned.
  std::string saved_ = old_ ? old_ : "";
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ScratchTempEnvironment);

}  // namespace

const std::string& ScratchTempFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "daruz-invoices-test-XXXXXX").string();
    // If mkdtemp fails, later file operations run into a path that should not exist, not into the
    // shared temporary folder.
    return ::mkdtemp(pattern.data()) ? pattern + "/" : std::string("/nonexistent/");
  }();
  return folder;
}
