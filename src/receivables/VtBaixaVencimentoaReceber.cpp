/*
 * Settles plain instalments by money, turning one settlement into up to four postings and, where
 * the receivable is not fully classified, into apportionment rows as well. The shared base
 * numbers, checks and stores the settlement, then calls GeraLancamentos, which takes each
 * posting's code from GeraLancamento and hands it to GeraRateiosBaixa. The LAN_ members hold the
 * caller's overrides, so they have to be set before the post. ExigeCadastros names the codes to be
 * verified before anything is written.
 */
#include "receivables/VtBaixaVencimentoaReceber.h"

#include <utility>

#include "facade/VtAuditLight.h"
#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqStrUtils.h"
#include "receivables/VtLancamentos.h"

namespace {

// An empty string means "not given", so the second argument is the fallback: ("", "X") gives "X"
// and ("Y", "X") gives "Y".
String OuReceber(const String& Alternativa, const String& DoReceber) {
  return Alternativa.empty() ? DoReceber : Alternativa;
}

}  // namespace

// Both date flags are off, so neither the ORL link nor the export key carries the date, and the
// key has four values. Automatica is off because this table's declared columns have no AUTOMATICA
// to write.
TdmdVtBaixaVencimentoaReceber::TdmdVtBaixaVencimentoaReceber(TComponent* AOwner)
    : TdmdVtBaixaComDescontoDe(AOwner, {.Baixa = u"BVD",
                                        .Vencimento = u"VDR",
                                        .Ativa = u"BVD.DtCancel is null",
                                        .DataNaOrigem = false,
                                        .DataNaExportacao = false,
                                        .Automatica = false,
                                        // principal, discount, interest, fine
                                        .Origens = {u"D", u"S", u"U", u"L"},
                                        .Exportacao = tolBVD,
                                        .ErroLancamento = u"Erro gerando lançamento referente a baixa do contas "
                                                          u"a receber."}) {
  qryBVD = DeclaraQueryPrincipal(u"BVD", u"EMP_CODIGO;VDR_CRE_CODIGO;VDR_SEQUENCIAL;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"VDR_CRE_CODIGO", TNqFieldType::ftString, 11},
                                  {u"VDR_SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"DESCONTO", TNqFieldType::ftFloat},
                                  {u"JUROS", TNqFieldType::ftFloat},
                                  {u"MULTA", TNqFieldType::ftFloat},
                                  {u"DTCANCEL", TNqFieldType::ftDateTime},
                                  {u"OBSCANCEL", TNqFieldType::ftBlob},
                                  {u"EXPORTAXW", TNqFieldType::ftInteger}});
  // Run once for each part of a split; Sequencial tells the parts of one posting apart.
  qryRDL = DeclaraQuery(u"qryRDL",
                        u"insert into RDL (EMP_Codigo, LAN_Codigo, Sequencial, EST_Codigo, CRS_Codigo, CRD_Codigo, "
                        u"Natureza, Valor)\r\n"
                        u"values (:EMP_Codigo, :LAN_Codigo, :Sequencial, :EST_Codigo, :CRS_Codigo, :CRD_Codigo, "
                        u":Natureza, :Valor)");
}

// ---- audit

void TdmdVtBaixaVencimentoaReceber::AuditaGravacao() {
  TAuditoriaLight::GeraAuditoria(u"BVDMANUAL", Intencao, GetCRE_Codigo(), ObservacaoAuditoria(Intencao),
                                 {u"VDR_CRE_CODIGO", u"VDR_SEQUENCIAL", u"VALOR", u"DATA", u"SEQUENCIAL"},
                                 {Variant(GetCRE_Codigo()), Variant(GetSequencialVencimento()), Variant(GetValor()),
                                  Variant::FromDate(GetData()), Variant(GetSequencial())});
}

void TdmdVtBaixaVencimentoaReceber::AuditaExclusao() {
  // The key and number are read from the current row, so this has to run while the settlement is
  // still there.
  TAuditoriaLight::GeraAuditoria(u"BVDMANUAL", u"E", GetCRE_Codigo(), ObservacaoAuditoria(u"E"),
                                 {u"VDR_CRE_CODIGO", u"VDR_SEQUENCIAL", u"SEQUENCIAL"},
                                 {Variant(GetCRE_Codigo()), Variant(GetSequencialVencimento()),
                                  Variant(GetSequencial())});
}

// ---- postings

void TdmdVtBaixaVencimentoaReceber::ExigeCadastros(TCodigosCadastrados& Codigos) {
  // The base adds its own codes first; this override extends that list with the fine and the
  // result centres and must not replace it.
  TdmdVtBaixaComDescontoDe::ExigeCadastros(Codigos);
  if (GetMulta() != 0)
    Codigos.ExigeValor(Cadastros::Receita, u"LAN.CRD_CODIGO", LAN_CRD_Multa, kTamanhoCodigoLancamento);
  // Each amount is paired with a pointer to its centre, which avoids copying the strings. A centre
  // set for an amount of zero is not demanded, since no posting will use it.
  for (const auto& [valor, centro] :
       {std::pair(GetDesconto(), &LAN_CRS_Desconto), std::pair(GetJuros(), &LAN_CRS_Juros),
        std::pair(GetMulta(), &LAN_CRS_Multa)})
    if (valor != 0)
      Codigos.ExigeValor(Cadastros::CentroResultados, u"LAN.CRS_CODIGO", *centro, kTamanhoCodigoLancamento);
}

// Needs the instalment query open and the settlement numbered, both done by PostBaixa beforehand.
// With 100.00 principal, 10.00 discount, 5.00 interest and 2.00 fine it writes D 100.00 "E", S
// 10.00 "S", U 5.00 "E" and L 2.00 "E".
void TdmdVtBaixaVencimentoaReceber::GeraLancamentos() {
  const String crd = DoReceber(u"CRD_Codigo");
  const String crs = DoReceber(u"CRS_Codigo");
  // Both codes are needed: a receivable with a class but no result centre counts as unclassified,
  // and its postings then carry neither.
  const bool classificado = !crd.empty() && !crs.empty();
  // An unclassified receivable's postings carry no class or centre; its apportionment splits
  // them instead where the rules below say so.
  const auto classe = [&](const String& alternativa) {
    return classificado ? OuReceber(alternativa, crd) : String();
  };
  const auto centro = [&](const String& alternativa) {
    return classificado ? OuReceber(alternativa, crs) : String();
  };

  // The principal has no override, so the empty alternatives make it take the receivable's own
  // class and centre. It is posted without a test for zero, unlike the other three.
  String lancamento = GeraLancamento(u"D", u"E", GetValor(), classe(String()), centro(String()));
  // The three empty arguments leave class, centre and establishment to each apportionment part.
  if (!classificado) GeraRateiosBaixa(lancamento, GetValor(), String(), String(), String(), u"E");

  if (GetDesconto() != 0) {
    // On a classified receivable with class "X", an empty LAN_CRD_Desconto posts "X" and a value
    // "Y" posts "Y". The centre follows the same rule.
    lancamento = GeraLancamento(u"S", u"S", GetDesconto(), classe(LAN_CRD_Desconto), centro(LAN_CRS_Desconto));
    if (crd.empty() && crs.empty())
      GeraRateiosBaixa(lancamento, GetDesconto(), LAN_CRD_Desconto, LAN_CRS_Desconto, String(), u"S");
  }
  if (GetJuros() != 0) {
    lancamento = GeraLancamento(u"U", u"E", GetJuros(), classe(LAN_CRD_Juros), centro(LAN_CRS_Juros));
    if (!classificado && LAN_CRS_Juros.empty())
      GeraRateiosBaixa(lancamento, GetJuros(), LAN_CRD_Juros, String(), String(), u"E");
  }
  if (GetMulta() != 0) {
    lancamento = GeraLancamento(u"L", u"E", GetMulta(), classe(LAN_CRD_Multa), centro(LAN_CRS_Multa));
    if (!classificado && LAN_CRS_Multa.empty())
      GeraRateiosBaixa(lancamento, GetMulta(), LAN_CRD_Multa, String(), String(), u"E");
  }
}

// RateiaPeloReceber works out the parts and calls back once for each, and the callback inserts one
// row. A non-empty code passed in replaces that code in every part, while number and amount stay
// the part's own.
void TdmdVtBaixaVencimentoaReceber::GeraRateiosBaixa(const String& Lancamento, double Valor,
                                                     const String& ReceitaDespesa, const String& CentroResultado,
                                                     const String& Estabelecimento, const String& Natureza) {
  RateiaPeloReceber(LeTexto(u"EMP_CODIGO"), GetCRE_Codigo(), Valor, [&](const TParteRateio& parte) {
    qryRDL->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
    // This ties the part to its posting, so GeraLancamento has to run first to supply the code.
    qryRDL->ParamByName(u"LAN_Codigo")->SetAsString(Lancamento);
    qryRDL->ParamByName(u"Sequencial")->SetAsInteger(parte.Numero);
    qryRDL->ParamByName(u"EST_Codigo")->SetAsString(OuReceber(Estabelecimento, parte.Estabelecimento));
    qryRDL->ParamByName(u"CRS_Codigo")->SetAsString(OuReceber(CentroResultado, parte.CentroResultado));
    qryRDL->ParamByName(u"CRD_Codigo")->SetAsString(OuReceber(ReceitaDespesa, parte.ReceitaDespesa));
    qryRDL->ParamByName(u"Natureza")->SetAsString(OuReceber(Natureza, u"E"));
    qryRDL->ParamByName(u"Valor")->SetAsFloat(parte.Valor);
    qryRDL->ExecSQL();
  });
}

// ---- cancelling

void TdmdVtBaixaVencimentoaReceber::CancelarBaixa(TDateTime aData, const String& aMotivo) {
  Intencao = u"C";
  CancelaBaixa(aData, aMotivo, [this] {
    // This runs after the cancellation has been written to the row, so GetMotivoCancel returns the
    // reason just stored.
    TAuditoriaLight::GeraAuditoria(u"CANCELBVD", u"C", GetCRE_Codigo(), ObservacaoAuditoria(u"C"),
                                   {u"VDR_CRE_CODIGO", u"DATA", u"SEQUENCIAL", u"VALOR", u"OBS do Cancelamento"},
                                   {Variant(GetCRE_Codigo()), Variant(Campo(u"DATA")->AsString()),
                                    Variant(GetSequencial()), Variant(GetValor()), Variant(GetMotivoCancel())});
  });
}

// ---- columns

void TdmdVtBaixaVencimentoaReceber::SetData(TDateTime Value) { GravaData(u"DATA", DateOnly(Value)); }
double TdmdVtBaixaVencimentoaReceber::GetMulta() { return LeReal(u"MULTA"); }
// The fine leads to its own posting but stays out of the check against the instalment's value,
// which adds up VALOR alone.
void TdmdVtBaixaVencimentoaReceber::SetMulta(double Value) { GravaReal(u"MULTA", Value); }

// GeraLancamentos recognises a missing override by an empty string, so the codes pass through
// CodigoOuVazio before they are kept.
void TdmdVtBaixaVencimentoaReceber::SetLAN_CRD_Multa(const String& Value) { LAN_CRD_Multa = CodigoOuVazio(Value); }
void TdmdVtBaixaVencimentoaReceber::SetLAN_CRS_Desconto(const String& Value) {
  LAN_CRS_Desconto = CodigoOuVazio(Value);
}
void TdmdVtBaixaVencimentoaReceber::SetLAN_CRS_Juros(const String& Value) { LAN_CRS_Juros = CodigoOuVazio(Value); }
void TdmdVtBaixaVencimentoaReceber::SetLAN_CRS_Multa(const String& Value) { LAN_CRS_Multa = CodigoOuVazio(Value); }
