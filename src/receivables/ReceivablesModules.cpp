/*
 * Connects the receivables modules to the facade's factory operations. Each creator builds one
 * module and returns it as an interface pointer, so callers work with the interface and not with
 * the module class. The creators are gathered in a local record, which is handed to the facade in
 * a single call at the end.
 */
#include "receivables/ReceivablesModules.h"

#include "facade/VtFactories.h"
#include "facade/VtFinanceiro.h"
#include "facade/VtNovoModulo.h"
#include "receivables/VtAgenteCobrador.h"
#include "receivables/VtBaixaVencimentoCartaoaReceber.h"
#include "receivables/VtBaixaVencimentoChequeaReceber.h"
#include "receivables/VtBaixaVencimentoaReceber.h"
#include "receivables/VtCliente.h"
#include "receivables/VtContasaReceber.h"
#include "receivables/VtLancamentosDLL.h"
#include "receivables/VtRateioLancamentos.h"
#include "receivables/VtRenegociacaoCRE.h"

void RegisterReceivablesModules() {
  TFacadeServices services;
  // The facade that asks becomes the module's owner, which the modules require; the creators below
  // follow the same pattern.
  services.GetAgenteCobrador = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IAgenteCobrador>(NovoModulo<TdmdVtAgenteCobrador>(&Financeiro));
  };
  services.GetContasaReceber = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IContasaReceber>(NovoModulo<TdmdVtContasaReceber>(&Financeiro));
  };
  services.GetBaixaVencimentoaReceber = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IBaixaVencimentoaReceber>(NovoModulo<TdmdVtBaixaVencimentoaReceber>(&Financeiro));
  };
  services.GetBaixaVencimentoChequeaReceber = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IBaixaVencimentoChequeaReceber>(NovoModulo<TdmdVtBaixaVencimentoChequeaReceber>(&Financeiro));
  };
  services.GetBaixaVencimentoCartaoaReceber = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IBaixaVencimentoCartaoaReceber>(NovoModulo<TdmdVtBaixaVencimentoCartaoaReceber>(&Financeiro));
  };
  services.GetLancamento = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<ILancamentos>(NovoModulo<TdmdVtLancamentos>(&Financeiro));
  };
  services.GetRateioLancamento = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IRateioLancamentos>(NovoModulo<TdmdVtRateioLancamentos>(&Financeiro));
  };
  services.GetCliente = [](TdmdVtFinanceiro& Financeiro) { return IPtr<ICliente>(NovoModulo<TdmdVtCliente>(&Financeiro)); };
  // Assigned directly, because this is an operation to run and not a module to create.
  services.RenegociacaoCRE = RenegociaCRE;
  // Comes last, so that the record is complete when it is handed over.
  RegisterFacadeServices(services);
}
