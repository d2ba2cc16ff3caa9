// Texts as a host gives them, through the public header alone: a parent code lists only itself
// and what lies below it, its "%" and "_" no wildcards and its length no error; a value holding
// NUL finds nothing and is never stored. Each answer of the library is checked against isql-fb on
// the same database, once the facade has closed it (the embedded engine gives a file to one
// process).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

// Beside the host company's rows: stock centres and classes whose codes hold "_", each with a
// sibling that its code read as a pattern would take for a child ("1010010001_" and
// "10100100012", "3_02" and "3102"); result centre "0_" beside "01"; supplier 000001 and item
// 0000000001. Each stock centre's code fills the levels of the company's stock-centre mask
// ("9.99.999.9999": 1, 2, 3 and 4 digits) or goes past them, so the list shows it as stored.
const std::string kRows =
    std::string(kHostCompanyRows) +
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '1', 'Um');"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '101', 'Cento e um');"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '1010010001', 'Quarto nivel');"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '1010010001_', 'Sublinhado');"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '1010010001_1', 'Abaixo do sublinhado');"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '10100100012', 'Irmao');"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '3102000001', 'Tres');"
    "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '2', 'Dois');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3', 'Receitas', 'E');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.01', 'Vendas', 'E');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3102', 'Juros', 'E');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3_02', 'Sublinhado', 'E');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3_02.1', 'Abaixo', 'E');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4', 'Despesas', 'S');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '0_', 'Sublinhado');"
    "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000001', 'Papeis', '45723174000110');"
    "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', '0000000001', 'Papel');";

const std::u16string kNul(1, u'\0');
// 100,000 characters, beginning with a stored code.
const std::u16string kLongParent = u"1" + std::u16string(99999, u'0');

// isql-fb's query of the codes of Table that begin with Prefix (STARTING WITH takes no wildcards),
// in the order FirstFields sorts them.
std::string CodesStartingWith(const std::string& table, const std::string& prefix) {
  return "select coalesce(cast(list(CODIGO, ',') as varchar(2000)), '') from (select CODIGO from " + table +
         " where CODIGO starting with '" + prefix + "' order by CODIGO)";
}

std::vector<HostRow> ParentRows() {
  using daruz::IFinanceiro;
  auto centres = [](const std::u16string& parent) {
    return [parent](IFinanceiro& f) { return FirstFields(f.GetCentrosEstoque()->getListaCES(parent)); };
  };
  auto classes = [](const std::u16string& parent) {
    return [parent](IFinanceiro& f) { return FirstFields(f.GetReceitasDespesas()->GetLista(u"", parent)); };
  };
  const std::string longStart = U8(kLongParent.substr(0, 100));
  return {
      {"centres under %", centres(u"%"), "", CodesStartingWith("CES", "%"), ""},
      {"centres under _", centres(u"_"), "", CodesStartingWith("CES", "_"), ""},
      {"centres under _0", centres(u"_0"), "", CodesStartingWith("CES", "_0"), ""},
      {"centres under 3_02, beside 3102000001", centres(u"3_02"), "", CodesStartingWith("CES", "3_02"), ""},
      {"centres under the stored 1010010001_, beside 10100100012", centres(u"1010010001_"),
       "1010010001_,1010010001_1", CodesStartingWith("CES", "1010010001_"), "1010010001_,1010010001_1"},
      {"centres under 1", centres(u"1"), "1,101,1010010001,10100100012,1010010001_,1010010001_1",
       CodesStartingWith("CES", "1"), "1,101,1010010001,10100100012,1010010001_,1010010001_1"},
      // No stored code begins with even its first 100 characters.
      {"centres under a parent of 100,000 characters", centres(kLongParent), "", CodesStartingWith("CES", longStart),
       ""},
      {"classes under %", classes(u"%"), "", CodesStartingWith("CRD", "%"), ""},
      {"classes under _", classes(u"_"), "", CodesStartingWith("CRD", "_"), ""},
      {"classes under _0", classes(u"_0"), "", CodesStartingWith("CRD", "_0"), ""},
      {"classes under the stored 3_02, beside 3.02 and 3102", classes(u"3_02"), "3_02,3_02.1",
       CodesStartingWith("CRD", "3_02"), "3_02,3_02.1"},
      {"classes under 3", classes(u"3"), "3,3.01,3.02,3102,3_02,3_02.1", CodesStartingWith("CRD", "3"),
       "3,3.01,3.02,3102,3_02,3_02.1"},
      {"classes under a parent of 100,000 characters", classes(kLongParent), "", CodesStartingWith("CRD", longStart),
       ""},
  };
}

// Each look-up given its stored value with NUL put at the start, in the middle and at the end;
// and a code with a blank at its end, which the database compares without it.
std::vector<HostRow> LookUpRows() {
  using daruz::IFinanceiro;
  struct LookUp {
    std::string name;
    std::u16string stored;
    std::function<bool(IFinanceiro&, const std::u16string&)> find;
    std::string table, column;
  };
  const LookUp lookUps[] = {
      {"customer by code", u"000001",
       [](IFinanceiro& f, const std::u16string& v) { return f.GetCliente()->FindCodigo(v); }, "CLI", "CODIGO"},
      {"customer by CNPJ", u"45723174000110",
       [](IFinanceiro& f, const std::u16string& v) { return f.GetCliente()->Find(v); }, "CLI", "CNPJCPF"},
      {"stock centre", u"101", [](IFinanceiro& f, const std::u16string& v) { return f.GetCentrosEstoque()->Find(v); },
       "CES", "CODIGO"},
      {"supplier by code", u"000001",
       [](IFinanceiro& f, const std::u16string& v) { return f.GetFornecedor()->FindCodigo(v); }, "FRN", "CODIGO"},
      {"supplier by CNPJ", u"45723174000110",
       [](IFinanceiro& f, const std::u16string& v) { return f.GetFornecedor()->Find(v); }, "FRN", "CNPJCPF"},
      {"item", u"0000000001", [](IFinanceiro& f, const std::u16string& v) { return f.GetItens()->FindCodigo(v); },
       "PRO", "CODIGO"},
      {"class", u"3.02", [](IFinanceiro& f, const std::u16string& v) { return f.GetReceitasDespesas()->Find(v); },
       "CRD", "CODIGO"},
      {"centres under a parent", u"1",
       [](IFinanceiro& f, const std::u16string& v) { return !f.GetCentrosEstoque()->getListaCES(v).empty(); }, "CES",
       "CODIGO"},
      {"classes under a parent", u"3",
       [](IFinanceiro& f, const std::u16string& v) { return !f.GetReceitasDespesas()->GetLista(u"", v).empty(); },
       "CRD", "CODIGO"},
  };
  std::vector<HostRow> rows;
  for (const LookUp& l : lookUps) {
    const std::size_t half = l.stored.size() / 2;
    const std::string stored = U8(l.stored);
    const std::pair<const char*, std::u16string> values[] = {
        {"at the start", kNul + l.stored},
        {"in the middle", l.stored.substr(0, half) + kNul + l.stored.substr(half)},
        {"at the end", l.stored + kNul},
    };
    for (const auto& [where, value] : values) {
      const std::u16string given = value;
      const auto find = l.find;
      // The same value, the NUL made by the database.
      const std::size_t at = given.find(u'\0');
      const std::string literal =
          "'" + U8(given.substr(0, at)) + "' || ascii_char(0) || '" + U8(given.substr(at + 1)) + "'";
      const bool list = l.name.find("under") != std::string::npos;
      rows.push_back({l.name + ", NUL " + where,
                      [find, given](IFinanceiro& f) { return Found(find(f, given)); }, "0",
                      "select count(*) from " + l.table + " where " + l.column +
                          (list ? " starting with " : " = ") + literal,
                      "0"});
    }
  }
  rows.push_back({"customer 000001 and a blank",
                  [](IFinanceiro& f) { return Found(f.GetCliente()->FindCodigo(u"000001 ")); }, "1",
                  "select count(*) from CLI where CODIGO = '000001 '", "1"});
  return rows;
}

std::vector<HostRow> SaveRows() {
  using daruz::IFinanceiro;
  const std::string refused = "O campo CODIGO contém o caractere de controle U+0000.";
  return {
      {"customer code holding NUL",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::ICliente> m = f.GetCliente();
         m->Append();
         m->SetCodigo(kNul + u"2");
         m->SetNome(u"Nulo");
         m->SetCNPJCPF(u"06990590000123");
         return Refusal([&] { m->Post(); }, [&] { m->Cancel(); });
       },
       refused, "select count(*) from CLI where CODIGO containing ascii_char(0) or CNPJCPF = '06990590000123'", "0"},
      {"supplier code holding NUL",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::IFornecedor> m = f.GetFornecedor();
         m->Append();
         m->SetCodigo(u"00" + kNul + u"2");
         m->SetNome(u"Nulo");
         return Refusal([&] { m->Post(); }, [&] { m->Cancel(); });
       },
       refused, "select count(*) from FRN where CODIGO containing ascii_char(0) or NOME = 'Nulo'", "0"},
      {"item code holding NUL",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::IItens> m = f.GetItens();
         m->Append();
         m->SetCodigo(u"2" + kNul);
         m->SetNome(u"Nulo");
         return Refusal([&] { m->Post(); }, [&] { m->Cancel(); });
       },
       refused, "select count(*) from PRO where CODIGO containing ascii_char(0) or NOME = 'Nulo'", "0"},
      {"stock centre code holding NUL",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::ICentroEstoque> m = f.GetCentrosEstoque();
         m->Append();
         m->SetCodigo(u"3" + kNul + u"1");
         m->SetNome(u"Nulo");
         return Refusal([&] { m->Post(); }, [&] { m->Cancel(); });
       },
       refused, "select count(*) from CES where CODIGO containing ascii_char(0) or NOME = 'Nulo'", "0"},
      // "0_" read as a pattern would take its sibling "01" for a child.
      {"receivable of the result centre 0_",
       [](IFinanceiro& f) {
         daruz::IPtr<daruz::IContasaReceber> m = f.GetContasaReceber();
         FillHostReceivable(*m, u"0001", u"01", 970);  // 1000 less ISS of 30
         m->SetCentroResultados(u"0_");
         return Refusal([&] { m->Post(); }, [] {});
       },
       "saved", "select count(*) from CRE where CRS_CODIGO = '0_'", "1"},
  };
}

class TextHost : public HostRowsTest {};

TEST_F(TextHost, AParentListsOnlyWhatLiesBelowItAndNulFindsNothingAndIsNeverStored) {
  std::vector<HostRow> rows = ParentRows();
  for (std::vector<HostRow> more : {LookUpRows(), SaveRows()}) rows.insert(rows.end(), more.begin(), more.end());
  ExpectRows(kRows, rows);
}

}  // namespace
