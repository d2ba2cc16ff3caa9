#pragma once
// Outgoing invoices of the selected company (table NFS) and their product lines (table PNF):
// - TdmdVtNotasFiscaisSaida behind INotasFiscaisSaida, master of the lines module it creates and
//   owns. An invoice saved without a code gets the company's greatest code plus one (eleven
//   digits, or the "yyyymm" and five digits with the company setting "UTILIZARMESANO").
//   Its Post checks the lines against VALORPRODUTOS, copies VALORTOTAL into VALORBRUTO and
//   writes the invoice, its pending line rows and its audit row (module "NFS", keyed by the
//   code) as one unit on the module's connection, joining the host's transaction.
// - TdmdVtItensNotaFiscalSaida behind IItensNotaFiscalSaida: rows added, edited or deleted wait
//   in the query's cache for the invoice's Post; each save or deletion of a row is audited at
//   once (module "PNF", keyed by the invoice's code). Deleting an invoice deletes its stored
//   lines (schema).
#include "facade/IntfFinanceiro.h"
#include "facade/VtModuloFilho.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;
class TdmdVtItensNotaFiscalSaida;

class TdmdVtNotasFiscaisSaida : public TRegistroDe<TEntityDataModule, INotasFiscaisSaida> {
 public:
  DARUZ_CLASS_NAME(TdmdVtNotasFiscaisSaida)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtNotasFiscaisSaida(TComponent* AOwner);

  // ---- IDBEditActions
  // No selection check: on a closed or empty query the query layer's error comes back.
  void Edit() override;
  // Refuses a registry code without its row (EExpected "<registry> <code> não cadastrado.|...":
  // the invoice's customer, establishment and CFOP, a line's product, CFOP and tax situations),
  // and a line's product left blank (EExpected "O campo Item é
  // obrigatório.|..."; the customer may be), before anything is drawn or written. Draws the code, checks the lines
  // (Exception "Existem itens, porém o valor total dos itens está zerado." when there are lines
  // adding up to 0, "Valor total dos itens difere do somatório dos valores dos itens." when
  // their sum and VALORPRODUTOS differ at 2 decimals; nothing posted), then saves the unit. A
  // failure of the unit stores nothing, leaves the invoice in its insert or edit state and the
  // line changes pending, and comes back with its message reworded by TraduzErroBanco.
  void Post() override;
  // Deletes the current invoice in the database at once (its stored lines go with it) and
  // audits it, as one unit, then opens the lines again (unsaved line changes are dropped, never
  // applied); errors come back unchanged and leave the invoice and the line changes as they were.
  void Delete() override;

  // ---- INotasFiscaisSaida
  // The empty set, ready for an append; the lines of no invoice.
  void Open() override;
  void Close() override;
  // Selects the invoice of the facade's company and opens its lines; true when found.
  bool Find(const String& Codigo) override;
  String GetCODIGO() override;
  void SetCODIGO(const String& Value) override;
  String GetEST_CODIGO() override;
  void SetEST_CODIGO(const String& Value) override;
  String GetCLI_CODIGO() override;
  void SetCLI_CODIGO(const String& Value) override;
  String GetFORMULARIO() override;
  void SetFORMULARIO(const String& Value) override;
  String GetNUMERO() override;
  void SetNUMERO(const String& Value) override;
  String GetSERIE() override;
  void SetSERIE(const String& Value) override;
  String GetSUBSERIE() override;
  void SetSUBSERIE(const String& Value) override;
  String GetAIDF() override;
  void SetAIDF(const String& Value) override;
  String GetAMIDF() override;
  void SetAMIDF(const String& Value) override;
  TDateTime GetDTEMISSAO() override;
  void SetDTEMISSAO(TDateTime Value) override;
  TDateTime GetDTSAIDA() override;
  void SetDTSAIDA(TDateTime Value) override;
  String GetCFOP_CODIGO() override;
  void SetCFOP_CODIGO(const String& Value) override;
  std::int32_t GetCANCELADA() override;
  void SetCANCELADA(std::int32_t Value) override;
  double GetVALORFRETE() override;
  void SetVALORFRETE(double Value) override;
  double GetVALORSEGURO() override;
  void SetVALORSEGURO(double Value) override;
  double GetVALOROUTRASDESPESAS() override;
  void SetVALOROUTRASDESPESAS(double Value) override;
  double GetVALORIPI() override;
  void SetVALORIPI(double Value) override;
  double GetBASEICMS() override;
  void SetBASEICMS(double Value) override;
  double GetVALORICMS() override;
  void SetVALORICMS(double Value) override;
  double GetVALORPRODUTOS() override;
  void SetVALORPRODUTOS(double Value) override;
  double GetVALORTOTAL() override;
  void SetVALORTOTAL(double Value) override;
  String GetOBSERVACAO() override;
  void SetOBSERVACAO(const String& Value) override;
  String GetOBSCORPONF() override;
  void SetOBSCORPONF(const String& Value) override;
  std::int32_t GetICMSSOBREIPI() override;
  void SetICMSSOBREIPI(std::int32_t Value) override;
  String GetSELONUMERO() override;
  void SetSELONUMERO(const String& Value) override;
  String GetSELOSERIE() override;
  void SetSELOSERIE(const String& Value) override;
  String GetESPECIE() override;
  void SetESPECIE(const String& Value) override;
  double GetBASEICMSSUBST() override;
  void SetBASEICMSSUBST(double Value) override;
  double GetVALORICMSSUBST() override;
  void SetVALORICMSSUBST(double Value) override;
  // The owned lines module, the same instance on every call.
  IPtr<IItensNotaFiscalSaida> GetItensNotaFiscalSaida() override;

  // Draws CODIGO when it is null (ProximoCodigoAnoMes: no lock, so two users saving at the same
  // moment can draw one code and the later save fails on the key). Its errors pass unchanged.
  void SequencialNeeded();
  String CodigoParaFilho() override { SequencialNeeded(); return GetCODIGO(); }

  TQueryDoModulo* qryNFS = nullptr;
  TdmdVtItensNotaFiscalSaida* fItensNotaFiscalSaida = nullptr;

 private:
  // The lines of the current invoice.
  void AbreFilhos() override;
  // A child's Find of another record's row: the record read as Find reads it.
  bool AchaParaFilho(const std::vector<Variant>& Chave) override { return TdmdVtNotasFiscaisSaida::Find(Chave.at(0).ToString()); }
  // The audit text of the current invoice, ended by Observacao.
  String TextoAuditoria(StringView Observacao) const;

  TConsultasCadastros fConsultasCadastros;
};

class TdmdVtItensNotaFiscalSaida : public TFilhoDe<TModuloFilho, IItensNotaFiscalSaida> {
 public:
  DARUZ_CLASS_NAME(TdmdVtItensNotaFiscalSaida)
  // AOwner: the invoice module (EInvalidCast at first use otherwise).
  explicit TdmdVtItensNotaFiscalSaida(TComponent* AOwner);

  // ---- IDBEditAndNavigateActions
  // Draws the invoice's code first; the new row belongs to the current invoice.
  void Append() override;
  // Numbers the row (a new one: one more than the invoice's greatest line, stored or pending;
  // an edited one with SEQUENCIAL 0 or null the same), audits it and posts it into the cache.
  // Errors come back reworded by TraduzErroBanco, the row left in its insert or edit state.
  void Post() override;
  // Exception "Nenhum registro selecionado para alteração/exclusão." without a current row;
  // otherwise audits it and deletes it in the cache (the invoice's next save writes it).
  void Delete() override;

  // ---- IItensNotaFiscalSaida
  // The row of that invoice and number among those the module holds (TLinhasDoMestre::Acha). A code
  // given as an SQL string literal ('00000000001') is taken without its quotes; any other text
  // is compared as it is.
  bool Find(const String& Codigo, std::int32_t Sequencial) override;
  // The rows of the current invoice, read again unless some are pending for its Post
  // (TLinhasDoMestre::Abre); true when there is any.
  bool Open() override;
  void Close() override;
  String GetNFS_Codigo() override;
  void SetNFS_Codigo(const String& Value) override;
  std::int32_t GetSequencial() override;
  void SetSequencial(std::int32_t Value) override;
  String GetItem() override;
  void SetItem(const String& Value) override;
  String GetCFOP_CODIGO() override;
  void SetCFOP_CODIGO(const String& Value) override;
  String GetSTA_CODIGO() override;
  void SetSTA_CODIGO(const String& Value) override;
  String GetSTB_CODIGO() override;
  void SetSTB_CODIGO(const String& Value) override;
  double GetALIQUOTAICMS() override;
  void SetALIQUOTAICMS(double Value) override;
  double GetALIQUOTAIPI() override;
  void SetALIQUOTAIPI(double Value) override;
  String GetUNIDADE() override;
  void SetUNIDADE(const String& Value) override;
  double GetQUANTIDADE() override;
  void SetQUANTIDADE(double Value) override;
  double GetValor() override;
  void SetValor(double Value) override;

  // The rows of the current invoice, read again.
  bool LeLinhasDoRegistroAtual() override;

  TQueryDoModulo* qryPNF = nullptr;

 private:
  TdmdVtNotasFiscaisSaida& NotaFiscal() const;
  // Edit reads the number a row posted next gets when it needs one (ProximoSequencialDaLinha),
  // as Append does, while the query is browsing its rows.
  void VerificaEdicao() override;
  // The audit text of the current row, ended by Observacao.
  String TextoAuditoria(StringView Observacao) const;
};
