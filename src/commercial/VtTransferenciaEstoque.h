#pragma once
// Stock transfers (TES) and their items (ITE): goods moved from one stock centre to another,
// kind "O" at the origin, then "D" at the destination. No header audit; the items' audit rows
// are module "ITE". A save refuses an origin, a destination or an item's product left blank or
// without its row, before anything is drawn or written.
#include "commercial/VtDocumentoEstoque.h"

class TdmdVtItensTransferenciaEstoque;

class TdmdVtTransferenciaEstoque : public TDocumentoEstoqueDe<ITransferenciaEstoque> {
 public:
  DARUZ_CLASS_NAME(TdmdVtTransferenciaEstoque)
  // AOwner must be the facade.
  explicit TdmdVtTransferenciaEstoque(TComponent* AOwner);

  String GetEstabelecimento() override;
  void SetEstabelecimento(const String& Value) override;
  TDateTime GetData() override;
  // The date alone.
  void SetData(TDateTime Value) override;
  String GetCentroDeEstoqueOrigem() override;
  void SetCentroDeEstoqueOrigem(const String& Value) override;
  String GetCentroDeEstoqueDestino() override;
  void SetCentroDeEstoqueDestino(const String& Value) override;
  String GetDescricao() override;
  void SetDescricao(const String& Value) override;
  TDateTime GetHora() override;
  // The time of day alone.
  void SetHora(TDateTime Value) override;
  IPtr<IItensTransferenciaEstoque> GetItensTransferenciaEstoque() override;

  TQueryDoModulo* qryTES = nullptr;
  TdmdVtItensTransferenciaEstoque* fItensTransferenciaEstoque = nullptr;
};

class TdmdVtItensTransferenciaEstoque : public TItensDocumentoEstoqueDe<IItensTransferenciaEstoque> {
 public:
  DARUZ_CLASS_NAME(TdmdVtItensTransferenciaEstoque)
  // AOwner: the transfer module (the facade for a stand-alone module).
  explicit TdmdVtItensTransferenciaEstoque(TComponent* AOwner);
  void ApplyUpdatesITE() override { ConfirmaCache(); }

  TQueryDoModulo* qryITE = nullptr;
};
