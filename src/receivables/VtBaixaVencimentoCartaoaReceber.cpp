/*
 * Supplies what is particular to settling card instalments: the BVC columns, the audit texts and
 * the postings. The settings passed to the base class in the constructor name the tables, the
 * active condition and the posting origins. A settlement produces one posting for the amount
 * received and a second for the fee when there is one. Each posting either carries a class and a
 * result centre itself or leaves both empty and is apportioned by GeraRateiosBaixaCartao.
 */
#include "receivables/VtBaixaVencimentoCartaoaReceber.h"

#include "facade/VtAuditLight.h"
#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"
#include "receivables/VtLancamentos.h"

namespace {
// The origins of a card settlement's postings: amount received, fee.
constexpr StringView kRecebido = u"C";
constexpr StringView kTaxa = u"T";
}  // namespace

// Origens lists the same two constants that GeraLancamentos puts on its postings. A new kind of
// posting needs its origin in both places, because postings are found again by origin.
TdmdVtBaixaVencimentoCartaoaReceber::TdmdVtBaixaVencimentoCartaoaReceber(TComponent* AOwner)
    : TdmdVtBaixaaReceberDe(AOwner, {.Baixa = u"BVC",
                                     .Vencimento = u"VCR",
                                     .Ativa = u"BVC.DtCancel is null",
                                     .DataNaOrigem = true,
                                     .DataNaExportacao = true,
                                     .Automatica = true,
                                     .Origens = {kRecebido, kTaxa},
                                     .Exportacao = tolBVC,
                                     .ErroLancamento = u"Erro gerando lançamento referente a baixa do contas "
                                                       u"a receber de cartões."}) {
  // The key has four columns because settlement numbers start again at 1 for each instalment.
  qryBVC = DeclaraQueryPrincipal(u"BVC", u"EMP_CODIGO;VCR_CRE_CODIGO;VCR_SEQUENCIAL;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"VCR_CRE_CODIGO", TNqFieldType::ftString, 11},
                                  {u"VCR_SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"TAXA", TNqFieldType::ftFloat},
                                  {u"DTCANCEL", TNqFieldType::ftDateTime},
                                  {u"AUTOMATICA", TNqFieldType::ftInteger},
                                  {u"OBSCANCEL", TNqFieldType::ftBlob},
                                  {u"BCA_CODIGO", TNqFieldType::ftInteger},
                                  {u"IAG_CODIGO", TNqFieldType::ftInteger},
                                  {u"IAD_CODIGO", TNqFieldType::ftInteger},
                                  {u"COM_CODIGO", TNqFieldType::ftString, 20},
                                  {u"EXPORTAXW", TNqFieldType::ftInteger}});
}

void TdmdVtBaixaVencimentoCartaoaReceber::AuditaGravacao() {
  GravaAuditoria(u"BVCMANUAL", Intencao, Receber(), ChaveAuditoria().Linha(u"Editado através da DARuz.dll").Texto());
}

// The key and the value are read from the current row, so this must run before the row is deleted.
void TdmdVtBaixaVencimentoCartaoaReceber::AuditaExclusao() {
  TAuditoriaLight::GeraAuditoria(u"BVCMANUAL", u"E", Receber(), ObservacaoAuditoria(u"E"),
                                 {u"VCR_CRE_CODIGO", u"VCR_SEQUENCIAL", u"SEQUENCIAL", u"VALOR"},
                                 {Variant(Receber()), Variant(Parcela()), Variant(Numero()), Variant(GetValor())});
}

void TdmdVtBaixaVencimentoCartaoaReceber::ExigeCadastros(TCodigosCadastrados& Codigos) {
  // Only the fee's class is checked here because the host supplies it; the class and result centre
  // of the amount received come from the receivable.
  Codigos.ExigeValor(Cadastros::Receita, u"LAN.CRD_CODIGO", LAN_CRD_Taxa, kTamanhoCodigoLancamento);
}

void TdmdVtBaixaVencimentoCartaoaReceber::GeraLancamentos() {
  const String crd = DoReceber(u"CRD_Codigo");
  const String crs = DoReceber(u"CRS_Codigo");
  // Class and result centre are used together or not at all. If the receivable has a class but no
  // centre, both go to the posting empty and the amount is apportioned instead.
  const bool classificado = !crd.empty() && !crs.empty();
  const String empresa = LeTexto(u"EMP_CODIGO");
  String lancamento =
      GeraLancamento(String(kRecebido), u"E", GetValor(), classificado ? crd : String(), classificado ? crs : String());
  if (!classificado)
    GeraRateiosBaixaCartao(empresa, lancamento, Receber(), GetValor(), LAN_CRD_Taxa, String(), String(), String(),
                           String(), LAN_Historico);
  // A fee of 0 produces no posting. The fee is not taken off the amount received: a value of
  // 100.00 with a fee of 3.00 gives a posting of 100.00 with origin C and one of 3.00 with origin
  // T.
  if (GetTaxa() != 0) {
    // The fee has a class of its own only with a result centre on the receivable.
    const bool taxaClassificada = !LAN_CRD_Taxa.empty() && !crs.empty();
    // The variable now holds the code of the fee's posting, so the apportionment below belongs to
    // the fee and not to the amount received.
    lancamento = GeraLancamento(String(kTaxa), u"E", GetTaxa(), taxaClassificada ? LAN_CRD_Taxa : String(),
                                taxaClassificada ? crs : String());
    if (!taxaClassificada)
      GeraRateiosBaixaCartao(empresa, lancamento, Receber(), GetTaxa(), LAN_CRD_Taxa, String(), String(), String(),
                             String(), LAN_Historico);
  }
}

void TdmdVtBaixaVencimentoCartaoaReceber::CancelarBaixa(TDateTime, const String&) {
  Intencao = u"C";
  RemoveBaixa([this] {
    GravaAuditoria(u"CANCELBVC", u"C", Receber(),
                   ChaveAuditoria()
                       .Linha(u"OBS do Cancelamento =" + LeTexto(u"OBSCANCEL"))
                       .Linha(u"Cancelado através da DARuz.dll")
                       .Texto());
  });
}

// ---- columns

double TdmdVtBaixaVencimentoCartaoaReceber::GetTaxa() { return LeReal(u"TAXA"); }
void TdmdVtBaixaVencimentoCartaoaReceber::SetTaxa(double Value) { GravaReal(u"TAXA", Value); }
// The class is kept in the module and not in a BVC column, so it has to be set before the
// settlement is posted, when GeraLancamentos reads it.
void TdmdVtBaixaVencimentoCartaoaReceber::SetLAN_CRD_Taxa(const String& Value) { LAN_CRD_Taxa = CodigoOuVazio(Value); }
