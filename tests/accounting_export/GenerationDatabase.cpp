/*
 * Fills the registries that posting tests refer to and offers helpers that write one receivable,
 * payable, instalment or allocation row each. SetUp starts from the emptied tables of the base
 * fixture, so every test sees the same accounts. The helpers build insert statements as text and
 * run them through Sql; a document's row and its children are tied by the code the test passes to
 * each. Legs turns a generated posting into one line of text for comparison.
 */
#include "GenerationDatabase.h"

#include <string>

#include "platform/Strings.h"

namespace {

// Called twice on the same list, once for the column names and once for the values, so both parts
// of an insert keep the same order. The pair OBS and 'x' gives ", OBS" and then ", 'x'". Values
// are pasted as SQL, so text must bring its own quotes.
String Columns(std::initializer_list<std::pair<String, String>> extra, bool names) {
  String text;
  for (const auto& [column, value] : extra) text += u", " + (names ? column : value);
  return text;
}

}  // namespace

void GenerationDatabaseTest::SetUp() {
  // Must come first: it empties these same tables and would delete the rows inserted below.
  ExportDatabaseTest::SetUp();
  for (const char16_t* sql : {
           u"insert into EST (EMP_CODIGO, CODIGO, NOME, ESTCONTABIL) values ('01', 'E1', 'Matriz', '0001')",
           u"insert into EST (EMP_CODIGO, CODIGO, NOME, ESTCONTABIL) values ('01', 'E2', 'Filial', '0002')",
           u"insert into CLI (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL, CONTACONTABILACL) values ('01', 'K1', 'Papelaria', '1.1.2.01', '2.1.9.01')",
           u"insert into FRN (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL, CONTACONTABILAFR) values ('01', 'F1', 'Tintas', '2.1.1.01', '1.1.9.01')",
           u"insert into FRN (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'FT', 'Prefeitura', '2.1.3.01')",
           u"insert into CRD (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'R1', 'Vendas', '3.1.1')",
           u"insert into CRD (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL, CONTACONTABILESTOQUE) values ('01', 'R2', 'Compras', '3.1.2', '1.1.5')",
           u"insert into CRS (EMP_CODIGO, CODIGO, NOME, CRS_CONTABIL, CONTACONTABIL) values ('01', 'S1', 'Loja', 'CR01', '4.1.1')",
           u"insert into CRS (EMP_CODIGO, CODIGO, NOME, CRS_CONTABIL, CONTACONTABIL) values ('01', 'S2', 'Eventos', 'CR02', '4.1.2')",
           u"insert into CON (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'C1', 'Caixa', '1.1.1.01')",
           u"insert into CON (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'C2', 'Banco', '1.1.1.02')",
       })
    Sql(sql);
}

void GenerationDatabaseTest::Receivable(const String& Codigo, const String& Valor,
                                        std::initializer_list<std::pair<String, String>> Extra) {
  // Extra must not name a column already listed here, as an insert cannot set one column twice.
  // The code also forms the document number: C1 gets NF-C1.
  Sql(u"insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, CRD_CODIGO, DTEMISSAO, EXPORTAXW, RENEGOCIADO, "
      u"DOCUMENTO, VALOR" + Columns(Extra, true) + u") values ('01', '" + Codigo +
      u"', 'E1', 'K1', 'R1', '2024-03-10', 1, 0, 'NF-" + Codigo + u"', " + Valor + Columns(Extra, false) + u")");
}

void GenerationDatabaseTest::Instalment(const String& Tabela, const String& Codigo, int Sequencial, bool Cancelada,
                                        const String& Desconto) {
  // The discount column is written for VDR only. The value list below repeats the same test, so
  // names and values stay equal in number; for VHR and VCR the argument is ignored.
  const String desconto = Tabela == u"VDR" ? u", DESCONTO" : u"";
  Sql(u"insert into " + Tabela + u" (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DTCANCEL" + desconto +
      u") values ('01', '" + Codigo + u"', " + IntToStr(Sequencial) + u", 10, " +
      (Cancelada ? u"'2024-03-11'" : u"null") + (Tabela == u"VDR" ? u", " + Desconto : String()) + u")");
}

void GenerationDatabaseTest::RevenueAllocation(const String& Codigo, const String& Est, const String& Crs,
                                               const String& Crd, const String& Valor) {
  Sql(u"insert into RRR (EMP_CODIGO, CRE_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values ('01', '" + Codigo +
      u"', '" + Est + u"', '" + Crs + u"', '" + Crd + u"', " + Valor + u")");
}

void GenerationDatabaseTest::Payable(const String& Codigo, const String& Valor,
                                     std::initializer_list<std::pair<String, String>> Extra) {
  Sql(u"insert into CPG (EMP_CODIGO, CODIGO, EST_CODIGO, FRN_CODIGO, DTEMISSAO, EXPORTAXW, DOCUMENTO, VALOR" +
      Columns(Extra, true) + u") values ('01', '" + Codigo + u"', 'E1', 'F1', '2024-03-10', 1, 'D-" + Codigo + u"', " +
      Valor + Columns(Extra, false) + u")");
}

void GenerationDatabaseTest::PayableInstalment(const String& Codigo, int Sequencial, bool Cancelada, bool Quitada) {
  // Settled and cancelled are written independently, so a row may be both, either or neither.
  Sql(u"insert into VCP (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL, DATA, VALOR, QUITADO, DTCANCEL) values ('01', '" +
      Codigo + u"', " + IntToStr(Sequencial) + u", '2024-04-10', 10, " + (Quitada ? u"1" : u"0") + u", " +
      (Cancelada ? u"'2024-03-11'" : u"null") + u")");
}

void GenerationDatabaseTest::ExpenseAllocation(const String& Codigo, const String& Est, const String& Crs,
                                               const String& Crd, const String& Valor) {
  // Nothing compares the allocated values with the payable's total, so a test chooses whether they
  // add up.
  Sql(u"insert into DCP (EMP_CODIGO, CPG_CODIGO, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR) values ('01', '" + Codigo +
      u"', '" + Est + u"', '" + Crs + u"', '" + Crd + u"', " + Valor + u")");
}

std::string GenerationDatabaseTest::Legs(const TLancamento& Lancamento) {
  std::string text;
  // Follows the order of the list, so a comparison also checks the order of the legs. A posting
  // without legs gives an empty text.
  for (int i = 0; i < Lancamento.ListaCompLan.Count(); ++i) {
    const TCompLAN& leg = *Lancamento.ListaCompLan.Items(i);
    if (!text.empty()) text += "; ";
    // Fields are joined by single blanks even when one is empty: a leg without a cost centre shows
    // two blanks before its value.
    text += StringToUtf8(leg.CredDeb + u" " + leg.NumeroConta + u" " + leg.Est + u" " + leg.CRS + u" " +
                         leg.ValorAbsMovConta);
  }
  return text;
}
