#pragma once
// TdmdVtVencimentosaReceber: the plain instalments (table VDR) of the receivable that owns it
// (TdmdVtContasaReceber), behind IVencimentosaReceber. Rows are edited in the module's cache and
// saved by the receivable's Post; each Post and Delete of a row writes its audit row at once
// (module "VDR"). Cancelling an instalment writes its row at once, removing all its settlements
// writes by statements, and its open amount is read from the database.
#include "facade/IntfFinanceiro.h"
#include "receivables/VtFilhoContasaReceber.h"

class TNqQuery;

class TdmdVtVencimentosaReceber : public TFilhoDe<TdmdVtFilhoContasaReceber, IVencimentosaReceber> {
 public:
  DARUZ_CLASS_NAME(TdmdVtVencimentosaReceber)
  // AOwner must be the receivable module (EInvalidCast at first use otherwise).
  explicit TdmdVtVencimentosaReceber(TComponent* AOwner);

  // ---- IDBEditAndNavigateActions
  // Draws the receivable's code first when it has none, then appends an instalment of it.
  void Append() override;
  // A new row without a number (below 1) gets one more than the greatest number of the
  // receivable's stored and cached instalments. The row goes into the cache only, once its audit
  // row is written. Errors come back reworded by TraduzErroBanco, the instalment's key appended to
  // the database's text, the row still in its insert or edit state.
  void Post() override;
  // Exception "Vencimento já possui baixas. Não pode ser excluído." while settled; else audits and
  // deletes the row in the cache.
  void Delete() override;

  // ---- IVencimentosaReceber
  bool Open() override;
  bool Find(const String& Codigo, std::int32_t Sequencial) override;
  // Exception "Vencimento já possui baixas. Não pode ser cancelado." while settled; else sets the
  // cancellation date and motive and, as one unit, writes the audit row (module "CANCELVDR") and
  // (AlteraColunas) of a stored row those two columns alone, every other pending change waiting
  // for the receivable's Post; of a row not stored the cancellation waits with it. When that
  // fails nothing of it is stored, the row's cancellation date and motive go back to what they
  // held and the other changes stay pending in the cache.
  void CancelarVencimento(TDateTime aData, const String& aMotivo) override;
  // Deletes the postings of the instalment's settlements, marks it open and deletes all its
  // settlements (cancelled ones too), at once on the database; then the module lists its rows as
  // stored (GravaPorComando), on that instalment. Refused by its entry kind while anything of the
  // receivable is unposted or pending.
  bool ExluirTodasBaixas() override;
  double ValorEmAberto(const String& aCRE_Codigo, std::int32_t aSequencial) override;
  String GetCodigo() override;
  std::int32_t GetSequencial() override;
  void SetSequencial(std::int32_t Value) override;
  TDateTime GetVencimento() override;
  void SetVencimento(TDateTime Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  String GetTipoDocumento() override;
  void SetTipoDocumento(const String& Value) override;
  String GetTitulo() override;
  void SetTitulo(const String& Value) override;
  String GetAgenteCobrador() override;
  void SetAgenteCobrador(const String& Value) override;
  String GetNrBoleto() override;
  void SetNrBoleto(const String& Value) override;
  std::int32_t GetIdBloquete() override;
  void SetIdBloquete(std::int32_t Value) override;
  TDateTime GetDtCancel() override;
  double GetDescontoPrevisto() override;
  void SetDescontoPrevisto(double Value) override;
  std::int32_t GetQuitado() override;
  void SetQuitado(std::int32_t Value) override;

  TQueryDoModulo* qryVDR = nullptr;
  TQueryDoModulo* qryBVD = nullptr;
  TQueryDoModulo* qryVDRAux = nullptr;
  TQueryDoModulo* qryLANDel = nullptr;
  TQueryDoModulo* qryVDRUpd = nullptr;
  TQueryDoModulo* qryBVDDelete = nullptr;

 private:
  // Edit: Exception "Vencimento já possui baixas. Não pode ser editado." while the instalment has
  // an active settlement.
  void VerificaEdicao() override;
  // The active money settlements of the current row.
  double TotalBaixas();
  // The audit row of the current row (module "VDR").
  void Audita(const String& Operacao);
};
