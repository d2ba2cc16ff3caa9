#include "receivables/ReceivablesModules.h"

#include "facade/VtFactories.h"
#include "facade/VtFinanceiro.h"
#include "receivables/VtAgenteCobrador.h"
#include "receivables/VtBaixaVencimentoaReceber.h"
#include "receivables/VtCliente.h"
#include "receivables/VtContasaReceber.h"
#include "receivables/VtRenegociacaoCRE.h"

void RegisterReceivablesModules() {
  TEntityFactories factories;
  factories.GetAgenteCobrador = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IAgenteCobrador>(new TdmdVtAgenteCobrador(&Financeiro));
  };
  factories.GetContasaReceber = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IContasaReceber>(new TdmdVtContasaReceber(&Financeiro));
  };
  factories.GetBaixaVencimentoaReceber = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IBaixaVencimentoaReceber>(new TdmdVtBaixaVencimentoaReceber(&Financeiro));
  };
  factories.GetCliente = [](TdmdVtFinanceiro& Financeiro) { return IPtr<ICliente>(new TdmdVtCliente(&Financeiro)); };
  RegisterEntityFactories(factories);
  SetRenegociacaoCRE(RenegociaCRE);
}
