#pragma once
// TGeradorECH: the postings of issued cheques. Each cheque gives one posting that credits the
// cheque's financial account and debits what it paid (charges, transfers, supplier advances,
// payable instalments with their interest and fine), followed by one posting per supplier and
// establishment for the discounts obtained on the payables it paid.
//
// The posting generator runs it only when its cheque flag says so (never under the dispatch).
// It serves one generation: the cheques it reads join its list, which it never empties.
#include "accounting_export/VtConsultaDadosECH.h"
#include "accounting_export/VtGeradorPadrao.h"
#include "accounting_export/VtProvisoesExpXW.h"

class TListaLancamentos;

class TGeradorECH : public TGeradorPadrao {
 public:
  DARUZ_CLASS_NAME(TGeradorECH)

  TListaProvisoesECH& ListaProvisoes() { return FListaProvisoesECH; }
  TConsultaDadosECH& ConsultaDados() { return FConsultaDadosECH; }

  // Reads the cheques of the reader's filter into the list and appends to aListaLancamentos,
  // for every cheque of the list in order, its posting and then its discount postings. Database
  // and mapping errors pass; postings already appended stay.
  void PopulaListaLancamentos(TListaLancamentos& aListaLancamentos);

 private:
  static void PreparaLancamentoECH(TLancamento& aLancamento, TProvisaoECH& aProvisao);
  static void AdicionaPartidasECH(TLancamento& aLancamento, const TProvisaoECH& aProvisao);
  static void GeraLancamentosDescontosECH(const TProvisaoECH& aProvisao, TListaLancamentos& aListaLancamentos);

  TListaProvisoesECH FListaProvisoesECH;
  TConsultaDadosECH FConsultaDadosECH;
};
