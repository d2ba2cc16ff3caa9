/*
 * Checks the version comparison by swapping in a message handler that collects the text, then
 * reading the version globals each call leaves behind.
 */
#include "framework/system/NqTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct MessageCapture {
  std::vector<String> messages;
  MessageCapture() {
    // The handler captures this object's address, so the destructor has to clear it before the
    // object is gone.
    NqLibMessageProc = [this](const String& m, int help) {
      EXPECT_EQ(help, 0);
      messages.push_back(m);
    };
  }
  ~MessageCapture() { NqLibMessageProc = nullptr; }
};

}  // namespace

TEST(CheckNqLibVersion, MatchingVersionIsSilentAndRecorded) {
  MessageCapture capture;
  CheckNqLibVersion(5, 210, u"V");
  EXPECT_TRUE(capture.messages.empty());
  EXPECT_EQ(NqLibVersionMajor, 5);
  EXPECT_EQ(NqLibVersionMinor, 210);
  EXPECT_EQ(NqLibVersionRelease, u"V");
}

TEST(CheckNqLibVersion, MismatchBuildsTheMessageAndStillRecords) {
  MessageCapture capture;
  CheckNqLibVersion(5, 210, u"v");  // the release comparison is case-sensitive
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0],
            u"Este sistema não é compatível com a versão atual da NqLib.\r\r"
            u"Versão atual 5.210 (V)s\rVersão do sistema 5.210 (v)");
  EXPECT_EQ(NqLibVersionRelease, u"v");
  CheckNqLibVersion(4, 1, u"V");
  ASSERT_EQ(capture.messages.size(), 2u);
  EXPECT_EQ(NqLibVersionMajor, 4);
  EXPECT_EQ(NqLibVersionMinor, 1);
  // The recorded version is process-wide, so the matching one goes back for whatever runs next.
  CheckNqLibVersion(5, 210, u"V");
}
