/*
 * Checks a table that leads from IBGE municipality codes to names: chosen lookups first, then its
 * coverage of the project's list, then the form of each code and name it holds. The table is
 * filled once for the suite and the tests only read it, so they can run in any order.
 */
#include "documents/invoices/Municipios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

namespace {

class Municipios : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeMunicipios(); }
};

// The code must match in full: a blank before or after it is not trimmed. An unknown or empty code
// gives an empty name and raises nothing.
TEST_F(Municipios, NomeMunicipio_LooksUpTheExactCode) {
  struct Case {
    String codigo, nome;
  } cases[] = {
      {u"5300108", u"BRASILIA"},
      {u"2304400", u"FORTALEZA"},
      {u"234400", u"FORTALEZA"},
      {u"2900023", u"CALCADA"},
      {u"2900024", u"BELA VISAO"},
      {u"1100015", u"ALTA FLORESTA D OESTE"},
      {u"2408409", u"OLHO-D AGUA DO BORGES"},
      {u"2207793", u"PAU D\u00B4ARCO DO PIAUI"},
      {u"5105507", u"VILA BELA DA SANTISSIMA TRINDADE"},  // 32 characters
      {u"", u""},
      {u"9999999", u""},
      {u" 5300108", u""},
      {u"5300108 ", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.codigo));
    EXPECT_EQ(NomeMunicipio(c.codigo), c.nome);
  }
}

// The committed table matches the project's copy of the IBGE list: one entry per row plus the
// three further rows, 8,192 buckets after the growth from 64.
TEST_F(Municipios, Table_HoldsEveryListRowAndTheThreeExtras) {
  // The macro must be a string literal, because it is joined to the path at compile time.
  std::ifstream list(DARUZ_SOURCE_DIR "/tools/municipalities/ibge-municipalities.tsv");
  ASSERT_TRUE(list.good());
  std::string line;
  std::getline(list, line);  // header
  int rows = 0;
  while (std::getline(list, line)) {
    if (line.empty()) continue;
    ++rows;
    const std::string code = line.substr(0, line.find('\t'));
    SCOPED_TRACE(code);
    EXPECT_TRUE(TabelaMunicipios()->KeyExists(Utf8ToString(code)));
  }
  EXPECT_EQ(rows, 5570);
  // That makes 5,573 entries. They are more than three quarters of 4,096 buckets (3,072) but fewer
  // than three quarters of 8,192 (6,144), so growth stops at the count below.
  EXPECT_EQ(TabelaMunicipios()->Size(), rows + 3);
  EXPECT_EQ(TabelaMunicipios()->BucketCount(), 8192);
}

TEST_F(Municipios, Names_AreUpperCaseLettersBlanksAndHyphens) {
  const String kPrefixes[] = {u"11", u"12", u"13", u"14", u"15", u"16", u"17", u"21", u"22", u"23",
                              u"24", u"25", u"26", u"27", u"28", u"29", u"31", u"32", u"33", u"35",
                              u"41", u"42", u"43", u"50", u"51", u"52", u"53"};
  std::map<String, int> perState;
  // Walks the table itself and not the list, so the three extra rows are checked as well.
  auto entries = TabelaMunicipios()->GetEnumerator();
  while (entries->MoveNext()) {
    const String& codigo = entries->Current()->Key();
    const String nome = NomeMunicipio(codigo);
    SCOPED_TRACE(StringToUtf8(codigo + u" " + nome));
    EXPECT_TRUE(codigo.size() == 7 || codigo == u"234400");
    EXPECT_NE(std::find(std::begin(kPrefixes), std::end(kPrefixes), codigo.substr(0, 2)), std::end(kPrefixes));
    ++perState[codigo.substr(0, 2)];
    ASSERT_FALSE(nome.empty());
    EXPECT_NE(nome.front(), u' ');
    EXPECT_NE(nome.back(), u' ');
    EXPECT_EQ(nome.find(u"  "), String::npos);
    for (Char c : nome) {
      // The acute accent is let through for one code only; in another name it would fail the test.
      const bool allowed = (c >= u'A' && c <= u'Z') || c == u' ' || c == u'-' || (c == u'\u00B4' && codigo == u"2207793");
      EXPECT_TRUE(allowed) << static_cast<int>(c);
    }
  }
  EXPECT_EQ(perState[u"12"], 22);   // Acre
  EXPECT_EQ(perState[u"53"], 1);    // Distrito Federal
  EXPECT_EQ(perState[u"23"], 185);  // Ceará with its extra row
  EXPECT_EQ(perState[u"29"], 419);  // Bahia with its two
}

}  // namespace
