#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AnotherCurrentConnection.h"
#include "ContasaPagarFixture.h"
#include "DBXTestSupport.h"
#include "facade/VtAccountingExport.h"
#include "facade/VtFactories.h"
#include "framework/data/NqServerConnection.h"
#include "platform/Strings.h"

namespace {

// The withheld-tax payables of the payables' saves and deletions: "TRIBUTOSONLINE" and
// "RETEMIMPOSTOS" on, ISS paid to supplier 000901 with document type GUI on day 10 of the
// following month, classes and centres taken from the origin payables.
class PayableTaxesTest : public ContasaPagarFixture {
 protected:
  void SetUp() override {
    ContasaPagarFixture::SetUp();
    Script("insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000901', 'Prefeitura', '46395000000139');"
           "update SLE set DIAPGTOISS = 10");
    Setting("TRIBUTOSONLINE", "1");
    Setting("RETEMIMPOSTOS", "1");
    Setting("FRN_ISS", "000901");
    Setting("TDC_ISS", "GUI");
  }

  // A payable of supplier 000001 issued Emissao with ISS withheld and one instalment of 100.
  String SaveIssPayable(const String& Documento, TDateTime Emissao, double ISS) {
    NewPayable(Documento, Emissao);
    payable_->SetISSValor(ISS);
    AddInstalment(100, Emissao + 30);
    payable_->Post();
    return payable_->GetCodigo();
  }

  // One line per ISS tax payable and origin linked to it: "due date|value|origin" ("" for none),
  // by due date and origin.
  static String TaxPayables() {
    return Rows(
        "select VCP.DATA, VCP.VALOR, coalesce(VIC.CPG_ORIGEM, '') as ORIGEM from CPG "
        "join VCP on VCP.EMP_CODIGO = CPG.EMP_CODIGO and VCP.CPG_CODIGO = CPG.CODIGO "
        "left join VIC on VIC.EMP_CODIGO = CPG.EMP_CODIGO and VIC.CPG_IMPOSTO = CPG.CODIGO "
        "where CPG.ORIGEMCPG = 'S' order by VCP.DATA, 3");
  }
};

TEST_F(PayableTaxesTest, SaveCreatesTheTaxPayableAndItsLink_DeleteRemovesThem) {
  const String codigo = SaveIssPayable(u"NF-1", EncodeDate(2015, 3, 15), 5);
  EXPECT_EQ(TaxPayables(), u"10/04/2015|5|" + codigo);
  EXPECT_EQ(Rows("select VALOR, VALORBRUTO from CPG where ORIGEMCPG = 'O'"), u"100|105");
  ASSERT_TRUE(payable_->Find(codigo));
  payable_->Delete();
  EXPECT_EQ(TaxPayables(), u"");
  EXPECT_EQ(Rows("select count(*) from CPG"), u"0");
}

TEST_F(PayableTaxesTest, DeleteKeepsASettledTaxPayableButRemovesTheLinks) {
  const String codigo = SaveIssPayable(u"NF-1", EncodeDate(2015, 3, 15), 5);
  const String imposto = Rows("select CODIGO from CPG where ORIGEMCPG = 'S'");
  Settle(imposto, EncodeDate(2015, 4, 10), 5);
  ASSERT_TRUE(payable_->Find(codigo));
  payable_->Delete();
  EXPECT_EQ(TaxPayables(), u"10/04/2015|5|");
  EXPECT_EQ(Rows("select CODIGO from CPG"), imposto);
}

TEST_F(PayableTaxesTest, RefusedInstalmentDeletionLeavesEveryTaxPayable) {
  const String codigo = SaveIssPayable(u"NF-1", EncodeDate(2015, 3, 15), 5);
  Settle(codigo, EncodeDate(2015, 4, 14), 10);
  ASSERT_TRUE(payable_->Find(codigo));
  EXPECT_EQ(Failure([&] { instalments_->Delete(); }), u"Vencimento já possui baixas. Não pode ser excluído.");
  EXPECT_EQ(TaxPayables(), u"10/04/2015|5|" + codigo);
}

TEST_F(PayableTaxesTest, InstalmentDeletionRebuildsTheTaxPayablesAsThePayablesSaveDoes) {
  NewPayable();
  payable_->SetISSValor(5);
  AddInstalment(60, EncodeDate(2015, 4, 14));
  AddInstalment(40, EncodeDate(2015, 4, 20));
  payable_->Post();
  const String codigo = payable_->GetCodigo();
  instalments_->Last();
  instalments_->Delete();
  EXPECT_EQ(TaxPayables(), u"10/04/2015|5|" + codigo);
  payable_->Edit(false);
  expenses_->Open();
  payable_->Post();
  EXPECT_EQ(TaxPayables(), u"10/04/2015|5|" + codigo);
}

TEST_F(PayableTaxesTest, MovingTheIssueDateMovesTheTaxToTheNewMonth) {
  struct Case {
    const char* name;
    bool otherMarchOrigin;
    const char* naoAgrupa;
  };
  const Case cases[] = {{"the month's only origin", false, "0"},
                        {"one of two origins", true, "0"},
                        {"the only origin, not grouped", false, "1"},
                        {"one of two origins, not grouped", true, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script("delete from VIC; delete from BVP; delete from DCP; delete from VCP; delete from CPG");
    Setting("NAOAGRCONTPAGTRIB", c.naoAgrupa);
    const String outro = c.otherMarchOrigin ? SaveIssPayable(u"NF-2", EncodeDate(2015, 3, 20), 3) : String();
    const String codigo = SaveIssPayable(u"NF-1", EncodeDate(2015, 3, 15), 5);
    ASSERT_TRUE(payable_->Find(codigo));
    payable_->Edit(false);
    payable_->SetEmissao(EncodeDate(2015, 4, 2));
    payable_->Post();
    const String marco = c.otherMarchOrigin ? u"10/04/2015|3|" + outro + u"\n" : String();
    // 10/05/2015 is a Sunday: the due date moves back to the Friday.
    EXPECT_EQ(TaxPayables(), marco + u"08/05/2015|5|" + codigo);
  }
}

TEST_F(PayableTaxesTest, ClearingTheIssLeavesNoTaxPayableOfThePayable) {
  const String outro = SaveIssPayable(u"NF-2", EncodeDate(2015, 3, 20), 3);
  const String codigo = SaveIssPayable(u"NF-1", EncodeDate(2015, 3, 15), 5);
  EXPECT_EQ(TaxPayables(), u"10/04/2015|8|" + outro + u"\n10/04/2015|8|" + codigo);
  ASSERT_TRUE(payable_->Find(codigo));
  payable_->Edit(false);
  payable_->SetISSValor(0);
  payable_->Post();
  EXPECT_EQ(TaxPayables(), u"10/04/2015|3|" + outro);
}

TEST_F(PayableTaxesTest, ATakenBackSaveOrDeletionSendsNoneOfItsTaxPayablesToTheAccounting) {
  Setting("ENVIARLANWSCONTABIL", "1");
  String exported;
  TAccountingExport recorder;
  recorder.Send = [&](TNqServerConnection&, const std::vector<Variant>& keys, TOrigemLancamentoWeb, const String&,
                      bool) { exported += u"Send " + keys[1].ToString() + u"\n"; };
  recorder.Remove = [&](TNqServerConnection&, const std::vector<Variant>& keys, TOrigemLancamentoWeb, const String&) {
    exported += u"Remove " + keys[1].ToString() + u"\n";
  };
  SetFacadeService(&TFacadeServices::AccountingExport, recorder);
  const String primeiro = SaveIssPayable(u"NF-1", EncodeDate(2015, 3, 15), 5);
  const String segundo = SaveIssPayable(u"NF-2", EncodeDate(2015, 3, 20), 3);
  const String imposto = Rows("select CODIGO from CPG where ORIGEMCPG = 'S'");
  const String antes = TaxPayables();
  ASSERT_EQ(antes, u"10/04/2015|8|" + primeiro + u"\n10/04/2015|8|" + segundo);

  // The payable's audit row, written after its tax runs, is refused: the unit is taken back.
  struct AuditoriaRecusada {
    TNqServerConnection* conexao;
    explicit AuditoriaRecusada(TNqServerConnection* c) : conexao(c) {
      conexao->Execute(u"create exception E_TESTE_AUDITORIA 'auditoria recusada'");
      conexao->Execute(
          u"create trigger T_TESTE_AUDITORIA for AUD before insert as begin if (new.Modulo = 'CPG') then"
          u" exception E_TESTE_AUDITORIA; end");
    }
    ~AuditoriaRecusada() {
      conexao->Execute(u"drop trigger T_TESTE_AUDITORIA");
      conexao->Execute(u"drop exception E_TESTE_AUDITORIA");
    }
  } recusa(Connection());
  struct Case {
    const char* name;
    std::function<void()> action;
    // Only the postings removed before the deletion (of the tax payable and the payable) go out:
    // nothing of the rebuilt tax payable, nor the removal of the one it replaced.
    String expected;
  };
  const Case cases[] = {
      {"deleting one of the month's payables",
       [&] {
         ASSERT_TRUE(payable_->Find(primeiro));
         payable_->Delete();
       },
       u"Remove " + imposto + u"\nRemove " + primeiro + u"\n"},
      {"saving a third payable of the month",
       [&] {
         NewPayable(u"NF-3", EncodeDate(2015, 3, 25));
         payable_->SetISSValor(2);
         AddInstalment(100, EncodeDate(2015, 4, 24));
         payable_->Post();
       },
       u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exported.clear();
    EXPECT_NE(Failure(c.action).find(u"auditoria recusada"), String::npos);
    EXPECT_EQ(exported, c.expected);
    EXPECT_EQ(TaxPayables(), antes);
  }
  payable_->Cancel();
}

// A payable's Post whose tax rebuild meets a dropped connection raises the database's own error
// and stores nothing: the rebuild neither warns of it and goes on, nor lets the save's later
// statements run over the connection made anew, apart from the save's transaction.
TEST_F(PayableTaxesTest, ASaveWhoseTaxRebuildMeetsTheDropRaisesTheDatabasesErrorAndStoresNothing) {
  struct Case {
    const char* name;
    const char16_t* statement;  // the first statement that meets the drop
  };
  const Case cases[] = {
      {"the run's read of the payables", u"select 'P' as Tipo, CPG.Codigo"},
      {"the tax payable's insertion", u"insert into CPG (EMP_Codigo, Codigo, EST_Codigo, FRN_Codigo, TDC_Codigo"},
      {"its link's insertion", u"insert into VIC"},
  };
  // A facade made now connects through the logging driver, which runs a step before each statement.
  const LoggingDrivers drivers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    documents_ = nullptr;
    expenses_ = nullptr;
    instalments_ = nullptr;
    payable_ = nullptr;
    facade_.reset();
    facade_ = NewFacade();
    OpenFacade(*facade_, *database_);
    facade_->SetEmpresa(u"01");
    payable_ = facade_->GetContasaPagar();
    instalments_ = payable_->GetVencimentosaPagar();
    NewPayable(u"NF-1", EncodeDate(2015, 3, 15));
    payable_->SetISSValor(5);
    AddInstalment(100, EncodeDate(2015, 4, 14));
    const std::string attachment = StringToUtf8(Current(u"select current_connection from rdb$database"));
    TheDriverLog().beforeExecute = [&](const String& sql) {
      if (sql.find(c.statement) != String::npos)
        Script("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = " + attachment);
    };
    const String failure = Failure([&] { payable_->Post(); });
    TheDriverLog().beforeExecute = nullptr;
    EXPECT_NE(failure.find(u"connection shutdown"), String::npos) << StringToUtf8(failure);
    EXPECT_EQ(Committed("select count(*) from CPG"), "0");
    EXPECT_EQ(Committed("select count(*) from VCP"), "0");
    EXPECT_EQ(Committed("select count(*) from VIC"), "0");
    EXPECT_EQ(Committed("select count(*) from AUD where MODULO = 'CPG'"), "0");
  }
}

// The payable's postings and those of its tax payables are sent from, and removed through, the
// connection of the module that saves or deletes: the export is handed it, whichever connection is
// current.
TEST_F(PayableTaxesTest, TheExportOfThePayableAndItsTaxPayablesIsHandedTheModulesConnection) {
  Setting("ENVIARLANWSCONTABIL", "1");
  String exported;
  std::vector<TNqServerConnection*> handed;
  TAccountingExport recorder;
  recorder.Send = [&](TNqServerConnection& connection, const std::vector<Variant>& keys, TOrigemLancamentoWeb,
                      const String&, bool) {
    handed.push_back(&connection);
    exported += u"Send " + keys[1].ToString() + u"\n";
  };
  recorder.Remove = [&](TNqServerConnection& connection, const std::vector<Variant>& keys, TOrigemLancamentoWeb,
                        const String&) {
    handed.push_back(&connection);
    exported += u"Remove " + keys[1].ToString() + u"\n";
  };
  SetFacadeService(&TFacadeServices::AccountingExport, recorder);
  const AnotherCurrentConnection another(*Connection());

  // Expected: what the calls of the action include, read once it ran.
  const auto step = [&](const char* name, const std::function<void()>& action,
                        const std::function<String()>& expected) {
    SCOPED_TRACE(name);
    exported.clear();
    action();
    EXPECT_NE(exported.find(expected()), String::npos) << StringToUtf8(exported);
  };
  const auto imposto = [] { return Rows("select CODIGO from CPG where ORIGEMCPG = 'S'"); };
  String outro, codigo;
  step("a payable saved",
       [&] {
         NewPayable(u"NF-2", EncodeDate(2015, 3, 15));
         payable_->SetISSValor(5);
         AddInstalment(100, EncodeDate(2015, 4, 14));
         // Deleted below: the payable keeps the other.
         AddInstalment(50, EncodeDate(2015, 4, 20));
         payable_->Post();
         outro = payable_->GetCodigo();
       },
       [&] { return u"Send " + imposto() + u"\nSend " + outro + u"\n"; });
  // An instalment deleted: the tax payables linked to its payable go, their postings first.
  const String primeiro = imposto();
  step("its instalment deleted", [&] { instalments_->Delete(); }, [&] { return u"Remove " + primeiro + u"\n"; });
  step("another saved", [&] { codigo = SaveIssPayable(u"NF-1", EncodeDate(2015, 3, 15), 5); },
       [&] { return u"Send " + codigo + u"\n"; });
  // Edited: the month's tax payables are rebuilt, those linked to it removed first.
  const String segundo = imposto();
  step("edited",
       [&] {
         payable_->Edit(false);
         payable_->SetISSValor(4);
         payable_->Post();
       },
       [&] { return u"Remove " + segundo + u"\n"; });
  const String terceiro = imposto();
  step("deleted", [&] { payable_->Delete(); }, [&] { return u"Remove " + terceiro + u"\nRemove " + codigo + u"\n"; });
  EXPECT_EQ(handed, std::vector<TNqServerConnection*>(handed.size(), Connection()));
}

// The tax runs sum ordinary payables ("O"): a payable saved without an origin is one, so its ISS
// gets its tax payable, whose instalment is open (QUITADO 0) like any other: the open-instalment
// look-up finds it.
TEST_F(PayableTaxesTest, APayableSavedWithoutOriginGetsItsOpenTaxPayable) {
  NewPayable(u"NF-1", EncodeDate(2015, 3, 15));
  payable_->SetOrigem(u"");
  payable_->SetISSValor(5);
  AddInstalment(100, EncodeDate(2015, 4, 14));
  payable_->Post();
  const String codigo = payable_->GetCodigo();
  EXPECT_EQ(TaxPayables(), u"10/04/2015|5|" + codigo);
  EXPECT_EQ(Rows("select CPG.CODIGO || ':' || coalesce(VCP.QUITADO, -1) from CPG join VCP on VCP.EMP_CODIGO = "
                 "CPG.EMP_CODIGO and VCP.CPG_CODIGO = CPG.CODIGO where CPG.ORIGEMCPG = 'S'"),
            Rows("select CODIGO from CPG where ORIGEMCPG = 'S'") + u":0");
  const String imposto = Rows("select CODIGO from CPG where ORIGEMCPG = 'S'");
  const TDateTime emissao = StrToDate(Rows("select DTEMISSAO from CPG where ORIGEMCPG = 'S'"));
  EXPECT_EQ(payable_->FindContasaPagarEmAberto(u"000901", emissao), imposto);
}

}  // namespace
