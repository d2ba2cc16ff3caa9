#include "receivables/VtServicosCliente.h"

#include <gtest/gtest.h>

#include "ReceivablesFixture.h"
#include "facade/VtNovoModulo.h"
#include "framework/data/NqQuery.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "receivables/VtCliente.h"

namespace {

class ServicosCliente : public ReceivablesFixture {
 protected:
  // Services S1, S2 and 007.
  void SetUp() override {
    ReceivablesFixture::SetUp();
    Script("insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', 'S1', 'Impressão');"
           "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', 'S2', 'Arte');"
           "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', '007', 'Encadernação')");
    customer_ = facade_->GetCliente();
    services_ = customer_->GetServicosCliente();
  }
  void TearDown() override {
    services_ = nullptr;
    customer_ = nullptr;
    ReceivablesFixture::TearDown();
  }
  void NewCustomer(const String& cnpjcpf) {
    customer_->Append();
    customer_->SetNome(u"Cliente " + cnpjcpf);
    customer_->SetCNPJCPF(cnpjcpf);
  }
  void AddService(const String& service, int sequence = 0) {
    services_->Append();
    services_->SetServico(service);
    if (sequence != 0) services_->SetSequencial(sequence);
    services_->Post();
  }

  IPtr<ICliente> customer_;
  IPtr<IServicosCliente> services_;
};

TEST_F(ServicosCliente, RowsAreAuditedAtOnceAndSavedWithTheCustomer) {
  NewCustomer(u"111");
  AddService(u"S1");  // the customer draws its code before its first row
  EXPECT_EQ(customer_->GetCodigo(), u"000001");
  EXPECT_EQ(services_->GetSequencial(), 1);  // a row without a number gets 1
  services_->Append();
  services_->SetServico(u"S2");
  services_->SetSequencial(3);
  services_->SetQtdIndexador(2.675);
  services_->SetAquisicao(EncodeDate(2024, 2, 1));
  services_->SetObservacao(u"linha 1\r\nlinha 2");
  services_->Post();
  EXPECT_EQ(services_->GetQtdIndexador(), 2.68);

  // Audited at the row's Post, stored only with the customer's.
  EXPECT_EQ(Audit(u"Modulo,Operacao,Chave"), u"SCL|I|000001\nSCL|I|000001");
  EXPECT_EQ(AuditText(), u"[CHAVE]\r\nEMP_CODIGO=01\r\nCLI_CODIGO=000001\r\nSER_CODIGO=S1\r\nSEQUENCIAL=1\r\n"
                         u"Incluído através da DARuz.dll\r\n"
                         u"\n"
                         u"[CHAVE]\r\nEMP_CODIGO=01\r\nCLI_CODIGO=000001\r\nSER_CODIGO=S2\r\nSEQUENCIAL=3\r\n"
                         u"Incluído através da DARuz.dll\r\n");
  EXPECT_EQ(Current(u"select count(*) from SCL"), u"0");
  customer_->Post();
  EXPECT_EQ(Current(u"select list(SER_Codigo || '/' || Sequencial || '/' || coalesce(cast(QtdIndice * 100 as integer), 0), ' ') "
                    u"from SCL"),
            u"S1/1/0 S2/3/268");
  EXPECT_EQ(Committed("select count(*) from SCL"), "2");

  // Found again with the customer, in the same cache the customer saves.
  ASSERT_TRUE(customer_->FindCodigo(u"1"));
  services_->First();
  EXPECT_FALSE(services_->Eof());
  services_->Last();
  EXPECT_EQ(services_->GetServico() + u"|" + services_->GetObservacao(), u"S2|linha 1\r\nlinha 2");
  EXPECT_EQ(services_->GetAquisicao(), EncodeDate(2024, 2, 1));
  services_->Edit();
  services_->SetContrato(u"C-9");
  services_->Post();
  customer_->Edit();
  customer_->Post();
  EXPECT_EQ(Current(u"select Contrato from SCL where SER_Codigo = 'S2'"), u"C-9");
}

TEST_F(ServicosCliente, TheNextNumberCountsTheCustomersRows) {
  EXPECT_EQ(services_->GetProximoSequencial(), 0);  // no current row
  NewCustomer(u"111");
  AddService(u"S1", 4);
  EXPECT_EQ(services_->GetProximoSequencial(), 0);  // nothing stored for the customer yet
  customer_->Post();
  EXPECT_EQ(services_->GetProximoSequencial(), 5);
  AddService(u"S2", 2);
  EXPECT_EQ(services_->GetProximoSequencial(), 5);
}

TEST_F(ServicosCliente, FindQuotesBothCodes) {
  NewCustomer(u"111");
  AddService(u"S1");
  AddService(u"007", 2);
  customer_->Post();

  EXPECT_TRUE(services_->Find(u"000001", u"S1", 1));
  EXPECT_EQ(services_->GetServico(), u"S1");
  EXPECT_TRUE(services_->Find(u"000001", u"007", 2));
  // Texts compare as texts: "7" is not "007", "1" is not "000001". A value never becomes SQL.
  EXPECT_FALSE(services_->Find(u"000001", u"7", 2));
  EXPECT_FALSE(services_->Find(u"000001", u"S1' or ''='", 1));
  // What finds nothing among the customer's rows leaves the row found before current.
  EXPECT_EQ(services_->GetServico(), u"007");
  // Another customer's code has the customer module read that customer, by the code as given.
  EXPECT_FALSE(services_->Find(u"000001' or '1'='1", u"S1", 1));
  EXPECT_FALSE(services_->Find(u"1", u"S1", 1));
  EXPECT_EQ(customer_->GetCodigo(), u"");
}

TEST_F(ServicosCliente, DeletingTheLastRowAuditsItsKey) {
  NewCustomer(u"111");
  AddService(u"S1");
  customer_->Post();
  Script("delete from AUD");

  ASSERT_TRUE(customer_->FindCodigo(u"1"));
  EXPECT_TRUE(services_->Open());
  services_->Delete();
  EXPECT_TRUE(services_->Eof());
  EXPECT_EQ(Audit(u"Modulo,Operacao,Chave"), u"SCL|E|000001");
  EXPECT_EQ(AuditText(), u"[CHAVE]\r\nEMP_CODIGO=01\r\nCLI_CODIGO=000001\r\nSER_CODIGO=S1\r\nSEQUENCIAL=1\r\n"
                         u"Excluído através da DARuz.dll\r\n");
  EXPECT_EQ(Current(u"select count(*) from SCL"), u"1");  // until the customer is saved
  customer_->Edit();
  customer_->Post();
  EXPECT_EQ(Current(u"select count(*) from SCL"), u"0");
  EXPECT_FALSE(services_->Open());

  EXPECT_EQ(Failure([&] { services_->Edit(); }), u"Nenhum registro selecionado para alteração/exclusão.");
  EXPECT_EQ(Failure([&] { services_->Delete(); }), u"Nenhum registro selecionado para alteração/exclusão.");
}

TEST_F(ServicosCliente, CancelledRowsAndTheRemarkOfTheIntent) {
  NewCustomer(u"111");
  services_->Append();
  services_->SetServico(u"S1");
  services_->Cancel();
  EXPECT_TRUE(services_->Eof() && services_->Bof());
  AddService(u"S1");
  customer_->Post();
  Script("delete from AUD");

  ASSERT_TRUE(services_->Find(u"000001", u"S1", 1));
  services_->Edit();
  services_->SetDtCancelamento(EncodeDate(2024, 6, 30));
  services_->SetObsCancelamento(u"fim");
  services_->Post();
  EXPECT_EQ(Audit(u"Operacao"), u"A");
  EXPECT_TRUE(EndsStr(u"Editado através da DARuz.dll\r\n", AuditText()));
}

TEST_F(ServicosCliente, TheCustomerAndItsServicesAreOneUnitInAndOutOfTheHostsTransaction) {
  // Two lines with the same key: the services' apply fails after the customer's.
  const auto saveWithDuplicateLines = [&] {
    NewCustomer(u"111");
    AddService(u"S1");
    AddService(u"S1");
    return Failure([&] { customer_->Post(); });
  };

  facade_->StartTransaction();
  const String failure = saveWithDuplicateLines();
  EXPECT_EQ(Copy(failure, 1, 74), u"Código ou identificador da tabela Serviço do cliente não pode se repetir.|")
      << StringToUtf8(failure);
  facade_->Rollback();
  EXPECT_EQ(Current(u"select count(*) from CLI"), u"0");
  EXPECT_EQ(Current(u"select count(*) from AUD where Modulo = 'CLI'"), u"0");

  // Without it too nothing is stored. (Reading the services again drops the failed lines.)
  EXPECT_FALSE(services_->Open());
  EXPECT_NE(saveWithDuplicateLines(), u"");
  EXPECT_EQ(Committed("select count(*) from CLI"), "0");
  EXPECT_EQ(Committed("select count(*) from SCL"), "0");
  EXPECT_EQ(Committed("select count(*) from AUD where Modulo = 'CLI'"), "0");
}

TEST_F(ServicosCliente, AModuleUnderTheWrongOwnerFailsAtFirstUse) {
  // The facade hands out customers; a services module needs a customer as its owner.
  auto* orphan = NovoModulo<TdmdVtServicosCliente>(facade_.get());
  EXPECT_THROW(orphan->Append(), EInvalidCast);
  auto* stray = NovoModulo<TdmdVtCliente>(orphan);
  EXPECT_THROW(stray->Append(), EInvalidCast);
}

}  // namespace
