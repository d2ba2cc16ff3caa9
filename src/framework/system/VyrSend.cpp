/*
 * Delivers a survey answer by one of two routes. SendFileBox copies its arguments into members,
 * has PackAnswer write them to a text file and zip it, uploads the zip and deletes both files.
 * SendDB skips the files and posts the option number and remarks straight to a web service.
 * Exceptions caught on either route become a false result with the message in FMsgFail.
 */
#include "framework/system/VyrSend.h"

#include "framework/system/NqFileBox.h"
#include "framework/system/NqHttpClient.h"
#include "framework/system/NqInternet.h"
#include "framework/system/NqOnlineServices.h"
#include "framework/system/NqPkZip.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqSystem.h"
#include "platform/DateTime.h"
#include "platform/FileUtils.h"
#include "platform/StringList.h"
#include "platform/Streams.h"
#include "platform/Strings.h"

namespace {

// A value on one line of the answer file: every run of line breaks becomes one blank.
String OneLineValue(StringView value) {
  // A line break inside a value would start a new line in the answer file and could pass for
  // another key. "a\r\n\r\nb" becomes "a b", and the blank left by a final break is trimmed.
  String result;
  bool inBreak = false;
  for (Char c : value) {
    if (c == u'\r' || c == u'\n') {
      if (!inBreak) result += u' ';
      inBreak = true;
    } else {
      result += c;
      inBreak = false;
    }
  }
  return TrimRight(result);
}

}  // namespace

TSendVyr::TSendVyr() : FIdHTTP(std::make_unique<THttpClient>()) {}

TSendVyr::~TSendVyr() = default;

// Makes the remarks fit for a query string: "a b!" becomes "a+b%21".
String TSendVyr::EncodeRemarks(StringView Text) {
  String result;
  for (Char c : Text) {
    if (c == u' ') result += u'+';
    else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) result += c;
    else result += u"%" + IntToHex(static_cast<int>(c), 2);
  }
  return result;
}

bool TSendVyr::PackAnswer() {
  try {
    const TSysInformation& s = FSysInformation;
    const String folder = HostProgramFolder();
    // The path is stored before anything is written, so SendFileBox can delete the file even when
    // a later step throws.
    FTextFileTemp = folder + u"VYR" + FileNamePartText(s.FSysUserCode) + u".txt";
    const String obs = FVyrInfomation.FObsVyr ? FVyrInfomation.FObsVyr->Text() : String();
    const String text = u"[VYR]\r\nID=" + IntToStr(FVyrInfomation.FIdVyr) + u"\r\nOBS=" + OneLineValue(obs) +
                        u"\r\n[SYS]\r\nPRODUCTALIAS=" + OneLineValue(s.FSysProductAlias) +
                        u"\r\nSUBSYSTEMALIAS=" + OneLineValue(s.FSysSubSystemAlias) +
                        u"\r\nCUSTOMERNAME=" + OneLineValue(s.FSysCustomerName) +
                        u"\r\nUSERNAME=" + OneLineValue(s.FSysUserCode) + u"\r\n";
    WriteFileBytes(FTextFileTemp, StringToWin1252(text));

    String name = u"VYR_" + FileNamePartText(s.FSysProductAlias);
    if (!Trim(s.FSysProductAlias).empty()) name += u"_" + FileNamePartText(s.FSysSubSystemAlias);
    FZipFileTemp = folder + name + u"_" + FormatDateTime(u"yyyymmdd_hhnn", Now()) + u".vyr";
    {
      TNqPkZip zip(FZipFileTemp, fmCreate);
      zip.AddFile(FTextFileTemp, folder);
    }  // written when closed
    return true;
  } catch (const std::exception& e) {
    FMsgFail = ExceptionMessage(e);
    return false;
  }
}

bool TSendVyr::SendFileBox(const TSysInformation& SysInformation, const TVyrInformation& VyrInfomation) {
  FSysInformation = SysInformation;
  FVyrInfomation = VyrInfomation;
  // Forgets the paths of an earlier call, so the deletes below concern this call's files alone if
  // packing fails early.
  FTextFileTemp.clear();
  FZipFileTemp.clear();
  bool sent = false;
  if (PackAnswer()) {
    try {
      TNqInternetLink link(nullptr);
      link.SetProxyServer(String());
      link.SetUserName(String());
      link.SetProxyPort(0);
      link.SetDefaultPort(80);
      link.SetTimeOut(100000);
      sent = SendToFileBox(FZipFileTemp, FSysInformation.FSysCustomerName + u" - " + FSysInformation.FSysUserCode,
                           String(), String(), &link);
      // A refused upload returns false without throwing, so its reason is fetched here.
      if (!sent) FMsgFail = LastFileBoxError();
    } catch (const std::exception& e) {
      FMsgFail = ExceptionMessage(e);
    }
  }
  // Reached after success and failure alike, since exceptions are caught above; an empty path
  // means packing stopped before naming that file.
  if (!FTextFileTemp.empty()) DeleteFile(FTextFileTemp);
  if (!FZipFileTemp.empty()) DeleteFile(FZipFileTemp);
  return sent;
}

bool TSendVyr::SendDB(const String&, int IdVyr, TStrings* ObsVyr) {
  try {
    const String url = VyrServiceURL() + u"/cgi-bin/VYR.exe/VYRCli?" + u"qrt=" + IntToStr(IdVyr) + u"&" + u"eob=" +
                       EncodeRemarks(ObsVyr ? ObsVyr->Text() : String());
    // The form stays without fields because the values travel in the URL.
    THttpMultipartForm empty;
    TStringStream answer;
    FIdHTTP->Post(url, empty, answer);
    // Success is a reply of exactly "1"; even an added line break makes it false.
    return Win1252ToString(answer.DataString()) == u"1";
  } catch (const std::exception& e) {
    FMsgFail = ExceptionMessage(e);
    return false;
  }
}
