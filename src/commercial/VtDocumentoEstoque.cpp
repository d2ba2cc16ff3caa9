/*
 * Saves, deletes and opens stock documents made of a header and item rows, and keeps the stock
 * balances in step with them. A TDescricaoDocumento supplies tables, columns and movements, so the
 * same code serves different documents. A save checks codes, draws a missing document code, then
 * in one unit reads the stored version, writes header and items, rebuilds the balances of both
 * versions and writes the audit row. A deletion rebuilds from the stored version alone. Item edits
 * call no rebuild of their own; that waits for the header's save.
 */
#include "commercial/VtDocumentoEstoque.h"

#include <set>
#include <utility>

#include "commercial/VtReprocessaEstoque.h"
#include "facade/VtFinanceiro.h"
#include "facade/VtModulos.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqQueryToTempTable.h"
#include "framework/data/NqTempTable.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqStrUtils.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

String ObservacaoDocumento(bool Exclusao) {
  return Exclusao ? String(u"Excluído através da DARuz.dll") : String(u"Editado através da DARuz.dll");
}

namespace {

// A query on Conexao's server with its values bound, opened.
std::unique_ptr<TNqQuery> AbreConsulta(TNqQuery* Conexao, const String& SQL,
                                       std::initializer_list<std::pair<StringView, String>> Valores) {
  // The caller owns the query, as it has no owner component. The SQL text must be set before the
  // values, since each name in Valores is looked up among the text's parameters.
  auto query = std::make_unique<TNqQuery>(nullptr);
  query->SetServer(Conexao->Server());
  query->SQL()->SetText(SQL);
  for (const auto& [nome, valor] : Valores) query->ParamByName(String(nome))->SetAsString(valor);
  query->Open();
  return query;
}

using TLinhas = std::set<std::pair<String, std::int32_t>>;

// The (product, batch) of every row of Itens; the position is kept.
TLinhas LinhasDe(TNqDataSet& Itens) {
  // A set, so two lines with the same product and batch count once.
  TLinhas linhas;
  if (!Itens.Active() || Itens.IsEmpty()) return linhas;
  // Walking the rows moves the cursor of the query the user is working on, hence the bookmark
  // taken here and restored below.
  const TBytes posicao = Itens.Bookmark();
  for (Itens.First(); !Itens.Eof(); Itens.Next())
    linhas.emplace(Itens.FieldByName(u"PRO_CODIGO")->AsString(), Itens.FieldByName(u"LOT_SEQUENCIAL")->AsInteger());
  Itens.SetBookmark(posicao);
  return linhas;
}

}  // namespace

// ---- the stored version of a document

struct TdmdVtDocumentoEstoque::TVersaoGravada {
  // The stored header's row (open) and a copy of its stored item rows.
  std::unique_ptr<TNqQuery> Cabecalho;
  std::unique_ptr<TNqTempTable> Itens;
};

// ---- header

TdmdVtDocumentoEstoque::TdmdVtDocumentoEstoque(TComponent* AOwner, const TDescricaoDocumento& Descricao)
    : TEntityDataModule(AOwner), fDescricao(Descricao) {}

String TdmdVtDocumentoEstoque::CodigoDocumento() const { return LeTexto(u"CODIGO"); }

// An empty text means no header audit row: both GravaDocumento and ExcluiDocumento test for it.
// Documents that want one override this.
String TdmdVtDocumentoEstoque::TextoAuditoriaCabecalho(bool) const { return String(); }

void TdmdVtDocumentoEstoque::SequencialNeeded() {
  TNqField* codigo = Campo(u"CODIGO");
  // A code already present, whether set by the host or stored, is kept.
  if (!codigo->AsString().empty()) return;
  // With this setting on, the code depends on the year and month of DATA, so DATA must be filled
  // in before the code is drawn.
  const bool anoMes = ConfiguracaoEmpresaLigada(u"UTILIZARMESANO");
  GeraCodigo(codigo, fDescricao.Tabela, EmpresaFinanceiro(), 5, 11, anoMes,
             anoMes ? DateToYearMonth(LeData(u"DATA")) : String());
}

void TdmdVtDocumentoEstoque::AbreDocumento() {
  // The company is part of the key, so no stored row matches: the query opens empty, ready for an
  // insert.
  AbreComCondicao(QueryPrincipal(), u"EMP_Codigo is null");
  AbreFilhos();
}

void TdmdVtDocumentoEstoque::AbreFilhos() { fItens->LeLinhasDoRegistroAtual(); }

bool TdmdVtDocumentoEstoque::AchaDocumento(const String& Codigo) {
  const bool achou =
      AbreComCondicao(QueryPrincipal(), CondicaoEmpresa(EmpresaFinanceiro()) + u" and Codigo=" + StrToSQL(Codigo));
  // Runs even when nothing was found, so that the items of the previously opened document do not
  // stay on view.
  AbreFilhos();
  return achou;
}

std::unique_ptr<TdmdVtDocumentoEstoque::TVersaoGravada> TdmdVtDocumentoEstoque::LeVersaoGravada(
    const String& Codigo) const {
  // Null stands for "nothing stored": here when there is no code yet, and below when the code has
  // no row, as with a new document. Callers then skip the rebuild of the old version.
  if (Codigo.empty()) return nullptr;
  const String empresa = LeTexto(u"EMP_CODIGO");
  auto gravada = std::make_unique<TVersaoGravada>();
  gravada->Cabecalho = AbreConsulta(
      QueryPrincipal(),
      u"select * from " + String(fDescricao.Tabela) + u" where EMP_CODIGO = :EMP_CODIGO and CODIGO = :CODIGO",
      {{u"EMP_CODIGO", empresa}, {u"CODIGO", Codigo}});
  if (gravada->Cabecalho->Eof()) return nullptr;
  const std::unique_ptr<TNqQuery> itens =
      AbreConsulta(QueryPrincipal(),
                   u"select * from " + String(fDescricao.TabelaItens) + u" where EMP_CODIGO = :EMP_CODIGO and " +
                       String(fDescricao.ColunaDocumento) + u" = :CODIGO order by SEQUENCIAL",
                   {{u"EMP_CODIGO", empresa}, {u"CODIGO", Codigo}});
  // The copy keeps the old lines at hand after the table's rows have been changed or deleted, and
  // gives ReprocessaVersaoGravada something it can copy again for each movement.
  gravada->Itens = std::make_unique<TNqTempTable>(nullptr);
  TNqQueryConverter::Convert(itens.get(), gravada->Itens.get(), String());
  return gravada;
}

// Rebuilds the balances touched by the current rows, once per movement, each with its own centre
// column. Inicio is passed apart from DATA because the rebuild may have to start earlier than the
// document's present day.
void TdmdVtDocumentoEstoque::ReprocessaDocumento(TDateTime Inicio) {
  TNqQuery* itens = fItens->Query();
  // A document without a factor column passes a null factor.
  TNqField* fator = fDescricao.ColunaFator.empty() ? nullptr : itens->FieldByName(String(fDescricao.ColunaFator));
  for (const TMovimentoDocumento& movimento : fDescricao.Movimentos)
    ReprocessaSaldosLote(EmpresaFinanceiro(), true, false, itens, Campo(u"DATA"), Campo(u"HORA"),
                         Campo(movimento.ColunaCentro), itens->FieldByName(u"PRO_CODIGO"),
                         itens->FieldByName(u"LOT_SEQUENCIAL"), itens->FieldByName(String(fDescricao.ColunaQuantidade)),
                         Inicio, String(movimento.Tipo), false, 0, fator);
}

// Rebuilds what the stored version had moved. With Atual, combinations the current rows also touch
// are left to ReprocessaDocumento. Example: products A and B were stored at centre 01 and B has
// been removed; A is covered, so only B is rebuilt here. Had the centre changed to 02 instead,
// both A and B would be rebuilt at 01. Without Atual, as in a deletion, every stored line is
// rebuilt.
void TdmdVtDocumentoEstoque::ReprocessaVersaoGravada(TVersaoGravada& Gravada, bool Atual) {
  TNqQuery& cabecalho = *Gravada.Cabecalho;
  // What the current version's rebuilds cover: (centre, product, batch).
  std::set<std::pair<String, std::pair<String, std::int32_t>>> cobertos;
  if (Atual) {
    const TLinhas linhas = LinhasDe(*fItens->Query());
    for (const TMovimentoDocumento& movimento : fDescricao.Movimentos)
      for (const auto& linha : linhas) cobertos.emplace(LeTexto(movimento.ColunaCentro), linha);
  }
  // Each movement needs a fresh copy of the lines, because the loop deletes the covered ones and
  // which are covered depends on that movement's centre.
  for (const TMovimentoDocumento& movimento : fDescricao.Movimentos) {
    TNqField* centro = cabecalho.FieldByName(String(movimento.ColunaCentro));
    TNqTempTable linhas(nullptr);
    TNqQueryConverter::Convert(Gravada.Itens.get(), &linhas, String());
    for (linhas.First(); !linhas.Eof();) {
      const bool coberto = cobertos.count({centro->AsString(),
                                           {linhas.FieldByName(u"PRO_CODIGO")->AsString(),
                                            linhas.FieldByName(u"LOT_SEQUENCIAL")->AsInteger()}}) != 0;
      // Delete already leaves the cursor on the following row; calling Next as well would skip a
      // line.
      if (coberto)
        linhas.Delete();
      else
        linhas.Next();
    }
    // Every line is covered, so this movement has nothing left to rebuild.
    if (linhas.IsEmpty()) continue;
    TNqField* fator = fDescricao.ColunaFator.empty() ? nullptr : linhas.FieldByName(String(fDescricao.ColunaFator));
    ReprocessaSaldosLote(EmpresaFinanceiro(), true, false, &linhas, cabecalho.FieldByName(u"DATA"),
                         cabecalho.FieldByName(u"HORA"), centro, linhas.FieldByName(u"PRO_CODIGO"),
                         linhas.FieldByName(u"LOT_SEQUENCIAL"), linhas.FieldByName(String(fDescricao.ColunaQuantidade)),
                         cabecalho.FieldByName(u"DATA")->AsDateTime(), String(movimento.Tipo), true, 0, fator);
  }
}

// The requirements of header and items are first collected in codigos and only then tested, by the
// single Verifica call at the end. A new requirement must be added before that call.
void TdmdVtDocumentoEstoque::VerificaCadastros() {
  TCodigosCadastrados codigos(fConsultasCadastros);
  for (const TMovimentoDocumento& movimento : fDescricao.Movimentos)
    codigos.ExigeDaLinha(QueryPrincipal(), {{movimento.ColunaCentro, Cadastros::CentroEstoque,
                                             TPresenca::Obrigatoria, movimento.CampoCentro}});
  codigos.ExigeDaLinha(QueryPrincipal(), fDescricao.Cadastros);
  codigos.ExigeDasLinhas(fItens->Query(), fDescricao.ColunaDocumento, CodigoDocumento(),
                         {{u"PRO_CODIGO", Cadastros::Item, TPresenca::Obrigatoria}});
  codigos.Verifica(QueryPrincipal(), LeTexto(u"EMP_CODIGO"));
}

void TdmdVtDocumentoEstoque::GravaDocumento() {
  VerificaCadastros();
  RenovaCodigoTomado();
  // From here on the code is fixed: the stored version, the item rows and the audit row are all
  // tied to it.
  SequencialNeeded();
  TQueryDoModulo* cabecalho = QueryPrincipal();
  TQueryDoModulo* itens = fItens->Query();
  try {
    SalvaProtegido(cabecalho, TRecuperacaoSalvar::rsNada, [&] {
      // The stored version's rows stay read until the caches are merged.
      std::unique_ptr<TVersaoGravada> gravada;
      // The caches are merged only once the unit holds: a refusal leaves them pending.
      TGravacaoDoRegistro::SalvaEmUnidade(cabecalho, [&](TGravacaoDoRegistro& gravacao) {
        // Must come before the Aplica calls, which overwrite the rows it reads.
        gravada = LeVersaoGravada(CodigoDocumento());
        MoveAuditoriasDoCodigo();
        // Post takes the header out of editing into dsBrowse. The catch block tests for that
        // state, so it calls Edit again only when the failure came after this point.
        cabecalho->Post();
        // The header goes in before the items that refer to it, and both before the rebuilds,
        // which share the unit: balances and rows are kept or dropped together.
        gravacao.Aplica(cabecalho);
        gravacao.Aplica(itens);
        TDateTime inicio = LeData(u"DATA");
        if (gravada) {
          ReprocessaVersaoGravada(*gravada, true);
          // Balances the stored version moved from its earlier day are rebuilt with the new one.
          const TDateTime anterior = gravada->Cabecalho->FieldByName(u"DATA")->AsDateTime();
          // The earlier day wins. Moved from 10 to 15 March, the rebuild starts on the 10th; moved
          // from 15 to 10 March, inicio is already the 10th. A previous date of 0 is ignored, as
          // it would pull the start back to day zero.
          if (anterior != 0 && anterior < inicio) inicio = anterior;
        }
        ReprocessaDocumento(inicio);
        const String texto = TextoAuditoriaCabecalho(false);
        if (!texto.empty()) GravaAuditoria(String(fDescricao.Tabela), Intencao, CodigoDocumento(), texto, 6);
      });
    });
  } catch (...) {
    // Nothing of the unit is stored: the header goes back to editing, to be corrected and saved
    // again or cancelled.
    if (cabecalho->State() == TDataSetState::dsBrowse && !cabecalho->IsEmpty()) cabecalho->Edit();
    throw;
  }
}

void TdmdVtDocumentoEstoque::ExcluiDocumento() {
  Intencao = u"E";
  TNqQuery* cabecalho = QueryPrincipal();
  VerificaSelecionado(cabecalho);
  // The code and the audit text are read from the current row, so both are taken before Delete
  // removes it.
  const String codigo = CodigoDocumento();
  const String texto = TextoAuditoriaCabecalho(true);
  ExcluiComoUmaUnidade(cabecalho, [&] {
    // Also needs the current row, for its company, and the stored lines; after the deletion there
    // would be nothing to tell which balances to rebuild.
    const std::unique_ptr<TVersaoGravada> gravada = LeVersaoGravada(codigo);
    cabecalho->Delete();
    AplicaExclusao(cabecalho);
    // False: no current version remains to cover any line, so all of them are rebuilt from the
    // document's own date.
    if (gravada) ReprocessaVersaoGravada(*gravada, false);
    if (!texto.empty()) GravaAuditoria(String(fDescricao.Tabela), u"E", codigo, texto, 6);
  });
  // The items shown still belong to the deleted document until they are read again for the
  // header's current row.
  AbreFilhos();
}

// ---- items

TdmdVtItensDocumentoEstoque::TdmdVtItensDocumentoEstoque(TComponent* AOwner, const TDescricaoDocumento& Descricao)
    : TModuloFilho(AOwner), fDescricaoItens(Descricao) {
  // Only a default: a derived constructor runs later and may replace it, as the sales-return items
  // do.
  IntencaoAoCancelar = TIntencaoAoCancelar::icLimpa;
  TabelaDoMestre = Descricao.Tabela;
}

TdmdVtDocumentoEstoque& TdmdVtItensDocumentoEstoque::Documento() const {
  return MestreDe<TdmdVtDocumentoEstoque>(*this);
}

// Reads the lines of the header's current document; the header calls it through AbreFilhos
// whenever it has opened, searched or deleted.
bool TdmdVtItensDocumentoEstoque::LeLinhasDoRegistroAtual() {
  return AbreComCondicao(QueryPrincipal(), CondicaoEmpresa(EmpresaGlobal()) + u" and " +
                                               String(fDescricaoItens.ColunaDocumento) + u"=" +
                                               StrToSQL(Documento().CodigoDocumento()));
}

bool TdmdVtItensDocumentoEstoque::AbreItens() {
  return Linhas().Abre({{fDescricaoItens.ColunaDocumento, Documento().CodigoDocumento()}});
}

// The document code comes from the caller, not from Documento(), so the lines sought need not
// belong to the header's current document.
bool TdmdVtItensDocumentoEstoque::AchaItens(const String& Codigo, std::int32_t Sequencial) {
  return Linhas().Acha({{fDescricaoItens.ColunaDocumento, Codigo, TComparacao::Codigo}, {u"SEQUENCIAL", Sequencial}});
}

void TdmdVtItensDocumentoEstoque::AcrescentaItem() {
  AcrescentaFilho(Documento(), fDescricaoItens.ColunaDocumento, true);
}

void TdmdVtItensDocumentoEstoque::GravaItem() {
  TNqQuery* query = QueryPrincipal();
  SalvaProtegido(query, TRecuperacaoSalvar::rsNada, [&] {
    // Only a new line is numbered. SEQUENCIAL identifies the line, so renumbering on an edit would
    // turn it into another one.
    if (query->State() == TDataSetState::dsInsert) GravaInteiro(u"SEQUENCIAL", ProximoSequencialDaLinha);
    Linhas().PostaComAuditoria([this] {
      GravaAuditoria(String(fDescricaoItens.TabelaItens), Intencao, LeTexto(fDescricaoItens.ColunaDocumento),
                     TextoAuditoria(false), 6);
    });
  });
}

void TdmdVtItensDocumentoEstoque::ExcluiItem() {
  Intencao = u"E";
  // The key and text are captured before the deletion, because the audit callback runs when the
  // query may no longer stand on this line.
  const String chave = LeTexto(fDescricaoItens.ColunaDocumento);
  const String texto = TextoAuditoria(true);
  VerificaSelecionado(QueryPrincipal());
  Linhas().ExcluiComAuditoria([&] { GravaAuditoria(String(fDescricaoItens.TabelaItens), Intencao, chave, texto, 6); });
}

TTextoAuditoria TdmdVtItensDocumentoEstoque::ChaveAuditoria() const {
  TTextoAuditoria texto;
  texto.Linha(u"[CHAVE]")
      .Campo(u"EMP_CODIGO", LeTexto(u"EMP_CODIGO"))
      .Campo(fDescricaoItens.ColunaDocumento, LeTexto(fDescricaoItens.ColunaDocumento))
      .Campo(u"PRO_CODIGO", LeTexto(u"PRO_CODIGO"));
  return texto;
}

// The plain form, without quantity or batch; the return items override it with
// TextoAuditoriaDevolucao.
String TdmdVtItensDocumentoEstoque::TextoAuditoria(bool Exclusao) const {
  TTextoAuditoria texto = ChaveAuditoria();
  texto.Campo(u"SEQUENCIAL", IntToStr(LeInteiro(u"SEQUENCIAL"))).Linha(ObservacaoDocumento(Exclusao));
  return texto.Texto();
}

String TdmdVtItensDocumentoEstoque::TextoAuditoriaDevolucao(bool Exclusao) const {
  TTextoAuditoria texto = ChaveAuditoria();
  // The quantity is written with a thousands separator and two decimals, so a third decimal does
  // not show in the audit text.
  texto.Linha(u"[DADOS]").Campo(u"QUANTIDADE", FormatFloat(u",0.00", LeReal(fDescricaoItens.ColunaQuantidade)));
  const String lote = IntToStr(LeInteiro(u"LOT_SEQUENCIAL"));
  // The two layouts differ: a deletion puts LOTE right after the quantity, while an edit adds an
  // empty line and names the field LOT_SEQUENCIAL. Anything reading these texts must handle both.
  if (Exclusao)
    texto.Campo(u"LOTE", lote);
  else
    texto.Linha(u"").Campo(u"LOT_SEQUENCIAL", lote);
  texto.Linha(ObservacaoDocumento(Exclusao));
  return texto.Texto();
}
