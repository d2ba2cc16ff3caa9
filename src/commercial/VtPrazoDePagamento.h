#pragma once
// Payment terms (table TPP) and their instalments (table PPP, one row per term in days):
// - TdmdVtPrazoDePagamento behind IPrazoDePagamento, master of the instalments it creates and
//   owns. A term saved without a code gets the company's greatest code plus one (four
//   characters); its Post writes the term and its pending instalment rows as one unit and
//   audits the term (module "TPP"). Deleting a term takes its instalments with it (schema).
// - TdmdVtParcelasDoPrazoDePagamento behind IParcelasDoPrazoDePagamento, a child with a record
//   module's frame (TRegistroDe: the interface has no moves): rows added or edited
//   wait in the query's cache for the term's Post; a stored row deleted goes at once with its
//   audit row (module "PPP"), one not yet stored only leaves the cache. One created by the facade
//   directly has no term above it: Append and Open raise EInvalidCast, and what its Post caches
//   is written by its next Delete alone, with its whole cache.
#include "facade/IntfFinanceiro.h"
#include "facade/VtModuloFilho.h"

class TNqQuery;
class TdmdVtParcelasDoPrazoDePagamento;

class TdmdVtPrazoDePagamento : public TRegistroDe<TEntityDataModule, IPrazoDePagamento> {
 public:
  DARUZ_CLASS_NAME(TdmdVtPrazoDePagamento)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtPrazoDePagamento(TComponent* AOwner);

  // ---- IDBEditActions
  // Draws the code, then saves the term and its instalment rows as one unit on the module's
  // connection (joining the host's transaction when one is open) and audits the term. A
  // failure rolls the unit back; its message is reworded by TraduzErroBanco and, when the
  // database refused it or a row it updates is no longer stored, the pending changes of the term
  // and of its instalment rows are dropped (the library's own text checks keep them, the term
  // still being edited).
  void Post() override;
  // Deletes the current term (its instalments go with it) and audits it, as one unit, then opens
  // the instalments of the term now current; database errors (the audit row's too) come back
  // unchanged, nothing of the unit stored, and the term stays current.
  void Delete() override;

  // ---- IPrazoDePagamento
  // Selects the term and opens its instalments.
  bool Find(const String& Codigo) override;
  void SetCodigo(const String& Value) override;
  String GetCodigo() override;
  void SetNome(const String& Value) override;
  String GetNome() override;
  void SetTipoData(std::int32_t Value) override;
  std::int32_t GetTipoData() override;
  IPtr<IParcelasDoPrazoDePagamento> GetParcelas() override;

  // Draws CODIGO when it is null.
  void SequencialNeeded();
  String CodigoParaFilho() override { SequencialNeeded(); return GetCodigo(); }

  TQueryDoModulo* qryTPP = nullptr;
  TdmdVtParcelasDoPrazoDePagamento* fParcelas = nullptr;

 private:
  // The instalments of the current term.
  void AbreFilhos() override;
  // A child's Find of another record's row: the record read as Find reads it.
  bool AchaParaFilho(const std::vector<Variant>& Chave) override { return TdmdVtPrazoDePagamento::Find(Chave.at(0).ToString()); }
};

class TdmdVtParcelasDoPrazoDePagamento : public TRegistroDe<TModuloFilho, IParcelasDoPrazoDePagamento> {
 public:
  DARUZ_CLASS_NAME(TdmdVtParcelasDoPrazoDePagamento)
  // AOwner: the payment term (or the facade, see above).
  explicit TdmdVtParcelasDoPrazoDePagamento(TComponent* AOwner);

  // ---- IDBEditActions
  // Draws the term's code first; the new row belongs to the current term.
  void Append() override;
  // Into the query's cache only: the term's Post writes it.
  void Post() override;
  // Deletes the row at once (ExcluiLinha) and audits its term and term value, as one unit: of the
  // term's child that stored row alone, every other pending change waiting for the term's Post (of
  // a row not stored nothing is written: it leaves the cache); one created by the facade directly
  // its whole cache. Errors pass unchanged, nothing of the unit stored, and the row stays.
  void Delete() override;

  // ---- IParcelasDoPrazoDePagamento
  // The row of that term and term value. A code given as an SQL string literal ('0001') is
  // taken without its quotes; an all-digit code is compared as the number it is, so "1" finds
  // the term "0001". Values are bound, never pasted into the SQL. Of the term's module
  // (TLinhasDoMestre::Acha): a row of the current term is read from the database while nothing
  // waits for the term's Post, the rows held taking it as stored; while something waits, the row
  // among those held, none of them given up; a row of another term has the term's module read
  // that term first (its Find), then the row among the rows read.
  bool Find(const String& Codigo, std::int32_t Prazo) override;
  void SetTPP_Codigo(const String& Value) override;
  String GetTPP_Codigo() override;
  void SetPrazo(std::int32_t Value) override;
  std::int32_t GetPrazo() override;

  // The rows of the term's current record, read again; true when there is any.
  bool LeLinhasDoRegistroAtual() override;

  TQueryDoModulo* qryPPP = nullptr;
};
