/*
 * Composes history texts from a template and cuts them into the 40-character pieces of the export
 * records. GetHistorico produces the full text; the Prepara methods split it, either into a list
 * alone or across a posting's CompHist and its complements.
 */
#include "accounting_export/VtHistoricoPadrao.h"

#include "accounting_export/VtClassesExpXW.h"
#include "facade/VtConsultas.h"
#include "facade/VtConversoes.h"
#include "facade/VtModulos.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Strings.h"

namespace {

// Pieces of the history, in characters (UTF-16 units).
constexpr int kTamanhoComplemento = 40;

}  // namespace

void THistoricoPadrao::Clear() {
  for (String* field : {&TipoHistorico, &Estabelecimento, &Fornecedor, &Cliente, &ContaFinanceira,
                        &CentroResultado, &Despesa, &Receita, &Observacao, &Historico, &Documento,
                        &Titulo, &TipoDocumento, &RecDespLAN, &NomeRecDespLAN})
    field->clear();
}

String THistoricoPadrao::GetHistorico() const {
  // Exporting the observation takes precedence over the template, and no placeholder is filled in
  // that case.
  if (ExportarObservacao()) return RemoveQuebrasLinha(Observacao);
  // An empty template falls back to the observation, which then goes through the replacements
  // below like a template.
  String text = TipoHistorico.empty() ? RemoveQuebrasLinha(Observacao) : TipoHistorico;
  const struct {
    StringView placeholder;
    const String& value;
  } replacements[] = {
      {u"@Estabelecimento@", Estabelecimento}, {u"@Fornecedor@", Fornecedor},
      {u"@Cliente@", Cliente},                 {u"@ContaFinanceira@", ContaFinanceira},
      {u"@CentroResultado@", CentroResultado}, {u"@Despesa@", Despesa},
      {u"@Receita@", Receita},                 {u"@Obs@", Observacao},
      {u"@Hist@", Historico},                  {u"@Documento@", Documento},
      {u"@Titulo@", Titulo},                   {u"@TipoDocumento@", TipoDocumento},
      {u"@RecDesp@", RecDespLAN},              {u"@NomeRecDesp@", NomeRecDespLAN},
  };
  // Replacements follow the table's order and ignore case; a placeholder whose field is empty
  // disappears from the text.
  for (const auto& r : replacements) text = StringReplace(text, r.placeholder, r.value, rfReplaceAll | rfIgnoreCase);
  return text;
}

void THistoricoProvisao::PreparaHistorico(TListaCompHist& ListaCompHist) const {
  // Line breaks are removed again because the template and the substituted values can bring in new
  // ones.
  PreparaHistoricoString(RemoveLineBreaks(GetHistorico()), ListaCompHist);
}

namespace {

TCompHist* NovoComplemento(const String& piece) {
  auto* complemento = new TCompHist;
  complemento->RegistroDados = u"1";
  complemento->IdentificadorRegistro = u"0041";
  complemento->CompHist = piece;
  return complemento;
}

}  // namespace

// Appends to the list without clearing it. A text of 95 characters gives pieces of 40, 40 and 15;
// an empty one gives none.
void THistoricoProvisao::PreparaHistoricoString(const String& sHistorico, TListaCompHist& ListaCompHist) {
  for (std::size_t start = 0; start < sHistorico.size(); start += kTamanhoComplemento)
    ListaCompHist.Add(NovoComplemento(sHistorico.substr(start, kTamanhoComplemento)));
}

void THistoricoProvisao::PreparaHistoricoLancamentoString(const String& sHistorico, TLancamento& aLancamento) {
  for (std::size_t start = 0; start < sHistorico.size(); start += kTamanhoComplemento) {
    const String piece = sHistorico.substr(start, kTamanhoComplemento);
    // The first piece belongs in the posting itself and the others become "0041" records. An empty
    // text never enters the loop, so CompHist keeps its previous value.
    if (start == 0)
      aLancamento.CompHist = piece;
    else
      aLancamento.ListaCompHistLan.Add(NovoComplemento(piece));
  }
}
