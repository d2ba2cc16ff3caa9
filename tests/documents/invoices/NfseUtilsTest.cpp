/*
 * Pins down the helpers that the NFS-e reader and printout rest on: punctuation of document
 * numbers, date and integer parsing, hex decoding, image type detection and the daily trace log.
 * The parsing tests are tables run in a loop, with the input in a SCOPED_TRACE so that a failure
 * names its row, and they compare exact error messages as well as values. The log tests share the
 * scratch folder of TraceFolderTest and set the time through a fake clock, because the date
 * decides the file name.
 */
#include "documents/invoices/NfseUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "FakeClock.h"
#include "TraceFolderTest.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"

namespace {

// A text of any other length comes back unchanged, and so does one that is already punctuated: 14
// or 11 digits for CNPJ and CPF, 10 for a telephone, 8 for a CEP. Length is not enough for a
// telephone, as 0113265432 has ten digits but starts with 0 and is left alone.
TEST(NfseFormats, PunctuateOnlyTheirExactLengths) {
  struct Case {
    String (*formata)(StringView);
    String entrada, saida;
  } cases[] = {
      {FormataCNPJCPF, u"12345678000195", u"12.345.678/0001-95"},
      {FormataCNPJCPF, u"12345678909", u"123.456.789-09"},
      {FormataCNPJCPF, u"1234567800019", u"1234567800019"},
      {FormataCNPJCPF, u"12.345.678/0001-95", u"12.345.678/0001-95"},
      {FormataCNPJCPF, u"", u""},
      {FormataTelefone, u"1132654321", u"(11) 3265.4321"},
      {FormataTelefone, u"0113265432", u"0113265432"},
      {FormataTelefone, u"11932654321", u"11932654321"},
      {FormataTelefone, u"(11) 3265.4321", u"(11) 3265.4321"},
      {FormataCEP, u"60000000", u"60000-000"},
      {FormataCEP, u"60000-000", u"60000-000"},
      {FormataCEP, u"6000000", u"6000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.entrada));
    EXPECT_EQ(c.formata(c.entrada), c.saida);
  }
}

// The text is split at the T into a date and a time, and either part may be missing. Six
// characters without a separator are year and month and give day 1, while eight such digits
// (20151021) give 0 and no error.
TEST(NfseDates, DataHoraXml_ReadsTheNfseForms) {
  struct Case {
    String texto;
    TDateTime valor;
  } cases[] = {
      {u"2015-10-21T14:03:27", EncodeDateTime(2015, 10, 21, 14, 3, 27, 0)},
      {u"21/10/2015", EncodeDate(2015, 10, 21)},
      {u"2015-10-21", EncodeDate(2015, 10, 21)},
      {u"201510", EncodeDate(2015, 10, 1)},
      {u"14:03:27", EncodeTime(14, 3, 27, 0)},
      {u"14:03", EncodeTime(14, 3, 0, 0)},  // a missing third piece counts as 0
      {u"2015-10-21T", EncodeDate(2015, 10, 21)},
      {u"", 0},
      {u"   ", 0},
      {u"20151021", 0},
      {u"T14:03:27", EncodeTime(14, 3, 27, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.texto));
    EXPECT_DOUBLE_EQ(DataHoraXml(c.texto), c.valor);
  }
}

// The messages show where the text is cut. Splitting 14:03:27-03:00 at the colons makes the third
// piece 27-03, which is the text in the error. A missing last piece counts as 0, so 21/10 fails
// only when the date is encoded, but an empty middle piece, as in 21//2015, fails as a number.
TEST(NfseDates, DataHoraXml_FailsWithTheConversionMessage) {
  struct Case {
    String texto, mensagem;
  } cases[] = {
      {u"2015-10-21T14:03:27-03:00", u"'27-03' is not a valid integer value"},
      {u"2015-10-21T14:03:27.500", u"'27.500' is not a valid integer value"},
      {u"21/10", u"Invalid argument to date encode"},
      {u"2015-13-01", u"Invalid argument to date encode"},
      {u"2015-10-21T25:00:00", u"Invalid argument to time encode"},
      {u"21//2015", u"'' is not a valid integer value"},
      {u"2015AB", u"'AB' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.texto));
    try {
      DataHoraXml(c.texto);
      // ADD_FAILURE does not throw, so the catch below is not entered and the loop goes on to the
      // next row.
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.mensagem);
    }
  }
}

// One trailing separator adds no piece, so 1;2; gives two numbers, but an empty piece at the start
// or in the middle is an error.
TEST(NfseNumbers, SeparaInteiros_GivesOnePerPiece) {
  EXPECT_EQ(SeparaInteiros(u"1;2;3", u';'), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(SeparaInteiros(u"1;2;", u';'), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(SeparaInteiros(u" 7;-2", u';'), (std::vector<std::int32_t>{7, -2}));
  EXPECT_TRUE(SeparaInteiros(u"", u';').empty());
  for (const String texto : {u"1;;2", u";1", u"1;x"}) {
    SCOPED_TRACE(StringToUtf8(texto));
    EXPECT_THROW(SeparaInteiros(texto, u';'), EConvertError);
  }
  // This needs no failure line for a missing exception: the loop above has already required one
  // for the same text.
  try {
    SeparaInteiros(u"1;;2", u';');
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'' is not a valid integer value");
  }
}

TEST(NfseBytes, HexParaBinario_ReadsPairsAndDropsAnOddDigit) {
  EXPECT_EQ(HexParaBinario(u"4A46"), RawByteString("\x4A\x46"));
  EXPECT_EQ(HexParaBinario(u"4a4"), RawByteString("\x4A"));
  // The length is passed because the literal holds a zero byte, at which the plain constructor
  // would stop.
  EXPECT_EQ(HexParaBinario(u"FF00"), RawByteString("\xFF\x00", 2));
  EXPECT_EQ(HexParaBinario(u""), RawByteString());
  try {
    HexParaBinario(u"4G");
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'$4G' is not a valid integer value");
  }
}

// A JPEG needs its first 11 bytes, up to the zero after JFIF; the two length bytes after E0 may
// have any value, as the 12 34 row shows. Rows with a zero byte give their length explicitly, or
// the string would end there.
TEST(NfseBytes, ExtensaoImagem_MatchesTheSignaturesInOrder) {
  struct Case {
    std::string bytes;
    String extensao;
  } cases[] = {
      {std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01", 12), u".jpg"},
      {std::string("\xFF\xD8\xFF\xE0\x12\x34JFIF\x00", 11), u".jpg"},
      {std::string("\xFF\xD8\xFF\xE1\x00\x10JFIF\x00", 11), u""},  // Exif
      {std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), u""},      // too short
      {"BM", u".bmp"},
      {"GIF89a", u".gif"},
      {"GI", u""},
      {"\x89PNG\r\n\x1A\n", u".png"},
      {"\x89PNG\r\n\x1A", u""},
      {"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    EXPECT_EQ(ExtensaoImagem(c.bytes), c.extensao);
  }
}

using GravaLogDacteTest = TraceFolderTest;

TEST_F(GravaLogDacteTest, AppendsStampedLinesToTheDaysFile) {
  FakeClock clock(EncodeDateTime(2015, 10, 21, 14, 3, 27, 0));
  ScopedClock use(clock);
  GravaLogDacte(u"GeraPDF2 => falhou");
  GravaLogDacte(u"segunda");
  const std::string path = Folder() + "/DACTE-20151021.log";
  const std::string text = Read(path);
  // The log line carries the thread id, so the expected text holds only while the helper writes on
  // the calling thread.
  const std::string pid = " " + std::to_string(::gettid()) + " ";
  EXPECT_EQ(text, "2015-10-21+14:03:27.21/10/2015 14:03:27" + pid + "GeraPDF2 => falhou\r\n" +
                      "2015-10-21+14:03:27.21/10/2015 14:03:27" + pid + "segunda\r\n");
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(Folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A new date also means a new file. The first stamp still shows 00:00:00, while the second, in
  // the Brazilian format, drops a time of zero.
  clock.SetNow(EncodeDate(2015, 10, 22));  // midnight: the time is left out
  GravaLogDacte(u"meia-noite");
  EXPECT_EQ(Read(Folder() + "/DACTE-20151022.log"), "2015-10-22+00:00:00.22/10/2015" + pid + "meia-noite\r\n");
}

TEST_F(GravaLogDacteTest, NeverWritesThroughALinkAndNeverFails) {
  FakeClock clock(EncodeDateTime(2015, 10, 21, 14, 3, 27, 0));
  ScopedClock use(clock);
  const std::string elsewhere = Scratch("elsewhere");
  std::filesystem::remove_all(elsewhere);
  std::filesystem::create_directory(elsewhere);
  ::chmod(elsewhere.c_str(), 0700);
  // A planted link in place of the folder is refused.
  ASSERT_EQ(::symlink(elsewhere.c_str(), Folder().c_str()), 0);
  // The log call swallows the refusal, while InvoiceTraceFolder() below reports the same state as
  // an error.
  EXPECT_NO_THROW(GravaLogDacte(u"x"));
  EXPECT_FALSE(std::filesystem::exists(elsewhere + "/DACTE-20151021.log"));
  EXPECT_THROW(InvoiceTraceFolder(), EInOutError);
  // A link in place of the file is not followed.
  ::unlink(Folder().c_str());
  std::filesystem::create_directory(Folder());
  ::chmod(Folder().c_str(), 0700);
  const std::string target = elsewhere + "/target";
  // The link dangles on purpose of the check: opening the log through it would create target,
  // which the next check would see.
  ASSERT_EQ(::symlink(target.c_str(), (Folder() + "/DACTE-20151021.log").c_str()), 0);
  GravaLogDacte(u"x");
  EXPECT_FALSE(std::filesystem::exists(target));
  // A folder of the user's open to others is made private again.
  ::chmod(Folder().c_str(), 0777);
  // The link still stands in place of the log file, so only the folder's mode is checked after
  // this call.
  GravaLogDacte(u"y");
  struct stat info;
  ASSERT_EQ(::stat(Folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
