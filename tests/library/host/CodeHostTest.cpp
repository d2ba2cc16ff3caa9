// Codes as a host gives them, through the public header alone: a look-up finds only the record
// whose code is the one given, a save stores only the code given (blanks at its end are no part
// of it), and a code as long as its column is found and listed whole. Each answer of the library
// is checked against isql-fb on the same database, once the facade has closed it (the embedded
// engine gives a file to one process).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

// 20 characters, as long as the columns of stock-centre and product codes.
constexpr char16_t kCentro[] = u"12345678901234567890";
// The code is typed again inside kRows and must change there too. It starts and ends with a
// letter, so a code cut to 19 characters or filled as a number no longer equals it.
constexpr char16_t kProduto[] = u"P234567890123456789Z";
// The whole part counts days from 30/12/1899 and the .5 is noon. This is the day after the SDP row
// dated 2024-03-01, so the stored balance of 5 already counts at the moment asked about.
constexpr daruz::TDateTime kMarch2 = 45353.5;  // 02/03/2024 12:00

// Company 01: customers 000001 and ÀÉÎÕÜÇ, product 0000000001 and one of 20 characters, supplier
// 000001, a stock centre of 20 characters holding the long product with a stored balance of 5.
// Company 02: one customer, whose code another program led with NUL.
const char* const kRows =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EMP (CODIGO, NOME) values ('02', 'Dois');"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR) values ('02', ascii_char(0) || '001', 'Nulo', "
    "  '45723174000110', 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR) values ('01', '000001', 'Papelaria', "
    "  '45723174000110', 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR) values ('01', 'ÀÉÎÕÜÇ', 'Acentos', "
    "  '11222333000181', 0);"
    "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', '0000000001', 'Papel');"
    "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P234567890123456789Z', 'Vinte');"
    "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000001', 'Papéis', '45723174000110');"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '12345678901234567890', 'Centro');"
    "insert into EPR (EMP_CODIGO, PRO_CODIGO, CES_CODIGO) values ('01', 'P234567890123456789Z', "
    "  '12345678901234567890');"
    "insert into SDP (EMP_CODIGO, CES_CODIGO, LOT_SEQUENCIAL, PRO_CODIGO, DATA, QUANTIDADE) values ('01', "
    "  '12345678901234567890', 0, 'P234567890123456789Z', '2024-03-01', 5);";

// Each row holds a name, a call on the facade, the answer expected from it, a query, and the
// answer expected from the query. Order matters because saves stay in the database: the draw
// expecting 000002 must come before the row that saves 012345, which would make the greatest
// number 12345, and the items are listed before 0000000002 is saved.
std::vector<HostRow> Rows() {
  using daruz::IFinanceiro;
  // 6 + 57 = 63 characters, beginning with a code that customer and supplier both have: a look-up
  // that cut the text to the column's 6 characters would wrongly find 000001. The lambdas using it
  // capture by copy, because they run after this function has returned and its locals are gone.
  const std::u16string long63 = u"000001" + std::u16string(57, u'X');
  const std::string long63Sql = "000001" + std::string(57, 'X');
  // Far longer than the 20 characters of a stock centre's code, so no stored code can begin with
  // it and the list must come back empty.
  const std::u16string parent3000(3000, u'1');
  const std::string parent3000Sql(3000, '1');
  // The constants are UTF-16, while the queries and expected answers are narrow strings, so both
  // are converted once here and joined into them.
  const std::string centro = U8(kCentro), produto = U8(kProduto);
  return {
      {"customer 000001", [](IFinanceiro& f) { return Found(f.GetCliente()->FindCodigo(u"000001")); }, "1",
       "select count(*) from CLI where EMP_CODIGO = '01' and CODIGO = '000001'", "1"},
      {"customer 000001 and X", [](IFinanceiro& f) { return Found(f.GetCliente()->FindCodigo(u"000001X")); }, "0",
       "select count(*) from CLI where CODIGO = '000001X'", "0"},
      {"customer of 63 characters", [=](IFinanceiro& f) { return Found(f.GetCliente()->FindCodigo(long63)); }, "0",
       "select count(*) from CLI where CODIGO = '" + long63Sql + "'", "0"},
      {"customer of six accented letters and one more",
       [](IFinanceiro& f) { return Found(f.GetCliente()->FindCodigo(u"ÀÉÎÕÜÇÑ")); }, "0",
       "select count(*) from CLI where CODIGO = 'ÀÉÎÕÜÇÑ'", "0"},
      {"item 0000000001 and X", [](IFinanceiro& f) { return Found(f.GetItens()->FindCodigo(u"0000000001X")); }, "0",
       "select count(*) from PRO where CODIGO = '0000000001X'", "0"},
      {"item 00000000011", [](IFinanceiro& f) { return Found(f.GetItens()->FindCodigo(u"00000000011")); }, "0",
       "select count(*) from PRO where CODIGO = '00000000011'", "0"},
      {"item of 63 characters", [=](IFinanceiro& f) { return Found(f.GetItens()->FindCodigo(long63)); }, "0",
       "select count(*) from PRO where CODIGO = '" + long63Sql + "'", "0"},
      {"supplier 000001 and X", [](IFinanceiro& f) { return Found(f.GetFornecedor()->FindCodigo(u"000001X")); }, "0",
       "select count(*) from FRN where CODIGO = '000001X'", "0"},
      {"supplier of 63 characters", [=](IFinanceiro& f) { return Found(f.GetFornecedor()->FindCodigo(long63)); },
       "0", "select count(*) from FRN where CODIGO = '" + long63Sql + "'", "0"},

      {"customer code of 7 characters",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::ICliente> m = f.GetCliente();
         m->Append();
         // One character over the column's 6. The query looks for 123456 as well as 1234567, so a
         // save that cut the code instead of refusing it would also be caught.
         m->SetCodigo(u"1234567");
         m->SetNome(u"Sete");
         m->SetCNPJCPF(u"06990590000123");
         // Refusal gives back the message when Post is refused and the word saved when it goes
         // through, so a save that should have failed shows up as a wrong answer. Cancel is handed
         // over to give up the pending insert.
         return Refusal([&] { m->Post(); }, [&] { m->Cancel(); });
       },
       "O campo CODIGO aceita até 6 caracteres; o texto tem 7.",
       "select count(*) from CLI where CODIGO in ('1234567', '123456')", "0"},
      {"item code of 11 characters",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::IItens> m = f.GetItens();
         m->Append();
         // Eleven digits against a column of 10; cut short it would be 1234567890, which the query
         // also looks for.
         m->SetCodigo(u"12345678901");
         m->SetNome(u"Onze");
         return Refusal([&] { m->Post(); }, [&] { m->Cancel(); });
       },
       "O campo CODIGO aceita até 10 caracteres; o texto tem 11.",
       "select count(*) from PRO where CODIGO in ('12345678901', '1234567890')", "0"},
      {"supplier code of 7 characters",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::IFornecedor> m = f.GetFornecedor();
         m->Append();
         m->SetCodigo(u"1234567");
         m->SetNome(u"Sete");
         return Refusal([&] { m->Post(); }, [&] { m->Cancel(); });
       },
       "O campo CODIGO aceita até 6 caracteres; o texto tem 7.",
       "select count(*) from FRN where CODIGO in ('1234567', '123456')", "0"},
      {"supplier account of 11 characters",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::IFornecedor> m = f.GetFornecedor();
         m->Append();
         // A code that fits, so the account is the only field at fault. Filled with zeros it would
         // be stored as 000002, and the query checks that no such supplier was left behind with
         // the account cut or emptied.
         m->SetCodigo(u"2");
         m->SetNome(u"Conta");
         m->SetCC(u"12345678901");
         return Refusal([&] { m->Post(); }, [&] { m->Cancel(); });
       },
       "O campo CC aceita até 10 caracteres; o texto tem 11.",
       "select count(*) from FRN where CODIGO = '000002' or CC in ('12345678901', '1234567890')", "0"},
      // The module's phone is wider than its column: the column's width holds.
      {"supplier phone of 16 characters",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::IFornecedor> m = f.GetFornecedor();
         m->Append();
         // A code of its own, 000003 once filled, so that this row's query cannot be answered by a
         // supplier from another row.
         m->SetCodigo(u"3");
         m->SetNome(u"Fone");
         m->SetFone(u"1234567890123456");
         return Refusal([&] { m->Post(); }, [&] { m->Cancel(); });
       },
       "O campo FONE aceita até 15 caracteres; o texto tem 16.", "select count(*) from FRN where CODIGO = '000003'",
       "0"},

      // A code not made of digits stops no draw: the next customer takes the greatest number's next.
      {"customer drawn after 000ABC",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::ICliente> m = f.GetCliente();
         m->Append();
         // Filled to 000ABC, which as text sorts after 000001 since letters follow digits. A draw
         // that took the greatest text would get a code it cannot add one to; the greatest number
         // is 1, so the next customer must be 000002.
         m->SetCodigo(u"ABC");
         m->SetNome(u"Letras");
         m->SetCNPJCPF(u"60701190000104");
         m->Post();
         m->Append();
         // No code is set for this customer, which is what makes the library draw one; it is read
         // back after Post.
         m->SetNome(u"Sorteado");
         m->SetCNPJCPF(u"33000167000101");
         m->Post();
         return U8(m->GetCodigo());
       },
       "000002",
       "select list(CODIGO) from (select CODIGO from CLI where EMP_CODIGO = '01' and NOME in ('Letras', "
       "'Sorteado') order by CODIGO)",
       "000002,000ABC"},
      {"customer drawn after NUL001",
       [](IFinanceiro& f) {
         // The only customer of company 02 has NUL followed by 001 as its code. That must not
         // count as number 1, so the first code drawn is 000001 and not 000002.
         f.SetEmpresa(u"02");
         daruz::IPtr<daruz::ICliente> m = f.GetCliente();
         m->Append();
         m->SetNome(u"Sorteado");
         m->SetCNPJCPF(u"33000167000101");
         // A refused Post comes back as text instead of leaving the lambda, so the return to
         // company 01 below is still reached.
         const std::string answer = Refusal([&] { m->Post(); }, [&] {});
         const std::u16string codigo = m->GetCodigo();
         // The following rows ask for records of company 01 through the facade, so the company
         // must be put back before this row ends.
         f.SetEmpresa(u"01");
         return answer == "saved" ? U8(codigo) : answer;
       },
       "000001", "select list(CODIGO) from CLI where EMP_CODIGO = '02' and NOME = 'Sorteado'", "000001"},

      {"stock centre of 20 characters",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::ICentroEstoque> m = f.GetCentrosEstoque();
         // The code is answered along with the result, so a find that succeeds but hands back a
         // shortened code fails too.
         const std::string found = Found(m->Find(kCentro));
         return found + "|" + U8(m->GetCodigo());
       },
       "1|" + centro, "select count(*) || '|' || max(CODIGO) from CES where CODIGO = '" + centro + "'",
       "1|" + centro},
      {"stock centres listed",
       [](IFinanceiro& f) { return FirstFields(f.GetCentrosEstoque()->getListaCES(u"")); }, centro,
       "select CODIGO from CES", centro},
      {"stock centres under a parent of 3,000 characters",
       [=](IFinanceiro& f) {
         daruz::IPtr<daruz::ICentroEstoque> m = f.GetCentrosEstoque();
         // The list is asked for before the code is read: the answer 0| says both that nothing was
         // listed and that the module holds no code afterwards.
         const std::size_t listed = m->getListaCES(parent3000).size();
         return std::to_string(listed) + "|" + U8(m->GetCodigo());
       },
       "0|",
       // The expression keeps the engine from the index, whose keys take no such pattern.
       "select count(*) || '|' from CES where CODIGO || '' like '" + parent3000Sql + "%'", "0|"},
      {"item of 20 characters",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::IItens> m = f.GetItens();
         const std::string found = Found(m->FindCodigo(kProduto));
         return found + "|" + U8(m->GetCodigo());
       },
       "1|" + produto, "select count(*) || '|' || max(CODIGO) from PRO where CODIGO = '" + produto + "'",
       "1|" + produto},
      {"items listed", [](IFinanceiro& f) { return FirstFields(f.GetItens()->GetListaItens()); },
       "0000000001," + produto, "select min(CODIGO) || ',' || max(CODIGO) from PRO", "0000000001," + produto},
      {"items of the stock centre",
       [](IFinanceiro& f) { return FirstFields(f.GetItens()->GetListaItensPorCentroEstoque(kCentro)); }, produto,
       "select PRO_CODIGO from EPR where CES_CODIGO = '" + centro + "'", produto},
      {"batch balances of the stock centre",
       [](IFinanceiro& f) {
         const std::vector<std::u16string> rows = f.GetAlmoxarifado()->GetSaldoEstoqueGeral(kCentro, kMarch2);
         // Exactly one balance is expected. Any other number of rows is answered as a count, such
         // as 0 rows, which also keeps rows[0] from being read on an empty list.
         return rows.size() == 1 ? U8(rows[0]) : std::to_string(rows.size()) + " rows";
       },
       produto + "|" + centro + "|0|5,00",
       "select PRO_CODIGO || '|' || CES_CODIGO || '|' || LOT_SEQUENCIAL || '|' || "
       "replace(cast(QUANTIDADE as numeric(18, 2)), '.', ',') from SDP",
       produto + "|" + centro + "|0|5,00"},

      // Blanks at a code's end are no part of it: dropped before the code is filled, in a look-up
      // and in a save alike.
      {"customer 1 and a blank", [](IFinanceiro& f) { return Found(f.GetCliente()->FindCodigo(u"1 ")); }, "1",
       "select count(*) from CLI where EMP_CODIGO = '01' and CODIGO = '000001'", "1"},
      {"item 1 and two blanks", [](IFinanceiro& f) { return Found(f.GetItens()->FindCodigo(u"1  ")); }, "1",
       "select count(*) from PRO where CODIGO = '0000000001'", "1"},
      {"supplier 1 and a blank", [](IFinanceiro& f) { return Found(f.GetFornecedor()->FindCodigo(u"1 ")); }, "1",
       "select count(*) from FRN where CODIGO = '000001'", "1"},
      {"customer code 12345 and a blank",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::ICliente> m = f.GetCliente();
         m->Append();
         // With its blank this is exactly 6 characters, so it would fit the column unfilled.
         // Dropping the blank first leaves 5, and one zero in front gives 012345.
         m->SetCodigo(u"12345 ");
         m->SetNome(u"Cinco");
         m->SetCNPJCPF(u"06990590000123");
         const std::string saved = Refusal([&] { m->Post(); }, [&] { m->Cancel(); });
         // Read after Post, so the row also proves that the module shows the filled code the table
         // holds, not the text that was set.
         return saved + "|" + U8(m->GetCodigo());
       },
       "saved|012345", "select 'saved|' || CODIGO from CLI where NOME = 'Cinco'", "saved|012345"},
      {"item code 2 and a blank",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::IItens> m = f.GetItens();
         m->Append();
         // Becomes 0000000002, nine zeros and the digit. Were the blank counted, only eight zeros
         // would fit and the code would end in a blank.
         m->SetCodigo(u"2 ");
         m->SetNome(u"Dois");
         const std::string saved = Refusal([&] { m->Post(); }, [&] { m->Cancel(); });
         return saved + "|" + U8(m->GetCodigo());
       },
       "saved|0000000002", "select 'saved|' || CODIGO from PRO where NOME = 'Dois'", "saved|0000000002"},
      {"supplier code 4 and a blank",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::IFornecedor> m = f.GetFornecedor();
         m->Append();
         // Codes 2 and 3 belong to the refused suppliers above, whose queries expect no 000002 or
         // 000003, so this saved one must stay apart from them.
         m->SetCodigo(u"4 ");
         m->SetNome(u"Quatro");
         const std::string saved = Refusal([&] { m->Post(); }, [&] { m->Cancel(); });
         return saved + "|" + U8(m->GetCodigo());
       },
       "saved|000004", "select 'saved|' || CODIGO from FRN where NOME = 'Quatro'", "saved|000004"},
  };
}

class CodeHost : public HostRowsTest {};

// One test runs the whole table, so a new row that saves something has to be weighed against the
// lists, draws and counts of the others.
TEST_F(CodeHost, ALookUpFindsAndASaveStoresOnlyTheCodeGivenAndLongCodesAreListedWhole) {
  ExpectRows(kRows, Rows());
}

}  // namespace
