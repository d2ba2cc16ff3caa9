/*
 * Keeps an ini file in memory as a list of section names, each owning a list of its lines, and
 * converts typed values to and from that text. The typed readers and writers go through the
 * virtual string calls, so a subclass supplies only storage and file access. Loading parses the
 * file into the section lists; later changes stay in memory until UpdateFile writes the whole
 * content out. Destruction saves nothing, so changes not written by then are lost.
 */
#include "platform/IniFiles.h"

#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

// ---- TCustomIniFile: typed values over ReadString/WriteString

int TCustomIniFile::ReadInteger(StringView section, StringView ident, int def) const {
  String s = ReadString(section, ident, u"");
  // Swaps the C prefix for the "$" one: "0x1F" becomes "$1F". The size check leaves a bare "0x" as
  // it is.
  if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) s = u"$" + s.substr(2);
  return StrToIntDef(s, def);
}

void TCustomIniFile::WriteInteger(StringView section, StringView ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(StringView section, StringView ident, bool def) const {
  // The default travels as 1 or 0, so text that is no integer, "true" included, gives def.
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(StringView section, StringView ident, bool value) {
  WriteString(section, ident, value ? u"1" : u"0");
}

double TCustomIniFile::ReadFloat(StringView section, StringView ident, double def) const {
  String s = ReadString(section, ident, u"");
  double value = def;
  // A missing key and an empty value both give def, and value counts only after a successful
  // parse.
  return !s.empty() && TryStrToFloat(s, value) ? value : def;
}

void TCustomIniFile::WriteFloat(StringView section, StringView ident, double value) {
  // The text carries the current decimal separator: "1,5" written under ',' reads back as def once
  // the separator is '.'.
  WriteString(section, ident, FloatToStr(value));
}

TDateTime TCustomIniFile::ReadDate(StringView section, StringView ident, TDateTime def) const {
  String s = ReadString(section, ident, u"");
  TDateTime value = def;
  return !s.empty() && TryStrToDate(s, value) ? value : def;
}

void TCustomIniFile::WriteDate(StringView section, StringView ident, TDateTime value) {
  WriteString(section, ident, DateToStr(value));
}

TDateTime TCustomIniFile::ReadDateTime(StringView section, StringView ident, TDateTime def) const {
  String s = ReadString(section, ident, u"");
  TDateTime value = def;
  return !s.empty() && TryStrToDateTime(s, value) ? value : def;
}

void TCustomIniFile::WriteDateTime(StringView section, StringView ident, TDateTime value) {
  WriteString(section, ident, DateTimeToStr(value));
}

TDateTime TCustomIniFile::ReadTime(StringView section, StringView ident, TDateTime def) const {
  String s = ReadString(section, ident, u"");
  TDateTime value = def;
  return !s.empty() && TryStrToTime(s, value) ? value : def;
}

void TCustomIniFile::WriteTime(StringView section, StringView ident, TDateTime value) {
  WriteString(section, ident, TimeToStr(value));
}

bool TCustomIniFile::SectionExists(StringView section) const {
  TStringList keys;
  ReadSection(section, &keys);
  // In TMemIniFile a section holding only lines without '=' counts as absent.
  return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(StringView section, StringView ident) const {
  TStringList keys;
  ReadSection(section, &keys);
  return keys.IndexOf(ident) >= 0;
}

// ---- TMemIniFile

TMemIniFile::TMemIniFile(StringView fileName, TTextEncoding encoding) : TCustomIniFile(fileName), encoding_(encoding) {
  LoadValues();
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::LoadValues() {
  // Clearing first means an empty name or a missing file leaves an empty ini, not the old
  // contents.
  Clear();
  if (fileName_.empty() || !FileExists(fileName_)) return;
  TStringList lines;
  lines.LoadFromFile(fileName_, encoding_);
  // Written back in the encoding found (a file with a UTF-8 mark stays UTF-8).
  if (encoding_ == TTextEncoding::Default) encoding_ = lines.Encoding();
  SetStrings(&lines);
}

TStringList* TMemIniFile::FindSection(StringView section) const {
  int i = sections_.IndexOf(section);
  // The cast holds because AddSection is the one place that attaches objects to sections_. The
  // list stays owned there, so the pointer dies with EraseSection or Clear.
  return i < 0 ? nullptr : static_cast<TStringList*>(sections_.Objects(i));
}

TStringList* TMemIniFile::AddSection(StringView section) {
  if (TStringList* found = FindSection(section)) return found;
  auto* lines = new TStringList;
  // A new section takes the current case rule, so its key lookups agree with those of older
  // sections.
  lines->SetCaseSensitive(caseSensitive_);
  sections_.AddObject(String(section), lines);
  return lines;
}

String TMemIniFile::ReadString(StringView section, StringView ident, StringView def) const {
  if (TStringList* lines = FindSection(section)) {
    int i = lines->IndexOfName(ident);
    // A key that exists with an empty value gives the empty text; def is for a missing section or
    // key.
    if (i >= 0) return lines->ValueFromIndex(i);
  }
  return String(def);
}

void TMemIniFile::WriteString(StringView section, StringView ident, StringView value) {
  TStringList* lines = AddSection(section);
  // The text is stored as given, but loading trims it: a value " x " comes back as "x" after a
  // save and reload.
  String line = String(ident) + u"=" + String(value);
  int i = lines->IndexOfName(ident);
  if (i >= 0)
    lines->Put(i, line);
  else
    lines->Add(line);
}

void TMemIniFile::ReadSection(StringView section, TStrings* strings) const {
  strings->BeginUpdate();
  try {
    strings->Clear();
    if (TStringList* lines = FindSection(section))
      for (int i = 0; i < lines->Count(); ++i) {
        const String& line = lines->At(i);
        // Splits at the first '=', so "a=b=c" gives the key "a". A line without '=' is no key and
        // is passed over.
        std::size_t p = line.find(u'=');
        if (p != String::npos) strings->Add(line.substr(0, p));
      }
  } catch (...) {
    // Keeps BeginUpdate and EndUpdate paired when an add throws.
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* strings) const {
  strings->BeginUpdate();
  try {
    strings->Clear();
    for (int i = 0; i < sections_.Count(); ++i) strings->Add(sections_.At(i));
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void TMemIniFile::ReadSectionValues(StringView section, TStrings* strings) const {
  strings->BeginUpdate();
  try {
    strings->Clear();
    if (TStringList* lines = FindSection(section))
      for (int i = 0; i < lines->Count(); ++i) strings->Add(lines->At(i));
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void TMemIniFile::EraseSection(StringView section) {
  int i = sections_.IndexOf(section);
  // The owned list of lines goes with its section name.
  if (i >= 0) sections_.Delete(i);
}

void TMemIniFile::DeleteKey(StringView section, StringView ident) {
  if (TStringList* lines = FindSection(section)) {
    int i = lines->IndexOfName(ident);
    // Removes the first match only. Loading keeps repeated keys, so a later line of that name
    // becomes the one ReadString finds.
    if (i >= 0) lines->Delete(i);
  }
}

void TMemIniFile::UpdateFile() {
  TStringList list;
  GetStrings(&list);
  // An encoding still Default here, as when no file was read, is written as Ansi.
  list.SaveToFile(fileName_, encoding_ == TTextEncoding::Default ? TTextEncoding::Ansi : encoding_);
}

void TMemIniFile::Clear() { sections_.Clear(); }

void TMemIniFile::GetStrings(TStrings* list) const {
  // Appends to list without clearing it, unlike the Read methods.
  list->BeginUpdate();
  try {
    for (int i = 0; i < sections_.Count(); ++i) {
      list->Add(u"[" + sections_.At(i) + u"]");
      auto* lines = static_cast<TStringList*>(sections_.Objects(i));
      for (int j = 0; j < lines->Count(); ++j) list->Add(lines->At(j));
      // The parser skips blank lines, so these separators do not pile up over repeated saves.
      list->Add(String());
    }
  } catch (...) {
    list->EndUpdate();
    throw;
  }
  list->EndUpdate();
}

void TMemIniFile::SetStrings(const TStrings* list) {
  Clear();
  TStringList* lines = nullptr;
  for (int i = 0; i < list->Count(); ++i) {
    String s = Trim(list->Get(i));
    if (s.empty() || s[0] == u';') continue;
    // A header needs both brackets; "[a" is stored as an ordinary line of the current section.
    if (s.size() >= 2 && s.front() == u'[' && s.back() == u']') {
      // A repeated section header continues the first section of that name.
      lines = AddSection(Trim(StringView(s).substr(1, s.size() - 2)));
    } else if (lines) {
      // Only the first '=' divides name from value: "a = b = c" is stored as "a=b = c".
      std::size_t p = s.find(u'=');
      if (p != String::npos)
        lines->Add(Trim(StringView(s).substr(0, p)) + u"=" + Trim(StringView(s).substr(p + 1)));
      else
        lines->Add(s);
    }
  }
}

void TMemIniFile::Rename(StringView fileName, bool reload) {
  // With reload, unsaved contents give way to those of the new file. Without it they stay, and the
  // next UpdateFile writes them under the new name.
  fileName_ = String(fileName);
  if (reload) LoadValues();
}

void TMemIniFile::SetCaseSensitive(bool value) {
  if (value == caseSensitive_) return;
  caseSensitive_ = value;
  // Section names and the keys of each existing section are separate lists, so both levels must
  // change together.
  sections_.SetCaseSensitive(value);
  for (int i = 0; i < sections_.Count(); ++i) static_cast<TStringList*>(sections_.Objects(i))->SetCaseSensitive(value);
}
