#pragma once
// TGeradorSITDIC: the postings of stock-account postings. Each selected financial posting gives
// one posting that debits the class account of each entry allocation and credits the stock
// account of each other one.
//
// The posting generator never runs it (TLancamentosAGerar::GeraSITDIC is false); it is called
// directly. It serves one generation: the postings it reads join its list, which it never empties.
#include "accounting_export/VtConsultaDadosSITDIC.h"
#include "accounting_export/VtGeradorPadrao.h"

class TListaLancamentos;

class TGeradorSITDIC : public TGeradorPadrao {
 public:
  DARUZ_CLASS_NAME(TGeradorSITDIC)

  TListaProvisoesSITDIC& ListaProvisoes() { return FListaProvisoesSITDIC; }
  TConsultaDadosSITDIC& ConsultaDados() { return FConsultaDadosSITDIC; }

  // Reads the postings of the reader's filter into the list and appends one posting per
  // provision of the list, in order, to aListaLancamentos. Database errors pass.
  void PopulaListaLancamentos(TListaLancamentos& aListaLancamentos);

 private:
  TListaProvisoesSITDIC FListaProvisoesSITDIC;
  TConsultaDadosSITDIC FConsultaDadosSITDIC;
};
