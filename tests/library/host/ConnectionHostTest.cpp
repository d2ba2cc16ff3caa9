// The facade's connection as a host opens it, through the public header alone.
#include <gtest/gtest.h>
#include <langinfo.h>

#include <filesystem>
#include <set>
#include <string>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

class ConnectionHost : public LoadedLibraryTest {
 protected:
  // The locale of a host that never calls setlocale, as this test process: the client library
  // cannot pass a file name beyond ASCII in it.
  static bool InTheCLocale() { return std::string(nl_langinfo(CODESET)) == "ANSI_X3.4-1968"; }

  static std::set<std::string> FolderEntries(const std::string& path) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
      names.insert(entry.path().filename().string());
    return names;
  }
};

// A URL with a control character names no file a host means (the client would cut it at a NUL
// and open the file named by the text before it): Open refuses it as a failure to connect,
// before it closes anything, and the host's work on the open connection goes on.
TEST_F(ConnectionHost, OpenWithAControlCharacterInTheUrlIsRefusedAndTheOpenConnectionStaysOpen) {
  EmbeddedDatabase database(SchemaScripts() + kHostCompanyRows);
  daruz::IPtr<daruz::IFinanceiro> facade(getFinanceiro_());
  facade->SetUsuarioBanco(u"SYSDBA");
  const std::u16string path = daruz::FromUtf8(database.Path());
  facade->Open(path);
  facade->SetEmpresa(u"01");
  struct Case {
    char16_t character;
    const char16_t* code;
    const char16_t* cnpj;
  };
  const Case cases[] = {
      {u'\0', u"U+0000", u"11222333000181"},
      {u'\u0085', u"U+0085", u"11222333000262"},
      {u'\u009F', u"U+009F", u"11222333000343"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(daruz::ToUtf8(c.code));
    facade->StartTransaction();
    daruz::IPtr<daruz::ICliente> customer = facade->GetCliente();
    customer->Append();
    customer->SetNome(u"Livraria Ipê");
    customer->SetCNPJCPF(c.cnpj);
    customer->Post();

    try {
      facade->Open(path + std::u16string(1, c.character) + u".outro");
      ADD_FAILURE() << "opened";
    } catch (const daruz::EExpected& e) {
      ADD_FAILURE() << "EExpected: " << e.what();
    } catch (const daruz::Exception& e) {
      EXPECT_EQ(e.Message().substr(0, e.Message().find(u'|')),
                u"Houve uma falha na tentativa de conectar com o banco de dados: O endereço do banco de dados contém o "
                u"caractere de controle " +
                    std::u16string(c.code) + u".");
    }
    EXPECT_TRUE(facade->IsOpen());
    facade->Commit();
    EXPECT_EQ(database.QueryText("select NOME from CLI where CNPJCPF = '" + daruz::ToUtf8(c.cnpj) + "'"),
              "Livraria Ipê");
  }
}

// Any other character may name the file, in the locale the host keeps: the library leaves the
// locale as it is and leaves no file of its own beside the database. A blank and U+00A0 are the
// first characters past the control characters that Open refuses (C0, and DEL with C1).
TEST_F(ConnectionHost, OpenReachesAFileNamedWithAnyOtherCharacter) {
  ASSERT_TRUE(InTheCLocale());
  EmbeddedDatabase database(SchemaScripts() + kHostCompanyRows);
  daruz::IPtr<daruz::IFinanceiro> facade(getFinanceiro_());
  facade->SetUsuarioBanco(u"SYSDBA");
  struct Case {
    const char* name;
    const char16_t* cnpj;
  };
  const Case cases[] = {
      {"ação.fdb", u"11222333000424"},
      {"€.fdb", u"11222333000505"},
      {"中.fdb", u"11222333000696"},
      {"😀.fdb", u"11222333000777"},
      {"com espaco.fdb", u"11222333000858"},
      {"com\u00A0nbsp.fdb", u"11222333000939"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    database.MoveTo(c.name);
    facade->Open(daruz::FromUtf8(database.Path()));
    facade->SetEmpresa(u"01");
    daruz::IPtr<daruz::ICliente> customer = facade->GetCliente();
    ASSERT_TRUE(customer->Find(u"45723174000110"));
    EXPECT_EQ(customer->GetNome(), u"Papelaria Central");
    customer->Append();
    customer->SetNome(u"Livraria Ipê");
    customer->SetCNPJCPF(c.cnpj);
    customer->Post();
    EXPECT_EQ(database.QueryText("select NOME from CLI where CNPJCPF = '" + daruz::ToUtf8(c.cnpj) + "'"),
              "Livraria Ipê");
    EXPECT_EQ(FolderEntries(database.Path()), std::set<std::string>{c.name});
    EXPECT_TRUE(InTheCLocale());
    facade->Close();
  }
}

// The file's name in the message is the host's own, whatever its characters.
TEST_F(ConnectionHost, OpenOfAMissingFileNamesItAsGiven) {
  ASSERT_TRUE(InTheCLocale());
  EmbeddedDatabase database;
  const std::string missing = std::filesystem::path(database.Path()).parent_path().string() + "/ausência€.fdb";
  daruz::IPtr<daruz::IFinanceiro> facade(getFinanceiro_());
  facade->SetUsuarioBanco(u"SYSDBA");
  try {
    facade->Open(daruz::FromUtf8(missing));
    ADD_FAILURE() << "opened";
  } catch (const daruz::Exception& e) {
    const std::u16string message = e.Message();
    EXPECT_EQ(message.rfind(u"Houve uma falha na tentativa de conectar com o banco de dados: ", 0), 0u) << e.what();
    EXPECT_NE(message.find(u"for file \"" + daruz::FromUtf8(missing) + u"\""), std::u16string::npos) << e.what();
    EXPECT_NE(message.find(u"No such file or directory"), std::u16string::npos) << e.what();
  }
  EXPECT_FALSE(facade->IsOpen());
}

}  // namespace
