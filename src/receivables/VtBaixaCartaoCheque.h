#pragma once
// TdmdVtBaixaCartaoCheque: what the settlements of card instalments (BVC over VCR) and of cheque
// instalments (BVH over VHR) share; TdmdVtBaixaVencimentoCartaoaReceber and
// TdmdVtBaixaVencimentoChequeaReceber add their postings, audit texts and interfaces.
//
// A settlement is active while its row counts in the instalment's settled sum (the derived
// module's condition); the active amounts of an instalment never exceed its value at two
// decimals, and the instalment is paid (QUITADO = 1) while they reach it. Post, the
// cancellation and Delete each run as one unit in a transaction of the module's connection,
// which joins the host's when one is open. The export of postings follows a successful Post;
// its removal comes before a cancellation or deletion, and its errors stop them.
//
// Settlements are numbered per instalment (greatest number plus one); two connections settling
// one instalment at once can draw the same number.
#include <cstdint>
#include <functional>
#include <vector>

#include "facade/IntfFinanceiro.h"
#include "facade/VtConst.h"
#include "facade/VtDataModule.h"

class TNqQuery;

class TdmdVtBaixaCartaoCheque : public TEntityDataModule {
 public:
  DARUZ_CLASS_NAME(TdmdVtBaixaCartaoCheque)

  // Numbers the current settlement when its SEQUENCIAL is null or 0: the instalment's greatest
  // settlement number plus one (1 for the first).
  void SequencialNeeded();

  // The instalment with its receivable's establishment, class, result centre and export mark
  // and the sum of its active settlements ("qry" + instalment table).
  TNqQuery* qryVencimento = nullptr;
  TNqQuery* qryVencimentoUpd = nullptr;
  TNqQuery* qryLAN = nullptr;
  TNqQuery* qryORL = nullptr;
  TNqQuery* qryLANDel = nullptr;
  TNqQuery* qryORLDel = nullptr;
  TNqQuery* qryBaixaAux = nullptr;

  String LAN_ContaFinanceira;
  String LAN_Historico;

 protected:
  // AOwner must be the facade (EInvalidCast at first use otherwise). Baixa and Vencimento are
  // the table codes ("BVC", "VCR"); Ativa the condition on the settlement table that makes a
  // row count; ComDataNaOrigem whether the origin links carry the settlement's date.
  TdmdVtBaixaCartaoCheque(TComponent* AOwner, StringView Baixa, StringView Vencimento, StringView Ativa,
                          bool ComDataNaOrigem);

  // Append: a new settlement has EXPORTAXW 0.
  void AposAcrescentar() override { GravaInteiro(u"EXPORTAXW", 0); }

  // ---- columns of the main query by their role
  String Receber() const;
  std::int32_t Parcela() const;
  std::int32_t Numero() const;
  TDateTime Data() const;
  double Valor() const;

  // Post of the settlement being inserted (nothing without one): number, limit and paid mark,
  // AUTOMATICA 0, the row, GeraLancamentos, Audita; translated by TraduzErroBanco; a failure
  // leaves the settlement being inserted. Then the export with origin Origem.
  void PostBaixa(const std::function<void()>& GeraLancamentos, const std::function<void()>& Audita,
                 TOrigemLancamentoWeb Origem);
  // Removes the exported postings, then, as one unit: the postings and links of the origins,
  // Audita, the row, the paid mark from the active settlements left. Nothing changes on failure.
  void RemoveBaixa(std::initializer_list<StringView> Origens, const std::function<void()>& Audita,
                   TOrigemLancamentoWeb Origem);
  // Removes the exported postings, then, as one unit: the postings and links of the origins,
  // DTCANCEL and OBSCANCEL stored, the paid mark, Audita. The settlement stays active on failure.
  void CancelaBaixa(TDateTime aData, const String& aMotivo, std::initializer_list<StringView> Origens,
                    const std::function<void()>& Audita, TOrigemLancamentoWeb Origem);

  // The receivable's column read with the instalment ("EST_Codigo", "CRD_Codigo", ...).
  String DoReceber(StringView Coluna) const;
  // Inserts one posting of the settlement with its origin link; its code. An empty class or
  // result centre is stored as null when NuloQuandoVazio.
  String GeraLancamento(const String& Origem, const String& Natureza, double Valor, const String& ReceitaDespesa,
                        const String& CentroResultado, bool NuloQuandoVazio);
  // "[CHAVE]" with EMP_CODIGO, the receivable, the instalment and SEQUENCIAL of the current row.
  TTextoAuditoria ChaveAuditoria() const;

 private:
  // The key of an instalment: company, receivable, number.
  struct TParcela {
    String Empresa;
    String Receber;
    std::int32_t Sequencial;
  };
  TParcela ParcelaAtual() const;
  // Opens qryVencimento for the instalment.
  void AbreVencimento(const TParcela& Vencimento);
  void GravaQuitado(const TParcela& Vencimento, std::int32_t Quitado);
  // Paid while active settlements remain whose amounts reach the instalment's value at two
  // decimals (read within the unit, after its changes).
  void RecalculaQuitado(const TParcela& Vencimento);
  void ExcluiLancamentos(std::initializer_list<StringView> Origens);
  // EMP_CODIGO, receivable, instalment, DATA and SEQUENCIAL for the accounting export.
  std::vector<Variant> ChaveExportacao() const;

  String fBaixa;
  String fVencimento;
  bool fComDataNaOrigem;
};
