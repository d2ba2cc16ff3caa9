// Writes src/documents/invoices/MunicipiosTabela.cpp from the IBGE municipality list kept beside
// this program (ibge-municipalities.tsv: code, official name in UTF-8, state name; one header
// line):
//   generate_municipios tools/municipalities/ibge-municipalities.tsv > src/documents/invoices/MunicipiosTabela.cpp
// Run by hand when the list changes; the normal build compiles only the committed output.
//
// Names are spelled as the table keeps them: upper case, accents and cedilla dropped, an
// apostrophe written as a blank (2207793 keeps it as the acute accent U+00B4), single blanks.
// The program refuses a list that breaks a rule (a code that is not seven digits of its
// state's prefix, a repeated code, a character it cannot spell, two names alike in a state).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace {

struct State {
  const char* name;      // as the list writes it
  const char* routine;   // CarregaMunicipios + this
  const char* prefix;    // IBGE state code
};

// In the order the table is filled: the alphabetical order of the abbreviations
// (AC, AL, AM, AP, BA, CE, DF, ES, GO, MA, MG, MS, MT, PA, PB, PE, PI, PR, RJ, RN, RO, RR, RS,
// SC, SE, SP, TO).
const State kStates[] = {
    {"Acre", "Acre", "12"},
    {"Alagoas", "Alagoas", "27"},
    {"Amazonas", "Amazonas", "13"},
    {"Amapá", "Amapa", "16"},
    {"Bahia", "Bahia", "29"},
    {"Ceará", "Ceara", "23"},
    {"Distrito Federal", "DistritoFederal", "53"},
    {"Espírito Santo", "EspiritoSanto", "32"},
    {"Goiás", "Goias", "52"},
    {"Maranhão", "Maranhao", "21"},
    {"Minas Gerais", "MinasGerais", "31"},
    {"Mato Grosso do Sul", "MatoGrossoDoSul", "50"},
    {"Mato Grosso", "MatoGrosso", "51"},
    {"Pará", "Para", "15"},
    {"Paraíba", "Paraiba", "25"},
    {"Pernambuco", "Pernambuco", "26"},
    {"Piauí", "Piaui", "22"},
    {"Paraná", "Parana", "41"},
    {"Rio de Janeiro", "RioDeJaneiro", "33"},
    {"Rio Grande do Norte", "RioGrandeDoNorte", "24"},
    {"Rondônia", "Rondonia", "11"},
    {"Roraima", "Roraima", "14"},
    {"Rio Grande do Sul", "RioGrandeDoSul", "43"},
    {"Santa Catarina", "SantaCatarina", "42"},
    {"Sergipe", "Sergipe", "28"},
    {"São Paulo", "SaoPaulo", "35"},
    {"Tocantins", "Tocantins", "17"},
};

struct Row {
  std::string code;
  String name;
};

// Rows that are not IBGE municipalities, kept for the documents that use them.
struct Extra {
  const char* state;
  const char* code;
  const char* name;
  const char* after;  // the row they follow; "" for code order
};
const Extra kExtras[] = {
    {"Bahia", "2900023", "CALCADA", ""},
    {"Bahia", "2900024", "BELA VISAO", ""},
    {"Ceará", "234400", "FORTALEZA", "2304400"},
};

// The one name whose apostrophe the table keeps, as the acute accent.
const char* const kAcuteAccentCode = "2207793";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "generate_municipios: %s\n", what.c_str());
  std::exit(1);
}

// The letter without its accent or cedilla, upper case; 0 for a character the table cannot spell.
Char BaseLetter(Char c) {
  if ((c >= u'A' && c <= u'Z')) return c;
  if (c >= u'a' && c <= u'z') return static_cast<Char>(c - 32);
  // U+00C0 to U+00FF; "." for the signs and the letters that are no accented Latin letter.
  static const char kFolded[] = "AAAAAA.CEEEEIIII.NOOOOO.OUUUUY.." "AAAAAA.CEEEEIIII.NOOOOO.OUUUUY.Y";
  if (c >= 0xC0 && c <= 0xFF && kFolded[c - 0xC0] != '.') return static_cast<Char>(kFolded[c - 0xC0]);
  return 0;
}

String Spell(const std::string& code, const String& official) {
  String name;
  for (Char c : official) {
    if (c == u'\'') {
      name += code == kAcuteAccentCode ? u'\u00B4' : u' ';
    } else if (c == u' ' || c == u'-') {
      name += c;
    } else if (Char letter = BaseLetter(c)) {
      name += letter;
    } else {
      Fail("code " + code + ": a character the table cannot spell in \"" + StringToUtf8(official) + "\"");
    }
  }
  // Single blanks, none at the ends.
  String single;
  for (Char c : name)
    if (c != u' ' || (!single.empty() && single.back() != u' ')) single += c;
  while (!single.empty() && single.back() == u' ') single.pop_back();
  if (single.empty()) Fail("code " + code + ": empty name");
  return single;
}

std::string Literal(const String& name) {
  std::string out;
  for (Char c : name) {
    if (c == u'\u00B4')
      out += "\\u00B4";
    else
      out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) Fail("usage: generate_municipios <ibge-municipalities.tsv>");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) Fail(std::string("cannot open ") + argv[1]);

  std::map<std::string, std::vector<Row>> byState;
  std::set<std::string> codes;
  std::string line;
  bool header = true;
  int count = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (header) {
      header = false;
      continue;
    }
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string code, official, state;
    if (!std::getline(fields, code, '\t') || !std::getline(fields, official, '\t') || !std::getline(fields, state))
      Fail("not three fields: " + line);
    const State* known = nullptr;
    for (const State& s : kStates)
      if (state == s.name) known = &s;
    if (!known) Fail("unknown state: " + state);
    if (code.size() != 7 || code.find_first_not_of("0123456789") != std::string::npos ||
        code.compare(0, 2, known->prefix) != 0)
      Fail("not a code of " + state + ": " + code);
    if (!codes.insert(code).second) Fail("repeated code " + code);
    byState[state].push_back({code, Spell(code, Utf8ToString(official))});
    ++count;
  }

  for (const Extra& extra : kExtras) {
    if (!codes.insert(extra.code).second) Fail(std::string("repeated code ") + extra.code);
    std::vector<Row>& rows = byState[extra.state];
    Row row{extra.code, Utf8ToString(extra.name)};
    auto at = rows.begin();
    if (*extra.after) {
      while (at != rows.end() && at->code != extra.after) ++at;
      if (at == rows.end()) Fail(std::string("no row ") + extra.after);
      ++at;
    } else {
      while (at != rows.end() && at->code < extra.code) ++at;
    }
    rows.insert(at, row);
  }

  std::printf(
      "// Generated by tools/municipalities/GenerateMunicipios.cpp from tools/municipalities/ibge-municipalities.tsv\n"
      "// (%d municipalities and 3 further rows). Do not edit: change the list or the generator and run it again.\n"
      "#include \"documents/invoices/Municipios.h\"\n\n"
      "#include <iterator>\n\n",
      count);
  for (const State& s : kStates) {
    const std::vector<Row>& rows = byState[s.name];
    std::set<String> names;
    for (const Row& row : rows)
      if (!names.insert(row.name).second && row.code != "234400")
        Fail("two rows of " + std::string(s.name) + " named " + StringToUtf8(row.name));
    std::printf("void CarregaMunicipios%s() {\n  static const TMunicipioLinha kLinhas[] = {\n", s.routine);
    for (const Row& row : rows) std::printf("      {u\"%s\", u\"%s\"},\n", row.code.c_str(), Literal(row.name).c_str());
    std::printf("  };\n  AdicionaMunicipios(kLinhas, static_cast<int>(std::size(kLinhas)));\n}\n\n");
  }
  std::printf("void CarregaMunicipios() {\n");
  for (const State& s : kStates) std::printf("  CarregaMunicipios%s();\n", s.routine);
  std::printf("}\n");
  return 0;
}
