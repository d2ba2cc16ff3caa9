// Centres saved without a code, through the public header alone. A result centre drawn after the
// host company's centre 01 stays at the first level and outside 01's branch, so a receivable of
// centre 01 is still accepted. Each answer of the library is checked against isql-fb on the same
// database, once the facade has closed it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IFinanceiro;
using daruz::IPtr;

class CentreCodeHost : public LoadedLibraryTest {};

// The demo's result centre 01 (in the host company's rows): nine centres saved after it without a
// code, then a receivable of centre 01, which a centre below 01 would have refused ("Centro de
// Resultados possui filhos. Não pode ser utilizado para o Contas a Receber!").
TEST_F(CentreCodeHost, ResultCentresDrawnAfter01LeaveItWithoutChildren) {
  EmbeddedDatabase database(SchemaScripts() + kHostCompanyRows);
  database.Detach();
  const std::vector<HostRow> rows = {
      {"nine centres without a code",
       [](IFinanceiro& f) {
         IPtr<daruz::ICentroDeResultado> centres = f.GetCentroDeResultado();
         std::string codes;
         for (int i = 1; i <= 9; ++i) {
           centres->Append();
           centres->SetNome(u"Novo");
           // The mother a host names plays no part in the draw.
           if (i % 2 == 0) centres->SetCRS_Codigo_Mae(u"01");
           centres->Post();
           codes += (codes.empty() ? "" : ",") + U8(centres->GetCodigo());
         }
         return codes;
       },
       "002,003,004,005,006,007,008,009,020",
       "select cast(list(CODIGO, ',') as varchar(200)) from (select CODIGO from CRS where NOME = 'Novo' order by "
       "CODIGO)",
       "002,003,004,005,006,007,008,009,020"},
      {"a receivable of centre 01",
       [](IFinanceiro& f) {
         IPtr<daruz::IContasaReceber> r = f.GetContasaReceber();
         FillHostReceivable(*r, u"0001", u"01", 970);  // 1000 less ISS of 30
         return Refusal([&] { r->Post(); }, [] {});
       },
       "saved", "select count(*) from CRE where CRS_CODIGO = '01'", "1"},
  };
  const std::vector<std::string> answers = HostAnswers(database.Path(), rows);
  ExpectRowAnswers(rows, answers, IsqlAnswers(database.Path(), rows));
}

}  // namespace
