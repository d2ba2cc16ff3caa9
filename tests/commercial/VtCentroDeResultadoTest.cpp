/*
 * Exercises three registries through the facade: result centres, the classes of income and
 * expense, and municipalities. Rows are mostly planted with SQL, the interface is called, and the
 * outcome is read back from the returned lists, the tables or the audit rows. The longest part
 * concerns the code drawn for a new centre and the state a module is left in when its save fails.
 * One test also reads the session log, because the returned list alone cannot show which statement
 * was opened.
 */
#include "commercial/VtCentroDeResultado.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RegistriesFixture.h"
#include "SessionLogCapture.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqJSON.h"
#include "platform/Strings.h"

namespace {

class CentroDeResultado : public RegistriesFixture {
 protected:
  void SetUp() override {
    RegistriesFixture::SetUp();
    centre_ = facade_->GetCentroDeResultado();
  }
  void TearDown() override {
    // The module is released before the base fixture is taken down.
    centre_ = nullptr;
    RegistriesFixture::TearDown();
  }
  // Saves a centre with a name alone and returns its code, so the module has to draw one.
  String Add(const String& name) {
    centre_->Append();
    centre_->SetNome(name);
    centre_->Post();
    return centre_->GetCodigo();
  }
  // Casts the interface to the class behind it, which gives the tests access to the query and its
  // state. A wrong type throws std::bad_cast.
  TdmdVtCentroDeResultado& Module() { return dynamic_cast<TdmdVtCentroDeResultado&>(*centre_); }

  IPtr<ICentroDeResultado> centre_;
};

TEST_F(CentroDeResultado, NewCentresTakeThreeDigitsAfterTheGreatestCode) {
  EXPECT_EQ(Add(u"Primeiro"), u"001");
  Script("insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '041', 'Quarenta e um');"
         "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('02', '077', 'Outra empresa')");
  // The greatest code of company 01 is 041, so 042 follows; 077 belongs to company 02 and does not
  // count.
  EXPECT_EQ(Add(u"Seguinte"), u"042");
  EXPECT_EQ(Audit(u"SIS_Codigo || '|' || Modulo || '|' || Operacao || '|' || Chave"), u"1|CRS|I|001\n1|CRS|I|042");
  // A code set by the host stays.
  centre_->Append();
  // A given code is neither padded to three digits nor replaced.
  centre_->SetCodigo(u"9");
  centre_->SetNome(u"Dado");
  centre_->Post();
  EXPECT_EQ(centre_->GetCodigo(), u"9");
}

// A drawn code is a first-level one that no stored centre is above or below in the tree: the
// next three-digit number after the greatest code of one to three digits (by value, another
// company's aside), passing over every number a stored code begins or whose code begins one;
// past "999" the save is refused before anything is written. The mother centre given (a stored
// one whose code is no number) plays no part.
TEST_F(CentroDeResultado, ANewCentreTakesAFirstLevelCodeOutsideEveryStoredBranch) {
  const String refused =
      u"Não há código disponível para um novo centro de resultado no primeiro nível (001 a 999); informe o código "
      u"do centro.";
  // Each case lists the stored codes and the result. With 01 and 009 the greatest value is 9, so
  // 010 is next; but 010 to 019 begin with 01, and 020 is the first one free. With 990 and 99 the
  // search starts at 991, and since every number up to 999 begins with 99, the save is refused.
  struct Case {
    const char* name;
    std::vector<std::string> stored;
    String code;  // or the refusal
  } cases[] = {
      {"none", {}, u"001"},
      {"01 sorts above 002", {"01", "002"}, u"003"},
      {"010 to 019 lie below 01", {"01", "009"}, u"020"},
      {"a blank at the end of 01", {"01 ", "009"}, u"020"},
      {"100 to 199 lie below 1", {"1", "099"}, u"200"},
      {"a code of blanks is none", {" ", "004"}, u"005"},
      {"a deeper branch", {"001", "001001", "0010010101"}, u"002"},
      {"a child whose parent is not stored", {"001", "0020101"}, u"003"},
      {"99 is greater than 050", {"050", "99"}, u"100"},
      {"010 is greater than 9", {"9", "010"}, u"011"},
      {"ZZZ alone", {"ZZZ"}, u"001"},
      {"ZZZ and 9A above 041", {"041", "9A", "ZZZ"}, u"042"},
      {"digits wider than the first level", {"007", "9999999999"}, u"008"},
      {"the last number left", {"998"}, u"999"},
      {"no number left", {"999"}, refused},
      {"999 and a longer code", {"999", "1000"}, refused},
      {"the numbers left lie below 99", {"990", "99"}, refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Company 02 holds the code 02 on purpose: if it counted, 020 to 029 would be taken and the
    // cases that expect 020 would fail. MAE is the mother centre given below, a stored code that
    // is no number.
    Script("delete from CRS; insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('02', '02', 'Outra empresa');"
           "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', 'MAE', 'Mae')");
    for (const std::string& code : c.stored)
      Script("insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '" + code + "', 'Guardado')");
    centre_->Append();
    centre_->SetNome(u"Novo");
    centre_->SetCRS_Codigo_Mae(u"MAE");
    const String failure = ExpectedFailure([&] { centre_->Post(); });
    // An empty failure text means that the save went through, so one comparison serves both the
    // drawn code and the refusal.
    EXPECT_EQ(failure.empty() ? centre_->GetCodigo() : failure, c.code);
    EXPECT_EQ(Current(u"select count(*) from CRS where NOME = 'Novo'"), failure.empty() ? u"1" : u"0");
    if (!failure.empty()) {
      // After a refusal the new record is still being edited, with its code left null. Cancel
      // drops it before the next case appends its own.
      EXPECT_TRUE(Module().qryCRS->FieldByName(u"CODIGO")->IsNull());
      centre_->Cancel();
    }
  }
}

TEST_F(CentroDeResultado, AFailedSaveReadsTheSelectionAgainWithNothingPending) {
  // With 999 stored no code could be drawn, so the save below gets as far as the repeated code
  // only because the host gives one.
  Script("insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '999', 'Cheio');"
         "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '100', 'Cem')");
  ASSERT_TRUE(centre_->FindCodigo(u"999"));
  // The host gives a code that a stored centre holds.
  const String failure = Failure([&] {
    centre_->Append();
    centre_->SetCodigo(u"100");
    centre_->SetNome(u"Repetido");
    centre_->Post();
  });
  // The first 75 characters are the message up to and including the bar; what follows the bar is
  // not compared.
  EXPECT_EQ(Copy(failure, 1, 75), u"Código ou identificador da tabela Centro de Resultado não pode se repetir.|")
      << StringToUtf8(failure);
  EXPECT_EQ(Module().qryCRS->State(), TDataSetState::dsBrowse);
  // The centre selected before Append is back, not the record that failed.
  EXPECT_EQ(centre_->GetNome(), u"Cheio");
  EXPECT_EQ(Module().qryCRS->RecordCount(), 1);
  // The failed insert is not sent with the next save.
  centre_->Edit();
  centre_->SetNome(u"Cheio de novo");
  centre_->Post();
  EXPECT_EQ(Current(u"select count(*) || '|' || max(Nome) from CRS where Codigo = '999'"), u"1|Cheio de novo");
  // The two centres planted at the start are still the only ones: "Repetido" was stored neither by
  // its own save nor by the later one.
  EXPECT_EQ(Current(u"select count(*) from CRS"), u"2");
}

TEST_F(CentroDeResultado, ListsAndDeletion) {
  Script("insert into CRS (EMP_CODIGO, CODIGO, NOME, CRS_CODIGO_MAE, CONTACONTABIL, INATIVO, GCR_CODIGO) "
         "values ('01', '001', 'Vendas', '', '3.1', 0, 'G1')");
  // The empty mother centre keeps its place between two bars, and the line ends with a bar.
  EXPECT_EQ(centre_->GetListaCompleta(), TLista({u"01|001|Vendas||3.1|0|G1|"}));
  ASSERT_TRUE(centre_->FindNome(u"Vendas"));
  centre_->Delete();
  EXPECT_EQ(Current(u"select count(*) from CRS"), u"0");
  EXPECT_EQ(AuditText(),
            u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=001\r\nNOME=Vendas\r\nExclusão de Centro de Resultado a partir da DARuz.dll\r\n");
}

TEST_F(CentroDeResultado, ClassesAreListedByNatureAndMotherAccount) {
  Script("insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) values ('01', '3', 'Receitas', 'S', 'E');"
         "insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) values ('01', '3.01', 'Vendas', 'A', 'E');"
         "insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) values ('01', '4.01', 'Aluguel', 'A', 'S');"
         "insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) values ('02', '3.02', 'Outra', 'A', 'E');"
         "insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) values ('01', '4.02.001.0001', 'Luz', 'S', 'S');"
         "insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) "
         "values ('01', '4.02.001.0001.01', 'Sede', 'A', 'S');"
         "insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) values ('01', '4.02.001.0002', 'Agua', 'A', 'S')");
  IPtr<IReceitasDespesas> classes = facade_->GetReceitasDespesas();
  // The first argument is the nature and the second the mother account; an empty one does not
  // restrict the list. The mother account itself is part of the result.
  EXPECT_EQ(classes->GetLista(u"", u"3"), IListaCRD({u"3|Receitas|S|E", u"3.01|Vendas|A|E"}));
  EXPECT_EQ(classes->GetLista(u"S", u""), IListaCRD({u"4.01|Aluguel|A|S", u"4.02.001.0001|Luz|S|S",
                                                     u"4.02.001.0001.01|Sede|A|S", u"4.02.001.0002|Agua|A|S"}));
  // Seven classes are stored and one of them belongs to company 02, which leaves six.
  EXPECT_EQ(classes->GetLista(u"", u"").size(), 6u);
  // A mother account longer than the code's field (10) but within its column (20) is compared
  // whole: its sibling is not below it.
  EXPECT_EQ(classes->GetLista(u"S", u"4.02.001.0001"),
            IListaCRD({u"4.02.001.0001|Luz|S|S", u"4.02.001.0001.01|Sede|A|S"}));
  // The mother account is a bound value.
  EXPECT_TRUE(classes->GetLista(u"", u"3' or '1'='1").empty());
  ASSERT_TRUE(classes->Find(u"3.01"));
  EXPECT_EQ(classes->GetTipo() + classes->GetNatureza(), u"AE");
  // The code 3.02 exists, but in company 02.
  EXPECT_FALSE(classes->Find(u"3.02"));
}

// A mother account holding NUL lists nothing, and what opens binds nothing: a driver that refuses
// NUL in every statement (SQL Server's) lists nothing all the same.
TEST_F(CentroDeResultado, AMotherAccountHoldingNulListsNothingWithNothingBound) {
  Script("insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) values ('01', '3', 'Receitas', 'S', 'E');"
         "insert into CRD (EMP_CODIGO, CODIGO, NOME, TIPO, NATUREZA) values ('01', '3.01', 'Vendas', 'A', 'E')");
  IPtr<IReceitasDespesas> classes = facade_->GetReceitasDespesas();
  // The NUL is built by count and character, because a String made from a literal would end before
  // it.
  const String nul(1, u'\0');
  // The capture starts after the registry object is obtained, so the statements counted below come
  // from the three lists.
  SessionLogCapture log;
  for (const String& mae : {nul + u"3", u"3" + nul, u"3" + nul + u".01"}) {
    SCOPED_TRACE(StringToUtf8(mae));
    EXPECT_TRUE(classes->GetLista(u"E", mae).empty());
  }
  // The count matters as much as the check inside the loop: with no line logged, the loop would
  // pass without having checked anything.
  int opened = 0;
  for (const String& line : log.Lines()) {
    if (!ContainsText(line, u"from CRD")) continue;
    ++opened;
    EXPECT_TRUE(ContainsStr(line, u"where 1=0")) << StringToUtf8(line);
  }
  EXPECT_EQ(opened, 3);
  // The same object lists normally afterwards, so the condition that matches nothing does not stay
  // in its query.
  EXPECT_EQ(classes->GetLista(u"E", u"3"), IListaCRD({u"3|Receitas|S|E", u"3.01|Vendas|A|E"}));
}

TEST_F(CentroDeResultado, MunicipalitiesAsRowsAndAsJSONThatReadsBack) {
  Script("insert into UFD (SIGLA, NOME) values ('SP', 'São Paulo');"
         "insert into MUN (UFD_SIGLA, CODIGO, NOME) values ('SP', '50308', 'São Paulo');"
         "insert into MUN (UFD_SIGLA, CODIGO, NOME) values ('SP', '00001', 'Vila \"Nova\" / Sul\\');"
         "insert into MUN (UFD_SIGLA, CODIGO, NOME) values ('RJ', '04557', 'Rio de Janeiro')");
  // Adds a tab to the name that already holds quotes, a slash and a backslash, so that one row
  // covers the characters JSON has to escape and the slash, which may stay as it is.
  Script(std::string("update MUN set NOME = NOME || ascii_char(9) || 'x' where CODIGO = '00001'"));
  IPtr<IMunicipio> municipalities = facade_->GetMunicipio();
  EXPECT_EQ(municipalities->GetListaMunicipiosARRAY(u"RJ"), TLista({u"RJ|04557|Rio de Janeiro"}));
  EXPECT_EQ(municipalities->GetListaMunicipios(u"").size(), 3u);
  // A state without municipalities gives an empty array, not an empty text.
  EXPECT_EQ(municipalities->GetListaMunicipiosJSON(u"MG"), u"[]");

  const String json = municipalities->GetListaMunicipiosJSON(u"SP");
  // Pos counts from 1 and returns 0 when nothing is found. The escaped quotes are looked for in
  // the raw text, since they are gone once it is parsed.
  EXPECT_NE(Pos(u"\\\"Nova\\\"", json), 0) << StringToUtf8(json);
  const std::unique_ptr<TNqJSONbase> lido = TNqJSON::ParseText(json);
  ASSERT_NE(lido, nullptr);
  ASSERT_EQ(lido->GetCount(), 2);
  const TLista linhas = municipalities->GetListaMunicipiosARRAY(u"SP");
  for (int i = 0; i < 2; ++i) {
    auto* objeto = static_cast<TNqJSONcustomlist*>(lido.get())->getObject(i);
    ASSERT_NE(objeto, nullptr);
    // The names are joined to check both the members and their order: CODIGO, NOME, UF.
    EXPECT_EQ(objeto->NameOf(0) + objeto->NameOf(1) + objeto->NameOf(2), u"CODIGONOMEUF");
    // The parsed values are put in the order of the plain rows and compared by position, so both
    // lists have to come in the same order.
    EXPECT_EQ(objeto->getString(u"UF") + u"|" + objeto->getString(u"CODIGO") + u"|" + objeto->getWideString(u"NOME"),
              linhas[i]);
  }
}

}  // namespace
