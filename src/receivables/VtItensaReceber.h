#pragma once
// TdmdVtItensaReceber: the product items (table ICR) of the receivable that owns it
// (TdmdVtContasaReceber), behind IItensaReceber. Rows are edited in the cache and saved by the
// receivable's Post; each Post and Delete of a row writes its audit row at once (module "ICR",
// system number 6).
#include "facade/IntfFinanceiro.h"
#include "receivables/VtFilhoContasaReceber.h"

class TNqQuery;

class TdmdVtItensaReceber : public TFilhoDe<TdmdVtFilhoContasaReceber, IItensaReceber> {
 public:
  DARUZ_CLASS_NAME(TdmdVtItensaReceber)
  // AOwner must be the receivable module (EInvalidCast at first use otherwise).
  explicit TdmdVtItensaReceber(TComponent* AOwner);

  // ---- IDBEditAndNavigateActions
  // Draws the receivable's code first when it has none, then appends an item of it.
  void Append() override;
  // A new row gets one more than the greatest number of the receivable's stored and cached items,
  // whatever number the host gave it. Audited, then into the cache only; errors come back reworded
  // by TraduzErroBanco, the row still in its insert or edit state.
  void Post() override;
  // Audits, then deletes the row in the cache.
  void Delete() override;

  // ---- IItensaReceber
  // The item of the receivable Codigo with that number among those the module holds (AchaLinha).
  bool Find(const String& Codigo, std::int32_t Sequencial) override;
  // The rows of the receivable's current record, read again unless some are pending
  // (AbreDoReceber).
  bool Open() override;
  String GetCodigo() override;
  std::int32_t GetSequencial() override;
  void SetSequencial(std::int32_t Value) override;
  String GetItem() override;
  void SetItem(const String& Value) override;
  double GetQuantidade() override;
  void SetQuantidade(double Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  String GetCFOP_Codigo() override;
  void SetCFOP_Codigo(const String& Value) override;
  String GetSTA_Codigo() override;
  void SetSTA_Codigo(const String& Value) override;
  String GetSTB_Codigo() override;
  void SetSTB_Codigo(const String& Value) override;
  // ConfirmaCache; refused while an item row is pending (Entrada).
  void ApplyUpdatesICR() override;

  // The receivable's Post, once it applied the item rows: their cache cleared.
  void ConfirmaCache();

  TQueryDoModulo* qryICR = nullptr;

 private:
  String TextoAuditoria(const String& Observacao) const;
};
