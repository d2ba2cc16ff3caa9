#pragma once
// Stock issues (SIT) and their items (ISI): goods taken out of a stock centre for internal use,
// kind "S". No header audit; the items' audit rows are module "ISI". A save refuses a stock
// centre or an item's product left blank or without its row, before anything is drawn or
// written.
#include "commercial/VtDocumentoEstoque.h"

class TdmdVtItensSaida;

class TdmdVtSaidas : public TDocumentoEstoqueDe<ISaidas> {
 public:
  DARUZ_CLASS_NAME(TdmdVtSaidas)
  // AOwner must be the facade.
  explicit TdmdVtSaidas(TComponent* AOwner);

  String GetEstabelecimento() override;
  void SetEstabelecimento(const String& Value) override;
  String GetCentroDeResultados() override;
  void SetCentroDeResultados(const String& Value) override;
  String GetCentroDeResultadosOrigem() override;
  void SetCentroDeResultadosOrigem(const String& Value) override;
  String GetRequisitante() override;
  void SetRequisitante(const String& Value) override;
  String GetCentroDeEstoque() override;
  void SetCentroDeEstoque(const String& Value) override;
  TDateTime GetData() override;
  // The date alone.
  void SetData(TDateTime Value) override;
  TDateTime GetHora() override;
  // The time of day alone.
  void SetHora(TDateTime Value) override;
  String GetOBS() override;
  void SetOBS(const String& Value) override;
  String GetDocumento() override;
  void SetDocumento(const String& Value) override;
  IPtr<IItensSaida> GetItensSaida() override;

  TQueryDoModulo* qrySIT = nullptr;
  TdmdVtItensSaida* fItensSaida = nullptr;
};

class TdmdVtItensSaida : public TItensDocumentoEstoqueDe<IItensSaida> {
 public:
  DARUZ_CLASS_NAME(TdmdVtItensSaida)
  // AOwner: the issue module (the facade for a stand-alone module).
  explicit TdmdVtItensSaida(TComponent* AOwner);
  void ApplyUpdatesISI() override { ConfirmaCache(); }

  TQueryDoModulo* qryISI = nullptr;
};
