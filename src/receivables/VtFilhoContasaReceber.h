#pragma once
// TdmdVtFilhoContasaReceber: what the child modules of a receivable (instalments, services,
// items, apportionments) share: their master (the owner), appending a row of the master's
// receivable with its code drawn first, opening the rows of the master's current receivable,
// finding one numbered row among them, and the "[CHAVE]" block of a row's audit text. Rows carry
// the process-wide company code.
#include "facade/VtModuloFilho.h"

class TdmdVtContasaReceber;

class TdmdVtFilhoContasaReceber : public TModuloFilho {
 public:
  DARUZ_CLASS_NAME(TdmdVtFilhoContasaReceber)

  // The rows of the receivable's current record, read again.
  bool LeLinhasDoRegistroAtual() override;

 protected:
  // AOwner must be the receivable module (EInvalidCast at first use otherwise).
  explicit TdmdVtFilhoContasaReceber(TComponent* AOwner);

  TdmdVtContasaReceber& ContasaReceber() const;
  // AcrescentaFilho under the receivable (its code drawn first), at CRE_CODIGO.
  void AcrescentaLinha(bool Numerada);
  // The host's Open: the rows of the receivable's current record, read again unless some are
  // pending for its Post (TLinhasDoMestre::Abre).
  bool AbreDoReceber();
  // The host's Find: the row of receivable Codigo with that number among those the module holds
  // (TLinhasDoMestre::Acha).
  bool AchaLinha(const String& Codigo, std::int32_t Sequencial);
  // "[CHAVE]", EMP_CODIGO, CRE_CODIGO and SEQUENCIAL of the current row.
  TTextoAuditoria ChaveDaLinha() const;
};
