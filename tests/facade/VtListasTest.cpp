/*
 * Checks the lists that the facade hands to its callers, in three shapes: rows joined with "|",
 * JSON tables, and semicolon-separated lines of open instalments. Each fixture fills the database
 * through Script, and the tests compare complete texts wherever the row order is known. Where it
 * is not, they sort or search for fragments. The registry row lists take the company as an
 * argument, while suppliers, customers and open instalments follow the company selected in the
 * session. Rows of a second company with similar keys show that nothing leaks between the two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "EntityHelpersFixture.h"
#include "facade/VtAutoLista.h"
#include "facade/VtListas.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"

namespace {

// The message of the exception that action raises; nullopt when it raises nothing.
std::optional<String> Raised(const std::function<void()>& action) {
  // Only Exception and classes derived from it are turned into text. Anything else passes through
  // to gtest and fails the test.
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return std::nullopt;
}

// The JSON text as its UTF-8 bytes (one character per byte, code page 1252) turned back into
// text, to compare with readable literals.
String Legivel(const String& json) { return Utf8ToString(StringToWin1252(json)); }

class Listas : public EntityHelpersFixture {
 protected:
  IFinanceiro& Facade() { return *facade_; }
};

TEST_F(Listas, CompanyListHoldsEveryCompany) {
  EXPECT_EQ(Facade().GetListaEmpresas(), (IListaEmpresas{u"01|Um", u"02|Dois"}));
}

TEST_F(Listas, RowListsOfTheCompanysRegistries) {
  // The rows cover the edge cases of the format: a second company's establishment, a bank without
  // a name, and a customer group whose code is empty.
  Script(
      "insert into EST (EMP_CODIGO, CODIGO, NOME) values ('01', 'E1', 'Matriz');"
      "insert into EST (EMP_CODIGO, CODIGO, NOME) values ('02', 'E9', 'Outra empresa');"
      "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '1.01', 'Vendas');"
      "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', 'S1', 'Consultoria');"
      "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', 'M1', 'Mensal');"
      "insert into BAN (EMP_CODIGO, CODIGO, NUMERO, NOME) values ('01', 'B1', '341', 'Itaú');"
      "insert into BAN (EMP_CODIGO, CODIGO, NUMERO) values ('01', 'B2', '001');"
      "insert into ADC (EMP_CODIGO, CODIGO, NOME) values ('01', 'A1', 'Cartões S/A');"
      "insert into COB (EMP_CODIGO, CODIGO, NOME) values ('01', 'C1', 'Carteira');"
      "insert into GCL (EMP_CODIGO, CODIGO, NOME) values ('01', '', 'Sem grupo')");
  // The list methods share one signature, so a lambda per case lets the loop below treat them
  // alike. The company is passed on each call and does not come from the session.
  struct Case {
    const char* name;
    std::function<TLista(IFinanceiro&, const String&)> list;
    TLista expected;
  };
  const Case cases[] = {
      {"establishments", [](IFinanceiro& f, const String& e) { return f.GetListaEstabelecimentos(e); }, {u"E1|Matriz"}},
      {"result centres",
       [](IFinanceiro& f, const String& e) { return f.GetListaCentrosDeResultados(e); },
       {u"1.01|Vendas"}},
      {"services", [](IFinanceiro& f, const String& e) { return f.GetListaServicos(e); }, {u"S1|Consultoria"}},
      {"modalities", [](IFinanceiro& f, const String& e) { return f.GetListaModalidades(e); }, {u"M1|Mensal"}},
      // Number first, code last; an empty middle field keeps both separators.
      {"banks", [](IFinanceiro& f, const String& e) { return f.GetListaBancos(e); }, {u"341|Itaú|B1", u"001||B2"}},
      {"card administrators",
       [](IFinanceiro& f, const String& e) { return f.GetListaAdministradorasDeCartoes(e); },
       {u"A1|Cartões S/A"}},
      {"collection agents",
       [](IFinanceiro& f, const String& e) { return f.GetListaAgentesCobradores(e); },
       {u"C1|Carteira"}},
      // An empty first field keeps its separator.
      {"customer groups", [](IFinanceiro& f, const String& e) { return f.GetListaGrupoClientes(e); }, {u"|Sem grupo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLista rows = c.list(Facade(), u"01");
    // Sorting makes the comparison independent of the order the database returns. It is
    // descending, so an expected list with several rows has to be written that way, "341|..."
    // before "001|...".
    std::sort(rows.begin(), rows.end(), [](const String& a, const String& b) { return a > b; });
    EXPECT_EQ(rows, c.expected);
    // Another company's rows never show; a company without rows gives an empty array.
    EXPECT_TRUE(c.list(Facade(), u"03").empty());
  }
  EXPECT_EQ(Facade().GetListaEstabelecimentos(u"02"), TLista{u"E9|Outra empresa"});
}

TEST_F(Listas, ListagemPastesOnlyIdentifiers) {
  const IPtr<IAutoLista> lista = TAutoListaFactory::AutoListaInstancia();
  // The old row is a marker: a refused call must leave the caller's list as it was.
  TLista rows{u"velho"};
  // Table and column names become part of the statement and cannot be passed as values, so each is
  // checked to be a plain identifier. The first call breaks the rule in the table name, the second
  // in a column name.
  EXPECT_EQ(Raised([&] { lista->GetListagem(u"01", u"EST; delete from EMP", {u"CODIGO"}, rows); }),
            u"Identificador inválido: EST; delete from EMP");
  EXPECT_EQ(Raised([&] {
              lista->GetListagem(u"01", u"EST", {u"CODIGO", u"NOME from EST--"}, rows);
            }),
            u"Identificador inválido: NOME from EST--");
  EXPECT_EQ(rows, TLista{u"velho"});
  // Both companies are still there, so the delete hidden in the table name was not executed.
  EXPECT_EQ(Committed("select count(*) from EMP"), "2");
  // The list object keeps one string list of its own.
  EXPECT_EQ(lista->GetLista(), lista->GetLista());
}

TEST_F(Listas, JsonTablesAreWrittenAsTheGeneratorWritesThem) {
  // These names hold the characters that need care in JSON: double quotes, a slash, a backslash
  // and an accented letter.
  Script(
      "insert into STA (CODIGO, NOME) values ('0', 'Nacional');"
      "insert into STB (CODIGO, NOME) values ('00', 'Tributada \"integralmente\" c/ ICMS');"
      "insert into STBSN (CODIGO, NOME) values ('101', 'Crédito\\permitido')");
  EXPECT_EQ(Facade().GetListaSTA(), u"[{\"CODIGO\":\"0\",\"NOME\":\"Nacional\"}]");
  // A double quote and "/" get a backslash; a backslash doubles.
  EXPECT_EQ(Facade().GetListaSTB(), u"[{\"CODIGO\":\"00\",\"NOME\":\"Tributada \\\"integralmente\\\" c\\/ ICMS\"}]");
  // "é" travels as its two UTF-8 bytes, one character each.
  EXPECT_EQ(Facade().GetListaSTBSN(), u"[{\"CODIGO\":\"101\",\"NOME\":\"Cr\u00C3\u00A9dito\\\\permitido\"}]");
  // Built anew on every call.
  EXPECT_EQ(Facade().GetListaSTA(), u"[{\"CODIGO\":\"0\",\"NOME\":\"Nacional\"}]");
  // Emptying the table after two reads would expose a kept result. An empty table gives "[]", not
  // an empty text.
  Script("delete from STA");
  EXPECT_EQ(Facade().GetListaSTA(), u"[]");

  // The second row has a code and nothing else, so its remaining members must appear as empty
  // texts instead of being dropped or written as null. Flags such as ICMS come out as "1" in
  // quotes, not as numbers.
  Script(
      "insert into CFOP (CODIGO, NOME, NOMEAPRESENTAR, IPI, ICMS, ICMSSUBST, TRANSFERENCIA, CFOPTRANSFENT, "
      "DEVOLUCAO, LIVRECOMERCIO) values ('5.102', 'Venda', 'Venda de mercadoria', 0, 1, 0, 0, null, 0, 0);"
      "insert into CFOP (CODIGO) values ('1.202')");
  // In the table's order, every member a text.
  EXPECT_EQ(
      Legivel(Facade().GetListaCFOP()),
      u"[{\"CODIGO\":\"5.102\",\"NOME\":\"Venda\",\"NOMEAPRESENTAR\":\"Venda de mercadoria\",\"IPI\":\"0\","
      u"\"ICMS\":\"1\",\"ICMSSUBST\":\"0\",\"TRANSFERENCIA\":\"0\",\"CFOPTRANSFENT\":\"\",\"DEVOLUCAO\":\"0\","
      u"\"LIVRECOMERCIO\":\"0\"},"
      u"{\"CODIGO\":\"1.202\",\"NOME\":\"\",\"NOMEAPRESENTAR\":\"\",\"IPI\":\"\",\"ICMS\":\"\",\"ICMSSUBST\":\"\","
      u"\"TRANSFERENCIA\":\"\",\"CFOPTRANSFENT\":\"\",\"DEVOLUCAO\":\"\",\"LIVRECOMERCIO\":\"\"}]");
}

TEST_F(Listas, SuppliersOfTheSelectedCompany) {
  // Several members are named differently from their columns: CNPJCPF becomes CNPJ and NOME
  // becomes RAZAO SOCIAL. TELEFONE joins DDD and FONE, so 11 and 33334444 give 1133334444.
  Script(
      "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF, IM, ENDLOGRADOURO, ENDCOMPLEMENTO, ENDNUMERO, ENDBAIRRO, "
      "ENDCEP, MUN_UFD_SIGLA, MUN_CODIGO, DDD, FONE, EMAIL) values ('01', 'F1', 'Papelaria São João', "
      "'12345678000190', '123', 'Rua A', 'sala 2', '10', 'Centro', '01000-000', 'SP', '50308', '11', '33334444', "
      "'f@x.br');"
      "insert into FRN (EMP_CODIGO, CODIGO, NOME) values ('02', 'F9', 'Outro')");
  EXPECT_EQ(Legivel(Facade().GetListaFornecedores()),
            u"[{\"CODIGO\":\"F1\",\"CNPJ\":\"12345678000190\",\"RAZAO SOCIAL\":\"Papelaria São João\",\"IM\":\"123\","
            u"\"ENDLOGRADOURO\":\"Rua A\",\"ENDCOMPLEMENTO\":\"sala 2\",\"ENDNUMERO\":\"10\",\"ENDBAIRRO\":\"Centro\","
            u"\"ENDCEP\":\"01000-000\",\"ENDUF\":\"SP\",\"ENDMUNICIPIO\":\"50308\",\"TELEFONE\":\"1133334444\","
            u"\"EMAIL\":\"f@x.br\"}]");
  // The method has no company argument, so changing the session's company is the way to reach F9.
  // Its unfilled columns show up as empty texts.
  SelectCompany(u"02");
  EXPECT_EQ(Legivel(Facade().GetListaFornecedores()),
            u"[{\"CODIGO\":\"F9\",\"CNPJ\":\"\",\"RAZAO SOCIAL\":\"Outro\",\"IM\":\"\",\"ENDLOGRADOURO\":\"\","
            u"\"ENDCOMPLEMENTO\":\"\",\"ENDNUMERO\":\"\",\"ENDBAIRRO\":\"\",\"ENDCEP\":\"\",\"ENDUF\":\"\","
            u"\"ENDMUNICIPIO\":\"\",\"TELEFONE\":\"\",\"EMAIL\":\"\"}]");
}

class ListaClientes : public Listas {
 protected:
  void SetUp() override {
    Listas::SetUp();
    // C9 of company 02 has the same CNPJCPF as C1, so a filter on 111 proves that the company is
    // checked too. The cancellation date of C2 carries a time, which the list has to drop.
    Script(
        "insert into MUN (UFD_SIGLA, CODIGO, NOME) values ('SP', '50308', 'São Paulo');"
        "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, MUN_UFD_SIGLA, MUN_CODIGO, DDD, FONE, EMAIL) values "
        "('01', 'C1', 'Ana', '111', 'SP', '50308', '11', '5555', 'ana@x.br');"
        "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', 'C2', 'Bia', '222');"
        "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', 'C3', 'Caio', '333');"
        "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('02', 'C9', 'Outra', '111');"
        "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', 'S1', 'Suporte');"
        "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', 'M1', 'Mensal');"
        "insert into TCC (EMP_CODIGO, CODIGO, NOME) values ('01', 'T1', 'Financeiro');"
        // C1: one active service; C2: only a cancelled one; C3: none.
        "insert into SCL (EMP_CODIGO, CLI_CODIGO, SEQUENCIAL, SER_CODIGO, MDS_CODIGO, AQUISICAO) values "
        "('01', 'C1', 1, 'S1', 'M1', '2015-03-05');"
        "insert into SCL (EMP_CODIGO, CLI_CODIGO, SEQUENCIAL, SER_CODIGO, AQUISICAO, DTCANCEL, DTSUSPENDFIM) values "
        "('01', 'C2', 1, 'S1', '2014-01-02', '2015-12-31 10:30:00', '2015-06-30');"
        "insert into CCL (EMP_CODIGO, CLI_CODIGO, CODIGO, NOME, EMAIL, TCC_CODIGO, ACESSOPORTAL) values "
        "('01', 'C1', '1', 'João', 'j@x.br', 'T1', 1)");
  }

  // The "CODIGO" members of the customers in the list, in order.
  static std::vector<String> Codigos(const String& json) {
    std::vector<String> codigos;
    // The opening brace is part of the mark, so only objects that begin with CODIGO match.
    // Contacts begin with CODCONTATO and services with CODSERVICO, and neither is taken for a
    // customer.
    const String marca = u"{\"CODIGO\":\"";
    for (std::size_t at = json.find(marca); at != String::npos; at = json.find(marca, at + 1)) {
      const std::size_t inicio = at + marca.size();
      // The code runs up to the next double quote, which holds as long as no code contains an
      // escaped one.
      codigos.push_back(json.substr(inicio, json.find(u'"', inicio) - inicio));
    }
    return codigos;
  }
};

TEST_F(ListaClientes, CancelledAndCpfFilters) {
  struct Case {
    bool considerarCancelados;
    const char16_t* cpfcnpj;
    std::vector<String> expected;
  };
  // With the flag false a customer needs a service that is not cancelled. That drops C2, and also
  // C3, which has no service at all. Both filters apply together, so false with 222 gives nothing.
  const Case cases[] = {
      {false, u"", {u"C1"}},
      {true, u"", {u"C1", u"C2", u"C3"}},
      {true, u"222", {u"C2"}},
      {false, u"222", {}},
      // Quoted, never part of the statement.
      {true, u"1' or '1'='1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.considerarCancelados << " " << StringToUtf8(c.cpfcnpj));
    const String json = Facade().GetListaClientes(c.considerarCancelados, c.cpfcnpj, false);
    std::vector<String> codigos = Codigos(json);
    std::sort(codigos.begin(), codigos.end());
    EXPECT_EQ(codigos, c.expected);
    // Even without a match the text is at least "[]", so reading its first and last character is
    // valid in each of these cases.
    EXPECT_EQ(json.front(), u'[');
    EXPECT_EQ(json.back(), u']');
  }
}

TEST_F(ListaClientes, MembersWithoutDetail) {
  // The city name is not in the customer's row; it comes from MUN through state SP and code 50308.
  // Without detail the object ends at EMAIL and has no Contatos or Servicos members.
  EXPECT_EQ(Legivel(Facade().GetListaClientes(false, u"111", false)),
            u"[{\"CODIGO\":\"C1\",\"CNPJ\":\"111\",\"RAZAO SOCIAL\":\"Ana\",\"IM\":\"\",\"ENDLOGRADOURO\":\"\","
            u"\"ENDCOMPLEMENTO\":\"\",\"ENDNUMERO\":\"\",\"ENDBAIRRO\":\"\",\"ENDCEP\":\"\",\"ENDUF\":\"SP\","
            u"\"ENDMUNICIPIO\":\"50308\",\"NOMEMUNICIPIO\":\"São Paulo\",\"TELEFONE\":\"115555\","
            u"\"EMAIL\":\"ana@x.br\"}]");
}

TEST_F(ListaClientes, ContactsAndServicesInDetail) {
  // Including cancelled customers brings C1, C2 and C3 into one list. The first two are searched
  // for as fragments, so their positions do not matter. The fragment for C3 ends with the bracket
  // that closes the whole array, so C3 has to come last.
  const String json = Legivel(Facade().GetListaClientes(true, u"", true));
  // C1: its contact (ACESSOPORTAL a number) and its service acquired on 5 March 2015, never
  // cancelled. The generator writes "/" as "\/".
  EXPECT_NE(
      json.find(u"\"EMAIL\":\"ana@x.br\",\"Contatos\":[{\"CODCONTATO\":\"1\",\"NOME\":\"João\","
                u"\"EMAIL\":\"j@x.br\",\"ENDUF\":\"\",\"ENDMUNICIPIO\":\"\",\"CODTIPOCONTATO\":\"T1\","
                u"\"NOMETIPOCONTATO\":\"Financeiro\",\"ACESSOPORTAL\":1}],"
                u"\"Servicos\":[{\"CODSERVICO\":\"S1\",\"NOMESERVICO\":\"Suporte\",\"CODMODALIDADE\":\"M1\","
                u"\"NOMEMODALIDADE\":\"Mensal\",\"AQUISICAO\":\"05\\/03\\/2015\",\"DATAAQUISICAO\":\"05\\/03\\/2015\","
                u"\"DTCANCEL\":\"\",\"DATACANCELAMENTO\":\"\",\"DTSUSPENDFIM\":\"\",\"DATASUSPENCAO\":\"\"}]}"),
      String::npos)
      << StringToUtf8(json);
  // C2: no contact; the cancellation date without its time.
  EXPECT_NE(json.find(u"\"Contatos\":[],\"Servicos\":[{\"CODSERVICO\":\"S1\",\"NOMESERVICO\":\"Suporte\","
                      u"\"CODMODALIDADE\":\"\",\"NOMEMODALIDADE\":\"\",\"AQUISICAO\":\"02\\/01\\/2014\","
                      u"\"DATAAQUISICAO\":\"02\\/01\\/2014\",\"DTCANCEL\":\"31\\/12\\/"
                      u"2015\",\"DATACANCELAMENTO\":\"31\\/12\\/2015\","
                      u"\"DTSUSPENDFIM\":\"30\\/06\\/2015\",\"DATASUSPENCAO\":\"30\\/06\\/2015\"}]}"),
            String::npos)
      << StringToUtf8(json);
  // C3: both arrays, empty.
  EXPECT_NE(json.find(u"\"EMAIL\":\"\",\"Contatos\":[],\"Servicos\":[]}]"), String::npos) << StringToUtf8(json);
}

// Prepares two receivables of company 01 with instalments of the three kinds, together with
// settled, cancelled and other-company rows that have to stay out of the result. Linhas turns the
// returned text into lines that can be compared in any order.
class VencimentosEmAberto : public Listas {
 protected:
  void SetUp() override {
    Listas::SetUp();
    Script(
        "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EMAIL) values ('01', 'C1', 'Ana', '111', 'ana@x.br');"
        "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', 'C2', 'Bia', '222');"
        "insert into CRE (EMP_CODIGO, CODIGO, CLI_CODIGO, DTEMISSAO) values ('01', 'R1', 'C1', '2024-01-10');"
        "insert into CRE (EMP_CODIGO, CODIGO, CLI_CODIGO, DTEMISSAO) values ('01', 'R2', 'C2', '2024-02-20');"
        "insert into CRE (EMP_CODIGO, CODIGO, CLI_CODIGO, DTEMISSAO) values ('02', 'R1', 'C1', '2024-01-10');"
        // R1: a plain instalment partly received (one settlement cancelled), a settled one, a
        // cancelled one; a cheque and a card instalment.
        "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR) values ('01', 'R1', 1, '2024-03-10', "
        "1234.5);"
        "insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR) values ('01', 'R1', 1, 200);"
        "insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR, DTCANCEL) values ('01', 'R1', 1, 999, "
        "'2024-03-01');"
        "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR, QUITADO) values ('01', 'R1', 2, "
        "'2024-04-10', 50, 1);"
        "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR, DTCANCEL) values ('01', 'R1', 3, "
        "'2024-05-10', 60, '2024-01-11');"
        "insert into VHR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR) values ('01', 'R1', 1, '2024-03-15', 70);"
        "insert into VCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR) values ('01', 'R2', 1, '2024-06-01', "
        "1000000);"
        "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR) values ('02', 'R1', 1, '2024-03-10', 5)");
  }

  static std::vector<String> Linhas(const String& texto) {
    std::vector<String> linhas;
    std::size_t inicio = 0;
    // Each pass takes the text up to the next CR LF and moves past those two characters, so lines
    // that are empty are kept as entries.
    for (std::size_t fim = texto.find(u"\r\n"); fim != String::npos; fim = texto.find(u"\r\n", inicio)) {
      linhas.push_back(texto.substr(inicio, fim - inicio));
      inicio = fim + 2;
    }
    // If the last line lacked its CR LF, the start position would stop short of the end and this
    // check would fail, instead of the rest being lost unnoticed.
    EXPECT_EQ(inicio, texto.size()) << "every line ends with CR LF";
    // The order is that of the text, not of the date: 01/06/2024 stands before 10/03/2024.
    // Expected lists have to follow it.
    std::sort(linhas.begin(), linhas.end());
    return linhas;
  }
};

TEST_F(VencimentosEmAberto, OpenInstalmentsOfEveryKind) {
  // An empty CNPJ/CPF and a date of 0 switch both filters off. For the first VDR instalment only
  // the valid settlement counts, so 1.234,50 less 200,00 leaves 1.034,50; the cancelled 999 is
  // ignored. Sequence 2 is settled and sequence 3 cancelled, so neither is listed.
  EXPECT_EQ(Linhas(Facade().GetVencimentosEmAbertoCRE(u"", 0, false, false)),
            (std::vector<String>{u"01/06/2024;20/02/2024;1.000.000,00;0,00;1.000.000,00",
                                 u"10/03/2024;10/01/2024;1.234,50;200,00;1.034,50",
                                 u"15/03/2024;10/01/2024;70,00;0,00;70,00"}));
}

TEST_F(VencimentosEmAberto, HeaderCustomerDataAndFilters) {
  const String cabecalho = u"vencimento;emissao;valor;valorrecebido;saldo\r\n";
  // The customer columns come before the others, in the header and in the lines alike. With 15
  // March as the limit, the cheque of 70 due on that very day stays out and the instalment of 10
  // March remains.
  const String cabecalhoCliente = u"codigo_cliente;nome_cliente;email_cliente;" + cabecalho;
  // Due strictly before the date; only the customer with that CNPJ/CPF.
  EXPECT_EQ(Facade().GetVencimentosEmAbertoCRE(u"111", EncodeDate(2024, 3, 15), true, true),
            cabecalhoCliente + u"C1;Ana;ana@x.br;10/03/2024;10/01/2024;1.234,50;200,00;1.034,50\r\n");
  // Customer columns and header are chosen separately: here the header is asked for without the
  // customer.
  EXPECT_EQ(Facade().GetVencimentosEmAbertoCRE(u"222", 0, false, true),
            cabecalho + u"01/06/2024;20/02/2024;1.000.000,00;0,00;1.000.000,00\r\n");
  // Nothing open: the header alone, or nothing.
  EXPECT_EQ(Facade().GetVencimentosEmAbertoCRE(u"999", 0, false, true), cabecalho);
  // This date lies before the earliest due date, so nothing matches. With no header requested the
  // text is completely empty, even though customer columns were asked for.
  EXPECT_EQ(Facade().GetVencimentosEmAbertoCRE(u"", EncodeDate(2024, 1, 1), true, false), u"");
  // The selected company's instalments only.
  SelectCompany(u"02");
  // Company 02 has a receivable with the same code R1, but only its own instalment of 5 is
  // returned.
  EXPECT_EQ(Facade().GetVencimentosEmAbertoCRE(u"", 0, false, false), u"10/03/2024;10/01/2024;5,00;0,00;5,00\r\n");
}

TEST_F(VencimentosEmAberto, DatabaseErrorsReachTheCaller) {
  // A CNPJ/CPF with a character the database cannot hold fails: an error, not "no instalment".
  EXPECT_TRUE(Raised([&] { Facade().GetVencimentosEmAbertoCRE(u"111\u0142", 0, false, true); }).has_value());
  // One longer than its column is one no customer has.
  const String cabecalho = Facade().GetVencimentosEmAbertoCRE(u"999", 0, false, true);
  // Forty digits give the same header-only text as the unmatched 999, so excess length alone is
  // not reported as an error.
  EXPECT_EQ(Facade().GetVencimentosEmAbertoCRE(String(40, u'1'), 0, false, true), cabecalho);
}

}  // namespace
