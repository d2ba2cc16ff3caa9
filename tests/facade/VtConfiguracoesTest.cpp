// The settings catalogue: every key with its type and default, the load from CFG, CFE, EMP and
// the user's "LocalSettings", the conversion warning, the session-log lines, and a company
// selection that leaves nothing of the one before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BusinessDatabaseFixture.h"
#include "ScriptedPresenter.h"
#include "SessionLogCapture.h"
#include "facade/VtConfiguracoes.h"
#include "facade/VtFormat.h"
#include "framework/system/NqSystem.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "platform/TextEncoding.h"

namespace {

// Converts to UTF-8 so that failure messages and trace lines show readable text.
std::string U8(StringView s) { return StringToUtf8(s); }

// Counts by declared type. The type of a setting is independent of the kind its default value has,
// so the values cannot be used for this.
int CountOfType(const TSettings& settings, TSettingType type) {
  int count = 0;
  for (int i = 0; i < settings.Count(); ++i)
    if (settings.Items(i)->SettingType() == type) ++count;
  return count;
}

// Runs in a folder for as long as it lives.
class ScopedCurrentDir {
 public:
  // Remembers the folder before changing it. If it cannot be read, previous_ stays empty and the
  // destructor leaves the folder as it is. The working folder belongs to the whole process, so
  // tests using this cannot run side by side in one process.
  explicit ScopedCurrentDir(const std::string& dir) {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) != nullptr) previous_ = buffer;
    if (chdir(dir.c_str()) != 0) ADD_FAILURE() << "chdir " << dir;
  }
  // Reports a failure without throwing, since the destructor may run while an exception is
  // unwinding.
  ~ScopedCurrentDir() {
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) ADD_FAILURE() << "chdir back";
  }

 private:
  std::string previous_;
};

}  // namespace

// Gives each test a fresh system object with user "ana", a connection from the base fixture and a
// capture of the session log. Tests store rows with Execute, run SelectCompany and read the three
// sets of settings through the accessors. The code masks are globals outside the system object, so
// they carry over from one test to the next until something reloads them.
class SettingsCatalogue : public BusinessDatabaseFixture {
 protected:
  void SetUp() override {
    BusinessDatabaseFixture::SetUp();
    // The capture starts before the system object exists and ends after it is gone, so nothing
    // logged in between is missed.
    log_ = std::make_unique<SessionLogCapture>();
    system_ = std::make_unique<TNqSystem>(nullptr);
    system_->User()->Code = u"ana";
  }
  void TearDown() override {
    system_.reset();
    // Removes whatever stands under that name, a folder or the plain file that one test puts
    // there, and is content if nothing is there. Left behind, it would feed the next test's local
    // settings.
    std::filesystem::remove_all(SysPath(HostProgramFolder() + u"Usuarios"));
    log_.reset();
    BusinessDatabaseFixture::TearDown();
  }

  // The facade's company selection, steps 3 to 6.
  void SelectCompany(const String& code) {
    // The order matters. The load picks the company's rows by this code, defining first puts every
    // key back to its default so that only stored rows differ, and the masks are taken from the
    // settings once these are final.
    system_->Enterprise()->Code = code;
    DefineSettingsCatalogue(*system_);
    LoadSettings(*system_, *connection_);
    ReloadCodeMasks(*system_);
  }

  // The sets are separate: System is filled from CFG, Company from CFE and EMP, Local from the
  // user's file. A key is looked up in one of them only.
  TSettings& System() { return *system_->Settings(); }
  TSettings& Company() { return *system_->Enterprise()->Settings(); }
  TSettings& Local() { return *system_->LocalSettings(); }

  std::unique_ptr<SessionLogCapture> log_;
  std::unique_ptr<TNqSystem> system_;
};

TEST_F(SettingsCatalogue, DefinesEveryKeyWithItsTypeAndDefault) {
  // An unknown key reads as null instead of raising, which is also how a catalogue that has not
  // been defined yet looks.
  EXPECT_TRUE(System().Values(u"ASYNCMODE").IsNull()) << "nothing before the first selection";
  EXPECT_TRUE(Company().Values(u"UTILIZARMESANO").IsNull());
  EXPECT_TRUE(Local().Values(u"IMPTAMPAPEL").IsNull());

  DefineSettingsCatalogue(*system_);

  // The total and the counts per type, given in the order boolean, string, float, integer, date.
  struct Counts {
    const char* what;
    TSettings* settings;
    int total, booleans, strings, floats, integers, dates;
  };
  // In each row the types add up to the total, for example 22 + 12 + 10 + 1 + 1 = 46. A new key
  // must raise the total and exactly one of the types.
  const std::vector<Counts> counts = {
      {"system", &System(), 46, 22, 12, 10, 1, 1},
      {"company", &Company(), 762, 397, 292, 8, 60, 5},
      {"local", &Local(), 28, 18, 5, 0, 5, 0},
  };
  for (const Counts& c : counts) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.settings->Count(), c.total);
    EXPECT_EQ(CountOfType(*c.settings, stBoolean), c.booleans);
    EXPECT_EQ(CountOfType(*c.settings, stString), c.strings);
    EXPECT_EQ(CountOfType(*c.settings, stFloat), c.floats);
    EXPECT_EQ(CountOfType(*c.settings, stInteger), c.integers);
    EXPECT_EQ(CountOfType(*c.settings, stDateTime), c.dates);
    for (int i = 0; i < c.settings->Count(); ++i) {
      // A default counts neither as read from storage nor as changed by the program.
      EXPECT_FALSE(c.settings->Items(i)->Loaded());
      EXPECT_FALSE(c.settings->Items(i)->Updated());
    }
  }

  struct Default {
    TSettings* settings;
    const char16_t* key;
    Variant expected;  // kind and value
  };
  // The kinds are part of the expectation and do not always match the key's type:
  // DTINICIALDIGITACAO holds dates, yet its default is the integer 0.
  const std::vector<Default> defaults = {
      {&System(), u"ICMSDEDUCAO", Variant(Currency::FromDouble(41.66))},
      {&System(), u"ALIQPIS", Variant(Currency::FromDouble(3))},
      {&System(), u"ALIQCOFINS", Variant(Currency::FromDouble(0.65))},
      {&System(), u"ICMSDEDUCAOCE", Variant(0)},
      {&System(), u"SUPPHONEUPQP", Variant(0)},
      {&System(), u"IMPLIC", Variant(true)},
      {&System(), u"ASYNCMODE", Variant(false)},
      {&System(), u"REDUCAODESCRICAONOTA", Variant(u"Redução da base de cáculo do ICMS")},
      {&Company(), u"UTILIZARMESANO", Variant(true)},
      {&Company(), u"ACESSOEST", Variant(false)},
      {&Company(), u"ALIQICMS", Variant(Currency::FromDouble(0))},
      {&Company(), u"PERCENTUALJUROS", Variant(0)},
      {&Company(), u"DATACUSTOMEDIO", Variant::FromDate(EncodeDate(2008, 1, 1))},
      {&Company(), u"DTINICIALDIGITACAO", Variant(0)},
      {&Company(), u"CORCORPOEMAIL", Variant(8421504)},
      {&Company(), u"DIAFATURAMENTO", Variant(18)},
      {&Company(), u"PORTAPATRIO", Variant(60090)},
      {&Company(), u"BRUMELINFORMATICA", Variant(0)},
      {&Company(), u"MASKGRPCES", Variant(u"9.99.999.9999")},
      {&Company(), u"DEFGRPCRS", Variant(u"")},
      {&Company(), u"HPBVD", Variant(u"Rec. duplicata de nº: @Titulo@")},
      {&Company(), u"DESTINATARIO", Variant(u"Destinatário")},
      {&Company(), u"vlrminped", Variant(0)},  // lookups ignore case
      {&Local(), u"PORTABEMATECH4000", Variant(u"LPT1")},
      {&Local(), u"IMPTAMPAPEL", Variant(1)},
      {&Local(), u"MENSAGEMGERARNOTAS", Variant(true)},
      {&Local(), u"TEXTOBAMATECH1", Variant(u"")},
  };
  for (const Default& d : defaults) {
    SCOPED_TRACE(U8(d.key));
    const Variant value = d.settings->Values(d.key);
    // The kind is checked apart from the value because variants of different kinds can compare
    // equal, such as a double and a currency of the same amount.
    EXPECT_EQ(value.Kind(), d.expected.Kind());
    EXPECT_TRUE(value == d.expected) << U8(VarToStr(value));
  }
  // The lookup ignores case, but the setting keeps the spelling it was declared with.
  EXPECT_EQ(U8(Company().ItemByName(u"vlrminped")->Name()), "VlrMinPed");

  // Defining again starts from the defaults.
  Company().SetValues(u"ACESSOEST", true);
  // The second definition must replace the catalogue, not add to it: the count stays 762 and the
  // changed ACESSOEST is false again.
  DefineSettingsCatalogue(*system_);
  EXPECT_EQ(Company().Count(), 762);
  EXPECT_TRUE(Company().Values(u"ACESSOEST") == Variant(false));
}

TEST_F(SettingsCatalogue, StoredBooleanIsTrueOnlyForOne) {
  struct Case {
    const char16_t* stored;
    bool expected;
  };
  // The comparison is with exactly "1". A trailing blank, "-1" or "True" all read as false, and
  // none of them raises a conversion error.
  const std::vector<Case> cases = {
      {u"1", true}, {u"0", false}, {u"S", false}, {u"True", false}, {u"-1", false}, {u"", false}, {u"1 ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.stored));
    // Each case needs its own single row. The table is emptied because the loop stores the same
    // key again.
    Execute(u"delete from CFG");
    Execute(String(u"insert into CFG (CODIGO, VALOR) values ('MAJORARVLRICMS', '") + c.stored + u"')");
    SelectCompany(u"01");
    const TSetting* setting = System().ItemByName(u"MAJORARVLRICMS");
    EXPECT_TRUE(setting->Value() == Variant(c.expected));
    // The row was found, so the setting counts as loaded whatever its text, and a load is not a
    // change by the program.
    EXPECT_TRUE(setting->Loaded());
    EXPECT_FALSE(setting->Updated());
  }
}

TEST_F(SettingsCatalogue, StoredTextsConvertByTheKeysType) {
  // This row repeats the default of ALIQCOFINS, while 2.5 for ALIQCSL is checked as a newly stored
  // value. The pair shows the difference between finding a row and replacing a value.
  Execute(u"insert into CFG (CODIGO, VALOR) values ('ALIQCOFINS', '0.65')");
  Execute(u"insert into CFG (CODIGO, VALOR) values ('ALIQCSL', '2.5')");
  Execute(u"insert into CFG (CODIGO, VALOR) values ('SMTPPORT', '587')");
  Execute(u"insert into CFG (CODIGO, VALOR) values ('CHAVEDESCONHECIDA', 'x')");
  // Dates are stored as day/month/year; 15 cannot be a month, so a swapped order would not pass.
  Execute(u"insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'DTINICIALDIGITACAO', '15/03/2024')");
  // Keys in the table match the catalogue whatever their case.
  Execute(u"insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'dIaFaTuRaMeNtO', '25')");
  SelectCompany(u"01");

  // A stored float is a double; one equal to its default keeps the default's kind (the
  // change rule replaces only a different value).
  EXPECT_TRUE(System().Values(u"ALIQCSL") == Variant(2.5));
  // The conversion of a float key yields a double, even where the catalogue's defaults use
  // currency.
  EXPECT_EQ(System().Values(u"ALIQCSL").Kind(), VarKind::Double);
  // Compared as a number, because this value kept the kind of its default.
  EXPECT_DOUBLE_EQ(System().Values(u"ALIQCOFINS").ToDouble(), 0.65);
  EXPECT_TRUE(System().ItemByName(u"ALIQCOFINS")->Loaded());
  EXPECT_TRUE(System().Values(u"ALIQPIS") == Variant(Currency::FromDouble(3))) << "no row keeps the default";
  EXPECT_FALSE(System().ItemByName(u"ALIQPIS")->Loaded());
  EXPECT_TRUE(System().Values(u"SMTPPORT") == Variant(587));
  EXPECT_TRUE(System().Values(u"CHAVEDESCONHECIDA").IsNull()) << "keys outside the catalogue are ignored";
  // The unknown row must not create a setting either, so the count is still 46.
  EXPECT_EQ(System().Count(), 46);
  EXPECT_TRUE(Company().Values(u"DTINICIALDIGITACAO") == Variant::FromDate(EncodeDate(2024, 3, 15)));
  EXPECT_TRUE(Company().Values(u"DIAFATURAMENTO") == Variant(25));
}

TEST_F(SettingsCatalogue, ConversionErrorInCfgWarnsOnceAndFailsTheSelection) {
  ScopedApplication application;
  ScriptedPresenter presenter;
  ScopedPresenter scope(presenter);
  // The script holds one button press for the one dialog expected. A second warning would find no
  // step left.
  presenter.Press(u"Ok");

  // A recognisable layout, set beforehand, so that the last check can tell an untouched mask from
  // a reloaded one.
  FormatoCES.GroupFormat = u"99.99";
  // An empty text is no integer, and SMTPPORT is an integer key, so the conversion fails while CFG
  // is being read. The company's rows below are valid and would be visible if the load went on.
  Execute(u"insert into CFG (CODIGO, VALOR) values ('SMTPPORT', '')");
  Execute(u"insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'CRS_PADRAO', '101')");
  Execute(u"insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'MASKGRPCES', '9.9')");
  Execute(u"update EMP set BRUMEL = 3 where CODIGO = '01'");

  system_->Enterprise()->Code = u"01";
  DefineSettingsCatalogue(*system_);
  // The user is warned and the error still reaches the caller, which must not carry on with
  // half-loaded settings. The steps are called one by one here to place the failure in the load
  // itself.
  EXPECT_THROW(LoadSettings(*system_, *connection_), EConvertError);

  ASSERT_EQ(presenter.Shown().size(), 1u);
  // No step is left, so the dialog really was answered with the scripted button.
  EXPECT_EQ(presenter.PendingSteps(), 0);
  const ShownDialog& shown = presenter.Last();
  EXPECT_EQ(shown.Caption, u"Atenção!");
  EXPECT_EQ(U8(shown.Message),
            "Houve um problema ao converter dados, verifique informações de datas e números e tente novamente.");
  EXPECT_FALSE(shown.Details.empty()) << "the conversion message follows the bar";
  // The load stopped there: the company keeps its defaults, the masks their layouts.
  EXPECT_TRUE(Company().Values(u"CRS_PADRAO") == Variant(u""));
  // BRUMEL is 3 in the company's row, so 0 shows that the load never got as far as EMP.
  EXPECT_TRUE(Company().Values(u"BRUMELINFORMATICA") == Variant(0));
  EXPECT_EQ(U8(FormatoCES.GroupFormat), "99.99");
}

TEST_F(SettingsCatalogue, CompanyRowsAreLoggedWithSecretValuesMasked) {
  Execute(u"insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'CRS_PADRAO', '101')");
  Execute(u"insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'PASSWORD', 'segredo1')");
  // Stored in lower case: the masking has to recognise the key regardless of case, while the log
  // repeats it as it is stored.
  Execute(u"insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'senhazorva', 'segredo2')");
  Execute(u"insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'TOKENGEARMAN', 'segredo3')");
  // Not in the catalogue, so it sets nothing, yet its row is logged like the others.
  Execute(u"insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'CHAVEDESCONHECIDA', 'abc')");
  Execute(u"insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('02', 'CRS_PADRAO', '202')");
  SelectCompany(u"01");

  const std::vector<String> lines = log_->Lines();
  // Looks for the whole line, so an extra or missing character in the log's format fails as well.
  const auto logged = [&](StringView line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(logged(u"Codigo: CRS_PADRAO; Valor: 101"));
  EXPECT_TRUE(logged(u"Codigo: PASSWORD; Valor: ***"));
  EXPECT_TRUE(logged(u"Codigo: senhazorva; Valor: ***"));
  EXPECT_TRUE(logged(u"Codigo: TOKENGEARMAN; Valor: ***"));
  EXPECT_TRUE(logged(u"Codigo: CHAVEDESCONHECIDA; Valor: abc"));
  EXPECT_FALSE(logged(u"Codigo: CRS_PADRAO; Valor: 202")) << "only the selected company's rows";
  // All three secrets start with "segredo", so this sweep also finds one that leaked into a line
  // the checks above do not name.
  for (const String& line : lines)
    if (StartsStr(u"Codigo: ", line)) { EXPECT_EQ(line.find(u"segredo"), String::npos) << U8(line); }

  EXPECT_TRUE(Company().Values(u"PASSWORD") == Variant(u"segredo1")) << "masked in the log only";
  EXPECT_TRUE(Company().Values(u"SENHAZORVA") == Variant(u"segredo2"));
  EXPECT_TRUE(Company().Values(u"CHAVEDESCONHECIDA").IsNull());
}

TEST_F(SettingsCatalogue, LocalSettingsComeFromTheUsersSectionAndTheReceiptFile) {
  const String iniFile = system_->User()->ConfigFile();
  // The byte E9 is "é" in Windows-1252. The file has to be decoded on reading, since the expected
  // text below is UTF-8.
  const std::string receipt = "Recibo\r\nlinha \xE9";  // Windows-1252
  struct Case {
    const char* what;
    bool withLine, withFile;
    const char* expected;
  };
  // The line's own value, abc, is not used in either case: its presence only makes the load take
  // the file's content. Without the line the file is ignored even when it exists.
  const std::vector<Case> cases = {
      {"line and file: the file's content", true, true, "Recibo\r\nlinha é"},
      {"line without file: empty", true, false, ""},
      {"no line: the default", false, true, ""},
  };
  // The layout file is named without a path, so it is looked for in the working folder. The change
  // lasts until the end of the test.
  ScopedCurrentDir cwd(SysPath(HostProgramFolder()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // RIGHTMARGIN stands in a different section and NAOEXISTE is outside the catalogue; neither
    // may have an effect. The receipt key is written in lower case.
    WriteFileBytes(iniFile, std::string("[Outra]\r\nRIGHTMARGIN=99\r\n[LocalSettings]\r\nLEFTMARGIN=15\r\n") +
                                (c.withLine ? "textobamatech1=abc\r\n" : "") + "NAOEXISTE=1\r\nIMPUSB=1\r\n");
    // Clears the file of the case before, or the case without a file would still find one.
    DeleteFile(u"LayoutReciboQPBematech.bmt");
    if (c.withFile) WriteFileBytes(u"LayoutReciboQPBematech.bmt", receipt);
    SelectCompany(u"01");
    EXPECT_EQ(U8(VarToStr(Local().Values(u"TEXTOBAMATECH1"))), c.expected);
    // Loaded follows the line in the user's file, not the receipt file: it is true even where the
    // text ended up empty.
    EXPECT_EQ(Local().ItemByName(u"TEXTOBAMATECH1")->Loaded(), c.withLine);
    EXPECT_TRUE(Local().Values(u"LEFTMARGIN") == Variant(15));
    EXPECT_TRUE(Local().Values(u"IMPUSB") == Variant(true));
    EXPECT_TRUE(Local().Values(u"RIGHTMARGIN") == Variant(10)) << "other sections are not read";
    EXPECT_TRUE(Local().Values(u"NAOEXISTE").IsNull());
  }
  // A layout file is small; a larger one is refused rather than read whole.
  WriteFileBytes(u"LayoutReciboQPBematech.bmt", std::string((1 << 20) + 1, 'x'));
  // The file is one byte over 1 MiB, the smallest size above that mark, and the reader is called
  // directly rather than through a company selection.
  EXPECT_THROW(CarregaLayoutRecibo(), EInOutError);
  DeleteFile(u"LayoutReciboQPBematech.bmt");
}

TEST_F(SettingsCatalogue, WithoutAUsersFolderTheLocalSettingsKeepTheirDefaults) {
  // A file where the users' folder belongs: no folder can be made there, even by root.
  std::filesystem::remove_all(SysPath(HostProgramFolder() + u"Usuarios"));
  // The file holds a valid section with LEFTMARGIN=15. If it were read by mistake, the margin
  // would be 15 instead of the default 10.
  WriteFileBytes(HostProgramFolder() + u"Usuarios", "[LocalSettings]\r\nLEFTMARGIN=15\r\n");
  Execute(u"insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'DIAFATURAMENTO', '25')");
  SelectCompany(u"01");
  // Still no folder: the load must neither replace the file nor fail because of it.
  EXPECT_FALSE(DirectoryExists(HostProgramFolder() + u"Usuarios"));
  EXPECT_TRUE(Local().Values(u"LEFTMARGIN") == Variant(10));
  EXPECT_FALSE(Local().ItemByName(u"LEFTMARGIN")->Loaded());
  EXPECT_TRUE(Company().Values(u"DIAFATURAMENTO") == Variant(25)) << "the company's settings still load";
}

TEST_F(SettingsCatalogue, SelectingAnotherCompanyLeavesNothingOfTheFirst) {
  // Company 01 gets rows of several types and some masks, company 02 a single boolean. Any of the
  // first company's values seen after the switch is therefore a leftover.
  for (const char16_t* row : {u"'01', 'UTILIZARMESANO', '0'", u"'01', 'CRS_PADRAO', '101'",
                              u"'01', 'DIAFATURAMENTO', '25'", u"'01', 'MASKGRPCES', '99.99'",
                              u"'01', 'MASKEDTCES', '99-99'", u"'01', 'DEFGRPCRS', '9.9'",
                              u"'01', 'ALIQICMS', '18'", u"'02', 'ACESSOEST', '1'"})
    Execute(String(u"insert into CFE (EMP_CODIGO, CODIGO, VALOR) values (") + row + u")");
  Execute(u"update EMP set BRUMEL = 7 where CODIGO = '01'");

  SelectCompany(u"01");
  EXPECT_TRUE(Company().Values(u"UTILIZARMESANO") == Variant(false));
  EXPECT_TRUE(Company().Values(u"CRS_PADRAO") == Variant(u"101"));
  EXPECT_TRUE(Company().Values(u"DIAFATURAMENTO") == Variant(25));
  // The stored rate is a double here, while its default is a currency. The switch below has to
  // bring back the kind as well as the 0.
  EXPECT_TRUE(Company().Values(u"ALIQICMS") == Variant(18.0));
  // This value comes from the BRUMEL column of EMP, not from a settings row. It is assigned like a
  // change made by the program, so Updated is set and Loaded is not.
  const TSetting* brumel = Company().ItemByName(u"BRUMELINFORMATICA");
  EXPECT_TRUE(brumel->Value() == Variant(7));
  EXPECT_TRUE(brumel->Updated()) << "written as a change";
  EXPECT_FALSE(brumel->Loaded());
  // The group format follows MASKGRPCES and the display format MASKEDTCES. For CRS only DEFGRPCRS
  // is stored, so its display format stays empty.
  EXPECT_EQ(U8(FormatoCES.GroupFormat), "99.99");
  EXPECT_EQ(U8(FormatoCES.DisplayFormat), "99-99");
  EXPECT_EQ(U8(FormatoCRS.GroupFormat), "9.9");
  EXPECT_EQ(U8(FormatoCRS.DisplayFormat), "");
  EXPECT_EQ(U8(FormatoCRD.GroupFormat), "");

  // Uses the same system object as the first selection, which is what makes leftovers possible.
  SelectCompany(u"02");
  struct Case {
    const char16_t* key;
    Variant expected;
    bool loaded;
  };
  // Only ACESSOEST has a row for company 02, so it alone is expected as loaded; the other keys
  // must be back at their defaults.
  const std::vector<Case> cases = {
      {u"UTILIZARMESANO", Variant(true), false},    {u"CRS_PADRAO", Variant(u""), false},
      {u"DIAFATURAMENTO", Variant(18), false},      {u"MASKGRPCES", Variant(u"9.99.999.9999"), false},
      {u"ALIQICMS", Variant(Currency::FromDouble(0)), false},
      {u"DEFGRPCRS", Variant(u""), false},          {u"ACESSOEST", Variant(true), true},
      {u"BRUMELINFORMATICA", Variant(0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.key));
    const TSetting* setting = Company().ItemByName(c.key);
    // Catches a reset that restores the amount but leaves the kind of the previous company's
    // value.
    EXPECT_EQ(setting->Value().Kind(), c.expected.Kind());
    EXPECT_TRUE(setting->Value() == c.expected) << U8(VarToStr(setting->Value()));
    EXPECT_EQ(setting->Loaded(), c.loaded);
  }
  // Company 02 has no BRUMEL value. Assigning 0 over a default of 0 changes nothing, so the flag
  // set for company 01 must be gone.
  EXPECT_FALSE(Company().ItemByName(u"BRUMELINFORMATICA")->Updated()) << "null reads 0, the default";
  // The masks are globals, so they return to the default layout only because the selection reloads
  // them. Company 01's "99.99", "99-99" and "9.9" must all have been overwritten, the last one
  // with an empty text.
  EXPECT_EQ(U8(FormatoCES.GroupFormat), "9.99.999.9999");
  EXPECT_EQ(U8(FormatoCES.DisplayFormat), "9.99.999.9999");
  EXPECT_EQ(U8(FormatoCRS.GroupFormat), "");
}
