#include "payables/VtTributosCPG.h"

#include "facade/VtModulos.h"
#include "facade/VtSituacaoLegislacao.h"
#include "framework/ui/NqMessageBox.h"
#include "payables/VtImpostosDatas.h"
#include "platform/DateTime.h"
#include "framework/system/NqException.h"
#include "platform/Exceptions.h"

namespace {

const String kNaoGerado = u"\rO tributo não será gerado.";

// The settings suffix of a tax letter ("" for an unknown letter).
String SufixoTributo(const String& Tributo) {
  if (Tributo == u"I") return u"ICMS";
  if (Tributo == u"N") return u"INSS";
  if (Tributo == u"P") return u"PIS";
  if (Tributo == u"R") return u"IRRF";
  if (Tributo == u"S") return u"ISS";
  return String();
}

bool Vazia(StringView Chave) { return ConfiguracaoEmpresaTexto(Chave).empty(); }

}  // namespace

String TDataModuleTributosCPG::DescricaoConfiguracao(const String& Chave) {
  struct Descricao {
    const char16_t* chave;
    const char16_t* texto;
  };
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

bool TDataModuleTributosCPG::VerificaConfiguracaoDatasICMS() {
  const bool preenchidas = !Vazia(u"PERIODICVENCIMICMS") && !Vazia(u"DIAVENCICMS");
  if (!preenchidas)
    ShowWarning(
        u"As informações referentes à data de vencimento do contas a pagar de tributos não foram cadastradas nas "
        u"configurações." +
        kNaoGerado);
  return preenchidas;
}

bool TDataModuleTributosCPG::NaoAgrupaTributos() {
  return ConfiguracaoEmpresaLigada(u"TRIBUTOSONLINE") && ConfiguracaoEmpresaLigada(u"NAOAGRCONTPAGTRIB");
}

bool TDataModuleTributosCPG::RateiaTributo(const String& Tributo) {
  const String sufixo = SufixoTributo(Tributo);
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

TDestinoTributo TDataModuleTributosCPG::ResolveDestino(const String& Tributo, const String& CRD_CODIGO,
                                                       const String& CRS_CODIGO, const String& EST_CODIGO,
                                                       const String& EST_CPG) {
  const String sufixo = SufixoTributo(Tributo);
  const auto configurada = [&](const String& prefixo, const String& daLinha) {
    const String valor = ConfiguracaoEmpresaTexto(prefixo + sufixo);
    return valor.empty() ? daLinha : valor;
  };
  TDestinoTributo destino;
  destino.CRD_CODIGO = configurada(u"CRD_", CRD_CODIGO);
  destino.CRS_CODIGO = configurada(u"CRS_", CRS_CODIGO);
  destino.EST_CODIGO = Tributo == u"S" ? EST_CODIGO : configurada(u"EST_", EST_CODIGO);
  if (ConfiguracaoEmpresaLigada(u"RETEMESTCPG")) destino.EST_CODIGO = EST_CPG;
  return destino;
}

TDateTime TDataModuleTributosCPG::EncontraVencimentoCPG(const String& Tributo, TDateTime Data) {
  TSituacaoLegislacao situacao;
  CarregaSituacaoLegislacao(situacao, Data);
  const TDateTime seguinte = IncMonth(DateOf(Data));
  int dia = 0;
  if (Tributo == u"N")
    dia = situacao.DiaVencINSS;
  else if (Tributo == u"S")
    dia = situacao.DiaPgtoISS;
  else
    throw EExpected(
        u"Tipo de tributo inválido na função EncontraVencimentoCPG. Utilizar somente INSS ou ISS.");
  if (dia == 0) dia = 1;
  return AjustaVencimentoTributo(AntecipaFimDeSemana(EncodeDate(YearOf(seguinte), MonthOf(seguinte), dia)));
}
