/*
 * Drives the requisition module through the facade against a real database, in the order a caller
 * would: search, move, edit, save and delete. A requisition and its item module work as a pair,
 * where moving the first reloads the second and saving the first stores the items added to it. The
 * tests read results both through the interfaces and by SQL on the tables, so that what is shown
 * and what is stored are checked apart. An item module taken directly from the facade has no
 * requisition above it and serves for look-ups only.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "StockFixture.h"
#include "commercial/VtRequisicoes.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

namespace {

// Requisitions of company 01 (and one of 02) on a facade that selected 01: R1 of result centre
// C1 on 5 March at midnight with a product of group G1, R2 of C2 on 5 March at 10:00, R3 of C1
// on 6 March.
class Requisicoes : public StockFixture {
 protected:
  void SetUp() override {
    StockFixture::SetUp();
    Script(
        "insert into GIT (EMP_CODIGO, CODIGO, NOME) values ('01', 'G1', 'Ferragens');"
        "insert into PRO (EMP_CODIGO, CODIGO, NOME, GIT_CODIGO) values ('01', 'P1', 'Parafuso', 'G1');"
        "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P2', 'Papel');"
        "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', 'C1', 'Oficina');");
  }

  // Kept out of SetUp because some tests need to start without requisitions, either to search an
  // empty table or to see the first code assigned.
  void Armazenadas() {
    Script(
        "insert into RIT (EMP_CODIGO, CODIGO, CRS_CODIGO, DATA) values ('01', 'R1', 'C1', '2024-03-05');"
        "insert into RIT (EMP_CODIGO, CODIGO, CRS_CODIGO, DATA) values ('01', 'R2', 'C2', '2024-03-05 10:00');"
        "insert into RIT (EMP_CODIGO, CODIGO, CRS_CODIGO, DATA) values ('01', 'R3', 'C1', '2024-03-06');"
        "insert into RIT (EMP_CODIGO, CODIGO, CRS_CODIGO, DATA) values ('02', 'R9', 'C1', '2024-03-05');"
        "insert into IRE (EMP_CODIGO, RIT_CODIGO, PRO_CODIGO, QUANTIDADE) values ('01', 'R1', 'P1', 2);"
        "insert into IRE (EMP_CODIGO, RIT_CODIGO, PRO_CODIGO, QUANTIDADE) values ('01', 'R2', 'P2', 3);"
        "insert into IRE (EMP_CODIGO, RIT_CODIGO, PRO_CODIGO, QUANTIDADE) values ('01', 'R3', 'P2', 4);"
        "insert into IRE (EMP_CODIGO, RIT_CODIGO, PRO_CODIGO, QUANTIDADE) values ('01', 'R3', 'P1', 5)");
  }

  // The codes the module holds, in its order, after a search.
  static String Codigos(IRequisicoes& requisicoes) {
    // Walks the module from its first row, so it leaves the current requisition at the end and not
    // where the caller had it.
    String codigos;
    for (requisicoes.First(); !requisicoes.Eof(); requisicoes.Next())
      codigos += (codigos.empty() ? u"" : u",") + requisicoes.GetCodigo();
    return codigos;
  }
};

TEST_F(Requisicoes, FindRequisicoesNarrowsByEachArgumentGiven) {
  IPtr<IRequisicoes> requisicoes = facade_->GetRequisicoes();
  EXPECT_FALSE(requisicoes->FindRequisicoes(u"", u"", 0));
  Armazenadas();

  // An empty centre or group and a zero date each mean that the argument does not narrow the
  // search.
  struct Caso {
    const char16_t* centro;
    const char16_t* grupo;
    TDateTime data;
    const char16_t* codigos;
  };
  // R3 holds products with and without the group and is still listed once for G1. R2 holds only
  // P2, which has no group, so C2 with G1 gives nothing. R9 of company 02 never appears.
  const Caso casos[] = {
      {u"", u"", 0, u"R1,R2,R3"},
      {u"C1", u"", 0, u"R1,R3"},
      {u"", u"G1", 0, u"R1,R3"},
      // Only the rows of that day at midnight.
      {u"", u"", EncodeDate(2024, 3, 5), u"R1"},
      {u"C2", u"G1", 0, u""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(StringToUtf8(caso.codigos));
    // The search must return true exactly when the expected list is not empty.
    EXPECT_EQ(requisicoes->FindRequisicoes(caso.centro, caso.grupo, caso.data), *caso.codigos != 0);
    EXPECT_EQ(Codigos(*requisicoes), caso.codigos);
  }
}

// Every move lists the items of the requisition it makes current, and no other's (items left
// from the requisition before would be edited and saved as the new one's).
TEST_F(Requisicoes, NavigationReopensTheItemsOfTheCurrentRequisition) {
  Armazenadas();
  IPtr<IRequisicoes> requisicoes = facade_->GetRequisicoes();
  IPtr<IItensRequisicao> itens = requisicoes->GetItensRequisicao();
  struct Passo {
    const char* nome;
    std::function<void()> move;
    const char16_t* atual;
    bool eof;
    // A set, because the order of the items within a requisition is not part of what is checked.
    std::set<String> linhas;
  };
  // The steps form one path: each starts where the one before ended, so their order matters.
  // Arriving at R3 with Next leaves Eof false, while Last sets it at once. A Next beyond the end
  // keeps R3 and its items.
  const Passo passos[] = {
      {"FindRequisicoes", [&] { requisicoes->FindRequisicoes(u"", u"", 0); }, u"R1", false, {u"R1:P1=2"}},
      {"Next", [&] { requisicoes->Next(); }, u"R2", false, {u"R2:P2=3"}},
      {"Next to the last", [&] { requisicoes->Next(); }, u"R3", false, {u"R3:P1=5", u"R3:P2=4"}},
      {"Prior", [&] { requisicoes->Prior(); }, u"R2", false, {u"R2:P2=3"}},
      {"First", [&] { requisicoes->First(); }, u"R1", false, {u"R1:P1=2"}},
      {"Last", [&] { requisicoes->Last(); }, u"R3", true, {u"R3:P1=5", u"R3:P2=4"}},
      {"Next past the last", [&] { requisicoes->Next(); }, u"R3", true, {u"R3:P1=5", u"R3:P2=4"}},
      {"Find", [&] { requisicoes->Find(u"R2"); }, u"R2", false, {u"R2:P2=3"}},
      {"FindRequisicoes of C1", [&] { requisicoes->FindRequisicoes(u"C1", u"", 0); }, u"R1", false, {u"R1:P1=2"}},
      {"Next within C1", [&] { requisicoes->Next(); }, u"R3", false, {u"R3:P1=5", u"R3:P2=4"}},
  };
  for (const Passo& passo : passos) {
    SCOPED_TRACE(passo.nome);
    passo.move();
    EXPECT_EQ(requisicoes->GetCodigo(), passo.atual);
    EXPECT_EQ(requisicoes->Eof(), passo.eof);
    std::set<String> linhas;
    for (itens->First(); !itens->Eof(); itens->Next())
      linhas.insert(itens->GetCodigo() + u":" + itens->GetItem() + u"=" + FloatToStr(itens->GetQuantidade()));
    EXPECT_EQ(linhas, passo.linhas);
  }
}

TEST_F(Requisicoes, OnlyItemSavesWriteAuditRowsAndTheItemsGoWithTheirRequisition) {
  IPtr<IRequisicoes> requisicoes = facade_->GetRequisicoes();
  requisicoes->Append();
  requisicoes->SetCentroDeResultados(u"C1");
  // An empty stock centre is stored as null, which the coalesce below shows.
  requisicoes->SetCentroDeEstoque(u"");
  requisicoes->SetData(EncodeDate(2024, 3, 5));
  IPtr<IItensRequisicao> itens = requisicoes->GetItensRequisicao();
  // The items are posted before the requisition has been saved. Its Post then stores both under
  // the code 000001.
  for (const char16_t* produto : {u"P1", u"P2"}) {
    itens->Append();
    itens->SetItem(produto);
    itens->SetQuantidade(1);
    itens->Post();
  }
  requisicoes->Post();
  const std::string codigo = StringToUtf8(requisicoes->GetCodigo());
  EXPECT_EQ(codigo, "000001");
  EXPECT_EQ(Committed("select coalesce(CES_CODIGO, '<null>') from RIT"), "<null>");
  EXPECT_EQ(Committed("select count(*) from IRE where RIT_CODIGO = '000001'"), "2");
  // Each entry joins module IRE, operation I, system 6 and the requisition's code, one for each
  // item. No entry stands for the requisition itself.
  EXPECT_EQ(Committed("select list(MODULO || OPERACAO || SIS_CODIGO || CHAVE, ',') from AUD"),
            "IREI6" + codigo + ",IREI6" + codigo);
  // A search backwards from position 0 can only match at the start, so a result of 0 means that
  // the audit text begins with these lines.
  EXPECT_EQ(
      Committed("select first 1 DADOS from AUD")
          .rfind("[CHAVE]\r\nEMP_CODIGO=01\r\nRIT_CODIGO=000001\r\nPRO_CODIGO=P1\r\nEditado através da DARuz.dll\r\n",
                 0),
      0u);

  // Changing only the header leaves the count of audit rows at two.
  requisicoes->Edit();
  requisicoes->SetDocumento(u"Memorando 7");
  requisicoes->Post();
  EXPECT_EQ(Committed("select count(*) from AUD"), "2");

  requisicoes->Delete();
  EXPECT_EQ(Committed("select count(*) from RIT"), "0");
  EXPECT_EQ(Committed("select count(*) from IRE"), "0");
  EXPECT_EQ(Committed("select count(*) from AUD"), "2");
}

TEST_F(Requisicoes, ItemFindBindsTheCode) {
  Armazenadas();
  // Gives number 1 to a single item, P2 of R3. The look-up of R1 with the same number therefore
  // finds nothing.
  Script("update IRE set SEQUENCIAL = 1 where RIT_CODIGO = 'R3' and PRO_CODIGO = 'P2'");
  IPtr<IItensRequisicao> itens = facade_->GetItensRequisicao();  // stand-alone
  EXPECT_TRUE(itens->Find(u"R3", 1));
  EXPECT_EQ(itens->GetItem(), u"P2");
  // Enclosing quotes are removed before the code is bound. The next text keeps its inner quotes as
  // part of the value and matches no code.
  EXPECT_TRUE(itens->Find(u"'R3'", 1));
  EXPECT_FALSE(itens->Find(u"R3' or '1'='1", 1));
  EXPECT_FALSE(itens->Find(u"R1", 1));
  // Opening the list needs the requisition it belongs to, which a stand-alone module lacks. Find
  // works without it because it receives the code.
  EXPECT_THROW(itens->Open(), EInvalidCast);
}

}  // namespace
