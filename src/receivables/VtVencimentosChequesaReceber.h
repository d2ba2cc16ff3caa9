#pragma once
// TdmdVtVencimentosChequesaReceber: the cheque instalments (table VHR) of the receivable that owns
// it, behind IVencimentosChequesaReceber; shared rules in VtVencimentosCartaoCheque.h. A cheque
// settlement counts while neither cancelled nor returned.
#include "facade/IntfFinanceiro.h"
#include "receivables/VtVencimentosCartaoCheque.h"

class TdmdVtVencimentosChequesaReceber : public TFilhoDe<TdmdVtVencimentosCartaoCheque, IVencimentosChequesaReceber> {
 public:
  DARUZ_CLASS_NAME(TdmdVtVencimentosChequesaReceber)
  // AOwner must be the receivable module (EInvalidCast at first use otherwise).
  explicit TdmdVtVencimentosChequesaReceber(TComponent* AOwner);

  void Append() override;
  void Post() override;
  void Delete() override;

  bool Find(const String& Codigo, std::int32_t Sequencial) override;
  bool Open() override;
  void CancelarVencimento(TDateTime aData, const String& aMotivo) override;
  double ValorEmAberto(const String& aCRE_Codigo, std::int32_t aSequencial) override;
  String GetCodigo() override;
  std::int32_t GetSequencial() override;
  void SetSequencial(std::int32_t Value) override;
  String GetBanco() override;
  void SetBanco(const String& Value) override;
  // BAN.NUMERO of the row's bank ("" when none).
  String GetBancoNumero() override;
  // Only while BAN_CODIGO is blank: the code of the company's bank with that number ("" when
  // none).
  void SetBancoNumero(const String& Value) override;
  String GetAgencia() override;
  void SetAgencia(const String& Value) override;
  String GetCC() override;
  void SetCC(const String& Value) override;
  String GetNumero() override;
  void SetNumero(const String& Value) override;
  String GetTitular() override;
  void SetTitular(const String& Value) override;
  TDateTime GetVencimento() override;
  void SetVencimento(TDateTime Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  TDateTime GetDtCancel() override;
  std::int32_t GetQuitado() override;
  void SetQuitado(std::int32_t Value) override;

  TQueryDoModulo* qryVHR = nullptr;
};
