// Centres saved without a code, through the public header alone. A result centre drawn after the
// host company's centre 01 stays at the first level and outside 01's branch, so a receivable of
// centre 01 is still accepted; a stock centre's parent is a stored centre named without the
// blanks at its end, its code drawn after the parent's children. Each answer of the library is
// checked against isql-fb on the same database, once the facade has closed it.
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

// Stock centre 2 with children 201 to 212, and 301 under a parent 3 that has no row.
TEST_F(CentreCodeHost, AStockCentresParentIsAStoredCentreWithoutTheBlanksAtItsEnd) {
  std::string centres =
      std::string(kHostCompanyRows) +
      "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '2', 'Filial');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('01', '301', 'Orfao', '3');";
  for (int n = 1; n <= 12; ++n)
    centres += "insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('01', '2" +
               std::string(n < 10 ? "0" : "") + std::to_string(n) + "', 'Filho', '2');";
  EmbeddedDatabase database(SchemaScripts() + centres);
  database.Detach();
  // Appends a centre named Name under Parent and posts it: "saved <code>" or the refusal.
  const auto under = [](const std::u16string& parent, const std::u16string& name) {
    return [parent, name](IFinanceiro& f) {
      IPtr<daruz::ICentroEstoque> m = f.GetCentrosEstoque();
      m->Append();
      m->SetNome(name);
      m->SetCES_Codigo_Mae(parent);
      const std::string answer = Refusal([&] { m->Post(); }, [&] { m->Cancel(); });
      return answer == "saved" ? answer + " " + U8(m->GetCodigo()) : answer;
    };
  };
  const std::vector<HostRow> rows = {
      {"under 2 and a blank", under(u"2 ", u"Sob dois"), "saved 213",
       "select CODIGO || '|' || CES_CODIGO_MAE from CES where NOME = 'Sob dois'", "213|2"},
      {"under a blank and 2", under(u" 2", u"Recusado"), "Centro de Estoque  2 não cadastrado.",
       "select count(*) from CES where NOME = 'Recusado'", "0"},
      {"under 3, which has no row", under(u"3", u"Sem mae"), "Centro de Estoque 3 não cadastrado.",
       "select count(*) from CES where NOME = 'Sem mae'", "0"},
      {"301 renamed",
       [](IFinanceiro& f) {
         IPtr<daruz::ICentroEstoque> m = f.GetCentrosEstoque();
         if (!m->Find(u"301")) return std::string("not found");
         m->Edit();
         m->SetNome(u"Renomeado");
         return Refusal([&] { m->Post(); }, [] {});
       },
       "saved", "select NOME || '|' || CES_CODIGO_MAE from CES where CODIGO = '301'", "Renomeado|3"},
  };
  const std::vector<std::string> answers = HostAnswers(database.Path(), rows);
  ExpectRowAnswers(rows, answers, IsqlAnswers(database.Path(), rows));
}

// Stock centres 1, 2 and 3 at the first level, 1 stored with a null parent, 2 with an empty one
// and 3 with blanks (as another program may store them): a centre appended without a parent is
// drawn after all three, and stored with a null parent.
TEST_F(CentreCodeHost, AStockCentreStoredWithAnEmptyParentIsAtTheFirstLevel) {
  EmbeddedDatabase database(
      SchemaScripts() + kHostCompanyRows +
      "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '1', 'Um');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('01', '2', 'Dois', '');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('01', '3', 'Tres', '   ');");
  database.Detach();
  const std::vector<HostRow> rows = {
      {"a centre without a parent",
       [](IFinanceiro& f) {
         IPtr<daruz::ICentroEstoque> m = f.GetCentrosEstoque();
         m->Append();
         m->SetNome(u"Quatro");
         m->SetCES_Codigo_Mae(u"");
         const std::string answer = Refusal([&] { m->Post(); }, [&] { m->Cancel(); });
         return answer == "saved" ? answer + " " + U8(m->GetCodigo()) : answer;
       },
       "saved 4", "select CODIGO || '|' || coalesce(CES_CODIGO_MAE, 'null') from CES where NOME = 'Quatro'", "4|null"},
  };
  const std::vector<std::string> answers = HostAnswers(database.Path(), rows);
  ExpectRowAnswers(rows, answers, IsqlAnswers(database.Path(), rows));
}

// A stock centre the database refuses (a rule on its name), new or stored, under centre 2, outside
// and inside the host's transaction: nothing is stored and the centre stays in editing, to be
// corrected and saved once, or cancelled, after which a new centre is saved alone.
TEST_F(CentreCodeHost, AStockCentreTheDatabaseRefusesIsKeptToBeCorrectedOrCancelled) {
  EmbeddedDatabase database(SchemaScripts() + kHostCompanyRows +
                            "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '2', 'Filial');"
                            "insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('01', '201', 'A', '2');"
                            "insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('01', '202', 'B', '2');"
                            "insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('01', '203', 'C', '2');"
                            "insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('01', '204', 'D', '2');"
                            "create exception E_RECUSA 'Recusado pela regra do banco';"
                            "set term ^ ;"
                            "create trigger CES_RECUSA for CES before insert or update as begin "
                            "  if (new.NOME = 'Recusar') then exception E_RECUSA; end^"
                            "set term ; ^");
  database.Detach();
  std::vector<HostRow> rows;
  int n = 0;
  for (const bool edit : {false, true})
    for (const bool transaction : {false, true})
      for (const bool correct : {true, false}) {
        const std::string name = "Centro" + std::to_string(++n);
        const std::u16string stored = daruz::FromUtf8(std::to_string(n + 196));
        const std::string label = (edit ? "centre " + daruz::ToUtf8(stored) + " renamed" : "a new centre") +
                                  (transaction ? " in the host's transaction" : "") +
                                  (correct ? ", corrected" : ", cancelled");
        rows.push_back(
            {label,
             [=](IFinanceiro& f) {
               const std::u16string other = daruz::FromUtf8(name);
               IPtr<daruz::ICentroEstoque> m = f.GetCentrosEstoque();
               if (transaction) f.StartTransaction();
               if (!edit) {
                 m->Append();
                 m->SetCES_Codigo_Mae(u"2");
               } else if (m->Find(stored)) {
                 m->Edit();
               } else {
                 return std::string("not found");
               }
               m->SetNome(u"Recusar");
               std::string answer = RefusedByRule([&] { m->Post(); });
               if (correct) {
                 answer += ", " + RefusedByRule([&] {
                   m->SetNome(other);
                   m->Post();
                 });
               } else {
                 m->Cancel();
                 answer += ", cancelled, " + RefusedByRule([&] {
                   m->Append();
                   m->SetCES_Codigo_Mae(u"2");
                   m->SetNome(other);
                   m->Post();
                 });
               }
               if (transaction) f.Commit();
               return answer;
             },
             correct ? "refused, done" : "refused, cancelled, done",
             "select (select count(*) from CES where NOME = '" + name +
                 "') || '|' || (select count(*) from CES where NOME = 'Recusar') from RDB$DATABASE",
             "1|0"});
      }
  const std::vector<std::string> answers = HostAnswers(database.Path(), rows);
  ExpectRowAnswers(rows, answers, IsqlAnswers(database.Path(), rows));
}

}  // namespace
