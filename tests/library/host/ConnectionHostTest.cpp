// The facade's connection as a host opens it, through the public header alone.
#include <gtest/gtest.h>

#include <string>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

class ConnectionHost : public LoadedLibraryTest {};

// A URL with a NUL would open the file named by the text before it: Open refuses it as a failure
// to connect, before it closes anything, and the host's work on the open connection goes on.
TEST_F(ConnectionHost, OpenWithANulInTheUrlIsRefusedAndTheOpenConnectionStaysOpen) {
  EmbeddedDatabase database(SchemaScripts() + kHostCompanyRows);
  daruz::IPtr<daruz::IFinanceiro> facade(getFinanceiro_());
  facade->SetUsuarioBanco(u"SYSDBA");
  const std::u16string path = daruz::FromUtf8(database.Path());
  facade->Open(path);
  facade->SetEmpresa(u"01");
  facade->StartTransaction();
  daruz::IPtr<daruz::ICliente> customer = facade->GetCliente();
  customer->Append();
  customer->SetNome(u"Livraria Ipê");
  customer->SetCNPJCPF(u"11222333000181");
  customer->Post();

  try {
    facade->Open(path + std::u16string(1, u'\0') + u".outro");
    ADD_FAILURE() << "opened";
  } catch (const daruz::EExpected& e) {
    ADD_FAILURE() << "EExpected: " << e.what();
  } catch (const daruz::Exception& e) {
    EXPECT_EQ(e.Message().substr(0, e.Message().find(u'|')),
              u"Houve uma falha na tentativa de conectar com o banco de dados: O endereço do banco de dados contém o "
              u"caractere de controle U+0000.");
  }
  EXPECT_TRUE(facade->IsOpen());
  facade->Commit();
  EXPECT_EQ(database.QueryText("select NOME from CLI where CNPJCPF = '11222333000181'"), "Livraria Ipê");
}

}  // namespace
