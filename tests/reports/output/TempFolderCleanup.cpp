// The engine's private temporary folder goes away with the test process, as at library unload.
#include <gtest/gtest.h>

#include "reports/engine/RpUtils.h"

namespace {

class TempFolderCleanup : public ::testing::Environment {
 public:
  void TearDown() override { DeleteTempFiles(); }
};

[[maybe_unused]] const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new TempFolderCleanup);

}  // namespace
