/*
 * Reads single values and small row sets from the registry tables with bound parameters. The name,
 * unit and bank lookups hand a statement and its parameters to PrimeiroValor, which opens a query
 * of its own for each call. NaturezaDaClasse instead runs on a query the caller keeps between
 * calls, and CarregaServicosReajuste copies its rows into a dataset the caller supplies.
 */
#include "facade/VtConsultas.h"

#include <utility>

#include "facade/VtConversoes.h"
#include "facade/VtModulos.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"

namespace {

// The first column of the first row of sql run with the text parameters; "" without a row.
String PrimeiroValor(const String& sql, std::initializer_list<std::pair<StringView, String>> parametros) {
  // The query is a raw pointer obtained from the holder, so the holder is a named local that lives
  // until the value has been read.
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(sql);
  for (const auto& [nome, valor] : parametros) query->ParamByName(String(nome))->SetAsString(valor);
  query->Open();
  // An empty result is answered here, before any field is read without a current row.
  if (query->Eof()) return String();
  return query->Fields()->GetField(0)->AsString();
}

}  // namespace

String NaturezaDaClasse(TNqQuery& Consulta, const String& Empresa, const String& Codigo) {
  try {
    // The query is reused, so it is closed before new values are bound; this also covers an
    // earlier call that ended in an exception with the query still open.
    Consulta.Close();
    Consulta.ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
    Consulta.ParamByName(u"Codigo")->SetAsString(Codigo);
    Consulta.Open();
    // The text is copied into a local first, because the row is gone once the query is closed.
    const String natureza = Consulta.FieldByName(u"NATUREZA")->AsString();
    Consulta.Close();
    return natureza;
  } catch (const EExpected&) {
    // A code the database refuses to look up (one its character set cannot hold) names no stored
    // class: no nature.
    return String();
  }
}

bool ExportarObservacao() { return ConfiguracaoEmpresaLigada(u"EXPORTAROBS"); }

String NomeServico(const String& Empresa, const String& Servico) {
  // The column comes back by position, so the wanted one must stay first in the select list. The
  // company is part of the filter, so an equal code in another company does not match.
  return PrimeiroValor(u"select SER.Nome from SER  where SER.EMP_Codigo = :EMP_Codigo and SER.Codigo = :Codigo",
                       {{u"EMP_Codigo", Empresa}, {u"Codigo", Servico}});
}

String NomeProduto(const String& Empresa, const String& Produto) {
  return PrimeiroValor(u"select PRO.Nome from PRO  where PRO.EMP_Codigo = :EMP_Codigo and PRO.Codigo = :Codigo",
                       {{u"EMP_Codigo", Empresa}, {u"Codigo", Produto}});
}

String UnidadeProduto(const String& Empresa, const String& Produto) {
  return PrimeiroValor(u"select PRO.Unidade from PRO  where PRO.EMP_Codigo = :EMP_Codigo and PRO.Codigo = :Codigo",
                       {{u"EMP_Codigo", Empresa}, {u"Codigo", Produto}});
}

String CodigoBancoPorNumero(const String& Empresa, const String& Numero) {
  // There is no order by: if several banks of the company share the number, the row the database
  // delivers first decides.
  return PrimeiroValor(u"select BAN.CODIGO \rfrom BAN \rwhere BAN.EMP_CODIGO =:EMP_CODIGO and BAN.NUMERO =:BAN_NUMERO",
                       {{u"EMP_CODIGO", Empresa}, {u"BAN_NUMERO", Numero}});
}

String NumeroBancoPorCodigo(const String& Empresa, const String& Codigo) {
  return PrimeiroValor(u"select BAN.NUMERO \rfrom BAN \rwhere BAN.EMP_CODIGO =:EMP_CODIGO AND BAN.CODIGO =:BAN_CODIGO",
                       {{u"EMP_CODIGO", Empresa}, {u"BAN_CODIGO", Codigo}});
}

void CarregaDadosBancariosFRN(const String& Empresa, const String& Fornecedor, TRegDadosFRN& Dados) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(u"select * from FRN where EMP_Codigo = :EMP_Codigo  and Codigo = :Codigo");
  query->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  query->ParamByName(u"Codigo")->SetAsString(Fornecedor);
  query->Open();
  // Leaves before the first assignment, so a record reused for several suppliers still holds the
  // previous supplier's data after a miss.
  if (query->Eof()) return;
  const auto texto = [query](const Char* campo) { return query->FieldByName(campo)->AsString(); };
  Dados.EMP_Codigo = texto(u"EMP_Codigo");
  Dados.Codigo = texto(u"Codigo");
  Dados.BAN_Codigo = texto(u"BAN_Codigo");
  Dados.Agencia = texto(u"Agencia");
  Dados.DvAg = texto(u"DVag");
  Dados.CC = texto(u"CC");
  Dados.DvConta = texto(u"DvConta");
}

void CarregaServicosReajuste(const String& Empresa, TNqDataSet* Destino, TDateTime DataInicial, TDateTime DataFinal) {
  // Destino is reopened before the query runs, so it is open for the caller even when no service
  // qualifies.
  Destino->Close();
  Destino->Open();

  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // The left joins keep a service whose IND or SER row is missing. The period test sits in the
  // subselect on AQI, which has its own company parameter; that is why Empresa is bound twice
  // below.
  TNqQuery* query = holder->NewQuery(
      u"select distinct ind.nome as ind_nome, scl.cli_codigo, scl.ind_codigo, aqi1.percentual, SCL.SER_Codigo,\r\n"
      u"  aqi1.AnoMesReajusteAnterior, ser.nome as ser_nome, scl.Sequencial\r\n"
      u"from SCL\r\n"
      u"left join IND on IND.EMP_Codigo = SCL.EMP_Codigo and IND.Codigo = SCL.ind_codigo\r\n"
      u"left join AQI aqi1 on aqi1.EMP_Codigo = SCL.EMP_Codigo and aqi1.Codigo = SCL.aqi_codigo\r\n"
      u"left join SER on SER.EMP_Codigo = SCL.EMP_Codigo and SER.Codigo = SCL.ser_codigo\r\n"
      u"where SCL.EMP_Codigo = :EMP_Codigo\r\n"
      u"  and scl.aqi_codigo in (select AQI.Codigo from AQI where AQI.EMP_Codigo = :EMP_CodigoAQI\r\n"
      u"    and AQI.AnoMesReajusteAnterior between :AnoMesInicial and :AnoMesFinal)");
  query->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  query->ParamByName(u"EMP_CodigoAQI")->SetAsString(Empresa);
  // The lower bound reaches back one month: 15 January 2024 to 10 March 2024 selects "202312" to
  // "202403". Year before month makes text order equal to date order.
  query->ParamByName(u"AnoMesInicial")->SetAsString(DateToYearMonth(MesmoDiaMesAnterior(DataInicial)));
  query->ParamByName(u"AnoMesFinal")->SetAsString(DateToYearMonth(DataFinal));
  query->Open();
  for (; !query->Eof(); query->Next()) {
    Destino->Append();
    // One list serves both sides, so a field added here must exist under that name in the select
    // and in Destino.
    for (const Char* campo : {u"CLI_Codigo", u"IND_Nome", u"IND_Codigo", u"SER_Codigo", u"SER_NOME",
                              u"AnoMesReajusteAnterior"})
      Destino->FieldByName(campo)->SetAsString(query->FieldByName(campo)->AsString());
    Destino->FieldByName(u"Percentual")->SetAsFloat(query->FieldByName(u"Percentual")->AsFloat());
    Destino->FieldByName(u"Sequencial")->SetAsInteger(query->FieldByName(u"Sequencial")->AsInteger());
    Destino->Post();
  }
}
