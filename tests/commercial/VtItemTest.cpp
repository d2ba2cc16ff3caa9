/*
 * Drives the product module through IItens and checks the outcome twice over: in the getters and
 * in the PRO and AUD tables. Item takes a fresh item_ from the facade before a test and lets go of
 * it before the base fixture is torn down. A test puts the module in insert or edit state, calls
 * setters, then Post, and reads the rows back with Current; Failure turns a thrown error into text
 * that can be compared. Script writes rows behind the module's back, for other companies or to
 * clear PRO between steps.
 */
#include "commercial/VtItem.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "RegistriesFixture.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Strings.h"

namespace {

class Item : public RegistriesFixture {
 protected:
  void SetUp() override {
    RegistriesFixture::SetUp();
    item_ = facade_->GetItens();
  }
  void TearDown() override {
    // Dropped before the base TearDown, so the fixture takes down its facade with no reference
    // left here.
    item_ = nullptr;
    RegistriesFixture::TearDown();
  }
  // Gives access to qryPRO, whose state and record count IItens is not asked for here. The cast is
  // to a reference, so a wrong type throws instead of yielding null.
  TdmdVtItem& Module() { return dynamic_cast<TdmdVtItem&>(*item_); }

  IPtr<IItens> item_;
};

TEST_F(Item, CodesAreFilledWithZerosToTenCharactersAndNeverCut) {
  item_->Append();
  item_->SetCodigo(u"7");
  EXPECT_EQ(item_->GetCodigo(), u"0000000007");
  item_->SetNome(u"Papel A4");
  item_->Post();
  EXPECT_EQ(Current(u"select Codigo from PRO"), u"0000000007");

  // FindCodigo fills the same way.
  item_->Close();
  EXPECT_TRUE(item_->FindCodigo(u"7"));
  EXPECT_EQ(item_->GetNome(), u"Papel A4");
  EXPECT_FALSE(item_->FindCodigo(u"8"));
  // Compared whole: a longer code names no stored one.
  EXPECT_FALSE(item_->FindCodigo(u"00000000071"));

  // Kept whole, and refused by the save: the module writes codes of ten characters.
  item_->Append();
  item_->SetCodigo(u"12345678901");
  EXPECT_EQ(item_->GetCodigo(), u"12345678901");
  item_->SetNome(u"Longo");
  const String refusal = Failure([&] { item_->Post(); });
  // Only the start is compared: the text after the bar is not part of what this test fixes.
  EXPECT_TRUE(StartsStr(u"O campo CODIGO aceita até 10 caracteres; o texto tem 11.|", refusal))
      << StringToUtf8(refusal);
  // The refused record is still pending after the failed Post; Cancel gives it up, and the one row
  // left is the code 7 saved first.
  item_->Cancel();
  EXPECT_EQ(Current(u"select count(*) from PRO"), u"1");

  // Without a code: the company's greatest plus one, padded to the column.
  item_->Append();
  item_->SetNome(u"Caneta");
  item_->Post();
  // The greatest stored code is 0000000007, so 7 + 1 = 8 is padded to 0000000008.
  EXPECT_EQ(item_->GetCodigo(), u"0000000008");
}

TEST_F(Item, PostFillsTheFlagsAndTheSubstitutionType) {
  item_->Append();
  item_->SetNome(u"Sem indicadores");
  item_->Post();
  // Eight flags give eight zeros. In SQL a null operand makes the whole concatenation null, so the
  // match also shows that none of them was left null.
  EXPECT_EQ(Current(u"select ICMS || DEDUCAOICMS || IRRF || PIS || COFINS || CSL || ICMSSUBSTITUICAO || IPIFIXO || "
                    u"'|' || ICMSSUBSTTIPO from PRO"),
            u"00000000|A");

  // With substitution the type is the host's to give: it stays empty.
  Script("delete from PRO");
  // PRO was emptied first so that the select below returns this product alone.
  item_->Append();
  item_->SetNome(u"Com substituição");
  item_->SetICMSSUBSTITUICAO(1);
  item_->SetIRRF(1);
  item_->Post();
  // The type is expected to be null here, and without coalesce it would turn the whole result
  // null.
  EXPECT_EQ(Current(u"select IRRF || ICMSSUBSTITUICAO || '|' || coalesce(ICMSSUBSTTIPO, '<null>') from PRO"), u"11|<null>");

  // A type the host gave stays.
  Script("delete from PRO");
  item_->Append();
  item_->SetNome(u"Tipo dado");
  item_->SetICMSSUBSTTIPO(u"B");
  item_->Post();
  EXPECT_EQ(Current(u"select ICMSSUBSTTIPO from PRO"), u"B");
}

TEST_F(Item, ClearingSettersStoreNull) {
  item_->Append();
  item_->SetNome(u"Nulos");
  // Zero clears this reference, while 12 in the next one is stored as it is. The select maps null
  // to -1, which keeps a null apart from a stored 0.
  item_->SetNAR_SEQPIS(0);
  item_->SetNAR_SEQCOFINS(12);
  item_->SetSTI_Codigo(u"");
  item_->SetSTF_Codigo(u"01");
  item_->SetCRD_CODIGO(u"");
  item_->SetCIT_CODIGO(u"");
  item_->Post();
  EXPECT_EQ(Current(u"select coalesce(NAR_SEQPIS, -1) || '|' || NAR_SEQCOFINS || '|' || coalesce(STI_CODIGO, '<null>') "
                    u"|| '|' || STF_CODIGO || '|' || coalesce(CRD_CODIGO, '<null>') || coalesce(CIT_CODIGO, '<null>') "
                    u"from PRO"),
            u"-1|12|<null>|01|<null><null>");
}

TEST_F(Item, ListsHoldEveryColumnButTheCompanyEachFollowedByABar) {
  // Product 2 is the only one with an EPR row, and product 3 belongs to company 02, so the full
  // list must have two entries and the list for centre 101 one.
  Script("insert into PRO (EMP_CODIGO, CODIGO, NOME, VALOR, UNIDADE, ICMS, ALIQUOTAIPI, STB_CODIGO) "
         "values ('01', '0000000001', 'Papel', 12.5, 'CX', 1, 5, '00');"
         "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', '0000000002', 'Caneta');"
         "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('02', '0000000003', 'Outra empresa');"
         "insert into EPR (EMP_CODIGO, PRO_CODIGO, CES_CODIGO) values ('01', '0000000002', '101')");
  const IListaItens todos = item_->GetListaItens();
  // An assertion rather than an expectation, because the entries are indexed right below.
  ASSERT_EQ(todos.size(), 2u);
  // In the column order CODIGO to STB_CODIGO: ICMS is the 21st value, ALIQUOTAIPI the 27th.
  EXPECT_EQ(todos[0], u"0000000001|Papel|12,5|CX|" + RepeatChar(u'|', 16) + u"1|" + RepeatChar(u'|', 5) + u"5|" +
                          RepeatChar(u'|', 15) + u"00|");
  for (const String& linha : todos) {
    SCOPED_TRACE(StringToUtf8(linha));
    // One bar per column, empty ones included: 4 + 16 + 1 + 5 + 1 + 15 + 1 = 43 in the entry
    // spelled out above.
    EXPECT_EQ(std::count(linha.begin(), linha.end(), u'|'), 43);
    EXPECT_EQ(linha.back(), u'|');
  }

  const IListaItens doCentro = item_->GetListaItensPorCentroEstoque(u"101");
  ASSERT_EQ(doCentro.size(), 1u);
  // Copy counts from 1, and 18 is the length of the code, the name and their two bars: 10 + 1 + 6
  // + 1.
  EXPECT_EQ(Copy(doCentro[0], 1, 18), u"0000000002|Caneta|");
  // A centre without EPR rows lists nothing; its code is a bound value, not SQL.
  EXPECT_TRUE(item_->GetListaItensPorCentroEstoque(u"999").empty());
  EXPECT_TRUE(item_->GetListaItensPorCentroEstoque(u"101' or '1'='1").empty());
}

TEST_F(Item, TheFiscalCodeFindsTheFirstProductAndSelectsIt) {
  Script("insert into PRO (EMP_CODIGO, CODIGO, NOME, CODUTILIZADOESTFISCAL) values ('01', '0000000001', 'Um', 'F-1');"
         "insert into PRO (EMP_CODIGO, CODIGO, NOME, CODUTILIZADOESTFISCAL) values ('02', '0000000002', 'Dois', 'F-2')");
  // The call returns the code and also moves the selection, which the name read next confirms.
  // With no match it returns an empty string.
  EXPECT_EQ(item_->FindCODUTILIZADOESTFISCAL(u"F-1"), u"0000000001");
  EXPECT_EQ(item_->GetNome(), u"Um");
  // Another company's product is not found.
  EXPECT_EQ(item_->FindCODUTILIZADOESTFISCAL(u"F-2"), u"");
}

TEST_F(Item, SavesAndDeletionsAreAuditedAsProducts) {
  item_->Append();
  item_->SetNome(u"Papel");
  item_->Post();
  // The table was empty, so the save drew 0000000001, which the short code 1 finds after padding.
  ASSERT_TRUE(item_->FindCodigo(u"1"));
  item_->Edit();
  item_->SetNome(u"Papel A4");
  item_->Post();
  item_->Delete();
  EXPECT_EQ(Current(u"select count(*) from PRO"), u"0");
  EXPECT_EQ(Audit(u"SIS_Codigo || '|' || Modulo || '|' || Operacao || '|' || Chave"),
            u"6|PRO|A|0000000001\n6|PRO|E|0000000001\n6|PRO|I|0000000001");
  EXPECT_EQ(AuditText(),
            u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=0000000001\r\nNOME=Papel A4\r\nEditado através da DARuz.dll\r\n\n"
            u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=0000000001\r\nNOME=Papel A4\r\nExclusão de Item a partir da DARuz.dll\r\n\n"
            u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=0000000001\r\nNOME=Papel\r\nEditado através da DARuz.dll\r\n");
}

TEST_F(Item, AFailedSaveReadsTheLastSelectionAgainWithNothingPending) {
  Script("insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', '0000000001', 'Papel')");
  ASSERT_TRUE(item_->FindCodigo(u"1"));
  item_->Append();
  // Padded to 0000000001, this repeats the stored key, so the failure comes from the save itself.
  item_->SetCodigo(u"1");
  item_->SetNome(u"Repetido");
  const String failure = Failure([&] { item_->Post(); });
  EXPECT_EQ(Copy(failure, 1, 64), u"Código ou identificador da tabela Produtos não pode se repetir.|") << StringToUtf8(failure);
  // The failed insert is given up: the query is back in browse state on the product found before,
  // with one record and no trace of the rejected name.
  EXPECT_EQ(Module().qryPRO->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(item_->GetNome(), u"Papel");
  EXPECT_EQ(Module().qryPRO->RecordCount(), 1);
  EXPECT_EQ(Current(u"select count(*) from AUD"), u"0");
  // An empty text means that nothing was thrown, so a new edit can start straight after the
  // failure.
  EXPECT_EQ(Failure([&] { item_->Edit(); }), u"");
  item_->Cancel();
}

TEST_F(Item, NothingSelectedRefusesEditAndDelete) {
  // Both actions are tried in two situations without a record: a closed query, and one opened by a
  // search that found nothing.
  for (auto action : {&IItens::Edit, &IItens::Delete}) {
    item_->Close();
    EXPECT_EQ(Failure([&] { ((*item_).*action)(); }), u"Nenhum registro selecionado para alteração/exclusão.");
    EXPECT_FALSE(item_->FindCodigo(u"1"));
    EXPECT_EQ(Failure([&] { ((*item_).*action)(); }), u"Nenhum registro selecionado para alteração/exclusão.");
  }
}

}  // namespace
