/*
 * Drives one agent module, taken from the facade, through Append, Find, Edit, Delete and Post,
 * then reads tables COB and AUD to see what the database holds. The module makes the code and the
 * audit row during the save, so the tests set only a name and read the code back after Post. A
 * save outside a host transaction commits by itself; inside one it waits for the host. Both
 * refusal tests follow the failed call with a good save, where a change left pending would show.
 */
#include "receivables/VtAgenteCobrador.h"

#include <gtest/gtest.h>

#include "ReceivablesFixture.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "platform/Strings.h"

namespace {

constexpr const char16_t* kNoRecord = u"Nenhum registro selecionado para alteração/exclusão.";

class AgenteCobrador : public ReceivablesFixture {
 protected:
  void SetUp() override {
    ReceivablesFixture::SetUp();
    agent_ = facade_->GetAgenteCobrador();
  }
  void TearDown() override {
    // The module reference goes first, so the base fixture never tears down while this test still
    // holds a module.
    agent_ = nullptr;
    ReceivablesFixture::TearDown();
  }
  // The code exists only after Post, which assigns it; the new agent is then still the current
  // record, so GetCodigo returns its code.
  String Add(const String& name) {
    agent_->Append();
    agent_->SetNome(name);
    agent_->Post();
    return agent_->GetCodigo();
  }
  TdmdVtAgenteCobrador& Module() { return dynamic_cast<TdmdVtAgenteCobrador&>(*agent_); }

  IPtr<IAgenteCobrador> agent_;
};

TEST_F(AgenteCobrador, UnknownCodeIsNotFoundAndLeavesNothingToEditOrDelete) {
  // Closed: nothing selected either.
  EXPECT_EQ(Failure([&] { agent_->Edit(); }), kNoRecord);
  EXPECT_FALSE(agent_->Find(u"0001"));
  // The miss leaves the query open but empty, so the refusals below come from an empty result,
  // unlike the closed query above.
  EXPECT_TRUE(Module().qryCOB->Active());
  EXPECT_EQ(Failure([&] { agent_->Edit(); }), kNoRecord);
  EXPECT_EQ(Failure([&] { agent_->Delete(); }), kNoRecord);
  EXPECT_EQ(agent_->GetNome(), u"");
  EXPECT_EQ(Current(u"select count(*) from AUD"), u"0");
}

TEST_F(AgenteCobrador, NewAgentsGetTheNextCodeOfTheirCompanyAndAnAuditRow) {
  EXPECT_EQ(Add(u"Banco do Povo"), u"0001");  // padded to the column's 4 characters
  EXPECT_EQ(Current(u"select EMP_Codigo || '|' || Codigo || '|' || Nome from COB"), u"01|0001|Banco do Povo");
  EXPECT_EQ(Audit(u"SIS_Codigo,EMP_Codigo,USU_Codigo,Modulo,Operacao,Chave"), u"1|01|DARUZ|COB|I|0001");
  // The remark of an alteration, for an insertion too.
  EXPECT_EQ(AuditText(), u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=0001\r\nNOME=Banco do Povo\r\n"
                         u"Editado através da DARuz.dll\r\n");
  // Saved outside a host transaction: committed.
  EXPECT_EQ(Committed("select count(*) from COB"), "1");

  // The company's greatest code counts, another company's does not.
  Script("insert into COB (EMP_CODIGO, CODIGO, NOME) values ('01', '0041', 'Antigo');"
         "insert into COB (EMP_CODIGO, CODIGO, NOME) values ('02', '0077', 'Outra')");
  // 41 + 1 gives 0042; counting company 02 as well would have given 0078.
  EXPECT_EQ(Add(u"Caixa"), u"0042");
}

TEST_F(AgenteCobrador, EditingAndDeletingAreAudited) {
  const String code = Add(u"Banco");
  Script("delete from AUD");
  ASSERT_TRUE(agent_->Find(code));
  agent_->Edit();
  agent_->SetNome(u"Banco Novo");
  agent_->Post();
  EXPECT_EQ(agent_->GetCodigo(), code);  // an agent keeps its code
  EXPECT_EQ(Current(u"select Nome from COB"), u"Banco Novo");
  EXPECT_EQ(Audit(u"Operacao,Chave"), u"A|0001");

  Script("delete from AUD");
  ASSERT_TRUE(agent_->Find(code));
  agent_->Delete();
  EXPECT_EQ(Current(u"select count(*) from COB"), u"0");
  // The deleted agent's data, read before the row went.
  EXPECT_EQ(Audit(u"Operacao,Chave,Modulo"), u"E|0001|COB");
  EXPECT_EQ(AuditText(), u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=0001\r\nNOME=Banco Novo\r\nExcluído através da DARuz.dll\r\n");
}

TEST_F(AgenteCobrador, ARefusedDeletionKeepsTheAgentAndSpoilsNoLaterSave) {
  const String code = Add(u"Banco");
  // This client refers to agent 0001, so the foreign key FK_CLI_COB makes the database refuse the
  // deletion.
  Script("insert into CLI (EMP_CODIGO, CODIGO, NOME, COB_CODIGO) values ('01', '000001', 'Cliente', '0001')");
  Script("delete from AUD");
  ASSERT_TRUE(agent_->Find(code));
  const String failure = Failure([&] { agent_->Delete(); });
  // The database's own words: deletions are not reworded.
  EXPECT_NE(Pos(u"FK_CLI_COB", failure), 0) << StringToUtf8(failure);
  EXPECT_EQ(Pos(u"Campo ", failure), 0) << StringToUtf8(failure);
  EXPECT_EQ(agent_->GetCodigo(), code);
  EXPECT_EQ(Current(u"select count(*) from COB"), u"1");
  EXPECT_EQ(Current(u"select count(*) from AUD"), u"0");

  // The kept agent still occupies 0001, hence 0002. Had the refused deletion stayed pending, this
  // save would have sent it again and the count below would not be 2.
  EXPECT_EQ(Add(u"Caixa"), u"0002");
  EXPECT_EQ(Current(u"select count(*) from COB"), u"2");
}

TEST_F(AgenteCobrador, ADatabaseErrorOnSaveIsRewordedAndTheChangeDropped) {
  // A company missing from EMP: the insert breaks the agent's foreign key.
  SelectCompany(u"99");
  agent_->Append();
  agent_->SetNome(u"Sem empresa");
  const String failure = Failure([&] { agent_->Post(); });
  EXPECT_EQ(Copy(failure, 1, 57), u"Campo Empresas na tabela Agente Cobrador não encontrado.|") << StringToUtf8(failure);
  // Unlike a settlement, whose failed Post can be repeated, a failed agent save leaves insert mode
  // and its typed values are gone.
  EXPECT_EQ(Module().qryCOB->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Current(u"select count(*) from AUD"), u"0");

  // The failed insert is not sent again with the next save.
  SelectCompany(u"01");
  EXPECT_EQ(Add(u"Banco"), u"0001");
  EXPECT_EQ(Current(u"select count(*) from COB"), u"1");
}

TEST_F(AgenteCobrador, InsideTheHostsTransactionTheSaveWaitsForItsCommit) {
  facade_->StartTransaction();
  Add(u"Banco");
  EXPECT_EQ(Committed("select count(*) from COB"), "0");
  facade_->Rollback();
  EXPECT_EQ(Current(u"select count(*) from COB"), u"0");
  // The audit row shares the agent's transaction, so the rollback takes both.
  EXPECT_EQ(Current(u"select count(*) from AUD"), u"0");
}

}  // namespace
