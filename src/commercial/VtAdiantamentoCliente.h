#pragma once
// TdmdVtAdiantamentoCliente: customer advances (table ACL) behind IAdiantamentoCliente. Each
// advance keeps one inflow posting (LAN, origin "K", nature "E") in step with it: a save
// replaces the advance's posting by a new one with its data, which the stored advance names
// (also when the new posting takes the old one's code), and a deletion removes both. A save
// or a deletion is one unit on the module's connection (joining the host's transaction when one
// is open): old posting out, new posting in, the row, the audit row, all or nothing.
#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;

class TdmdVtAdiantamentoCliente : public TRegistroDe<TEntityDataModule, IAdiantamentoCliente> {
 public:
  DARUZ_CLASS_NAME(TdmdVtAdiantamentoCliente)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtAdiantamentoCliente(TComponent* AOwner);

  // ---- IDBEditActions
  // Refuses a registry code without its row (VerificaCadastros) with the advance still being
  // edited; draws the code (11 characters; per year-month of DATA with "UTILIZARMESANO"), replaces the
  // posting, saves and audits with operation "I" (an edit too). Errors pass untranslated; the
  // unit is rolled back, so the stored advance keeps its old posting, and the record, refused
  // by the library or by the database, stays in its insert or edit state with its old
  // LAN_CODIGO, to be corrected and posted again (Cancel gives it up).
  void Post() override;
  // Removes the posting and the advance as one unit, audits; errors pass unchanged, nothing
  // removed and the advance current again.
  void Delete() override;

  // ---- IAdiantamentoCliente
  void Open() override;
  bool Find(const String& Codigo) override;
  String GetCodigo() override;
  String GetEstabelecimento() override;
  void SetEstabelecimento(const String& Value) override;
  String GetContaFinanceira() override;
  void SetContaFinanceira(const String& Value) override;
  TDateTime GetData() override;
  void SetData(TDateTime Value) override;
  String GetCentroResultados() override;
  // Exception for an inactive centre; a silent abort (EAbort "Centro de Resultados possui
  // filhos. ...") for a centre with children; the column is unchanged then.
  void SetCentroResultados(const String& Value) override;
  String GetReceitaAdiantamento() override;
  // Only an analytic ("A") inflow ("E") class that is not inactive; Exception otherwise (an
  // unknown code too), the column unchanged.
  void SetReceitaAdiantamento(const String& Value) override;
  String GetCliente() override;
  void SetCliente(const String& Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  String GetObservacao() override;
  void SetObservacao(const String& Value) override;
  std::int32_t GetExportaXW() override;
  void SetExportaXW(std::int32_t Value) override;

  // Draws CODIGO when it is null.
  void SequencialNeeded();

  TQueryDoModulo* qryACL = nullptr;

 private:
  // Stores Lancamento as the posting of the current advance, stored by the company Empresa.
  void VinculaLancamento(const String& Empresa, const String& Lancamento);
  // EExpected "<registro> <código> não cadastrado." for the first registry code of the advance
  // that has no row (establishment, financial account, result centre, customer, which its posting
  // takes too; TCodigosCadastrados). Its revenue is refused by its nature at its setter.
  void VerificaCadastros();
  // The registries' look-ups of VerificaCadastros, kept prepared from one save to the next.
  TConsultasCadastros fConsultasCadastros;
};
