// A customer advance the database refuses, as a host saves it through the public header alone:
// the record stays in its insert or edit state, to be corrected and posted again (stored once,
// with one posting and one audit row) or given up by Cancel (nothing stored), in and out of the
// host's transaction. The answers are checked with isql-fb once the facade has closed the file.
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

// Besides the host company's rows: an analytic inflow class for advances, financial account CX,
// customer 000002, and a stored advance of 105 (code 20240300099) without a posting yet. The
// database refuses an advance of customer 000002 (a rule of the test).
const std::string kRows = std::string(kHostCompanyRows) +
                          "insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) values "
                          "  ('01', '3.05', 'Adiantamentos', 'A', 'E');"
                          "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'CX', 'Caixa');"
                          "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR) values "
                          "  ('01', '000002', 'Recusado', '11222333000181', 0);"
                          "create exception E_RECUSA 'Recusado pela regra do banco';"
                          "set term ^ ;"
                          "create trigger ACL_RECUSA for ACL before insert or update as begin "
                          "  if (new.CLI_CODIGO = '000002') then exception E_RECUSA; end^"
                          "set term ; ^"
                          "insert into ACL (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, CRS_CODIGO, CRD_CODIGO, "
                          "  CLI_CODIGO, VALOR, EXPORTAXW) values ('01', '20240300099', '01', 'CX', '2024-03-05', "
                          "  '01', '3.05', '000001', 105, 0);";

// Appends an advance of Value for the customer.
void AppendAdvance(daruz::IAdiantamentoCliente& advance, double value, const std::u16string& customer) {
  advance.Append();
  advance.SetEstabelecimento(u"01");
  advance.SetContaFinanceira(u"CX");
  advance.SetData(45356);  // 05/03/2024
  advance.SetCentroResultados(u"01");
  advance.SetReceitaAdiantamento(u"3.05");
  advance.SetCliente(customer);
  advance.SetValor(value);
}

// Posts the advance in its refused state (customer 000002), then corrects it and posts
// it again, or gives it up; inside the host's transaction when asked, committed at the end.
std::string RefusedThen(IFinanceiro& facade, daruz::IAdiantamentoCliente& advance, bool transaction,
                        bool correct) {
  if (transaction) facade.StartTransaction();
  std::string answer = "saved";
  try {
    advance.Post();
  } catch (const daruz::Exception& e) {
    answer = e.Message().find(u"Recusado pela regra do banco") != std::u16string::npos ? "refused" : U8(e.Message());
  }
  if (correct) {
    advance.SetCliente(u"000001");
    advance.Post();
    answer += ", corrected and saved";
  } else {
    advance.Cancel();
    answer += ", cancelled";
  }
  if (transaction) facade.Commit();
  return answer;
}

// The advances of that value: "<count>|<customer>|<postings of that value>|<their audit rows>".
std::string Stored(int value) {
  const std::string v = std::to_string(value);
  return "select count(*) || '|' || coalesce(max(CLI_CODIGO), '') || '|' || (select count(*) from LAN where "
         "VALOR = " + v + ") || '|' || (select count(*) from AUD where MODULO = 'ACL' and CHAVE in (select CODIGO "
         "from ACL where VALOR = " + v + ")) from ACL where VALOR = " + v;
}

std::vector<HostRow> Rows() {
  const auto appended = [](int value, bool transaction, bool correct) {
    return [=](IFinanceiro& f) {
      daruz::IPtr<daruz::IAdiantamentoCliente> advance = f.GetAdiantamentoCliente();
      AppendAdvance(*advance, value, u"000002");
      return RefusedThen(f, *advance, transaction, correct);
    };
  };
  return {
      {"new, corrected", appended(101, false, true), "refused, corrected and saved", Stored(101), "1|000001|1|1"},
      {"new, cancelled", appended(102, false, false), "refused, cancelled", Stored(102), "0||0|0"},
      {"new in the host's transaction, corrected", appended(103, true, true), "refused, corrected and saved",
       Stored(103), "1|000001|1|1"},
      {"new in the host's transaction, cancelled", appended(104, true, false), "refused, cancelled", Stored(104),
       "0||0|0"},
      {"stored, edited and corrected",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::IAdiantamentoCliente> advance = f.GetAdiantamentoCliente();
         if (!advance->Find(u"20240300099")) return std::string("not found");
         advance->Edit();
         advance->SetValor(106);
         advance->SetCliente(u"000002");
         return RefusedThen(f, *advance, false, true);
       },
       "refused, corrected and saved", Stored(106) + " and CODIGO = '20240300099'", "1|000001|1|1"},
      {"stored, edited and cancelled",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::IAdiantamentoCliente> advance = f.GetAdiantamentoCliente();
         if (!advance->Find(u"20240300099")) return std::string("not found");
         advance->Edit();
         advance->SetValor(107);
         advance->SetCliente(u"000002");
         return RefusedThen(f, *advance, true, false);
       },
       "refused, cancelled", Stored(107), "0||0|0"},
      {"advances", nullptr, "", "select count(*) from ACL", "3"},
  };
}

class AdvanceHost : public HostRowsTest {};

TEST_F(AdvanceHost, AnAdvanceTheDatabaseRefusesIsKeptToBeCorrectedOrCancelled) {
  EmbeddedDatabase database(SchemaScripts() + kRows);
  std::vector<HostRow> rows = Rows();
  const HostRow total = rows.back();
  rows.pop_back();
  std::vector<std::string> answers = HostAnswers(database.Path(), rows);
  rows.push_back(total);
  answers.push_back(total.hostAnswer);
  database.Detach();
  ExpectRowAnswers(rows, answers, IsqlAnswers(database.Path(), rows));
}

// Without "UTILIZARMESANO" postings are numbered plainly: the posting a save removes leaves its
// code to the one it draws next.
const std::string kPlainRows = std::string(kHostCompanyRows) +
                               "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'UTILIZARMESANO', '0');"
                               "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'CX', 'Caixa');"
                               "insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) values "
                               "  ('01', '3.05', 'Adiantamentos', 'A', 'E');";

// Saves a new advance of Value, edits it to Value + 10, finds it again and edits it to Value + 20;
// then deletes it when asked. Its code, and " deleted".
std::string EditedTwice(IFinanceiro& facade, int value, bool erase) {
  daruz::IPtr<daruz::IAdiantamentoCliente> advance = facade.GetAdiantamentoCliente();
  AppendAdvance(*advance, value, u"000001");
  advance->Post();
  const std::u16string code = advance->GetCodigo();
  advance->Edit();
  advance->SetValor(value + 10);
  advance->Post();
  if (!advance->Find(code)) return "not found";
  advance->Edit();
  advance->SetValor(value + 20);
  advance->Post();
  if (!erase) return U8(code);
  advance->Delete();
  return U8(code) + " deleted";
}

TEST_F(AdvanceHost, AnAdvanceEditedTwiceKeepsItsOnePostingAndItsDeletionTakesIt) {
  const std::vector<HostRow> rows = {
      {"edited twice", [](IFinanceiro& f) { return EditedTwice(f, 100, false); }, "00000000001",
       "select (select count(*) from LAN) || '|' || count(*) from ACL a join LAN l on l.EMP_CODIGO = a.EMP_CODIGO and "
       "l.CODIGO = a.LAN_CODIGO where a.VALOR = 120 and l.VALOR = 120",
       "1|1"},
      {"edited twice and deleted", [](IFinanceiro& f) { return EditedTwice(f, 200, true); }, "00000000002 deleted",
       "select count(*) || '|' || (select count(*) from LAN where VALOR between 200 and 220) from ACL where VALOR "
       "between 200 and 220",
       "0|0"},
  };
  ExpectRows(kPlainRows, rows);
}

}  // namespace
