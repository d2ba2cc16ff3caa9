#pragma once
// TdmdVtCentroEstoque: the stock centres (table CES) behind ICentroEstoque. Centres form a tree:
// a child's code is its parent's code followed by the next number of its level, as wide as the
// stock-centre mask (FormatoCES) makes that level. No audit rows.
#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"

class TNqQuery;

class TdmdVtCentroEstoque : public TRegistroDe<TEntityDataModule, ICentroEstoque> {
 public:
  DARUZ_CLASS_NAME(TdmdVtCentroEstoque)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtCentroEstoque(TComponent* AOwner);

  // ---- IDBEditActions
  // Draws the code of a centre without one (SequencialNeeded), then saves; a database error
  // comes back reworded by TraduzErroBanco, the centre still being edited.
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
  // An empty text makes a top-level centre (null parent).
  void SetCES_Codigo_Mae(const String& Value) override;
  String GetNome() override;
  void SetNome(const String& Value) override;

  // When CODIGO is null: the parent's code followed by the greatest sibling's number plus one
  // (1 without siblings), normalised by FormatoCES. A sibling's number is the part of its code
  // after the parent's; siblings whose part is not made of digits are passed over. A full level
  // raises the silent EAbort "Não há mais seqüencias disponíveis para este grupo de Contas." and
  // leaves CODIGO null. A code set by the host stays.
  void SequencialNeeded();

  TNqQuery* qryCES = nullptr;
};
