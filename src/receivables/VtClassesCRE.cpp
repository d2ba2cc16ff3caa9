/*
 * Checks the lines of a receivable, writes them as rows and works out the ISS of a service line. A
 * writer tests one required field, then either logs a message or calls its insert helper, and
 * returns the log as text. Service and item lines also pass their commissions through a shared
 * template, which gathers the commissions' messages in the line's log. Logs are never cleared
 * here, so a repeated call returns earlier messages too.
 */
#include "receivables/VtClassesCRE.h"

#include "facade/VtAliquotaISS.h"
#include "facade/VtInclusoes.h"
#include "facade/VtModulos.h"
#include "platform/Strings.h"

String TClassePadrao::LogErro() const { return fLogErro.Text(); }

void TClassePadrao::SetLogErro(const String& Texto) {
  if (!Trim(Texto).empty()) fLogErro.Add(Texto);
}

namespace {

const String kPercentualVazio = u"Dados do Vendedor incompleto, verificar se o Percentual está preenchico na comissão.";

// Writes the commissions of a line that passed its own validation; an invalid commission
// reports to the line's log whether the line passed or not.
template <class Comissoes, class Grava>
void PersisteComissoes(TClassePadrao& Linha, bool LinhaValida, Comissoes& Lista, Grava grava) {
  // The percentage is tested here as well as in the commission's own writer, because that writer
  // is not called for a refused line and its message would be missing.
  for (auto& comissao : Lista) {
    if (comissao->Percentual == 0)
      Linha.SetLogErro(u"Código Vendedor - " + comissao->VRP_Codigo + u" - " + kPercentualVazio);
    else if (LinhaValida)
      Linha.SetLogErro(grava(*comissao));
  }
}

}  // namespace

String TComissionadosSCR::PersisteCSR() {
  if (Percentual == 0)
    SetLogErro(u"Código Vendedor - " + VRP_Codigo + u" - " + kPercentualVazio);
  else
    IncluirCSR(EMP_Codigo, CRE_Codigo, VRP_Codigo, Percentual, SCR_Sequencial, Sequencial);
  return LogErro();
}

String TComissionadosICR::PersisteCIR() {
  // The line's number goes before the percentage here, while PersisteCSR passes the percentage
  // first; C++ converts between int and double implicitly, so a swap can go unnoticed.
  if (Percentual == 0)
    SetLogErro(u"Código Vendedor - " + VRP_Codigo + u" - " + kPercentualVazio);
  else
    IncluirCIR(EMP_Codigo, CRE_Codigo, VRP_Codigo, ICR_Sequencial, Percentual, Sequencial);
  return LogErro();
}

double TISSServico::ValorISSServico() {
  const bool deducaoNaLinha = ConfiguracaoEmpresaLigada(u"DeducaoISSServico");
  // A lambda, so that the registries are searched only in the branches that need this rate.
  const auto aliquotaPorConfiguracao = [this] {
    return ConfiguracaoEmpresaLigada(u"INFOISSSERVICOCRE")
               ? SCR_ALIQUOTAISS
               : BuscaAliquotaISS(CLI_CODIGO, EST_CODIGO, SCR_MDS_CODIGO, SCR_SER_CODIGO, CRE_DTEMISSAO);
  };
  // The line's own deduction comes off here and deducao is then 0, so nothing is deducted twice.
  // Otherwise a line of 200 in services of 1000 bears 20 of a deduction of 100, and at 5 percent
  // the value is (200 - 20) * 5 / 100 = 9.
  const double base = SCR_VALOR - (deducaoNaLinha ? SCR_DeducaoISS : 0);
  // Without the line's own deduction the line bears its share of the receivable's.
  const double deducao =
      deducaoNaLinha ? 0 : (CRE_TotalServicos == 0 ? 0 : SCR_VALOR / CRE_TotalServicos) * CRE_DeducaoBaseISS;

  if (!Reprocessar) {
    if (CRE_ValorTotalISS == 0)
      fAliquota = 0;
    else if (SCR_ALIQUOTAISS != 0)
      fAliquota = SCR_ALIQUOTAISS;
    else
      fAliquota = aliquotaPorConfiguracao();
    fBase = base;
    fDeducao = deducao;
    fValor = (fBase - fDeducao) * fAliquota / 100;
  } else {
    fAliquota = aliquotaPorConfiguracao();
    fBase = base;
    // The base is compared with the receivable's whole deduction, not the line's share: with a
    // deduction of 100, a line of 80 keeps the fDeducao and fValor of the previous call.
    if (fBase > 0 && fBase > CRE_DeducaoBaseISS && CLI_ISS != 0 && SCR_SER_ISS != 0 && SCR_MDS_ISS != 0) {
      fDeducao = deducao;
      fValor = (fBase - fDeducao) * fAliquota / 100;
    }
  }
  return fValor;
}

TServicosCRE::TServicosCRE() : ISSServico(std::make_unique<TISSServico>()) {}

String TServicosCRE::PersisteSCR() {
  const bool valido = !MDS_Codigo.empty();
  if (!valido)
    SetLogErro(u"Código Serviço - " + SER_Codigo + u" - " +
               u"Dados do Serviço incompleto, verificar se a Modalidade está preenchica no pedido de venda");
  else
    IncluirSCR(EMP_Codigo, CRE_Codigo, SER_Codigo, MDS_Codigo, Valor, Sequencial, Observacao, QtdServicos, 0,
               ALIQISS != 0, ALIQISS, String(), 0, 0, 0, 0, ALIQINSS);
  // Runs for a refused line too, so that one call reports the line's error together with those of
  // its commissions.
  PersisteComissoes(*this, valido, Comissionados, [](TComissionadosSCR& c) { return c.PersisteCSR(); });
  return LogErro();
}

String TItensCRE::PersisteICR() {
  const bool valido = !CFOP_Codigo.empty();
  if (!valido)
    SetLogErro(u"Código Produto - " + PRO_Codigo + u" - " +
               u"Dados do produto incompleto, verificar se o CFOP está preenchico no pedido de venda ou cadastro do "
               u"produto.");
  else
    IncluirICR(EMP_Codigo, CRE_Codigo, Sequencial, PRO_Codigo, CFOP_Codigo, STA_Codigo, STB_Codigo, STBSN_Codigo,
               Unidade, CompDescricao, PRO_STI_Codigo, PRO_STF_Codigo, PRO_STS_Codigo, TVI_Codigo, Quantidade, Valor, 0,
               0, 0, 0, 0, 0, 0, 0);
  PersisteComissoes(*this, valido, Comissionados, [](TComissionadosICR& c) { return c.PersisteCIR(); });
  return LogErro();
}

String TVencimentosCRE::PersisteVDR() {
  if (Valor == 0)
    SetLogErro(u"Código Contas a Receber - " + CRE_Codigo + u" - " +
               u"Dados do Vecimento incompleto, verificar se o Valor está preenchico.");
  else
    IncluirVDR(EMP_Codigo, CRE_Codigo, COB_Codigo, TDC_Codigo, DataVencimento, 0, 0, Valor, SequencialVencimento,
               String(), String(), 0, 0, String(), 0, 0);
  return LogErro();
}
