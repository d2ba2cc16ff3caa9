// The stock-centre module: codes drawn under the mask's levels, the full level, the branch list,
// and the frame's guard and error wording.
#include <gtest/gtest.h>

#include "StockFixture.h"
#include "commercial/VtCentroEstoque.h"
#include "framework/data/NqQuery.h"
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

TEST_F(CentroEstoque, AFullLevelStopsTheSaveAndAHostsCodeStays) {
  Script(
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
  EXPECT_EQ(Committed("select count(*) from CES"), "2");

  // Set by the host: stored as it stands, mask or not.
  centro_->Append();
  centro_->SetCodigo(u"77X");
  centro_->SetNome(u"Livre");
  centro_->Post();
  EXPECT_EQ(Committed("select NOME from CES where CODIGO = '77X'"), "Livre");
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
