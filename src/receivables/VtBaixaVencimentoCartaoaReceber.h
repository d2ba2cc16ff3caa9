#pragma once
// TdmdVtBaixaVencimentoCartaoaReceber: settlements of a receivable's card instalment (table BVC)
// behind IBaixaVencimentoCartaoaReceber: the amount the card administrator paid and its fee,
// each with a posting (origins "C" and "T", linked through ORL with the settlement's date),
// split over the receivable's revenue apportionment (RDL through IncluirRDL) where the
// receivable or the fee lacks a class or result centre. Shared rules in VtBaixaCartaoCheque.h.
// A card settlement is active while DTCANCEL is null; this module never sets it: cancelling
// removes the settlement.
#include "receivables/VtBaixaCartaoCheque.h"

class TdmdVtBaixaVencimentoCartaoaReceber : public TRegistroDe<TdmdVtBaixaCartaoCheque, IBaixaVencimentoCartaoaReceber> {
 public:
  DARUZ_CLASS_NAME(TdmdVtBaixaVencimentoCartaoaReceber)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtBaixaVencimentoCartaoaReceber(TComponent* AOwner);

  // ---- IDBEditActions
  // Always raises Exception "Method not implemented.".
  void Edit() override;
  // Refuses with "Soma das baixas superior ao valor do vencimento." when the active amounts
  // would exceed the instalment's value at two decimals; stores the settlement, its postings
  // ("Erro gerando lançamento referente a baixa do contas a receber de cartões." + CR LF + the
  // cause when one fails) and its audit row (module "BVCMANUAL"). Errors come back reworded by
  // TraduzErroBanco with nothing of the unit stored and the settlement still being inserted.
  void Post() override;
  // Removes the export, the postings with their links and the settlement; audits ("BVCMANUAL",
  // "E"). "Nenhum registro selecionado para alteração/exclusão." without a current settlement.
  void Delete() override;

  // ---- IBaixaVencimentoCartaoaReceber
  void Open() override;
  bool Find(const String& CRE_Codigo, std::int32_t SequencialVencimento, std::int32_t Sequencial) override;
  // As Delete, audited as a cancellation ("CANCELBVC", "C"); aData and aMotivo are not stored.
  void CancelarBaixa(TDateTime aData, const String& aMotivo) override;
  String GetCRE_Codigo() override;
  void SetCRE_Codigo(const String& Value) override;
  std::int32_t GetSequencialVencimento() override;
  void SetSequencialVencimento(std::int32_t Value) override;
  std::int32_t GetSequencial() override;
  void SetSequencial(std::int32_t Value) override;
  TDateTime GetData() override;
  void SetData(TDateTime Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  double GetTaxa() override;
  void SetTaxa(double Value) override;
  TDateTime GetDtCancel() override;
  String GetMotivoCancel() override;
  std::int32_t GetExportaXW() override;
  void SetExportaXW(std::int32_t Value) override;
  // Kept from one Post to the next: the financial account and history of the postings, and the
  // class of the fee posting and of the apportionment rows.
  void SetLAN_ContaFinanceira(const String& Value) override;
  void SetLAN_Historico(const String& Value) override;
  void SetLAN_CRD_Taxa(const String& Value) override;

  TNqQuery* qryBVC = nullptr;
  String LAN_CRD_Taxa;

 private:
  void GeraLancamentos();
};
