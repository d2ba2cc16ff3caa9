#pragma once
// TdmdVtFornecedor: the suppliers of the selected company (table FRN) behind IFornecedor. Codes
// are six characters filled on the left with "0"; a new supplier without a code gets the
// company's greatest code plus one. The bank can be given by its number. Every save and
// deletion writes an audit row (module "FRN").
#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;

class TdmdVtFornecedor : public TRegistroDe<TEntityDataModule, IFornecedor> {
 public:
  DARUZ_CLASS_NAME(TdmdVtFornecedor)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtFornecedor(TComponent* AOwner);

  // ---- IDBEditActions
  // Refuses a registry code without its row (VerificaCadastros) with the supplier still being
  // edited; draws the code of a supplier without one, fills the defaults (FINALIDADETED, FINALIDADEDOC,
  // LEIAUTE "", SERVICOPUBLICO, ICMS, IPI 0), saves and audits, as one unit. A database error (the
  // audit row's too) comes back reworded by TraduzErroBanco, nothing of the unit stored, the query
  // read again on its last selection; a text the library refuses (too long, a character the
  // connection cannot carry) leaves the supplier still being edited, nothing stored.
  void Post() override;
  // Deletes the current supplier and audits it, as one unit; database errors (the audit row's too)
  // come back unchanged, nothing of the unit stored, and the supplier stays current.
  void Delete() override;

  // ---- IFornecedor
  bool Find(const String& CNPJCPF) override;
  bool FindCodigo(const String& Codigo) override;
  String GetCodigo() override;
  void SetCodigo(const String& Value) override;
  String GetNome() override;
  void SetNome(const String& Value) override;
  String GetCNPJCPF() override;
  void SetCNPJCPF(const String& Value) override;
  String GetCEP() override;
  void SetCEP(const String& Value) override;
  String GetLogradouro() override;
  void SetLogradouro(const String& Value) override;
  String GetBairro() override;
  void SetBairro(const String& Value) override;
  String GetNumero() override;
  void SetNumero(const String& Value) override;
  String GetComplemento() override;
  void SetComplemento(const String& Value) override;
  String GetUF() override;
  void SetUF(const String& Value) override;
  String GetCidade() override;
  void SetCidade(const String& Value) override;
  String GetDDD() override;
  void SetDDD(const String& Value) override;
  String GetFone() override;
  void SetFone(const String& Value) override;
  String GetFax() override;
  void SetFax(const String& Value) override;
  String GetEmail() override;
  void SetEmail(const String& Value) override;
  String GetContato() override;
  void SetContato(const String& Value) override;
  String GetSite() override;
  void SetSite(const String& Value) override;
  String GetRG() override;
  void SetRG(const String& Value) override;
  String GetIE() override;
  void SetIE(const String& Value) override;
  String GetGrupo() override;
  void SetGrupo(const String& Value) override;
  String GetReceita() override;
  void SetReceita(const String& Value) override;
  String GetIM() override;
  void SetIM(const String& Value) override;
  String GetReferencia() override;
  void SetReferencia(const String& Value) override;
  String GetFinalidadeTED() override;
  void SetFinalidadeTED(const String& Value) override;
  String GetFinalidadeDOC() override;
  void SetFinalidadeDOC(const String& Value) override;
  String GetCelular() override;
  void SetCelular(const String& Value) override;
  std::int32_t GetServicoPublico() override;
  void SetServicoPublico(std::int32_t Value) override;
  String GetLeiaute() override;
  void SetLeiaute(const String& Value) override;
  String GetBanco() override;
  void SetBanco(const String& Value) override;
  // NUMERO of the supplier's bank in BAN; "" when none.
  String GetBancoNumero() override;
  // Only while no bank is set: the company's bank with that number (none: no bank).
  void SetBancoNumero(const String& Value) override;
  String GetAgencia() override;
  void SetAgencia(const String& Value) override;
  String GetCC() override;
  void SetCC(const String& Value) override;
  String GetDvAG() override;
  void SetDvAg(const String& Value) override;
  String GetDvConta() override;
  void SetDvConta(const String& Value) override;
  std::int32_t GetIPI() override;
  void SetIPI(std::int32_t Value) override;
  std::int32_t GetICMS() override;
  void SetICMS(std::int32_t Value) override;

  // Draws CODIGO when it is null.
  void SequencialNeeded();

  TQueryDoModulo* qryFRN = nullptr;

 private:
  String TextoAuditoria(StringView Observacao);
  // EExpected "<registro> <código> não cadastrado." for the first registry code of the supplier
  // (state, municipality, revenue/expense class, bank) that has no row (TCodigosCadastrados).
  void VerificaCadastros();
  // The registries' look-ups of VerificaCadastros, kept prepared from one save to the next.
  TConsultasCadastros fConsultasCadastros;
};
