#pragma once
// TdmdVtVencimentosCartaoCheque: what the cheque instalments (VHR) and card instalments (VCR)
// of a receivable share; TdmdVtVencimentosChequesaReceber and TdmdVtVencimentosCartoesaReceber
// add their columns and interfaces. Rows are edited in the module's cache and saved by the
// receivable's Post; each Post and Delete of a row writes its audit row at once (module = the
// table code). An instalment with an active settlement can be neither edited, deleted nor
// cancelled. Cancelling an instalment writes its row at once; its open amount is read from the
// database.
#include <cstdint>

#include "receivables/VtFilhoContasaReceber.h"

class TNqQuery;

class TdmdVtVencimentosCartaoCheque : public TdmdVtFilhoContasaReceber {
 public:
  DARUZ_CLASS_NAME(TdmdVtVencimentosCartaoCheque)

 protected:
  // Tabela and Baixa are the table codes ("VHR", "BVH"); Ativa the condition on the settlement
  // table that makes a settlement count; ColunaCancelamento and NomeCancelamento the column and
  // name of the cancellation audit's second line ("BAN_CODIGO", "BANCO").
  TdmdVtVencimentosCartaoCheque(TComponent* AOwner, StringView Tabela, StringView Baixa, StringView Ativa,
                                StringView ColunaCancelamento, StringView NomeCancelamento);

  // Edit: Exception "Vencimento já possui baixas. Não pode ser editado." while settled.
  void VerificaEdicao() override;
  // A new row gets one more than the greatest number of the receivable's stored and cached rows,
  // whatever the host set; cache only, once its audit row is written. Errors come back reworded
  // by TraduzErroBanco, the row's key appended to the database's text, the row still in its
  // insert or edit state.
  void PostaVencimento();
  // Exception "Vencimento já possui baixas. Não pode ser excluído." while settled; else audits
  // and deletes the row in the cache.
  void ExcluiVencimento();
  // Exception "Vencimento já possui baixas. Não pode ser cancelado." while settled; else sets the
  // cancellation date and motive and, as one unit, writes the audit row ("CANCEL" + table) and
  // (AlteraColunas) of a stored row those two columns alone, every other pending change waiting
  // for the receivable's Post; of a row not stored the cancellation waits with it. When that
  // fails nothing of it is stored and the changes stay pending in the cache.
  void CancelaVencimento(TDateTime aData, const String& aMotivo);
  // The instalment's value less its active settlements, read from the database; 0 when unknown.
  double ValorAberto(const String& aCRE_Codigo, std::int32_t aSequencial);

  // The card or cheque number as the audit row shows it.
  virtual String NumeroAuditado() const;

  TQueryDoModulo* qryBaixas = nullptr;
  TQueryDoModulo* qryAux = nullptr;

 private:
  double TotalBaixas();
  void Audita(const String& Operacao);

  String fTabela;
  String fBaixa;
  String fAtiva;
  String fColunaCancelamento;
  String fNomeCancelamento;
};
