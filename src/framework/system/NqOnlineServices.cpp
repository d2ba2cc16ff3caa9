/*
 * Holds the service addresses and the cipher key in one process-wide struct. The public getters
 * and setters go through Read and Write, which take a pointer to the wanted member and hold the
 * shared mutex while copying it.
 */
#include "framework/system/NqOnlineServices.h"

#include <mutex>

#include "platform/Exceptions.h"

namespace {

const char16_t kDefaultFileBox[] = u"http://filebox.brumel.com.br";
const char16_t kDefaultDravik[] = u"http://dravik.brumel.com.br";
const char16_t kDefaultVyr[] = u"http://vyr.brumel.com.br:8082";
const char16_t kDefaultCipherKey[] = u"3F9A61C7";

struct Settings {
  String fileBox = kDefaultFileBox;
  String dravik = kDefaultDravik;
  String vyr = kDefaultVyr;
  String cipherKey = kDefaultCipherKey;
};

std::mutex mutex;
// Returns a bare reference, so callers must already hold the mutex.
Settings& Current() {
  static Settings settings;
  return settings;
}

String Read(String Settings::*member) {
  std::lock_guard lock(mutex);
  return Current().*member;
}

void Write(String Settings::*member, const String& value) {
  std::lock_guard lock(mutex);
  Current().*member = value;
}

bool IsHexKey(const String& key) {
  if (key.size() != 8) return false;
  for (Char c : key)
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

}  // namespace

String FileBoxServiceURL() { return Read(&Settings::fileBox); }
void SetFileBoxServiceURL(const String& url) { Write(&Settings::fileBox, url); }
String DravikServiceURL() { return Read(&Settings::dravik); }
void SetDravikServiceURL(const String& url) { Write(&Settings::dravik, url); }
String VyrServiceURL() { return Read(&Settings::vyr); }
void SetVyrServiceURL(const String& url) { Write(&Settings::vyr, url); }
String DravikCipherKey() { return Read(&Settings::cipherKey); }

void SetDravikCipherKey(const String& key) {
  // Checked before anything is stored, so a refused key leaves the previous one in force.
  if (!IsHexKey(key)) throw EConvertError(u"Invalid analytics cipher key");
  Write(&Settings::cipherKey, key);
}

void ResetOnlineServiceSettings() {
  // One lock covers the whole struct, so no other thread's write falls between the resets of the
  // individual settings.
  std::lock_guard lock(mutex);
  Current() = Settings();
}
