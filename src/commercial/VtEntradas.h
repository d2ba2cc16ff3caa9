#pragma once
// Stock entries (ENT) and their items (IEN): goods received into a stock centre, kind "E", each
// item's quantity in its entry unit times its conversion factor. No header audit; the items'
// audit rows are module "IEN". Amounts and rates are stored as the host sets them. A save
// refuses a stock centre or an item's product left blank or without its row, before anything is
// drawn or written.
#include "commercial/VtDocumentoEstoque.h"

class TdmdVtItensEntrada;

class TdmdVtEntradas : public TDocumentoEstoqueDe<IEntradas> {
 public:
  DARUZ_CLASS_NAME(TdmdVtEntradas)
  // AOwner must be the facade.
  explicit TdmdVtEntradas(TComponent* AOwner);

  String GetEstabelecimento() override;
  void SetEstabelecimento(const String& Value) override;
  String GetCentroDeResultados() override;
  void SetCentroDeResultados(const String& Value) override;
  String GetCentroDeEstoque() override;
  void SetCentroDeEstoque(const String& Value) override;
  String GetFornecedor() override;
  void SetFornecedor(const String& Value) override;
  String GetPedido() override;
  // Empty or blanks only: null.
  void SetPedido(const String& Value) override;
  String GetTransportadora() override;
  // Empty or blanks only: null.
  void SetTransportadora(const String& Value) override;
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
  void SetValor(double Value) override;
  double GetValor() override;
  void SetFrete(double Value) override;
  double GetFrete() override;
  IPtr<IItensEntrada> GetItensEntrada() override;

  TQueryDoModulo* qryENT = nullptr;
  TdmdVtItensEntrada* fItensEntrada = nullptr;
};

class TdmdVtItensEntrada : public TItensDocumentoEstoqueDe<IItensEntrada> {
 public:
  DARUZ_CLASS_NAME(TdmdVtItensEntrada)
  // AOwner: the entry module (the facade for a stand-alone module).
  explicit TdmdVtItensEntrada(TComponent* AOwner);

  void SetAliquotaIPI(double Value) override { GravaReal(u"ALQIPI", Value); }
  double GetAliquotaIPI() override { return LeReal(u"ALQIPI"); }
  void SetAliquotaICMSSUBST(double Value) override { GravaReal(u"ALQICMSSUBST", Value); }
  double GetAliquotaICMSSUBST() override { return LeReal(u"ALQICMSSUBST"); }
  void SetFrete(double Value) override { GravaReal(u"FRETE", Value); }
  double GetFrete() override { return LeReal(u"FRETE"); }
  void SetICMSSobreIPI(std::int32_t Value) override { GravaInteiro(u"ICMSSOBREIPI", Value); }
  std::int32_t GetICMSSobreIPI() override { return LeInteiro(u"ICMSSOBREIPI"); }
  void SetAliqICMSDiferenciada(double Value) override { GravaReal(u"ALQICMSDIF", Value); }
  double GetAliqICMSDiferenciada() override { return LeReal(u"ALQICMSDIF"); }
  void SetICMSNaoDeduzTotal(std::int32_t Value) override { GravaInteiro(u"ICMSNAODEDUZTOTAL", Value); }
  std::int32_t GetICMSNaoDeduzTotal() override { return LeInteiro(u"ICMSNAODEDUZTOTAL"); }
  void SetICMSBase(double Value) override { GravaReal(u"ICMSBASE", Value); }
  double GetICMSBase() override { return LeReal(u"ICMSBASE"); }
  void SetAliquotaICMS(double Value) override { GravaReal(u"ICMSALIQ", Value); }
  double GetAliquotaICMS() override { return LeReal(u"ICMSALIQ"); }
  void SetFreteCompoeBaseICMSSubst(std::int32_t Value) override { GravaInteiro(u"FreteCompoeBaseICMSSubst", Value); }
  std::int32_t GetFreteCompoeBaseICMSSubst() override { return LeInteiro(u"FreteCompoeBaseICMSSubst"); }
  void SetUnidadeEntrada(const String& Value) override { GravaTexto(u"UNIDADEENTRADA", Value); }
  String GetUnidadeEntrada() override { return LeTexto(u"UNIDADEENTRADA"); }
  void SetFatorConversao(double Value) override { GravaReal(u"FATORCONVERSAO", Value); }
  double GetFatorConversao() override { return LeReal(u"FATORCONVERSAO"); }
  void SetAcrescimo(double Value) override { GravaReal(u"ACRESCIMO", Value); }
  double GetAcrescimo() override { return LeReal(u"ACRESCIMO"); }
  void SetDesconto(double Value) override { GravaReal(u"DESCONTO", Value); }
  double GetDesconto() override { return LeReal(u"DESCONTO"); }
  void SetValor(double Value) override { GravaReal(u"VALOR", Value); }
  double GetValor() override { return LeReal(u"VALOR"); }
  void ApplyUpdatesIEN() override { ConfirmaCache(); }

  TQueryDoModulo* qryIEN = nullptr;
};
