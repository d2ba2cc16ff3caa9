#pragma once
// Sending one survey answer: as a small text file packed in a ZIP archive and uploaded to the
// file box, or as a direct request to the survey service (VyrServiceURL +
// "/cgi-bin/VYR.exe/VYRCli?"). Sending never raises: a failure ends in MsgFail.
#include <memory>

#include "framework/system/VyrPesquisa.h"
#include "platform/Object.h"

class THttpClient;

class TSendVyr : public TObject {
 public:
  DARUZ_CLASS_NAME(TSendVyr)
  TSendVyr();
  ~TSendVyr() override;

  // The message of the last failure (the service's answer for a refused upload).
  const String& MsgFail() const { return FMsgFail; }

  // Writes the answer file ("VYR" + user code + ".txt" in the host program's folder), packs it
  // into the answer archive ("VYR_<product>[_<subsystem>]_<yyyymmdd_hhnn>.vyr" there) and sends
  // the archive to the file box with the description "<customer> - <user code>". Codes in file
  // names keep only letters, digits, "_" and "-"; each value is written on its own line. True
  // when the file box accepted it. Both files are deleted whatever the outcome.
  bool SendFileBox(const TSysInformation& SysInformation, const TVyrInformation& VyrInfomation);
  // Posts "qrt=<IdVyr>&eob=<encoded remarks>" to the survey service with an empty form body;
  // true when the answer is exactly "1". The user code is not sent. The call ends within the
  // client's limits (IdHTTP): by default 5 s each wait, three times that in all.
  bool SendDB(const String& aUserCode, int IdVyr, TStrings* ObsVyr);
  // The HTTP client SendDB posts with (owned); its limits may be set before sending.
  THttpClient& IdHTTP() { return *FIdHTTP; }

  // The remarks as SendDB sends them: a blank as "+", A-Z, a-z and 0-9 as they are, every
  // other character as "%" and its code in upper-case hexadecimal (at least two digits).
  static String EncodeRemarks(StringView Text);
  // The answer file and archive of the last SendFileBox (gone once it returned).
  const String& TextFileTemp() const { return FTextFileTemp; }
  const String& ZipFileTemp() const { return FZipFileTemp; }

 private:
  // Writes the answer file and the archive; false (with MsgFail) when either failed.
  bool PackAnswer();

  std::unique_ptr<THttpClient> FIdHTTP;
  String FMsgFail;
  String FTextFileTemp;
  String FZipFileTemp;
  TSysInformation FSysInformation;
  TVyrInformation FVyrInfomation;
};
