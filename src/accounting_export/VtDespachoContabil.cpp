/*
 * Drives the export of one record's postings to the accounting service and keeps the link tables
 * in step with it. A table of origins supplies the generator flag, display name, link table and
 * key columns, and the other methods look them up by origin. A send turns on one flag, removes the
 * earlier postings, copies the key values into the generator's filter, generates, and sends the
 * results one by one. A removal reads the link rows, deletes each posting from the service and
 * only then deletes the rows. Key values travel by position, so their order must match the
 * origin's key columns.
 */
#include "accounting_export/VtDespachoContabil.h"

#include <memory>

#include "accounting_export/IWSXW.h"
#include "accounting_export/VtCargaContabilExpXW.h"
#include "accounting_export/VtWebServiceXW.h"
#include "facade/VtAccountingExport.h"
#include "facade/VtFactories.h"
#include "facade/VtModulos.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqException.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/ui/NqMessageBox.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

// Describes one origin. Flag is a pointer to member, so PreparaOrigem can switch on the right
// field of the generator's options without a switch over the origins. The order of Chaves is a
// contract: callers pass key values in that order, and PreencheFiltro reads them by the same
// positions.
struct TOrigem {
  bool TLancamentosAGerar::*Flag;  // nullptr: nothing generated
  const char16_t* Nome;
  const char16_t* Tabela;
  std::vector<const char16_t*> Chaves;
};

// The enum value is used directly as the array index, with no range check, so the entries must
// stay in the order of TOrigemLancamentoWeb. A new origin needs its entry at the matching place,
// or the ones after it would get another origin's table and keys. The last two entries have no
// flag and no table.
const TOrigem& Origem(TOrigemLancamentoWeb tipo) {
  static const TOrigem kOrigens[] = {
      {&TLancamentosAGerar::GeraCRE, u"Contas a Receber", u"LCT_CRE", {u"EMP_CODIGO", u"CODIGO"}},
      {&TLancamentosAGerar::GeraCPG, u"Contas a Pagar", u"LCT_CPG", {u"EMP_CODIGO", u"CODIGO"}},
      {&TLancamentosAGerar::GeraLAN, u"Lançamento", u"LCT_LAN", {u"EMP_CODIGO", u"CODIGO"}},
      {&TLancamentosAGerar::GeraTCF, u"Transferência entre Contas Financeiras", u"LCT_TCF",
       {u"EMP_CODIGO", u"DATA_QP", u"SEQUENCIAL_QP"}},
      {&TLancamentosAGerar::GeraAFR, u"Adiantamento a Fornecedor", u"LCT_AFR", {u"EMP_CODIGO", u"CODIGO"}},
      {&TLancamentosAGerar::GeraDAF, u"Devolução de Adiantamento a Fornecedor", u"LCT_DAF",
       {u"EMP_CODIGO", u"CODIGO", u"CODIGO_PAI"}},
      {&TLancamentosAGerar::GeraACL, u"Adiantamento a Cliente", u"LCT_ACL", {u"EMP_CODIGO", u"CODIGO"}},
      {&TLancamentosAGerar::GeraDAC, u"Devolução de Adiantamento a Cliente", u"LCT_DAC",
       {u"EMP_CODIGO", u"CODIGO", u"CODIGO_PAI"}},
      {&TLancamentosAGerar::GeraBVP, u"Baixa de Vencimentos a Pagar", u"LCT_BVP",
       {u"EMP_CODIGO", u"CODIGO_PAI", u"DATA_VENC", u"SEQ_VENC", u"SEQUENCIAL_QP"}},
      {&TLancamentosAGerar::GeraBVD, u"Baixa de Vencimentos a Receber Diversos", u"LCT_BVD",
       {u"EMP_CODIGO", u"CODIGO_PAI", u"SEQ_VENC", u"SEQUENCIAL_QP"}},
      {&TLancamentosAGerar::GeraBVC, u"Baixa de Vencimentos a Receber de Cartões", u"LCT_BVC",
       {u"EMP_CODIGO", u"CODIGO_PAI", u"SEQ_VENC", u"DATA_BAIXA", u"SEQUENCIAL_QP"}},
      {&TLancamentosAGerar::GeraBVH, u"Baixa de Vencimentos a Receber de Cheques", u"LCT_BVH",
       {u"EMP_CODIGO", u"CODIGO_PAI", u"SEQ_VENC", u"DATA_BAIXA", u"SEQUENCIAL_QP"}},
      {nullptr, u"", u"", {u"EMP_CODIGO", u"CODIGO"}},
      {nullptr, u"", u"", {u"EMP_CODIGO", u"CODIGO"}},
  };
  return kOrigens[static_cast<int>(tipo)];
}

bool ExportacaoLigada() { return ConfiguracaoEmpresaLigada(u"ENVIARLANWSCONTABIL"); }

// Outside a caller's transaction, the statements of one send or removal share one transaction
// on the dispatch's connection, committed when it ends whatever happened: the service keeps what it
// was sent or what it deleted before a failure, and so do the link rows, as when each statement
// committed by itself. Inside the caller's transaction it does nothing.
class TTransacaoDoDespacho {
 public:
  explicit TTransacaoDoDespacho(TNqServerConnection& Conexao) : fConexao(&Conexao) {
    // With the caller's transaction open, fAberta stays false and both Encerra and the destructor
    // do nothing. The same test covers nesting: when a send calls the removal, the removal's own
    // object finds the send's transaction open and leaves the commit to it.
    if (!fConexao->Connected() || fConexao->InTransaction()) return;
    fConexao->StartTransaction();
    fAberta = true;
  }
  TTransacaoDoDespacho(const TTransacaoDoDespacho&) = delete;
  TTransacaoDoDespacho& operator=(const TTransacaoDoDespacho&) = delete;
  // After a failure: what was done is kept all the same.
  ~TTransacaoDoDespacho() {
    if (!fAberta) return;
    // The destructor may run while another exception is unwinding the stack, and a second one
    // escaping from here would end the process, so both attempts swallow their errors.
    try {
      fConexao->Commit();
    } catch (...) {
      // The failure that ended the dispatch is the one reported; the connection ends the
      // transaction it could not commit.
      try {
        fConexao->Rollback();
      } catch (...) {
        // Nothing more can be done for a connection that refuses both.
      }
    }
  }
  // Commits; a failing commit raises as the connection's.
  void Encerra() {
    if (!fAberta) return;
    // Cleared before the commit, so that if Commit raises, the destructor does not try to commit a
    // second time.
    fAberta = false;
    fConexao->Commit();
  }

 private:
  TNqServerConnection* fConexao;
  bool fAberta = false;
};

String Texto(const Variant& v) { return v.ToString(); }

}  // namespace

String TDespachoContabilWeb::GetNomeTabela(TOrigemLancamentoWeb TipoLancamento) {
  return Origem(TipoLancamento).Tabela;
}

String TDespachoContabilWeb::GetNomeOrigem(TOrigemLancamentoWeb TipoLancamento) {
  return Origem(TipoLancamento).Nome;
}

TArrayDeCamposChave TDespachoContabilWeb::GetCamposChave(TOrigemLancamentoWeb TipoLancamento) {
  const auto& chaves = Origem(TipoLancamento).Chaves;
  return TArrayDeCamposChave(chaves.begin(), chaves.end());
}

// Pairs column i with value i and checks the type of each. Too few values raise, as a missing one
// counts as Empty; values beyond the last key column are ignored. For tolDAF the values are
// company, code and parent code, in that order.
std::vector<std::pair<String, Variant>> TDespachoContabilWeb::ValoresFiltro(TOrigemLancamentoWeb TipoLancamento,
                                                                           const std::vector<Variant>& aValoresChave) {
  const TArrayDeCamposChave campos = GetCamposChave(TipoLancamento);
  std::vector<std::pair<String, Variant>> valores;
  // Walks the columns; a missing value reads as Empty and so is refused like any other type.
  for (std::size_t i = 0; i < campos.size(); ++i) {
    // The index test comes first because the caller's vector may be shorter than the column list.
    const Variant valor = i < aValoresChave.size() ? aValoresChave[i] : Variant();
    switch (VarType(valor)) {
      case VarKind::String: valores.emplace_back(campos[i], Variant(valor.ToString())); break;
      case VarKind::Int32: valores.emplace_back(campos[i], Variant(valor.ToInt32())); break;
      // A date literal names the day.
      case VarKind::Date: valores.emplace_back(campos[i], Variant::FromDate(DateOf(valor.ToDate()))); break;
      default: throw EExpected(u"Tipo inválido na função TDespachoContabilWeb.MontaFiltro");
    }
  }
  return valores;
}

// Writes the values into the text as literals, whereas the removal below binds them as parameters.
// An integer 3 for SEQUENCIAL_QP comes out as SEQUENCIAL_QP=3, and texts and dates go through
// their SQL literal functions.
String TDespachoContabilWeb::MontaFiltro(TOrigemLancamentoWeb TipoLancamento,
                                         const std::vector<Variant>& aValoresChave) {
  String filtro;
  for (const auto& [campo, valor] : ValoresFiltro(TipoLancamento, aValoresChave)) {
    const String literal = VarType(valor) == VarKind::String ? StrToSQL(valor.ToString())
                           : VarType(valor) == VarKind::Int32 ? IntToStr(valor.ToInt32())
                                                              : DateToSQL(valor.ToDate());
    filtro += (filtro.empty() ? u"" : u" and ") + campo + u"=" + literal;
  }
  return filtro;
}

// Builds the row that a later removal must find again, so the columns chosen in each case have to
// be the same set as that origin's Chaves. Their order may differ, as it does for tolTCF, because
// each value is paired with its column name. The company is the session's, not one taken from the
// posting.
std::vector<std::pair<String, Variant>> TDespachoContabilWeb::ColunasVinculo(const TLancamento& Lancamento,
                                                                             const String& EMP_Contabil) {
  const TDadosMapeamentoWeb& m = Lancamento.DadosMapeamento;
  // The posting's accounting date, "20240315" for example, serves as DATALANCAMENTO and also as
  // the key date DATA_QP or DATA_BAIXA. A removal finds the row only when the key date it is given
  // falls on this same day. tolBVP differs: its key date is the due date from the mapping data.
  const Variant data =
      Variant::FromDate(DateOf(TConversorDeDados::ConverteDataToDateTime(Lancamento.DtFatoContabil)));
  const std::pair<String, Variant> empresa{u"EMP_CODIGO", Variant(EmpresaSessao())};
  const std::pair<String, Variant> codigo{u"CODIGO", Variant(m.Codigo)};
  const std::pair<String, Variant> pai{u"CODIGO_PAI", Variant(m.Codigo_Pai)};
  const std::pair<String, Variant> seqQP{u"SEQUENCIAL_QP", Variant(m.Sequencial_QP)};
  const std::pair<String, Variant> seqVenc{u"SEQ_VENC", Variant(m.Sequencial_Venc)};
  std::vector<std::pair<String, Variant>> colunas;
  switch (Lancamento.Origem) {
    case tolTCF: colunas = {empresa, seqQP, {u"DATA_QP", data}}; break;
    case tolDAF:
    case tolDAC: colunas = {empresa, codigo, pai}; break;
    case tolBVP: colunas = {empresa, pai, {u"DATA_VENC", Variant::FromDate(DateOf(m.Data_Venc))}, seqVenc, seqQP}; break;
    case tolBVD: colunas = {empresa, pai, seqVenc, seqQP}; break;
    case tolBVC:
    case tolBVH: colunas = {empresa, pai, seqVenc, {u"DATA_BAIXA", data}, seqQP}; break;
    default: colunas = {empresa, codigo}; break;
  }
  // The next three columns are the ones the removal reads back to name the posting to the service,
  // so Sequencial_XW must already hold its number when this is called.
  colunas.push_back({u"DATALANCAMENTO", data});
  colunas.push_back({u"SEQUENCIAL", Variant(m.Sequencial_XW)});
  colunas.push_back({u"EMPCONTABIL", Variant(EMP_Contabil)});
  return colunas;
}

// Turns every value into text for binding. The default branch takes the value's own text, which
// suits the strings that ValoresFiltro and ColunasVinculo produce besides integers and dates.
TParametrosConsulta ParametrosDasColunas(const std::vector<std::pair<String, Variant>>& Colunas) {
  TParametrosConsulta parametros;
  for (const auto& [coluna, valor] : Colunas) {
    switch (VarType(valor)) {
      case VarKind::Int32: parametros.emplace_back(coluna, IntToStr(valor.ToInt32())); break;
      case VarKind::Date: parametros.emplace_back(coluna, DataParametro(valor.ToDate())); break;
      default: parametros.emplace_back(coluna, valor.ToString()); break;
    }
  }
  return parametros;
}

void TDespachoContabilWeb::PreparaOrigem(TGeradorDeLancamentos& Gerador, TOrigemLancamentoWeb Tipo,
                                         String& NomeOrigem) {
  const TOrigem& origem = Origem(Tipo);
  // Flags are only turned on here, never off, so a generator reused for a second origin would
  // produce both. The send avoids this by creating a new generator each time.
  if (origem.Flag != nullptr) Gerador.LancamentosAGerar().*origem.Flag = true;
  NomeOrigem = origem.Nome;
}

// The positions below mirror the key columns in kOrigens and must change together with them. For
// tolBVC, the values are company, parent code, due-date sequence, settlement date and settlement
// sequence, so the date is v[3]; for tolTCF it is v[1].
void TDespachoContabilWeb::PreencheFiltro(TGeradorDeLancamentos& Gerador, TOrigemLancamentoWeb Tipo,
                                          const std::vector<Variant>& v) {
  TFiltroProvisoes& f = Gerador.Filtro();
  // A missing position reads as Empty instead of running past the vector. In a send this does not
  // arise, since the removal that runs first has already refused a short list.
  auto valor = [&v](std::size_t i) { return i < v.size() ? v[i] : Variant(); };
  f.EMP_Codigo = Texto(valor(0));
  switch (Tipo) {
    case tolTCF:
      f.Data = valor(1).ToDate();
      f.Sequencial = valor(2).ToInt32();
      break;
    case tolDAF:
    case tolDAC:
      f.Codigo = Texto(valor(1));
      f.Codigo_Pai = Texto(valor(2));
      break;
    case tolBVP:
      f.Codigo_Pai = Texto(valor(1));
      f.DataVencimento = valor(2).ToDate();
      f.Sequencial_Vencimento = valor(3).ToInt32();
      f.Sequencial = valor(4).ToInt32();
      break;
    case tolBVD:
      f.Codigo_Pai = Texto(valor(1));
      f.Sequencial_Vencimento = valor(2).ToInt32();
      f.Sequencial = valor(3).ToInt32();
      break;
    case tolBVC:
    case tolBVH:
      f.Codigo_Pai = Texto(valor(1));
      f.Sequencial_Vencimento = valor(2).ToInt32();
      f.Data = valor(3).ToDate();
      f.Sequencial = valor(4).ToInt32();
      break;
    default: f.Codigo = Texto(valor(1)); break;
  }
}

// Everything that can fail sits inside the try, the reading of the company setting included, so
// the caller sees one form of error. The name is fetched before the try because the handler needs
// it in its message.
void TDespachoContabilWeb::EnviarLancamentoParaContabilidade(TNqServerConnection& Conexao,
                                                             const std::vector<Variant>& aValoresChave,
                                                             TOrigemLancamentoWeb aTipoLancamento,
                                                             const String& EST_Codigo, bool CriarExcecao) {
  String nomeOrigem = GetNomeOrigem(aTipoLancamento);
  try {
    if (!ExportacaoLigada()) return;
    // Declared before the scopes so that it is destroyed after them: when a failure unwinds this
    // block, the query, company and connection scopes end first and the commit comes last.
    TTransacaoDoDespacho transacao(Conexao);
    const TEscopoConsultas consultas(Conexao);
    const TEscopoEmpresasContabeis empresas;
    const TConexoesXW conexoes;  // the calls of this send share their connections to the service
    auto gerador = std::make_unique<TGeradorDeLancamentos>(tpEnvioWebService);
    PreparaOrigem(*gerador, aTipoLancamento, nomeOrigem);
    // Must come before the sending loop, which would otherwise have its new link rows deleted with
    // the old ones. It also means that if generation fails afterwards, the earlier postings are
    // already gone from the service and the record has none there until it is sent again.
    ExcluirLancamentoDaContabilidade(Conexao, aValoresChave, aTipoLancamento, EST_Codigo);
    PreencheFiltro(*gerador, aTipoLancamento, aValoresChave);
    gerador->GeraLancamentos();
    TListaLancamentos& lancamentos = gerador->Lancamentos();
    for (int i = 0; i < lancamentos.Count(); ++i) {
      TLancamento& lancamento = *lancamentos.Items(i);
      lancamento.SeqLanData = u"0";
      EnviaLancamentoWebService(lancamento, EST_Codigo);
    }
    // Commits while still inside the try, so a failing commit is reported like any other failure
    // of the send.
    transacao.Encerra();
  } catch (const Exception& e) {
    // By now the objects of the try block are destroyed, so a transaction opened by this send has
    // already ended and is not held open while the warning box waits for the user.
    const String mensagem = u"Ocorreu um erro ao enviar o lançamento para o WebService do Brumel Contábil, \r\n"
                            u"Tente editar o(a) " +
                            nomeOrigem + u" novamente. |" + e.Message();
    if (CriarExcecao) throw EExpected(mensagem);
    ShowWarning(mensagem);
  }
}

void TDespachoContabilWeb::ExcluirLancamentoDaContabilidade(TNqServerConnection& Conexao,
                                                            const std::vector<Variant>& aValoresChave,
                                                            TOrigemLancamentoWeb aTipoLancamento,
                                                            const String& EST_Codigo) {
  if (!ExportacaoLigada()) return;
  const TConexoesXW conexoes;
  const String tabela = GetNomeTabela(aTipoLancamento);
  // The keys are checked before the transaction starts and before the service is called, so a bad
  // key changes nothing.
  const std::vector<std::pair<String, Variant>> chaves = ValoresFiltro(aTipoLancamento, aValoresChave);
  String filtro;
  // Each placeholder is named after its column, as in "EMP_CODIGO=:EMP_CODIGO and CODIGO=:CODIGO".
  // The text depends only on the origin, and ParametrosDasColunas uses the same names for the
  // values.
  for (const auto& chave : chaves) filtro += (filtro.empty() ? u"" : u" and ") + chave.first + u"=:" + chave.first;
  const TParametrosConsulta parametros = ParametrosDasColunas(chaves);
  TTransacaoDoDespacho transacao(Conexao);
  const TEscopoConsultas consultas(Conexao);
  const TEscopoEmpresasContabeis empresas;
  // The rows are the only record here of what the service holds, so they are deleted after the
  // whole loop. If the service refuses the second of three postings, the exception skips the
  // delete below and all three rows remain, the first one's included.
  PercorreConsulta(u" select DATALANCAMENTO, \r\n        SEQUENCIAL,     \r\n        EMPCONTABIL     \r\n   from " +
                       tabela + u"\r\n" + u"  where " + filtro,
                   parametros, [&](TNqQuery& vinculo) {
                     ExcluiLancamentoWebService(vinculo.FieldByName(u"SEQUENCIAL")->AsInteger(), EST_Codigo,
                                                vinculo.FieldByName(u"EMPCONTABIL")->AsString(),
                                                vinculo.FieldByName(u"DATALANCAMENTO")->AsDateTime());
                   });
  ExecutaComando(u"delete from " + tabela + u" where " + filtro, parametros);
  transacao.Encerra();
}

// Fills in the send and remove hooks only. The entity modules reach the export through these
// pointers, so the signatures of both methods must match the facade's.
void RegistraDespachoContabilWeb() {
  TFacadeServices services;
  services.AccountingExport.Send = &TDespachoContabilWeb::EnviarLancamentoParaContabilidade;
  services.AccountingExport.Remove = &TDespachoContabilWeb::ExcluirLancamentoDaContabilidade;
  RegisterFacadeServices(services);
}
