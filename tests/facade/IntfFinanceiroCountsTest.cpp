// The public header's interfaces against the published table of the host's API: each interface
// derives from its base and declares exactly its number of own operations (the slots after the
// base's). A missing, doubled or stray declaration shifts every later slot of a host built
// against the published layout.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "daruz/IntfFinanceiro.h"

namespace {

struct Declared {
  std::string base;
  int operations = 0;
};

// Identifiers and single punctuation characters of C++ text, without comments, string and
// character literals, and preprocessor lines.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  size_t i = 0;
  bool lineStart = true;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      lineStart = true;
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (lineStart && c == '#') {
      while (i < text.size() && text[i] != '\n') i += (text[i] == '\\' && i + 1 < text.size()) ? 2 : 1;
    } else if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 2;
    } else if (c == '"' || c == '\'') {
      for (++i; i < text.size() && text[i] != c; ++i)
        if (text[i] == '\\') ++i;
      ++i;
      lineStart = false;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      const size_t start = i;
      while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
      tokens.push_back(text.substr(start, i - start));
      lineStart = false;
    } else {
      tokens.emplace_back(1, c);
      ++i;
      lineStart = false;
    }
  }
  return tokens;
}

// Every "class DARUZ_PUBLIC Name : ... Base {" definition: its base (the last name before the
// brace) and the number of "virtual" declarations directly between its braces.
std::map<std::string, Declared> PublicInterfaces(const std::string& text) {
  const std::vector<std::string> t = Tokens(text);
  std::map<std::string, Declared> found;
  for (size_t i = 0; i + 2 < t.size(); ++i) {
    if (t[i] != "class" || t[i + 1] != "DARUZ_PUBLIC") continue;
    const std::string name = t[i + 2];
    size_t j = i + 3;
    Declared d;
    while (j < t.size() && t[j] != "{" && t[j] != ";") {
      if (std::isalpha(static_cast<unsigned char>(t[j][0]))) d.base = t[j];
      ++j;
    }
    if (j == t.size() || t[j] == ";") continue;
    int depth = 0;
    for (; j < t.size(); ++j) {
      if (t[j] == "{") ++depth;
      else if (t[j] == "}" && --depth == 0) break;
      else if (t[j] == "virtual" && depth == 1) ++d.operations;
    }
    EXPECT_TRUE(found.emplace(name, d).second) << name << " is defined twice";
    i = j;
  }
  return found;
}

std::string HeaderText() {
  std::ifstream in(DARUZ_SOURCE_DIR "/include/daruz/IntfFinanceiro.h");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Post() on a customer and Edit() on a payable reach the interfaces' own overloads through
// their default arguments (the bases' operations of these names always raise): without the
// default the calls do not compile; with the base's name brought in by a using-declaration
// they are ambiguous (clang says so, GCC picks the own overload).
template <class T>
concept PostsWithoutArguments = requires(T& t) { t.Post(); };
template <class T>
concept EditsWithoutArguments = requires(T& t) { t.Edit(); };
static_assert(PostsWithoutArguments<daruz::ICliente> && EditsWithoutArguments<daruz::IContasaPagar>);
static_assert(requires(daruz::ICliente& c, daruz::IContasaPagar& p) {
  c.Post(false);
  p.Edit(true);
  c.IDBEditActions::Post();
  p.IDBEditActions::Edit();
});

}  // namespace

TEST(IntfFinanceiro, EveryInterfaceHasItsBaseAndItsNumberOfOwnOperations) {
  struct Case {
    const char* name;
    const char* base;
    int operations;
  };
  const std::vector<Case> cases = {
      {"IDBEditActions", "IInterface", 5},
      {"IDBEditAndNavigateActions", "IDBEditActions", 6},
      {"IFinanceiro", "IInterface", 80},
      {"ISaidas", "IDBEditActions", 22},
      {"IItensSaida", "IDBEditAndNavigateActions", 12},
      {"ITransferenciaEstoque", "IDBEditActions", 16},
      {"IItensTransferenciaEstoque", "IDBEditAndNavigateActions", 12},
      {"IEntradas", "IDBEditActions", 28},
      {"IItensEntrada", "IDBEditAndNavigateActions", 40},
      {"IDevolucoesEntrada", "IDBEditActions", 18},
      {"IItensDevolucoesEntrada", "IDBEditAndNavigateActions", 12},
      {"IDevolucoesSaida", "IDBEditActions", 22},
      {"IItensDevolucoesSaida", "IDBEditAndNavigateActions", 12},
      {"IRequisicoes", "IDBEditAndNavigateActions", 21},
      {"IItensRequisicao", "IDBEditAndNavigateActions", 10},
      {"ICentroEstoque", "IDBEditActions", 9},
      {"IAdiantamentoCliente", "IDBEditActions", 21},
      {"IContasaReceber", "IDBEditActions", 50},
      {"IVencimentosaReceber", "IDBEditAndNavigateActions", 27},
      {"IVencimentosChequesaReceber", "IDBEditAndNavigateActions", 26},
      {"IVencimentosCartoesaReceber", "IDBEditAndNavigateActions", 18},
      {"IComissionadosServicosaReceber", "IDBEditAndNavigateActions", 10},
      {"IServicosaReceber", "IDBEditAndNavigateActions", 16},
      {"IItensaReceber", "IDBEditAndNavigateActions", 18},
      {"IRateiosaReceber", "IDBEditAndNavigateActions", 14},
      {"IBaixaVencimentoaReceber", "IDBEditActions", 31},
      {"IBaixaVencimentoChequeaReceber", "IDBEditActions", 25},
      {"IBaixaVencimentoCartaoaReceber", "IDBEditActions", 22},
      {"INotasFiscaisEntrada", "IDBEditActions", 67},
      {"ICliente", "IDBEditActions", 110},
      {"IServicosCliente", "IDBEditAndNavigateActions", 37},
      {"IVendedorRepresentante", "IDBEditActions", 49},
      {"ITransportadora", "IDBEditActions", 31},
      {"IPrazoDePagamento", "IDBEditActions", 8},
      {"IParcelasDoPrazoDePagamento", "IDBEditActions", 5},
      {"IMunicipio", "IInterface", 3},
      {"IAgenteCobrador", "IDBEditActions", 4},
      {"IReceitasDespesas", "IInterface", 4},
      {"IVencimentosaPagar", "IDBEditAndNavigateActions", 22},
      {"IDespesasaPagar", "IDBEditAndNavigateActions", 13},
      {"IDocContasaPagar", "IDBEditAndNavigateActions", 12},
      {"IFornecedor", "IDBEditActions", 72},
      {"IServicos", "IDBEditActions", 32},
      {"IItens", "IDBEditActions", 89},
      {"IContasaPagar", "IDBEditActions", 59},
      {"IBaixaVencimentoaPagar", "IDBEditActions", 27},
      {"ILancamentos", "IDBEditActions", 25},
      {"IRateioLancamentos", "IDBEditAndNavigateActions", 16},
      {"INotasFiscaisSaida", "IDBEditActions", 62},
      {"IItensNotaFiscalSaida", "IDBEditAndNavigateActions", 25},
      {"IPedidoDeVenda", "IDBEditActions", 39},
      {"IItensPedidoDeVenda", "IDBEditAndNavigateActions", 43},
      {"IServicosPedidoDeVenda", "IDBEditAndNavigateActions", 17},
      {"ICentroDeResultado", "IDBEditActions", 16},
      {"IAlmoxarifado", "IInterface", 4},
      {"IDanfe", "IInterface", 1},
      {"IDadosColeta", "IInterface", 24},
      {"IDadosColetaItem", "IInterface", 30},
      {"IDadosColetaFornecedor", "IInterface", 50},
  };
  const std::map<std::string, Declared> declared = PublicInterfaces(HeaderText());
  std::set<std::string> unchecked;
  for (const auto& entry : declared) unchecked.insert(entry.first);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto it = declared.find(c.name);
    ASSERT_NE(it, declared.end()) << "not defined in the header";
    EXPECT_EQ(it->second.base, c.base);
    EXPECT_EQ(it->second.operations, c.operations);
    unchecked.erase(c.name);
  }
  // An interface the table does not know would escape the check.
  std::string unknown;
  for (const std::string& name : unchecked) unknown += name + " ";
  EXPECT_EQ(unknown, "");
}
