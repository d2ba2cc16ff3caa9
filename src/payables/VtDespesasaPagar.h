#pragma once
// TdmdVtDespesasaPagar: the expense lines (table DCP) of the payable that owns it
// (TdmdVtContasaPagar): how its amount divides over expense classes, establishments and result
// centres, one row per class, establishment and centre. Rows are edited in the cache and saved by
// the payable's Post; a Delete from the payable's browse state writes that row at once. No audit
// rows. Rows carry the process-wide company code.
#include "facade/IntfFinanceiro.h"
#include "facade/VtModuloFilho.h"

class TNqQuery;
class TdmdVtContasaPagar;

class TdmdVtDespesasaPagar : public TFilhoDe<TModuloFilho, IDespesasaPagar> {
 public:
  DARUZ_CLASS_NAME(TdmdVtDespesasaPagar)
  explicit TdmdVtDespesasaPagar(TComponent* AOwner);

  // ---- IDBEditAndNavigateActions
  // Draws the payable's code first when it has none, then appends a line of it.
  void Append() override;
  // Exception "Despesa <class> não possui natureza de saída." for an income class, "Despesa não
  // encontrada." for an unknown class or one without nature; else the line goes into the cache.
  void Post() override;
  // Exception "Contas a Pagar já possui baixas. Não pode excluir o rateio das despesas." while
  // the payable has an active settlement; else (TLinhasDoMestre::ExcluiComOMestre) with the payable in insert or
  // edit state, or of a row not stored, takes the row out of the cache for the payable's Post or
  // Cancel; from its browse state, refused while another change of the payable is pending, else
  // as one unit deletes that row alone, checks the payable's stored rows against its Post's sums,
  // writes its VALOR and VALORBRUTO and rebuilds the tax payables of its months, whose
  // apportionment follows the lines (TdmdVtContasaPagar::GravaTotaisDasLinhas). Handed out
  // alone: its whole cache. Errors come back unchanged: the row is current again and the other
  // pending changes are kept for the payable's save.
  void Delete() override;

  // ---- IDespesasaPagar
  // The line of payable Codigo with that class, establishment and centre among those the module
  // holds (TLinhasDoMestre::Acha); one the facade made alone reads it.
  bool Find(const String& Codigo, const String& Despesa, const String& Estabelecimento,
            const String& CentroResultados) override;
  // The lines of the payable's current record, read again unless some are pending for its Post
  // (TLinhasDoMestre::Abre).
  bool Open() override;
  String GetCodigo() override;
  String GetEstabelecimento() override;
  void SetEstabelecimento(const String& Value) override;
  String GetCentroResultados() override;
  void SetCentroResultados(const String& Value) override;
  String GetDespesa() override;
  void SetDespesa(const String& Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  String GetObs() override;
  void SetObs(const String& Value) override;

  // The lines of the payable's current record, read again.
  bool LeLinhasDoRegistroAtual() override;

  TQueryDoModulo* qryDCP = nullptr;
  TQueryDoModulo* qryBVP = nullptr;
  TQueryDoModulo* qryCRD = nullptr;

 private:
  TdmdVtContasaPagar& ContasaPagar() const;
  // Edit: Exception "Contas a Pagar já possui baixas. Não pode editar o rateio das despesas."
  // while the payable has an active settlement.
  void VerificaEdicao() override;
  // The active settlements of the payable of the current line.
  double TotalBaixas();
};
