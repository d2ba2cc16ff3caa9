// The session log: line format, markers, switching, failures and secrets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "FakeClock.h"
#include "framework/system/NqLog.h"
#include "platform/DateTime.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "platform/ui/CommandLine.h"

namespace {

class SessionLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/daruz-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    SetSessionLog(false);
    SetCommandLine(Utf8ToString(dir_ + "/host"), {});
  }
  void TearDown() override {
    SetSessionLog(false);
    ResetCommandLine();
    std::remove((dir_ + "/host.log").c_str());
    rmdir(dir_.c_str());
  }
  std::string LogBytes() const {
    const String path = Utf8ToString(dir_ + "/host.log");
    return FileExists(path) ? ReadFileBytes(path) : std::string();
  }
  std::string dir_;
  FakeClock clock_{EncodeDateTime(2024, 3, 15, 18, 5, 9, 0), 5000};
  ScopedClock scopedClock_{clock_};
};

TEST_F(SessionLogTest, LinesCarryDateTimeAndTheDelayFromThePreviousLine) {
  SetSessionLog(true);
  SetSessionLog(true);  // no second start marker
  clock_.Advance(250);
  WriteLog(u"Atenção");
  clock_.Advance(1000);
  SetSessionLog(false);
  WriteLog(u"not written");
  EXPECT_EQ(LogBytes(),
            "15/03/2024 18:05:09 (0ms): *** Inicio de sessao ***\r\n"
            "15/03/2024 18:05:09 (250ms): Aten\xE7\xE3o\r\n"
            "15/03/2024 18:05:10 (1000ms): *** Termino de sessao ***\r\n");
  struct stat info {};
  ASSERT_EQ(stat((dir_ + "/host.log").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SessionLogTest, ANewSessionStartsAtZeroAndMidnightShowsTheDateAlone) {
  clock_.SetNow(EncodeDate(2024, 3, 16));
  SetSessionLog(true);
  SetSessionLog(false);
  clock_.Advance(5000);
  SetSessionLog(true);
  const std::string bytes = LogBytes();
  EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), "16/03/2024 (0ms): *** Inicio de sessao ***");
  EXPECT_NE(bytes.find("16/03/2024 00:00:05 (0ms): *** Inicio de sessao ***\r\n"), std::string::npos);
}

TEST_F(SessionLogTest, WithoutTheLogNothingIsCreated) {
  WriteLog(u"text");
  EXPECT_FALSE(IsLogEnabled());
  EXPECT_EQ(LogBytes(), "");
  EXPECT_FALSE(FileExists(Utf8ToString(dir_ + "/host.log")));
}

TEST_F(SessionLogTest, AnUnwritableFolderSwitchesTheLogOffWithoutRaising) {
  SetCommandLine(Utf8ToString(dir_ + "/missing/host"), {});
  EXPECT_NO_THROW(SetSessionLog(true));
  EXPECT_FALSE(IsLogEnabled());
  EXPECT_NO_THROW(WriteLog(u"x"));
  EXPECT_NO_THROW(SetSessionLog(false));
}

TEST_F(SessionLogTest, SecretValuesAreMasked) {
  struct Case {
    const char16_t* text;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"Password=masterkey;User_Name=sysdba", u"Password=***;User_Name=sysdba"},
      {u"update USU set USU_SENHA = 'it''s secret', X = 1", u"update USU set USU_SENHA = ***, X = 1"},
      {u"{\"token\":\"abc\\\"d\",\"n\":1}", u"{\"token\":***,\"n\":1}"},
      {u"senha: 1234 ok", u"senha: *** ok"},
      {u"Senha inválida", u"Senha inválida"},
      {u"SENHA=", u"SENHA="},
      {u"NOME=Maria", u"NOME=Maria"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskSecrets(c.text), c.expected) << StringToUtf8(c.text);
  SetSessionLog(true);
  WriteLog(u"connect Password=masterkey");
  EXPECT_EQ(LogBytes().find("masterkey"), std::string::npos);
}

}  // namespace
