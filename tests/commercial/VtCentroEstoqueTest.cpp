// The stock-centre module: codes drawn under the mask's levels, the full level, the branch list,
// and the frame's guard and error wording.
#include <gtest/gtest.h>

#include <algorithm>

#include "StockFixture.h"
#include "commercial/VtCentroEstoque.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Strings.h"

namespace {

constexpr const char16_t* kNoRecord = u"Nenhum registro selecionado para alteração/exclusão.";
constexpr const char16_t* kLevelFull = u"Não há mais seqüencias disponíveis para este grupo de Contas.";

class CentroEstoque : public StockFixture {
 protected:
  void SetUp() override {
    StockFixture::SetUp();
    centro_ = facade_->GetCentrosEstoque();
  }
  void TearDown() override {
    centro_ = nullptr;
    StockFixture::TearDown();
  }
  // A new centre under mae ("" for a top-level one): its code.
  String Add(const String& nome, const String& mae = u"") {
    centro_->Append();
    centro_->SetNome(nome);
    centro_->SetCES_Codigo_Mae(mae);
    centro_->Post();
    return centro_->GetCodigo();
  }
  TdmdVtCentroEstoque& Module() { return dynamic_cast<TdmdVtCentroEstoque&>(*centro_); }

  IPtr<ICentroEstoque> centro_;
};

TEST_F(CentroEstoque, ChildCodesFollowTheGreatestSiblingUnderTheMask) {
  EXPECT_EQ(Add(u"Matriz"), u"1");
  EXPECT_EQ(Add(u"Insumos", u"1"), u"101");
  EXPECT_EQ(Add(u"Embalagens", u"1"), u"102");
  EXPECT_EQ(Add(u"Caixas", u"102"), u"102001");
  EXPECT_EQ(Add(u"Papelaria", u"1"), u"103");
  EXPECT_EQ(Add(u"Filial"), u"2");
  // Siblings written by others count; another company's do not.
  Script(
      "insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('01', '109', 'Antigo', '1');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('02', '201', 'Outra', '2')");
  EXPECT_EQ(Add(u"Papel", u"1"), u"110");
  EXPECT_EQ(Add(u"Depósito", u"2"), u"201");
  EXPECT_EQ(Committed("select NOME || '|' || CES_CODIGO_MAE from CES where EMP_CODIGO = '01' and CODIGO = '110'"),
            "Papel|1");
  EXPECT_EQ(Committed("select count(*) from CES where CES_CODIGO_MAE is null"), "2");
}

// A sibling whose part after the parent's code holds letters is no number of the level, at the
// top of the tree and under a parent alike.
TEST_F(CentroEstoque, SiblingsWhoseNumberHoldsLettersArePassedOver) {
  Script(
      "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '1', 'Matriz');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', 'X', 'Letra');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('01', '104', 'Insumos', '1');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('01', '1ZZ', 'Letras', '1');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('01', '12A', 'Misto', '1')");
  EXPECT_EQ(Add(u"Papel", u"1"), u"105");
  EXPECT_EQ(Add(u"Filial"), u"2");
}

TEST_F(CentroEstoque, AFullLevelStopsTheSaveAndAHostsCodeStays) {
  Script(
      "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '1', 'Um');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '9', 'Nove');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('01', '199', 'Cheio', '1')");
  for (const char16_t* mae : {u"", u"1"}) {
    SCOPED_TRACE(StringToUtf8(mae));
    centro_->Append();
    centro_->SetNome(u"Mais um");
    centro_->SetCES_Codigo_Mae(mae);
    try {
      centro_->Post();
      ADD_FAILURE() << "saved";
    } catch (const EAbort& e) {
      EXPECT_EQ(e.Message(), kLevelFull);
    }
    EXPECT_TRUE(Module().qryCES->FieldByName(u"CODIGO")->IsNull());
    centro_->Cancel();
  }
  EXPECT_EQ(Committed("select count(*) from CES"), "3");

  // Set by the host: stored as it stands, mask or not.
  centro_->Append();
  centro_->SetCodigo(u"77X");
  centro_->SetNome(u"Livre");
  centro_->Post();
  EXPECT_EQ(Committed("select NOME from CES where CODIGO = '77X'"), "Livre");
}

// A parent is a stored centre of the company, named without the blanks at its end: the code is
// drawn after its children's, and a parent that names no centre is refused before anything is
// stored. Blanks alone name none: a top-level centre.
TEST_F(CentroEstoque, AParentIsAStoredCentreWithoutTheBlanksAtItsEnd) {
  Script(
      "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '1', 'Matriz');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '2', 'Filial');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('02', '77', 'Outra empresa')");
  for (int n = 1; n <= 12; ++n)
    Script("insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('01', '2" +
           StringToUtf8(ZeroPadInt(n, 2)) + "', 'Filho', '2')");
  struct Case {
    const char* name;
    String mae;
    String outcome;  // "code|parent" stored, or the refusal before its "|"
  };
  const Case cases[] = {
      {"2", u"2", u"213|2"},
      {"a blank after 2", u"2 ", u"213|2"},
      {"blanks after 2", u"2   ", u"213|2"},
      {"blanks alone", u"   ", u"3|<null>"},
      {"a blank before 2", u" 2", u"Centro de Estoque  2 não cadastrado."},
      {"another company's", u"77", u"Centro de Estoque 77 não cadastrado."},
      {"a wildcard", u"%", u"Centro de Estoque % não cadastrado."},
      {"the parent and more", u"1--", u"Centro de Estoque 1-- não cadastrado."},
      {"letters", u"ção", u"Centro de Estoque ção não cadastrado."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    centro_->Append();
    centro_->SetNome(u"Novo");
    centro_->SetCES_Codigo_Mae(c.mae);
    const String failure = ExpectedFailure([&] { centro_->Post(); });
    if (failure.empty()) {
      EXPECT_EQ(centro_->GetCodigo() + u"|" + Utf8ToString(Committed(
                                                  "select coalesce(CES_CODIGO_MAE, '<null>') from CES where NOME = "
                                                  "'Novo'")),
                c.outcome);
      Script("delete from CES where NOME = 'Novo'");
    } else {
      EXPECT_EQ(failure.substr(0, failure.find(u'|')), c.outcome);
      EXPECT_TRUE(Module().qryCES->FieldByName(u"CODIGO")->IsNull());
      EXPECT_EQ(Module().qryCES->State(), TDataSetState::dsInsert);
      centro_->Cancel();
      EXPECT_EQ(Committed("select count(*) from CES where NOME = 'Novo'"), "0");
    }
  }
}

// A parent is checked when it is set or changed: a stored centre whose parent another program
// left without its row is saved in its other columns, and refused only for a new parent without
// one.
TEST_F(CentroEstoque, AStoredCentreWhoseParentHasNoRowIsSavedInItsOtherColumns) {
  Script(
      "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '1', 'Matriz');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('01', '301', 'Orfao', '3')");
  ASSERT_TRUE(centro_->Find(u"301"));
  centro_->Edit();
  centro_->SetNome(u"Renomeado");
  centro_->Post();
  EXPECT_EQ(Committed("select NOME || '|' || CES_CODIGO_MAE from CES where CODIGO = '301'"), "Renomeado|3");

  centro_->Edit();
  centro_->SetCES_Codigo_Mae(u"4");
  EXPECT_EQ(ExpectedFailure([&] { centro_->Post(); }),
            u"Centro de Estoque 4 não cadastrado.|CES.CES_CODIGO_MAE: CES has no row with the code 4 in company 01");
  centro_->Cancel();
  centro_->Edit();
  centro_->SetCES_Codigo_Mae(u"1");
  centro_->Post();
  EXPECT_EQ(Committed("select NOME || '|' || CES_CODIGO_MAE from CES where CODIGO = '301'"), "Renomeado|1");
}

TEST_F(CentroEstoque, TheBranchListAndFind) {
  Add(u"Matriz");
  Add(u"Insumos", u"1");
  Add(u"Embalagens", u"1");
  Add(u"Caixas", u"102");
  Add(u"Filial");
  Script("insert into CES (EMP_CODIGO, CODIGO, NOME) values ('02', '1', 'Outra')");
  EXPECT_EQ(centro_->getListaCES(u"1"), (IListaCES{u"1|Matriz", u"101|Insumos", u"102|Embalagens", u"102001|Caixas"}));
  EXPECT_EQ(centro_->getListaCES(u"102"), (IListaCES{u"102|Embalagens", u"102001|Caixas"}));
  EXPECT_EQ(centro_->getListaCES(u"").size(), 5u);
  // A code kept short is listed normalised by the mask.
  Script("insert into CES (EMP_CODIGO, CODIGO, NOME, CES_CODIGO_MAE) values ('01', '21', 'Curto', '2')");
  EXPECT_EQ(centro_->getListaCES(u"2"), (IListaCES{u"2|Filial", u"201|Curto"}));

  ASSERT_TRUE(centro_->Find(u"101"));
  EXPECT_EQ(centro_->GetNome() + u"|" + centro_->GetCES_Codigo_Mae(), u"Insumos|1");
  centro_->Edit();
  centro_->SetNome(u"Matérias-primas");
  centro_->Post();
  EXPECT_EQ(centro_->GetCodigo(), u"101");
  EXPECT_EQ(Committed("select NOME from CES where EMP_CODIGO = '01' and CODIGO = '101'"), "Matérias-primas");
  centro_->Delete();
  EXPECT_EQ(Committed("select count(*) from CES where EMP_CODIGO = '01' and CODIGO = '101'"), "0");

  EXPECT_FALSE(centro_->Find(u"999"));
  EXPECT_EQ(Failure([&] { centro_->Edit(); }), kNoRecord);
  EXPECT_EQ(Failure([&] { centro_->Delete(); }), kNoRecord);
}

// A centre stored with a code as long as its column (20 characters) is found, read and listed
// whole. A parent longer than the column matches no code, and its wildcards are characters of
// the code: the list is empty and no centre is selected. Blanks at the end of a parent are no
// part of it. A longer code than the module writes is refused by the save.
TEST_F(CentroEstoque, CodesAsLongAsTheColumnAreFoundAndListedWhole) {
  const String longo = u"12345678901234567890";
  Script("insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '12345678901234567890', 'Vinte');"
         "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', '1234567890', 'Dez')");
  ASSERT_TRUE(centro_->Find(longo));
  EXPECT_EQ(centro_->GetCodigo() + u"|" + centro_->GetNome(), longo + u"|Vinte");
  EXPECT_FALSE(centro_->Find(longo + u"1"));
  EXPECT_EQ(centro_->getListaCES(u"12345678901"), IListaCES{longo + u"|Vinte"});
  IListaCES todos = centro_->getListaCES(u"");
  std::sort(todos.begin(), todos.end());
  EXPECT_EQ(todos, (IListaCES{longo + u"|Vinte", u"1234567890|Dez"}));

  struct Case {
    const char* name;
    String mae;
    std::size_t rows;
  };
  const Case cases[] = {
      {"the code and a character", longo + u"0", 0},
      {"3,000 characters", String(3000, u'1'), 0},
      {"3,000 wildcards", String(3000, u'%'), 0},
      {"a blank after the code", longo + u" ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(centro_->getListaCES(c.mae).size(), c.rows);
  }
  centro_->getListaCES(String(3000, u'1'));
  EXPECT_EQ(centro_->GetCodigo(), u"");
  EXPECT_EQ(Failure([&] { centro_->Edit(); }), kNoRecord);

  centro_->Append();
  centro_->SetCodigo(u"12345678901");
  centro_->SetNome(u"Longo");
  const String refusal = Failure([&] { centro_->Post(); });
  EXPECT_TRUE(StartsStr(u"O campo CODIGO aceita até 10 caracteres; o texto tem 11.|", refusal))
      << StringToUtf8(refusal);
  centro_->Cancel();
  EXPECT_EQ(Committed("select count(*) from CES"), "2");
}

TEST_F(CentroEstoque, ADuplicateCodeComesBackRewordedAndTheCentreStaysInEdit) {
  Add(u"Matriz");
  centro_->Open();
  centro_->Append();
  centro_->SetCodigo(u"1");
  centro_->SetNome(u"Repetido");
  const String message = Failure([&] { centro_->Post(); });
  EXPECT_TRUE(StartsStr(u"Código ou identificador da tabela ", message)) << StringToUtf8(message);
  EXPECT_NE(message.find(u"|"), String::npos);
  centro_->Cancel();
  EXPECT_EQ(Committed("select count(*) from CES"), "1");
}

}  // namespace
