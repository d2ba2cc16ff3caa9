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
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/ui/NqMessageBox.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

struct TOrigem {
  bool TLancamentosAGerar::*Flag;  // nullptr: nothing generated
  const char16_t* Nome;
  const char16_t* Tabela;
  std::vector<const char16_t*> Chaves;
};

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

String TDespachoContabilWeb::MontaFiltro(TOrigemLancamentoWeb TipoLancamento,
                                         const std::vector<Variant>& aValoresChave) {
  const TArrayDeCamposChave campos = GetCamposChave(TipoLancamento);
  String filtro;
  // Walks the columns; a missing value reads as Empty and so is refused like any other type.
  for (std::size_t i = 0; i < campos.size(); ++i) {
    const Variant valor = i < aValoresChave.size() ? aValoresChave[i] : Variant();
    String literal;
    switch (VarType(valor)) {
      case VarKind::String: literal = StrToSQL(valor.ToString()); break;
      case VarKind::Int32: literal = IntToStr(valor.ToInt32()); break;
      case VarKind::Date: literal = DateToSQL(valor.ToDate()); break;
      default: throw EExpected(u"Tipo inválido na função TDespachoContabilWeb.MontaFiltro");
    }
    filtro += campos[i] + u"=" + literal + u" and ";
  }
  return filtro.substr(0, filtro.size() >= 5 ? filtro.size() - 5 : 0);
}

std::vector<std::pair<String, String>> TDespachoContabilWeb::ColunasVinculo(const TLancamento& Lancamento,
                                                                            const String& EMP_Contabil) {
  const TDadosMapeamentoWeb& m = Lancamento.DadosMapeamento;
  const String data = DateToSQL(TConversorDeDados::ConverteDataToDateTime(Lancamento.DtFatoContabil));
  const std::pair<String, String> empresa{u"EMP_CODIGO", StrToSQL(EmpresaSessao())};
  const std::pair<String, String> codigo{u"CODIGO", StrToSQL(m.Codigo)};
  const std::pair<String, String> pai{u"CODIGO_PAI", StrToSQL(m.Codigo_Pai)};
  const std::pair<String, String> seqQP{u"SEQUENCIAL_QP", IntToStr(m.Sequencial_QP)};
  const std::pair<String, String> seqVenc{u"SEQ_VENC", IntToStr(m.Sequencial_Venc)};
  std::vector<std::pair<String, String>> colunas;
  switch (Lancamento.Origem) {
    case tolTCF: colunas = {empresa, seqQP, {u"DATA_QP", data}}; break;
    case tolDAF:
    case tolDAC: colunas = {empresa, codigo, pai}; break;
    case tolBVP: colunas = {empresa, pai, {u"DATA_VENC", DateToSQL(m.Data_Venc)}, seqVenc, seqQP}; break;
    case tolBVD: colunas = {empresa, pai, seqVenc, seqQP}; break;
    case tolBVC:
    case tolBVH: colunas = {empresa, pai, seqVenc, {u"DATA_BAIXA", data}, seqQP}; break;
    default: colunas = {empresa, codigo}; break;
  }
  colunas.push_back({u"DATALANCAMENTO", data});
  colunas.push_back({u"SEQUENCIAL", IntToStr(m.Sequencial_XW)});
  colunas.push_back({u"EMPCONTABIL", StrToSQL(EMP_Contabil)});
  return colunas;
}

void TDespachoContabilWeb::PreparaOrigem(TGeradorDeLancamentos& Gerador, TOrigemLancamentoWeb Tipo,
                                         String& NomeOrigem) {
  const TOrigem& origem = Origem(Tipo);
  if (origem.Flag != nullptr) Gerador.LancamentosAGerar().*origem.Flag = true;
  NomeOrigem = origem.Nome;
}

void TDespachoContabilWeb::PreencheFiltro(TGeradorDeLancamentos& Gerador, TOrigemLancamentoWeb Tipo,
                                          const std::vector<Variant>& v) {
  TFiltroProvisoes& f = Gerador.Filtro();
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

void TDespachoContabilWeb::EnviarLancamentoParaContabilidade(const std::vector<Variant>& aValoresChave,
                                                             TOrigemLancamentoWeb aTipoLancamento,
                                                             const String& EST_Codigo, bool CriarExcecao) {
  String nomeOrigem = GetNomeOrigem(aTipoLancamento);
  try {
    if (!ExportacaoLigada()) return;
    const TConexoesXW conexoes;  // the calls of this send share their connections to the service
    auto gerador = std::make_unique<TGeradorDeLancamentos>(tpEnvioWebService);
    PreparaOrigem(*gerador, aTipoLancamento, nomeOrigem);
    ExcluirLancamentoDaContabilidade(aValoresChave, aTipoLancamento, EST_Codigo);
    PreencheFiltro(*gerador, aTipoLancamento, aValoresChave);
    gerador->GeraLancamentos();
    TListaLancamentos& lancamentos = gerador->Lancamentos();
    for (int i = 0; i < lancamentos.Count(); ++i) {
      TLancamento& lancamento = *lancamentos.Items(i);
      lancamento.SeqLanData = u"0";
      EnviaLancamentoWebService(lancamento, EST_Codigo);
    }
  } catch (const Exception& e) {
    const String mensagem = u"Ocorreu um erro ao enviar o lançamento para o WebService do Brumel Contábil, \r\n"
                            u"Tente editar o(a) " +
                            nomeOrigem + u" novamente. |" + e.Message();
    if (CriarExcecao) throw EExpected(mensagem);
    ShowWarning(mensagem);
  }
}

void TDespachoContabilWeb::ExcluirLancamentoDaContabilidade(const std::vector<Variant>& aValoresChave,
                                                            TOrigemLancamentoWeb aTipoLancamento,
                                                            const String& EST_Codigo) {
  if (!ExportacaoLigada()) return;
  const TConexoesXW conexoes;
  const String tabela = GetNomeTabela(aTipoLancamento);
  const String filtro = MontaFiltro(aTipoLancamento, aValoresChave);
  IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(u" select DATALANCAMENTO, \r\n        SEQUENCIAL,     \r\n        EMPCONTABIL     \r\n"
                                     u"   from " +
                                     tabela + u"\r\n" + u"  where " + filtro);
  query->Open();
  for (query->First(); !query->Eof(); query->Next())
    ExcluiLancamentoWebService(query->FieldByName(u"SEQUENCIAL")->AsInteger(), EST_Codigo,
                               query->FieldByName(u"EMPCONTABIL")->AsString(),
                               query->FieldByName(u"DATALANCAMENTO")->AsDateTime());
  query->Close();
  query->SQL()->SetText(u"delete from " + tabela + u" where " + filtro);
  query->ExecSQL();
}

void RegistraDespachoContabilWeb() {
  TFacadeServices services;
  services.AccountingExport.Send = &TDespachoContabilWeb::EnviarLancamentoParaContabilidade;
  services.AccountingExport.Remove = &TDespachoContabilWeb::ExcluirLancamentoDaContabilidade;
  RegisterFacadeServices(services);
}
