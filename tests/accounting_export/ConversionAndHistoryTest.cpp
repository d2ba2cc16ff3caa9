// Value conversion and history templates.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "ExportDatabase.h"
#include "accounting_export/VtClassesExpXW.h"
#include "facade/VtConsultas.h"
#include "facade/VtConversoes.h"
#include "facade/VtModulos.h"
#include "accounting_export/VtConversorDeDados.h"
#include "accounting_export/VtHistoricoPadrao.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"

namespace {

// Sets TZ for as long as it lives.
class ScopedTimeZone {
 public:
  // TZ belongs to the whole process, so while an object lives, other code reading local time sees
  // the changed zone too.
  explicit ScopedTimeZone(const char* zone) {
    // The old value is copied into a string because the setenv below may invalidate the pointer
    // that getenv returned.
    if (const char* old = getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    // Makes the C library read TZ again; without it the conversions could go on using the rules of
    // the previous zone.
    tzset();
  }
  ~ScopedTimeZone() {
    // A variable that did not exist before is removed again rather than left behind with a value.
    if (previous_)
      setenv("TZ", previous_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set at construction, which is a different state from a TZ that was set
  // to some text.
  std::optional<std::string> previous_;
};

// Daylight time (UTC-02:00) from the third Sunday of October to the third Sunday of February,
// standard time UTC-03:00 otherwise: the southern rule of the Brazilian zones before 2019,
// written as a POSIX rule so no zone database is needed.
constexpr const char* kSouthernZone = "BRT3BRST,M10.3.0/0,M2.3.0/0";

std::string U8(StringView s) { return StringToUtf8(s); }

// Puts each piece in brackets so that the cuts show: pieces "a" and "b" give "[a][b]", and an
// empty list gives an empty text. On the way it checks the two fixed record fields, which are the
// same for each piece.
std::string Pieces(const TListaCompHist& list) {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) {
    const TCompHist* piece = list.Items(i);
    EXPECT_EQ(piece->RegistroDados, u"1");
    EXPECT_EQ(piece->IdentificadorRegistro, u"0041");
    text += "[" + U8(piece->CompHist) + "]";
  }
  return text;
}

}  // namespace

TEST(LocalOffset, FollowsTheZoneRulesForTheDate) {
  // The minutes are local time minus UTC, the reverse of the sign in a POSIX zone text: "BRT3"
  // lies west and gives -180, "IST-5:30" lies east and gives 330. The cases near the changes of
  // 2018 keep clear of the hour from 23:00 on 17/02, which occurs twice, and of the hour from
  // 00:00 on 21/10, which does not exist.
  struct Case {
    const char* zone;
    TDateTime local;
    int minutes;
  } cases[] = {
      {"UTC0", EncodeDateTime(2024, 7, 1, 12, 0, 0, 0), 0},
      {"BRT3", EncodeDateTime(2024, 1, 15, 12, 0, 0, 0), -180},
      {kSouthernZone, EncodeDateTime(2018, 1, 15, 10, 0, 0, 0), -120},
      {kSouthernZone, EncodeDateTime(2018, 7, 15, 10, 0, 0, 0), -180},
      // Around the end of daylight time (midnight of 18/02/2018 back to 23:00) and its start
      // (midnight of 21/10/2018 on to 01:00).
      {kSouthernZone, EncodeDateTime(2018, 2, 17, 22, 30, 0, 0), -120},
      {kSouthernZone, EncodeDateTime(2018, 2, 18, 0, 30, 0, 0), -180},
      {kSouthernZone, EncodeDateTime(2018, 10, 20, 23, 30, 0, 0), -180},
      {kSouthernZone, EncodeDateTime(2018, 10, 21, 1, 30, 0, 0), -120},
      {"IST-5:30", EncodeDateTime(1999, 12, 31, 23, 59, 59, 0), 330},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + U8(DateTimeToStr(c.local)));
    // Lives for one pass of the loop, so the previous zone is back before the next case sets its
    // own.
    ScopedTimeZone zone(c.zone);
    EXPECT_EQ(LocalUTCOffsetMinutes(c.local), c.minutes);
  }
}

class Conversion : public ExportDatabaseTest {};

TEST_F(Conversion, DatesAmountsAndLetters) {
  // The thirtieth of February.
  try {
    // The String is spelled out because the function also takes a date, as the winter call further
    // down does.
    TConversorDeDados::ConverteDataToXSDateTime(String(u"20240230"));
    FAIL() << "no exception";
  } catch (const EExpected& e) {
    // The message joins a text of its own with that of the failed conversion, which shows the date
    // day first although it was typed year first.
    EXPECT_EQ(U8(e.Message()), "Data Inválida. '30/02/2024' is not a valid date");
  }
  // A text too short to hold a date raises the plain conversion error here, without the wrapping
  // seen above.
  EXPECT_THROW(TConversorDeDados::ConverteDataToDateTime(u"2024"), EConvertError);
  EXPECT_EQ(TConversorDeDados::ConverteDataToDateTime(u"20240229"), EncodeDate(2024, 2, 29));

  // Under a zone set here the dateTime carries that zone's offset for the date, with the
  // server's time of day added to the date.
  {
    ScopedTimeZone zone(kSouthernZone);
    // A summer and a winter date under one zone must give different offsets, so the offset follows
    // the date passed in and not the day on which the test runs.
    const TXSDateTime summer = TConversorDeDados::ConverteDataToXSDateTime(String(u"20180115"));
    const TXSDateTime winter = TConversorDeDados::ConverteDataToXSDateTime(EncodeDate(2018, 7, 15));
    EXPECT_EQ(DateOf(summer.AsDateTime), EncodeDate(2018, 1, 15));
    EXPECT_EQ(DateOf(winter.AsDateTime), EncodeDate(2018, 7, 15));
    EXPECT_EQ(summer.UTCOffsetMinutes, -120);
    EXPECT_EQ(winter.UTCOffsetMinutes, -180);
    // The two calls read the clock one after the other, so their times of day may differ a little.
    // A TDateTime counts in days, which makes 1.0 / 24 one hour.
    EXPECT_NEAR(TimeOf(summer.AsDateTime), TimeOf(winter.AsDateTime), 1.0 / 24);
  }

  // Two decimals after a comma and no thousand separator: 1234567.891 becomes "1234567,89".
  struct Amount {
    double value;
    const char* text;
  } amounts[] = {{150.25, "150,25"}, {-3, "-3,00"}, {1234.5, "1234,50"}, {1234567.891, "1234567,89"}, {0, "0,00"}};
  for (const Amount& a : amounts) {
    SCOPED_TRACE(a.text);
    EXPECT_EQ(U8(TConversorDeDados::FormataFloat(a.value)), a.text);
  }
  EXPECT_EQ(TConversorDeDados::ConverteValorToFloat(u"  1234,50 "), 1234.5);
  // Text that is no number gives 0 and raises nothing, so a caller cannot tell it from a real
  // zero.
  EXPECT_EQ(TConversorDeDados::ConverteValorToFloat(u"abc"), 0);
  EXPECT_EQ(TConversorDeDados::ConverteValorToFloat(u"1234.50"), 0);  // "." is no decimal separator here
  EXPECT_EQ(TConversorDeDados::ConverteValorSeparadoPorPontoParaFloat(u"1234.5"), 1234.5);
  EXPECT_EQ(TConversorDeDados::ConverteValorSeparadoPorPontoParaFloat(u"1234,5"), 0);

  // A single upper-case letter is required: "D" gives 1 and "C" gives -1, while lower case, an
  // empty text and "DC" give 0.
  for (auto [letter, value] : {std::pair{u"D", 1}, {u"C", -1}, {u"d", 0}, {u"c", 0}, {u"", 0}, {u"DC", 0}}) {
    SCOPED_TRACE(U8(letter));
    EXPECT_EQ(TConversorDeDados::ConverteCredDebToInteger(letter), value);
  }
}

class History : public ExportDatabaseTest {};

using Fields = std::vector<std::pair<String THistoricoPadrao::*, String>>;
using H = THistoricoPadrao;

// Sets the listed fields through member pointers and leaves the others as they were, so the object
// should be new or cleared.
void Fill(THistoricoPadrao& h, const Fields& fields) {
  for (const auto& [field, value] : fields) h.*field = value;
}

TEST_F(History, Templates) {
  // Placeholders are replaced one after another in a fixed order, with @Cliente@ before @Titulo@.
  // The template "@Cliente@" with the client "ref. @Titulo@" and the title "T-9" therefore ends as
  // "ref. T-9", while "@Titulo@" with the title "@Cliente@" stops at "@Cliente@".
  struct Case {
    const char* name;
    // When true, the observation is used without its line breaks and its placeholders stay as
    // typed. An empty template also gives the observation, but there the placeholders are
    // replaced.
    bool exportarObs;
    Fields fields;
    const char* expected;
  } cases[] = {
      {"placeholders in any letter case, every occurrence", false,
       {{&H::TipoHistorico, u"NF @DOCUMENTO@ de @cliente@ (@Documento@)"}, {&H::Cliente, u"Ana"}, {&H::Documento, u"123"}},
       "NF 123 de Ana (123)"},
      {"a value holding a later placeholder is expanded again", false,
       {{&H::TipoHistorico, u"@Cliente@"}, {&H::Cliente, u"ref. @Titulo@"}, {&H::Titulo, u"T-9"}},
       "ref. T-9"},
      {"a value holding an earlier placeholder stays", false,
       {{&H::TipoHistorico, u"@Titulo@"}, {&H::Titulo, u"@Cliente@"}, {&H::Cliente, u"Ana"}},
       "@Cliente@"},
      {"every placeholder", false,
       {{&H::TipoHistorico,
         u"@Estabelecimento@|@Fornecedor@|@Cliente@|@ContaFinanceira@|@CentroResultado@|@Despesa@|"
         u"@Receita@|@Obs@|@Hist@|@Documento@|@Titulo@|@TipoDocumento@|@RecDesp@|@NomeRecDesp@"},
        {&H::Estabelecimento, u"e"}, {&H::Fornecedor, u"f"}, {&H::Cliente, u"c"}, {&H::ContaFinanceira, u"cf"},
        {&H::CentroResultado, u"cr"}, {&H::Despesa, u"d"}, {&H::Receita, u"r"}, {&H::Observacao, u"o"},
        {&H::Historico, u"h"}, {&H::Documento, u"doc"}, {&H::Titulo, u"t"}, {&H::TipoDocumento, u"td"},
        {&H::RecDespLAN, u"rd"}, {&H::NomeRecDespLAN, u"nrd"}},
       "e|f|c|cf|cr|d|r|o|h|doc|t|td|rd|nrd"},
      {"an empty template gives the observation without line breaks", false,
       {{&H::Observacao, u"linha 1\r\nlinha 2\n@Cliente@"}, {&H::Cliente, u"Ana"}},
       "linha 1linha 2Ana"},
      {"EXPORTAROBS ignores the template", true,
       {{&H::TipoHistorico, u"NF @Documento@"}, {&H::Documento, u"1"}, {&H::Observacao, u"a\r\nb @Documento@"}},
       "ab @Documento@"},
      {"an observation through @Obs@ keeps its line breaks here", false,
       {{&H::TipoHistorico, u"Obs: @Obs@"}, {&H::Observacao, u"a\r\nb\rc\nd"}},
       "Obs: a\r\nb\rc\nd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for false as well, because the setting would otherwise stay true for the case that
    // follows the EXPORTAROBS one.
    SetSetting(u"EXPORTAROBS", c.exportarObs);
    THistoricoProvisao h;
    Fill(h, c.fields);
    EXPECT_EQ(U8(h.GetHistorico()), c.expected);
  }

  // Cut into complements: each CR or CR LF one blank, a lone LF stays.
  SetSetting(u"EXPORTAROBS", false);
  THistoricoProvisao h;
  Fill(h, {{&H::TipoHistorico, u"Obs: @Obs@"}, {&H::Observacao, u"a\r\nb\rc\nd"}});
  TListaCompHist pieces;
  // The same fields as in the last case, where GetHistorico kept the line breaks: the blanks come
  // from this step.
  h.PreparaHistorico(pieces);
  EXPECT_EQ(Pieces(pieces), "[Obs: a b c\nd]");

  // The receivables' template as the catalogue defaults it.
  h.Clear();
  // The setting is not touched in this test, so its default answers.
  h.TipoHistorico = ConfiguracaoEmpresaTexto(u"HPPROVISAOCRE");
  h.Documento = u"000123";
  EXPECT_EQ(U8(h.GetHistorico()), "Vr. venda a prazo ref. NF.: 000123");
  h.Clear();
  // With neither template nor observation the history is empty.
  EXPECT_EQ(U8(h.GetHistorico()), "");
}

TEST(HistoryPieces, FortyCharactersEach) {
  // 85 characters, two full pieces and a rest of 5. The "ç" takes two bytes in UTF-8 but one unit
  // in a String, so a cut that counted bytes would show.
  const String text85 = String(40, u'a') + String(40, u'b') + String(5, u'ç');
  struct Case {
    String text;
    std::string pieces;
  } cases[] = {
      {u"", ""},
      {u"x", "[x]"},
      {String(40, u'a'), "[" + std::string(40, 'a') + "]"},
      {text85, "[" + std::string(40, 'a') + "][" + std::string(40, 'b') + "][ççççç]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    TListaCompHist list;
    THistoricoProvisao::PreparaHistoricoString(c.text, list);
    EXPECT_EQ(Pieces(list), c.pieces);
  }

  // On a posting: the first piece is its history, the others its complements; the history sent
  // joins them with blanks.
  TLancamento posting;
  // Of the three pieces of the 85 characters, the first goes into CompHist and the other two into
  // the list.
  THistoricoProvisao::PreparaHistoricoLancamentoString(text85, posting);
  EXPECT_EQ(posting.CompHist, String(40, u'a'));
  EXPECT_EQ(Pieces(posting.ListaCompHistLan), "[" + std::string(40, 'b') + "][ççççç]");
  // The joining blanks are added, not restored: 85 characters come back as 87, and a word cut at a
  // piece's end would have a blank inside it.
  EXPECT_EQ(TConversorDeDados::MontaHistoricoLancamento(posting),
            String(40, u'a') + u" " + String(40, u'b') + u" ççççç");

  // A leg with no complements gives its own text without a trailing blank.
  TCompLAN leg;
  leg.CompHist = u"perna";
  EXPECT_EQ(TConversorDeDados::MontaHistoricoComplementoLancamento(leg), u"perna");
}
