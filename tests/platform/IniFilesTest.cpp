/*
 * Checks TMemIniFile, which holds the lines of an INI file in memory, answers reads from them and
 * changes the disk only through UpdateFile. The tests write raw bytes, build the object on that
 * file, read or change values and then compare either the lines or the bytes written back. Section
 * and key names are matched without regard to case. Typed reads fall back to the caller's default
 * when the text does not parse.
 */
#include <gtest/gtest.h>

#include "ScratchDir.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/IniFiles.h"

namespace {

using Lines = std::vector<String>;

// The framework builds a new fixture for each test, so no test sees the cfg.ini of another. Tests
// that need contents call WriteIni before they build the TMemIniFile.
class IniFile : public ::testing::Test {
 protected:
  String Name() const { return dir_.File(u"cfg.ini"); }
  void WriteIni(std::string_view bytes) { WriteFileBytes(Name(), bytes); }
  ScratchDir dir_;
};

TEST_F(IniFile, MissingFileIsEmptyAndOnlyUpdateFileWritesIt) {
  TMemIniFile ini(Name());
  EXPECT_EQ(ini.ReadString(u"S", u"k", u"def"), u"def");
  ini.WriteString(u"S", u"k", u"v");
  EXPECT_FALSE(FileExists(Name()));
  ini.UpdateFile();
  // Lines end in CR LF and a blank line closes the section.
  EXPECT_EQ(ReadFileBytes(Name()), "[S]\r\nk=v\r\n\r\n");
}

TEST_F(IniFile, ParsesSectionsSkippingCommentsAndTrimmingAroundEquals) {
  // The input mixes line endings and includes a key before any section, a value that itself
  // contains "=", a line without "=" and a second [geral] in another case. Only the first "="
  // splits a line, so the value of Caminho keeps " = x".
  WriteIni(
      "orphan=1\r\n"
      "; comment\r\n"
      "  [ Geral ]  \r\n"
      "\r\n"
      "  Caminho =  C:\\dados = x  \r\n"
      "Vazio=\r\n"
      "solto\r\n"
      "[Outra]\n"
      "a=1\n"
      "[geral]\n"
      "extra=2\n");
  TMemIniFile ini(Name());
  TStringList sections;
  ini.ReadSections(&sections);
  EXPECT_EQ(sections.ToStringArray(), (Lines{u"Geral", u"Outra"}));  // a repeated section joins the first
  EXPECT_EQ(ini.ReadString(u"GERAL", u"caminho", u""), u"C:\\dados = x");
  EXPECT_EQ(ini.ReadString(u"Geral", u"Vazio", u"def"), u"");  // present but empty: not the default
  EXPECT_EQ(ini.ReadString(u"Geral", u"extra", u""), u"2");
  EXPECT_EQ(ini.ReadString(u"Geral", u"orphan", u"none"), u"none");
  TStringList keys;
  ini.ReadSection(u"geral", &keys);
  EXPECT_EQ(keys.ToStringArray(), (Lines{u"Caminho", u"Vazio", u"extra"}));  // lines without '=' are no keys
  // The list still holds the three keys from the call above; the result has only the four lines,
  // so the call replaces the contents. Unlike ReadSection it also returns "solto".
  ini.ReadSectionValues(u"Geral", &keys);
  EXPECT_EQ(keys.ToStringArray(), (Lines{u"Caminho=C:\\dados = x", u"Vazio=", u"solto", u"extra=2"}));
  EXPECT_TRUE(ini.ValueExists(u"geral", u"VAZIO"));
  EXPECT_FALSE(ini.ValueExists(u"geral", u"solto"));
}

TEST_F(IniFile, TypedValuesFollowThePlatformRules) {
  WriteIni(
      "[T]\r\n"
      "one=1\r\nzero=0\r\nminus=-1\r\nword=True\r\nhex=0x1F\r\ndollar=$10\r\nbad=12a\r\n"
      "float=1,5\r\nfloatdot=1.5\r\ndate=25/12/2023\r\n");
  TMemIniFile ini(Name());
  struct BoolCase {
    const char16_t* key;
    bool def;
    bool expected;
  };
  // The text is read as a number and anything but zero is true, so "-1" is true. "True" is no
  // number and gives the default, which is why that key is tried with both defaults.
  for (const BoolCase& c : {BoolCase{u"one", false, true}, BoolCase{u"zero", true, false},
                            BoolCase{u"minus", false, true}, BoolCase{u"word", false, false},
                            BoolCase{u"word", true, true}, BoolCase{u"missing", true, true}}) {
    SCOPED_TRACE(StringToUtf8(c.key));
    EXPECT_EQ(ini.ReadBool(u"T", c.key, c.def), c.expected);
  }
  EXPECT_EQ(ini.ReadInteger(u"T", u"hex", 0), 31);
  EXPECT_EQ(ini.ReadInteger(u"T", u"dollar", 0), 16);
  EXPECT_EQ(ini.ReadInteger(u"T", u"bad", 7), 7);
  EXPECT_DOUBLE_EQ(ini.ReadFloat(u"T", u"float", 0), 1.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat(u"T", u"floatdot", -1), -1);  // not a number under the decimal comma
  EXPECT_DOUBLE_EQ(ini.ReadDate(u"T", u"date", 0), EncodeDate(2023, 12, 25));
  // "True" is no date, so the default 3 comes back.
  EXPECT_DOUBLE_EQ(ini.ReadDate(u"T", u"word", 3), 3);

  ini.WriteBool(u"W", u"b", true);
  ini.WriteInteger(u"W", u"i", -42);
  ini.WriteFloat(u"W", u"f", 2.25);
  ini.WriteDate(u"W", u"d", EncodeDate(2024, 2, 29));
  TStringList values;
  ini.ReadSectionValues(u"W", &values);
  // Booleans are stored as 1 or 0, and numbers and dates in the same comma and day-first forms
  // that the reads above accept.
  EXPECT_EQ(values.ToStringArray(), (Lines{u"b=1", u"i=-42", u"f=2,25", u"d=29/02/2024"}));
}

TEST_F(IniFile, WritesRoundTripThroughTheFileIgnoringCase) {
  {
    TMemIniFile ini(Name());
    ini.WriteString(u"LocalSettings", u"Impressora", u"HP");
    ini.WriteString(u"localsettings", u"IMPRESSORA", u"Epson");  // same key, the line takes this spelling
    ini.WriteString(u"LocalSettings", u"Texto", u"ação");
    ini.WriteString(u"Outra", u"x", u"1");
    ini.UpdateFile();
  }
  // Without a byte order mark the text is written with one byte per character: E7 for "ç" and E3
  // for "ã".
  EXPECT_EQ(ReadFileBytes(Name()), "[LocalSettings]\r\nIMPRESSORA=Epson\r\nTexto=a\xE7\xE3o\r\n\r\n[Outra]\r\nx=1\r\n\r\n");
  // A second object has to load the file, so these reads test what reached the disk and not the
  // memory of the first.
  TMemIniFile ini(Name());
  EXPECT_EQ(ini.ReadString(u"LOCALSETTINGS", u"texto", u""), u"ação");
  ini.DeleteKey(u"localsettings", u"impressora");
  ini.EraseSection(u"OUTRA");
  TStringList all;
  ini.GetStrings(&all);
  // The blank line that closed the section stays behind when its key is deleted.
  EXPECT_EQ(all.ToStringArray(), (Lines{u"[LocalSettings]", u"Texto=ação", u""}));
}

TEST_F(IniFile, EmptySectionDoesNotCountAsExisting) {
  WriteIni("[Empty]\r\n[Full]\r\nk=v\r\n");
  TMemIniFile ini(Name());
  EXPECT_FALSE(ini.SectionExists(u"Empty"));
  EXPECT_TRUE(ini.SectionExists(u"full"));
  EXPECT_FALSE(ini.SectionExists(u"none"));
}

TEST_F(IniFile, Utf8FileWithMarkIsWrittenBackAsUtf8) {
  // EF BB BF is the UTF-8 byte order mark. It decides how the file is read and must be written
  // back, or the next load would take the two-byte letters for two characters each.
  WriteIni("\xEF\xBB\xBF[S]\r\nk=a\xC3\xA7\xC3\xA3o\r\n");
  TMemIniFile ini(Name());
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"ação");
  ini.WriteString(u"S", u"n", u"é");
  ini.UpdateFile();
  EXPECT_EQ(ReadFileBytes(Name()), "\xEF\xBB\xBF[S]\r\nk=a\xC3\xA7\xC3\xA3o\r\nn=\xC3\xA9\r\n\r\n");
}

TEST_F(IniFile, SetStringsReplacesAndClearEmpties) {
  TMemIniFile ini(Name());
  ini.WriteString(u"Old", u"k", u"v");
  TStringList lines;
  // The spaces around "=" show that lines set from memory go through the same trimming as lines
  // from a file.
  lines.SetText(u"[New]\r\na = 1\r\n");
  ini.SetStrings(&lines);
  EXPECT_EQ(ini.ReadString(u"Old", u"k", u"gone"), u"gone");
  EXPECT_EQ(ini.ReadString(u"New", u"A", u""), u"1");
  ini.Clear();
  TStringList sections;
  ini.ReadSections(&sections);
  EXPECT_EQ(sections.Count(), 0);
}

}  // namespace
