#pragma once
// TdmdVtRateioLancamentos: the apportionment rows (table RDL) of the posting that its master
// (TdmdVtLancamentos) holds, behind IRateioLancamentos. Rows are edited in the module's cache
// and saved by the master's Post or Delete; each Post and Delete of a row writes its audit row
// at once (module "RDL", system 6). An instance the facade hands out directly has no master:
// Open, Append and the numbering of a new row raise EInvalidCast, and its cache is never saved.
#include <cstdint>

#include "facade/IntfFinanceiro.h"
#include "facade/VtModuloFilho.h"

class TNqQuery;
class TdmdVtLancamentos;

class TdmdVtRateioLancamentos : public TFilhoDe<TModuloFilho, IRateioLancamentos> {
 public:
  DARUZ_CLASS_NAME(TdmdVtRateioLancamentos)
  explicit TdmdVtRateioLancamentos(TComponent* AOwner);

  // ---- IDBEditAndNavigateActions
  // The master's code is drawn first; then a row of the posting is appended.
  void Append() override;
  // A row without a number gets one more than the greater of the posting's stored rows and the
  // rows numbered since the master's last Append or save; the row is audited, then posted into
  // the cache. Errors come back reworded by TraduzErroBanco, the row still in its insert or edit
  // state.
  void Post() override;
  void Delete() override;

  // ---- IRateioLancamentos
  // The row of posting Codigo with that number among those the module holds (TLinhasDoMestre::Acha); one
  // the facade made alone reads it.
  bool Find(const String& Codigo, std::int32_t Sequencial) override;
  // The rows of the master's current posting, read again unless some are pending for its Post
  // (TLinhasDoMestre::Abre).
  bool Open() override;
  String GetCodigo() override;
  std::int32_t GetSequencial() override;
  String GetEstabelecimento() override;
  void SetEstabelecimento(const String& Value) override;
  String GetCentroResultados() override;
  void SetCentroResultados(const String& Value) override;
  String GetReceitaDespesa() override;
  void SetReceitaDespesa(const String& Value) override;
  String GetNatureza() override;
  void SetNatureza(const String& Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  String GetHistorico() override;
  void SetHistorico(const String& Value) override;

  // The rows of the master's current posting, read again.
  bool LeLinhasDoRegistroAtual() override;

  TQueryDoModulo* qryRDL = nullptr;
  // The highest row number given since the master's last Append or save that stood: the rows
  // numbered since are not stored, and a refused save leaves them so.
  std::int32_t MaxSeqRateio = 0;

 private:
  TdmdVtLancamentos& Lancamento() const;
  // The audit row of the current row's values.
  void Audita(const String& Operacao, const String& Observacao);
};
