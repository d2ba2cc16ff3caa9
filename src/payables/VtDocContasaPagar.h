#pragma once
// TdmdVtDocContasaPagar: the documents (table CPD) attached to the payable that owns it
// (TdmdVtContasaPagar), numbered from 1 within the payable. Rows are edited in the cache and
// saved by the payable's Post (also on a settled payable); Delete writes at once. No audit rows.
// Rows carry the process-wide company code.
#include "facade/IntfFinanceiro.h"
#include "facade/VtModuloFilho.h"

class TNqQuery;
class TdmdVtContasaPagar;

class TdmdVtDocContasaPagar : public TFilhoDe<TModuloFilho, IDocContasaPagar> {
 public:
  DARUZ_CLASS_NAME(TdmdVtDocContasaPagar)
  explicit TdmdVtDocContasaPagar(TComponent* AOwner);

  // ---- IDBEditAndNavigateActions
  // Draws the payable's code first when it has none, then appends a document of it.
  void Append() override;
  // A row without Sequencial gets one more than the greatest of the payable's documents. The row
  // goes into the cache only. Errors come back reworded by TraduzErroBanco, the row as it was
  // before the Post (TLinhasDoMestre::PostaOuVolta).
  void Post() override;
  // Deletes the current document at once (ExcluiLinha): of the payable's child that stored row
  // alone, every other pending change waiting for the payable's Post (of a row not stored nothing
  // is written: it leaves the cache); handed out alone, its whole cache. Database errors come back
  // unchanged, the document current again and the other pending changes kept for the payable's
  // save.
  void Delete() override;

  // ---- IDocContasaPagar
  // The document of payable Codigo with that number among those the module holds
  // (TLinhasDoMestre::Acha); one the facade made alone reads it.
  bool Find(const String& Codigo, std::int32_t Seq) override;
  // The documents of the payable's current record, read again unless some are pending for its
  // Post (TLinhasDoMestre::Abre).
  bool Open() override;
  String GetCodigo() override;
  std::int32_t GetSequencial() override;
  TDateTime GetData() override;
  void SetData(TDateTime Value) override;
  String GetTipoDocumento() override;
  void SetTipoDocumento(const String& Value) override;
  String GetPath() override;
  void SetPath(const String& Value) override;
  String GetObservacao() override;
  void SetObservacao(const String& Value) override;

  // The documents of the payable's current record, read again.
  bool LeLinhasDoRegistroAtual() override;

  TQueryDoModulo* qryCPD = nullptr;

 private:
  TdmdVtContasaPagar& ContasaPagar() const;
};
