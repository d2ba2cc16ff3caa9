#pragma once
// TdmdVtServicosCliente: the services a customer has contracted (table SCL) behind
// IServicosCliente, a child of the customer module that owns it (TdmdVtCliente). Rows are
// edited in the child's cache; the customer's Post and Delete write them. Each Post and Delete
// of a row writes an audit row at once (module "SCL", key the customer's code).
#include "facade/IntfFinanceiro.h"
#include "facade/VtModuloFilho.h"

class TNqQuery;
class TdmdVtCliente;

class TdmdVtServicosCliente : public TFilhoDe<TModuloFilho, IServicosCliente> {
 public:
  DARUZ_CLASS_NAME(TdmdVtServicosCliente)
  // AOwner must be the customer module (EInvalidCast at first use otherwise).
  explicit TdmdVtServicosCliente(TComponent* AOwner);

  // ---- IDBEditAndNavigateActions
  // Draws the customer's code first when it has none, then appends a row of this customer.
  void Append() override;
  // A row without SEQUENCIAL gets 1; the row is audited, then goes into the cache only (the
  // customer's Post writes it). Errors come back reworded by TraduzErroBanco, the row still in its
  // insert or edit state.
  void Post() override;
  // Audits the current row's key, then deletes the row in the cache.
  void Delete() override;

  // ---- IServicosCliente
  // The line of that customer, service and number among those the module holds (TLinhasDoMestre::Acha).
  bool Find(const String& Codigo, const String& SER_Codigo, std::int32_t Sequencial) override;
  // The lines of the owning customer's current record, read again unless some are pending for
  // its Post (TLinhasDoMestre::Abre).
  bool Open() override;
  // One more than the greatest SEQUENCIAL of the current row's customer; 0 when it has no line.
  // A failed read raises its error (the database's own over a dropped connection).
  std::int32_t GetProximoSequencial() override;
  String GetServico() override;
  void SetServico(const String& Value) override;
  void SetSequencial(std::int32_t Value) override;
  std::int32_t GetSequencial() override;
  String GetEstabelecimento() override;
  void SetEstabelecimento(const String& Value) override;
  String GetModalidade() override;
  void SetModalidade(const String& Value) override;
  String GetIndexador() override;
  void SetIndexador(const String& Value) override;
  double GetQtdIndexador() override;
  // Rounded to 2 decimals, half up.
  void SetQtdIndexador(double Value) override;
  String GetAnoMesPrimeiraCobranca() override;
  void SetAnoMesPrimeiraCobranca(const String& Value) override;
  TDateTime GetAquisicao() override;
  void SetAquisicao(TDateTime Value) override;
  String GetAnoMesReajuste() override;
  void SetAnoMesReajuste(const String& Value) override;
  String GetObservacao() override;
  void SetObservacao(const String& Value) override;
  String GetDescricaoNota() override;
  void SetDescricaoNota(const String& Value) override;
  String GetComplementoDescricaoNota() override;
  void SetComplementoDescricaoNota(const String& Value) override;
  String GetContrato() override;
  void SetContrato(const String& Value) override;
  TDateTime GetDtCancelamento() override;
  void SetDtCancelamento(TDateTime Value) override;
  String GetObsCancelamento() override;
  void SetObsCancelamento(const String& Value) override;
  String GetCRS_Codigo() override;
  void SetCRS_Codigo(const String& Value) override;
  double GetDescPrevisto() override;
  void SetDescPrevisto(double Value) override;

  // The lines of the owning customer's current record, read again.
  bool LeLinhasDoRegistroAtual() override;

  TQueryDoModulo* qrySCL = nullptr;

 private:
  TdmdVtCliente& Cliente() const;
  // The audit text of the current row: its key ("[CHAVE]" block) and the remark of Operacao.
  String TextoAuditoria(const String& Operacao) const;
};
