#include "receivables/VtCliente.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AuditRefusal.h"
#include "DBXTestSupport.h"
#include "ReceivablesFixture.h"
#include "SessionLogCapture.h"
#include "facade/VtNovoModulo.h"
#include "framework/data/NqQuery.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

class Cliente : public ReceivablesFixture {
 protected:
  void SetUp() override {
    ReceivablesFixture::SetUp();
    customer_ = facade_->GetCliente();
  }
  void TearDown() override {
    customer_ = nullptr;
    ReceivablesFixture::TearDown();
  }
  // Appends a customer with a name and a CNPJ/CPF and saves it with the duplicate check.
  String Add(const String& name, const String& cnpjcpf) {
    customer_->Append();
    customer_->SetNome(name);
    customer_->SetCNPJCPF(cnpjcpf);
    customer_->Post();
    return customer_->GetCodigo();
  }
  TdmdVtCliente& Module() { return dynamic_cast<TdmdVtCliente&>(*customer_); }
  TDataSetState State() { return Module().qryCLI->State(); }
  static std::vector<String> SortedLines(const String& text) {
    std::vector<String> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(u"\r\n", start)) != String::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  IPtr<ICliente> customer_;
};

TEST_F(Cliente, CodesAreFilledToSixCharactersAndNeverCut) {
  struct Case {
    const char16_t* given;
    const char16_t* stored;
  };
  customer_->Append();
  for (const Case& c : {Case{u"12", u"000012"}, Case{u"1234567", u"1234567"}, Case{u"", u"000000"},
                        Case{u"ABC", u"000ABC"}, Case{u"123456", u"123456"}}) {
    SCOPED_TRACE(StringToUtf8(c.given));
    customer_->SetCodigo(c.given);
    EXPECT_EQ(customer_->GetCodigo(), c.stored);
  }
  customer_->SetCodigo(u"12");
  customer_->SetNome(u"Papelaria Central");
  customer_->SetCNPJCPF(u"12345678000199");
  customer_->Post();
  EXPECT_EQ(Current(u"select Codigo from CLI"), u"000012");  // a given code is kept
  EXPECT_TRUE(customer_->FindCodigo(u"12"));
  EXPECT_EQ(customer_->GetNome(), u"Papelaria Central");
  EXPECT_FALSE(customer_->FindCodigo(u"13"));
  EXPECT_EQ(customer_->GetNome(), u"");
  // A code longer than six characters is compared whole: it names no stored code.
  EXPECT_FALSE(customer_->FindCodigo(u"0000123"));
  EXPECT_FALSE(customer_->FindCodigo(u"000012" + String(57, u'X')));
}

// A module freed while it follows the host's transaction leaves it first: the Rollback tells only
// the modules still there, and the one kept gives its record up.
TEST_F(Cliente, AModuleFreedInsideTheHostsTransactionIsNotToldOfItsEnd) {
  facade_->StartTransaction();
  {
    const std::unique_ptr<TdmdVtCliente> early(NovoModulo<TdmdVtCliente>(facade_.get()));
    early->Append();
    early->SetNome(u"Papelaria Central");
  }
  customer_->Append();
  customer_->SetNome(u"Grafica Nova");
  facade_->Rollback();
  EXPECT_EQ(customer_->GetNome(), u"");
}

// The server drops the facade's attachment in the middle of a save: nothing is stored, the host
// reads the server's reason, the facade counts as closed, and after Open the save goes through.
// Inside the host's transaction, its Commit then raises: the work it held is gone.
TEST_F(Cliente, AnAttachmentKilledMidSaveStoresNothingAndTheFacadeOpensAgain) {
  for (const bool hostTransaction : {false, true}) {
    SCOPED_TRACE(hostTransaction ? "inside the host's transaction" : "without one");
    const std::string attachment = StringToUtf8(Current(u"select current_connection from rdb$database"));
    if (hostTransaction) facade_->StartTransaction();
    customer_->Append();
    customer_->SetNome(u"Papelaria Central");
    customer_->SetCNPJCPF(u"12345678000199");
    // Posted into the cache, not yet applied.
    Module().qryCLI->AfterPost = [&](TNqDataSet*) {
      Script("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = " + attachment);
    };
    const String failure = Failure([&] { customer_->Post(); });
    Module().qryCLI->AfterPost = nullptr;
    EXPECT_NE(failure.find(u"connection shutdown"), String::npos) << StringToUtf8(failure);
    EXPECT_FALSE(facade_->IsOpen());
    EXPECT_EQ(Committed("select count(*) from CLI"), "0");
    EXPECT_EQ(Committed("select count(*) from AUD"), "0");
    if (hostTransaction) {
      EXPECT_EQ(Failure([&] { facade_->Commit(); }).rfind(u"A transação foi desfeita", 0), 0u);
    }

    OpenFacade(*facade_, *database_);
    EXPECT_EQ(Add(u"Papelaria Central", u"12345678000199"), u"000001");
    EXPECT_EQ(Committed("select NOME from CLI"), "Papelaria Central");
    EXPECT_EQ(Committed("select count(*) from AUD"), "1");
    Script("delete from AUD; delete from CLI");
  }
}

// A text the database cannot store as given goes through the cached updates to an expected
// error whose Portuguese part, before the one "|", names the field, and nothing is stored:
// characters outside the connection's WIN1252, and more characters than the column takes
// (blanks past the end excepted, which the database drops).
TEST_F(Cliente, ATextTheDatabaseCannotStoreAsGivenIsRefusedInPortugueseAndNothingIsStored) {
  struct Case {
    const char* name;
    String nome;
    String sexo;
    const char16_t* message;  // the message's start; nullptr: stored
  };
  const Case cases[] = {
      {"emoji", u"Padaria \U0001F600", u"",
       u"O campo NOME contém o caractere \"\U0001F600\" (U+1F600), que a conexão com o banco de dados (WIN1252) "
       u"não aceita.|Field NOME: the text holds \"\U0001F600\" (U+1F600), which the connection's character set "
       u"WIN1252 cannot hold"},
      {"Polish letter", u"Câmbio Złoty", u"",
       u"O campo NOME contém o caractere \"ł\" (U+0142), que a conexão com o banco de dados (WIN1252) não "
       u"aceita.|Field NOME: the text holds \"ł\" (U+0142)"},
      {"81 characters", String(81, u'A'), u"",
       u"O campo NOME aceita até 80 caracteres; o texto tem 81.|Field NOME: the text has 81 characters, more than "
       u"the 80 of its column"},
      {"two characters for one", u"Papelaria", u"MF",
       u"O campo SEXO aceita até 1 caractere; o texto tem 2.|Field SEXO: the text has 2 characters"},
      {"80 characters and blanks", String(80, u'B') + u"   ", u"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    customer_->Append();
    customer_->SetNome(c.nome);
    customer_->SetCNPJCPF(u"12345678000199");
    if (!c.sexo.empty()) customer_->SetSexo(c.sexo);
    String failure;
    String raised;
    try {
      customer_->Post();
    } catch (const Exception& e) {
      failure = e.Message();
      raised = e.ClassName();
    }
    if (c.message == nullptr) {
      EXPECT_EQ(failure, u"");
      EXPECT_EQ(Committed("select NOME from CLI"), std::string(80, 'B'));
      continue;
    }
    EXPECT_EQ(raised, u"EExpected");
    EXPECT_EQ(failure.rfind(c.message, 0), 0u) << StringToUtf8(failure);
    EXPECT_EQ(std::count(failure.begin(), failure.end(), u'|'), 1) << StringToUtf8(failure);
    EXPECT_EQ(Committed("select count(*) from CLI"), "0");
    EXPECT_EQ(Committed("select count(*) from AUD"), "0");
  }
}

TEST_F(Cliente, ANewCustomerGetsItsCodeDefaultsAndAnAuditRow) {
  Script("insert into CRD (EMP_CODIGO, CODIGO, CONTACONTABIL) values ('01', '3.01', '1.1.2.01')");
  customer_->Append();
  EXPECT_EQ(customer_->GetEtiqueta() + customer_->GetGeraNFAuto() + customer_->GetRetemISS(), 0);
  customer_->SetNome(u"Gráfica Ipê");
  customer_->SetCNPJCPF(u"12345678901");
  customer_->SetReceita(u"3.01");
  customer_->SetExterior(2);
  customer_->SetUF(u"");
  customer_->SetVendedorRepresentante(u"");
  customer_->Post();

  EXPECT_EQ(customer_->GetCodigo(), u"000001");
  EXPECT_EQ(Current(u"select ContaContabil || '|' || Exterior || '|' || Etiqueta || GeraNFAuto || ISS from CLI"),
            u"1.1.2.01|0|000");
  EXPECT_EQ(Current(u"select count(*) from CLI where VRP_CODIGO is null and MUN_UFD_SIGLA is null"), u"1");
  EXPECT_EQ(Audit(u"SIS_Codigo,EMP_Codigo,Modulo,Operacao,Chave"), u"1|01|CLI|I|000001");
  EXPECT_EQ(AuditText(), u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=000001\r\nNOME=Gráfica Ipê\r\nCNPJCPF=12345678901\r\n"
                         u"Editado através da DARuz.dll\r\n");

  // An account typed by the host is kept.
  customer_->Append();
  customer_->SetNome(u"Outro");
  customer_->SetCNPJCPF(u"98765432100");
  customer_->SetReceita(u"3.01");
  customer_->SetContaContabil(u"9.9");
  customer_->Post();
  EXPECT_EQ(customer_->GetCodigo(), u"000002");
  EXPECT_EQ(customer_->GetContaContabil(), u"9.9");
}

TEST_F(Cliente, ACustomerNeedsACnpjOrCpfUnlessAbroad) {
  customer_->Append();
  customer_->SetNome(u"Sem documento");
  customer_->SetCNPJCPF(u"   ");
  EXPECT_EQ(Failure([&] { customer_->Post(); }), u"CNPJ/CPF não informado.");
  EXPECT_EQ(State(), TDataSetState::dsInsert);  // still being typed
  EXPECT_EQ(customer_->GetCodigo(), u"");  // no code drawn

  customer_->SetExterior(1);
  customer_->Post();
  EXPECT_EQ(Current(u"select Codigo || '|' || Exterior from CLI"), u"000001|1");

  // Abroad means EXTERIOR 1; any other value is a customer at home.
  customer_->Append();
  customer_->SetNome(u"Dois");
  customer_->SetExterior(2);
  EXPECT_EQ(Failure([&] { customer_->Post(); }), u"CNPJ/CPF não informado.");
  customer_->Cancel();

  // The overload without the check's switch is no way round it.
  IPtr<IDBEditActions> actions(customer_.get());
  customer_->Append();
  EXPECT_EQ(Failure([&] { actions->Post(); }),
            u"Method no implemented. You must use the overload method \"Post(CriticaCPFCNPJ: Boolean = True)\".");
}

TEST_F(Cliente, ADuplicateCnpjIsRefusedOnInsertionOnly) {
  const String first = Add(u"Primeiro", u"12345678000199");
  ASSERT_TRUE(customer_->Find(u"12345678000199"));
  Script("delete from AUD");

  customer_->Append();
  customer_->SetNome(u"Segundo");
  customer_->SetCNPJCPF(u"12345678000199");
  EXPECT_EQ(Failure([&] { customer_->Post(); }), u"Cliente \"000001\" já cadastrado com este CNPJ/CPF.");
  // The insertion is discarded and the customer found before is read again.
  EXPECT_EQ(State(), TDataSetState::dsBrowse);
  EXPECT_EQ(customer_->GetCodigo(), first);
  EXPECT_EQ(Current(u"select count(*) from CLI"), u"1");
  EXPECT_EQ(Current(u"select count(*) from AUD"), u"0");

  // Without the check the same number is accepted.
  customer_->Append();
  customer_->SetNome(u"Filial");
  customer_->SetCNPJCPF(u"12345678000199");
  customer_->Post(false);
  EXPECT_EQ(customer_->GetCodigo(), u"000002");  // the refused insertion drew no code

  // Editing never looks for duplicates.
  ASSERT_TRUE(customer_->FindCodigo(first));
  customer_->Edit();
  customer_->SetNome(u"Primeiro Ltda");
  customer_->Post();
  EXPECT_EQ(Current(u"select Nome from CLI where Codigo = '000001'"), u"Primeiro Ltda");

  // Customers abroad without a number are no duplicates of each other.
  for (const char16_t* name : {u"Exterior 1", u"Exterior 2"}) {
    customer_->Append();
    customer_->SetNome(name);
    customer_->SetExterior(1);
    customer_->Post();
  }
  EXPECT_EQ(Current(u"select count(*) from CLI where Exterior = 1"), u"2");
}

TEST_F(Cliente, ADatabaseErrorOnSaveIsRewordedAndTheCustomerReadAgain) {
  const String code = Add(u"Cliente", u"12345678901");
  ASSERT_TRUE(customer_->FindCodigo(code));
  Script("delete from AUD");
  Script("insert into COB (EMP_CODIGO, CODIGO, NOME) values ('01', '0009', 'Carteira')");
  customer_->Edit();
  customer_->SetAgenteCobrador(u"0009");
  String failure;
  {
    // The database refuses the customer with this collection agent.
    const RowRefusal recusa(*Connection(), u"CLI before update", u"new.COB_CODIGO = '0009'");
    failure = Failure([&] { customer_->Post(); });
  }
  EXPECT_TRUE(RowRefusal::Refused(failure)) << StringToUtf8(failure);
  EXPECT_EQ(State(), TDataSetState::dsBrowse);
  EXPECT_EQ(customer_->GetAgenteCobrador(), u"");  // read again: the edit is lost
  EXPECT_EQ(customer_->GetCodigo(), code);
  EXPECT_EQ(Current(u"select count(*) from AUD"), u"0");

  // Nothing of the failed save is sent again.
  customer_->Edit();
  customer_->SetNome(u"Cliente Novo");
  customer_->Post();
  EXPECT_EQ(Current(u"select Nome || '|' || coalesce(COB_Codigo, '-') from CLI"), u"Cliente Novo|-");
}

TEST_F(Cliente, FindsByNumberCodeAndIdentifierWithinTheCompany) {
  Add(u"Um", u"111");
  customer_->Append();
  customer_->SetNome(u"Dois");
  customer_->SetCNPJCPF(u"222");
  customer_->SetIdentificador(u"EXT-2");
  customer_->Post();
  Script("insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('02', '000009', 'Outra empresa', '333')");

  EXPECT_TRUE(customer_->Find(u"111"));
  EXPECT_EQ(customer_->GetNome(), u"Um");
  EXPECT_TRUE(customer_->FindIdentificador(u"EXT-2"));
  EXPECT_EQ(customer_->GetNome(), u"Dois");
  EXPECT_FALSE(customer_->Find(u"333"));
  EXPECT_FALSE(customer_->FindCodigo(u"9"));
  // Not found: the customer's and its services' queries are open and empty.
  EXPECT_TRUE(Module().qryCLI->Active() && Module().qryCLI->IsEmpty());
  EXPECT_TRUE(customer_->GetServicosCliente()->Eof() && customer_->GetServicosCliente()->Bof());
  EXPECT_EQ(customer_->GetServicosCliente().get(), customer_->GetServicosCliente().get());
  // A value never becomes SQL.
  EXPECT_FALSE(customer_->Find(u"' or ''='"));
  EXPECT_FALSE(customer_->FindIdentificador(u"x' or 1=1 or 'x"));

  customer_->Close();
  EXPECT_FALSE(Module().qryCLI->Active());
  EXPECT_EQ(Failure([&] { customer_->Edit(); }), u"Nenhum registro selecionado para alteração/exclusão.");
}

TEST_F(Cliente, DeletingAuditsTheCustomerAndTakesItsServices) {
  Script("insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', 'S1', 'Impressão')");
  customer_->Append();
  customer_->SetNome(u"Cliente");
  customer_->SetCNPJCPF(u"111");
  IPtr<IServicosCliente> services = customer_->GetServicosCliente();
  services->Append();
  services->SetServico(u"S1");
  services->Post();
  customer_->Post();
  ASSERT_EQ(Current(u"select count(*) from SCL"), u"1");
  Script("delete from AUD");

  ASSERT_TRUE(customer_->FindCodigo(u"1"));
  customer_->Delete();
  EXPECT_EQ(Current(u"select count(*) from CLI"), u"0");
  EXPECT_EQ(Current(u"select count(*) from SCL"), u"0");
  EXPECT_EQ(Audit(u"Modulo,Operacao,Chave"), u"CLI|E|000001");
  EXPECT_EQ(AuditText(), u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=000001\r\nNOME=Cliente\r\nCNPJCPF=111\r\n"
                         u"Excluído através da DARuz.dll\r\n");
}

TEST_F(Cliente, TheInstalmentListsMarkEachInstalmentsState) {
  Script(
      "insert into CLI (EMP_CODIGO, CODIGO, NOME) values ('01', '000001', 'Cliente');"
      "insert into CLI (EMP_CODIGO, CODIGO, NOME) values ('01', '000002', 'Outro');"
      "insert into CRE (EMP_CODIGO, CODIGO, CLI_CODIGO) values ('01', 'A', '000001');"
      "insert into CRE (EMP_CODIGO, CODIGO, CLI_CODIGO) values ('01', 'B', '000002');"
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, QUITADO) values ('01', 'A', 1, 0);"
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, QUITADO) values ('01', 'A', 2, 1);"
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, QUITADO, DTCANCEL) values ('01', 'A', 3, 0, '2024-01-05');"
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, QUITADO, DTCANCEL) values ('01', 'A', 4, 1, '2024-01-05');"
      "insert into CRR (EMP_CODIGO, CRE_DESTINO, CRE_ORIGEM, SEQUENCIAL, VDR_ORIGEM) values ('01', 'N', 'A', 1, 4);"
      "insert into VHR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, QUITADO) values ('01', 'A', 1, 0);"
      "insert into VCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, QUITADO) values ('01', 'A', 1, 1);"
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, QUITADO) values ('01', 'B', 1, 0)");
  ASSERT_TRUE(customer_->FindCodigo(u"1"));

  EXPECT_EQ(SortedLines(customer_->VencimentosEmAberto()), (std::vector<String>{u"A;1", u"A;1"}));
  EXPECT_EQ(SortedLines(customer_->VencimentosGeral(false)),
            (std::vector<String>{u"Cartao;A;1;Quitado", u"Cheque;A;1;Aberto", u"Diverso;A;1;Aberto",
                                 u"Diverso;A;2;Quitado"}));
  // Cancelled ones too; a renegotiated one says so whatever else it is.
  EXPECT_EQ(SortedLines(customer_->VencimentosGeral(true)),
            (std::vector<String>{u"Cartao;A;1;Quitado", u"Cheque;A;1;Aberto", u"Diverso;A;1;Aberto",
                                 u"Diverso;A;2;Quitado", u"Diverso;A;3;Cancelado", u"Diverso;A;4;Renegociado"}));

  ASSERT_FALSE(customer_->FindCodigo(u"3"));  // no current customer: nothing listed
  EXPECT_EQ(customer_->VencimentosEmAberto(), u"");
  EXPECT_EQ(customer_->VencimentosGeral(true), u"");
}

TEST_F(Cliente, OpenSlipInstalmentsFallDueOnTheNextBusinessDay) {
  Script(
      "insert into FFX (ID, MES, DIA, NOME, NIVEL) values (1, 12, 25, 'Natal', '1');"
      "insert into BAN (EMP_CODIGO, CODIGO, NUMERO) values ('01', 'B1', '341');"
      "insert into COB (EMP_CODIGO, CODIGO, NOME, BAN_CODIGO, CARTEIRA) values ('01', '0001', 'Banco', 'B1', 17);"
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, MUN_UFD_SIGLA, MUN_CODIGO) values ('01', '000001', 'C', 'SP', "
      "'50308');"
      "insert into CMR (EMP_CODIGO, CLI_CODIGO, EST_CODIGO) values ('01', '000001', '0002');"
      "insert into CRE (EMP_CODIGO, CODIGO, CLI_CODIGO, DTEMISSAO) values ('01', 'A', '000001', '2023-12-01');"
      "insert into CRE (EMP_CODIGO, CODIGO, CLI_CODIGO, DTEMISSAO) values ('01', 'F', '000001', '2099-01-01');"
      // Saturday before Christmas on a Monday; Wednesday; paid; no slip; issued in the future;
      // Saturday.
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, QUITADO, DTVENC, VALOR, NRBOLETO, COB_CODIGO) "
      "  values ('01', 'A', 1, 0, '2023-12-23', 150.5, '123', '0001');"
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, QUITADO, DTVENC, VALOR, NRBOLETO, COB_CODIGO) "
      "  values ('01', 'A', 2, 0, '2024-01-10', 80, '124', '0001');"
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, QUITADO, DTVENC, VALOR, NRBOLETO) "
      "  values ('01', 'A', 3, 1, '2024-02-10', 80, '125');"
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, QUITADO, DTVENC, VALOR, NRBOLETO) "
      "  values ('01', 'A', 4, 0, '2024-03-10', 80, '');"
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, QUITADO, DTVENC, VALOR, NRBOLETO) "
      "  values ('01', 'F', 1, 0, '2099-03-10', 80, '126');"
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, QUITADO, DTVENC, VALOR, NRBOLETO) "
      "  values ('01', 'A', 5, 0, '2024-01-13', 90, '127');"
      "insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR) values ('01', 'A', 1, 50);"
      "insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR, DTCANCEL) values ('01', 'A', 1, 20, "
      "'2024-01-02')");
  ASSERT_TRUE(customer_->FindCodigo(u"1"));
  // Later due dates first.
  EXPECT_EQ(customer_->VencimentosBoletosEmAberto(),
            u"A;5;01/12/2023;13/01/2024;90;127;;;;;0002;SP;50308;15/01/2024\r\n"
            u"A;2;01/12/2023;10/01/2024;80;124;0001;341;17;;0002;SP;50308;10/01/2024\r\n"
            u"A;1;01/12/2023;23/12/2023;150,5;123;0001;341;17;50;0002;SP;50308;26/12/2023\r\n");
}

// A list whose read meets a dropped connection between two packets of its rows (60 each) raises the
// database's error: no list cut short, nor an empty one, answers for it.
TEST_F(Cliente, AListWhoseReadMeetsTheDropBetweenTwoFetchesRaisesIt) {
  Script(
      "insert into CLI (EMP_CODIGO, CODIGO, NOME) values ('01', '000001', 'Cliente');"
      "insert into CRE (EMP_CODIGO, CODIGO, CLI_CODIGO, DTEMISSAO) values ('01', 'A', '000001', '2023-12-01');"
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, QUITADO, DTVENC, VALOR, NRBOLETO) "
      "  with recursive R (N) as (select 1 from rdb$database union all select N + 1 from R where N < 70) "
      "  select '01', 'A', N, 0, '2024-01-10', 10, 'B' || N from R");
  const struct {
    const char* name;
    std::function<String(ICliente&)> list;
  } lists[] = {
      {"VencimentosEmAberto", [](ICliente& c) { return c.VencimentosEmAberto(); }},
      {"VencimentosBoletosEmAberto", [](ICliente& c) { return c.VencimentosBoletosEmAberto(); }},
      {"VencimentosGeral", [](ICliente& c) { return c.VencimentosGeral(true); }},
  };
  // A facade made now connects through the logging driver, which tells each row fetched.
  const LoggingDrivers drivers;
  for (const auto& l : lists) {
    SCOPED_TRACE(l.name);
    customer_ = nullptr;
    facade_.reset();
    facade_ = NewFacade();
    OpenFacade(*facade_, *database_);
    facade_->SetEmpresa(u"01");
    customer_ = facade_->GetCliente();
    ASSERT_TRUE(customer_->FindCodigo(u"1"));
    const std::string attachment = StringToUtf8(Current(u"select current_connection from rdb$database"));
    int fetched = 0;
    TheDriverLog().afterFetch = [&](const String& sql, int rows) {
      if (sql.find(u"CRE.CLI_Codigo") == String::npos) return;
      fetched = rows;
      // The first packet walked and a row of the second read: the next fetch meets the drop.
      if (rows == 61) Script("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = " + attachment);
    };
    String list;
    const String failure = Failure([&] { list = l.list(*customer_); });
    TheDriverLog().afterFetch = nullptr;
    EXPECT_EQ(fetched, 61) << "the drop came after another row than the 61st";
    EXPECT_NE(failure.find(u"connection shutdown"), String::npos)
        << StringToUtf8(failure) << "; the list answered " << list.size() << " characters";
  }
}

// A save whose read of the revenue's accounting account meets a dropped connection raises the
// database's error and stores nothing: no later step of it runs over the connection made anew,
// apart from the save's transaction.
TEST_F(Cliente, ASaveWhoseAccountReadMeetsTheDropStoresNothing) {
  // A facade made now connects through the logging driver, which runs a step before each statement.
  const LoggingDrivers drivers;
  customer_ = nullptr;
  facade_.reset();
  facade_ = NewFacade();
  OpenFacade(*facade_, *database_);
  facade_->SetEmpresa(u"01");
  customer_ = facade_->GetCliente();
  const std::string attachment = StringToUtf8(Current(u"select current_connection from rdb$database"));
  TheDriverLog().beforeExecute = [&](const String& sql) {
    if (sql.find(u"select ContaContabil") != String::npos)
      Script("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = " + attachment);
  };
  customer_->Append();
  customer_->SetNome(u"Papelaria Central");
  customer_->SetCNPJCPF(u"12345678000199");
  const String failure = Failure([&] { customer_->Post(); });
  TheDriverLog().beforeExecute = nullptr;
  EXPECT_NE(failure.find(u"connection shutdown"), String::npos) << StringToUtf8(failure);
  EXPECT_EQ(Committed("select count(*) from CLI"), "0");
  EXPECT_EQ(Committed("select count(*) from AUD"), "0");
}

TEST_F(Cliente, CancellingAllServicesGoesByTheIdentifier) {
  Script(
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, IDENTIFICADOR) values ('01', '000001', 'Um', 'X1');"
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, IDENTIFICADOR) values ('01', '000002', 'Dois', '');"
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, IDENTIFICADOR) values ('01', '000003', 'Tres', '');"
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, IDENTIFICADOR) values ('01', '000004', 'Quatro', 'X4');"
      "insert into SCL (EMP_CODIGO, CLI_CODIGO, SER_CODIGO, SEQUENCIAL) values ('01', '000001', 'S1', 1);"
      "insert into SCL (EMP_CODIGO, CLI_CODIGO, SER_CODIGO, SEQUENCIAL, DTCANCEL) values ('01', '000001', 'S2', 1, "
      "'2020-01-01');"
      "insert into SCL (EMP_CODIGO, CLI_CODIGO, SER_CODIGO, SEQUENCIAL) values ('01', '000004', 'S1', 1)");
  ASSERT_TRUE(customer_->FindCodigo(u"1"));
  customer_->CancelamentoTodosServicosAtivos(EncodeDate(2024, 5, 31), u"Contrato encerrado");
  // Every line of the customer, the one cancelled before too; no other customer's.
  EXPECT_EQ(Current(u"select list(SER_Codigo || ':' || DtCancel || ':' || ObsCancel, ' ') from SCL "
                    u"where CLI_Codigo = '000001'"),
            u"S1:2024-05-31 00:00:00.0000:Contrato encerrado S2:2024-05-31 00:00:00.0000:Contrato encerrado");
  EXPECT_EQ(Current(u"select count(*) from SCL where DtCancel is null"), u"1");
  EXPECT_EQ(Current(u"select count(*) from AUD"), u"0");

  ASSERT_TRUE(customer_->FindCodigo(u"2"));
  EXPECT_EQ(Failure([&] { customer_->CancelamentoTodosServicosAtivos(EncodeDate(2024, 5, 31), u""); }),
            u"Mais de um cliente cadastrado com o mesmo identificador ().");

  // An identifier that matches no customer (a null one matches no empty one) does nothing.
  Script("update CLI set IDENTIFICADOR = null where CODIGO in ('000002', '000003', '000004')");
  ASSERT_TRUE(customer_->FindCodigo(u"4"));
  customer_->CancelamentoTodosServicosAtivos(EncodeDate(2024, 5, 31), u"");
  EXPECT_EQ(Current(u"select count(*) from SCL where DtCancel is null"), u"1");
}

TEST_F(Cliente, ThePortalPasswordStaysOutOfLogsAuditsAndLists) {
  SessionLogCapture log;
  customer_->Append();
  customer_->SetNome(u"Cliente");
  customer_->SetCNPJCPF(u"111");
  customer_->SetSenhaPortal(u"Zq7#pW");
  customer_->Post();
  ASSERT_TRUE(customer_->FindCodigo(u"1"));
  EXPECT_EQ(customer_->GetSenhaPortal(), u"Zq7#pW");
  customer_->Edit();
  customer_->SetSenhaPortal(u"Kx9$mV");
  customer_->Post();
  customer_->VencimentosEmAberto();
  customer_->VencimentosGeral(true);
  customer_->VencimentosBoletosEmAberto();
  const String lists = facade_->GetListaClientes(true, u"", true) + facade_->GetListaClientes(false, u"111", true);
  customer_->Delete();

  ASSERT_NE(log.Text(), u"");
  for (const char16_t* password : {u"Zq7#pW", u"Kx9$mV"}) {
    SCOPED_TRACE(StringToUtf8(password));
    EXPECT_EQ(Pos(password, log.Text()), 0);
    EXPECT_EQ(Pos(password, AuditText()), 0);
    EXPECT_EQ(Pos(password, lists), 0);
  }
}

}  // namespace
