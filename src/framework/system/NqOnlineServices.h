#pragma once
// Where the maker's online services are and the key of the analytics' statistics files:
// process-wide settings with defaults, read by the file box, the usage analytics and the
// satisfaction survey. Safe across threads.
#include "platform/Types.h"

// Base address ("http://host[:port]") of each service; the clients append their paths.
// Defaults: "http://filebox.brumel.com.br", "http://dravik.brumel.com.br",
// "http://vyr.brumel.com.br:8082".
String FileBoxServiceURL();
void SetFileBoxServiceURL(const String& url);
String DravikServiceURL();
void SetDravikServiceURL(const String& url);
String VyrServiceURL();
void SetVyrServiceURL(const String& url);

// The Blowfish key of the statistics files: 8 hexadecimal digits, used as their 8 bytes of
// text. Setting anything else raises EConvertError "Invalid analytics cipher key" (the key
// itself is never put into a message). Default "3F9A61C7".
String DravikCipherKey();
void SetDravikCipherKey(const String& key);
// Back to the defaults above.
void ResetOnlineServiceSettings();
