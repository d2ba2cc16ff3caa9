// A registry's refused save, through the public header alone: the module gives the record up and is
// on the record current before the Append, or on the record edited, or holds none; never on
// another record, which the host's next Edit would change. Each answer of the library is checked
// against isql-fb on the same database, once the facade has closed it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IPtr;

// The registries' tables, each with a rule of the database that refuses a row named "Recusar".
const std::vector<std::string> kTables = {"CLI", "FRN", "PRO", "SER", "TRA", "TPP", "CRS", "VRP", "COB"};

const std::string kRows = [] {
  std::string rows = std::string(kHostCompanyRows) + "create exception E_RECUSA 'Recusado pela regra do banco';"
                                                     "set term ^ ;";
  for (const std::string& table : kTables)
    rows += "create trigger " + table + "_RECUSA for " + table +
            " before insert or update as begin if (new.NOME = 'Recusar') then exception E_RECUSA; end^";
  return rows + "set term ; ^";
}();

// A registry's module as a host keeps it.
struct Registry {
  std::function<bool(const std::u16string& code)> find;
  // Append, the columns the registry needs (a customer's CNPJ/CPF Cnpj) and the name.
  std::function<void(const std::u16string& name, const std::u16string& cnpj)> append;
  std::function<void()> edit, post;
  std::function<void(const std::u16string& name)> setName;
  std::function<std::u16string()> code;
  // The setter of a code of another registry's row that the record names (empty: none is checked).
  std::function<void(const std::u16string& code)> setCode;
};

template <class Module>
Registry Keep(IPtr<Module> m, std::function<bool(Module&, const std::u16string&)> find,
              std::function<void(Module&, const std::u16string&)> fill,
              std::function<void(Module&, const std::u16string&)> setName, std::function<std::u16string(Module&)> code,
              std::function<void(Module&, const std::u16string&)> setCode = nullptr) {
  return {[m, find](const std::u16string& c) { return find(*m, c); },
          [m, fill, setName](const std::u16string& name, const std::u16string& cnpj) {
            m->Append();
            fill(*m, cnpj);
            setName(*m, name);
          },
          [m] { m->Edit(); },
          [m] { m->Post(); },
          [m, setName](const std::u16string& name) { setName(*m, name); },
          [m, code] { return code(*m); },
          setCode ? std::function<void(const std::u16string&)>([m, setCode](const std::u16string& c) { setCode(*m, c); })
                  : nullptr};
}

struct Case {
  const char* registry;
  std::string table;
  std::function<Registry(daruz::IFinanceiro&)> keep;
  // The registered code Registry::setCode takes (a row of kOwnCheckRows).
  std::u16string code = {};
};

const std::vector<Case>& Cases() {
  using daruz::IFinanceiro;
  using Text = const std::u16string&;
  static const std::vector<Case> cases = {
      {"customer", "CLI",
       [](IFinanceiro& f) {
         return Keep<daruz::ICliente>(
             f.GetCliente(), [](daruz::ICliente& m, Text c) { return m.FindCodigo(c); },
             [](daruz::ICliente& m, Text cnpj) { m.SetCNPJCPF(cnpj); }, [](daruz::ICliente& m, Text n) { m.SetNome(n); },
             [](daruz::ICliente& m) { return m.GetCodigo(); },
             [](daruz::ICliente& m, Text c) { m.SetAgenteCobrador(c); });
       },
       u"0001"},
      {"supplier", "FRN",
       [](IFinanceiro& f) {
         return Keep<daruz::IFornecedor>(
             f.GetFornecedor(), [](daruz::IFornecedor& m, Text c) { return m.FindCodigo(c); },
             [](daruz::IFornecedor& m, Text cnpj) { m.SetCNPJCPF(cnpj); },
             [](daruz::IFornecedor& m, Text n) { m.SetNome(n); }, [](daruz::IFornecedor& m) { return m.GetCodigo(); },
             [](daruz::IFornecedor& m, Text c) { m.SetBanco(c); });
       },
       u"001"},
      {"product", "PRO",
       [](IFinanceiro& f) {
         return Keep<daruz::IItens>(
             f.GetItens(), [](daruz::IItens& m, Text c) { return m.FindCodigo(c); }, [](daruz::IItens&, Text) {},
             [](daruz::IItens& m, Text n) { m.SetNome(n); }, [](daruz::IItens& m) { return m.GetCodigo(); },
             [](daruz::IItens& m, Text c) { m.SetCRD_CODIGO(c); });
       },
       u"3.02"},
      {"service", "SER",
       [](IFinanceiro& f) {
         return Keep<daruz::IServicos>(
             f.GetServicos(), [](daruz::IServicos& m, Text c) { return m.FindCodigo(c); },
             [](daruz::IServicos&, Text) {}, [](daruz::IServicos& m, Text n) { m.SetNome(n); },
             [](daruz::IServicos& m) { return m.GetCODIGO(); });
       }},
      {"carrier", "TRA",
       [](IFinanceiro& f) {
         return Keep<daruz::ITransportadora>(
             f.GetTransportadora(), [](daruz::ITransportadora& m, Text c) { return m.Find(c); },
             [](daruz::ITransportadora&, Text) {}, [](daruz::ITransportadora& m, Text n) { m.SetNOME(n); },
             [](daruz::ITransportadora& m) { return m.GetCODIGO(); },
             [](daruz::ITransportadora& m, Text c) { m.SetFRN_CODIGO(c); });
       },
       u"000001"},
      {"payment term", "TPP",
       [](IFinanceiro& f) {
         return Keep<daruz::IPrazoDePagamento>(
             f.GetPrazoDepagamento(), [](daruz::IPrazoDePagamento& m, Text c) { return m.Find(c); },
             [](daruz::IPrazoDePagamento&, Text) {}, [](daruz::IPrazoDePagamento& m, Text n) { m.SetNome(n); },
             [](daruz::IPrazoDePagamento& m) { return m.GetCodigo(); });
       }},
      {"result centre", "CRS",
       [](IFinanceiro& f) {
         return Keep<daruz::ICentroDeResultado>(
             f.GetCentroDeResultado(), [](daruz::ICentroDeResultado& m, Text c) { return m.FindCodigo(c); },
             [](daruz::ICentroDeResultado&, Text) {}, [](daruz::ICentroDeResultado& m, Text n) { m.SetNome(n); },
             [](daruz::ICentroDeResultado& m) { return m.GetCodigo(); });
       }},
      {"seller", "VRP",
       [](IFinanceiro& f) {
         return Keep<daruz::IVendedorRepresentante>(
             f.GetVendedorRepresentante(), [](daruz::IVendedorRepresentante& m, Text c) { return m.Find(c); },
             [](daruz::IVendedorRepresentante& m, Text) {
               m.SetTVE_Codigo(u"T1");
               m.SetTipoComiss(u"P");
             },
             [](daruz::IVendedorRepresentante& m, Text n) { m.SetNome(n); },
             [](daruz::IVendedorRepresentante& m) { return m.GetCodigo(); },
             [](daruz::IVendedorRepresentante& m, Text c) { m.SetFRN_Codigo(c); });
       },
       u"000001"},
      {"collection agent", "COB",
       [](IFinanceiro& f) {
         return Keep<daruz::IAgenteCobrador>(
             f.GetAgenteCobrador(), [](daruz::IAgenteCobrador& m, Text c) { return m.Find(c); },
             [](daruz::IAgenteCobrador&, Text) {}, [](daruz::IAgenteCobrador& m, Text n) { m.SetNome(n); },
             [](daruz::IAgenteCobrador& m) { return m.GetCodigo(); });
       }},
  };
  return cases;
}

// How the save is refused: an Append refused by the database, an Edit refused by it, (customers
// alone) an Append of another customer's CNPJ/CPF, or an Append whose Post meets the connection
// the server dropped.
enum class Refusal { Append, Edit, Duplicate, Drop };

const char* Describe(Refusal refusal) {
  switch (refusal) {
    case Refusal::Append:
      return "a new record refused by the database";
    case Refusal::Edit:
      return "an edit refused by the database";
    case Refusal::Duplicate:
      return "a new customer of another's CNPJ/CPF";
    case Refusal::Drop:
      return "a new record meeting a dropped connection";
  }
  return "";
}

// A CNPJ/CPF of its own for each record of each row.
std::u16string Cnpj(std::size_t row, int record) {
  const std::string digits = std::to_string(100 + row) + std::to_string(10 + record);
  return daruz::FromUtf8("550000000" + std::string(14 - 9 - digits.size(), '0') + digits);
}

// "lost" when Call raised the report of the connection the server dropped (the database's own, or
// the refusal of the transaction lost with it), "refused" when it raised the database rule's
// refusal, "done" when it raised nothing, else "raised " and the message.
std::string LostOrRefused(const std::function<void()>& call) {
  const std::string answer = RefusedByRule(call);
  if (answer.rfind("raised ", 0) != 0) return answer;
  const bool lost = answer.find("connection shutdown") != std::string::npos ||
                    answer.rfind("raised " + kDroppedTransactionRefusal, 0) == 0;
  return lost ? "lost" : answer;
}

using RefusedRegistryHost = LoadedLibraryTest;

// Records X, W and Y stored in turn, X found before Y's Append: the refused save read the rows of
// X's Find again and stood on X, and the host's next Edit renamed X.
TEST_F(RefusedRegistryHost, ARefusedSaveLeavesTheRecordBeforeOrNoneAndTheNextEditNeverChangesAnother) {
  struct Row {
    const Case* registry;
    Refusal refusal;
    std::string tag;  // the names' suffix
  };
  std::vector<Row> rows;
  for (const Case& c : Cases()) {
    rows.push_back({&c, Refusal::Append, ""});
    rows.push_back({&c, Refusal::Edit, ""});
    rows.push_back({&c, Refusal::Drop, ""});
    if (c.table == "CLI") rows.push_back({&c, Refusal::Duplicate, ""});
  }
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].tag = std::to_string(i);

  EmbeddedDatabase database(SchemaScripts() + kRows);
  std::vector<HostRow> answers;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const std::u16string tag = daruz::FromUtf8(row.tag);
    answers.push_back(
        {std::string(row.registry->registry) + ", " + Describe(row.refusal),
         [row, tag, i, &database](daruz::IFinanceiro& f) {
           Registry m = row.registry->keep(f);
           const auto store = [&m](const std::u16string& name, const std::u16string& cnpj) {
             m.append(name, cnpj);
             m.post();
             return m.code();
           };
           const std::u16string x = store(u"X" + tag, Cnpj(i, 1));
           const std::u16string w = store(u"W" + tag, Cnpj(i, 2));
           if (!m.find(x)) return std::string("X not found");
           const std::u16string y = store(u"Y" + tag, Cnpj(i, 3));
           std::string answer;
           switch (row.refusal) {
             case Refusal::Append:
               answer = RefusedByRule([&] { store(u"Recusar", Cnpj(i, 4)); });
               break;
             case Refusal::Edit:
               answer = RefusedByRule([&] {
                 m.edit();
                 m.setName(u"Recusar");
                 m.post();
               });
               break;
             case Refusal::Duplicate:
               answer = ClassAndMessage([&] { store(u"Z" + tag, Cnpj(i, 1)); });
               if (answer == "Exception Cliente \"" + U8(x) + "\" já cadastrado com este CNPJ/CPF.") answer = "duplicate";
               break;
             case Refusal::Drop:
               m.append(u"Z" + tag, Cnpj(i, 4));
               database.ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection");
               answer = LostOrRefused(m.post);
               break;
           }
           const std::u16string current = m.code();
           answer += current == y ? "; on Y" : current.empty() ? "; on none" : current == x ? "; on X" : "; on another";
           return answer + "; " + ClassAndMessage([&] {
                    m.edit();
                    m.setName(u"R" + tag);
                    m.post();
                  });
         },
         "", "select list(NOME, ',') from (select NOME from " + row.registry->table + " where NOME in ('X" + row.tag +
                 "', 'W" + row.tag + "', 'Y" + row.tag + "', 'R" + row.tag + "', 'Recusar', 'Z" + row.tag +
                 "') order by NOME)",
         ""});
  }

  const std::vector<std::string> host = HostAnswers(database.Path(), answers);
  database.Detach();
  const std::vector<std::string> stored = IsqlAnswers(database.Path(), answers);
  const std::string none = "Exception Nenhum registro selecionado para alteração/exclusão.";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(answers[i].name);
    const std::string refused = rows[i].refusal == Refusal::Duplicate ? "duplicate"
                                : rows[i].refusal == Refusal::Drop    ? "lost"
                                                                      : "refused";
    const std::string t = rows[i].tag;
    // On Y, the next edit renames it; on none, the next Edit is refused and nothing is renamed.
    if (host[i] == refused + "; on Y; done") {
      EXPECT_EQ(stored[i], "R" + t + ",W" + t + ",X" + t);
      continue;
    }
    EXPECT_EQ(host[i], refused + "; on none; " + none);
    EXPECT_EQ(stored[i], "W" + t + ",X" + t + ",Y" + t);
  }
}

// Beside kRows: supplier 000001 and bank 001, the rows the registries' codes are mended with.
const std::string kOwnCheckRows = kRows + kHostSupplierRows +
                                  "insert into BAN (EMP_CODIGO, CODIGO, NOME) values ('01', '001', 'Banco');";

// One of the library's own checks of a registry's record: Spoil makes the record fail it, Mend
// makes it pass. Label names the refusal (Labelled).
struct OwnCheck {
  const char* name;
  std::function<void(Registry&, const Case&)> spoil, mend;
  std::string label;
  bool sellerOnly = false;
  bool needsCode = false;
};

// The refusal of Call: its class and a label of its text; "saved" when it raised nothing.
std::string Labelled(const std::function<void()>& call) {
  const std::string answer = ClassAndMessage(call);
  if (answer == "done") return "saved";
  if (answer.find("O campo NOME aceita até ") != std::string::npos && answer.find("; o texto tem 300.") != std::string::npos)
    return answer.substr(0, answer.find(' ')) + " too long";
  if (answer.find(" NOPE não cadastrad") != std::string::npos) return answer.substr(0, answer.find(' ')) + " no row";
  return answer;
}

// Each registry's record, new and edited, refused by each of the library's own checks of it (a
// name longer than its column, a name holding NUL, a code without its row, a value it needs left
// empty): the record stays in its insert or edit state, and mended, the same Post stores it.
TEST_F(RefusedRegistryHost, ARecordRefusedByTheLibrarysOwnCheckIsKeptToBeCorrectedAndSaved) {
  const std::vector<OwnCheck> checks = {
      {"a name longer than its column", [](Registry& m, const Case&) { m.setName(std::u16string(300, u'x')); },
       nullptr, "EExpected too long"},
      {"a name holding NUL", [](Registry& m, const Case&) { m.setName(std::u16string(u"a\0b", 3)); }, nullptr,
       "EExpected O campo NOME contém o caractere de controle U+0000."},
      {"a code without its row", [](Registry& m, const Case&) { m.setCode(u"NOPE"); },
       [](Registry& m, const Case& c) { m.setCode(c.code); }, "EExpected no row", false, true},
      {"its name left empty", [](Registry& m, const Case&) { m.setName(u""); }, nullptr,
       "Exception É necessário informar o nome do vendedor/representante.", true},
  };
  struct Row {
    const Case* registry;
    const OwnCheck* check;
    bool edit;
    std::string tag;
  };
  std::vector<Row> rows;
  for (const Case& c : Cases())
    for (const OwnCheck& check : checks)
      for (const bool edit : {false, true}) {
        if (check.sellerOnly && c.table != "VRP") continue;
        if (check.needsCode && c.code.empty()) continue;
        rows.push_back({&c, &check, edit, "K" + std::to_string(rows.size())});
      }

  EmbeddedDatabase database(SchemaScripts() + kOwnCheckRows);
  std::vector<HostRow> answers;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const std::u16string tag = daruz::FromUtf8(row.tag);
    answers.push_back(
        {std::string(row.registry->registry) + ", " + row.check->name + (row.edit ? ", edited" : ", new"),
         [row, tag, i](daruz::IFinanceiro& f) {
           Registry m = row.registry->keep(f);
           m.append((row.edit ? u"X" : u"N") + tag, Cnpj(200 + i, 1));
           if (row.edit) {
             m.post();
             m.edit();
           }
           row.check->spoil(m, *row.registry);
           const std::string refused = Labelled(m.post);
           const std::string mended = Labelled([&] {
             if (row.check->mend)
               row.check->mend(m, *row.registry);
             m.setName((row.edit ? u"R" : u"N") + tag);
             m.post();
           });
           return refused + "; " + mended;
         },
         row.check->label + "; saved",
         "select list(NOME, ',') from (select NOME from " + row.registry->table + " where NOME in ('X" + row.tag +
             "', 'N" + row.tag + "', 'R" + row.tag + "') order by NOME)",
         std::string(row.edit ? "R" : "N") + row.tag});
  }
  const std::vector<std::string> host = HostAnswers(database.Path(), answers);
  database.Detach();
  ExpectRowAnswers(answers, host, IsqlAnswers(database.Path(), answers));
}

// A setter of a registry's module that holds no record in insert or edit state (none read yet,
// its stored record in browse state, none left after the database refused a new one) is refused
// in the host's words, naming the field, and changes nothing.
TEST_F(RefusedRegistryHost, ASetterWithoutARecordInInsertOrEditStateIsRefusedInTheHostsWords) {
  EmbeddedDatabase database(SchemaScripts() + kRows);
  std::vector<HostRow> answers;
  for (std::size_t i = 0; i < Cases().size(); ++i) {
    const Case& c = Cases()[i];
    const std::string tag = "S" + std::to_string(i);
    answers.push_back(
        {c.registry,
         [&c, tag, i](daruz::IFinanceiro& f) {
           Registry m = c.keep(f);
           const std::string unread = ClassAndMessage([&] { m.setName(u"U"); });
           m.append(daruz::FromUtf8("X" + tag), Cnpj(300 + i, 1));
           m.post();
           const std::string browse = ClassAndMessage([&] { m.setName(u"B"); });
           return unread + "; " + browse;
         },
         "EExpected Não há registro em inclusão ou alteração para receber o campo NOME.; "
         "EExpected Não há registro em inclusão ou alteração para receber o campo NOME.",
         "select list(NOME, ',') from " + c.table + " where NOME in ('X" + tag + "', 'U', 'B')", "X" + tag});
  }
  const std::vector<std::string> host = HostAnswers(database.Path(), answers);
  database.Detach();
  ExpectRowAnswers(answers, host, IsqlAnswers(database.Path(), answers));
}

// A registry whose records have child rows, as a host keeps it: a payment term and its instalments
// (each marked by its days), a customer and its services (each by its line number).
struct WithRows {
  Registry registry;
  // Appends a child row marked N to the current record and posts it.
  std::function<void(int n)> addRow;
  // The marks of the rows the child module holds for the current record Code, ascending: of
  // those in Asked, each found by its key where the module has no moves, else every row walked
  // from the first.
  std::function<std::string(const std::u16string& code, const std::vector<int>& asked)> rows;
};

std::string Marks(std::vector<int> marks) {
  std::sort(marks.begin(), marks.end());
  std::string text;
  for (int mark : marks) text += (text.empty() ? "" : " ") + std::to_string(mark);
  return text;
}

struct FamilyCase {
  const char* name;
  std::string table, childTable, childColumn, parentColumn;
  std::function<WithRows(daruz::IFinanceiro&)> keep;
};

const std::vector<FamilyCase>& Families() {
  using daruz::IFinanceiro;
  using Text = const std::u16string&;
  static const std::vector<FamilyCase> families = {
      {"payment term", "TPP", "PPP", "PRAZO", "TPP_CODIGO",
       [](IFinanceiro& f) {
         IPtr<daruz::IPrazoDePagamento> t = f.GetPrazoDepagamento();
         IPtr<daruz::IParcelasDoPrazoDePagamento> p = t->GetParcelas();
         return WithRows{
             Keep<daruz::IPrazoDePagamento>(
                 t, [](daruz::IPrazoDePagamento& m, Text c) { return m.Find(c); },
                 [](daruz::IPrazoDePagamento&, Text) {}, [](daruz::IPrazoDePagamento& m, Text n) { m.SetNome(n); },
                 [](daruz::IPrazoDePagamento& m) { return m.GetCodigo(); }),
             [p](int n) {
               p->Append();
               p->SetPrazo(n);
               p->Post();
             },
             // In its term's edit an instalment's Find looks among the rows the module holds.
             [t, p](Text code, const std::vector<int>& asked) {
               t->Edit();
               std::vector<int> found;
               for (int n : asked)
                 if (p->Find(code, n)) found.push_back(p->GetPrazo());
               t->Cancel();
               return Marks(found);
             }};
       }},
      {"customer", "CLI", "SCL", "SEQUENCIAL", "CLI_CODIGO",
       [](IFinanceiro& f) {
         IPtr<daruz::ICliente> c = f.GetCliente();
         IPtr<daruz::IServicosCliente> s = c->GetServicosCliente();
         return WithRows{
             Keep<daruz::ICliente>(
                 c, [](daruz::ICliente& m, Text code) { return m.FindCodigo(code); },
                 [](daruz::ICliente& m, Text cnpj) { m.SetCNPJCPF(cnpj); },
                 [](daruz::ICliente& m, Text n) { m.SetNome(n); }, [](daruz::ICliente& m) { return m.GetCodigo(); }),
             [s](int n) {
               s->Append();
               s->SetServico(u"0001");
               s->SetSequencial(n);
               s->SetEstabelecimento(u"01");
               s->SetModalidade(u"01");
               s->Post();
             },
             [s](Text, const std::vector<int>&) {
               std::vector<int> listed;
               for (s->First(); !s->Eof(); s->Next()) listed.push_back(s->GetSequencial());
               return Marks(listed);
             }};
       }},
  };
  return families;
}


// Record X stored with rows 10, 20 and 30, then a save refused: of a new record with rows 40 and 50,
// or without rows (its code drawn by the save), or of X edited with row 40 added; by the server
// dropping the connection, or by the database's
// rule, outside or inside the host's transaction. The module is then on X and its children show
// X's stored rows, or (the children of X unreadable over the dropped connection) it holds no
// record and they no row; never X without its rows, nor a row of the refused save. The host ends
// its transaction, and its next record, with rows 60 and 70, is stored whole.
TEST_F(RefusedRegistryHost, ARefusedSaveLeavesTheChildrenOnTheStoredRowsOfTheRecordItIsOn) {
  enum class Way { Drop, Rule };
  enum class Save { New, NewAlone, Edit };
  struct Row {
    const FamilyCase* family;
    Save save;
    Way way;
    bool transaction;
    std::string tag;
  };
  std::vector<Row> rows;
  for (const FamilyCase& family : Families())
    for (const Save save : {Save::New, Save::NewAlone, Save::Edit})
      for (const Way way : {Way::Drop, Way::Rule})
        for (const bool transaction : {false, true}) rows.push_back({&family, save, way, transaction, ""});
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].tag = "T" + std::to_string(i);

  EmbeddedDatabase database(SchemaScripts() + kRows);
  const std::vector<int> asked = {10, 20, 30, 40, 50, 60, 70};
  std::vector<HostRow> answers;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const FamilyCase& family = *row.family;
    const std::u16string tag = daruz::FromUtf8(row.tag);
    const std::string name = std::string(family.name) +
                             (row.save == Save::New        ? ", a new record"
                              : row.save == Save::NewAlone ? ", a new record without rows"
                                                           : ", an edit") +
                             (row.way == Way::Drop ? " meeting a dropped connection" : " refused by the database") +
                             (row.transaction ? ", inside the host's transaction" : "");
    const auto host = [row, tag, i, &database, &asked](daruz::IFinanceiro& f) {
      WithRows kept = row.family->keep(f);
      Registry& m = kept.registry;
      const auto store = [&](const std::u16string& name, int record, std::initializer_list<int> marks) {
        m.append(name, Cnpj(100 + i, record));
        for (int n : marks) kept.addRow(n);
        m.post();
        return m.code();
      };
      const std::u16string x = store(u"X" + tag, 1, {10, 20, 30});
      if (!m.find(x)) return std::string("X not found");
      if (row.transaction) f.StartTransaction();
      const std::u16string refusedName = row.way == Way::Rule ? u"Recusar" : u"Z" + tag;
      if (row.save == Save::New) {
        m.append(refusedName, Cnpj(100 + i, 2));
        kept.addRow(40);
        kept.addRow(50);
      } else if (row.save == Save::NewAlone) {
        m.append(refusedName, Cnpj(100 + i, 2));
      } else {
        m.edit();
        m.setName(refusedName);
        kept.addRow(40);
      }
      if (row.way == Way::Drop)
        database.ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection");
      std::string answer = LostOrRefused([&] { m.post(); });
      const std::u16string current = m.code();
      // Holding none, the module has no record for an Edit (a new one kept would be no record either).
      answer += current == x       ? "; on X: " + kept.rows(x, asked)
                : current.empty() ? "; on none: " + ClassAndMessage([&] { m.edit(); })
                                  : "; on another";
      if (row.transaction) {
        const std::string ended = ClassAndMessage([&] { row.way == Way::Drop ? f.Rollback() : f.Commit(); });
        if (ended != "done") answer += "; the transaction's end raised " + ended;
      }
      const std::u16string next = store(u"N" + tag, 3, {60, 70});
      return answer + "; next " + kept.rows(next, asked);
    };
    const auto stored = [&](const std::string& record) {
      return StoredList(family.childTable, family.childColumn, family.parentColumn, family.table, "NOME",
                        record + row.tag);
    };
    answers.push_back({name, host, "",
                       stored("X") + " || '|' || " + stored("N") + " || '|' || (select coalesce(list(NOME), '') from " +
                           family.table + " where NOME in ('Recusar', 'Z" + row.tag + "'))",
                       ""});
  }

  const std::vector<std::string> host = HostAnswers(database.Path(), answers);
  database.Detach();
  const std::vector<std::string> stored = IsqlAnswers(database.Path(), answers);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(answers[i].name);
    const Row& row = rows[i];
    // A new record given up over the dropped connection leaves the one before it, whose rows
    // cannot be read without connecting again.
    const bool none = row.save != Save::Edit && row.way == Way::Drop;
    EXPECT_EQ(host[i], std::string(row.way == Way::Drop ? "lost" : "refused") +
                           (none ? "; on none: Exception Nenhum registro selecionado para alteração/exclusão."
                                 : "; on X: 10 20 30") +
                           "; next 60 70");
    EXPECT_EQ(stored[i], "10 20 30|60 70|");
  }
}

}  // namespace
