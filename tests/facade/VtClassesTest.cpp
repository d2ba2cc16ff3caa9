/*
 * Checks the query class that finds its connection by itself and the family of business
 * exceptions. The query tests share one database for the whole suite, while each test opens its
 * own connection under an owner component; the queries are created without naming it and must
 * still end up bound to it. The exception test raises every listed class and checks how handlers
 * tell them apart.
 */
#include "facade/VtClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "FacadeTestSupport.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqServerConnection.h"

namespace {

class AutoQuery : public ::testing::Test {
 protected:
  // The database is built once and held by a raw static pointer, so the suite's teardown has to
  // delete it.
  static void SetUpTestSuite() { database_ = NewFacadeDatabase("insert into EMP (CODIGO, NOME) values ('01', 'Um');").release(); }
  static void TearDownTestSuite() {
    delete database_;
    database_ = nullptr;
  }
  void SetUp() override {
    connection_ = new TNqServerConnection(&owner_);
    connection_->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
    connection_->SetDatabaseURL(UrlOf(*database_));
    connection_->SetUserName(u"SYSDBA");
    connection_->Open();
  }

  static EmbeddedDatabase* database_;
  // Owns the connection and frees it with the fixture, which is why no test deletes it.
  TComponent owner_{nullptr};
  TNqServerConnection* connection_ = nullptr;
};

EmbeddedDatabase* AutoQuery::database_ = nullptr;

TEST_F(AutoQuery, ClosedUntilOpenedSoParametersCanBeSetFirst) {
  // With false as the last argument the constructor only prepares the statement. Opening at once
  // would run it before CODIGO has a value.
  TAutoQuery query(nullptr, u"select NOME from EMP where CODIGO = :CODIGO", false);
  EXPECT_FALSE(query.Active());
  EXPECT_EQ(query.Server(), connection_);
  query.ParamByName(u"CODIGO")->SetAsString(u"01");
  query.Open();
  EXPECT_EQ(query.FieldByName(u"NOME")->AsString(), u"Um");
}

TEST_F(AutoQuery, OpensAtOnceWhenAsked) {
  auto* query = new TAutoQuery(&owner_, u"select count(*) from EMP", true);
  EXPECT_TRUE(query->Active());
  EXPECT_EQ(query->Fields()->GetField(0)->AsInteger(), 1);
}

TEST_F(AutoQuery, FailingOpenLeavesNothingBehind) {
  // The owner already holds the connection, so the count is compared with the one before, not with
  // zero. A constructor that throws must also take itself off its owner's list.
  const int before = owner_.ComponentCount();
  EXPECT_THROW(new TAutoQuery(&owner_, u"select * from NAO_EXISTE", true), std::exception);
  EXPECT_EQ(owner_.ComponentCount(), before);
}

TEST_F(AutoQuery, OnAThreadWithoutConnectionsBindsToTheProcessFirst) {
  TNqServerConnection* bound = nullptr;
  // The query lives and dies inside the thread. The join comes before bound is read, so the two
  // threads never touch it together.
  std::thread([&] {
    TAutoQuery query(nullptr, u"select count(*) from EMP", true);
    bound = query.Server();
  }).join();
  EXPECT_EQ(bound, connection_);
}

TEST(BusinessExceptions, CaughtAsExpectedAndToldApartByClass) {
  const std::pair<std::function<void()>, String> raises[] = {
      {[] { throw ECancel(u"Processo cancelado pelo usuário."); }, u"ECancel"},
      {[] { throw EGeracaoSequenciais(u"x"); }, u"EGeracaoSequenciais"},
      {[] { throw ERepeticaoBoletos(u"x"); }, u"ERepeticaoBoletos"},
      {[] { throw EAgenteCobradorNaoEncontrado(u"x"); }, u"EAgenteCobradorNaoEncontrado"},
      {[] { throw EContasAReceberInconsistente(u"x"); }, u"EContasAReceberInconsistente"},
      {[] { throw EUpdateVencimentoDiversos(u"x"); }, u"EUpdateVencimentoDiversos"},
      {[] { throw EUpdateBloqueteIniAgenteCobrador(u"x"); }, u"EUpdateBloqueteIniAgenteCobrador"},
      {[] { throw EUpdateBloqueteAgenteCobrador(u"x"); }, u"EUpdateBloqueteAgenteCobrador"},
  };
  for (const auto& [raise, name] : raises) {
    SCOPED_TRACE(StringToUtf8(name));
    String caught;
    try {
      raise();
    } catch (const EExpected& e) {
      caught = e.ClassName();
    }
    EXPECT_EQ(caught, name);
    bool asCancel = false;
    try {
      // Raised a second time with the handler for ECancel first, since handlers are tried in order
      // and EExpected would otherwise catch it. Only ECancel itself may land there.
      raise();
    } catch (const ECancel&) {
      asCancel = true;
    } catch (const EExpected&) {
    }
    EXPECT_EQ(asCancel, name == u"ECancel");
  }
}

}  // namespace
