/*
 * Draws document codes from database counters and tests a receivable for instalments still
 * uncancelled. The two code routines differ only in the table name they hand to one shared helper,
 * which derives the counter's name from it.
 */
#include "receivables/VtBaixas.h"

#include <memory>

#include "facade/VtSequencial.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/VtQuery.h"
#include "platform/DateTime.h"

namespace {

// The next 11-character document code of the table Tabela, counted in "K<Tabela>_Codigo".
String ProximoCodigo(const String& Tabela, const String& Empresa, bool AnoMes, TDateTime Data) {
  auto query = std::make_unique<TNqQuery>(nullptr);
  query->SetServer(DefaultServerConnection());
  const String anoMes = FormatDateTime(u"yyyymm", Data);
  String codigo;
  // The column list and the value list are both joined by semicolons and must keep the same order:
  // with AnoMes on, company 1 and a date in March 2024 give the key "1;202403". With it off the
  // company alone is the key.
  GeraSequencial(query.get(), AnoMes, anoMes, u"K" + Tabela + u"_Codigo", Tabela, u"Codigo", u"Codigo",
                 AnoMes ? u"EMP_Codigo;AnoMes" : u"EMP_Codigo", AnoMes ? Empresa + u";" + anoMes : Empresa,
                 u"EMP_Codigo", Empresa, 11, 5, 12, String(), true, codigo);
  return codigo;
}

}  // namespace

void ProximoCodigoCRE(const String& Empresa, bool AnoMes, String& Codigo, TDateTime Data) {
  Codigo = ProximoCodigo(u"CRE", Empresa, AnoMes, Data);
}

void GeraCodigoContaPagar(const String& Empresa, bool AnoMes, String& Codigo, TDateTime Data) {
  Codigo = ProximoCodigo(u"CPG", Empresa, AnoMes, Data);
}

bool SemVencimentosAtivos(const String& Empresa, const String& CRE_Codigo) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(
      u"select EMP_Codigo from VDR where EMP_Codigo = :EMP_Codigo and CRE_Codigo = :CRE_Codigo and DtCancel is null "
      u"union select EMP_Codigo from VHR where EMP_Codigo = :EMP_Codigo and CRE_Codigo = :CRE_Codigo and DtCancel is "
      u"null union select EMP_Codigo from VCR where EMP_Codigo = :EMP_Codigo and CRE_Codigo = :CRE_Codigo and "
      u"DtCancel is null");
  query->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  query->ParamByName(u"CRE_Codigo")->SetAsString(CRE_Codigo);
  query->Open();
  // Eof straight after Open means that none of the three selects gave a row; one uncancelled row
  // in any of the tables is enough for false.
  return query->Eof();
}
