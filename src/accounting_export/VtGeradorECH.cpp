/*
 * Converts issued cheques into accounting postings. The reader fills the provision list, and each
 * cheque then passes through header, legs and discount postings in that order. The legs come from
 * separate child lists, one for each kind of item the cheque paid, while discounts stay out of the
 * cheque's posting and become independent two-leg postings. The header step also fills the
 * provision's Historico, which it then copies into the posting.
 */
#include "accounting_export/VtGeradorECH.h"

#include <memory>

#include "accounting_export/VtClassesExpXW.h"
#include "accounting_export/VtHistoricoPadrao.h"
#include "facade/VtModulos.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/Strings.h"

namespace {

// "Cheque: <number> - <account name>", then "; <observation>" when there is one.
String ObservacaoCheque(const TProvisaoECH& p) {
  String texto = u"Cheque: " + p.Numero + u" - " + p.CON_Nome;
  if (!p.OBS.empty()) texto += u"; " + p.OBS;
  return texto;
}

// A child's leg text: "; <observation>", or "" without one.
String HistoricoFilho(const TFilhoECH& f) { return IsBlank(f.OBS) ? String() : u"; " + f.OBS; }

}  // namespace

void TGeradorECH::PopulaListaLancamentos(TListaLancamentos& aListaLancamentos) {
  FConsultaDadosECH.PopulaListaProvisoesECH(FListaProvisoesECH);
  for (int i = 0; i < FListaProvisoesECH.Count(); ++i) {
    TProvisaoECH& p = *FListaProvisoesECH.Items(i);
    auto lancamento = std::make_unique<TLancamento>();
    PreparaLancamentoECH(*lancamento, p);
    AdicionaPartidasECH(*lancamento, p);
    // The cheque's posting is handed over before its discounts are generated, which keeps them
    // directly behind it in the output list.
    aListaLancamentos.Add(lancamento.release());
    GeraLancamentosDescontosECH(p, aListaLancamentos);
  }
}

void TGeradorECH::PreparaLancamentoECH(TLancamento& aLancamento, TProvisaoECH& aProvisao) {
  PreparaCabecalho(aLancamento, aProvisao);
  aLancamento.Origem = tolECH;
  // Replaces the total that PreparaCabecalho took from Valor, so that the header total equals the
  // credit leg below.
  aLancamento.ValorTotMovimentado = aProvisao.ValorLancamento;
  THistoricoProvisao historico;  // no template: the observation is the history
  historico.Observacao = ObservacaoCheque(aProvisao);
  historico.PreparaHistorico(aProvisao.Historico);
  CopiaHistorico(aLancamento, aProvisao);
  aLancamento.DadosMapeamento.Codigo = aProvisao.Codigo;
}

// The credit leg carries the whole cheque amount and the children supply the other side. Principal
// legs are numbered 1, interest and fine legs 2.
void TGeradorECH::AdicionaPartidasECH(TLancamento& aLancamento, const TProvisaoECH& aProvisao) {
  TListaCompLan& partidas = aLancamento.ListaCompLan;
  AdicionaPartida(partidas, u"C", aProvisao.CON_ContaContabil, aProvisao.EST_Contabil, aProvisao.CRS_Contabil, u"",
                  ObservacaoCheque(aProvisao), 1, aProvisao.ValorLancamento);
  // Despite its name this adds either movement, as the caller passes it; charges with a Natureza
  // other than "S" are credited.
  const auto debito = [&](const TFilhoECH& f, const String& movimento, const String& conta) {
    AdicionaPartida(partidas, movimento, conta, f.EST_Contabil, f.CRS_Contabil, u"", HistoricoFilho(f), 1, f.Valor);
  };
  for (int i = 0; i < aProvisao.ListaFilhosCHA.Count(); ++i) {
    const TFilhoECH& f = *aProvisao.ListaFilhosCHA.Items(i);
    debito(f, f.Natureza == u"S" ? u"D" : u"C", f.CRD_ContaContabil);
  }
  for (int i = 0; i < aProvisao.ListaFilhosSDC.Count(); ++i) {
    const TFilhoECH& f = *aProvisao.ListaFilhosSDC.Items(i);
    debito(f, u"D", f.CON_ContaContabil);
  }
  for (int i = 0; i < aProvisao.ListaFilhosAFC.Count(); ++i) {
    const TFilhoECH& f = *aProvisao.ListaFilhosAFC.Items(i);
    debito(f, u"D", f.FRN_ContaContabilAFR);
  }
  for (int i = 0; i < aProvisao.ListaFilhosRCP.Count(); ++i) {
    const TFilhoECH& f = *aProvisao.ListaFilhosRCP.Items(i);
    THistoricoPadrao historico;
    historico.TipoHistorico = ConfiguracaoEmpresaTexto(u"HPBVP");
    historico.Fornecedor = f.FRN_Nome;
    historico.Documento = f.Documento;
    historico.Titulo = f.NumTit;
    historico.TipoDocumento = f.TDC_Nome;
    historico.Observacao = f.OBS;
    // The supplier is debited net of the discount, because the discount never left the cheque's
    // account. For Valor 500, Desconto 20 and Juros 5 the legs are 480 and 5; the 20 reaches the
    // supplier account through the discount posting.
    AdicionaPartida(partidas, u"D", f.FRN_ContaContabil, f.EST_Contabil, f.CRS_Contabil, u"", historico.GetHistorico(),
                    1, f.Valor - f.Desconto);
    // Rounding before the test keeps out legs that would print as zero: 0.004 adds nothing, 0.006
    // adds a leg. Negative amounts pass the test too. The history is the setting's text as it
    // stands, with no placeholders filled.
    if (RoundFloat(2, f.Juros) != 0)
      AdicionaPartida(partidas, u"D", f.Juros_ContaContabil, f.EST_Contabil, f.CRS_Contabil, u"",
                      ConfiguracaoEmpresaTexto(u"HPJUROSPAGOS"), 2, f.Juros);
    if (RoundFloat(2, f.Multa) != 0)
      AdicionaPartida(partidas, u"D", f.Multa_ContaContabil, f.EST_Contabil, f.CRS_Contabil, u"",
                      ConfiguracaoEmpresaTexto(u"HPMULTASPAGAS"), 2, f.Multa);
  }
}

// Each posting balances by itself, with f.Valor credited to the discount account and debited to
// the supplier. The header is filled by hand rather than by PreparaCabecalho, so no history code
// or sequence is set here. A cheque without discounts adds nothing.
void TGeradorECH::GeraLancamentosDescontosECH(const TProvisaoECH& aProvisao, TListaLancamentos& aListaLancamentos) {
  for (int i = 0; i < aProvisao.ListaFilhosDescontos.Count(); ++i) {
    const TFilhoECH& f = *aProvisao.ListaFilhosDescontos.Items(i);
    auto lancamento = std::make_unique<TLancamento>();
    TLancamento& lan = *lancamento;
    lan.Origem = tolECH;
    lan.RegistroDados = u"1";
    lan.IdentificadorRegistro = u"0040";
    lan.DtFatoContabil = aProvisao.GetDataFormatada();
    lan.ValorTotMovimentado = f.Valor;
    lan.DadosMapeamento.Codigo = aProvisao.Codigo;

    constexpr unsigned kTodas = rfReplaceAll | rfIgnoreCase;
    String texto = ConfiguracaoEmpresaTexto(u"HPDESCRECEBIDOS");
    texto = StringReplace(texto, u"@Fornecedor@", Trim(Copy(f.FRN_Nome, 1, 20)), kTodas);
    texto = StringReplace(texto, u"@Documento@", u"Cheque \"" + aProvisao.Numero + u"\"", kTodas);
    // Title and document type are blanked so that their placeholders do not remain in the text.
    texto = StringReplace(texto, u"@Titulo@", u"", kTodas);
    texto = StringReplace(texto, u"@TipoDocumento@", u"", kTodas);
    // Replaced last, so text in the observation that looks like one of the other placeholders
    // stays as typed.
    texto = StringReplace(texto, u"@Obs@", aProvisao.OBS, kTodas);
    // The header history is split into pieces of 40, while both legs below receive the whole text
    // and AdicionaPartida splits it again for each.
    THistoricoProvisao::PreparaHistoricoLancamentoString(texto, lan);

    AdicionaPartida(lan.ListaCompLan, u"C", f.Desc_ContaContabil, f.EST_Contabil, f.CRS_Contabil, u"", texto, 1, f.Valor);
    AdicionaPartida(lan.ListaCompLan, u"D", f.FRN_ContaContabil, f.EST_Contabil, f.CRS_Contabil, u"", texto, 1, f.Valor);
    aListaLancamentos.Add(lancamento.release());
  }
}
