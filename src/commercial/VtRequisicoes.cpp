/*
 * Keeps stock requisitions as header rows in RIT with their item rows in IRE, one module for each.
 * The header module creates the items module, and its navigation, searches and deletion reload the
 * items so that they follow the current header row. Saving the header first checks the registered
 * codes of both tables, then settles the requisition code, then applies header and items as one
 * unit. Item saves and deletions go with an audit record built from the row's key.
 */
#include "commercial/VtRequisicoes.h"

#include "commercial/VtDocumentoEstoque.h"
#include "facade/VtModulos.h"
#include "facade/VtNovoModulo.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqStrUtils.h"
#include "platform/StringList.h"

// ---- requisitions

TdmdVtRequisicoes::TdmdVtRequisicoes(TComponent* AOwner) : TRegistroDe(AOwner) {
  qryRIT = DeclaraQueryPrincipal(u"RIT", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 6, 20},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 4, 20},
                                  {u"CRS_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"REQ_CODIGO", TNqFieldType::ftString, 6},
                                  {u"CES_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"OBSERVACAO", TNqFieldType::ftBlob},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"DOCUMENTO", TNqFieldType::ftString, 100},
                                  {u"USU_RESPONSAVEL", TNqFieldType::ftString, 10}});
  // Has to exist before the first navigation or search: AbreFilhos uses the pointer without
  // testing it.
  fItensRequisicao = NovoModulo<TdmdVtItensRequisicao>(this);
}

// EMP_CODIGO is part of the key, so this condition is meant to match no stored row: the query
// opens with its fields but without loading requisitions.
void TdmdVtRequisicoes::Open() {
  AbreComCondicao(qryRIT, u"EMP_Codigo is null");
  AbreFilhos();
}

// Call it after the header has moved, not before: the items are selected by the CODIGO of the row
// that is current at that moment.
void TdmdVtRequisicoes::AbreFilhos() { fItensRequisicao->LeLinhasDoRegistroAtual(); }

void TdmdVtRequisicoes::First() {
  qryRIT->First();
  AbreFilhos();
}
void TdmdVtRequisicoes::Last() {
  qryRIT->Last();
  AbreFilhos();
}
void TdmdVtRequisicoes::Prior() {
  qryRIT->Prior();
  AbreFilhos();
}
void TdmdVtRequisicoes::Next() {
  qryRIT->Next();
  AbreFilhos();
}
bool TdmdVtRequisicoes::Eof() { return qryRIT->Eof(); }
bool TdmdVtRequisicoes::Bof() { return qryRIT->Bof(); }

// The items are reloaded even when nothing was found; otherwise those of the previous requisition
// would stay beside a header that is no longer there.
bool TdmdVtRequisicoes::Find(const String& Codigo) {
  const bool achou = AbreComCondicao(qryRIT, CondicaoEmpresa(EmpresaFinanceiro()) + u" and Codigo=" + StrToSQL(Codigo));
  AbreFilhos();
  return achou;
}

// Each filter narrows the search only when given: empty codes and a zero Data add no condition.
// With centre "10", no group and Data 0, the condition is the company plus CRS_Codigo='10'; with
// nothing given, it is the company alone.
bool TdmdVtRequisicoes::FindRequisicoes(const String& CodCentroDeResultados, const String& CodGrupoItem,
                                        TDateTime Data) {
  ExigeData(Data, u"Data da requisição inválida para a procura.", u"FindRequisicoes", u"Data");
  String condicao = CondicaoEmpresa(EmpresaFinanceiro());
  if (!CodCentroDeResultados.empty()) condicao += u" and CRS_Codigo=" + StrToSQL(CodCentroDeResultados);
  // An exists test rather than a join keeps one row per requisition: three items of the same group
  // still give one header. The subquery refers to the outer table as rit, so the main query must
  // expose it under that name.
  if (!CodGrupoItem.empty())
    condicao +=
        u" and exists(select 1   from ire   inner join pro on pro.emp_codigo = ire.emp_codigo and pro.codigo = "
        u"ire.pro_codigo   inner join git on git.emp_codigo = pro.emp_codigo and git.codigo = pro.git_codigo  where "
        u"ire.emp_codigo = rit.emp_codigo    and ire.rit_codigo = rit.codigo    and git.codigo = " +
        StrToSQL(CodGrupoItem) + u")";
  if (Data != 0) condicao += u" and Data=" + DateToSQL(Data);
  const bool achou = AbreComCondicao(qryRIT, condicao);
  AbreFilhos();
  return achou;
}

// A code already present is kept, so repeated calls do not use up another one.
void TdmdVtRequisicoes::SequencialNeeded() {
  TNqField* codigo = Campo(u"CODIGO");
  if (!codigo->AsString().empty()) return;
  GeraCodigo(codigo, u"RIT", EmpresaDaSessao(), codigo->Size(), codigo->Size());
}

void TdmdVtRequisicoes::Post() {
  TQueryDoModulo* itens = fItensRequisicao->qryIRE;
  TCodigosCadastrados codigos(fConsultasCadastros);
  codigos.ExigeDaLinha(qryRIT, {{u"CES_CODIGO", Cadastros::CentroEstoque},
                                {u"EST_CODIGO", Cadastros::Estabelecimento},
                                {u"CRS_CODIGO", Cadastros::CentroResultados},
                                {u"REQ_CODIGO", Cadastros::Requisitante},
                                {u"USU_RESPONSAVEL", Cadastros::Usuario}});
  // The item rows are picked by the code the header holds now, so this has to come before the
  // steps below that may give the header another code.
  codigos.ExigeDasLinhas(itens, u"RIT_CODIGO", GetCodigo(),
                         {{u"PRO_CODIGO", Cadastros::Item, TPresenca::Obrigatoria}});
  // Runs ahead of the code generation and outside the try block, so a refused code leaves the
  // header in the state it was in.
  codigos.Verifica(qryRIT, LeTexto(u"EMP_CODIGO"));
  RenovaCodigoTomado();
  SequencialNeeded();
  try {
    SalvaProtegido(qryRIT, TRecuperacaoSalvar::rsNada, [&] {
      // Merged only once the unit holds: a failure leaves them pending.
      TGravacaoDoRegistro::SalvaEmUnidade(qryRIT, [&](TGravacaoDoRegistro& gravacao) {
        // Inside the unit, so the moved audit records stand or fall with the rows they describe.
        MoveAuditoriasDoCodigo();
        qryRIT->Post();
        // The header goes first because the item rows refer to its code.
        gravacao.Aplica(qryRIT);
        gravacao.Aplica(itens);
      });
    });
  } catch (...) {
    // A failure after qryRIT->Post() finds the row already in browse state; reopening it for
    // editing lets the user correct it and save again. A failure before that leaves the state as
    // it was, and an empty set has no row to edit.
    if (qryRIT->State() == TDataSetState::dsBrowse && !qryRIT->IsEmpty()) qryRIT->Edit();
    throw;
  }
}

void TdmdVtRequisicoes::Delete() {
  VerificaSelecionado(qryRIT);
  ExcluiComoUmaUnidade(qryRIT, [this] {
    qryRIT->Delete();
    AplicaExclusao(qryRIT);
  });
  // After the deletion another row, or none, is current, so the items are read again.
  AbreFilhos();
}

String TdmdVtRequisicoes::GetCodigo() { return LeTexto(u"CODIGO"); }
String TdmdVtRequisicoes::GetEstabelecimento() { return LeTexto(u"EST_CODIGO"); }
void TdmdVtRequisicoes::SetEstabelecimento(const String& Value) { GravaCodigoOuNulo(u"EST_CODIGO", Value); }
String TdmdVtRequisicoes::GetCentroDeResultados() { return LeTexto(u"CRS_CODIGO"); }
void TdmdVtRequisicoes::SetCentroDeResultados(const String& Value) { GravaCodigoOuNulo(u"CRS_CODIGO", Value); }
String TdmdVtRequisicoes::GetRequisitante() { return LeTexto(u"REQ_CODIGO"); }
void TdmdVtRequisicoes::SetRequisitante(const String& Value) { GravaCodigoOuNulo(u"REQ_CODIGO", Value); }
String TdmdVtRequisicoes::GetUsuarioResponsavel() { return LeTexto(u"USU_RESPONSAVEL"); }
void TdmdVtRequisicoes::SetUsuarioResponsavel(const String& Value) { GravaCodigoOuNulo(u"USU_RESPONSAVEL", Value); }
String TdmdVtRequisicoes::GetCentroDeEstoque() { return LeTexto(u"CES_CODIGO"); }
// Blanks at the end are cut before the code is stored: "01  " becomes "01", and a value of blanks
// alone is treated as empty.
void TdmdVtRequisicoes::SetCentroDeEstoque(const String& Value) {
  GravaCodigoOuNulo(u"CES_CODIGO", TrimTrailingSpaces(Value));
}
TDateTime TdmdVtRequisicoes::GetData() { return LeData(u"DATA"); }
void TdmdVtRequisicoes::SetData(TDateTime Value) { GravaData(u"DATA", Value); }
String TdmdVtRequisicoes::GetOBS() { return LeTexto(u"OBSERVACAO"); }
void TdmdVtRequisicoes::SetOBS(const String& Value) { GravaTexto(u"OBSERVACAO", Value); }
String TdmdVtRequisicoes::GetDocumento() { return LeTexto(u"DOCUMENTO"); }
void TdmdVtRequisicoes::SetDocumento(const String& Value) { GravaTexto(u"DOCUMENTO", Value); }
// Hands out the one items module, not a copy: moving the header changes the rows a caller sees
// through it.
IPtr<IItensRequisicao> TdmdVtRequisicoes::GetItensRequisicao() { return IPtr<IItensRequisicao>(fItensRequisicao); }

// ---- items

TdmdVtItensRequisicao::TdmdVtItensRequisicao(TComponent* AOwner) : TFilhoDe(AOwner) {
  IntencaoAoCancelar = TIntencaoAoCancelar::icLimpa;
  TabelaDoMestre = u"RIT";
  // The product completes the key, so within one requisition a product identifies a single item
  // row.
  qryIRE = DeclaraQueryPrincipal(u"IRE", u"EMP_CODIGO;RIT_CODIGO;PRO_CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"RIT_CODIGO", TNqFieldType::ftString, 11, 20},
                                  {u"PRO_CODIGO", TNqFieldType::ftString, 10, 20},
                                  {u"QUANTIDADE", TNqFieldType::ftFloat},
                                  {u"OBSERVACAO", TNqFieldType::ftBlob}});
}

TdmdVtRequisicoes& TdmdVtItensRequisicao::Requisicao() const { return MestreDe<TdmdVtRequisicoes>(*this); }

bool TdmdVtItensRequisicao::Open() { return Linhas().Abre({{u"RIT_CODIGO", Requisicao().GetCodigo()}}); }

// The result tells whether the opening found rows; AbreFilhos ignores it, so a requisition without
// items is no error.
bool TdmdVtItensRequisicao::LeLinhasDoRegistroAtual() {
  return AbreComCondicao(qryIRE,
                         CondicaoEmpresa(EmpresaGlobal()) + u" and RIT_Codigo=" + StrToSQL(Requisicao().GetCodigo()));
}

bool TdmdVtItensRequisicao::Find(const String& Codigo, std::int32_t Sequencial) {
  // The module binds no SEQUENCIAL: the database compares it, selecting a set of the rows.
  return Linhas().Seleciona(u"Find", {{u"RIT_CODIGO", Codigo, TComparacao::Codigo}, {u"SEQUENCIAL", Sequencial}});
}

void TdmdVtItensRequisicao::Append() { AcrescentaFilho(Requisicao(), u"RIT_CODIGO"); }

// The audit text is built inside the callback, from the row's values at the time PostaComAuditoria
// runs it.
void TdmdVtItensRequisicao::Post() {
  SalvaProtegido(qryIRE, TRecuperacaoSalvar::rsNada, [this] {
    Linhas().PostaComAuditoria(
        [this] { GravaAuditoria(u"IRE", Intencao, LeTexto(u"RIT_CODIGO"), TextoAuditoria(false), 6); });
  });
}

void TdmdVtItensRequisicao::Delete() {
  Intencao = u"E";
  // Key and text are copied while the row is still current; once it is deleted, LeTexto would read
  // another row or none. The callback below uses only these copies.
  const String chave = LeTexto(u"RIT_CODIGO");
  const String texto = TextoAuditoria(true);
  VerificaSelecionado(qryIRE);
  Linhas().ExcluiComAuditoria([&] { GravaAuditoria(u"IRE", Intencao, chave, texto, 6); });
}

// Records the three key columns only, not quantity or observation; Exclusao affects just the
// closing line.
String TdmdVtItensRequisicao::TextoAuditoria(bool Exclusao) const {
  TTextoAuditoria texto;
  texto.Linha(u"[CHAVE]")
      .Campo(u"EMP_CODIGO", LeTexto(u"EMP_CODIGO"))
      .Campo(u"RIT_CODIGO", LeTexto(u"RIT_CODIGO"))
      .Campo(u"PRO_CODIGO", LeTexto(u"PRO_CODIGO"))
      .Linha(ObservacaoDocumento(Exclusao));
  return texto.Texto();
}

String TdmdVtItensRequisicao::GetCodigo() { return LeTexto(u"RIT_CODIGO"); }
String TdmdVtItensRequisicao::GetItem() { return LeTexto(u"PRO_CODIGO"); }
void TdmdVtItensRequisicao::SetItem(const String& Value) { GravaCodigo(u"PRO_CODIGO", Value); }
double TdmdVtItensRequisicao::GetQuantidade() { return LeReal(u"QUANTIDADE"); }
void TdmdVtItensRequisicao::SetQuantidade(double Value) { GravaReal(u"QUANTIDADE", Value); }
String TdmdVtItensRequisicao::GetOBS() { return LeTexto(u"OBSERVACAO"); }
void TdmdVtItensRequisicao::SetOBS(const String& Value) { GravaTexto(u"OBSERVACAO", Value); }
// Concerns the item rows alone; the header's Post does not need it, as it applies them within its
// own unit.
void TdmdVtItensRequisicao::ApplyUpdatesIRE() { TGravacaoDoRegistro::ConfirmaCache(qryIRE); }
