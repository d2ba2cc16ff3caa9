/*
 * Turns rows of the legislation table into records and finds the one in force on a date, in two
 * ways. The free function asks the database for that single row on each call. The history class
 * reads the whole table at its first call and then searches its sorted copy in memory, so later
 * changes to the table are not seen by that object. Both build their records with the same row
 * reader, so null columns come out alike.
 */
#include "facade/VtSituacaoLegislacao.h"

#include <algorithm>
#include <iterator>

#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "platform/DateTime.h"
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

// The record of the query's current row.
TSituacaoLegislacao LinhaLegislacao(const TNqQuery& query) {
  TSituacaoLegislacao situacao;
  const TNqField* data = query.FieldByName(u"Data");
  situacao.Data = data->IsNull() ? 0 : data->AsDateTime();
  situacao.AliqINSS = FloatOf(query, u"AliqINSS");
  situacao.TetoINSS = FloatOf(query, u"TetoINSS");
  situacao.PercPgEMP = FloatOf(query, u"PercPgEMP");
  situacao.PisoINSS = FloatOf(query, u"PisoINSS");
  situacao.AliqIRRF = FloatOf(query, u"AliqIRRF");
  situacao.VlrMinIRRF = FloatOf(query, u"VlrMinIRRF");
  situacao.AliqPIS = FloatOf(query, u"AliqPIS");
  situacao.AliqCOFINS = FloatOf(query, u"AliqCOFINS");
  situacao.AliqCSL = FloatOf(query, u"AliqCSL");
  situacao.VLRMINTRIBPISCOFINSCSL = FloatOf(query, u"VLRMINTRIBPISCOFINSCSL");
  situacao.PisoPIS = FloatOf(query, u"PisoPIS");
  situacao.AliqPIS_EntLR = FloatOf(query, u"AliqPIS_EntLR");
  situacao.AliqCOFINS_EntLR = FloatOf(query, u"AliqCOFINS_EntLR");
  situacao.AliqPIS_EntLP = FloatOf(query, u"AliqPIS_EntLP");
  situacao.AliqCOFINS_EntLP = FloatOf(query, u"AliqCOFINS_EntLP");
  situacao.DiaVencINSS = IntegerOf(query, u"DiaVencINSS");
  situacao.DiaPgtoISS = IntegerOf(query, u"DiaPgtoISS");
  situacao.ConsiderarVlrTrib = IntegerOf(query, u"ConsiderarVlrTrib");
  return situacao;
}

}  // namespace

void CarregaSituacaoLegislacao(TSituacaoLegislacao& aSituacao, TDateTime aData) {
  // Cleared before the query runs, so an error or an empty result leaves zeros, not the caller's
  // earlier values.
  aSituacao = TSituacaoLegislacao{};
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery& query = *holder->NewQuery(
      u"select * from SLE SLE1 \rwhere SLE1.Data = (select Max(SLE2.Data) from SLE SLE2 where SLE2.Data <= " +
      DateToSQL(aData) + u")");
  query.Open();
  if (query.Eof()) return;
  aSituacao = LinhaLegislacao(query);
}

void THistoricoLegislacao::Situacao(TSituacaoLegislacao& aSituacao, TDateTime aData) {
  if (!fLido) {
    // Rows gather in a local list and the flag is set last: an error midway leaves the history
    // unread and aSituacao untouched.
    std::vector<TSituacaoLegislacao> linhas;
    const IPtr<IAutoQuery> holder = NewAutoQuery();
    TNqQuery& query = *holder->NewQuery(u"select * from SLE order by Data");
    for (query.Open(); !query.Eof(); query.Next()) linhas.push_back(LinhaLegislacao(query));
    fLinhas = std::move(linhas);
    fLido = true;
  }
  // The query compares with the day of aData at midnight (DateToSQL writes the date only).
  const TDateTime dia = DateOf(aData);
  // Finds the first row dated after the day; the one before it is in force. With rows of 1 January
  // and 1 March, 15 February stops at March and yields January, while 1 March itself yields March.
  const auto depois = std::upper_bound(fLinhas.begin(), fLinhas.end(), dia,
                                       [](TDateTime d, const TSituacaoLegislacao& l) { return d < l.Data; });
  // No earlier row exists when the search stops at the beginning, which also covers an empty
  // table.
  aSituacao = depois == fLinhas.begin() ? TSituacaoLegislacao{} : *std::prev(depois);
}
