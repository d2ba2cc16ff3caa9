// A posting's refused Post, through the public header alone: it changes nothing the host set (the
// value, class and result centre the save derives from the apportionments go with the save), the
// apportionments appended afterwards take the next free numbers, and the posting, mended, is saved;
// an apportionment naming a result centre without its row is refused at the posting's save, and the
// posting's own centre and class only where it stores them (not when its rows give its value). Each
// answer of the library is checked against isql-fb on the same database, once the facade has
// closed it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostRows.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IPtr;

constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024

// Company 01 with establishment 01, result centre 01, revenue 3.02 and accounts CX and RC, and a
// rule of the database that refuses a posting of account RC.
const std::string kRows =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.02', 'Servicos', 'E');"
    "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'CX', 'Caixa');"
    "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', 'RC', 'Recusada');"
    "create exception E_RECUSA 'Recusado pela regra do banco';"
    "set term ^ ;"
    "create trigger LAN_RECUSA for LAN before insert or update as begin "
    "  if (new.CON_CODIGO = 'RC') then exception E_RECUSA; end^"
    "set term ; ^";

// Appends a posting of account Account whose history is Tag, without a value, class or result
// centre.
void AppendPosting(daruz::ILancamentos& posting, const std::u16string& tag, const std::u16string& account) {
  posting.Append();
  posting.SetEstabelecimento(u"01");
  posting.SetData(kMarch2024);
  posting.SetNatureza(u"E");
  posting.SetConta(account);
  posting.SetHistorico(tag);
}

// An inflow apportionment of Value to result centre Centre, posted.
void AddRow(daruz::IRateioLancamentos& rows, double value, const std::u16string& centre = u"01") {
  rows.Append();
  rows.SetEstabelecimento(u"01");
  rows.SetCentroResultados(centre);
  rows.SetReceitaDespesa(u"3.02");
  rows.SetNatureza(u"E");
  rows.SetValor(value);
  rows.Post();
}

std::string NumberedRows(daruz::IRateioLancamentos& rows) {
  return Listed<daruz::IRateioLancamentos>(
      rows, [](auto& r) { return std::to_string(r.GetSequencial()) + ":" + Number(r.GetValor()); });
}

// The posting whose history is Tag.
std::string OfPosting(const std::string& tag) { return " from LAN where cast(HISTORICO as varchar(30)) = '" + tag + "'"; }
// Its stored apportionments, "number:value" in order of number.
std::string StoredRows(const std::string& tag) {
  return StoredOf("RDL", "SEQUENCIAL || ':' || cast(VALOR as integer)", "LAN_CODIGO", "LAN",
                  "cast(HISTORICO as varchar(30))", tag);
}

using RefusedPostingHost = HostRowsTest;

// The Post set the apportionments' numbering back before refusing: the row appended then took
// number 1 again, and every later Post was refused for the repeated key.
TEST_F(RefusedPostingHost, ARefusedPostLeavesTheNumberingAndTheMendedPostingIsSaved) {
  const std::vector<HostRow> rows = {
      {"90 refused against rows of 60 and 40, a row of 10 appended, the value mended",
       [](daruz::IFinanceiro& f) {
         IPtr<daruz::ILancamentos> posting = f.GetLancamento();
         IPtr<daruz::IRateioLancamentos> rows = posting->GetRateioLancamentos();
         AppendPosting(*posting, u"Noventa", u"CX");
         posting->SetValor(90);
         AddRow(*rows, 60);
         AddRow(*rows, 40);
         std::string answer = Saved([&] { posting->Post(); });
         answer = answer.substr(0, answer.find('\r'));
         AddRow(*rows, 10);
         answer += "; " + NumberedRows(*rows);
         posting->SetValor(110);
         return answer + "; " + Saved([&] { posting->Post(); });
       },
       "raised Soma dos rateios das receitas/despesas difere do valor do lançamento.; 1:60 2:40 3:10; saved",
       "select " + StoredRows("Noventa") + " || '; ' || cast(VALOR as integer)" + OfPosting("Noventa"),
       "1:60 2:40 3:10; 110"},
      {"refused by the database twice, a row appended after each",
       [](daruz::IFinanceiro& f) {
         IPtr<daruz::ILancamentos> posting = f.GetLancamento();
         IPtr<daruz::IRateioLancamentos> rows = posting->GetRateioLancamentos();
         AppendPosting(*posting, u"Duas vezes", u"RC");
         AddRow(*rows, 60);
         std::string answer = RefusedByRule([&] { posting->Post(); });
         AddRow(*rows, 40);
         answer += " " + RefusedByRule([&] { posting->Post(); });
         AddRow(*rows, 10);
         posting->SetConta(u"CX");
         return answer + "; " + NumberedRows(*rows) + "; " + Saved([&] { posting->Post(); });
       },
       "refused refused; 1:60 2:40 3:10; saved",
       "select " + StoredRows("Duas vezes") + " || '; ' || cast(VALOR as integer)" + OfPosting("Duas vezes"),
       "1:60 2:40 3:10; 110"},
  };
  ExpectRows(kRows, rows);
}

// The Post derived the value (and cleared the class and result centre) before the database refused
// it: the posting kept the derived value where the host had left 0.
TEST_F(RefusedPostingHost, ARefusedPostKeepsTheValueClassAndCentreTheHostSet) {
  const std::vector<HostRow> rows = {
      {"value left 0, with its own class and centre, refused by the database, then mended",
       [](daruz::IFinanceiro& f) {
         IPtr<daruz::ILancamentos> posting = f.GetLancamento();
         IPtr<daruz::IRateioLancamentos> rows = posting->GetRateioLancamentos();
         AppendPosting(*posting, u"Derivado", u"RC");
         posting->SetCentroResultados(u"01");
         posting->SetReceitaDespesa(u"3.02");
         AddRow(*rows, 60);
         AddRow(*rows, 40);
         std::string answer = RefusedByRule([&] { posting->Post(); });
         answer += "; " + Number(posting->GetValor()) + " '" + U8(posting->GetCentroResultados()) + "' '" +
                   U8(posting->GetReceitaDespesa()) + "' '" + U8(posting->GetOrigem()) + "'";
         posting->SetConta(u"CX");
         answer += "; " + Saved([&] { posting->Post(); });
         return answer + "; " + Number(posting->GetValor()) + " '" + U8(posting->GetCentroResultados()) + "' '" +
                U8(posting->GetOrigem()) + "'";
       },
       "refused; 0 '01' '3.02' ''; saved; 100 '' 'M'",
       "select cast(VALOR as integer) || ' ' || coalesce(CRS_CODIGO, '-') || ' ' || coalesce(CRD_CODIGO, '-') || ' ' || "
       "ORIGEM || '; ' || " + StoredRows("Derivado") + OfPosting("Derivado"),
       "100 - - M; 1:60 2:40"},
  };
  ExpectRows(kRows, rows);
}

// The apportionments' result centre was stored without its row.
TEST_F(RefusedPostingHost, AnApportionmentsResultCentreWithoutItsRowIsRefusedAtThePostingsSave) {
  const auto refusedThen = [](const char* tag, bool mend) {
    return [tag, mend](daruz::IFinanceiro& f) {
      IPtr<daruz::ILancamentos> posting = f.GetLancamento();
      IPtr<daruz::IRateioLancamentos> rows = posting->GetRateioLancamentos();
      AppendPosting(*posting, daruz::FromUtf8(tag), u"CX");
      AddRow(*rows, 50);
      AddRow(*rows, 30, u"NOPE");
      std::string answer = ClassAndMessage([&] { posting->Post(); });
      if (mend) {
        rows->Last();
        rows->Edit();
        rows->SetCentroResultados(u"01");
        rows->Post();
        return answer + "; " + ClassAndMessage([&] { posting->Post(); });
      }
      posting->Cancel();
      return answer;
    };
  };
  const std::vector<HostRow> rows = {
      {"centre NOPE, the posting then cancelled", refusedThen("Cancelado", false),
       "EExpected Centro de Resultados NOPE não cadastrado.",
       "select count(*) || ' ' || (select count(*) from RDL where CRS_CODIGO = 'NOPE')" + OfPosting("Cancelado"),
       "0 0"},
      {"centre NOPE, the row then given centre 01", refusedThen("Corrigido", true),
       "EExpected Centro de Resultados NOPE não cadastrado.; done",
       "select cast(VALOR as integer) || '; ' || " +
           StoredOf("RDL", "SEQUENCIAL || ':' || CRS_CODIGO", "LAN_CODIGO", "LAN", "cast(HISTORICO as varchar(30))",
                    "Corrigido") +
           OfPosting("Corrigido"),
       "80; 1:01 2:01"},
  };
  ExpectRows(kRows, rows);
}

// The posting's own result centre and class are stored only when its rows' balance is zero (the
// rows then give no value), and looked up only then.
TEST_F(RefusedPostingHost, APostingsOwnCentreAndClassAreCheckedOnlyWhereItStoresThem) {
  // A posting of 20 of centre and class NOPE with rows E 60 and, of Outflow, S 60 or E 40.
  const auto withRows = [](const char* tag, double outflow) {
    return [tag, outflow](daruz::IFinanceiro& f) {
      IPtr<daruz::ILancamentos> posting = f.GetLancamento();
      IPtr<daruz::IRateioLancamentos> rows = posting->GetRateioLancamentos();
      AppendPosting(*posting, daruz::FromUtf8(tag), u"CX");
      posting->SetValor(outflow != 0 ? 20 : 100);
      posting->SetCentroResultados(u"NOPE");
      posting->SetReceitaDespesa(u"NOPE");
      AddRow(*rows, 60);
      if (outflow != 0) {
        rows->Append();
        rows->SetNatureza(u"S");
        rows->SetValor(outflow);
        rows->Post();
      } else {
        AddRow(*rows, 40);
      }
      std::string answer = ClassAndMessage([&] { posting->Post(); });
      if (answer == "done") return answer;
      posting->SetCentroResultados(u"01");
      answer += "; " + ClassAndMessage([&] { posting->Post(); });
      posting->SetReceitaDespesa(u"3.02");
      return answer + "; " + ClassAndMessage([&] { posting->Post(); });
    };
  };
  const std::string stored = "cast(VALOR as integer) || ' ' || coalesce(CRS_CODIGO, '-') || ' ' || "
                             "coalesce(CRD_CODIGO, '-')";
  const std::vector<HostRow> rows = {
      {"rows E 60 and E 40 give the value", withRows("Rateado", 0), "done",
       "select " + stored + OfPosting("Rateado"), "100 - -"},
      {"rows E 60 and S 60 balance to zero: the posting keeps its own", withRows("Saldo zero", 60),
       "EExpected Centro de Resultados NOPE não cadastrado.; EExpected Receita NOPE não cadastrada.; done",
       "select " + stored + OfPosting("Saldo zero"), "20 01 3.02"},
  };
  ExpectRows(kRows, rows);
}

}  // namespace
