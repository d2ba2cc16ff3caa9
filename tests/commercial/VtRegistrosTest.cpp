// Suppliers, carriers, payment terms and sellers, and the registries' look-up by bound values.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeDriver.h"
#include "RegistriesFixture.h"
#include "commercial/VtFornecedor.h"
#include "commercial/VtPrazoDePagamento.h"
#include "commercial/VtRegistros.h"
#include "commercial/VtTransportadora.h"
#include "commercial/VtVendedorRepresentante.h"
#include "facade/VtDataModule.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/drivers/OdbcConnection.h"
#include "framework/data/drivers/SqlDrivers.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

using Fornecedor = RegistriesFixture;

// Takes one supplier through insertion, both look-ups and a refused duplicate, so each part relies
// on the row and the current record left by the part before.
TEST_F(Fornecedor, CodesBankAndAccountAreFilledAndDefaultsStored) {
  // Two banks are stored so that number 341 leads to code 0001 and 237 would lead to 0002. The
  // attempt to change the bank further down would therefore show in both the code and the number.
  Script("insert into BAN (EMP_CODIGO, CODIGO, NUMERO, NOME) values ('01', '0001', '341', 'Itaú');"
         "insert into BAN (EMP_CODIGO, CODIGO, NUMERO, NOME) values ('01', '0002', '237', 'Bradesco')");
  IPtr<IFornecedor> supplier = facade_->GetFornecedor();
  supplier->Append();
  // The code is padded to six digits as soon as it is set, before any Post.
  supplier->SetCodigo(u"12");
  EXPECT_EQ(supplier->GetCodigo(), u"000012");
  supplier->SetNome(u"Papéis Paraná");
  supplier->SetCNPJCPF(u"12345678000190");
  // Filled on the left with zeros, never cut.
  supplier->SetCC(u"12345678901");
  EXPECT_EQ(supplier->GetCC(), u"12345678901");
  // Seven digits gain three zeros to reach the account's width of ten. The eleven digits above
  // were already wider and stay whole.
  supplier->SetCC(u"1234567");
  EXPECT_EQ(supplier->GetCC(), u"0001234567");
  supplier->SetAgencia(u"1234567");
  EXPECT_EQ(supplier->GetAgencia(), u"1234567");
  // The agency is filled to five digits, so 123 becomes 00123. The empty value set next is ignored
  // and does not clear the field.
  supplier->SetAgencia(u"123");
  supplier->SetAgencia(u"");
  EXPECT_EQ(supplier->GetAgencia(), u"00123");
  supplier->SetBancoNumero(u"341");
  EXPECT_EQ(supplier->GetBanco(), u"0001");
  // With a bank set, the number changes nothing.
  supplier->SetBancoNumero(u"237");
  EXPECT_EQ(supplier->GetBanco(), u"0001");
  EXPECT_EQ(supplier->GetBancoNumero(), u"341");
  // An empty state is stored as null, not as an empty string, which the coalesce in the query
  // below makes visible.
  supplier->SetUF(u"");
  supplier->Post();
  // In SQL a concatenation with null is null, so the brackets and zeros can only appear if those
  // columns hold empty strings and 0. These are the defaults for columns the test never set.
  EXPECT_EQ(Current(u"select '[' || FINALIDADETED || '][' || LEIAUTE || '][' || FINALIDADEDOC || ']' || ICMS || IPI || "
                    u"SERVICOPUBLICO || coalesce(MUN_UFD_SIGLA, '<null>') from FRN"),
            u"[][][]000<null>");
  EXPECT_EQ(AuditText(), u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=000012\r\nNOME=Papéis Paraná\r\nCNPJCPF=12345678000190\r\n"
                         u"Editado através da DARuz.dll\r\n");
  EXPECT_EQ(Audit(u"Modulo || Operacao"), u"FRNI");

  // The look-up pads its argument as the setter does, so 12 finds 000012. Find also accepts the
  // CNPJ, and the row it selects is the one the failed Post below must bring back.
  EXPECT_TRUE(supplier->FindCodigo(u"12"));
  EXPECT_TRUE(supplier->Find(u"12345678000190"));
  // A duplicate key: the translated message, the last selection read again.
  supplier->Append();
  // The code 12 becomes 000012 again and collides with the stored supplier. The refusal comes from
  // Post, not from the setter.
  supplier->SetCodigo(u"12");
  supplier->SetNome(u"Repetido");
  const String failure = Failure([&] { supplier->Post(); });
  // Copy counts from 1, and the 68 characters end with the bar. Whatever follows the bar is left
  // out of the comparison but printed if the test fails.
  EXPECT_EQ(Copy(failure, 1, 68), u"Código ou identificador da tabela Fornecedores não pode se repetir.|")
      << StringToUtf8(failure);
  EXPECT_EQ(supplier->GetNome(), u"Papéis Paraná");
  // The failed insertion is dropped and the dataset goes back to browsing, so the caller must
  // start again with Append. The cast reaches the dataset, whose state the test reads from the
  // module class.
  EXPECT_EQ(dynamic_cast<TdmdVtFornecedor&>(*supplier).qryFRN->State(), TDataSetState::dsBrowse);
}

using Transportadora = RegistriesFixture;

// No code is set here: Post assigns 000001, the first one in an empty table. The company line
// stands twice in the audit text of both the insertion and the deletion.
TEST_F(Transportadora, CodesAreDrawnAndTheAuditNamesTheCompanyTwice) {
  IPtr<ITransportadora> carrier = facade_->GetTransportadora();
  carrier->Append();
  carrier->SetNOME(u"Rápido Sul");
  carrier->SetPLACA(u"ABC1D23");
  carrier->Post();
  EXPECT_EQ(carrier->GetCODIGO(), u"000001");
  // Asserted rather than expected, because Delete acts on the current row and must not run without
  // one.
  ASSERT_TRUE(carrier->Find(u"000001"));
  carrier->Delete();
  EXPECT_EQ(Current(u"select count(*) from TRA"), u"0");
  // The audit rows come newest first, so the deletion (E) stands above the insertion (I). Each
  // line joins system 1, module TRA, the operation and the key.
  EXPECT_EQ(Audit(u"SIS_Codigo || Modulo || Operacao || Chave"), u"1TRAE000001\n1TRAI000001");
  EXPECT_EQ(AuditText(),
            u"[DADOS]\r\nEMPRESA=01\r\nEMPRESA=01\r\nCODIGO=000001\r\nNOME=Rápido Sul\r\nExcluído através da DARuz.dll\r\n\n"
            u"[DADOS]\r\nEMPRESA=01\r\nEMPRESA=01\r\nCODIGO=000001\r\nNOME=Rápido Sul\r\nIncluído através da DARuz.dll\r\n");
}

using PrazoDePagamento = RegistriesFixture;

// The instalments are kept in memory by their own Post and reach the database only with the Post
// of the term, which also gives them its code.
TEST_F(PrazoDePagamento, OnePostWritesTheTermAndItsInstalments) {
  IPtr<IPrazoDePagamento> term = facade_->GetPrazoDepagamento();
  // The instalment module is taken from the term before Append and goes on serving the term
  // inserted afterwards.
  IPtr<IParcelasDoPrazoDePagamento> instalments = term->GetParcelas();
  term->Append();
  term->SetNome(u"30/60");
  term->SetTipoData(1);
  for (int prazo : {30, 60}) {
    instalments->Append();
    instalments->SetPrazo(prazo);
    instalments->Post();
  }
  // Both instalments have been posted by now, yet the table is empty: the term they belong to has
  // no stored row so far.
  EXPECT_EQ(Current(u"select count(*) from PPP"), u"0");
  term->Post();
  EXPECT_EQ(term->GetCodigo(), u"0001");
  EXPECT_EQ(Current(u"select list(TPP_Codigo || '/' || Prazo) from PPP"), u"0001/30,0001/60");
  // A single audit row covers the whole save. The inserted instalments get none of their own,
  // unlike a deleted instalment further down.
  EXPECT_EQ(Audit(u"Modulo || Operacao || Chave"), u"TPPI0001");

  // The instalments' look-up binds the code: a literal loses its quotes, a number finds its
  // padded code, anything else is only a value.
  for (const String codigo : {u"0001", u"'0001'", u"1"}) {
    SCOPED_TRACE(StringToUtf8(codigo));
    EXPECT_TRUE(instalments->Find(codigo, 60));
    EXPECT_EQ(instalments->GetPrazo(), 60);
  }
  // The whole text is compared with the code column as one value, so its "or" has no effect as SQL
  // and no row matches.
  EXPECT_FALSE(instalments->Find(u"0001 or 1=1", 60));
  EXPECT_FALSE(instalments->Find(u"0001", 90));

  // Deleting the last instalment audits its term and value at once.
  Script("delete from AUD");
  ASSERT_TRUE(term->Find(u"0001"));
  // The last look-up above matched nothing, so the 60-day instalment is selected again for Delete
  // to act on.
  instalments->Find(u"0001", 60);
  instalments->Delete();
  // The row is gone without a Post of the term, so deletion does not wait as insertion does.
  EXPECT_EQ(Current(u"select count(*) from PPP"), u"1");
  EXPECT_EQ(Audit(u"Modulo || Operacao || Chave"), u"PPPE0001");
  EXPECT_EQ(AuditText(), u"[DADOS]\r\nEMPRESA=01\r\nEMPRESA=01\r\nTPP_CODIGO=0001\r\nPRAZO=60\r\nExcluído através da DARuz.dll\r\n");

  // The term's instalments go with it.
  ASSERT_TRUE(term->Find(u"0001"));
  term->Delete();
  // The two counts are strings, so + joins them: "00" means zero rows in each table, not a sum.
  EXPECT_EQ(Current(u"select count(*) from TPP") + Current(u"select count(*) from PPP"), u"00");
}

// Two instalments of 30 days break the primary key PK_PPP when the term is posted. The term and
// its audit row must then vanish together with the instalments.
TEST_F(PrazoDePagamento, AFailingInstalmentLeavesNoTermStored) {
  IPtr<IPrazoDePagamento> term = facade_->GetPrazoDepagamento();
  IPtr<IParcelasDoPrazoDePagamento> instalments = term->GetParcelas();
  term->Append();
  term->SetNome(u"Repetido");
  for (int i = 0; i < 2; ++i) {
    instalments->Append();
    instalments->SetPrazo(30);
    instalments->Post();
  }
  const String failure = Failure([&] { term->Post(); });
  // Pos returns 0 when the text is absent, so a result other than 0 shows that the key's violation
  // is what failed.
  EXPECT_NE(Pos(u"PK_PPP", failure), 0) << StringToUtf8(failure);
  EXPECT_EQ(Current(u"select count(*) from TPP") + Current(u"select count(*) from AUD"), u"00");
  // The refused rows are not sent again with the next term.
  term->Append();
  term->SetNome(u"30");
  instalments->Append();
  instalments->SetPrazo(30);
  instalments->Post();
  term->Post();
  // One entry is expected: had the two refused instalments stayed pending, the second Post would
  // have met the same key violation. The code is read from the term, so the test does not fix
  // which number it received.
  EXPECT_EQ(Current(u"select list(TPP_Codigo || '/' || Prazo) from PPP"), term->GetCodigo() + u"/30");

  // An instalment module of the facade has no term above it.
  IPtr<IParcelasDoPrazoDePagamento> solta = facade_->GetParcelasDoPrazoDePagamento();
  EXPECT_THROW(solta->Append(), EInvalidCast);
  // Its look-up needs no term above it.
  EXPECT_TRUE(solta->Find(term->GetCodigo(), 30));
}

using Vendedor = RegistriesFixture;

// A refusal keeps the seller in its insert state, to be corrected; the next Append gives it up.
TEST_F(Vendedor, ChecksRunInOrderAndARefusalKeepsTheInsertionToBeCorrected) {
  IPtr<IVendedorRepresentante> seller = facade_->GetVendedorRepresentante();
  // The cast gives access to the dataset, whose state shows whether a refused insertion is still
  // open.
  auto& module = dynamic_cast<TdmdVtVendedorRepresentante&>(*seller);
  struct Case {
    const char* name;
    const char16_t* tabela;
    int irrf;
    const char16_t* tipo;
    const char16_t* nome;
    const char16_t* message;
  };
  // The first case lacks everything and shows that the sales table is checked first. The third
  // lacks type and name and shows that type comes before name. A retention of -1 counts as not
  // informed, while 0 is a valid answer.
  const Case cases[] = {
      {"everything missing", u"", -1, u"", u"",
       u"É necessário informar o código da tabela de vendas do vendedor/representante."},
      {"only IRRF negative", u"T1", -1, u"P", u"Ana", u"É necessário informar a retenção de IRRF."},
      {"type and name missing", u"T1", 0, u"", u"", u"É necessário informar o tipo de comissão do vendedor/representante."},
      {"name missing", u"T1", 0, u"P", u"", u"É necessário informar o nome do vendedor/representante."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seller->Append();
    seller->SetTVE_Codigo(c.tabela);
    seller->SetRetemIRRF(c.irrf);
    seller->SetTipoComiss(c.tipo);
    seller->SetNome(c.nome);
    EXPECT_EQ(Failure([&] { seller->Post(); }), c.message);
    EXPECT_EQ(module.qryVRP->State(), TDataSetState::dsInsert);
  }
  EXPECT_EQ(Current(u"select count(*) from VRP") + Current(u"select count(*) from AUD"), u"00");

  // The IRRF retention is not set this time, and Post accepts the value that a new insertion
  // starts with.
  seller->Append();
  seller->SetTVE_Codigo(u"T1");
  seller->SetTipoComiss(u"P");
  seller->SetNome(u"Ana");
  seller->Post();
  // Every refused seller consumed no stored code: the greatest stored code plus one.
  EXPECT_EQ(seller->GetCodigo(), u"0001");
  // The posted seller is still the current row, so no look-up is needed before the deletion.
  seller->Delete();
  EXPECT_EQ(Audit(u"Modulo || Operacao || Chave"), u"VRPE0001\nVRPI0001");
}

}  // namespace

namespace {

using Servicos = RegistriesFixture;

TEST_F(Servicos, NewServicesTakeTheNextCodeAndListEveryColumnButTheCompany) {
  IPtr<IServicos> services = facade_->GetServicos();
  // With no service stored the list is empty, not a list holding one blank line.
  EXPECT_TRUE(services->GetListaCompleta().empty());
  services->Append();
  services->SetNome(u"Impressão");
  services->SetNomeApresentar(u"Impr.");
  services->SetVALOR(12.5);
  services->SetISS(1);
  services->SetAliqISS(5);
  services->Post();
  EXPECT_EQ(services->GetCODIGO(), u"0001");
  // Each service is one line with its columns parted by bars. The price 12.5 is written with a
  // decimal comma, and columns without a value stay as empty places, so positions remain fixed.
  EXPECT_EQ(services->GetListaCompleta(), TLista({u"0001|Impressão|Impr.|12,5|1||||5||||||"}));
  ASSERT_TRUE(services->FindNome(u"Impressão"));
  services->Delete();
  EXPECT_EQ(Audit(u"SIS_Codigo || Modulo || Operacao || Chave"), u"1SERE0001\n1SERI0001");
  // The deletion's text comes first and takes 91 characters up to the line feed that parts it from
  // the next row. The insertion's text is not compared.
  EXPECT_EQ(Copy(AuditText(), 1, 91),
            u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=0001\r\nNOME=Impressão\r\nExclusão de Item a partir da DARuz.dll\r\n\n");
}

}  // namespace

namespace {

// A code holding NUL is bound to no statement, on any driver: the module look-ups find nothing
// before anything reaches the driver (the fake one, standing in for SQL Server, logs what does).
TEST(LookUpsByBoundValues, ACodeHoldingNulFindsNothingWithNothingBound) {
  const auto script = std::make_shared<FakeScript>();
  // The answer depends on the SQL sent: a statement with the CODIGO condition yields a row, while
  // a plain read of FRN yields none. The look-up's result thus tells which statement was run.
  script->OnSql(u" and CODIGO=", FakeResult{{FakeColumn(u"CODIGO", SqlDataType::VarChar, 20)}, {{Variant(u"000001")}}});
  script->OnSql(u"from FRN", FakeResult{{FakeColumn(u"CODIGO", SqlDataType::VarChar, 20)}, {}});
  RegisterFakeDriver(script, u"DevartSQLServer");
  // The driver registration outlives this test, so the destructor puts the ODBC one back even when
  // the test ends early. Being declared before the connection and the query, it runs after both
  // are destroyed.
  struct RestoreSqlServer {
    ~RestoreSqlServer() {
      RegisterSqlDriver(u"DevartSQLServer", [] { return std::unique_ptr<SqlConnection>(new OdbcConnection()); });
    }
  } restore;
  TNqServerConnection connection(nullptr);
  connection.SetDatabaseKind(TNqDatabaseKind::dkMSSQL);
  connection.SetDatabaseURL(u"servidor:erp");
  TNqQuery query(nullptr);
  query.SetServer(&connection);
  // The two markers enclose the place where a look-up puts its condition, as the expected
  // statements below show.
  query.SQL()->SetText(u"select * from FRN\r\n/*wherebegin*/\r\n/*whereend*/");

  const String select = u"Execute: select * from FRN\r\n/*wherebegin*/\r\nwhere ";
  const struct {
    const char* name;
    std::function<bool(const String&)> find;
    String bound;     // the execution of a code without NUL
    String unbound;   // the execution of one holding it
  } lookUps[] = {
      {"AbreComValores",
       [&](const String& code) {
         // Here the caller writes the condition and names its parameters.
         return AbreComValores(&query, u"EMP_Codigo=:EMP_Codigo and CODIGO=:Codigo",
                               {{u"EMP_Codigo", String(u"01")}, {u"Codigo", code}});
       },
       select + u"EMP_Codigo=:EMP_Codigo and CODIGO=:Codigo\r\n/*whereend*/\r\n | EMP_Codigo='01', Codigo='000001'",
       select + u"1=0\r\n/*whereend*/\r\n"},
      {"AbreComChave",
       [&](const String& code) {
         // Here the condition is built from the key: the company becomes EMP_CODIGO and the first
         // key column P1.
         const TChavePai chave[] = {{u"CODIGO", code, TComparacao::Codigo}};
         return TEntityDataModule::AbreComChave(&query, u"01", chave);
       },
       select + u"EMP_Codigo=:EMP_CODIGO and CODIGO=:P1\r\n/*whereend*/\r\n | EMP_CODIGO='01', P1='000001'",
       select + u"1=0\r\n/*whereend*/\r\n"},
  };
  // Built by length, since a string made from a plain literal would end at the NUL.
  const String nul(1, u'\0');
  const std::pair<const char*, String> codes[] = {
      {"no NUL", u"000001"},
      {"NUL at the start", nul + u"000001"},
      {"NUL in the middle", u"000" + nul + u"001"},
      {"NUL at the end", u"000001" + nul},
  };
  for (const auto& l : lookUps) {
    for (const auto& [where, code] : codes) {
      SCOPED_TRACE(std::string(l.name) + ", " + where);
      const bool holdsNul = code.find(u'\0') != String::npos;
      script->ClearLog();
      EXPECT_EQ(l.find(code), !holdsNul);
      std::vector<String> executed;
      for (const String& line : script->Log())
        if (StartsStr(u"Execute: ", line)) executed.push_back(line);
      // Exactly one execution is expected in every case. A code with NUL still runs a select, but
      // its condition is 1=0 and it has no parameter list, so no part of the code is sent.
      EXPECT_EQ(executed, std::vector<String>{holdsNul ? l.unbound : l.bound}) << StringToUtf8(script->LogText());
    }
  }
}

}  // namespace
