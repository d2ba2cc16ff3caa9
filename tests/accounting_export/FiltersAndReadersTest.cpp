// Provision filters (clause builders and the shared settlement selects), the reader base and the
// first-value lookup.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ExportDatabase.h"
#include "accounting_export/VtConsultaDados.h"
#include "accounting_export/VtFiltroProvisoes.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"

namespace {

// The table codes an origin's filter sets.
struct Tabelas {
  // The cases fill these by position and leave the trailing ones empty, so a new field belongs at
  // the end unless each initializer list is changed.
  const char16_t* tabela;
  const char16_t* rateios = u"";
  const char16_t* pai = u"";
  const char16_t* campoData = u"";
  const char16_t* venc = u"";
};

// An origin filter of company "01".
class FiltroDeTeste : public TFiltroProvisoes {
 public:
  // Sets only the table names and the company. The remaining members keep the defaults of
  // TFiltroProvisoes, which the cases with no setup rely on. A test may overwrite the company
  // afterwards.
  explicit FiltroDeTeste(const Tabelas& t) {
    NomeTabela = t.tabela;
    TabelaRateios = t.rateios;
    NomeTabelaPai = t.pai;
    CampoData = t.campoData;
    TabelaVenc = t.venc;
    EMP_Codigo = u"01";
  }
};

// Runs of blanks and line breaks as one blank, none at the ends.
std::string Collapsed(const String& text) {
  // Lets the expected SQL be written on one line whatever layout the builders use. Working byte by
  // byte is sound because the bytes of a multi-byte UTF-8 character never equal a blank. Blanks
  // inside quoted values are collapsed too.
  std::string out;
  bool blank = false;
  for (char c : StringToUtf8(text)) {
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
      blank = true;
      continue;
    }
    // A pending blank is written only when another character follows, which drops blanks at the
    // end; the test on out drops them at the start. For example, "  a \r\n b " becomes "a b".
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

using Preparo = std::function<void(FiltroDeTeste&)>;
using Builder = std::function<String(const FiltroDeTeste&)>;

// For cases that check what a filter yields straight from its constructor.
const Preparo kNothing = [](FiltroDeTeste&) {};

// Sets both ends, since the period condition stays empty with only one of them. The expected
// clauses show these dates as month/day/year: '03/01/2024' and '03/31/2024'.
void Period(FiltroDeTeste& f) {
  f.DataInicial = EncodeDate(2024, 3, 1);
  f.DataFinal = EncodeDate(2024, 3, 31);
}

}  // namespace

// Needs the database fixture because some results depend on the session: the settlement account
// condition uses the selected company "01" even when the filter holds another.
class Filters : public ExportDatabaseTest {};

// Compares the whole text of each condition. An empty expected text means that the builder adds no
// condition, as with an establishment selector of 0 or -1, a period with one end, or a blank code.
// A selector of 7 instead gives a subselect on mest with id = 7 and the filter's company.
TEST_F(Filters, ClauseBuilders) {
  const Tabelas cre{u"CRE", u"RRR", u"", u"DtEmissao"};
  struct Case {
    const char* name;
    Tabelas tabelas;
    Preparo setup;
    // Holds either a pointer to a member function of the base class or a lambda; std::function
    // calls both with the filter as argument. The lambdas serve the builders that take parameters
    // or are static.
    Builder build;
    const char* expected;
  } cases[] = {
      {"company", cre, kNothing, &TFiltroProvisoes::GetFiltroEmpresa, "CRE.EMP_Codigo = '01'"},
      {"establishment selector 0", cre, kNothing, &TFiltroProvisoes::GetFiltroEstabelecimento, ""},
      {"establishment selector -1", cre, [](FiltroDeTeste& f) { f.EST_Selector = -1; },
       &TFiltroProvisoes::GetFiltroEstabelecimento, ""},
      {"establishment selector 7", cre, [](FiltroDeTeste& f) { f.EST_Selector = 7; },
       &TFiltroProvisoes::GetFiltroEstabelecimento,
       "CRE.EST_Codigo in (select est_codigo from mest where id = 7 and emp_codigo = '01')"},
      {"parent establishment", Tabelas{u"BVP", u"", u"CPG", u"Data"},
       [](FiltroDeTeste& f) { f.EST_Selector = 2; }, &TFiltroProvisoes::GetFiltroEstabelecimentoPai,
       "CPG.EST_Codigo in (select est_codigo from mest where id = 2 and emp_codigo = '01')"},
      {"period start alone", cre, [](FiltroDeTeste& f) { f.DataInicial = EncodeDate(2024, 3, 1); },
       &TFiltroProvisoes::GetFiltroPeriodo, ""},
      {"period end alone", cre, [](FiltroDeTeste& f) { f.DataFinal = EncodeDate(2024, 3, 31); },
       &TFiltroProvisoes::GetFiltroPeriodo, ""},
      {"period", cre, Period, &TFiltroProvisoes::GetFiltroPeriodo,
       "CRE.DtEmissao between '03/01/2024' and '03/31/2024'"},
      {"export flag by default", cre, kNothing, &TFiltroProvisoes::GetFiltroExportacao, "CRE.ExportaXW = 1"},
      {"export flag not required", cre, [](FiltroDeTeste& f) { f.ConsiderarTodosLancamentos = true; },
       &TFiltroProvisoes::GetFiltroExportacao, ""},
      {"already exported: blank", cre, [](FiltroDeTeste& f) { f.JaExportados = u"  "; },
       &TFiltroProvisoes::GetFiltroJaExportado, ""},
      {"already exported: T", cre, [](FiltroDeTeste& f) { f.JaExportados = u"T"; },
       &TFiltroProvisoes::GetFiltroJaExportado, ""},
      {"already exported: N", cre, [](FiltroDeTeste& f) { f.JaExportados = u"N"; },
       &TFiltroProvisoes::GetFiltroJaExportado, "CRE.JaExportado = 0"},
      {"already exported: S", cre, [](FiltroDeTeste& f) { f.JaExportados = u"S"; },
       &TFiltroProvisoes::GetFiltroJaExportado, "CRE.JaExportado = 1"},
      {"own code on its own table", cre, [](FiltroDeTeste& f) { f.Codigo = u"000001"; },
       [](const FiltroDeTeste& f) { return f.GetFiltroCodigo(u"cre"); }, "CRE.Codigo = '000001'"},
      {"code of another table", Tabelas{u"DAC"}, [](FiltroDeTeste& f) { f.Codigo = u"A1"; },
       [](const FiltroDeTeste& f) { return f.GetFiltroCodigo(u"ACL"); }, "DAC.ACL_Codigo = 'A1'"},
      {"blank code", cre, [](FiltroDeTeste& f) { f.Codigo = u" "; },
       [](const FiltroDeTeste& f) { return f.GetFiltroCodigo(u"CRE"); }, ""},
      {"parent code", Tabelas{u"DAC"},
       [](FiltroDeTeste& f) {
         // The own code has to be filled as well: with it blank, the parent condition comes out
         // empty, as the next case shows. The value compared is still the parent's, 'A1', not
         // 'D1'.
         f.Codigo = u"D1";
         f.Codigo_Pai = u"A1";
       },
       [](const FiltroDeTeste& f) { return f.GetFiltroCodigoPai(u"ACL"); }, "DAC.ACL_Codigo = 'A1'"},
      {"parent code while the own code is blank", Tabelas{u"DAC"},
       [](FiltroDeTeste& f) { f.Codigo_Pai = u"A1"; },
       [](const FiltroDeTeste& f) { return f.GetFiltroCodigoPai(u"ACL"); }, ""},
      {"allocations", cre, [](FiltroDeTeste& f) { f.Codigo = u"000001"; }, &TFiltroProvisoes::GetFiltroRateios,
       "RRR.EMP_Codigo = '01' and RRR.CRE_Codigo = '000001'"},
      {"account selector 0", Tabelas{u"LAN"}, kNothing, &TFiltroProvisoes::GetFiltroConta, ""},
      {"account selector", Tabelas{u"LAN"}, [](FiltroDeTeste& f) { f.CON_Selector = 3; },
       &TFiltroProvisoes::GetFiltroConta,
       "LAN.CON_Codigo in (select MCON.CON_Codigo from MCON where MCON.Id = 3 and MCON.EMP_Codigo = '01')"},
      {"account selector of a transfer", Tabelas{u"TCF"}, [](FiltroDeTeste& f) { f.CON_Selector = 3; },
       &TFiltroProvisoes::GetFiltroConta,
       "TCF.CON_Origem in (select MCON.CON_Codigo from MCON where MCON.Id = 3 and MCON.EMP_Codigo = '01')"},
      {"settlement postings without period", cre, kNothing, &TFiltroProvisoes::GetFiltroLancamentosBaixa,
       "LAN.EMP_Codigo = '01'"},
      {"settlement postings in a period", cre, Period, &TFiltroProvisoes::GetFiltroLancamentosBaixa,
       "LAN.EMP_Codigo = '01' and LAN.Data between '03/01/2024' and '03/31/2024'"},
      // Built whatever the selector holds, with the session's company, not the filter's.
      {"settlement account", cre, [](FiltroDeTeste& f) { f.EMP_Codigo = u"99"; },
       &TFiltroProvisoes::GetFiltroContaLAN,
       "and LAN.CON_Codigo in (select MCON.CON_Codigo from MCON where MCON.Id = 0 and MCON.EMP_Codigo = '01')"},
      {"observation of a receivable on Firebird", cre, kNothing,
       [](const FiltroDeTeste&) { return TFiltroProvisoes::GetCampoOBSCRE(); }, ", CRE.OBS as CRE_OBS"},
      {"postings of a settlement", cre, Period,
       [](const FiltroDeTeste& f) { return f.GetSQLLancamentosBaixa(u"D", u" and ORL.CRE_Codigo = 'C1'"); },
       "select LAN.EMP_Codigo, LAN.Codigo, LAN.CON_Codigo, LAN.EST_Codigo, LAN.CRS_Codigo, LAN.Historico, "
       "ORL.CPG_Codigo, ORL.BVP_VCP_Data, ORL.BVP_VCP_Sequencial, ORL.BVP_Sequencial, ORL.CRE_Codigo, "
       "ORL.BVD_VDR_Sequencial, ORL.BVD_Sequencial, ORL.BVH_VHR_Sequencial, ORL.BVH_Data, ORL.BVH_Sequencial, "
       "ORL.BVC_VCR_Sequencial, ORL.BVC_Data, ORL.BVC_Sequencial, LAN.HIS_Codigo from LAN join ORL on "
       "LAN.EMP_Codigo = ORL.EMP_Codigo and LAN.Codigo = ORL.LAN_Codigo where LAN.EMP_Codigo = '01' and "
       "LAN.Data between '03/01/2024' and '03/31/2024' and ORL.CRE_Codigo = 'C1' and LAN.Origem = 'D'"},
      {"postings of a settlement, any origin", cre, kNothing,
       [](const FiltroDeTeste& f) {
         // An origin of one blank counts as no origin, so the condition on LAN.Origem is absent
         // from the result.
         const String sql = f.GetSQLLancamentosBaixa(u" ", u"");
         // Drops the column list and the join, which the case before this one already compares in
         // full.
         return sql.substr(sql.find(u"where"));
       },
       "where LAN.EMP_Codigo = '01'"},
      {"allocations of an instalment", Tabelas{u"BVD", u"", u"CRE", u"", u"VDR"},
       [](FiltroDeTeste& f) {
         // The parent's code selects the receivable, and the instalment number goes into the join
         // as VDR.sequencial = 2. Because that condition sits in the left join and not in the
         // where clause, allocations are still returned when no such instalment exists, with a
         // null Valor_Venc.
         f.Codigo_Pai = u"C1";
         f.Sequencial_Vencimento = 2;
       },
       &TFiltroProvisoes::GetSQLRateiosVencimento,
       "select RRR.EST_CODIGO, RRR.CRS_Codigo, Sum(RRR.valor) as RRR_Valor, VDR.valor as Valor_Venc, "
       "RRR.CRD_CODIGO from RRR left join VDR on VDR.EMP_Codigo = RRR.EMP_Codigo and VDR.CRE_codigo = "
       "RRR.CRE_codigo and VDR.DtCancel is null and VDR.sequencial = 2 where RRR.EMP_Codigo = '01' and "
       "RRR.CRE_Codigo = 'C1' group by RRR.EST_CODIGO, RRR.CRS_Codigo, VDR.valor, RRR.CRD_CODIGO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new filter for each case, so that no setting leaks from one to the next.
    FiltroDeTeste filter(c.tabelas);
    c.setup(filter);
    EXPECT_EQ(Collapsed(c.build(filter)), c.expected);
  }
}

TEST_F(Filters, QuotesInValuesAreDoubledInEveryCondition) {
  // Fills every table name, and below both selectors and both ends of the period, because a
  // builder with a missing input may return an empty text, in which there would be no quoted value
  // to look for.
  FiltroDeTeste f(Tabelas{u"CRE", u"RRR", u"CPG", u"DtEmissao", u"VDR"});
  // As an SQL literal this value must read '0''1'. Left single, its quote would end the literal
  // after the 0.
  f.EMP_Codigo = u"0'1";
  f.Codigo = u"C'1";
  f.Codigo_Pai = u"P'1";
  f.EST_Selector = 1;
  f.CON_Selector = 1;
  Period(f);
  // GetFiltroContaLAN has no place in this list: it takes the session's company, so the quoted
  // value would not appear in its text.
  const std::pair<const char*, String> built[] = {
      {"company", f.GetFiltroEmpresa()},
      {"establishment", f.GetFiltroEstabelecimento()},
      {"parent establishment", f.GetFiltroEstabelecimentoPai()},
      {"allocations", f.GetFiltroRateios()},
      {"account", f.GetFiltroConta()},
      {"settlement postings", f.GetSQLLancamentosBaixa(u"D'", u"")},
      {"instalment allocations", f.GetSQLRateiosVencimento()},
  };
  for (const auto& [name, text] : built) {
    SCOPED_TRACE(name);
    const std::string sql = StringToUtf8(text);
    EXPECT_NE(sql.find("'0''1'"), std::string::npos) << sql;
    // The check above passes as soon as one place is right. This one catches a text that repeats
    // the company and leaves the quote single in another place.
    EXPECT_EQ(sql.find("'0'1'"), std::string::npos) << sql;
  }
  // On the filter's own table the column is plain Codigo; for a parent table the next line expects
  // the table name as prefix, CPG_Codigo.
  EXPECT_EQ(Collapsed(f.GetFiltroCodigo(u"CRE")), "CRE.Codigo = 'C''1'");
  EXPECT_EQ(Collapsed(f.GetFiltroCodigoPai(u"CPG")), "CRE.CPG_Codigo = 'P''1'");
  // The origin D' gives three quotes in a row at the end: two for the doubled one and one that
  // closes the literal.
  EXPECT_NE(Collapsed(f.GetSQLLancamentosBaixa(u"D'", u"")).find("LAN.Origem = 'D'''"), std::string::npos);
  // The allocations are looked up by the parent's code, P'1, and not by the filter's own code,
  // C'1.
  EXPECT_NE(Collapsed(f.GetSQLRateiosVencimento()).find("RRR.CRE_Codigo = 'P''1'"), std::string::npos);
}

// Joins conditions with " and " only when both sides have text, so a builder's empty result can be
// passed on without a check. A clause of blanks counts as empty.
TEST(FilterClauses, AdicionaFiltro) {
  struct Case {
    const char* where;
    const char* clause;
    const char* expected;
  } cases[] = {{"", "a = 1", "a = 1"}, {"a = 1", "b = 2", "a = 1 and b = 2"}, {"a = 1", "  ", "a = 1"},
               {"", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.where) + "|" + c.clause);
    // Passed by reference and extended in place, hence a fresh copy for each case.
    String where = Utf8ToString(c.where);
    TFiltroProvisoes::AdicionaFiltro(where, Utf8ToString(c.clause));
    EXPECT_EQ(StringToUtf8(where), c.expected);
  }
}

class FirstValue : public ExportDatabaseTest {};

TEST_F(FirstValue, TakesTheFirstValueThatIsNotBlank) {
  Sql(u"insert into MCCCLI (EMP_CODIGO, EST_CODIGO, CLI_CODIGO, CONTACONTABIL, CONTACONTABILACL) values "
      u"('01', 'E1', 'A-NULL', null, '2.1')");
  Sql(u"insert into MCCCLI (EMP_CODIGO, EST_CODIGO, CLI_CODIGO, CONTACONTABIL, CONTACONTABILACL) values "
      u"('01', 'E1', 'A-BLANK', '  ', '2.2')");
  // The quote is doubled here because this is SQL text; the lookup below receives the plain value
  // O'Neil and has to find the same row.
  Sql(u"insert into MCCCLI (EMP_CODIGO, EST_CODIGO, CLI_CODIGO, CONTACONTABIL, CONTACONTABILACL) values "
      u"('01', 'E1', 'O''Neil', '1.3', '2.3')");
  Sql(u"insert into MCCCLI (EMP_CODIGO, EST_CODIGO, CLI_CODIGO, CONTACONTABIL, CONTACONTABILACL) values "
      u"('01', 'E1', 'BOTH-NULL', null, null)");
  // The columns are tried in the order given. A-NULL and A-BLANK skip an unusable first column and
  // give the second, while O'Neil has both filled and stops at 1.3. A row with two nulls and a
  // customer without a row both give an empty text.
  struct Case {
    String cliente;
    const char* expected;
  } cases[] = {{u"A-NULL", "2.1"}, {u"A-BLANK", "2.2"}, {u"O'Neil", "1.3"}, {u"BOTH-NULL", ""}, {u"NONE", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.cliente));
    // Starts with a value so that the last two cases prove the result is cleared, not left as it
    // was, when nothing is found.
    String result = u"old";
    // Key columns and key values pair up by position: the customer is second in both lists and the
    // establishment third.
    BuscaPrimeiroValor(u"MCCCLI", {u"EMP_CODIGO", u"CLI_CODIGO", u"EST_CODIGO"}, result,
                       {u"CONTACONTABIL", u"CONTACONTABILACL"}, {u"01", c.cliente, u"E1"});
    EXPECT_EQ(StringToUtf8(result), c.expected);
  }

  // Names pasted into the text must be identifiers; the lists must fit.
  String result;
  // Each list is valid by itself, so every call below has exactly one bad argument and the
  // exception can be put down to it.
  const std::vector<String> key{u"CLI_CODIGO"}, value{u"X"}, column{u"CONTACONTABIL"};
  EXPECT_THROW(BuscaPrimeiroValor(u"MCCCLI;", key, result, column, value), Exception);
  EXPECT_THROW(BuscaPrimeiroValor(u"MCCCLI", {u"CLI_CODIGO = CLI_CODIGO or 1"}, result, column, value), Exception);
  EXPECT_THROW(BuscaPrimeiroValor(u"MCCCLI", key, result, {u"(select 1)"}, value), Exception);
  // One key column with no value for it: the two lists must have the same length.
  EXPECT_THROW(BuscaPrimeiroValor(u"MCCCLI", key, result, column, {}), Exception);
  // Without a column to read there is nothing to look up, which is an error and not an empty
  // result.
  EXPECT_THROW(BuscaPrimeiroValor(u"MCCCLI", key, result, {}, value), Exception);
}

namespace {

// A reader in the pattern of the origins: one provision per row, mapped, appended to the
// caller's list.
class LeitorDeTeste : public TConsultaDados {
 public:
  // Appends to the list without emptying it, so a caller that wants only these rows passes an
  // empty one. The left join keeps receivables whose customer is not registered.
  void PopulaListaProvisoes(TListaProvisoesCRE& lista) {
    PercorreRegistros(
        u"select CRE.EST_CODIGO, CRE.CODIGO, CRE.DOCUMENTO, CRE.OBS, CRE.CLI_CODIGO, CLI.NOME as CLI_NOME\r\n"
        u"from CRE left join CLI on CLI.EMP_CODIGO = CRE.EMP_CODIGO and CLI.CODIGO = CRE.CLI_CODIGO\r\n"
        u"where CRE.EMP_CODIGO = '01' order by CRE.CODIGO",
        [&](TNqQuery& row) {
          // The object joins the list first and is filled through the returned pointer.
          auto* p = lista.Add(new TProvisaoCRE);
          // The names differ in case from the column names in the select, so the field lookup has
          // to ignore case.
          p->EST_Codigo = row.FieldByName(u"EST_Codigo")->AsString();
          p->Codigo = row.FieldByName(u"Codigo")->AsString();
          p->Documento = row.FieldByName(u"Documento")->AsString();
          p->OBS = row.FieldByName(u"OBS")->AsString();
          p->CLI_Codigo = row.FieldByName(u"CLI_Codigo")->AsString();
          p->CLI_Nome = row.FieldByName(u"CLI_Nome")->AsString();
        });
  }
};

}  // namespace

TEST_F(FirstValue, ReaderWalksEveryRow) {
  Sql(u"insert into CLI (EMP_CODIGO, CODIGO, NOME) values ('01', 'K1', 'Ana')");
  Sql(u"insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, DOCUMENTO) values ('01', 'R1', 'E1', 'K1', 'NF1')");
  // K9 has no row in CLI, so the joined name is null; DOCUMENTO is left out of the insert and is
  // null as well.
  Sql(u"insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, OBS) values ('01', 'R2', 'E1', 'K9', 'sem cliente')");
  TListaProvisoesCRE lista;
  LeitorDeTeste().PopulaListaProvisoes(lista);
  // Stops here on a wrong count, since the lines below index the list. The order by CODIGO fixes
  // R1 at 0 and R2 at 1.
  ASSERT_EQ(lista.Count(), 2);
  EXPECT_EQ(lista.Items(0)->CLI_Nome, u"Ana");
  EXPECT_EQ(lista.Items(0)->Documento, u"NF1");
  EXPECT_EQ(lista.Items(1)->CLI_Nome, u"");  // null columns read as ""
  EXPECT_EQ(lista.Items(1)->Documento, u"");
  EXPECT_EQ(lista.Items(1)->OBS, u"sem cliente");
}
