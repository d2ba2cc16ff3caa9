// The table-code list and its lookup, and the checks on hierarchical registries (children of a
// code, inactive rows) against an embedded database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BusinessDatabaseFixture.h"
#include "facade/VtCadastros.h"
#include "facade/VtConst.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

}  // namespace

TEST(DescricaoTabela, ExactCodeFirstThenTheFirstCodeContainingTheText) {
  struct Case {
    StringView code;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {u"SCL", "Serviço do cliente"},               // the first of the two SCL entries
      {u"BVP", "Baixas de Vencimentos a Pagar"},    // not BVP_BVP
      {u"CRE", "Contas a Receber"},                 // CREESP comes earlier
      {u"CLI", "Clientes"},                         // MCLIAGCCOBR comes earlier
      {u"BVP_BVP", "Mapeamento das Baixas de Vencimentos do Contas a Pagar com a Contabilidade"},
      {u"CFO", "CFOP"},                             // no exact code: substring
      {u"MCLIAG", "Filtro de cliente com relação a tabela AGC na tela de Cobrança (filtro temporário)"},
      {u"cre", ""},                                 // case counts
      {u"", ""},
      {u"ZZZ", ""},
      {u"CRE|", ""},                                // the description is no part of the code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.code));
    EXPECT_EQ(U8(DescricaoTabela(c.code)), c.expected);
  }
}

TEST(DescricaoTabela, TheListKeepsItsOrder) {
  ASSERT_EQ(TabelasSistema.size(), 371u);
  struct Case {
    int position;  // from 1
    const char* entry;
  };
  const std::vector<Case> cases = {
      {1, "SCL|Serviço do cliente"},       {17, "CFG|Configurações"},
      {72, "CLI|Clientes"},                {91, "SCL|Serviços do Cliente"},
      {120, "CRE|Contas a Receber"},       {141, "BVP|Baixas de Vencimentos a Pagar"},
      {310, "CES|Centro de Estoque"},      {349, "IRE|Itens da Requisição"},
      {371, "BVP_BVP|Mapeamento das Baixas de Vencimentos do Contas a Pagar com a Contabilidade"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(U8(TabelasSistema[c.position - 1]), c.entry);
  }
  for (StringView entry : TabelasSistema) {
    SCOPED_TRACE(U8(entry));
    EXPECT_EQ(std::count(entry.begin(), entry.end(), u'|'), 1);
  }
}

class RegistryChecks : public BusinessDatabaseFixture {
 protected:
  void SetUp() override {
    BusinessDatabaseFixture::SetUp();
    for (const char16_t* row : {u"'01', '1', 0", u"'01', '101', 0", u"'01', '10101', 0", u"'01', '102', 1",
                                u"'02', '2', 0", u"'02', '201', 0", u"'01', '1_', 0", u"'01', '1_1', 0"})
      Execute(String(u"insert into CRS (EMP_CODIGO, CODIGO, INATIVO) values (") + row + u")");
    Execute(u"insert into CRS (EMP_CODIGO, CODIGO, INATIVO) values ('01', '103', null)");
    for (const char16_t* row : {u"'01', 1, '1'", u"'01', 1, '11'", u"'01', 2, '1'"})
      Execute(String(u"insert into LAF (EMP_CODIGO, APF_SEQUENCIAL, CODIGO) values (") + row + u")");
  }
};

TEST_F(RegistryChecks, PossuiFilhosLooksForLongerCodesOfTheSameCompany) {
  struct Case {
    String empresa, codigo, tabela;
    int sequencial;
    bool expected;
  };
  const std::vector<Case> cases = {
      {u"01", u"101", u"CRS", 0, true},    {u"01", u"10101", u"CRS", 0, false},
      {u"01", u"1", u"CRS", 0, true},      {u"01", u"", u"CRS", 0, false},
      {u"01", u"102", u"CRS", 0, false},   {u"02", u"101", u"CRS", 0, false},  // other company
      {u"01", u"2", u"CRS", 0, false},     {u"01", u"1'", u"CRS", 0, false},   // bound, not pasted
      {u"01", u"1", u"LAF", 1, true},      {u"01", u"1", u"LAF", 2, false},    // LAF by sequence
      // A code's "%" and "_" are its own characters: "1_" has its child "1_1", and no sibling that
      // the code read as a pattern would take.
      {u"01", u"1_", u"CRS", 0, true},     {u"01", u"10_", u"CRS", 0, false},
      {u"01", u"1%", u"CRS", 0, false},    {u"01", u"_", u"CRS", 0, false},
      {u"01", u"101 ", u"CRS", 0, true},   // blanks at the end are no part of a code
      {u"01", String(100000, u'1'), u"CRS", 0, false},
      {u"01", String(u"1") + Char(0), u"CRS", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.empresa + u"/" + c.codigo + u"/" + c.tabela));
    EXPECT_EQ(PossuiFilhos(c.empresa, c.codigo, c.tabela, c.sequencial), c.expected);
  }
}

TEST_F(RegistryChecks, RegistroInativoReadsTheFlagAndZeroWithoutARow) {
  EXPECT_EQ(RegistroInativo(u"01", u"102", u"CRS"), 1);
  EXPECT_EQ(RegistroInativo(u"01", u"101", u"CRS"), 0);
  EXPECT_EQ(RegistroInativo(u"01", u"103", u"CRS"), 0);  // null
  EXPECT_EQ(RegistroInativo(u"01", u"999", u"CRS"), 0);
  EXPECT_EQ(RegistroInativo(u"02", u"102", u"CRS"), 0);
  EXPECT_EQ(RegistroInativo(u"0'1", u"102", u"CRS"), 0);  // bound, not pasted
  EXPECT_EQ(RegistroInativo(u"01", String(u"102") + Char(0), u"CRS"), 0);
}

TEST_F(RegistryChecks, TableNamesMustBePlainIdentifiers) {
  for (const char16_t* table : {u"CRS where 1=1 --", u"CRS;", u"", u"C RS"}) {
    SCOPED_TRACE(U8(table));
    EXPECT_THROW(PossuiFilhos(u"01", u"1", table, 0), Exception);
    EXPECT_THROW(RegistroInativo(u"01", u"1", table), Exception);
  }
}
