/*
 * Turns query rows into provisions and settlement data, and finds single values for the account
 * mapping. Rows reach the readers through a callback that copies columns by name into the
 * provision. For a receivable settlement the shared columns must be read first, because the
 * advance check and the search for its financial posting build their keys from the receivable
 * code, instalment, number and date stored then. Column names are assembled from the settlement
 * and instalment prefixes, while the key values travel as parameters; the first-value lookup
 * instead writes quoted values into its text.
 */
#include "accounting_export/VtConsultaDados.h"

#include "accounting_export/VtClassesExpXW.h"
#include "accounting_export/VtFiltroProvisoes.h"
#include "accounting_export/VtMapeamentoContabil.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "facade/VtModulos.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

// For SQL without parameters: the list handed on is empty.
void TConsultaDados::PercorreRegistros(const String& SQL, const std::function<void(TNqQuery& Registro)>& Registro) {
  PercorreConsulta(SQL, {}, Registro);
}

void TConsultaDados::PercorreRegistros(const String& SQL, const TParametrosConsulta& Parametros,
                                       const std::function<void(TNqQuery& Registro)>& Registro) {
  PercorreConsulta(SQL, Parametros, Registro);
}

String TConsultaDados::Texto(TNqQuery& Registro, const String& Campo) { return Registro.FieldByName(Campo)->AsString(); }

double TConsultaDados::Numero(TNqQuery& Registro, const String& Campo) { return Registro.FieldByName(Campo)->AsFloat(); }

// DataLancamento is not set here, so on a new provision it stays 0 and GetDataFormatada falls back
// to the DtEmissao read below. The select must supply every column named here.
void TConsultaDados::LeCamposProvisao(TNqQuery& Registro, TProvisao& Provisao) {
  Provisao.EST_Codigo = Texto(Registro, u"EST_Codigo");
  Provisao.Codigo = Texto(Registro, u"Codigo");
  Provisao.DtEmissao = Registro.FieldByName(u"DtEmissao")->AsDateTime();
  Provisao.Valor = Numero(Registro, u"Valor");
  Provisao.Documento = Texto(Registro, u"Documento");
  Provisao.ExpLanUnico = Registro.FieldByName(u"ExpLanUnico")->AsInteger();
  Provisao.OBS = Texto(Registro, u"OBS");
  Provisao.HIS_Codigo = Texto(Registro, u"HIS_Codigo");
}

void TConsultaDados::LeLANHist(const String& SQL, const TParametrosConsulta& Parametros, TLANHistBaixas& LANHist,
                               const String& CampoPai, const String& CampoVencimento,
                               const String& CampoSequencial, const String& CampoData) {
  // The row values are gathered in locals that start empty or zero, and LANHist is filled only
  // after the query has run. A search without rows therefore overwrites whatever LANHist held
  // before instead of leaving old data in it.
  bool lido = false;
  String codigo, conta, historicoCodigo, historico, crs, est, pai;
  std::int32_t vencimento = 0, sequencial = 0;
  TDateTime data = 0;
  PercorreConsulta(SQL, Parametros, [&](TNqQuery& q) {
    // The callback has no way to stop the iteration, so rows after the first are passed over here.
    if (lido) return;
    lido = true;
    codigo = Texto(q, u"Codigo");
    conta = Texto(q, u"CON_Codigo");
    historicoCodigo = Texto(q, u"HIS_Codigo");
    historico = Texto(q, u"Historico");
    crs = Texto(q, u"CRS_Codigo");
    est = Texto(q, u"EST_Codigo");
    pai = Texto(q, CampoPai);
    vencimento = q.FieldByName(CampoVencimento)->AsInteger();
    sequencial = q.FieldByName(CampoSequencial)->AsInteger();
    // Without a date column name the field is not looked up, and DataVenc ends as 0.
    if (!CampoData.empty()) data = q.FieldByName(CampoData)->AsDateTime();
  });
  LANHist.PopulaDados(codigo, conta, historicoCodigo, historico, crs, est);
  LANHist.Codigo_Pai = pai;
  LANHist.SequencialVenc = vencimento;
  LANHist.Sequencial = sequencial;
  LANHist.DataVenc = data;
}

// Venc is the column prefix of the instalment: with "VCR" the receivable comes from VCR_CRE_Codigo
// and the instalment from VCR_Sequencial. DtEmissao receives the settlement's own date, which the
// later searches use as part of its key.
void TConsultaDados::LeCamposBaixaCRE(TNqQuery& q, TProvisaoBaixasCRE& p, const String& Venc) {
  p.EST_Codigo = Texto(q, u"EstCRE");
  p.CRE_Codigo = Texto(q, Venc + u"_CRE_Codigo");
  p.Venc_Sequencial = q.FieldByName(Venc + u"_Sequencial")->AsInteger();
  p.DtEmissao = q.FieldByName(u"Data")->AsDateTime();
  p.Sequencial = q.FieldByName(u"Sequencial")->AsInteger();
  p.Valor = Numero(q, u"Valor");
  p.Titulo = Texto(q, u"Titulo");
  p.CLI_Codigo = Texto(q, u"CLI_CODIGO");
  p.CRS_Codigo = Texto(q, u"CRS_Codigo");
  if (IsBlank(p.CRS_Codigo)) p.CRS_Codigo = ConfiguracaoEmpresaTexto(u"CRS_PADRAO");
  p.Documento = Texto(q, u"Documento");
  p.CLI_Nome = Texto(q, u"CLI_Nome");
  p.HIS_Codigo = Texto(q, u"HIS_Codigo");
  p.CRD_Codigo = Texto(q, u"CRD_CODIGO");
  p.CRE_Valor = Numero(q, u"CRE_VALOR");
  p.ValorPIS = Numero(q, u"PIS");
  p.ValorCOFINS = Numero(q, u"COFINS");
  p.ValorCSLL = Numero(q, u"CSLL");
  p.ValorIRRF = Numero(q, u"IRRF");
  p.ValorISS = Numero(q, u"ISS");
  p.ValorINSS = Numero(q, u"INSS");
  p.ValorICMSSUBST = Numero(q, u"VALORICMSSUBST");
  p.ValorIPI = Numero(q, u"VALORIPI");
  p.OBS = Texto(q, u"CRE_OBS");
  // Any non-zero mark is reduced to 1 here, whereas LeCamposProvisao keeps the number as read.
  p.ExpLanUnico = q.FieldByName(u"EXPLANUNICO")->AsInteger() != 0 ? 1 : 0;
  p.ValorLancamento = p.Valor;
}

// Reads from the same row as LeCamposBaixaCRE but stays separate, since these columns are not
// among those that the settlement selects share.
void TConsultaDados::LeEncargosBaixaCRE(TNqQuery& q, TProvisaoBaixasCRE& p) {
  p.Desconto = Numero(q, u"Desconto");
  p.Juros = Numero(q, u"Juros");
  p.CRR_Desconto = Numero(q, u"CRR_Desconto");
  p.CRR_Juros = Numero(q, u"CRR_Juros");
  p.CRR_Multa = Numero(q, u"CRR_Multa");
  p.Renegociado = q.FieldByName(u"Renegociado")->AsInteger() != 0;
}

void TConsultaDados::VerificaAdiantamentoBaixaData(TProvisaoBaixasCRE& p, const String& Adiantamentos,
                                                   const String& Baixa, const String& Venc) {
  // With Baixa "BVC" and Venc "VCR" this gives BVC_VCR_Sequencial, used both as the counted column
  // and as a condition.
  const String vencimento = Baixa + u"_" + Venc + u"_Sequencial";
  // A count without grouping returns one row even when nothing matches, so the callback still runs
  // and sets ExisteAdiantamento to false on 0. Table and column names are joined into the text
  // because parameters can stand only for values.
  PercorreRegistros(u"select count(" + vencimento + u") as Quantidade from " + Adiantamentos +
                        u" where EMP_Codigo = :Empresa and CRE_Codigo = :Codigo and " + vencimento +
                        u" = :Vencimento and " + Baixa + u"_Sequencial = :Sequencial and " + Baixa +
                        u"_Data = :Data",
                    {{u"Empresa", EmpresaSessao()},
                     {u"Codigo", p.CRE_Codigo},
                     {u"Vencimento", IntToStr(p.Venc_Sequencial)},
                     {u"Sequencial", IntToStr(p.Sequencial)},
                     {u"Data", DataParametro(p.DtEmissao)}},
                    [&](TNqQuery& q) { p.ExisteAdiantamento = q.FieldByName(u"Quantidade")->AsInteger() > 0; });
}

void TConsultaDados::MapeiaBaixaData(const TFiltroProvisoes& Filtro, TProvisaoBaixasCRE& p, const String& Baixa,
                                     const String& Venc) {
  // Needs a provision already filled by LeCamposBaixaCRE; the codes, numbers and date bound below
  // come from it as well.
  TMapeamentoContabil::PopulaContasContabeisBaixasCRE(p);
  // Common start of the three settlement conditions: for "BVC" it is " and ORL.BVC_", completed
  // below to ORL.BVC_VCR_SEQUENCIAL, ORL.BVC_SEQUENCIAL and ORL.BVC_DATA when Venc is "VCR".
  const String orl = u" and ORL." + Baixa + u"_";
  LeLANHist(Filtro.GetSQLLancamentosBaixa(u"", u" and ORL.CRE_CODIGO = :Codigo" + orl + Venc +
                                                   u"_SEQUENCIAL = :Vencimento" + orl + u"SEQUENCIAL = :Sequencial" +
                                                   orl + u"DATA = :Data"),
            {{u"Codigo", p.CRE_Codigo},
             {u"Vencimento", IntToStr(p.Venc_Sequencial)},
             {u"Sequencial", IntToStr(p.Sequencial)},
             {u"Data", DataParametro(p.DtEmissao)}},
            p.LANHist, u"CRE_Codigo", Baixa + u"_" + Venc + u"_Sequencial", Baixa + u"_Sequencial", Baixa + u"_Data");
}

namespace {

// Names enter the SQL as bare text and cannot be quoted like values, so anything that is not an
// identifier is refused before the statement is built.
void CheckIdentifier(const String& name) {
  if (!IsIdentifierText(name)) throw Exception(u"BuscaPrimeiroValor: nome inválido \"" + name + u"\"");
}

String Join(const std::vector<String>& items, StringView separator) {
  String text;
  for (const String& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

}  // namespace

void BuscaPrimeiroValor(const String& Tabela, const std::vector<String>& CamposChave, String& Resultado,
                        const std::vector<String>& CamposResultado, const std::vector<String>& ValoresChave) {
  CheckIdentifier(Tabela);
  for (const String& campo : CamposChave) CheckIdentifier(campo);
  for (const String& campo : CamposResultado) CheckIdentifier(campo);
  // The loop below walks both key lists with one index, so they must be equally long. An empty key
  // list would leave WHERE without a condition, and an empty result list would leave nothing to
  // select.
  if (CamposChave.empty() || CamposChave.size() != ValoresChave.size() || CamposResultado.empty())
    throw Exception(u"BuscaPrimeiroValor: listas de campos e valores incompatíveis");

  std::vector<String> condicoes;
  for (std::size_t i = 0; i < CamposChave.size(); ++i)
    condicoes.push_back(u"(" + CamposChave[i] + u" = " + StrToSQL(ValoresChave[i]) + u")");

  String sql = u"SELECT @RESULTNqFieldS@\rFROM @TABLENAME@\rWHERE @FIELDSVALUES@";
  sql = StringReplace(sql, u"@RESULTNqFieldS@", Join(CamposResultado, u", "), rfReplaceAll);
  sql = StringReplace(sql, u"@TABLENAME@", Tabela, rfReplaceAll);
  // The conditions go in last because they carry the key values: a value that happens to contain
  // "@TABLENAME@" is then not expanded by an earlier replacement.
  sql = StringReplace(sql, u"@FIELDSVALUES@", Join(condicoes, u" AND "), rfReplaceAll);

  IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(sql);
  query->Open();
  // Resultado is overwritten on each pass until a value is not blank, so the order of
  // CamposResultado is the order of preference. With two columns reading "" and "12" the result is
  // "12"; with "7" and "12" the loop stops at "7".
  for (const String& campo : CamposResultado) {
    Resultado = query->FieldByName(campo)->AsString();
    if (!IsBlank(Resultado)) break;
  }
}
