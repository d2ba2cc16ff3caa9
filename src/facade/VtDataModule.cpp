#include "facade/VtDataModule.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "facade/VtAccountingExport.h"
#include "facade/VtAuditLight.h"
#include "facade/VtClasses.h"
#include "facade/VtConst.h"
#include "facade/VtEscopoDeEscrita.h"
#include "facade/VtFinanceiro.h"
#include "facade/VtModulos.h"
#include "facade/VtSequencial.h"
#include "facade/VtUnidadeTrabalho.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

// A master as the entity module it is, for what the record module of a tree keeps for all of it
// (its facade, the transaction it follows, the code it holds), which is the frame's own and no
// part of TModuloDeLinhas; only entity modules stand on TModuloDeLinhas.
TEntityDataModule* ComoModulo(TModuloDeLinhas* Modulo) { return static_cast<TEntityDataModule*>(Modulo); }

bool CaractereDeNome(Char c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Condicao with each text literal that it compares by "=" with a text column of Query, and that
// is longer than the column holds, cut to the part the comparison needs (ComparedPart): it finds
// what the whole text finds, nothing, at any length, without the engine's limit on index keys.
String CondicaoComparavel(const TNqQuery& Query, const String& Condicao) {
  const auto* modulo = dynamic_cast<const TEntityDataModule*>(Query.Owner());
  String resultado;
  std::size_t copiado = 0;
  for (std::size_t inicio = Condicao.find(u'\''); inicio != String::npos; inicio = Condicao.find(u'\'', inicio)) {
    String texto;
    std::size_t fim = inicio + 1;
    for (; fim < Condicao.size(); ++fim) {
      if (Condicao[fim] != u'\'') {
        texto += Condicao[fim];
      } else if (fim + 1 < Condicao.size() && Condicao[fim + 1] == u'\'') {
        texto += Condicao[++fim];
      } else {
        break;
      }
    }
    if (fim >= Condicao.size()) break;  // not closed: the condition goes as it is
    std::size_t antes = inicio;
    while (antes > 0 && Condicao[antes - 1] == u' ') --antes;
    if (antes > 1 && Condicao[antes - 1] == u'=' && String(u"<>!^").find(Condicao[antes - 2]) == String::npos) {
      std::size_t nomeFim = antes - 1;
      while (nomeFim > 0 && Condicao[nomeFim - 1] == u' ') --nomeFim;
      std::size_t nomeInicio = nomeFim;
      while (nomeInicio > 0 && CaractereDeNome(Condicao[nomeInicio - 1])) --nomeInicio;
      const TNqField* campo = Query.FindField(Condicao.substr(nomeInicio, nomeFim - nomeInicio));
      int coluna = 0;
      if (campo != nullptr) coluna = modulo != nullptr ? modulo->CaracteresDaColuna(*campo) : campo->Size();
      if (campo != nullptr && campo->DataType() == TNqFieldType::ftString && coluna > 0) {
        const String parte = ComparedPart(texto, static_cast<std::size_t>(coluna));
        if (parte.size() < texto.size()) {
          resultado += Condicao.substr(copiado, inicio - copiado) + StrToSQL(parte);
          copiado = fim + 1;
        }
      }
    }
    inicio = fim + 1;
  }
  return resultado + Condicao.substr(copiado);
}

}  // namespace

// ---- TTextoAuditoria

TTextoAuditoria& TTextoAuditoria::Linha(StringView Texto) {
  fTexto += Texto;
  fTexto += u"\r\n";
  return *this;
}

TTextoAuditoria& TTextoAuditoria::Campo(StringView Nome, const String& Valor) {
  fTexto += Nome;
  fTexto += u'=';
  return Linha(Valor);
}

namespace {

// What a numeric column's field keeps (a decimal column's a currency value).
constexpr const Char* kAlcanceNumerico =
    u"a decimal column's field keeps -922337203685477.5808 to 922337203685477.5807, a smallint's -32768 to "
    u"32767, a floating-point one any finite number";

}  // namespace

// ---- TEntityDataModule

TEntityDataModule::TEntityDataModule(TComponent* AOwner)
    : TModuloDeLinhas(AOwner),
      fConexao(DefaultServerConnection()),
      fDatas(fConexao != nullptr ? &fConexao->DateRange() : &kCalendarRange),
      fSessao(NumeroDaSessao()) {
  // A master makes its children in its constructor: it has found its facade then.
  fFachada = fMestre != nullptr ? ComoModulo(fMestre)->fFachada : dynamic_cast<const TdmdVtFinanceiro*>(AOwner);
}

// The code of the new record that SorteiaCodigo drew, how to draw it again, and the audit rows
// written under it and under the codes it replaced.
struct TEntityDataModule::TCodigoSorteado {
  TNqField* Campo = nullptr;
  String Tabela, Empresa;
  std::function<String()> Sorteio;
  // The code held (ReservaCodigo); the record carries it while it is new.
  String Codigo;
  // Rows noted by NotaAuditoria, each with the key it was written under.
  std::vector<TLinhaAuditoria> Auditorias;
  // RenovaCodigoTomado's read of a stored record of Tabela with a code, prepared once.
  std::unique_ptr<TNqQuery> Guardado;
};

TEntityDataModule::~TEntityDataModule() {
  LiberaCodigo(fDonoDoCodigo);
  // A connection or a facade that went first ended its transaction, and told the module so.
  if (fAcompanhando == TAcompanhamento::Conexao) fConexao->RemoveTransactionListener(&fOuvinte);
  if (fAcompanhando == TAcompanhamento::FachadaPerdida) fFachada->DeixaTransacaoPerdida(fOuvinte);
}

TEntityDataModule& TEntityDataModule::Registro() {
  TEntityDataModule* registro = this;
  while (registro->fMestre != nullptr) registro = ComoModulo(registro->fMestre);
  return *registro;
}

void TEntityDataModule::AcompanhaTransacao() {
  TEntityDataModule& registro = Registro();
  const TdmdVtFinanceiro* fachada = registro.FachadaDona();
  // A transaction that went with a dropped connection is told ended only when the connection
  // connects again, which may come within this very change: the module follows it through the
  // facade that owes its end instead (below), or, with none owing it, gives up now what it held.
  if (registro.fAcompanhando == TAcompanhamento::Conexao && !registro.fConexao->InTransaction()) {
    registro.fConexao->RemoveTransactionListener(&registro.fOuvinte);
    registro.fAcompanhando = TAcompanhamento::Nenhum;
    if (fachada == nullptr || !fachada->TemTransacaoPerdida()) registro.FimDaTransacao(false);
  }
  if (registro.fAcompanhando != TAcompanhamento::Nenhum || registro.fTransacoesProprias > 0 ||
      registro.fConexao == nullptr)
    return;
  if (!registro.fConexao->InTransaction()) {
    // No connection carries a lost transaction, but its facade owes it its end, and the host
    // takes back with it what the module did meanwhile.
    if (fachada != nullptr && fachada->TemTransacaoPerdida()) {
      fachada->AcompanhaTransacaoPerdida(registro.fOuvinte);
      registro.fAcompanhando = TAcompanhamento::FachadaPerdida;
    }
    return;
  }
  // Another facade's transaction holds nothing of this module's (its writes are refused
  // meanwhile), and its end leaves the module's record as it is.
  if (fachada != nullptr && OutraFachadaEmTransacao(*fachada)) return;
  registro.fConexao->AddTransactionListener(&registro.fOuvinte);
  registro.fAcompanhando = TAcompanhamento::Conexao;
}

void TEntityDataModule::LeuNaTransacao(TNqQuery* Query) {
  TEntityDataModule& registro = Registro();
  if (Query->IsEmpty() || registro.fTransacoesProprias > 0 || registro.fConexao == nullptr ||
      !registro.fConexao->InTransaction())
    return;
  AcompanhaTransacao();
  if (registro.fAcompanhando == TAcompanhamento::Conexao) registro.fLeuNaTransacao = true;
}

void TEntityDataModule::FimDaTransacao(bool committed) noexcept {
  fAcompanhando = TAcompanhamento::Nenhum;
  const bool leu = std::exchange(fLeuNaTransacao, false);
  if (committed) return;
  // Rows read inside it may be of saves it took back: an edit of one would be written to no
  // row and answer success. The module holds no record then, nor do its children; the host
  // finds its record again.
  bool esvazia = leu;
  try {
    const bool novo = !leu && fQueryPrincipal != nullptr && NovoEmCurso();
    const std::vector<Variant> antes = leu ? std::vector<Variant>() : ChaveDoAtual();
    // The saves the transaction took back are pending again in the caches (their queries were
    // told first), with any record still being edited: none of it may go with the next save.
    DescartaAlteracoes();
    if (!leu) {
      // The children hold again what they read over the record current before: another one
      // current now (a new record given up, as Cancel leaves it, or a deletion taken back) has
      // its rows read, or the module holds none of them. Never a record without its rows. A new
      // record given up leaves its children empty even when the record now current has its key
      // (a code drawn inside, where the deletion had freed it).
      if (novo) VoltaAoAnterior();
      const std::vector<Variant> agora = ChaveDoAtual();
      if (novo || agora != antes) {
        if (agora.empty()) {
          for (TModuloDeLinhas* filho : fFilhos) filho->EsvaziaComFilhos();
        } else if (fConexao != nullptr && fConexao->Connected()) {
          AbreFilhos();
        } else {
          esvazia = true;  // a closed connection is not opened again by a read of the module's
        }
      }
    }
  } catch (...) {
    // Only memory can fail in a cache, or the connection in a read: the transaction has ended
    // whatever the module makes of it, and it keeps nothing it could not read.
    esvazia = true;
  }
  if (esvazia) EsvaziaComFilhos();
  if (fSeguraCodigo) ConfereCodigo();
}

void TEntityDataModule::EsvaziaComFilhos() noexcept {
  // In memory alone: the query keeps its text and prepared statement for the next read of the
  // same record, which reads the database.
  if (fQueryPrincipal != nullptr && fQueryPrincipal->Active()) {
    try {
      fQueryPrincipal->EmptyRows();
      fEsvaziada = true;
    } catch (...) {
      // Only memory can fail there (no database is reached): the rows go all the same.
      try {
        fQueryPrincipal->Close();
      } catch (...) {
      }
    }
  }
  for (TModuloDeLinhas* filho : fFilhos) filho->EsvaziaComFilhos();
}

TEntityDataModule::TTransacaoPropria::TTransacaoPropria(TEntityDataModule& Modulo) {
  TEntityDataModule& registro = Modulo.Registro();
  if (registro.fConexao != nullptr && registro.fConexao->InTransaction()) {
    // Its queries follow the transaction after the module, and are told of its end first.
    registro.AcompanhaTransacao();
    return;
  }
  fRegistro = &registro;
  ++fRegistro->fTransacoesProprias;
}

TEntityDataModule::TTransacaoPropria::~TTransacaoPropria() {
  if (fRegistro != nullptr) --fRegistro->fTransacoesProprias;
}

TdmdVtFinanceiro& TEntityDataModule::Financeiro() const { return MestreDe<TdmdVtFinanceiro>(*this); }

void TEntityDataModule::VerificaSessao() const {
  const std::uint64_t atual = NumeroDaSessao();
  if (atual == fSessao) return;
  throw EExpected(u"Este módulo pertence a uma sessão substituída por um GetFinanceiro mais novo.|" +
                  String(ClassName()) + u" was made in session " + IntToStr(static_cast<std::int64_t>(fSessao)) +
                  u" of the process; facades made or freed since have made session " +
                  IntToStr(static_cast<std::int64_t>(atual)) + u" the current one");
}

void TEntityDataModule::ExigeFinito(double Valor, const String& Mensagem, const Char* Nome,
                                    const Char* Parametro) const {
  if (!std::isfinite(Valor)) RecusaNaoFinito(Valor, Mensagem, Nome, Parametro);
}

void TEntityDataModule::RecusaNaoFinitoNoSetter(double Valor, const Char* Setter, const Char* Parametro) const {
  RecusaNaoFinito(Valor, u"Valor inválido para o campo " + String(Setter + 3) + u".", Setter, Parametro);
}

void TEntityDataModule::RecusaNaoFinito(double Valor, const String& Mensagem, const Char* Nome,
                                        const Char* Parametro) const {
  throw EExpected(Mensagem + u"|" + String(ClassName()) + u"." + Nome + u": " + Parametro + u" = " +
                  FloatToStrDot(Valor) + u" is not a finite number; no row holds one, nor is one searched for");
}

void TEntityDataModule::ExigeData(TDateTime Valor, const String& Mensagem, const Char* Nome,
                                  const Char* Parametro) const {
  if (!fDatas->Holds(Valor)) RecusaData(Valor, Mensagem, Nome, Parametro);
}

void TEntityDataModule::RecusaDataNoSetter(TDateTime Valor, const Char* Setter, const Char* Parametro) const {
  RecusaData(Valor, u"Valor inválido para o campo " + String(Setter + 3) + u".", Setter, Parametro);
}

void TEntityDataModule::RecusaData(TDateTime Valor, const String& Mensagem, const Char* Nome,
                                   const Char* Parametro) const {
  throw EExpected(Mensagem + u"|" + String(ClassName()) + u"." + Nome + u": " + Parametro + u" = " +
                  FloatToStrDot(Valor) + u" is no date the database holds (" + DateTimeRangeText(*fDatas) +
                  u"); no row holds one, nor is one searched for");
}

void TEntityDataModule::RecusaForaDaColunaNoSetter(double Valor, const Char* Setter, const Char* Parametro) const {
  throw EExpected(u"Valor inválido para o campo " + String(Setter + 3) + u".|" + String(ClassName()) + u"." + Setter +
                  u": " + Parametro + u" = " + FloatToStrDot(Valor) + u" is beyond what its column holds (" +
                  kAlcanceNumerico + u")");
}

void TEntityDataModule::VerificaOperacao(TOperacao Tipo, const Char* Nome) {
  using V = TVerificacaoDeEntrada;
  const TVerificacoesDeEntrada executa = VerificacoesDe(Tipo);
  if (executa(V::Mestre) && !PossuiMestre()) RecusaSemMestre(Nome);
  if (executa(V::TransacaoDeOutraFachada) && fFachada != nullptr)
    VerificaTransacaoDeOutraFachada(*fFachada, String(ClassName()) + u"." + (Nome != nullptr ? Nome : u"?"),
                                    fConexao);
  if (executa(V::PendentesDoRegistro)) {
    // The record its statement writes, as its master's Post would store it: every row of it.
    const TEntityDataModule& registro = Registro();
    registro.VerificaLinhasNaoGravadas(true);
    if (registro.AlteracoesPendentes()) RecusaPendentesDoRegistro(Nome);
  }
  if (executa(V::LinhasNaoGravadas))
    VerificaLinhasNaoGravadas(true);
  else if (executa(V::FilhosNaoGravados))
    VerificaLinhasNaoGravadas(false);
  if (executa(V::EmEdicao)) VerificaRegistroEmEdicao(Nome);
  if (executa(V::TextosDoRegistro)) VerificaTextosDoRegistro();
  if (executa(V::LeFilhosFechadosEOProprio))
    LeFilhosFechados(true);
  else if (executa(V::LeSoFilhosFechados))
    LeFilhosFechados(false);
  // Confirming the cache would take its changes for stored, closing it would drop them: the
  // master's Post would then leave them out, or a module alone lose them.
  if (executa(V::SemAlteracoes) && AlteracoesPendentes()) RecusaAlteracoesPendentes(Nome);
}

void TEntityDataModule::VerificaTextosDoRegistro() const {
  TNqQuery* query = fQueryPrincipal;
  if (query == nullptr || !query->Active()) return;
  if (query->State() != TDataSetState::dsInsert && query->State() != TDataSetState::dsEdit) return;
  const TNqServerConnection* conexao = query->Server();
  if (conexao == nullptr) return;
  for (int i = 0; i < query->FieldCount(); ++i) {
    const TNqField* campo = query->Fields()->GetField(i);
    if (campo->FieldKind() != TNqFieldKind::fkData) continue;
    const Variant valor = campo->Value();
    if (valor.Kind() == VarKind::String) conexao->CheckFieldText(valor.TextView(), campo->FieldName());
  }
}

void TEntityDataModule::VerificaRegistroEmEdicao(const Char* Nome) const {
  if (fQueryPrincipal == nullptr) return;
  const TDataSetState estado = fQueryPrincipal->Active() ? fQueryPrincipal->State() : TDataSetState::dsInactive;
  if (estado == TDataSetState::dsInsert || estado == TDataSetState::dsEdit || PostSemEdicaoNadaGrava) return;
  const String tabela = fQueryPrincipal->TableName();
  String detalhe = String(ClassName()) + u"." + (Nome != nullptr ? Nome : u"?") + u": the row of table " + tabela;
  if (estado == TDataSetState::dsInactive)
    detalhe += u" is not read (the module is closed)";
  else if (fQueryPrincipal->IsEmpty())
    detalhe += u" is not read (the module holds no record)";
  else
    detalhe += u" is in browse state";
  detalhe += u"; a Post stores the row of an Append or an Edit";
  if (AlteracoesPendentes())
    detalhe += u", and the changes pending in the child modules with it (Edit first)";
  throw EExpected(u"Não há registro em inclusão ou alteração para gravar.|" + detalhe);
}

TNqServerConnection* TEntityDataModule::Conexao() const {
  VerificaSessao();
  return fConexao;
}

bool TEntityDataModule::ConexaoPerdida() const { return fConexao != nullptr && !fConexao->Connected(); }

TQueryDoModulo* TEntityDataModule::DeclaraQueryPrincipal(StringView Tabela, StringView Chaves,
                                                         std::initializer_list<TCampoDeclarado> Campos) {
  const String nome = u"qry" + String(Tabela);
  TQueryDoModulo* query =
      DeclaraQuery(nome, u"select * from " + String(Tabela) + u"\r\n" + String(MarcadorWhereInicio) + u"\r\n" +
                             String(MarcadorWhereFim) + u"\r\n");
  query->SetTableName(String(Tabela));
  query->SetKeyFields(String(Chaves));
  for (const TCampoDeclarado& declarado : Campos) {
    TNqField* campo = FieldClass(declarado.Tipo)(this);
    campo->SetName(nome + String(declarado.Nome));
    campo->SetFieldName(String(declarado.Nome));
    if (declarado.Tipo == TNqFieldType::ftString) campo->SetSize(declarado.Tamanho);
    campo->SetDataSet(query);
    if (declarado.Coluna > declarado.Tamanho) fColunasMaiores.emplace_back(campo, declarado.Coluna);
  }
  fQueryPrincipal = query;
  return query;
}

TQueryDoModulo* TEntityDataModule::DeclaraQuery(StringView Nome, const String& SQL) {
  auto* query = new TQueryDoModulo(this);
  query->SetName(String(Nome));
  // Bound before the text is set, so the parameters are built from it.
  query->SetServer(fConexao);
  query->SQL()->SetText(SQL);
  query->BeforeUseServer = [this](TNqDataSet*) { VerificaSessao(); };
  const auto altera = [this](TNqDataSet*) { AcompanhaTransacao(); };
  query->BeforeInsert = altera;
  query->BeforeEdit = altera;
  query->BeforePost = altera;
  query->BeforeDelete = altera;
  query->AfterOpen = [this, query](TNqDataSet*) {
    if (query != fQueryPrincipal) return;
    fEsvaziada = false;
    LeuNaTransacao(query);
  };
  return query;
}

int TEntityDataModule::CaracteresDaColuna(const TNqField& Campo) const {
  for (const auto& [campo, caracteres] : fColunasMaiores)
    if (campo == &Campo) return caracteres;
  return Campo.Size();
}

TNqField* TEntityDataModule::Campo(StringView Coluna) const { return fQueryPrincipal->FieldByName(String(Coluna)); }

TNqField* TEntityDataModule::CampoEmEdicao(StringView Coluna) const {
  const TDataSetState estado = fQueryPrincipal->Active() ? fQueryPrincipal->State() : TDataSetState::dsInactive;
  if (estado != TDataSetState::dsInsert && estado != TDataSetState::dsEdit) [[unlikely]]
    RecusaCampoSemEdicao(Coluna, estado);
  return Campo(Coluna);
}

void TEntityDataModule::RecusaCampoSemEdicao(StringView Coluna, TDataSetState Estado) const {
  String detalhe = String(ClassName()) + u": the row of table " + fQueryPrincipal->TableName();
  if (Estado == TDataSetState::dsInactive)
    detalhe += u" is not read (the module is closed)";
  else if (fQueryPrincipal->IsEmpty())
    detalhe += u" is not read (the module holds no record)";
  else
    detalhe += u" is in browse state";
  throw EExpected(u"Não há registro em inclusão ou alteração para receber o campo " + String(Coluna) + u".|" +
                  detalhe + u"; a setter changes the row of an Append or an Edit (column " + String(Coluna) + u")");
}

String TEntityDataModule::LeTexto(StringView Coluna) const { return Campo(Coluna)->AsString(); }
void TEntityDataModule::GravaTexto(StringView Coluna, const String& Valor) { CampoEmEdicao(Coluna)->SetAsString(Valor); }
void TEntityDataModule::GravaCodigo(StringView Coluna, const String& Valor) {
  CampoEmEdicao(Coluna)->SetAsString(TrimTrailingSpaces(Valor));
}
void TEntityDataModule::GravaCodigoOuNulo(StringView Coluna, const String& Valor) {
  if (IsBlank(Valor))
    CampoEmEdicao(Coluna)->Clear();
  else
    CampoEmEdicao(Coluna)->SetAsString(Valor);
}
String TEntityDataModule::CodigoOuVazio(const String& Valor) { return IsBlank(Valor) ? String() : Valor; }
void TEntityDataModule::GravaTextoOuNulo(StringView Coluna, const String& Valor) {
  if (Valor.empty())
    CampoEmEdicao(Coluna)->Clear();
  else
    CampoEmEdicao(Coluna)->SetAsString(Valor);
}
std::int32_t TEntityDataModule::LeInteiro(StringView Coluna) const { return Campo(Coluna)->AsInteger(); }
void TEntityDataModule::GravaInteiro(StringView Coluna, std::int32_t Valor) {
  CampoEmEdicao(Coluna)->SetAsInteger(Valor);
}
double TEntityDataModule::LeReal(StringView Coluna) const { return Campo(Coluna)->AsFloat(); }
void TEntityDataModule::GravaReal(StringView Coluna, double Valor) { CampoEmEdicao(Coluna)->SetAsFloat(Valor); }

void TEntityDataModule::GravaTotal(StringView Coluna, double Total, const Char* CampoDoTotal, const Char* Nome,
                                   const Char* Origem) {
  const auto recusa = [&] {
    throw EExpected(u"Valor inválido para o campo " + String(CampoDoTotal) + u".|" + String(ClassName()) + u"." +
                    Nome + u": " + Origem + u" add up to " + FloatToStrDot(Total) + u", beyond what " +
                    String(Coluna) + u" holds (" + kAlcanceNumerico + u")");
  };
  if (!std::isfinite(Total)) recusa();
  try {
    Campo(Coluna)->SetAsFloat(Total);
  } catch (const EInvalidOp&) {
    recusa();
  }
}

TDateTime TEntityDataModule::LeData(StringView Coluna) const { return Campo(Coluna)->AsDateTime(); }

void TEntityDataModule::GravaData(StringView Coluna, TDateTime Valor) {
  TNqField* campo = CampoEmEdicao(Coluna);
  if (!fDatas->Holds(Valor)) [[unlikely]]
    RecusaDataNaColuna(Coluna, Valor);
  campo->SetAsDateTime(Valor);
}

void TEntityDataModule::RecusaDataNaColuna(StringView Coluna, TDateTime Valor) const {
  throw EExpected(u"Valor inválido para o campo " + String(Coluna) + u".|" + String(ClassName()) + u": " +
                  String(Coluna) + u" = " + FloatToStrDot(Valor) + u" is no date the database holds (" +
                  DateTimeRangeText(*fDatas) + u")");
}

std::int32_t TEntityDataModule::ProximoSequencial(std::initializer_list<TChavePai> Pai) {
  String sql = u"select max(SEQUENCIAL) from " + fQueryPrincipal->TableName();
  int parametro = 0;
  for (const TChavePai& chave : Pai) {
    sql += parametro == 0 ? u" where " : u" and ";
    sql += String(chave.Coluna) + u" = :P" + IntToStr(++parametro);
  }
  TNqQuery armazenados(nullptr);
  armazenados.SetServer(Conexao());
  armazenados.SQL()->SetText(sql);
  parametro = 0;
  for (const TChavePai& chave : Pai) {
    TNqParam* p = armazenados.ParamByName(u"P" + IntToStr(++parametro));
    if (chave.Valor.Kind() == VarKind::Int32 || chave.Valor.Kind() == VarKind::Int64)
      p->SetAsInteger(chave.Valor.ToInt32());
    else
      p->SetAsString(chave.Valor.ToString());
  }
  armazenados.Open();
  std::int32_t maior = armazenados.Fields()->GetField(0)->AsInteger();
  armazenados.Close();

  TNqQuery* query = fQueryPrincipal;
  if (!query->Active() || query->IsEmpty()) return maior + 1;
  const TBytes posicao = query->Bookmark();
  query->DisableControls();
  try {
    for (query->First(); !query->Eof(); query->Next()) {
      bool doPai = true;
      for (const TChavePai& chave : Pai)
        doPai = doPai && query->FieldByName(String(chave.Coluna))->AsString() == chave.Valor.ToString();
      if (doPai) maior = std::max(maior, query->FieldByName(u"SEQUENCIAL")->AsInteger());
    }
    query->SetBookmark(posicao);
  } catch (...) {
    query->EnableControls();
    throw;
  }
  query->EnableControls();
  return maior + 1;
}

String TEntityDataModule::EmpresaFinanceiro() const { return Financeiro().GetEmpresa(); }
String TEntityDataModule::EmpresaGlobal() { return GlobalEmpresa(); }
String TEntityDataModule::EmpresaDaSessao() { return EmpresaSessao(); }

bool TEntityDataModule::AbreComCondicao(TNqQuery* Query, const String& Condicao) {
  // A value holding NUL cannot go into a statement's text (the drivers refuse it): what was
  // looked up by it is not found.
  const String condicao = Condicao.find(u'\0') == String::npos ? CondicaoComparavel(*Query, Condicao) : u"1=0";
  PoeWhere(Query, condicao);
  try {
    Query->Open();
  } catch (...) {
    FalhouALeitura(Query);
    throw;
  }
  return !Query->Eof();
}

void TEntityDataModule::FalhouALeitura(TNqQuery* Query) noexcept {
  const auto* modulo = dynamic_cast<const TEntityDataModule*>(Query->Owner());
  if (modulo == nullptr || modulo->fQueryPrincipal != Query) return;
  for (TModuloDeLinhas* filho : modulo->fFilhos) filho->EsvaziaComFilhos();
}

void TEntityDataModule::LeMesmaCondicao(TNqQuery* Query) {
  const auto* modulo = dynamic_cast<const TEntityDataModule*>(Query->Owner());
  if (modulo != nullptr && modulo->fQueryPrincipal == Query && modulo->fEsvaziada && Query->Active()) {
    Query->EmptyRows();
    return;
  }
  Query->Close();
  Query->Open();
}

bool TEntityDataModule::AbreSemRegistros(TNqQuery* Query) {
  if (Query->Active()) return false;
  AbreComCondicao(Query, u"EMP_Codigo is null");
  return true;
}

String TEntityDataModule::CondicaoEmpresa(const String& Empresa) { return u"EMP_Codigo=" + StrToSQL(Empresa); }

void TEntityDataModule::Recupera(TNqQuery* Query, TRecuperacaoSalvar Recuperacao, TEntityDataModule* Modulo) {
  const bool novo = Modulo != nullptr && Modulo->fMestre == nullptr && Modulo->NovoEmCurso();
  Query->Cancel();
  // A change already posted into the cache would otherwise go with the next save.
  if (Recuperacao == TRecuperacaoSalvar::rsCancela) Query->CancelUpdates();
  if (Recuperacao == TRecuperacaoSalvar::rsReabre) {
    if (Query->ServerConnected()) {
      LeMesmaCondicao(Query);
    } else {
      // A connection that the server or the network dropped stays closed, for the host to see
      // (IsOpen) before anything connects again (closing the query would connect it): only the
      // cached changes go, as with a reopening.
      Query->CancelUpdates();
    }
  }
  // A new record given up leaves the one current before it, when the rows still hold it.
  if (novo) Modulo->VoltaAoAnterior();
  if (Modulo == nullptr) return;
  // Nothing of the save stays pending in the children; they follow the current record. Over a
  // dropped connection the rows of the record gone back to cannot be read: a module with children
  // holds no record then, never one without its rows (an edited record keeps the rows read over
  // it).
  Modulo->DescartaFilhos();
  if (Query->ServerConnected())
    Modulo->AbreFilhos();
  else if (novo && !Modulo->fFilhos.empty())
    Modulo->EsvaziaComFilhos();
}

void TEntityDataModule::DesisteRelendo() {
  const bool novo = NovoEmCurso();
  const std::vector<Variant> volta = novo ? fChaveAntesDoAcrescimo : ChaveLidaDoAtual();
  fQueryPrincipal->Cancel();
  LeMesmaCondicao(fQueryPrincipal);
  // The rows of the last condition need not hold that record (one saved through the module since
  // its Find is no part of them), and their first row is another one.
  if (volta.empty() || !fQueryPrincipal->Locate(fQueryPrincipal->KeyFields(), volta, TLocateOptions{})) {
    EsvaziaComFilhos();
    return;
  }
  AbreFilhos();
}

void TEntityDataModule::GravaComoUmaUnidade(const std::function<void()>& Passo) {
  ComoUmaUnidade(fQueryPrincipal, Passo);
}

String TEntityDataModule::CodigoParaFilho() { return LeTexto(u"CODIGO"); }

void TEntityDataModule::AcrescentaRegistro() {
  Intencao = u"I";
  if (!AbreSemRegistros(fQueryPrincipal)) {
    const bool novo = fMestre == nullptr && NovoEmCurso();
    DescartaAlteracoes();
    if (novo) VoltaAoAnterior();
  }
  // Its Cancel comes back to this record, also after a refused save read the rows again.
  fChaveAntesDoAcrescimo = fMestre == nullptr ? ChaveDoAtual() : std::vector<Variant>();
  fQueryPrincipal->Append();
  GravaTexto(u"EMP_CODIGO", EmpresaFinanceiro());
  // Whatever the children held (the record shown before, or saved before through this module)
  // would be listed, edited and saved as the new record's.
  AbreFilhos();
  AposAcrescentar();
}

void TEntityDataModule::EditaSelecionado() {
  Intencao = u"A";
  VerificaSelecionado(fQueryPrincipal);
  VerificaEdicao();
  fQueryPrincipal->Edit();
}

void TEntityDataModule::CancelaEdicao() {
  switch (IntencaoAoCancelar) {
    case TIntencaoAoCancelar::icMantem:
      break;
    case TIntencaoAoCancelar::icZero:
      Intencao = u"0";
      break;
    case TIntencaoAoCancelar::icLimpa:
      Intencao.clear();
      break;
  }
  if (fMestre != nullptr) {
    fQueryPrincipal->Cancel();
    return;
  }
  // A new record (being appended, or kept after a refused save) goes from the query; the one
  // current before it has rows of its own. An edited record stays, its children back to the rows
  // read over it.
  const bool novo = NovoEmCurso();
  DescartaAlteracoes();
  if (!novo) {
    LeFilhosFechados(false);
    return;
  }
  VoltaAoAnterior();
  AbreFilhos();
}

bool TEntityDataModule::NovoEmCurso() const {
  return fQueryPrincipal->Active() && (fQueryPrincipal->State() == TDataSetState::dsInsert ||
                                       fQueryPrincipal->UpdateStatus() == TUpdateStatus::usInserted);
}

std::vector<Variant> TEntityDataModule::ChaveDoAtual() const {
  std::vector<Variant> chave;
  if (fQueryPrincipal == nullptr || !fQueryPrincipal->Active() || fQueryPrincipal->IsEmpty()) return chave;
  std::vector<TNqField*> campos;
  fQueryPrincipal->GetFieldList(&campos, fQueryPrincipal->KeyFields());
  for (TNqField* campo : campos) chave.push_back(campo->Value());
  return chave;
}

std::vector<Variant> TEntityDataModule::ChaveLidaDoAtual() const {
  std::vector<Variant> chave;
  if (fQueryPrincipal == nullptr || !fQueryPrincipal->Active() || fQueryPrincipal->IsEmpty() ||
      fQueryPrincipal->UpdateStatus() == TUpdateStatus::usInserted)
    return chave;
  std::vector<TNqField*> campos;
  fQueryPrincipal->GetFieldList(&campos, fQueryPrincipal->KeyFields());
  for (TNqField* campo : campos) chave.push_back(campo->OldValue());
  return chave;
}

void TEntityDataModule::VoltaAoAnterior() {
  if (!fChaveAntesDoAcrescimo.empty() && fQueryPrincipal->Active())
    fQueryPrincipal->Locate(fQueryPrincipal->KeyFields(), fChaveAntesDoAcrescimo, TLocateOptions{});
}

void TEntityDataModule::GravaPorComando(const std::function<void()>& Comandos) {
  const TEscopoDeEscrita escopo(TRotinaDeEscrita::GravaPorComando);
  TNqQuery* query = fQueryPrincipal;
  const TNqQuery* lida = fMestre != nullptr ? fMestre->QueryPrincipal() : query;
  const std::vector<Variant> chave = ChaveDoAtual();
  const auto leDeNovo = [&] {
    if (!lida->Active()) return;
    if (fMestre != nullptr) {
      LeLinhasDoRegistroAtual();
    } else {
      LeMesmaCondicao(query);
    }
    if (!chave.empty() && query->Active() && !query->IsEmpty())
      query->Locate(query->KeyFields(), chave, TLocateOptions{});
    if (fMestre == nullptr) AbreFilhos();
  };
  // Rows not read again after the statements are no listing of what is stored: they are read at
  // the module's next call, as after any read that met a dropped connection. A child's query is
  // closed (its master's next Edit, Post or Cancel, or its own next move or Append, reads it:
  // LeFilhosFechados); any other module holds none until its next find.
  const auto paraLerDeNovo = [&]() noexcept {
    if (fMestre == nullptr) {
      EsvaziaComFilhos();
      return;
    }
    try {
      query->Close();
    } catch (...) {
      // Only the statement's handle can fail to go over a dropped connection: the rows go.
    }
    FalhouALeitura(query);
  };
  try {
    Comandos();
  } catch (...) {
    bool lidas = false;
    try {
      if (query->ServerConnected()) {
        leDeNovo();
        lidas = true;
      }
    } catch (...) {
      // The statements' own error is the one the caller must see.
    }
    if (!lidas) paraLerDeNovo();
    throw;
  }
  try {
    leDeNovo();
  } catch (...) {
    paraLerDeNovo();
    throw;
  }
}

void TEntityDataModule::DescartaAlteracoes() {
  // A closed query holds no changes.
  if (fQueryPrincipal != nullptr && fQueryPrincipal->Active()) {
    fQueryPrincipal->Cancel();
    fQueryPrincipal->CancelUpdates();
  }
  DescartaFilhos();
  DescartaPendente();
}

void TEntityDataModule::DescartaFilhos() {
  for (TModuloDeLinhas* filho : fFilhos) filho->DescartaAlteracoes();
}

void TEntityDataModule::AntesDaUnidade(TNqQuery* Query, TRecuperacaoSalvar Recuperacao,
                                       const std::function<void()>& Passo) {
  const TEscopoDeEscrita escopo(TRotinaDeEscrita::Salvamento);
  try {
    Passo();
  } catch (const Exception&) {
    if (!Query->ServerConnected()) {
      auto* modulo = dynamic_cast<TEntityDataModule*>(Query->Owner());
      if (modulo != nullptr && modulo->fQueryPrincipal != Query) modulo = nullptr;
      try {
        Recupera(Query, Recuperacao, modulo);
      } catch (const Exception&) {
        // The step's own error is the one the caller must see; the query stays as the failed
        // recovery left it.
      }
    }
    throw;
  }
}

std::unique_ptr<TNqQuery> TEntityDataModule::QueryNaConexao(const String& SQL) const {
  auto query = std::make_unique<TNqQuery>(nullptr);
  // Bound to the connection itself: every facade's carries the same name.
  query->SetServer(Conexao());
  query->SQL()->SetText(SQL);
  return query;
}

void TEntityDataModule::ExportaAposSalvar(const std::vector<Variant>& ValoresChave, const String& EST_Codigo,
                                          TOrigemLancamentoWeb Tipo) const {
  const TEscopoDeEscrita escopo(TRotinaDeEscrita::Salvamento);
  SendPostingsToAccounting(*fConexao, ValoresChave, EST_Codigo, Tipo);
}

void TEntityDataModule::GravaAuditoria(const String& Modulo, const String& Operacao, const String& Chave,
                                       const String& Texto, int NumeroSistema) const {
  TLinhaAuditoria linha;
  InsereAuditoria(EmpresaSessao(), UsuarioSessao(), Modulo, Operacao, Texto, Chave, String(SistemaAuditoria),
                  NumeroSistema, Conexao(), &linha);
  NotaAuditoria(linha);
}

void TEntityDataModule::GravaAuditoriaLight(const String& Modulo, const String& Operacao, const String& Chave,
                                            const String& Msg, const std::vector<String>& Fields,
                                            const std::vector<Variant>& Values) const {
  TLinhaAuditoria linha;
  TAuditoriaLight::GeraAuditoria(Modulo, Operacao, Chave, Msg, Fields, Values, &linha);
  NotaAuditoria(linha);
}

void TEntityDataModule::NotaAuditoria(const TLinhaAuditoria& Linha) const {
  const TEntityDataModule* registro = this;
  while (registro->fMestre != nullptr) registro = ComoModulo(registro->fMestre);
  TCodigoSorteado* sorteio = registro->fSorteio.get();
  if (sorteio == nullptr || sorteio->Codigo.empty() || Linha.Chave != sorteio->Codigo || !registro->NovoEmCurso() ||
      sorteio->Campo->AsString() != sorteio->Codigo)
    return;
  sorteio->Auditorias.push_back(Linha);
}

void TEntityDataModule::MoveAuditoriasDoCodigo() {
  TCodigoSorteado* sorteio = fSorteio.get();
  if (sorteio == nullptr || sorteio->Auditorias.empty() || !NovoEmCurso()) return;
  const String codigo = sorteio->Campo->AsString();
  std::unique_ptr<TNqQuery> move;
  for (const TLinhaAuditoria& linha : sorteio->Auditorias) {
    if (linha.Chave == codigo) continue;
    // The one row written so: a row of another record's, written with every one of these values
    // too, is the same row for any reader.
    if (!move)
      move = QueryNaConexao(
          u"update AUD set Chave = :Nova where SIS_Codigo = :SIS_Codigo and EMP_Codigo is not distinct from "
          u":EMP_Codigo and USU_Codigo is not distinct from :USU_Codigo and Maquina is not distinct from :Maquina "
          u"and Modulo is not distinct from :Modulo and Operacao is not distinct from :Operacao and DataHora = "
          u":DataHora and Chave = :Chave rows 1");
    const auto textoOuNulo = [&](const Char* nome, const String& valor) {
      TNqParam* parametro = move->ParamByName(nome);
      parametro->SetAsString(valor);
      if (valor.empty()) parametro->Clear();
    };
    move->ParamByName(u"Nova")->SetAsString(codigo);
    move->ParamByName(u"SIS_Codigo")->SetAsInteger(linha.Sistema);
    textoOuNulo(u"EMP_Codigo", linha.Empresa);
    move->ParamByName(u"USU_Codigo")->SetAsString(linha.Usuario);
    move->ParamByName(u"Maquina")->SetAsString(linha.Maquina);
    move->ParamByName(u"Modulo")->SetAsString(linha.Modulo);
    textoOuNulo(u"Operacao", linha.Operacao);
    move->ParamByName(u"DataHora")->SetAsDateTime(linha.DataHora);
    move->ParamByName(u"Chave")->SetAsString(linha.Chave);
    move->ExecSQL();
  }
}

namespace {

// TrocaCodigoDasLinhas for the child modules of Modulo, theirs in turn.
void TrocaCodigoNosFilhos(const TModuloDeLinhas& Modulo, const String& Velho, const String& Novo) {
  for (const TModuloDeLinhas* filho : Modulo.Filhos()) {
    TNqQuery* query = filho->QueryPrincipal();
    const std::vector<String> chaves = query != nullptr ? SplitByChar(query->KeyFields(), u';') : std::vector<String>();
    if (query != nullptr && query->Active() && !query->IsEmpty() && chaves.size() >= 2) {
      TNqField* coluna = query->FieldByName(chaves[1]);
      // Every row, whatever a filter shows.
      const bool filtrada = query->Filtered();
      if (filtrada) query->SetFiltered(false);
      const TBytes posicao = query->Bookmark();
      std::vector<TBytes> linhas;
      for (query->First(); !query->Eof(); query->Next())
        if (coluna->AsString() == Velho) linhas.push_back(query->Bookmark());
      // Set by position: a key changed may move its row in the query's order.
      for (const TBytes& linha : linhas) {
        query->SetBookmark(linha);
        query->Edit();
        coluna->SetAsString(Novo);
        query->Post();
      }
      query->SetBookmark(posicao);
      if (filtrada) query->SetFiltered(true);
    }
    TrocaCodigoNosFilhos(*filho, Velho, Novo);
  }
}

}  // namespace

void TEntityDataModule::TrocaCodigoDasLinhas(const String& Velho, const String& Novo) {
  TrocaCodigoNosFilhos(*this, Velho, Novo);
}

void TEntityDataModule::GeraCodigo(TNqField* Codigo, StringView Tabela, const String& Empresa, int TamanhoSequencia,
                                   int TamanhoResultado, bool UsaAnoMes, const String& AnoMes) {
  const String tabela(Tabela);
  SorteiaCodigo(Codigo, Tabela, Empresa, [=, this] {
    const std::unique_ptr<TNqQuery> temporaria = QueryNaConexao(String());
    String codigo;
    GeraSequencial(temporaria.get(), UsaAnoMes, AnoMes, u"K" + tabela + u"_Codigo", tabela, u"Codigo", u"Codigo",
                   UsaAnoMes ? String(u"EMP_Codigo;AnoMes") : String(u"EMP_Codigo"),
                   UsaAnoMes ? Empresa + u";" + AnoMes : Empresa, u"EMP_Codigo", Empresa, TamanhoResultado,
                   TamanhoSequencia, 12, String(), true, codigo);
    return codigo;
  });
}

// ---- the record's code

void TEntityDataModule::ConfereCodigo() noexcept {
  bool segura = false;
  try {
    const TCodigoSorteado* sorteio = fSorteio.get();
    segura = sorteio != nullptr && fQueryPrincipal != nullptr && NovoEmCurso() &&
             sorteio->Campo->AsString() == sorteio->Codigo;
  } catch (...) {
    // Reading the record's field cannot fail on an open query; a record that cannot be read
    // carries no code.
  }
  if (segura) return;
  LiberaCodigo(fDonoDoCodigo);
  fSeguraCodigo = false;
}

void TEntityDataModule::SorteiaEReserva(const TCodigoSorteado& Sorteio) {
  const TSerieDeCodigos serie(fConexao, Sorteio.Tabela, Sorteio.Empresa);
  // Another thread's draw takes the code between this draw and its hold only when the host's
  // threads draw at once: the next draw passes over it.
  constexpr int kSorteios = 100;
  for (int tentativa = 1; tentativa <= kSorteios; ++tentativa) {
    const String codigo = Sorteio.Sorteio();
    if (ReservaCodigo(fDonoDoCodigo, serie, codigo)) {
      fSeguraCodigo = true;
      try {
        Sorteio.Campo->SetAsString(codigo);
      } catch (...) {
        LiberaCodigo(fDonoDoCodigo);
        fSeguraCodigo = false;
        throw;
      }
      fSorteio->Codigo = codigo;
      return;
    }
    // The hold given before this draw has gone with the refusal.
    fSeguraCodigo = false;
  }
  throw EGeracaoSequenciais(u"Erro na geração do novo sequencial.|" + String(ClassName()) + u": " +
                            IntToStr(kSorteios) + u" draws in a row of table " + Sorteio.Tabela +
                            u" gave codes other modules of the process hold");
}

void TEntityDataModule::SorteiaCodigo(TNqField* Codigo, StringView Tabela, const String& Empresa,
                                      std::function<String()> Sorteio) {
  auto sorteio = std::make_unique<TCodigoSorteado>();
  sorteio->Campo = Codigo;
  sorteio->Tabela = String(Tabela);
  sorteio->Empresa = Empresa;
  sorteio->Sorteio = std::move(Sorteio);
  if (fSorteio != nullptr && fSorteio->Tabela == sorteio->Tabela && fSorteio->Campo == Codigo)
    sorteio->Guardado = std::move(fSorteio->Guardado);
  // A new record's first code: the rows noted for the one before are no part of it.
  std::unique_ptr<TCodigoSorteado> anterior = std::exchange(fSorteio, std::move(sorteio));
  try {
    SorteiaEReserva(*fSorteio);
  } catch (...) {
    if (anterior != nullptr && anterior->Guardado == nullptr) anterior->Guardado = std::move(fSorteio->Guardado);
    fSorteio = std::move(anterior);
    throw;
  }
}

void TEntityDataModule::RenovaCodigoTomado() {
  TCodigoSorteado* sorteio = fSorteio.get();
  if (sorteio == nullptr || sorteio->Codigo.empty() || !NovoEmCurso() || sorteio->Campo->AsString() != sorteio->Codigo)
    return;
  const String velho = sorteio->Codigo;
  if (sorteio->Guardado == nullptr)
    sorteio->Guardado = QueryNaConexao(u"select 1 from " + sorteio->Tabela + u" where EMP_Codigo = :EMP_Codigo and " +
                                       sorteio->Campo->FieldName() + u" = :Codigo");
  TNqQuery& guardado = *sorteio->Guardado;
  guardado.Close();
  guardado.ParamByName(u"EMP_Codigo")->SetAsString(sorteio->Empresa);
  guardado.ParamByName(u"Codigo")->SetAsString(velho);
  guardado.Open();
  const bool tomado = !guardado.Eof();
  guardado.Close();
  if (!tomado) return;
  SorteiaEReserva(*sorteio);
  TrocaCodigoDasLinhas(velho, sorteio->Codigo);
}

