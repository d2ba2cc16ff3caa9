#pragma once
// TdmdVtPedidoDeVenda: the sales orders of the selected company (table PEV) behind
// IPedidoDeVenda, master of its items (IPV) and services (SPV) modules, which it creates and
// owns (VtItensPedidoDeVenda.h).
// - A new order is numbered at its first save or its first child row: 11 characters, five of
//   them the sequence, per company, and per year-month of DATA when the company setting
//   "UTILIZARMESANO" is on (counter KPEV_CODIGO).
// - Save and deletion run as one unit on the module's connection (order, child rows, audit
//   row of module "PEV"), joining the host's transaction; inside it a savepoint takes back the
//   unit's own writes when it fails. The caches are cleared only once the unit holds.
// - Edit and Delete refuse an order that later documents use: grouped into another order
//   (APV), in a delivery manifest (PVR), referred to by RPC, or the origin of a stock issue of
//   its establishment (SIT).
// - ReplicaPedidoDeVenda inserts copies of the stored order, its items and services, dated a
//   fixed period apart, as one unit of the same kind on the current connection.
// Database errors reach the host unchanged (no rewording).
#include <memory>
#include <vector>

#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;
class TNqTempTable;
class TdmdVtItensPedidoDeVenda;
class TdmdVtServicosPedidoDeVenda;

class TdmdVtPedidoDeVenda : public TRegistroDe<TEntityDataModule, IPedidoDeVenda> {
 public:
  DARUZ_CLASS_NAME(TdmdVtPedidoDeVenda)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtPedidoDeVenda(TComponent* AOwner);
  ~TdmdVtPedidoDeVenda() override;

  // ---- IDBEditActions
  // Refuses a registry code without its row (EExpected "<registry> <code> não cadastrado.|...": the
  // order's customer, establishment, payment term, document type, collection agent, user and
  // history, an item's product, CFOP and tax situations, a service's service and modality), and an
  // item's product or a service left blank (EExpected "O campo <field> é obrigatório.|..."; the
  // customer may be), before anything is drawn or written. Then draws the code and saves the order
  // (in insert or edit state: the dataset's error otherwise), its pending services and items and
  // the audit row as one unit. On failure nothing of the unit stays, the changes stay pending and
  // the order goes back to its insert or edit state; the error passes unchanged.
  void Post() override;
  // The refusals of Edit ("Não é possível excluir este pedido de venda."); then deletes the
  // order (its stored items and services go with it by the schema; pending child changes are
  // dropped once it stands) and audits it, as one unit. Errors pass unchanged; a refused deletion
  // leaves the order current and the child changes pending.
  void Delete() override;

  // ---- IPedidoDeVenda
  // The empty set, then the items and services modules over it.
  void Open() override;
  // The order of the facade's company with that code, then its items and services.
  bool Find(const String& Codigo) override;
  String GetPEV_Codigo() override;
  void SetPEV_Codigo(const String& Value) override;
  String GetEST_Codigo() override;
  void SetEST_Codigo(const String& Value) override;
  String GetCLI_Codigo() override;
  void SetCLI_Codigo(const String& Value) override;
  TDateTime GetData() override;
  void SetData(TDateTime Value) override;
  TDateTime GetDATAPREVENTREGA() override;
  void SetDATAPREVENTREGA(TDateTime Value) override;
  String GetCONDICAOPAGAMENTO() override;
  void SetCONDICAOPAGAMENTO(const String& Value) override;
  String GetOBSERVACAO() override;
  void SetOBSERVACAO(const String& Value) override;
  std::int32_t GetRejeitado() override;
  void SetRejeitado(std::int32_t Value) override;
  String GetTPP_Codigo() override;
  void SetTPP_Codigo(const String& Value) override;
  String GetTDC_Codigo() override;
  void SetTDC_Codigo(const String& Value) override;
  String GetCOB_Codigo() override;
  void SetCOB_Codigo(const String& Value) override;
  String GetDocumento() override;
  void SetDocumento(const String& Value) override;
  double GetBaseICMSSubst() override;
  void SetBaseICMSSubst(double Value) override;
  double GetValorICMSSubst() override;
  void SetValorICMSSubst(double Value) override;
  String GetUSU_CODIGO() override;
  void SetUSU_CODIGO(const String& Value) override;
  std::int32_t GetIAG_CODIGO() override;
  void SetIAG_CODIGO(std::int32_t Value) override;
  String GetHIS_CODIGO() override;
  void SetHIS_CODIGO(const String& Value) override;
  // The owned modules (the same instances on every call).
  IPtr<IItensPedidoDeVenda> GetItensPedidoDeVenda() override;
  IPtr<IServicosPedidoDeVenda> GetServicosPedidoDeVenda() override;
  // Inserts QtdPeriodo copies of the current order as stored (its columns read from the database,
  // not from the row held), with its stored items and
  // services: copy i dated i * Periodicidade days after the order (TipoPeriodo exactly "d") or
  // as many months later (the day kept, clipped to the month's end), each with a new code drawn
  // in the order's own year-month, the given ICMS-substitution base and amount, STATUS 0 when
  // the company setting "UTILIZARAPROVPEV" is on and 1 otherwise. One unit on the current
  // connection: the first failure takes back every copy of the call and raises with its step's
  // prefix. Refused before anything is written: by its entry kind while a row of the order is in
  // insert or edit state or a change of it is pending (its own or its items' and services'), a
  // negative QtdPeriodo (Exception "A quantidade
  // de períodos da replicação não pode ser negativa."), no current order (the "Nenhum
  // registro selecionado" message) and an order no longer stored (EExpected "Não há pedido de
  // venda gravado com este código para replicar.|..."). Writes no audit row; the module's queries
  // stay as they are.
  void ReplicaPedidoDeVenda(std::int32_t QtdPeriodo, std::int32_t Periodicidade, const String& TipoPeriodo,
                            double BaseICMSSubst, double ValorICMSSubst) override;

  // Draws CODIGO when it is null (the child modules' Append calls it first).
  void SequencialNeeded();
  String CodigoParaFilho() override { SequencialNeeded(); return GetPEV_Codigo(); }

  TQueryDoModulo* qryPEV = nullptr;
  // Handed to the code generator by the replication; no SQL of its own.
  TNqQuery* sqrCodigo = nullptr;
  TdmdVtItensPedidoDeVenda* fItensPedidoDeVenda = nullptr;
  TdmdVtServicosPedidoDeVenda* fServicosPedidoDeVenda = nullptr;

 private:
  // True when one of the four documents above uses the current order.
  bool PedidoEmUso();
  // Edit: Exception "Não é possível editar este pedido de venda." for an order in use.
  void VerificaEdicao() override;
  // The items, then the services, of the current order.
  void AbreFilhos() override;
  // A child's Find of another record's row: the record read as Find reads it.
  bool AchaParaFilho(const std::vector<Variant>& Chave) override { return TdmdVtPedidoDeVenda::Find(Chave.at(0).ToString()); }

  // The work tables of the replication: the stored items and services of the order copied.
  std::unique_ptr<TNqTempTable> dltIPV;
  std::unique_ptr<TNqTempTable> dltSPV;
  TConsultasCadastros fConsultasCadastros;
};

// The dates of the replicas of an order dated Data: the i-th (1 ... Quantidade) is Data plus
// i * Periodicidade days when TipoPeriodo is exactly "d", otherwise Data moved by
// i * Periodicidade months (the day kept, clipped to the month's last day).
std::vector<TDateTime> CalculaDatasReplicas(TDateTime Data, std::int32_t Quantidade, std::int32_t Periodicidade,
                                            const String& TipoPeriodo);
