/*
 * Supplies the settings checks, lookups and small writes that the tax runs of
 * TDataModuleTributosCPG build on. The tax letter is turned into a suffix, and the suffix into
 * setting keys such as CRD_ISS, which decide whether a tax can be generated, where its amounts go
 * and whether they are apportioned. Lookups and deletions inside the class are bound to the
 * session's company, while the tributos_cpg helpers that touch a given payable take the company as
 * a parameter. Due dates use the run's cached legislation and holiday data when present and read
 * them directly otherwise.
 */
#include "payables/VtTributosCPG.h"

#include "facade/VtAccountingExport.h"
#include "facade/VtConversoes.h"
#include "facade/VtModulos.h"
#include "facade/VtSituacaoLegislacao.h"
#include "framework/ui/NqMessageBox.h"
#include "payables/VtImpostosDatas.h"
#include "payables/VtTributosCPGComum.h"
#include "platform/DateTime.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "platform/Exceptions.h"

namespace {

// Starts with a line break because it is appended to the text of a warning.
const String kNaoGerado = u"\rO tributo não será gerado.";

bool Vazia(StringView Chave) { return ConfiguracaoEmpresaTexto(Chave).empty(); }

// Column Campo of the first row of Sql, run with EMP_Codigo = the session's company and
// Codigo; "" without a row.
String TextoDaEmpresa(const String& Sql, const String& Codigo, const String& Campo) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(Sql);
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaSessao());
  query->ParamByName(u"Codigo")->SetAsString(Codigo);
  query->Open();
  return query->Eof() ? String() : query->FieldByName(Campo)->AsString();
}

// Sql must contain both :EMP_Codigo and :Codigo, as both are bound without a test; the company
// condition is what confines a write to the session's company.
void ExecutaNaEmpresa(const String& Sql, const String& Codigo) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(Sql);
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaSessao());
  query->ParamByName(u"Codigo")->SetAsString(Codigo);
  query->ExecSQL();
}

// The left join keeps the payable's row when no supplier matches, so its document can still be
// read while the name comes back blank.
const String kFornecedorOrigem =
    u"select CPG.Documento, FRN.Nome as FRN_Nome from CPG left join FRN on CPG.EMP_Codigo = FRN.EMP_Codigo and "
    u"CPG.FRN_Codigo = FRN.Codigo where CPG.EMP_Codigo = :EMP_Codigo and CPG.Codigo = :Codigo";

}  // namespace

String TDataModuleTributosCPG::DescricaoConfiguracao(const String& Chave) {
  struct Descricao {
    const char16_t* chave;
    const char16_t* texto;
  };
  // Keys outside this table, such as EST_ICMS, are shown in warnings as the raw key, so a newly
  // checked setting needs a row here to get a readable label.
  static const Descricao kDescricoes[] = {
      {u"EST_IRRF", u"Estabelecimento do IRRF"},
      {u"FRN_IRRF", u"Fornecedor do IRRF"},
      {u"TDC_IRRF", u"Tipo de Documento do IRRF"},
      {u"CRD_IRRF", u"Despesa do IRRF"},
      {u"CRS_IRRF", u"Centro de Resultado do IRRF"},
      {u"FRN_ISS", u"Fornecedor do ISS"},
      {u"TDC_ISS", u"Tipo de Documento do ISS"},
      {u"CRD_ISS", u"Despesa do ISS"},
      {u"CRS_ISS", u"Centro de Resultado do ISS"},
      {u"EST_INSS", u"Estabelecimento do INSS"},
      {u"FRN_INSS", u"Fornecedor do INSS"},
      {u"TDC_INSS", u"Tipo de Documento do INSS"},
      {u"CRD_INSS", u"Despesa do INSS"},
      {u"CRS_INSS", u"Centro de Resultado do INSS"},
      {u"EST_PIS", u"Estabelecimento do PIS/COFINS/CSLL"},
      {u"FRN_PIS", u"Fornecedor do PIS/COFINS/CSLL"},
      {u"TDC_PIS", u"Tipo de Documento do PIS/COFINS/CSLL"},
      {u"CRD_PIS", u"Despesa do PIS/COFINS/CSLL"},
      {u"CRS_PIS", u"Centro de Resultado do PIS/COFINS/CSLL"},
      {u"FRN_ICMS", u"Fornecedor do ICMS"},
      {u"TDC_ICMS", u"Tipo de Documento do ICMS"},
  };
  for (const Descricao& d : kDescricoes)
    if (Chave == d.chave) return d.texto;
  return Chave;
}

// Goes through the whole list instead of stopping at the first empty setting, so that one warning
// can name everything still to be filled in. Descricoes is cleared first, so text left by an
// earlier check does not leak in.
bool TDataModuleTributosCPG::ConfiguracoesPreenchidas(const std::vector<String>& Chaves, String& Descricoes) {
  Descricoes.clear();
  bool preenchidas = true;
  for (const String& chave : Chaves) {
    if (!Vazia(chave)) continue;
    preenchidas = false;
    if (!Descricoes.empty()) Descricoes += u", ";
    Descricoes += DescricaoConfiguracao(chave);
  }
  return preenchidas;
}

// Supplier and document type are required because nothing replaces them here; an empty CRD_, CRS_
// or EST_ setting is not checked, since AplicaRegraDestino falls back to the source row. With both
// ISS settings empty the warning begins "Fornecedor do ISS, Tipo de Documento do ISS".
bool TDataModuleTributosCPG::VerificaConfiguracao(const String& Sufixo) {
  String descricoes;
  const bool preenchidas = ConfiguracoesPreenchidas({u"FRN_" + Sufixo, u"TDC_" + Sufixo}, descricoes);
  if (!preenchidas) ShowWarning(descricoes + u" não foram cadastradas nas configurações." + kNaoGerado);
  return preenchidas;
}

bool TDataModuleTributosCPG::VerificaConfiguracaoIRRF() { return VerificaConfiguracao(u"IRRF"); }
bool TDataModuleTributosCPG::VerificaConfiguracaoISS() { return VerificaConfiguracao(u"ISS"); }
bool TDataModuleTributosCPG::VerificaConfiguracaoINSS() { return VerificaConfiguracao(u"INSS"); }
bool TDataModuleTributosCPG::VerificaConfiguracaoPIS() { return VerificaConfiguracao(u"PIS"); }
bool TDataModuleTributosCPG::VerificaConfiguracaoICMS() { return VerificaConfiguracao(u"ICMS"); }

// Goes before VencimentoICMS, whose StrToInt raises on an empty PERIODICVENCIMICMS. It tests for
// filled settings and not for valid numbers, so a text such as "abc" passes here and still raises
// there.
bool TDataModuleTributosCPG::VerificaConfiguracaoDatasICMS() {
  const bool preenchidas = !Vazia(u"PERIODICVENCIMICMS") && !Vazia(u"DIAVENCICMS");
  if (!preenchidas)
    ShowWarning(
        u"As informações referentes à data de vencimento do contas a pagar de tributos não foram cadastradas nas "
        u"configurações." +
        kNaoGerado);
  return preenchidas;
}

// Both settings must be on; NAOAGRCONTPAGTRIB by itself leaves the taxes grouped.
bool TDataModuleTributosCPG::NaoAgrupaTributos() {
  return ConfiguracaoEmpresaLigada(u"TRIBUTOSONLINE") && ConfiguracaoEmpresaLigada(u"NAOAGRCONTPAGTRIB");
}

// One empty setting of the two is enough: class or centre then comes from the source rows and can
// differ between amounts of the same payable, which a single header value could not hold.
bool TDataModuleTributosCPG::RateiaTributo(const String& Tributo) {
  const String sufixo = tributos_cpg::SufixoTributo(Tributo);
  // Stops an unknown letter from testing the bare keys "CRD_" and "CRS_", which would otherwise
  // decide the answer.
  if (sufixo.empty()) return false;
  return Vazia(u"CRD_" + sufixo) || Vazia(u"CRS_" + sufixo);
}

String TDataModuleTributosCPG::HistoricoTributo(const String& Tributo) {
  if (Tributo == u"I") return ConfiguracaoEmpresaTexto(u"HISTICMSCPG");
  if (Tributo == u"N") return ConfiguracaoEmpresaTexto(u"HISTINSSCPG");
  if (Tributo == u"P") return ConfiguracaoEmpresaTexto(u"HISTPISCOFINSCSLLCPG");
  if (Tributo == u"R") return ConfiguracaoEmpresaTexto(u"HISTIRRFCPG");
  if (Tributo == u"S") return ConfiguracaoEmpresaTexto(u"HISTISSCPG");
  return String();
}

// Reads the settings again on each call. Code that handles many rows can call RegraDestino once
// and pass its result to AplicaRegraDestino for each row.
TDestinoTributo TDataModuleTributosCPG::ResolveDestino(const String& Tributo, const String& CRD_CODIGO,
                                                       const String& CRS_CODIGO, const String& EST_CODIGO,
                                                       const String& EST_CPG) {
  return tributos_cpg::AplicaRegraDestino(tributos_cpg::RegraDestino(Tributo), CRD_CODIGO, CRS_CODIGO, EST_CODIGO,
                                          EST_CPG);
}

TDateTime TDataModuleTributosCPG::EncontraVencimentoCPG(const String& Tributo, TDateTime Data) {
  TSituacaoLegislacao situacao;
  // Inside a run the legislation rows come from the run's own object; outside one, each call loads
  // the row for Data.
  if (fLegislacao)
    fLegislacao->Situacao(situacao, Data);
  else
    CarregaSituacaoLegislacao(situacao, Data);
  // Serves for its year and month; the day comes from the legislation row, so an origin on 31
  // January still lands in February.
  const TDateTime seguinte = IncMonth(DateOf(Data));
  int dia = 0;
  if (Tributo == u"N")
    dia = situacao.DiaVencINSS;
  else if (Tributo == u"S")
    dia = situacao.DiaPgtoISS;
  else
    throw EExpected(
        u"Tipo de tributo inválido na função EncontraVencimentoCPG. Utilizar somente INSS ou ISS.");
  // EncodeDate refuses day 0, so an unfilled day becomes the 1st.
  if (dia == 0) dia = 1;
  // With day 20, an origin date of 10 March 2024 gives 20 April, a Saturday, which moves back to
  // Friday 19 April before the holiday step.
  const TDateTime vencimento = AntecipaFimDeSemana(EncodeDate(YearOf(seguinte), MonthOf(seguinte), dia));
  return fAjuste ? fAjuste->Ajusta(vencimento) : AjustaVencimentoTributo(vencimento);
}

// Callers must give Nome a value beforehand if the letter may be unknown. "P" yields "PIS"
// although that payable covers COFINS and CSLL too.
void TDataModuleTributosCPG::NomeTributo(const String& Tributo, String& Nome) {
  if (Tributo == u"I")
    Nome = u"ICMS";
  else if (Tributo == u"N")
    Nome = u"INSS";
  else if (Tributo == u"P")
    Nome = u"PIS";
  else if (Tributo == u"R")
    Nome = u"IRRF";
  else if (Tributo == u"S")
    Nome = u"ISS";
}

String TDataModuleTributosCPG::ObsContaPagarOrigem(const String& CPG_Codigo) {
  return TextoDaEmpresa(u"select CPG.OBS from CPG where CPG.EMP_Codigo = :EMP_Codigo and CPG.Codigo = :Codigo",
                        CPG_Codigo, u"OBS");
}

String TDataModuleTributosCPG::DocumentoContaPagarOrigem(const String& CPG_Codigo) {
  return TextoDaEmpresa(
      u"select CPG.Documento from CPG where CPG.EMP_Codigo = :EMP_Codigo and CPG.Codigo = :Codigo", CPG_Codigo,
      u"Documento");
}

// The label is added even when the payable or its supplier is not found, so the result is not
// empty in that case.
String TDataModuleTributosCPG::FornecedorContaPagarOrigem(const String& CPG_Codigo) {
  return u"Fornecedor: " + TextoDaEmpresa(kFornecedorOrigem, CPG_Codigo, u"FRN_Nome");
}

// Runs the query itself because TextoDaEmpresa returns a single column and two are needed from the
// same row. Both labels stay in the text, with blanks after them, when the payable does not exist.
String TDataModuleTributosCPG::GetDocNomeFRNCPGOrigem(const String& CPG_Codigo) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(kFornecedorOrigem);
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaSessao());
  query->ParamByName(u"Codigo")->SetAsString(CPG_Codigo);
  query->Open();
  String documento, nome;
  if (!query->Eof()) {
    documento = query->FieldByName(u"Documento")->AsString();
    nome = query->FieldByName(u"FRN_Nome")->AsString();
  }
  return u"Documento Origem:" + documento + u"\r\nFornecedor: " + nome;
}

String TDataModuleTributosCPG::NomeFornecedor(const String& Codigo) {
  return TextoDaEmpresa(u"select Nome from FRN where EMP_Codigo = :EMP_Codigo and Codigo = :Codigo", Codigo,
                        u"Nome");
}

String TDataModuleTributosCPG::NomeEstabelecimento(const String& Codigo) {
  return TextoDaEmpresa(u"select Nome from EST where EMP_Codigo = :EMP_Codigo and Codigo = :Codigo", Codigo,
                        u"Nome");
}

String TDataModuleTributosCPG::NomeDespesa(const String& Codigo) {
  return TextoDaEmpresa(u"select Nome from CRD where EMP_Codigo = :EMP_Codigo and Codigo = :Codigo", Codigo,
                        u"Nome");
}

void TDataModuleTributosCPG::LocalizaContaPagarTributo(const String& EST, const String& Origem,
                                                       const String& Tributo, TDateTime Vencimento,
                                                       bool& ExisteBaixa, String& Codigo) {
  // The subselect counts the settlements of this very instalment that are not cancelled, so an
  // instalment whose settlements were all cancelled counts as open. The condition on CPG.OrigemCPG
  // also drops instalments without a CPG row, despite the left join.
  String sql =
      u"select CPG.Codigo as CPG_Codigo, (select count(BVP.Valor) from BVP where BVP.EMP_Codigo = VCP.EMP_Codigo "
      u"and BVP.VCP_CPG_Codigo = VCP.CPG_Codigo and BVP.VCP_Data = VCP.Data and BVP.VCP_Sequencial = "
      u"VCP.Sequencial and BVP.DtCancel is null) as ExisteBaixa from VCP left join CPG on VCP.EMP_Codigo = "
      u"CPG.EMP_Codigo and VCP.CPG_Codigo = CPG.Codigo where VCP.EMP_Codigo = :EMP_Codigo and VCP.Data = "
      u":Vencimento and CPG.OrigemCPG = :OrigemCPG and VCP.DtCancel is null";
  if (!EST.empty()) sql += u" and CPG.EST_Codigo = :EST_Codigo";
  // Uses exists and not a join, so a payable with several links to the same origin does not repeat
  // its row.
  if (!Origem.empty())
    sql += u" and exists (select VIC.CPG_Imposto from VIC where VIC.EMP_Codigo = CPG.EMP_Codigo and "
           u"VIC.CPG_Imposto = CPG.Codigo and VIC.CPG_Origem = :CPG_Origem)";
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(sql);
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaSessao());
  // The instalment date is compared for equality, so any time of day is cut off first.
  query->ParamByName(u"Vencimento")->SetAsDateTime(DateOf(Vencimento));
  query->ParamByName(u"OrigemCPG")->SetAsString(Tributo);
  // These tests must stay the same as those that extended the statement, so that each optional
  // parameter is bound exactly when the text contains it.
  if (!EST.empty()) query->ParamByName(u"EST_Codigo")->SetAsString(EST);
  if (!Origem.empty()) query->ParamByName(u"CPG_Origem")->SetAsString(Origem);
  query->Open();
  // The code is returned for a settled payable too, so the caller has to look at ExisteBaixa
  // before replacing it.
  Codigo = query->Eof() ? String() : query->FieldByName(u"CPG_Codigo")->AsString();
  ExisteBaixa = !query->Eof() && query->FieldByName(u"ExisteBaixa")->AsInteger() > 0;
}

// Dependent rows go before the CPG row they point to. Settlements are not checked here, so the
// caller must have ruled them out, and the three deletions stand or fall together only inside the
// caller's transaction.
void TDataModuleTributosCPG::ExcluiContaPagarTributo(const String& Codigo) {
  ExecutaNaEmpresa(u"delete from DCP where EMP_Codigo = :EMP_Codigo and CPG_Codigo = :Codigo", Codigo);
  ExecutaNaEmpresa(u"delete from VCP where EMP_Codigo = :EMP_Codigo and CPG_Codigo = :Codigo", Codigo);
  ExecutaNaEmpresa(u"delete from CPG where EMP_Codigo = :EMP_Codigo and Codigo = :Codigo", Codigo);
}

// For payables whose class and centre live in their DCP lines; values left in the header would
// name one class for an amount spread over several.
void TDataModuleTributosCPG::LimpaClassificacaoContaPagar(const String& Codigo) {
  ExecutaNaEmpresa(
      u"update CPG set CRD_Codigo = null, CRS_Codigo = null where EMP_Codigo = :EMP_Codigo and Codigo = :Codigo",
      Codigo);
}

namespace tributos_cpg {

// The suffix is part of setting keys as well as a name, so changing one changes which settings are
// read. RateiaTributo relies on the empty answer to recognise an unknown letter.
String SufixoTributo(const String& Tributo) {
  if (Tributo == u"I") return u"ICMS";
  if (Tributo == u"N") return u"INSS";
  if (Tributo == u"P") return u"PIS";
  if (Tributo == u"R") return u"IRRF";
  if (Tributo == u"S") return u"ISS";
  return String();
}

// Takes the settings as they are at the call; a rule kept for a whole run does not see later
// changes.
TRegraDestino RegraDestino(const String& Tributo) {
  const String sufixo = SufixoTributo(Tributo);
  TRegraDestino regra;
  regra.CRD = ConfiguracaoEmpresaTexto(u"CRD_" + sufixo);
  regra.CRS = ConfiguracaoEmpresaTexto(u"CRS_" + sufixo);
  // ISS is skipped, so its EST stays empty and the source row's establishment is used unless
  // RETEMESTCPG is on.
  if (Tributo != u"S") regra.EST = ConfiguracaoEmpresaTexto(u"EST_" + sufixo);
  regra.RetemEstCPG = ConfiguracaoEmpresaLigada(u"RETEMESTCPG");
  return regra;
}

// Works purely on its arguments, with no query or setting read, so it can be applied row by row at
// little cost.
TDestinoTributo AplicaRegraDestino(const TRegraDestino& Regra, const String& CRD_CODIGO, const String& CRS_CODIGO,
                                   const String& EST_CODIGO, const String& EST_CPG) {
  TDestinoTributo destino;
  destino.CRD_CODIGO = Regra.CRD.empty() ? CRD_CODIGO : Regra.CRD;
  destino.CRS_CODIGO = Regra.CRS.empty() ? CRS_CODIGO : Regra.CRS;
  // With a setting of "02", a row value of "01" and an origin payable in "03", the flag gives
  // "03", no flag gives "02", and no flag with an empty setting gives "01". With the flag on, an
  // empty EST_CPG is taken as it is.
  destino.EST_CODIGO = Regra.RetemEstCPG ? EST_CPG : (Regra.EST.empty() ? EST_CODIGO : Regra.EST);
  return destino;
}

// Takes the company from the caller, unlike TextoDaEmpresa, which binds the session's. An empty
// result can mean either that the payable does not exist or that it has no establishment.
String EstabelecimentoContaPagar(const String& Empresa, const String& Codigo) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query =
      holder->NewQuery(u"select CPG.EST_Codigo from CPG where CPG.EMP_Codigo = :EMP_Codigo and CPG.Codigo = :Codigo");
  query->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  query->ParamByName(u"Codigo")->SetAsString(Codigo);
  query->Open();
  return query->Eof() ? String() : query->FieldByName(u"EST_Codigo")->AsString();
}

// An error derived from Exception is turned into text and not passed on, so a caller working
// through several payables can go on with the next one. Falhas is appended to and not cleared, so
// the caller starts it empty and shows it once at the end.
void RemoveDaContabilidade(TNqServerConnection& Conexao, const String& Empresa, const String& Codigo, const String& EST,
                           String& Falhas) {
  try {
    RemovePostingsFromAccounting(Conexao, {Variant(Empresa), Variant(Codigo)}, EST, tolCPG);
  } catch (const Exception& e) {
    // Each entry names its payable and ends with a separator, which keeps several failures apart
    // in one warning.
    Falhas += u"Não foi possível excluir o Contas a Pagar \"" + Codigo +
              u"\" da contabilidade através do WebService." + e.Message() + LinhaSeparadora();
  }
}

}  // namespace tributos_cpg
