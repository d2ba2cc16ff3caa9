#include "facade/VtSituacaoLegislacao.h"

#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "platform/StringList.h"

namespace {

double FloatOf(const TNqQuery& query, const String& column) {
  const TNqField* field = query.FieldByName(column);
  return field->IsNull() ? 0 : field->AsFloat();
}

int IntegerOf(const TNqQuery& query, const String& column) {
  const TNqField* field = query.FieldByName(column);
  return field->IsNull() ? 0 : field->AsInteger();
}

}  // namespace

void CarregaSituacaoLegislacao(TSituacaoLegislacao& aSituacao, TDateTime aData) {
  aSituacao = TSituacaoLegislacao{};
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery& query = *holder->NewQuery(
      u"select * from SLE SLE1 \rwhere SLE1.Data = (select Max(SLE2.Data) from SLE SLE2 where SLE2.Data <= " +
      DateToSQL(aData) + u")");
  query.Open();
  if (query.Eof()) return;

  const TNqField* data = query.FieldByName(u"Data");
  aSituacao.Data = data->IsNull() ? 0 : data->AsDateTime();
  aSituacao.AliqINSS = FloatOf(query, u"AliqINSS");
  aSituacao.TetoINSS = FloatOf(query, u"TetoINSS");
  aSituacao.PercPgEMP = FloatOf(query, u"PercPgEMP");
  aSituacao.PisoINSS = FloatOf(query, u"PisoINSS");
  aSituacao.AliqIRRF = FloatOf(query, u"AliqIRRF");
  aSituacao.VlrMinIRRF = FloatOf(query, u"VlrMinIRRF");
  aSituacao.AliqPIS = FloatOf(query, u"AliqPIS");
  aSituacao.AliqCOFINS = FloatOf(query, u"AliqCOFINS");
  aSituacao.AliqCSL = FloatOf(query, u"AliqCSL");
  aSituacao.VLRMINTRIBPISCOFINSCSL = FloatOf(query, u"VLRMINTRIBPISCOFINSCSL");
  aSituacao.PisoPIS = FloatOf(query, u"PisoPIS");
  aSituacao.AliqPIS_EntLR = FloatOf(query, u"AliqPIS_EntLR");
  aSituacao.AliqCOFINS_EntLR = FloatOf(query, u"AliqCOFINS_EntLR");
  aSituacao.AliqPIS_EntLP = FloatOf(query, u"AliqPIS_EntLP");
  aSituacao.AliqCOFINS_EntLP = FloatOf(query, u"AliqCOFINS_EntLP");
  aSituacao.DiaVencINSS = IntegerOf(query, u"DiaVencINSS");
  aSituacao.DiaPgtoISS = IntegerOf(query, u"DiaPgtoISS");
  aSituacao.ConsiderarVlrTrib = IntegerOf(query, u"ConsiderarVlrTrib");
}
