#pragma once
// TAlmoxarifado: the stock questions of one company (IAlmoxarifado): a product's balance at a
// moment, every balance of a centre at a moment (all of them, or the positive ones with their
// batch's text and expiry), and the requesters. Counted: it frees itself with its last
// reference. Each call queries afresh on the current connection of the calling thread;
// database errors pass to the caller.
#include "facade/IntfFinanceiro.h"
#include "platform/Interfaces.h"

class TAlmoxarifado : public TInterfacedObject, public IAlmoxarifado {
 public:
  DARUZ_CLASS_NAME(TAlmoxarifado)
  explicit TAlmoxarifado(const String& Empresa) : fEmpresa(Empresa) {}

  double GetSaldoEstoque(const String& ces_codigo, const String& pro_codigo, TDateTime aData,
                         std::int32_t lot_sequencial) override;
  // SQLComplementar is appended to the statement unchanged: SQL the host writes, never text
  // an end user typed.
  IListaRequisitantes GetListaRequisitantes(const String& SQLComplementar) override;
  IListaEstoquesPRO_CES_LOTE GetSaldoEstoqueGeral(const String& CES_Codigo, TDateTime aData) override;
  IListaEstoqueAtivoComLote GetSaldoEstoqueAtivoComLote(const String& CES_Codigo, TDateTime aData) override;

 private:
  String fEmpresa;
};
