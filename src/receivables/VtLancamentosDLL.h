#pragma once
// TdmdVtLancamentos: a free posting of a financial account (table LAN; manual entries "M" and
// loads "E") behind ILancamentos, master of its apportionment rows (TdmdVtRateioLancamentos,
// table RDL), which it creates, owns and saves.
//
// Post checks the origin and, when the posting has apportionment rows, that their balance
// ("E" rows add, others subtract) equals its value at two decimals; a posting with rows takes
// the balance's absolute value as its value and carries no class or result centre of its own.
// It then saves the posting and its rows and writes its audit row (module "LAN", system 6) as
// one unit: in a transaction of the connection, which joins the host's when one is open. The
// export of postings follows a successful save; Delete removes the export first.
#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"
#include "receivables/VtCodigosCadastrados.h"

class TNqQuery;
class TdmdVtRateioLancamentos;

class TdmdVtLancamentos : public TRegistroDe<TEntityDataModule, ILancamentos> {
 public:
  DARUZ_CLASS_NAME(TdmdVtLancamentos)
  // AOwner must be the facade (EInvalidCast at first use otherwise).
  explicit TdmdVtLancamentos(TComponent* AOwner);

  // ---- IDBEditActions
  // Draws the code and number, then refuses, leaving the posting as it is:
  // - an origin other than "M", "E" or empty (empty is saved as "M"): 'A origem do lançamento
  //   deve ser "Manual (M)" ou "Brumel - Cargas (E)".';
  // - rows whose balance differs from a non-zero value: "Soma dos rateios das
  //   receitas/despesas difere do valor do lançamento." CR "Total do rateio: " balance CR
  //   "Valor do lançamento: " value;
  // - no value and no balance: "Valor do rateio das despesas/receitas está zerado.";
  // - a code without its registry row, of the posting (establishment, account, and its result
  //   centre and class where it stores them: without rows) or of a row it inserts or changes
  //   (establishment, result centre, class), each of them optional: EExpected "<registry> <code>
  //   não cadastrado.|..." ("Receita <code> não cadastrada." for a class, which no nature check
  //   stands for here).
  // Database errors come back reworded by TraduzErroBanco with nothing of the unit stored and
  // the posting in insert or edit state again, its origin, value, class and result centre as the
  // host set them (the save derives them from the rows). A refusal leaves the rows' numbering as
  // it was (MaxSeqRateio), so a row appended then takes the next free number.
  void Post() override;
  // Removes the export first (its errors stop the deletion), then deletes the posting (its stored
  // rows go with it by the schema) and audits as one unit; the rows' unsaved changes then go,
  // never written. Database errors come back unchanged, nothing deleted and the posting current
  // again with its rows' changes pending.
  void Delete() override;

  // ---- ILancamentos
  void Open() override;
  bool Find(const String& Codigo) override;
  String GetCodigo() override;
  String GetEstabelecimento() override;
  void SetEstabelecimento(const String& Value) override;
  String GetConta() override;
  void SetConta(const String& Value) override;
  TDateTime GetData() override;
  void SetData(TDateTime Value) override;
  std::int32_t GetSequencial() override;
  String GetCentroResultados() override;
  void SetCentroResultados(const String& Value) override;
  String GetReceitaDespesa() override;
  void SetReceitaDespesa(const String& Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  String GetNatureza() override;
  void SetNatureza(const String& Value) override;
  std::int32_t GetExportaXW() override;
  void SetExportaXW(std::int32_t Value) override;
  String GetHistorico() override;
  void SetHistorico(const String& Value) override;
  IPtr<IRateioLancamentos> GetRateioLancamentos() override;
  String GetOrigem() override;
  void SetOrigem(const String& Value) override;

  // Only while CODIGO is null: draws it (11 characters through "KLAN_Codigo", per year-month
  // of DATA with the company setting "UTILIZARMESANO") and numbers the posting within its
  // company, establishment and day (greatest plus one). A coded posting keeps its number.
  void SequencialNeeded();
  String CodigoParaFilho() override { SequencialNeeded(); return GetCodigo(); }

  TQueryDoModulo* qryLAN = nullptr;
  TdmdVtRateioLancamentos* fRateioLancamentos = nullptr;

 private:
  // The apportionment rows of the current posting.
  void AbreFilhos() override;
  // A child's Find of another record's row: the record read as Find reads it.
  bool AchaParaFilho(const std::vector<Variant>& Chave) override { return TdmdVtLancamentos::Find(Chave.at(0).ToString()); }
  // Append: the rows' numbering restarts.
  void AposAcrescentar() override;
  String TextoAuditoria(const String& Observacao);
  // Refuses a registry code the save writes that names no row (TCodigosCadastrados): the
  // posting's, and those of the rows it inserts or changes. Rateado: the rows' balance is the
  // posting's value, which then stores no result centre or class.
  void VerificaCadastros(bool Rateado);

  TConsultasCadastros fConsultasCadastros;
};
