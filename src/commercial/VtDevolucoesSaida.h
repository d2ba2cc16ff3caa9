#pragma once
// Sales returns (DIC) and their items (IDI): goods customers send back, kind "C". Both the
// return and its items write audit rows (modules "DIC" and "IDI"). A save refuses a stock
// centre or an item's product left blank or without its row, before anything is drawn or
// written.
#include "commercial/VtDocumentoEstoque.h"

class TdmdVtItensDevolucaoSaida;

class TdmdVtDevolucoesSaida : public TDocumentoEstoqueDe<IDevolucoesSaida> {
 public:
  DARUZ_CLASS_NAME(TdmdVtDevolucoesSaida)
  // AOwner must be the facade.
  explicit TdmdVtDevolucoesSaida(TComponent* AOwner);

  String GetEstabelecimento() override;
  void SetEstabelecimento(const String& Value) override;
  String GetCentroDeEstoque() override;
  void SetCentroDeEstoque(const String& Value) override;
  String GetCentroDeResultados() override;
  void SetCentroDeResultados(const String& Value) override;
  String GetCentroDeResultadosDestino() override;
  void SetCentroDeResultadosDestino(const String& Value) override;
  String GetNumeroNotaFiscal() override;
  void SetNumeroNotaFiscal(const String& Value) override;
  String GetEspecie() override;
  void SetEspecie(const String& Value) override;
  TDateTime GetData() override;
  // The date alone: the balances' rebuild reads DATA as a day.
  void SetData(TDateTime Value) override;
  TDateTime GetHora() override;
  // The time of day alone.
  void SetHora(TDateTime Value) override;
  String GetOBS() override;
  void SetOBS(const String& Value) override;
  IPtr<IItensDevolucoesSaida> GetItensDevolucoesSaida() override;

  TQueryDoModulo* qryDIC = nullptr;
  TdmdVtItensDevolucaoSaida* fItensDevolucaoSaida = nullptr;

 protected:
  // "[DADOS]", "EMPRESA=", CODIGO and the remark.
  String TextoAuditoriaCabecalho(bool Exclusao) const override;
};

class TdmdVtItensDevolucaoSaida : public TItensDocumentoEstoqueDe<IItensDevolucoesSaida> {
 public:
  DARUZ_CLASS_NAME(TdmdVtItensDevolucaoSaida)
  // AOwner: the return module (the facade for a stand-alone module).
  explicit TdmdVtItensDevolucaoSaida(TComponent* AOwner);
  void ApplyUpdatesIDI() override { ConfirmaCache(); }

  TQueryDoModulo* qryIDI = nullptr;

 protected:
  String TextoAuditoria(bool Exclusao) const override { return TextoAuditoriaDevolucao(Exclusao); }
};
