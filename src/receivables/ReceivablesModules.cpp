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
  TFacadeServices services;
  services.GetAgenteCobrador = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IAgenteCobrador>(new TdmdVtAgenteCobrador(&Financeiro));
  };
  services.GetContasaReceber = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IContasaReceber>(new TdmdVtContasaReceber(&Financeiro));
  };
  services.GetBaixaVencimentoaReceber = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IBaixaVencimentoaReceber>(new TdmdVtBaixaVencimentoaReceber(&Financeiro));
  };
  services.GetBaixaVencimentoChequeaReceber = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IBaixaVencimentoChequeaReceber>(new TdmdVtBaixaVencimentoChequeaReceber(&Financeiro));
  };
  services.GetBaixaVencimentoCartaoaReceber = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IBaixaVencimentoCartaoaReceber>(new TdmdVtBaixaVencimentoCartaoaReceber(&Financeiro));
  };
  services.GetLancamento = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<ILancamentos>(new TdmdVtLancamentos(&Financeiro));
  };
  services.GetRateioLancamento = [](TdmdVtFinanceiro& Financeiro) {
    return IPtr<IRateioLancamentos>(new TdmdVtRateioLancamentos(&Financeiro));
  };
  services.GetCliente = [](TdmdVtFinanceiro& Financeiro) { return IPtr<ICliente>(new TdmdVtCliente(&Financeiro)); };
  services.RenegociacaoCRE = RenegociaCRE;
  RegisterFacadeServices(services);
}
