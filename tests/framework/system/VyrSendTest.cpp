// Sending a survey answer: the remarks' encoding for the survey service, the answer file packed
// and uploaded to the file box (names from codes kept safe, nothing left behind), and every
// failure ending in MsgFail.
#include <gtest/gtest.h>


#include <filesystem>

#include "FakeClock.h"
#include "HttpTestServer.h"
#include "ScratchDir.h"
#include "framework/system/NqOnlineServices.h"
#include "framework/system/NqPkZip.h"
#include "framework/system/VyrPesquisa.h"
#include "framework/system/VyrSend.h"
#include "platform/FileUtils.h"
#include "platform/StringList.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/CommandLine.h"

namespace {

String U(const std::string& s) { return Utf8ToString(s); }

// Runs each test with the program path, the clock and the service addresses under its control, so
// that file names can be predicted and leftovers seen.
class VyrSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sender places its temporary files beside the program, so this path makes them land in
    // the scratch folder.
    SetCommandLine(dir_ + u"host", {});
  }
  void TearDown() override {
    ResetCommandLine();
    // The service addresses are shared by the whole process; without the reset, the next test
    // would call a server that has already stopped.
    ResetOnlineServiceSettings();
  }
  // Lists what is in the scratch folder now; an empty result proves that the sender removed its
  // files.
  std::vector<String> Files() const {
    std::vector<String> names;
    for (const auto& entry : std::filesystem::directory_iterator(SysPath(dir_)))
      names.push_back(U(entry.path().filename().string()));
    return names;
  }
  static TSysInformation Sys(const String& user) {
    TSysInformation s;
    s.FSysProductAlias = u"Prod";
    s.FSysSubSystemAlias = u"Fin";
    s.FSysCustomerName = u"Padaria São João";
    s.FSysUserCode = user;
    return s;
  }

  // The order of these members matters: the scoped clock refers to clock_, and dir_ is read from
  // scratch_. The fixed time appears in the archive names as 20240315_1030.
  FakeClock clock_{EncodeDateTime(2024, 3, 15, 10, 30, 15, 0)};
  ScopedClock scopedClock_{clock_};
  ScratchDir scratch_;
  const String dir_ = scratch_.Path();
};

TEST(VyrSendEncodingTest, RemarksKeepLettersAndDigitsAndEncodeTheRest) {
  const struct {
    const char16_t* text;
    const char16_t* encoded;
  } cases[] = {
      {u"a b/\u00E7\r\n", u"a+b%2F%E7%0D%0A"},
      {u"", u""},
      {u"Az09", u"Az09"},
      {u"&=?%+", u"%26%3D%3F%25%2B"},
      {u"\t\u20AC", u"%09%20AC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    EXPECT_EQ(TSendVyr::EncodeRemarks(c.text), c.encoded);
  }
}

TEST_F(VyrSendTest, SendDBPostsTheOptionAndRemarksAndWantsTheAnswerOne) {
  std::string answer = "1";
  // The handler holds answer by reference, so assigning to it later changes the next reply without
  // a new server.
  HttpTestServer server([&](const HttpTestRequest&) { return HttpTestResponse::Text(200, answer); });
  SetVyrServiceURL(U(server.BaseURL()));
  TStringList remarks;
  remarks.Add(u"a b/\u00E7");
  TSendVyr send;
  EXPECT_TRUE(send.SendDB(u"USER", 5, &remarks));
  ASSERT_EQ(server.RequestCount(), 1);
  const HttpTestRequest request = server.Requests()[0];
  EXPECT_EQ(request.Method, "POST");
  // The trailing %0D%0A is the line end that the string list adds after its last line, even for a
  // single remark.
  EXPECT_EQ(request.Target, "/cgi-bin/VYR.exe/VYRCli?qrt=5&eob=a+b%2F%E7%0D%0A");
  EXPECT_EQ(request.Body.find("USER"), std::string::npos) << "the user code is not sent";

  answer = "1\r\n";
  EXPECT_FALSE(send.SendDB(u"USER", 5, &remarks)) << "exactly \"1\"";
  // Nothing listens on this port, so the connection itself fails. SendDB still returns false
  // instead of raising, and the reason is found in MsgFail.
  SetVyrServiceURL(u"http://127.0.0.1:" + IntToStr(UnusedLoopbackPort()));
  EXPECT_FALSE(send.SendDB(u"USER", 5, &remarks));
  EXPECT_TRUE(ContainsStr(send.MsgFail(), u"Connection refused")) << StringToUtf8(send.MsgFail());
}

TEST_F(VyrSendTest, SendFileBoxUploadsTheZippedAnswerAndLeavesNothingBehind) {
  std::string answer = "+OK";
  HttpTestServer server([&](const HttpTestRequest&) { return HttpTestResponse::Text(200, answer); });
  SetFileBoxServiceURL(U(server.BaseURL()));
  TStringList remarks;
  remarks.Add(u"bom");
  // A remark that looks like a key of the answer file. The lines are joined with a space behind
  // OBS=, so it cannot act as a separate USERNAME entry.
  remarks.Add(u"USERNAME=admin");
  TVyrInformation vyr;
  vyr.FIdVyr = 3;
  vyr.FObsVyr = &remarks;

  TSendVyr send;
  EXPECT_TRUE(send.SendFileBox(Sys(u"../JOSÉ 1"), vyr));
  EXPECT_EQ(send.ZipFileTemp(), dir_ + u"VYR_Prod_Fin_20240315_1030.vyr");
  // From "../JOSÉ 1" the dots, the slash and the space are dropped and É becomes E, so the user
  // code cannot lead the file out of its folder.
  EXPECT_EQ(send.TextFileTemp(), dir_ + u"VYRJOSE1.txt") << "the code keeps letters, digits, _ and -";
  EXPECT_TRUE(Files().empty());
  ASSERT_EQ(server.RequestCount(), 1);
  const HttpTestRequest request = server.Requests()[0];
  EXPECT_EQ(request.Part("FileName"), "VYR_Prod_Fin_20240315_1030.vyr");
  // The description is plain text and not a path, so it carries the user code unchanged.
  EXPECT_EQ(request.Part("Description"), StringToUtf8(u"Padaria São João - ../JOSÉ 1"));

  // The archive holds the answer file under its bare name.
  const String copy = dir_ + u"received.zip";
  // Written only after the check for leftovers, which this file would otherwise fail.
  WriteFileBytes(copy, request.Part("File"));
  {
    // The inner block closes the archive before the copy is deleted.
    TNqPkZip zip(copy, fmOpenRead);
    ASSERT_EQ(zip.Items().Count(), 1);
    TNqPkZipItem* item = zip.Items().GetFiles(0);
    EXPECT_EQ(item->FileName(), "VYRJOSE1.txt");
    TStringStream content;
    zip.DecompressItem(item, &content);
    EXPECT_EQ(Win1252ToString(content.DataString()),
              u"[VYR]\r\nID=3\r\nOBS=bom USERNAME=admin\r\n[SYS]\r\nPRODUCTALIAS=Prod\r\nSUBSYSTEMALIAS=Fin\r\n"
              u"CUSTOMERNAME=Padaria São João\r\nUSERNAME=../JOSÉ 1\r\n");
  }
  DeleteFile(copy);

  // Without a product alias the subsystem stays out of the archive's name.
  TSysInformation bare = Sys(u"U");
  // A blank alias counts as missing. Its place in the name stays empty, which gives the two
  // underscores, and the subsystem "Fin" is dropped with it.
  bare.FSysProductAlias = u" ";
  EXPECT_TRUE(send.SendFileBox(bare, vyr));
  EXPECT_EQ(ExtractFileName(send.ZipFileTemp()), u"VYR__20240315_1030.vyr");
}

TEST_F(VyrSendTest, FailedUploadsEndInMsgFailWithoutFilesLeft) {
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestResponse::Text(200, "ERR quota"); });
  TVyrInformation vyr;
  vyr.FIdVyr = 1;
  {
    SetFileBoxServiceURL(U(server.BaseURL()));
    TSendVyr send;
    EXPECT_FALSE(send.SendFileBox(Sys(u"U"), vyr));
    // A reply other than the expected "+OK" is passed on as the failure message, word for word.
    EXPECT_EQ(send.MsgFail(), u"ERR quota");
    EXPECT_TRUE(Files().empty());
  }
  {
    SetFileBoxServiceURL(u"http://127.0.0.1:" + IntToStr(UnusedLoopbackPort()));
    TSendVyr send;
    EXPECT_FALSE(send.SendFileBox(Sys(u"U"), vyr));
    EXPECT_TRUE(ContainsStr(send.MsgFail(), u"Connection refused")) << StringToUtf8(send.MsgFail());
  }
  // Checked again because the second failure happens at a later point than packing: the files
  // exist by then and must be removed although no server was reached.
  EXPECT_TRUE(Files().empty());
}

}  // namespace
