#pragma once
// TdmdVtServicosaReceber: the service rows (table SCR) of the receivable that owns it
// (TdmdVtContasaReceber), behind IServicosaReceber, and master of the commissions of its rows
// (TdmdVtComissionadosServicosaReceber, created and owned here). Rows are edited in the cache and
// saved by the receivable's Post; each Post and Delete of a row writes its audit row at once
// (module "SCR").
#include "facade/IntfFinanceiro.h"
#include "receivables/VtFilhoContasaReceber.h"

class TNqQuery;
class TdmdVtComissionadosServicosaReceber;

class TdmdVtServicosaReceber : public TFilhoDe<TdmdVtFilhoContasaReceber, IServicosaReceber> {
 public:
  DARUZ_CLASS_NAME(TdmdVtServicosaReceber)
  // AOwner must be the receivable module (EInvalidCast at first use otherwise).
  explicit TdmdVtServicosaReceber(TComponent* AOwner);

  // ---- IDBEditAndNavigateActions
  // Draws the receivable's code first when it has none, then appends a service row of it with
  // no unconditional discount.
  void Append() override;
  // A new row gets one more than the greatest number of the receivable's stored and cached
  // service rows, whatever number the host gave it; VALOR := VALORBRUTO − DESCONTOINCONDICIONAL.
  // The row is audited, then goes into the cache only. Errors come back reworded by
  // TraduzErroBanco, the row still in its insert or edit state.
  void Post() override;
  // Audits, then deletes the row in the cache; the commissions pending under it go from theirs
  // (DescartaDoServico), the stored ones being the schema's to delete with it.
  void Delete() override;
  // Gives up the row's insert or edit; a row never stored takes the commissions pending under it.
  void Cancel() override;

  // ---- IServicosaReceber
  // The row of the receivable Codigo with that number among those the module holds, of another
  // receivable read through it (AchaLinha); the commissions are not reopened.
  bool Find(const String& Codigo, std::int32_t Sequencial) override;
  // The rows of the receivable's current record and the commissions of the first (LeLinhasDoRegistroAtual),
  // unless service or commission rows are pending for the receivable's Post: then both keep theirs.
  bool Open() override;
  String GetCodigo() override;
  std::int32_t GetSequencial() override;
  void SetSequencial(std::int32_t Value) override;
  String GetServico() override;
  void SetServico(const String& Value) override;
  String GetModalidade() override;
  void SetModalidade(const String& Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  IPtr<IComissionadosServicosaReceber> GetComissionadosServicosaReceber() override;
  // ConfirmaCache; refused while a service or commission row is pending (Entrada).
  void ApplyUpdatesSCR() override;
  double GetDescontoIncondicional() override;
  void SetDescontoIncondicional(double Value) override;
  double GetValorLiquido() override;

  // The number of the current service row: the one a row being inserted will get at its Post,
  // else its SEQUENCIAL.
  std::int32_t SequencialDoServicoAtual();
  // The rows of the receivable's current record, then the commissions of the first.
  bool LeLinhasDoRegistroAtual() override;
  // A commission's Find of another service's row (Chave: the receivable's code and the service's
  // number): the service row found as Find finds it, then its commissions read.
  bool AchaParaFilho(const std::vector<Variant>& Chave) override;
  // The receivable's Post, once it applied the service rows: their cache cleared, the commissions
  // applied and their cache cleared.
  void ConfirmaCache();

  TQueryDoModulo* qrySCR = nullptr;
  TdmdVtComissionadosServicosaReceber* fComissionadosServicosaReceber = nullptr;

 private:
  // The audit text of the current row with the remark.
  String TextoAuditoria(const String& Observacao) const;
};
