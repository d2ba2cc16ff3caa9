/*
 * Supplies what is specific to settling a cheque instalment, while the shared base runs the steps.
 * The constructor hands the base a form (table names, active condition, origins, flags) from which
 * it builds its SQL. On a post the base calls GeraLancamentos and then AuditaGravacao;
 * CancelarBaixa passes its own audit step to CancelaBaixa. The amounts and key come from the
 * current row of qryBVH, the class and result centre from the instalment query, which the base
 * must have opened first.
 */
#include "receivables/VtBaixaVencimentoChequeaReceber.h"

#include "facade/VtAuditLight.h"
#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"

namespace {
// The origins of a cheque settlement's postings: amount received, discount, interest.
constexpr StringView kRecebido = u"H";
// ExcluiLancamentos removes only the origins listed in Origens, so a letter used by
// GeraLancamentos but absent there would leave its postings behind.
constexpr StringView kDesconto = u"Q";
constexpr StringView kJuros = u"R";
}  // namespace

// With DataNaExportacao the export key has five values, the date before the number. Automatica
// makes PostBaixa write 0 to AUTOMATICA before the row is posted.
TdmdVtBaixaVencimentoChequeaReceber::TdmdVtBaixaVencimentoChequeaReceber(TComponent* AOwner)
    : TdmdVtBaixaComDescontoDe(AOwner, {.Baixa = u"BVH",
                                        .Vencimento = u"VHR",
                                        .Ativa = u"BVH.DtCancel is null and BVH.DtDevolucao is null",
                                        .DataNaOrigem = false,
                                        .DataNaExportacao = true,
                                        .Automatica = true,
                                        .Origens = {kRecebido, kDesconto, kJuros},
                                        .Exportacao = tolBVH,
                                        .ErroLancamento = u"Erro gerando lançamento referente a baixa do contas "
                                                          u"a receber de cheques."}) {
  // EXPORTAXW, AUTOMATICA, DTCANCEL and OBSCANCEL must stay declared, because the shared steps
  // write them by name.
  qryBVH = DeclaraQueryPrincipal(u"BVH", u"EMP_CODIGO;VHR_CRE_CODIGO;VHR_SEQUENCIAL;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"VHR_CRE_CODIGO", TNqFieldType::ftString, 11},
                                  {u"VHR_SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"DESCONTO", TNqFieldType::ftFloat},
                                  {u"JUROS", TNqFieldType::ftFloat},
                                  {u"DTCANCEL", TNqFieldType::ftDateTime},
                                  {u"DTDEVOLUCAO", TNqFieldType::ftDateTime},
                                  {u"AUTOMATICA", TNqFieldType::ftInteger},
                                  {u"OBSCANCEL", TNqFieldType::ftBlob},
                                  {u"BHA_CODIGO", TNqFieldType::ftInteger},
                                  {u"IAG_CODIGO", TNqFieldType::ftInteger},
                                  {u"COM_CODIGO", TNqFieldType::ftString, 20},
                                  {u"EXPORTAXW", TNqFieldType::ftInteger}});
}

// CancelaBaixa edits the query directly and not through this method, so the refusal does not stop
// a cancellation.
void TdmdVtBaixaVencimentoChequeaReceber::Edit() { throw Exception(u"Method no implemented."); }

void TdmdVtBaixaVencimentoChequeaReceber::AuditaGravacao() {
  GravaAuditoria(u"BVHMANUAL", Intencao, Receber(), ChaveAuditoria().Linha(u"Editado através da DARuz.dll").Texto());
}

void TdmdVtBaixaVencimentoChequeaReceber::AuditaExclusao() {
  TAuditoriaLight::GeraAuditoria(u"BVHMANUAL", u"E", Receber(), ObservacaoAuditoria(u"E"),
                                 {u"VHR_CRE_CODIGO", u"VHR_SEQUENCIAL", u"SEQUENCIAL", u"DATA", u"VALOR"},
                                 {Variant(Receber()), Variant(Parcela()), Variant(Numero()), Variant::FromDate(Data()),
                                  Variant(GetValor())});
}

void TdmdVtBaixaVencimentoChequeaReceber::GeraLancamentos() {
  // Class and result centre go as they are, empty ones included.
  const String crd = DoReceber(u"CRD_Codigo");
  const String crs = DoReceber(u"CRS_Codigo");
  // With 100.00 received, 10.00 discount and 5.00 interest the postings are H 100.00 "E", Q 10.00
  // "S" and R 5.00 "E".
  GeraLancamento(String(kRecebido), u"E", GetValor(), crd, crs);
  // A zero discount writes no posting. There is no fallback to the receivable's class:
  // LAN_CRD_Desconto is passed on even when empty.
  if (GetDesconto() != 0) GeraLancamento(String(kDesconto), u"S", GetDesconto(), LAN_CRD_Desconto, crs);
  if (GetJuros() != 0) GeraLancamento(String(kJuros), u"E", GetJuros(), LAN_CRD_Juros, crs);
}

void TdmdVtBaixaVencimentoChequeaReceber::CancelarBaixa(TDateTime aData, const String& aMotivo) {
  Intencao = u"C";
  CancelaBaixa(aData, aMotivo, [this] {
    // CancelaBaixa runs this step last, once the row holds the new OBSCANCEL, so the reason read
    // here is the one just given.
    GravaAuditoria(u"CANCELBVH", u"C", Receber(),
                   ChaveAuditoria()
                       .Linha(u"OBS do Cancelamento =" + LeTexto(u"OBSCANCEL"))
                       .Linha(u"Editado através da DARuz.dll")
                       .Texto());
  });
}
