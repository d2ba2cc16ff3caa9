#pragma once
// In-memory ini file: sections of name=value lines, read from a file once and written back by
// UpdateFile. Section and key names ignore case (unless CaseSensitive). Blank lines, comment
// lines (starting with ';') and lines before the first section are dropped on reading; names
// and values are trimmed around '='.
#include "platform/Object.h"
#include "platform/StringList.h"
#include "platform/TextEncoding.h"

class TCustomIniFile : public TObject {
 public:
  DARUZ_CLASS_NAME(TCustomIniFile)
  explicit TCustomIniFile(StringView fileName) : fileName_(fileName) {}

  const String& FileName() const { return fileName_; }

  virtual String ReadString(StringView section, StringView ident, StringView def) const = 0;
  virtual void WriteString(StringView section, StringView ident, StringView value) = 0;
  // Decimal (or "0x"/"$" hexadecimal) text; def when missing or not a number.
  int ReadInteger(StringView section, StringView ident, int def) const;
  void WriteInteger(StringView section, StringView ident, int value);
  // True when the value is a non-zero integer; def when missing or not a number.
  bool ReadBool(StringView section, StringView ident, bool def) const;
  // Writes "1" or "0".
  void WriteBool(StringView section, StringView ident, bool value);
  // Under the process-wide FormatSettings; def when missing or not valid.
  double ReadFloat(StringView section, StringView ident, double def) const;
  void WriteFloat(StringView section, StringView ident, double value);
  TDateTime ReadDate(StringView section, StringView ident, TDateTime def) const;
  void WriteDate(StringView section, StringView ident, TDateTime value);
  TDateTime ReadDateTime(StringView section, StringView ident, TDateTime def) const;
  void WriteDateTime(StringView section, StringView ident, TDateTime value);
  TDateTime ReadTime(StringView section, StringView ident, TDateTime def) const;
  void WriteTime(StringView section, StringView ident, TDateTime value);

  // Replace the contents of strings: the key names of a section / the section names /
  // the name=value lines of a section.
  virtual void ReadSection(StringView section, TStrings* strings) const = 0;
  virtual void ReadSections(TStrings* strings) const = 0;
  virtual void ReadSectionValues(StringView section, TStrings* strings) const = 0;
  // True when the section has at least one key.
  bool SectionExists(StringView section) const;
  bool ValueExists(StringView section, StringView ident) const;
  virtual void EraseSection(StringView section) = 0;
  virtual void DeleteKey(StringView section, StringView ident) = 0;
  // Writes the contents to FileName.
  virtual void UpdateFile() = 0;

 protected:
  String fileName_;
};

class TMemIniFile : public TCustomIniFile {
 public:
  DARUZ_CLASS_NAME(TMemIniFile)
  // Reads fileName when it exists (a missing file gives an empty ini). Default encoding: a
  // byte-order mark decides, else Windows-1252; UpdateFile writes back in the encoding read.
  explicit TMemIniFile(StringView fileName, TTextEncoding encoding = TTextEncoding::Default);
  ~TMemIniFile() override;

  String ReadString(StringView section, StringView ident, StringView def) const override;
  void WriteString(StringView section, StringView ident, StringView value) override;
  void ReadSection(StringView section, TStrings* strings) const override;
  void ReadSections(TStrings* strings) const override;
  void ReadSectionValues(StringView section, TStrings* strings) const override;
  void EraseSection(StringView section) override;
  void DeleteKey(StringView section, StringView ident) override;
  // Raises EFCreateError when the file cannot be written.
  void UpdateFile() override;

  // Empties the ini (the file is untouched until UpdateFile).
  void Clear();
  // The whole ini as lines: "[section]", its lines, then an empty line, per section.
  void GetStrings(TStrings* list) const;
  // Replaces the contents with the parsed lines.
  void SetStrings(const TStrings* list);
  // Re-reads the file under a new name (reload) or just renames.
  void Rename(StringView fileName, bool reload);

  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value);
  TTextEncoding Encoding() const { return encoding_; }
  void SetEncoding(TTextEncoding encoding) { encoding_ = encoding; }

 private:
  TStringList* FindSection(StringView section) const;
  TStringList* AddSection(StringView section);
  void LoadValues();

  TStringList sections_{true};  // section name -> owned TStringList of its lines
  bool caseSensitive_ = false;
  TTextEncoding encoding_ = TTextEncoding::Default;
};
