#pragma once
// Upload of a file to the maker's file-box service (FileBoxServiceURL + "/cgi-bin/filebox/send")
// as a multipart form through an internet link.
#include "platform/Types.h"

class TNqInternetLink;

// Posts the form: part "File" (the file's bytes, typed by its extension) and the fields
// "FileName" (the name without folder), "Description", "Att", "ReplyTo" and, when Options is
// not empty, "Options". Returns the service's answer as text. Failures of the transfer pass
// unchanged (TNqInternetLink::Post); a missing file raises EFOpenError.
String UploadToFileBox(const String& FileName, const String& Description, const String& Att,
                       const String& ReplyTo, TNqInternetLink* Link, const String& Options = String());
// UploadToFileBox without options. True when the answer starts with "+" (the last error is then
// emptied); otherwise writes "FileBox Error:" and the answer (control characters escaped) to
// the session log, keeps the answer as the last error and returns false. Failures of the
// transfer pass to the caller.
bool SendToFileBox(const String& FileName, const String& Description, const String& Att,
                   const String& ReplyTo, TNqInternetLink* Link);
// The answer to the last failed upload ("" after a successful one). Safe across threads.
String LastFileBoxError();
