/*
 * Drives the audit writers against a database and reads the result back with SQL: general rows in
 * AUD, slip renumbering rows in NBL with their counter in KNBL_CODIGO, and index dates in VID.
 * Most checks compare the exact stored text, because column cuts, escapes and the version footer
 * are what a change would alter. Two views of the data matter throughout: Current sees the rows of
 * the open transaction, Committed only what has been made permanent, and the difference shows who
 * owns the commit. The host's version is process-wide state that the fixture sets before a test
 * and clears after it.
 */
#include "facade/VtAuditLight.h"

#include <gtest/gtest.h>

#include "EntityHelpersFixture.h"
#include "facade/VtClasses.h"
#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqException.h"
#include "framework/system/NqVCLUtils.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

class Auditoria : public EntityHelpersFixture {
 protected:
  // The version has to be set after the base fixture is up and before any audit is written, since
  // the footer of the audit text quotes it. With 5, 3, 2, 100 the rows end in "VERSÃO: 5.3.2".
  void SetUp() override {
    EntityHelpersFixture::SetUp();
    SetHostFileVersion(5, 3, 2, 100);
  }
  void TearDown() override {
    ClearHostFileVersion();
    EntityHelpersFixture::TearDown();
  }
  // "A|B|C" of the columns of the only AUD row.
  static String Row(const String& columns) {
    // Turns "A,B" into "A || '|' || B". In SQL a null operand makes the whole concatenation null,
    // so columns expected to be null are checked with a count instead of through here. The query
    // has no filter, so AUD must hold exactly one row.
    return Current(u"select " + StringReplace(columns, u",", u" || '|' || ", rfReplaceAll) + u" from AUD");
  }
};

TEST_F(Auditoria, TheDataTextOfARecord) {
  // The names and the values are parallel lists. The kinds are mixed on purpose, since each is
  // rendered its own way, and CRD_CODIGO gets a null to show what happens to a field without a
  // value.
  TAuditoriaLight::GeraAuditoria(
      u"CRE", u"A", u"20240100001", ObservacaoAuditoria(u"A"),
      {u"EST_CODIGO", u"VALOR", u"DTEMISSAO", u"PARCELAS", u"TOTAL", u"CRD_CODIGO", u"ATIVO"},
      {Variant(u"01"), Variant(1234.5), Variant::FromDate(EncodeDate(2024, 3, 5)), Variant(3),
       Variant(-12345678901LL), Null(), Variant(true)});

  // Written at once, outside any transaction: committed.
  EXPECT_EQ(Committed("select count(*) from AUD"), "1");
  // The amount 1234.5 becomes "1234,50", the date 5 March 2024 becomes "05032024", and integers
  // keep their sign and all digits. The null CRD_CODIGO and the boolean ATIVO leave no line at
  // all. The observation follows the fields, then a blank line and the footer.
  EXPECT_EQ(Current(u"select Dados from AUD"),
            u"[DADOS]\r\n"
            u"EMPRESA=01\r\n"
            u"EST_CODIGO=01\r\n"
            u"VALOR=1234,50\r\n"
            u"DTEMISSAO=05032024\r\n"
            u"PARCELAS=3\r\n"
            u"TOTAL=-12345678901\r\n"
            u"Editado através da DARuz.dll\r\n"
            u"\r\n"
            u"VERSÃO: 5.3.2\r\n"
            u"SISTEMA: BRUMEL QP");
  // System 1, company 01 and user DARUZ were not passed to the call, so they come from the session
  // the fixture sets up.
  EXPECT_EQ(Row(u"SIS_Codigo,EMP_Codigo,USU_Codigo,Modulo,Operacao,Sequencial,Chave"),
            u"1|01|DARUZ|CRE|A|1|20240100001");
  // The machine's name is compared after the same cut to 15 characters, so the test also holds on
  // a host with a longer name.
  EXPECT_EQ(Current(u"select Maquina from AUD"), Copy(GetComputerNameText(), 1, 15));
  EXPECT_EQ(Current(u"select count(*) from AUD where DATAHORA is not null"), u"1");

  // Two names with a single value cannot be paired, and the call must raise rather than write a
  // partial record.
  EXPECT_THROW(TAuditoriaLight::GeraAuditoria(u"CRE", u"A", u"1", u"", {u"A", u"B"}, {Variant(1)}), Exception);
}

TEST_F(Auditoria, ValuesAreCutToTheirColumnsAndEmptyCodesAreNull) {
  // Each text is longer than its column: 12 characters for the user, 11 for the module and 25 for
  // the key. They are stored as 10, 10 and 20 characters.
  InsereAuditoria(u"", u"USUARIO12345", u"CANCELVDR12", u"", u"[DADOS]\r\n", u"1234567890123456789012345",
                  u"OUTRO", 6);
  EXPECT_EQ(Row(u"SIS_Codigo,USU_Codigo,Modulo,Chave"), u"6|USUARIO123|CANCELVDR1|12345678901234567890");
  // An empty company or operation is stored as null, not as an empty string, so it must be looked
  // for with "is null".
  EXPECT_EQ(Current(u"select count(*) from AUD where EMP_Codigo is null and Operacao is null"), u"1");
  EXPECT_TRUE(EndsStr(u"\r\nSISTEMA: OUTRO", Current(u"select Dados from AUD")));
}

// No statement carries NUL: a value holding it would refuse the save that audits it.
TEST_F(Auditoria, NulAloneIsWrittenAsItsEscapeAndEveryOtherCharacterAsItIs) {
  const String nul(1, u'\0');
  // NUL stands at the start, doubled in the middle and at the end, so a replacement that stops at
  // the first one fails. The "\\0" is a backslash followed by a zero, two ordinary characters that
  // must survive unchanged.
  const String texto = nul + u"A" + nul + nul + u"B\r\n\t\x01\x1F\x7F\\0é€" + nul;
  TAuditoriaLight::GeraAuditoria(u"CLI", u"A", u"000001", u"Editado", {u"NOME"}, {Variant(texto)});
  // The same text goes in by the second entry point, which receives the finished data text instead
  // of fields, to show that both paths escape it.
  InsereAuditoria(u"01", u"DARUZ", u"SCL", u"A", texto, u"000001", u"BRUMEL QP", 1);
  const String escrito = u"<U+0000>A<U+0000><U+0000>B\r\n\t\x01\x1F\x7F\\0é€<U+0000>";
  EXPECT_EQ(Current(u"select Dados from AUD where Modulo = 'CLI'"),
            u"[DADOS]\r\nEMPRESA=01\r\nNOME=" + escrito + u"\r\nEditado\r\n\r\nVERSÃO: 5.3.2\r\nSISTEMA: BRUMEL QP");
  // InsereAuditoria adds only the version and system lines to the given text. The [DADOS] header,
  // the company line and the observation belong to GeraAuditoria.
  EXPECT_EQ(Current(u"select Dados from AUD where Modulo = 'SCL'"),
            escrito + u"\r\nVERSÃO: 5.3.2\r\nSISTEMA: BRUMEL QP");
}

// A stored value holding NUL reaches any text of the row (a record's code is its key): every NUL
// is escaped, and the cuts to the columns apply to the escaped text, an escape cut at the limit
// included.
TEST_F(Auditoria, EveryTextOfTheRowHasItsNulEscapedBeforeItsCut) {
  const String nul(1, u'\0');
  // The escape takes 8 characters. "AB" plus an escape is exactly the user's 10, while "ABC" plus
  // an escape is 11 and loses its closing bracket. For the key, 12 digits plus 8 fill the 20
  // columns and 13 digits cut the escape to 7. The company keeps 4 characters, hence "<U+0".
  struct Caso {
    const char* nome;
    String empresa, usuario, modulo, chave, sistema;
    String esperado;  // EMP_Codigo|USU_Codigo|Modulo|Chave
  } casos[] = {
      {"a customer's code", u"01", u"DARUZ", u"CLI", u"00" + nul + u"077", u"BRUMEL QP",
       u"01|DARUZ|CLI|00<U+0000>077"},
      {"an escape that ends at each limit", u"01", u"AB" + nul, u"CL" + nul, u"123456789012" + nul, u"BRUMEL QP",
       u"01|AB<U+0000>|CL<U+0000>|123456789012<U+0000>"},
      {"an escape cut at each limit", nul, u"ABC" + nul, u"CLIE" + nul, u"1234567890123" + nul + u"X",
       u"BRUMEL" + nul, u"<U+0|ABC<U+0000|CLIE<U+000|1234567890123<U+0000"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Row needs a single row in the table, so the one from the previous case has to go first.
    Script("delete from AUD");
    EXPECT_NO_THROW(InsereAuditoria(caso.empresa, caso.usuario, caso.modulo, u"A" + nul, u"[DADOS]\r\n", caso.chave,
                                    caso.sistema, 1));
    EXPECT_EQ(Row(u"EMP_Codigo,USU_Codigo,Modulo,Chave"), caso.esperado);
    // The operation is passed as "A" followed by NUL. The escaped text is cut to one character,
    // which leaves the plain letter.
    EXPECT_EQ(Row(u"Operacao"), u"A");
    // The system's name is also written into the long data text, where no column limit applies, so
    // here its escape appears whole.
    EXPECT_TRUE(EndsStr(u"\r\nSISTEMA: " + StringReplace(caso.sistema, nul, u"<U+0000>", rfReplaceAll),
                        Current(u"select Dados from AUD")));
  }
}

TEST_F(Auditoria, VersionWithoutBuildNumber) {
  struct Caso {
    int major, minor, release, build;
    const char16_t* esperado;
  };
  for (const Caso& caso : {Caso{5, 3, 2, 100, u"5.3.2"}, Caso{0, 9, 1, 2, u"9.1"}, Caso{10, 0, 0, 7, u"10.0.0"}}) {
    SCOPED_TRACE(StringToUtf8(caso.esperado));
    SetHostFileVersion(caso.major, caso.minor, caso.release, caso.build);
    EXPECT_EQ(VersaoAuditoria(), caso.esperado);
  }
  // A host without version information yields an empty text, not "0.0.0".
  ClearHostFileVersion();
  EXPECT_EQ(VersaoAuditoria(), u"");
}

TEST_F(Auditoria, RowsInsideTheHostsTransactionGoWithIt) {
  facade_->StartTransaction();
  // Empty lists of names and values are accepted: a deletion can be audited with nothing but its
  // key and observation.
  TAuditoriaLight::GeraAuditoria(u"VDR", u"E", u"1", u"x", {}, {});
  EXPECT_EQ(Current(u"select count(*) from AUD"), u"1");
  // The row is visible inside the transaction and absent from the committed data, which proves
  // that the audit did not commit on the host's behalf.
  EXPECT_EQ(Committed("select count(*) from AUD"), "0");
  facade_->Rollback();
  EXPECT_EQ(Current(u"select count(*) from AUD"), u"0");
}

TEST_F(Auditoria, ApplyJoinsTheHostsTransactionOrCommitsItsOwn) {
  TNqQuery query(nullptr);
  query.SetServer(Connection());
  query.SQL()->SetText(u"select * from VID");
  query.SetTableName(u"VID");
  query.SetKeyFields(u"EMP_Codigo;IND_Codigo;Data");
  query.Open();
  // Posts one row into the query's pending updates. The date is fixed, so adding the same index
  // twice gives the same three key values, which the last step uses to provoke a failure.
  const auto add = [&](const String& index) {
    query.Append();
    query.FieldByName(u"EMP_Codigo")->SetAsString(u"01");
    query.FieldByName(u"IND_Codigo")->SetAsString(index);
    query.FieldByName(u"Data")->SetAsDateTime(EncodeDate(2024, 1, 1));
    query.Post();
  };

  facade_->StartTransaction();
  add(u"IGPM");
  // With a transaction already open the apply only sends the changes. It must leave the commit or
  // rollback to the one who started it, as the next two checks confirm.
  AplicaAtualizacoes(&query);
  query.CommitUpdates();
  EXPECT_TRUE(Connection()->InTransaction());
  EXPECT_EQ(Committed("select count(*) from VID"), "0");
  facade_->Rollback();
  EXPECT_EQ(Current(u"select count(*) from VID"), u"0");
  query.CancelUpdates();  // the rolled-back row is pending again

  add(u"IPCA");
  // No transaction is open now, so the apply starts one and commits it. Only IPCA may be found
  // afterwards, because the IGPM row was cancelled above.
  AplicaAtualizacoes(&query);
  query.CommitUpdates();
  EXPECT_FALSE(Connection()->InTransaction());
  EXPECT_EQ(Committed("select IND_CODIGO from VID"), "IPCA");

  // A failed apply of its own rolls back and reports the database's error.
  add(u"IPCA");
  // This repeats the key of the IPCA row just committed. The connection must be left outside any
  // transaction, or the next apply would join a stale one.
  EXPECT_THROW(AplicaAtualizacoes(&query), Exception);
  EXPECT_FALSE(Connection()->InTransaction());
  query.CancelUpdates();
}

TEST_F(Auditoria, RenumberedSlipsGetCodesFromTheirCounter) {
  // The code is drawn from the company's counter and padded to 11 digits. Two calls on empty
  // tables give 00000000001 and 00000000002, and leave the counter at 2.
  AuditaRenumeracaoBoleto(u"20240100001", 2, u"123", u"456", u"Renumerado");
  AuditaRenumeracaoBoleto(u"20240100001", 3, u"124", u"457", u"");
  EXPECT_EQ(Current(u"select max(CODIGO) || '|' || count(*) from NBL where EMP_CODIGO = '01' and USU_CODIGO = 'DARUZ'"),
            u"00000000002|2");
  EXPECT_EQ(Current(u"select CODIGO from KNBL_CODIGO where EMP_CODIGO = '01'"), u"2");
  EXPECT_EQ(Current(u"select BOLETOANTIGO || BOLETONOVO || OBS || VDR_SEQUENCIAL from NBL where CODIGO = '00000000001'"),
            u"123456Renumerado2");

  // The table refuses the row (an old slip number longer than its column): the caller gets the
  // expected error.
  try {
    AuditaRenumeracaoBoleto(u"20240100001", 4, String(40, u'9'), u"2", u"");
    ADD_FAILURE() << "no error";
  } catch (const EExpected& e) {
    // The text is compared character by character, accents included, so any edit to the message in
    // the code has to be made here too.
    EXPECT_EQ(e.Message(), u"Nâo foi possivel auditar a numeração de boletos");
  }
}

// A slip's audit row whose insert meets a dropped connection raises the database's own error, never
// the audit's, whose text names another cause.
TEST_F(Auditoria, ASlipAuditThatMeetsADroppedConnectionRaisesTheDatabasesError) {
  // The insert of a row for the slip "CAI" has the engine delete its attachment through another one.
  Script("set term ^ ;"
         "create trigger NBL_CAI for NBL before insert as begin if (new.BOLETONOVO = 'CAI') then begin "
         "execute statement 'delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ' || current_connection "
         "on external '" + database_->Path() + "' as user 'SYSDBA'; when any do begin end end end^"
         "set term ; ^");
  // The error's text is kept in a variable so that the trigger can be dropped before the check is
  // made.
  const String failure = Failure([] { AuditaRenumeracaoBoleto(u"20240100001", 2, u"123", u"CAI", u""); });
  Script("drop trigger NBL_CAI");
  EXPECT_NE(failure.find(u"connection shutdown"), String::npos) << StringToUtf8(failure);
}

// A run of slip audits leaves the rows, codes and counter that one AuditaRenumeracaoBoleto per
// slip leaves: inside a transaction (codes counted on from the first draw), outside one, and
// over data that keep the run from counting on.
TEST_F(Auditoria, ARunOfSlipAuditsLeavesWhatOneAuditPerSlipLeaves) {
  // The dados script seeds NBL and its counter for one case; transacao tells whether the audits
  // run inside an open transaction.
  struct Caso {
    const char* nome;
    std::string dados;
    bool transacao;
  };
  const Caso casos[] = {
      {"empty tables", "", true},
      {"codes and counter in step",
       "insert into NBL (EMP_CODIGO, CODIGO) values ('01', '00000000007');"
       "insert into KNBL_CODIGO (EMP_CODIGO, CODIGO) values ('01', 7);",
       true},
      {"counter behind the codes, another company ahead",
       "insert into NBL (EMP_CODIGO, CODIGO) values ('01', '00000000009');"
       "insert into NBL (EMP_CODIGO, CODIGO) values ('02', '00000000050');"
       "insert into KNBL_CODIGO (EMP_CODIGO, CODIGO) values ('01', 3);",
       true},
      {"an old shorter code sorts last", "insert into NBL (EMP_CODIGO, CODIGO) values ('01', '123');", true},
      {"the greatest code is the last one: gaps are filled",
       "insert into NBL (EMP_CODIGO, CODIGO) values ('01', '99999999999');"
       "insert into NBL (EMP_CODIGO, CODIGO) values ('01', '00000000003');",
       true},
      {"outside a transaction", "insert into KNBL_CODIGO (EMP_CODIGO, CODIGO) values ('01', 4);", false},
  };
  // Puts both tables into one comparable text. The inner queries are sorted so that the order of
  // insertion has no influence, and coalesce is needed because seeded rows have null columns,
  // which would otherwise drop the whole row from the list.
  const auto estado = [] {
    return Current(u"select list(EMP_CODIGO || ':' || CODIGO || ':' || coalesce(CRE_CODIGO, '') || ':' || "
                   u"coalesce(VDR_SEQUENCIAL, 0) || ':' || coalesce(BOLETONOVO, ''), ' ') from "
                   u"(select * from NBL order by EMP_CODIGO, CODIGO)") +
           u" # " +
           Current(u"select list(EMP_CODIGO || '=' || CODIGO, ' ') from (select * from KNBL_CODIGO order by 1)");
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    String esperado, obtido;
    // The first pass audits slip by slip and records the expected state; the second does the same
    // four slips through the run object. Both start from the same seed.
    for (const bool emBloco : {false, true}) {
      Script("delete from NBL; delete from KNBL_CODIGO;" + caso.dados);
      if (caso.transacao) Connection()->StartTransaction();
      TAuditoriaBoletos bloco;
      for (int i = 1; i <= 4; ++i) {
        const String receber = u"R" + IntToStr(i);
        if (emBloco) bloco.Audita(receber, i, u"", u"B" + IntToStr(i), u"Numeração de boletos");
        else AuditaRenumeracaoBoleto(receber, i, u"", u"B" + IntToStr(i), u"Numeração de boletos");
      }
      // The run has to be concluded before the state is read and while the transaction is still
      // open, since the counter is brought up to date only then.
      if (emBloco) bloco.Concluir();
      (emBloco ? obtido : esperado) = estado();
      if (caso.transacao) Connection()->Rollback();
    }
    EXPECT_EQ(obtido, esperado);
  }

  // A run whose transaction was rolled back is discarded: the next one draws again.
  Script("delete from NBL; delete from KNBL_CODIGO;");
  // One object serves both rounds on purpose, to show that nothing of the first survives.
  TAuditoriaBoletos bloco;
  for (int vez = 0; vez < 2; ++vez) {
    Connection()->StartTransaction();
    bloco.Audita(u"R1", 1, u"", u"B1", u"");
    bloco.Audita(u"R2", 2, u"", u"B2", u"");
    // Two rows exist but the counter still reads 1: the run drew once, counted the second code on
    // by itself and has not been concluded.
    EXPECT_EQ(estado(), u"01:00000000001:R1:1:B1 01:00000000002:R2:2:B2 # 01=1");
    Connection()->Rollback();
    // The rollback took the rows and the draw back, but the object cannot know that. Without this
    // call it would still hold a count whose codes no longer exist.
    bloco.Descartar();
  }
}

TEST_F(Auditoria, DateOfTheIndexValueInForce) {
  Script("insert into VID values ('01', 'IGPM', '2024-01-10');"
         "insert into VID values ('01', 'IGPM', '2024-02-10');"
         "insert into VID values ('02', 'IGPM', '2023-12-01')");
  // The date in force is the latest one not after the date asked: 9 February still gives 10
  // January, and 10 February gives itself. Before the first value, the earliest date of the index
  // is returned, and an index without values gives 0. Company 02's older row must not be picked
  // for company 01.
  EXPECT_EQ(BuscaDataIndice(u"01", u"IGPM", EncodeDate(2024, 2, 9)), EncodeDate(2024, 1, 10));
  EXPECT_EQ(BuscaDataIndice(u"01", u"IGPM", EncodeDate(2024, 2, 10)), EncodeDate(2024, 2, 10));
  EXPECT_EQ(BuscaDataIndice(u"01", u"IGPM", EncodeDate(2024, 1, 1)), EncodeDate(2024, 1, 10));
  EXPECT_EQ(BuscaDataIndice(u"01", u"IPCA", EncodeDate(2024, 1, 1)), 0);
}

}  // namespace
