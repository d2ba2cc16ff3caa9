/*
 * Builds stock situations row by row with SQL and runs the balance engine over them. A test first
 * writes products, centres, batches and starting balances, then documents; it may then start the
 * engine for one stored document and read the daily balances back as text. The letter of a
 * document's kind picks its tables and columns from one map, which serves both the writing of
 * documents and the engine run, so the two cannot disagree. Every row written belongs to company
 * 01.
 */
#include "StockFixture.h"

#include <map>

#include "commercial/CommercialModules.h"
#include "commercial/VtReprocessaEstoque.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqQueryUtils.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Strings.h"

namespace {

// Children before their parents.
constexpr const char* kTables[] = {"KSIT_CODIGO", "KENT_CODIGO", "KTES_CODIGO", "KDIF_CODIGO", "KDIC_CODIGO", "SDP",
                                   "IAE",         "AET",         "IEN",         "ENT",         "ISI",         "SIT",
                                   "ITE",         "TES",         "IDI",         "DIC",         "IDF",         "DIF",
                                   "LOT",         "EPR",         "DAE",         "REQ",         "GIT"};

// Names of the tables and columns in which the document kinds differ. The centre is a column of
// the header table, the quantity a column of the item table.
struct TabelasTipo {
  const char* cabecalho;
  const char* itens;
  const char* colunaDocumento;
  const char* centro;
  const char* quantidade;
};

// O and D share the tables TES and ITE and differ in the centre column alone: a transfer is seen
// from its origin or from its destination. A letter that is not in the map makes at() throw
// std::out_of_range.
const TabelasTipo& Tabelas(char tipo) {
  static const std::map<char, TabelasTipo> tabelas = {
      {'A', {"AET", "IAE", "AET_CODIGO", "CES_CODIGO", "SALDO"}},
      {'E', {"ENT", "IEN", "ENT_CODIGO", "CES_CODIGO", "QUANTIDADE"}},
      {'S', {"SIT", "ISI", "SIT_CODIGO", "CES_CODIGO", "QTDE"}},
      {'O', {"TES", "ITE", "TES_CODIGO", "CES_ORIGEM", "QUANTIDADE"}},
      {'D', {"TES", "ITE", "TES_CODIGO", "CES_DESTINO", "QUANTIDADE"}},
      {'C', {"DIC", "IDI", "DIC_CODIGO", "CES_CODIGO", "QTDE"}},
      {'F', {"DIF", "IDF", "DIF_CODIGO", "CES_CODIGO", "QTDE"}},
  };
  return tabelas.at(tipo);
}

// The number becomes part of an SQL text, where the decimal separator has to be a dot.
std::string Texto(double valor) { return StringToUtf8(FloatToStrDot(valor)); }

// The rows are ordered in the inner select, before list() joins them. Day and month are padded to
// two digits, so 5 March 2024 reads 05/03/2024.
constexpr const char* kSaldos =
    "select list(linha, ascii_char(10)) from (select CES_CODIGO || '|' || LOT_SEQUENCIAL || '|' || PRO_CODIGO || '|' "
    "|| "
    "lpad(extract(day from DATA), 2, '0') || '/' || lpad(extract(month from DATA), 2, '0') || '/' || "
    "extract(year from DATA) || '|' || cast(QUANTIDADE as numeric(15,2)) as linha from SDP "
    "order by EMP_CODIGO, CES_CODIGO, LOT_SEQUENCIAL, PRO_CODIGO, DATA)";

}  // namespace

void StockFixture::SetUpTestSuite() {
  EntityHelpersFixture::SetUpTestSuite();
  RegisterCommercialModules();
}

void StockFixture::SetUp() {
  EntityHelpersFixture::SetUp();
  std::string script;
  for (const char* table : kTables) script += std::string("delete from ") + table + ";";
  Script(script);
  // The notifier is not kept in the fixture object, so one set by an earlier test would otherwise
  // still be there.
  SetNotificadorEstoqueMinimo(nullptr);
}

void StockFixture::Produto(const std::string& codigo, const std::string& nome, bool negativo) {
  Script("insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', '" + codigo + "', '" + nome +
         "', " + (negativo ? "1" : "0") + ")");
}

void StockFixture::Centro(const std::string& codigo, const std::string& nome) {
  Script("insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '" + codigo + "', '" + nome + "')");
}

void StockFixture::Lote(int sequencial, const std::string& lote, const std::string& validade) {
  // An empty expiry date is stored as null, not as an empty text.
  Script("insert into LOT (EMP_CODIGO, SEQUENCIAL, LOTE, DATAVALIDADE) values ('01', " + std::to_string(sequencial) +
         ", '" + lote + "', " + (validade.empty() ? "null" : "'" + validade + "'") + ")");
}

void StockFixture::SaldoDiario(const std::string& centro, int lote, const std::string& produto, const std::string& dia,
                               double quantidade) {
  Script("insert into SDP (EMP_CODIGO, CES_CODIGO, LOT_SEQUENCIAL, PRO_CODIGO, DATA, QUANTIDADE) values ('01', '" +
         centro + "', " + std::to_string(lote) + ", '" + produto + "', '" + dia + "', " + Texto(quantidade) + ")");
}

void StockFixture::Movimento(char tipo, const std::string& documento, const std::string& centro, const std::string& dia,
                             const std::string& hora, const std::string& produto, int lote, double quantidade,
                             double fator, const std::string& destino) {
  // Calling this again with the same document code adds an item to it; the centre, day, hour and
  // destination of the later calls are then ignored, because the header is already stored.
  const TabelasTipo& t = Tabelas(tipo);
  const std::string cabecalho = t.cabecalho;
  const std::string chave = "EMP_CODIGO = '01' and CODIGO = '" + documento + "'";
  if (Committed("select count(*) from " + cabecalho + " where " + chave) == "0") {
    // The hour is stored as a time on 1899-12-30, day zero of TDateTime: "08:00" becomes
    // '1899-12-30 08:00:00'.
    const std::string momento = "'" + dia + "', '1899-12-30 " + hora + ":00'";
    if (cabecalho == "TES")
      Script("insert into TES (EMP_CODIGO, CODIGO, CES_ORIGEM, CES_DESTINO, DATA, HORA) values ('01', '" + documento +
             "', '" + centro + "', '" + (destino.empty() ? centro : destino) + "', " + momento + ")");
    else
      Script("insert into " + cabecalho + " (EMP_CODIGO, CODIGO, CES_CODIGO, DATA, HORA) values ('01', '" + documento +
             "', '" + centro + "', " + momento + ")");
  }
  const std::string itens = t.itens;
  // Items are numbered from 1 by counting those already stored: with two rows present the next one
  // gets 3.
  const std::string sequencial = std::to_string(
      std::stoi(Committed("select count(*) from " + itens + " where " + t.colunaDocumento + " = '" + documento + "'")) +
      1);
  // The conversion factor is written for kind E alone; for the other kinds the argument has no
  // effect.
  Script("insert into " + itens + " (EMP_CODIGO, " + t.colunaDocumento + ", PRO_CODIGO, SEQUENCIAL, LOT_SEQUENCIAL, " +
         t.quantidade + (tipo == 'E' ? ", FATORCONVERSAO" : "") + ") values ('01', '" + documento + "', '" + produto +
         "', " + sequencial + ", " + std::to_string(lote) + ", " + Texto(quantidade) +
         (tipo == 'E' ? ", " + Texto(fator) : "") + ")");
}

String StockFixture::Saldos() { return Current(Utf8ToString(kSaldos)); }
std::string StockFixture::SaldosGravados() { return Committed(kSaldos); }

// The first letter of the kind chooses the tables, while the whole text goes to the engine. A
// negative starting day stands for the header's own day.
void StockFixture::Reprocessa(const std::string& tipo, const std::string& documento, double DataInicial) {
  const TabelasTipo& t = Tabelas(tipo[0]);
  const String codigo = Utf8ToString(documento);
  // Both queries have to stay open until the engine returns, because the fields passed to it
  // belong to them.
  const std::unique_ptr<TNqQuery> cabecalho = OpenSQL(u"select * from " + Utf8ToString(t.cabecalho) +
                                                      u" where EMP_CODIGO = '01' and CODIGO = " + StrToSQL(codigo));
  const std::unique_ptr<TNqQuery> itens =
      OpenSQL(u"select * from " + Utf8ToString(t.itens) + u" where EMP_CODIGO = '01' and " +
              Utf8ToString(t.colunaDocumento) + u" = " + StrToSQL(codigo) + u" order by SEQUENCIAL");
  TNqField* data = cabecalho->FieldByName(u"DATA");
  ReprocessaSaldosLote(u"01", true, false, itens.get(), data, cabecalho->FieldByName(u"HORA"),
                       cabecalho->FieldByName(Utf8ToString(t.centro)), itens->FieldByName(u"PRO_CODIGO"),
                       itens->FieldByName(u"LOT_SEQUENCIAL"), itens->FieldByName(Utf8ToString(t.quantidade)),
                       DataInicial < 0 ? data->AsDateTime() : DataInicial, Utf8ToString(tipo), false, 0,
                       tipo == "E" ? itens->FieldByName(u"FATORCONVERSAO") : nullptr);
}
