/*
 * Keeps the apportionment rows of one receivable in a cached query and can narrow what is shown
 * without dropping rows from that cache. Find either locates one row by its full key or sets a
 * selection that the query's filter applies; Append, Edit and Post then cooperate so that a row
 * added under such a selection stays visible. The selection, the set of added rows and the filter
 * switch form one shared state, which MostraTodas resets before a full read or an exact search.
 */
#include "receivables/VtRateiosaReceber.h"

#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqStrUtils.h"
#include "receivables/VtContasaReceber.h"

TdmdVtRateiosaReceber::TdmdVtRateiosaReceber(TComponent* AOwner) : TFilhoDe(AOwner) {
  qryRRR = DeclaraQueryPrincipal(u"RRR", u"EMP_CODIGO;CRE_CODIGO;EST_CODIGO;CRS_CODIGO;CRD_CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CRE_CODIGO", TNqFieldType::ftString, 11},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 20},
                                  {u"CRS_CODIGO", TNqFieldType::ftString, 20},
                                  {u"CRD_CODIGO", TNqFieldType::ftString, 20},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"OBS", TNqFieldType::ftBlob}});
  // The rows a set Find selects, among those held; blanks at a code's end compare as the
  // database compares them.
  qryRRR->OnFilterRecord = [this](TNqDataSet*, bool& Aceita) {
    // An empty code is skipped before its column is read, so the empty pairs MostraTodas leaves
    // behind never reach LeTexto.
    for (const auto& [coluna, codigo] : fSelecao)
      if (!codigo.empty() && TrimTrailingSpaces(LeTexto(coluna)) != codigo) Aceita = false;
    // With a selection on establishment 01, a row added for 02 fails the loop above but is let
    // back in here by its own codes.
    if (!Aceita && !fAcrescentadas.empty()) Aceita = fAcrescentadas.count(CodigosDaLinha()) != 0;
  };
}


// ---- editing

void TdmdVtRateiosaReceber::Append() { AcrescentaLinha(false); }

// The codes are noted after the row enters editing and before the caller can change them: Post
// needs the former ones to recognise an added row.
void TdmdVtRateiosaReceber::Edit() {
  EditaSelecionado();
  fEditada = CodigosDaLinha();
}

void TdmdVtRateiosaReceber::Post() {
  // Noted before the row is posted, which judges it by the filter.
  const TDataSetState estado = qryRRR->State();
  // Added before the Post, or the filter would hide the row at once. An edited row qualifies only
  // if its former codes were in the set; those stay there until MostraTodas.
  if (qryRRR->Filtered() && (estado == TDataSetState::dsInsert ||
                             (estado == TDataSetState::dsEdit && fAcrescentadas.count(fEditada) != 0)))
    fAcrescentadas.insert(CodigosDaLinha());
  SalvaProtegido(qryRRR, TRecuperacaoSalvar::rsNada, [this] { qryRRR->Post(); });
}

void TdmdVtRateiosaReceber::Delete() {
  VerificaSelecionado(qryRRR);
  qryRRR->Delete();
}

void TdmdVtRateiosaReceber::ApplyUpdatesRRR() { ConfirmaCache(); }

void TdmdVtRateiosaReceber::ConfirmaCache() { TGravacaoDoRegistro::ConfirmaCache(qryRRR); }

// ---- navigation and finding

bool TdmdVtRateiosaReceber::Find(const String& CodEstabelecimento, const String& CodReceita,
                                 const String& CodCentroResultados) {
  // The three codes are the key of one row of the receivable's current record.
  if (!CodEstabelecimento.empty() && !CodReceita.empty() && !CodCentroResultados.empty()) {
    // A filter left by an earlier set Find could hide the very row sought.
    MostraTodas();
    return Linhas().Acha({{u"CRE_CODIGO", ContasaReceber().GetCodigo()},
                          {u"EST_CODIGO", CodEstabelecimento},
                          {u"CRS_CODIGO", CodCentroResultados},
                          {u"CRD_CODIGO", CodReceita}});
  }
  return Linhas().Seleciona(u"Find", [&] {
    // Must come before fSelecao is filled, because it goes through MostraTodas, which empties the
    // selection.
    LeLinhasDoRegistroAtual();
    fSelecao = {{{u"EST_CODIGO", TrimTrailingSpaces(CodEstabelecimento)},
                 {u"CRS_CODIGO", TrimTrailingSpaces(CodCentroResultados)},
                 {u"CRD_CODIGO", TrimTrailingSpaces(CodReceita)}}};
    qryRRR->SetFiltered(true);
    // Judged with the filter on, so rows held but not selected do not count.
    return !qryRRR->IsEmpty();
  });
}

bool TdmdVtRateiosaReceber::Open() {
  MostraTodas();
  return AbreDoReceber();
}

bool TdmdVtRateiosaReceber::LeLinhasDoRegistroAtual() {
  MostraTodas();
  return TdmdVtFilhoContasaReceber::LeLinhasDoRegistroAtual();
}

void TdmdVtRateiosaReceber::MostraTodas() {
  // The filter goes off first, so the query never filters with a half-cleared state.
  if (qryRRR->Filtered()) qryRRR->SetFiltered(false);
  fSelecao = {};
  fAcrescentadas.clear();
}

TdmdVtRateiosaReceber::TCodigos TdmdVtRateiosaReceber::CodigosDaLinha() const {
  return {LeTexto(u"EST_CODIGO"), LeTexto(u"CRS_CODIGO"), LeTexto(u"CRD_CODIGO")};
}

// ---- columns

String TdmdVtRateiosaReceber::GetCodigo() { return LeTexto(u"CRE_CODIGO"); }
String TdmdVtRateiosaReceber::GetEstabelecimento() { return LeTexto(u"EST_CODIGO"); }
void TdmdVtRateiosaReceber::SetEstabelecimento(const String& Value) { GravaTexto(u"EST_CODIGO", Value); }
String TdmdVtRateiosaReceber::GetCentroDeResultados() { return LeTexto(u"CRS_CODIGO"); }
void TdmdVtRateiosaReceber::SetCentroDeResultados(const String& Value) { GravaTexto(u"CRS_CODIGO", Value); }
String TdmdVtRateiosaReceber::GetReceita() { return LeTexto(u"CRD_CODIGO"); }
void TdmdVtRateiosaReceber::SetReceita(const String& Value) { GravaTexto(u"CRD_CODIGO", Value); }
String TdmdVtRateiosaReceber::GetObservacao() { return LeTexto(u"OBS"); }
void TdmdVtRateiosaReceber::SetObservacao(const String& Value) { GravaTexto(u"OBS", Value); }
double TdmdVtRateiosaReceber::GetValor() { return LeReal(u"VALOR"); }
void TdmdVtRateiosaReceber::SetValor(double Value) { GravaReal(u"VALOR", Value); }
