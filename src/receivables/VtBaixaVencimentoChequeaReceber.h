#pragma once
// TdmdVtBaixaVencimentoChequeaReceber: settlements of a receivable's cheque instalment (table
// BVH) behind IBaixaVencimentoChequeaReceber: the amount received, the discount granted and the
// interest received, each with a posting (origins "H", "Q", "R", linked through ORL) that
// carries its class and result centre as they are (never split). Shared rules in
// VtBaixaaReceber.h. A cheque settlement is active while neither DTCANCEL nor DTDEVOLUCAO
// (a returned cheque, set elsewhere) is set; cancelling keeps the row with its DTCANCEL.
#include "receivables/VtBaixaaReceber.h"

class TdmdVtBaixaVencimentoChequeaReceber : public TdmdVtBaixaComDescontoDe<IBaixaVencimentoChequeaReceber> {
 public:
  DARUZ_CLASS_NAME(TdmdVtBaixaVencimentoChequeaReceber)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtBaixaVencimentoChequeaReceber(TComponent* AOwner);

  // Post refuses with "Soma das baixas superior ao valor do vencimento." when the active
  // amounts would exceed the instalment's value at two decimals; stores the settlement, its
  // postings ("Erro gerando lançamento referente a baixa do contas a receber de cheques." + CR LF
  // + the cause when one fails) and its audit row (module "BVHMANUAL"). Errors come back
  // reworded by TraduzErroBanco with nothing of the unit stored and the settlement still being
  // inserted. Delete audits with module "BVHMANUAL", "E".

  // Always raises Exception "Method no implemented.".
  void Edit() override;
  // Removes the export and the postings with their links, stores DTCANCEL := aData and
  // OBSCANCEL := aMotivo, sets the paid mark from the active settlements left and audits
  // ("CANCELBVH", "C"). Any failure leaves the settlement active.
  void CancelarBaixa(TDateTime aData, const String& aMotivo) override;

  TQueryDoModulo* qryBVH = nullptr;

 private:
  // Amount received, discount, interest; class and result centre as they are.
  void GeraLancamentos() override;
  void AuditaGravacao() override;
  void AuditaExclusao() override;
};
