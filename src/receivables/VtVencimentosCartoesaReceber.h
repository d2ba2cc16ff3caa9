#pragma once
// TdmdVtVencimentosCartoesaReceber: the card instalments (table VCR) of the receivable that owns
// it, behind IVencimentosCartoesaReceber; shared rules in VtVencimentosCartaoCheque.h. The card's
// number, holder, validity and network number have no accessor (rows written by other programs
// keep them); audit rows show the number masked.
#include "facade/IntfFinanceiro.h"
#include "receivables/VtVencimentosCartaoCheque.h"

// The card number as audit texts show it: the first six and the last four characters kept and
// the others "*"; a number of ten characters or fewer keeps only its last four.
String MascaraCartao(const String& Numero);

class TdmdVtVencimentosCartoesaReceber : public TFilhoDe<TdmdVtVencimentosCartaoCheque, IVencimentosCartoesaReceber> {
 public:
  DARUZ_CLASS_NAME(TdmdVtVencimentosCartoesaReceber)
  // AOwner must be the receivable module (EInvalidCast at first use otherwise).
  explicit TdmdVtVencimentosCartoesaReceber(TComponent* AOwner);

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
  TDateTime GetVencimento() override;
  void SetVencimento(TDateTime Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  String GetAdministradora() override;
  void SetAdministradora(const String& Value) override;
  TDateTime GetDtCancel() override;
  double GetTAD_Valor() override;
  void SetTAD_Valor(double Value) override;
  std::int32_t GetQuitado() override;
  void SetQuitado(std::int32_t Value) override;

  TQueryDoModulo* qryVCR = nullptr;

 protected:
  String NumeroAuditado() const override;
};
