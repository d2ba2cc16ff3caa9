#pragma once
// TdmdVtBaixaVencimentoChequeaReceber: settlements of a receivable's cheque instalment (table
// BVH) behind IBaixaVencimentoChequeaReceber: the amount received, the discount granted and the
// interest received, each with a posting (origins "H", "Q", "R", linked through ORL) that
// carries its class and result centre as they are (never split). Shared rules in
// VtBaixaCartaoCheque.h. A cheque settlement is active while neither DTCANCEL nor DTDEVOLUCAO
// (a returned cheque, set elsewhere) is set; cancelling keeps the row with its DTCANCEL.
#include "receivables/VtBaixaCartaoCheque.h"

class TdmdVtBaixaVencimentoChequeaReceber : public TRegistroDe<TdmdVtBaixaCartaoCheque, IBaixaVencimentoChequeaReceber> {
 public:
  DARUZ_CLASS_NAME(TdmdVtBaixaVencimentoChequeaReceber)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtBaixaVencimentoChequeaReceber(TComponent* AOwner);

  // ---- IDBEditActions
  // Always raises Exception "Method no implemented.".
  void Edit() override;
  // Refuses with "Soma das baixas superior ao valor do vencimento." when the active amounts
  // would exceed the instalment's value at two decimals; stores the settlement, its postings
  // ("Erro gerando lançamento referente a baixa do contas a receber de cheques." + CR LF + the
  // cause when one fails) and its audit row (module "BVHMANUAL"). Errors come back reworded by
  // TraduzErroBanco with nothing of the unit stored and the settlement still being inserted.
  void Post() override;
  // Removes the export, the postings with their links and the settlement; audits ("BVHMANUAL",
  // "E"). "Nenhum registro selecionado para alteração/exclusão." without a current settlement.
  void Delete() override;

  // ---- IBaixaVencimentoChequeaReceber
  void Open() override;
  bool Find(const String& CRE_Codigo, std::int32_t SequencialVencimento, std::int32_t Sequencial) override;
  // Removes the export and the postings with their links, stores DTCANCEL := aData and
  // OBSCANCEL := aMotivo, sets the paid mark from the active settlements left and audits
  // ("CANCELBVH", "C"). Any failure leaves the settlement active.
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
  double GetDesconto() override;
  void SetDesconto(double Value) override;
  double GetJuros() override;
  void SetJuros(double Value) override;
  TDateTime GetDtCancel() override;
  String GetMotivoCancel() override;
  std::int32_t GetExportaXW() override;
  void SetExportaXW(std::int32_t Value) override;
  // Kept from one Post to the next: the financial account and history of the postings, and the
  // classes of the discount and interest postings.
  void SetLAN_ContaFinanceira(const String& Value) override;
  void SetLAN_Historico(const String& Value) override;
  void SetLAN_CRD_Desconto(const String& Value) override;
  void SetLAN_CRD_Juros(const String& Value) override;

  TNqQuery* qryBVH = nullptr;
  String LAN_CRD_Desconto;
  String LAN_CRD_Juros;

 private:
  void GeraLancamentos();
};
