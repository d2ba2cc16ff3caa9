#include "accounting_export/VtConsultaDados.h"

#include "accounting_export/VtClassesExpXW.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

void TConsultaDados::PercorreRegistros(const String& SQL, const std::function<void(TNqQuery& Registro)>& Registro) {
  PercorreConsulta(SQL, {}, Registro);
}

void TConsultaDados::PercorreRegistros(const String& SQL, const TParametrosConsulta& Parametros,
                                       const std::function<void(TNqQuery& Registro)>& Registro) {
  PercorreConsulta(SQL, Parametros, Registro);
}

String TConsultaDados::Texto(TNqQuery& Registro, const String& Campo) { return Registro.FieldByName(Campo)->AsString(); }

double TConsultaDados::Numero(TNqQuery& Registro, const String& Campo) { return Registro.FieldByName(Campo)->AsFloat(); }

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
                               const String& CampoSequencial) {
  bool lido = false;
  String codigo, conta, historicoCodigo, historico, crs, est, pai;
  std::int32_t vencimento = 0, sequencial = 0;
  PercorreConsulta(SQL, Parametros, [&](TNqQuery& q) {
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
  });
  LANHist.PopulaDados(codigo, conta, historicoCodigo, historico, crs, est);
  LANHist.Codigo_Pai = pai;
  LANHist.SequencialVenc = vencimento;
  LANHist.Sequencial = sequencial;
}

namespace {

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
  if (CamposChave.empty() || CamposChave.size() != ValoresChave.size() || CamposResultado.empty())
    throw Exception(u"BuscaPrimeiroValor: listas de campos e valores incompatíveis");

  std::vector<String> condicoes;
  for (std::size_t i = 0; i < CamposChave.size(); ++i)
    condicoes.push_back(u"(" + CamposChave[i] + u" = " + StrToSQL(ValoresChave[i]) + u")");

  String sql = u"SELECT @RESULTNqFieldS@\rFROM @TABLENAME@\rWHERE @FIELDSVALUES@";
  sql = StringReplace(sql, u"@RESULTNqFieldS@", Join(CamposResultado, u", "), rfReplaceAll);
  sql = StringReplace(sql, u"@TABLENAME@", Tabela, rfReplaceAll);
  sql = StringReplace(sql, u"@FIELDSVALUES@", Join(condicoes, u" AND "), rfReplaceAll);

  IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(sql);
  query->Open();
  for (const String& campo : CamposResultado) {
    Resultado = query->FieldByName(campo)->AsString();
    if (!IsBlank(Resultado)) break;
  }
}
