#pragma once
// TdmdVtRateiosaReceber: the apportionment of a receivable's revenue over establishments, result
// centres and revenue classes (table RRR), behind IRateiosaReceber, a child of the receivable
// module that owns it (TdmdVtContasaReceber). Rows are edited in the cache and saved by the
// receivable's Post. No audit rows.
#include <array>
#include <set>
#include <utility>

#include "facade/IntfFinanceiro.h"
#include "receivables/VtFilhoContasaReceber.h"

class TNqQuery;

class TdmdVtRateiosaReceber : public TFilhoDe<TdmdVtFilhoContasaReceber, IRateiosaReceber> {
 public:
  DARUZ_CLASS_NAME(TdmdVtRateiosaReceber)
  // AOwner must be the receivable module (EInvalidCast at first use otherwise).
  explicit TdmdVtRateiosaReceber(TComponent* AOwner);

  // ---- IDBEditAndNavigateActions
  // Draws the receivable's code first when it has none, then appends a row of it.
  void Append() override;
  // The frame's Edit; the row's codes noted, for Post.
  void Edit() override;
  // Cache only; errors come back reworded by TraduzErroBanco. After a set Find, a row appended
  // since (its codes edited too) stays shown until the next Find or Open.
  void Post() override;
  void Delete() override;

  // ---- IRateiosaReceber
  // With the three codes, the row of the receivable's current record with them among those the
  // module holds (TLinhasDoMestre::Acha). With any of them empty, a set: refused while rows are pending for
  // the receivable's Post (TLinhasDoMestre::Seleciona), else the rows of the receivable's current record
  // read again, of which only those with each code that is not empty are shown (a filter): the
  // others stay, for the receivable's Post to check and store them all. True when one is shown.
  bool Find(const String& CodEstabelecimento, const String& CodReceita, const String& CodCentroResultados) override;
  // Every row of the receivable's current record, read again unless some are pending
  // (AbreDoReceber).
  bool Open() override;
  String GetCodigo() override;
  String GetEstabelecimento() override;
  void SetEstabelecimento(const String& Value) override;
  String GetCentroDeResultados() override;
  void SetCentroDeResultados(const String& Value) override;
  String GetReceita() override;
  void SetReceita(const String& Value) override;
  String GetObservacao() override;
  void SetObservacao(const String& Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  // ConfirmaCache; refused while an apportionment row is pending (Entrada).
  void ApplyUpdatesRRR() override;

  // The receivable's Post, once it applied the apportionment rows: their cache cleared.
  void ConfirmaCache();
  // Every row of the receivable's current record read again (and shown).
  bool LeLinhasDoRegistroAtual() override;
  // Every row held shown again, after a set Find: what the receivable's Post checks and stores.
  void MostraTodas();

  TQueryDoModulo* qryRRR = nullptr;

 private:
  // EST_CODIGO, CRS_CODIGO and CRD_CODIGO of a row as held: its key within the receivable.
  using TCodigos = std::array<String, 3>;
  TCodigos CodigosDaLinha() const;

  // The codes a set Find selects by, each with its column; an empty code selects any.
  std::array<std::pair<StringView, String>, 3> fSelecao;
  // The rows posted after being appended since the set Find, by their codes: shown whatever it
  // selects.
  std::set<TCodigos> fAcrescentadas;
  // The codes of the row the last Edit took up.
  TCodigos fEditada;
};
