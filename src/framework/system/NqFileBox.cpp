/*
 * Posts a file to the file-box service and remembers the last refused answer. UploadToFileBox
 * builds the form and returns the raw answer; SendToFileBox judges it and records the outcome in
 * one string shared by the whole process, so LastFileBoxError may report an upload made by another
 * thread.
 */
#include "framework/system/NqFileBox.h"

#include <mutex>

#include "framework/system/NqInternet.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqOnlineServices.h"
#include "framework/system/NqStrUtils.h"
#include "platform/FileUtils.h"

namespace {

std::mutex errorMutex;
// Hands out a reference to the shared string, so callers must hold errorMutex for as long as they
// use it.
String& LastError() {
  static String error;
  return error;
}

void SetLastError(const String& value) {
  std::lock_guard lock(errorMutex);
  LastError() = value;
}

}  // namespace

// Link must not be null; it is used for the post and stays the caller's.
String UploadToFileBox(const String& FileName, const String& Description, const String& Att,
                       const String& ReplyTo, TNqInternetLink* Link, const String& Options) {
  THttpMultipartForm form;
  form.AddFile(u"File", FileName, GetMIMETypeFromFile(FileName));
  form.AddFormField(u"FileName", ExtractFileName(FileName));
  form.AddFormField(u"Description", Description);
  form.AddFormField(u"Att", Att);
  form.AddFormField(u"ReplyTo", ReplyTo);
  if (!Options.empty()) form.AddFormField(u"Options", Options);
  return Link->Post(FileBoxServiceURL() + u"/cgi-bin/filebox/send", form,
                    u"Enviando arquivo: \"" + FileName + u"\"");
}

bool SendToFileBox(const String& FileName, const String& Description, const String& Att,
                   const String& ReplyTo, TNqInternetLink* Link) {
  // When the upload throws, the last error keeps its earlier value.
  const String answer = UploadToFileBox(FileName, Description, Att, ReplyTo, Link);
  // An empty answer is a failure too, yet leaves the last error empty, so success must be read
  // from the return value.
  if (StartsWith(answer, u"+")) {
    SetLastError(String());
    return true;
  }
  WriteLog(u"FileBox Error:" + EscapeText(answer));
  SetLastError(answer);
  return false;
}

String LastFileBoxError() {
  std::lock_guard lock(errorMutex);
  // The copy is made before the lock is released.
  return LastError();
}
