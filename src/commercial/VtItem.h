#pragma once
// TdmdVtItem: the products of the selected company (table PRO) behind IItens. Codes are ten
// characters filled on the left with "0"; a new product without a code gets the company's
// greatest code plus one. Post fills the tax flags the host left empty with 0 and the ICMS
// substitution type with "A" when there is no substitution. Every save and deletion writes an
// audit row (module "PRO", system 6).
#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;

class TdmdVtItem : public TRegistroDe<TEntityDataModule, IItens> {
 public:
  DARUZ_CLASS_NAME(TdmdVtItem)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtItem(TComponent* AOwner);

  // ---- IDBEditActions
  // Refuses a registry code without its row (VerificaCadastros) with the product still being
  // edited; draws the code of a product without one, fills the defaults, saves and audits, as one unit. A
  // database error (the audit row's too) comes back reworded by TraduzErroBanco, nothing of the
  // unit stored, the query read again on its last selection; a text the library refuses (too
  // long, a character the connection cannot carry) leaves the product still being edited.
  void Post() override;
  // Deletes the current product and audits it, as one unit; database errors (the audit row's too)
  // come back unchanged, nothing of the unit stored, and the product stays current.
  void Delete() override;

  // ---- IItens
  void Close() override;
  bool FindCodigo(const String& Codigo) override;
  String FindCODUTILIZADOESTFISCAL(const String& CODUTILIZADOESTFISCAL) override;
  IListaItens GetListaItens() override;
  IListaItens GetListaItensPorCentroEstoque(const String& CES_Codigo) override;
  String GetCodigo() override;
  void SetCodigo(const String& Value) override;
  String GetNome() override;
  void SetNome(const String& Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  String GetUnidade() override;
  void SetUnidade(const String& Value) override;
  String GetICMSSUBSTTIPO() override;
  void SetICMSSUBSTTIPO(const String& Value) override;
  String GetCOMPDESCRICAO() override;
  void SetCOMPDESCRICAO(const String& Value) override;
  String GetCODUTILIZADOESTFISCAL() override;
  void SetCODUTILIZADOESTFISCAL(const String& Value) override;
  String GetCODIGONCM() override;
  void SetCODIGONCM(const String& Value) override;
  String GetCODIGO_BARRA() override;
  void SetCODIGO_BARRA(const String& Value) override;
  String GetCODIGO_BARRA_UT() override;
  void SetCODIGO_BARRA_UT(const String& Value) override;
  String GetCODIGONVE() override;
  void SetCODIGONVE(const String& Value) override;
  String GetANP_CODIGO() override;
  void SetANP_CODIGO(const String& Value) override;
  std::int32_t GetCODPROFISCAL() override;
  void SetCODPROFISCAL(std::int32_t Value) override;
  String GetREGISTROANVISA() override;
  void SetREGISTROANVISA(const String& Value) override;
  String GetCRD_CODIGO() override;
  void SetCRD_CODIGO(const String& Value) override;
  String GetREFERENCIA() override;
  void SetREFERENCIA(const String& Value) override;
  std::int32_t GetUTILIZARALIQUOTANCM() override;
  void SetUTILIZARALIQUOTANCM(std::int32_t Value) override;
  String GetCLASSIFICACAOFISCAL() override;
  void SetCLASSIFICACAOFISCAL(const String& Value) override;
  String GetDESCRICAOUNIDADE() override;
  void SetDESCRICAOUNIDADE(const String& Value) override;
  std::int32_t GetICMS() override;
  void SetICMS(std::int32_t Value) override;
  std::int32_t GetDEDUCAOICMS() override;
  void SetDEDUCAOICMS(std::int32_t Value) override;
  std::int32_t GetIRRF() override;
  void SetIRRF(std::int32_t Value) override;
  std::int32_t GetPIS() override;
  void SetPIS(std::int32_t Value) override;
  std::int32_t GetCOFINS() override;
  void SetCOFINS(std::int32_t Value) override;
  std::int32_t GetCSL() override;
  void SetCSL(std::int32_t Value) override;
  double GetALIQUOTAIPI() override;
  void SetALIQUOTAIPI(double Value) override;
  String GetSTI_Codigo() override;
  void SetSTI_Codigo(const String& Value) override;
  String GetSTF_Codigo() override;
  void SetSTF_Codigo(const String& Value) override;
  String GetSTS_Codigo() override;
  void SetSTS_Codigo(const String& Value) override;
  std::int32_t GetNAR_SEQCOFINS() override;
  void SetNAR_SEQCOFINS(std::int32_t Value) override;
  std::int32_t GetNAR_SEQPIS() override;
  void SetNAR_SEQPIS(std::int32_t Value) override;
  std::int32_t GetICMSSUBSTITUICAO() override;
  void SetICMSSUBSTITUICAO(std::int32_t Value) override;
  double GetICMSSUBSTAGREGACAO() override;
  void SetICMSSUBSTAGREGACAO(double Value) override;
  double GetICMSSUBSTVALORPAUTA() override;
  void SetICMSSUBSTVALORPAUTA(double Value) override;
  std::int32_t GetIPIFIXO() override;
  void SetIPIFIXO(std::int32_t Value) override;
  double GetVALORIPIFIXO() override;
  void SetVALORIPIFIXO(double Value) override;
  String GetCIT_CODIGO() override;
  void SetCIT_CODIGO(const String& Value) override;
  String GetAIT_CODIGO() override;
  void SetAIT_CODIGO(const String& Value) override;
  String GetMIT_CODIGO() override;
  void SetMIT_CODIGO(const String& Value) override;
  String GetCFOP_CODIGODENTROESTADO() override;
  void SetCFOP_CODIGODENTROESTADO(const String& Value) override;
  String GetSTA_CODIGO() override;
  void SetSTA_CODIGO(const String& Value) override;
  String GetSTB_CODIGO() override;
  void SetSTB_CODIGO(const String& Value) override;

  // Draws CODIGO when it is null.
  void SequencialNeeded();

  TQueryDoModulo* qryPRO = nullptr;

 private:
  // The audit text of the current product with the remark.
  String TextoAuditoria(StringView Observacao);
  // EExpected "<registro> <código> não cadastrado." for the first registry code of the product
  // (revenue/expense class, CFOP, tax situations A and B) that has no row (TCodigosCadastrados).
  void VerificaCadastros();
  // The registries' look-ups of VerificaCadastros, kept prepared from one save to the next.
  TConsultasCadastros fConsultasCadastros;
};
