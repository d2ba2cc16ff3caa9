#pragma once
// TdmdVtCentroEstoque: the stock centres (table CES) behind ICentroEstoque. Centres form a tree:
// a child's code is its parent's code followed by the next number of its level, as wide as the
// stock-centre mask (FormatoCES) makes that level; a parent is a stored centre. No audit rows.
#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;

class TdmdVtCentroEstoque : public TRegistroDe<TEntityDataModule, ICentroEstoque> {
 public:
  DARUZ_CLASS_NAME(TdmdVtCentroEstoque)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtCentroEstoque(TComponent* AOwner);

  // ---- IDBEditActions
  // Refuses a parent set or changed that names no stored centre (VerificaMae), draws the code of a
  // centre without one (SequencialNeeded), then saves; a refusal, or a database error reworded by
  // TraduzErroBanco, leaves the centre still being edited and nothing stored.
  void Post() override;
  // Deletes the current centre, whatever uses it; database errors come back unchanged, the centre
  // current again.
  void Delete() override;

  // ---- ICentroEstoque
  // The company's centres, or CES_Mae and every centre whose code begins with it: one
  // "code|name" row per centre, the code normalised by FormatoCES. Replaces the selection.
  IListaCES getListaCES(const String& CES_Mae) override;
  void Open() override;
  bool Find(const String& Codigo) override;
  String GetCodigo() override;
  void SetCodigo(const String& Value) override;
  String GetCES_Codigo_Mae() override;
  // Stored without the blanks at its end; an empty or blank text makes a top-level centre (null
  // parent).
  void SetCES_Codigo_Mae(const String& Value) override;
  String GetNome() override;
  void SetNome(const String& Value) override;

  // When CODIGO is null: the parent's code followed by the greatest sibling's number plus one
  // (1 without siblings), normalised by FormatoCES. A sibling's number is the part of its code
  // after the parent's code as the row holds it (the setter drops its blanks at the end);
  // siblings whose part is not made of digits are passed over. A full level raises the silent
  // EAbort "Não há mais seqüencias disponíveis para este grupo de Contas." and leaves CODIGO
  // null. A code set by the host stays.
  void SequencialNeeded();

  TQueryDoModulo* qryCES = nullptr;

 private:
  // When the row's parent is set and differs from the one read (a new centre's always does): the
  // company's centre of that code must be stored, or EExpected "Centro de Estoque <código> não
  // cadastrado.|…" (CodigoNaoCadastrado). Read on qryCES's connection.
  void VerificaMae();

  TConsultasCadastros fConsultasCadastros;
};
