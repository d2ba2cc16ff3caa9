#pragma once
// TdmdVtVencimentosaPagar: the instalments (table VCP) of the payable that owns it
// (TdmdVtContasaPagar), behind IVencimentosaPagar. Rows are edited in the module's cache and
// saved by the payable's Post; each Post and Delete of a row writes its audit row at once (module
// "VCP"). A Delete from the payable's browse state and CancelarVencimento write that row at once.
// Rows carry the process-wide company code.
//
// Created by the facade's GetVencimentosaPagar it has the facade as owner: the operations that
// need the payable (Append, Open) raise EInvalidCast.
#include "facade/IntfFinanceiro.h"
#include "facade/VtModuloFilho.h"

class TNqQuery;
class TdmdVtContasaPagar;

class TdmdVtVencimentosaPagar : public TFilhoDe<TModuloFilho, IVencimentosaPagar> {
 public:
  DARUZ_CLASS_NAME(TdmdVtVencimentosaPagar)
  explicit TdmdVtVencimentosaPagar(TComponent* AOwner);

  // ---- IDBEditAndNavigateActions
  // Draws the payable's code first when it has none, then appends an instalment of it and takes
  // the payable's supplier for the bank data.
  void Append() override;
  // A row without SEQUENCIAL gets one more than the greatest of the payable's rows of the same
  // due date; an inserted row gets the supplier's bank data (its bank only when not blank). The
  // row goes into the cache only, once its audit row is written. Errors come back reworded by
  // TraduzErroBanco, the row as it was before the Post, in its insert or edit state (TLinhasDoMestre::PostaOuVolta:
  // its number and the cache taken back), for Cancel to give it up.
  void Post() override;
  // Checks the row and its settlements ("Vencimento já possui baixas. Não pode ser excluído."),
  // then (TLinhasDoMestre::ExcluiComOMestre): with the payable in insert or edit state, or of a row not stored,
  // audits and takes the row out of the cache for the payable's Post (which rebuilds the tax
  // payables) or Cancel; from its browse state, refused while another change of the payable is
  // pending, else as one unit audits, deletes that row alone, checks the payable's stored rows
  // against its Post's sums (TdmdVtContasaPagar::GravaTotaisDasLinhas, which refuses with its
  // messages), writes its VALOR and VALORBRUTO and, with "TRIBUTOSONLINE", rebuilds the tax
  // payables of its months and of the row's stored due date (RefazImpostosDaExclusao). Handed out
  // alone: the audit row, its whole cache and that rebuild, as one unit. The tax payables created
  // go to the accounting export after the unit. Errors come back unchanged with nothing stored:
  // the row is current again (an unsaved one too) and the other pending changes are kept for the
  // payable's save.
  void Delete() override;

  // ---- IVencimentosaPagar
  // The instalment of payable Codigo with that due date (its day) and number among those the
  // module holds (TLinhasDoMestre::Acha); one the facade made alone reads it. A date the database
  // cannot hold is refused (ExigeData), as FindByValue's date is, and its value when no finite number.
  bool Find(const String& Codigo, TDateTime Data, std::int32_t Seq) override;
  // Whether the company has an instalment of the supplier with that CNPJ/CPF, due date and
  // value; the query is closed again (no row stays selected). Of the payable's module: whether
  // its current payable has one, refused while instalments are pending for its Post
  // (TLinhasDoMestre::Seleciona), the payable's instalments read again after.
  bool FindByValue(const String& CNPJForn, TDateTime Data, double Valor) override;
  // The instalments of the payable's current record, read again unless some are pending for its
  // Post (TLinhasDoMestre::Abre).
  bool Open() override;
  // Exception "Vencimento já possui baixas. Não pode ser cancelado." while settled; else sets
  // the cancellation date and motive and, as one unit, writes the audit row (module "CANCELVCP")
  // and (TLinhasDoMestre::AlteraColunas) of a stored row those two columns alone, every other pending change
  // waiting for the payable's Post; of a row not stored the cancellation waits with it. Handed
  // out alone: its whole cache. When that fails nothing of it is stored, the row's cancellation
  // date and motive go back to what they held and the other changes stay pending in the cache.
  void CancelarVencimento(TDateTime aData, const String& aMotivo) override;
  // Whether the current instalment's active settlements add up to a cent or more.
  bool ExisteBaixas() override;
  // The payment authorisation, on the instalment its arguments name in the process-wide
  // company (VtAPG.h); each operation that writes is one unit joining the host's transaction,
  // refused by its entry kind while anything of the record the module (or its payable) holds is
  // unposted or pending, whichever payable it names, and leaves the module's rows read again
  // (GravaPorComando).
  // AutorizaPagamento refuses an amount above the user's limit (ACE, at cents; "Usuário não
  // autorizado. Valor do vencimento superior ao limite (<limit>)."), an authorised instalment
  // ("Esse vencimento já está autorizado.") and a user's second approval ("Esse vencimento já
  // foi autorizado por este usuário."), each as "Erro: <message> Unidade: VtVencimentosaPagar
  // Metodo: AutorizaPagamento", writing nothing; the approval authorises once the approvals
  // reach "QTDAUTPAG" (when at least 1), or at once for a master user. A lost transaction's
  // refusal (RecusaPorTransacaoPerdida) and a dropped connection's error pass unwrapped.
  void AutorizaPagamento(const String& CPG_Codigo, const String& USU_Codigo, TDateTime DataVencimento,
                         TDateTime DataAutorizacao, std::int32_t Sequencial) override;
  // A master user authorises the pending instalments of the payables entered before Data (failures
  // wrapped as above, method "AutorizaCPGRetroativos").
  void AutorizaCPGRetroativos(const String& USU_Codigo, TDateTime Data) override;
  // Removes the user's approval (a master's removes all) and leaves the instalment pending;
  // refusals unwrapped: a master's approval withdrawn by another user, no approval of the user.
  void DesautorizaPagamento(const String& CPG_Codigo, const String& USU_Codigo, TDateTime DataVencimento,
                            std::int32_t Sequencial) override;
  std::int32_t GetQtdAutorizacoesNecessarias() override;
  std::int32_t GetQtdAutorizacoesEfetuadas(const String& VCP_CPG_Codigo, TDateTime VCP_Data,
                                           std::int32_t VCP_Sequencial) override;
  TLista GetAutorizantes(const String& VCP_CPG_Codigo, TDateTime VCP_Data, std::int32_t VCP_Sequencial) override;
  bool VencimentoAutorizado(const String& CPG_Codigo, TDateTime Data, std::int32_t Sequencial) override;
  bool UtilizaAutorizacaoPagamento() override;
  String GetCodigo() override;
  std::int32_t GetSequencial() override;
  TDateTime GetVencimento() override;
  void SetVencimento(TDateTime Value) override;
  double GetValor() override;
  void SetValor(double Value) override;
  String GetTitulo() override;
  void SetTitulo(const String& Value) override;
  TDateTime GetDtCancel() override;

  // The instalments of the payable's current record, read again.
  bool LeLinhasDoRegistroAtual() override;

  TQueryDoModulo* qryVCP = nullptr;
  TQueryDoModulo* qryBVP = nullptr;

 private:
  TdmdVtContasaPagar& ContasaPagar() const;
  // Edit: Exception "Vencimento já possui baixas. Não pode ser editado." while the instalment has
  // an active settlement.
  void VerificaEdicao() override;
  // The active settlements of the current row.
  double TotalBaixas();
  // The audit row of the current row; DATA as DataTexto.
  void Audita(const String& Modulo, const String& Operacao, const String& DataTexto, const String& ValorTexto);

  // The payable's supplier, taken at Append for the bank data of an inserted row.
  String FRN_Codigo;
};
