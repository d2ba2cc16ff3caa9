#pragma once
// Purchase returns (DIF) and their items (IDF): goods sent back to a supplier, kind "F". Both
// the return and its items write audit rows (modules "DIF" and "IDF"). A save refuses a stock
// centre or an item's product left blank or without its row, before anything is drawn or
// written.
#include "commercial/VtDocumentoEstoque.h"

class TdmdVtItensDevolucao;

class TdmdVtDevolucoesEntrada : public TDocumentoEstoqueDe<IDevolucoesEntrada> {
 public:
  DARUZ_CLASS_NAME(TdmdVtDevolucoesEntrada)
  // AOwner must be the facade.
  explicit TdmdVtDevolucoesEntrada(TComponent* AOwner);

  String GetEstabelecimento() override;
  void SetEstabelecimento(const String& Value) override;
  String GetCentroDeEstoque() override;
  void SetCentroDeEstoque(const String& Value) override;
  String GetFornecedor() override;
  void SetFornecedor(const String& Value) override;
  String GetNotaFiscal() override;
  void SetNotaFiscal(const String& Value) override;
  TDateTime GetData() override;
  // The date alone: the balances' rebuild reads DATA as a day.
  void SetData(TDateTime Value) override;
  TDateTime GetHora() override;
  // The time of day alone.
  void SetHora(TDateTime Value) override;
  String GetOBS() override;
  void SetOBS(const String& Value) override;
  IPtr<IItensDevolucoesEntrada> GetItensDevolucao() override;

  TQueryDoModulo* qryDIF = nullptr;
  TdmdVtItensDevolucao* fItensDevolucao = nullptr;

 protected:
  // "[DADOS]", "EMPRESA=", CODIGO, FRN_CODIGO, NFS_CODIGO and the remark.
  String TextoAuditoriaCabecalho(bool Exclusao) const override;
};

class TdmdVtItensDevolucao : public TItensDocumentoEstoqueDe<IItensDevolucoesEntrada> {
 public:
  DARUZ_CLASS_NAME(TdmdVtItensDevolucao)
  // AOwner: the return module (the facade for a stand-alone module).
  explicit TdmdVtItensDevolucao(TComponent* AOwner);
  void ApplyUpdatesIDF() override { ConfirmaCache(); }

  TQueryDoModulo* qryIDF = nullptr;

 protected:
  String TextoAuditoria(bool Exclusao) const override { return TextoAuditoriaDevolucao(Exclusao); }
};
