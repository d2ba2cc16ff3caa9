/*
 * Answers stock questions for the company in fEmpresa and hands lists back as text rows with
 * fields joined by "|". The two balance lists share one path: CarregaSaldosAjusteLote fills a
 * temporary table that the method owns, a loop turns its rows into text, and the table is freed on
 * return.
 */
#include "commercial/VtAlmoxarifado.h"

#include <memory>

#include "commercial/VtSaldosLotes.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqTempTable.h"
#include "platform/NumberFormat.h"

namespace {

// Balances in the lists: "#.##0,00" in the process's number format.
String TextoSaldo(double Saldo) { return FormatFloat(u",0.00", Saldo); }

}  // namespace

double TAlmoxarifado::GetSaldoEstoque(const String& ces_codigo, const String& pro_codigo, TDateTime aData,
                                      std::int32_t lot_sequencial) {
  // Starts at zero, so the result is defined even if the calculation leaves it untouched.
  double saldo = 0;
  CalculaSaldosLotes(fEmpresa, ces_codigo, pro_codigo, aData, lot_sequencial, saldo);
  return saldo;
}

IListaRequisitantes TAlmoxarifado::GetListaRequisitantes(const String& SQLComplementar) {
  // SQLComplementar lands directly after the quoted company code, so it must bring its own leading
  // blank and connective, as in " and Nome like 'A%'" or " order by Nome".
  const std::unique_ptr<TNqQuery> query =
      OpenSQL(u"select Codigo, Nome from REQ where REQ.EMP_Codigo = " + StrToSQL(fEmpresa) + SQLComplementar);
  IListaRequisitantes lista;
  for (; !query->Eof(); query->Next())
    lista.push_back(query->FieldByName(u"Codigo")->AsString() + u"|" + query->FieldByName(u"Nome")->AsString());
  return lista;
}

IListaEstoquesPRO_CES_LOTE TAlmoxarifado::GetSaldoEstoqueGeral(const String& CES_Codigo, TDateTime aData) {
  std::unique_ptr<TNqTempTable> saldos;
  CarregaSaldosAjusteLote(fEmpresa, CES_Codigo, aData, saldos);
  IListaEstoquesPRO_CES_LOTE lista;
  // Zero and negative balances are listed here too, unlike in GetSaldoEstoqueAtivoComLote.
  for (saldos->First(); !saldos->Eof(); saldos->Next())
    lista.push_back(saldos->FieldByName(u"PRO_Codigo")->AsString() + u"|" +
                    saldos->FieldByName(u"CES_Codigo")->AsString() + u"|" +
                    saldos->FieldByName(u"LOT_Sequencial")->AsString() + u"|" +
                    TextoSaldo(saldos->FieldByName(u"Quantidade")->AsFloat()));
  return lista;
}

IListaEstoqueAtivoComLote TAlmoxarifado::GetSaldoEstoqueAtivoComLote(const String& CES_Codigo, TDateTime aData) {
  std::unique_ptr<TNqTempTable> saldos;
  CarregaSaldosAjusteLote(fEmpresa, CES_Codigo, aData, saldos);
  IListaEstoqueAtivoComLote lista;
  for (saldos->First(); !saldos->Eof(); saldos->Next()) {
    const double saldo = saldos->FieldByName(u"Quantidade")->AsFloat();
    // Tests the unrounded balance: 0.004 is kept although TextoSaldo shows it with two zero
    // decimals. A NaN is dropped as well, since it compares false.
    if (!(saldo > 0)) continue;
    lista.push_back(
        saldos->FieldByName(u"PRO_Codigo")->AsString() + u"|" + saldos->FieldByName(u"CES_Codigo")->AsString() + u"|" +
        saldos->FieldByName(u"LOT_Sequencial")->AsString() + u"|" + saldos->FieldByName(u"LOT_DESCRICAO")->AsString() +
        u"|" + saldos->FieldByName(u"LOT_DATAVALIDADE")->AsString() + u"|" + TextoSaldo(saldo));
  }
  return lista;
}
