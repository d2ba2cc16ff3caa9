#pragma once
// TdmdVtBaixaVencimentoCartaoaReceber: settlements of a receivable's card instalment (table BVC)
// behind IBaixaVencimentoCartaoaReceber: the amount the card administrator paid and its fee,
// each with a posting (origins "C" and "T", linked through ORL with the settlement's date),
// split over the receivable's revenue apportionment (RDL through IncluirRDL) where the
// receivable or the fee lacks a class or result centre. Shared rules in VtBaixaaReceber.h.
// A card settlement is active while DTCANCEL is null; this module never sets it: cancelling
// removes the settlement.
#include "receivables/VtBaixaaReceber.h"

class TdmdVtBaixaVencimentoCartaoaReceber : public TdmdVtBaixaaReceberDe<IBaixaVencimentoCartaoaReceber> {
 public:
  DARUZ_CLASS_NAME(TdmdVtBaixaVencimentoCartaoaReceber)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtBaixaVencimentoCartaoaReceber(TComponent* AOwner);

  // Post refuses with "Soma das baixas superior ao valor do vencimento." when the active
  // amounts would exceed the instalment's value at two decimals; stores the settlement, its
  // postings ("Erro gerando lançamento referente a baixa do contas a receber de cartões." + CR
  // LF + the cause when one fails) and its audit row (module "BVCMANUAL"). Errors come back
  // reworded by TraduzErroBanco with nothing of the unit stored and the settlement still being
  // inserted. Delete audits with module "BVCMANUAL", "E".

  // As Delete, audited as a cancellation ("CANCELBVC", "C"); aData and aMotivo are not stored.
  void CancelarBaixa(TDateTime aData, const String& aMotivo) override;
  double GetTaxa() override;
  void SetTaxa(double Value) override;
  // Kept from one Post to the next: the class of the fee posting and of the apportionment rows.
  void SetLAN_CRD_Taxa(const String& Value) override;

  TQueryDoModulo* qryBVC = nullptr;
  String LAN_CRD_Taxa;

 private:
  // Amount received and fee, split over the apportionment where unclassified.
  void GeraLancamentos() override;
  // The fee's class, which the apportionment rows of the amount received may take too.
  void ExigeCadastros(TCodigosCadastrados& Codigos) override;
  void AuditaGravacao() override;
  void AuditaExclusao() override;
};
