#include "receivables/ReceivablesModules.h"

#include "facade/VtFactories.h"
#include "facade/VtFinanceiro.h"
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
  factories.GetBaixaVencimentoChequeaReceber = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IBaixaVencimentoChequeaReceber>(new TdmdVtBaixaVencimentoChequeaReceber(&Financeiro));
  };
  factories.GetBaixaVencimentoCartaoaReceber = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IBaixaVencimentoCartaoaReceber>(new TdmdVtBaixaVencimentoCartaoaReceber(&Financeiro));
  };
  factories.GetLancamento = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<ILancamentos>(new TdmdVtLancamentos(&Financeiro));
  };
  factories.GetRateioLancamento = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IRateioLancamentos>(new TdmdVtRateioLancamentos(&Financeiro));
  };
  factories.GetCliente = [](TdmdVtFinanceiro& Financeiro) { return IPtr<ICliente>(new TdmdVtCliente(&Financeiro)); };
  RegisterEntityFactories(factories);
  SetRenegociacaoCRE(RenegociaCRE);
}
