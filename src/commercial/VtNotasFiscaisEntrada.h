#pragma once
// TdmdVtNotasFiscaisEntrada: the incoming invoices of the selected company (table NFE) behind
// INotasFiscaisEntrada. An invoice is numbered by SEQUENCIAL, the company's greatest plus one
// drawn at its first save (gaps stay). Save and deletion each run as one unit on the module's
// connection (row and audit row, joining the host's transaction) and write an audit row of
// module "NFE" keyed by the payable code.
#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;

class TdmdVtNotasFiscaisEntrada : public TRegistroDe<TEntityDataModule, INotasFiscaisEntrada> {
 public:
  DARUZ_CLASS_NAME(TdmdVtNotasFiscaisEntrada)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtNotasFiscaisEntrada(TComponent* AOwner);

  // ---- IDBEditActions
  // Refuses an establishment, CFOP or supplier without its row (EExpected "<registry> <code> não
  // cadastrado.|...") with the row still being edited; draws SEQUENCIAL when it is null, saves
  // and audits. A database error comes back reworded by
  // TraduzErroBanco, the row left in its insert or edit state with nothing stored.
  void Post() override;
  // Deletes the current invoice in the database at once and audits it; errors come back
  // unchanged and nothing is stored (a refused deletion leaves the row current).
  void Delete() override;

  // ---- INotasFiscaisEntrada
  void Open() override;
  bool Find(std::int32_t Sequencial) override;
  std::int32_t GetSequencial() override;
  String GetEstabelecimento() override;
  void SetEstabelecimento(const String& Value) override;
  TDateTime GetDtEntrada() override;
  void SetDtEntrada(TDateTime Value) override;
  TDateTime GetDtEmissao() override;
  void SetDtEmissao(TDateTime Value) override;
  String GetNumero() override;
  void SetNumero(const String& Value) override;
  String GetEspecie() override;
  void SetEspecie(const String& Value) override;
  String GetSerieSubserie() override;
  void SetSerieSubserie(const String& Value) override;
  String GetCFOP_Codigo() override;
  void SetCFOP_Codigo(const String& Value) override;
  String GetFrete() override;
  void SetFrete(const String& Value) override;
  double GetICMSBase() override;
  void SetICMSBase(double Value) override;
  double GetICMSAliq() override;
  void SetICMSAliq(double Value) override;
  double GetICMSValor() override;
  void SetICMSValor(double Value) override;
  double GetICMSIsentas() override;
  void SetICMSIsentas(double Value) override;
  double GetICMSOutras() override;
  void SetICMSOutras(double Value) override;
  double GetICMSDifAliq() override;
  void SetICMSDifAliq(double Value) override;
  String GetObs() override;
  void SetObs(const String& Value) override;
  String GetFRN_Codigo() override;
  void SetFRN_Codigo(const String& Value) override;
  String GetLAN_Codigo() override;
  void SetLAN_Codigo(const String& Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  double GetICMSDifBaseCalculo() override;
  void SetICMSDifBaseCalculo(double Value) override;
  double GetICMSDifAliqOrig() override;
  void SetICMSDifAliqOrig(double Value) override;
  double GetICMSDIfAliqInt() override;
  void SetICMSDIfAliqInt(double Value) override;
  String GetCPG_Codigo() override;
  void SetCPG_Codigo(const String& Value) override;
  std::int32_t GetFormCont() override;
  void SetFormCont(std::int32_t Value) override;
  std::int32_t GetConstrucaoCivil() override;
  void SetConstrucaoCivil(std::int32_t Value) override;
  TDateTime GetDtRetencaoISS() override;
  void SetDtRetencaoISS(TDateTime Value) override;
  String GetTributacao() override;
  void SetTributacao(const String& Value) override;
  double GetValorServicos() override;
  void SetValorServicos(double Value) override;
  double GetAliqISS() override;
  void SetAliqISS(double Value) override;
  double GetIPIBase() override;
  void SetIPIBase(double Value) override;
  double GetIPIValor() override;
  void SetIPIValor(double Value) override;
  double GetIPIIsentas() override;
  void SetIPIIsentas(double Value) override;
  double GetIPIOutras() override;
  void SetIPIOutras(double Value) override;

  TQueryDoModulo* qryNFE = nullptr;
  TQueryDoModulo* qryNFEAux = nullptr;

 private:
  // The audit text of the current invoice, ended by Observacao.
  String TextoAuditoria(StringView Observacao) const;
  // The registries' look-ups of Post, kept prepared from one save to the next.
  TConsultasCadastros fConsultasCadastros;
};
