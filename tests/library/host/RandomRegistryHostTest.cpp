// Random sequences (RandomSequence.h) on kept customer, posting and outgoing-invoice modules and the
// children they hand out: a customer's services, a posting's apportionments, an invoice's lines.
//
// What the model predicts, beside what every family's does:
// - a child row's Post is refused at its audit row for a marker (service S9, class 9.99, product
//   P9), its Delete for another (service S8, class 8.88, product P8);
// - a customer is a registry: its Post refused by the database (a name "Recusar", a new or changed
//   service under contract "Recusar") gives the record up, and so does an insertion whose CNPJ/CPF
//   another customer has ("Cliente "<code>" já cadastrado com este CNPJ/CPF."); one without a
//   CNPJ/CPF is refused and kept;
// - a posting's Post is refused for apportionments whose balance (inflows less outflows) differs
//   from a value set, and for no balance and no value, and stores the balance as its value; by the
//   database for account RC and a new or changed apportionment worth 13;
// - an invoice's Post is refused for lines that do not add up to its products' value, an unknown
//   customer (000077) or product (PX); by the database for a number "Recusar" and a new or changed
//   line worth 13;
// - a Delete is refused by the database for a customer named, a posting of account, or an invoice
//   numbered "NaoExcluir" (account NX).
// Before a posting's or an invoice's Post the host mostly sets its value to what its rows add up to,
// as a host would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "HostInvoice.h"
#include "LoadedLibrary.h"
#include "RandomSequence.h"

namespace {

using daruz::IPtr;
using namespace random_host;

// Company 01 with establishment 01, customer 000001, result centre 01, modality 01, services S1, S2,
// S8 and S9, classes 3.02 (inflow), 4.01 (outflow), 8.88 and 9.99, accounts CX, BC, RC and NX, and
// products P1, P2, P8 and P9; and the rules of the database the generator's markers meet.
const std::string kRows = [] {
  std::string rows =
      "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
      "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
      "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
      "  values ('01', '000001', 'Papelaria Central', '45723174000110', 0, 0, 0);"
      "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
      "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Normal');"
      "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.02', 'Servicos', 'E');"
      "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.01', 'Material', 'S');"
      "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '8.88', 'Fixa', 'S');"
      "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '9.99', 'Recusada', 'S');";
  for (const char* service : {"S1", "S2", "S8", "S9"})
    rows += "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', '" + std::string(service) + "', 'Servico');";
  for (const char* account : {"CX", "BC", "RC", "NX"})
    rows += "insert into CON (EMP_CODIGO, CODIGO, NOME) values ('01', '" + std::string(account) + "', 'Conta');";
  for (const char* product : {"P1", "P2", "P8", "P9"})
    rows += "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', '" + std::string(product) + "', 'Produto');";
  return rows +
         "create exception E_RECUSA 'Recusado pela regra do banco';"
         "set term ^ ;"
         "create trigger AUD_RECUSA for AUD before insert as begin "
         "  if ((new.OPERACAO <> 'E' and ("
         "        (new.MODULO = 'SCL' and new.DADOS containing 'SER_CODIGO=S9') or "
         "        (new.MODULO = 'RDL' and new.DADOS containing 'CRD_CODIGO=9.99') or "
         "        (new.MODULO = 'PNF' and new.DADOS containing 'PRO_CODIGO=P9') or "
         "        (new.MODULO = 'CLI' and new.DADOS containing 'NOME=Recusar') or "
         "        (new.MODULO = 'LAN' and new.DADOS containing 'CONTAFINANCEIRA=RC') or "
         "        (new.MODULO = 'NFS' and new.DADOS containing 'NUMERO=Recusar'))) or "
         "      (new.OPERACAO = 'E' and ("
         "        (new.MODULO = 'SCL' and new.DADOS containing 'SER_CODIGO=S8') or "
         "        (new.MODULO = 'RDL' and new.DADOS containing 'CRD_CODIGO=8.88') or "
         "        (new.MODULO = 'PNF' and new.DADOS containing 'PRO_CODIGO=P8') or "
         "        (new.MODULO = 'CLI' and new.DADOS containing 'NOME=NaoExcluir') or "
         "        (new.MODULO = 'LAN' and new.DADOS containing 'CONTAFINANCEIRA=NX') or "
         "        (new.MODULO = 'NFS' and new.DADOS containing 'NUMERO=NaoExcluir')))) then "
         "    exception E_RECUSA; "
         "end^"
         "create trigger SCL_RECUSA for SCL before insert or update as begin "
         "  if (new.CONTRATO = 'Recusar') then exception E_RECUSA; end^"
         "create trigger RDL_RECUSA for RDL before insert or update as begin "
         "  if (new.VALOR = 13) then exception E_RECUSA; end^"
         "create trigger PNF_RECUSA for PNF before insert or update as begin "
         "  if (new.VALOR = 13) then exception E_RECUSA; end^"
         "set term ; ^";
}();

constexpr int kCustomer = 0, kPosting = 1, kInvoice = 2;

int Number(const std::string& key) { return key.empty() ? 0 : std::stoi(key); }
std::string Key(int n) { return std::to_string(n); }

class Registries : public Family {
 public:
  std::string Name() const override { return "customers, postings and outgoing invoices"; }
  std::string Fixture() const override { return kRows; }

  const std::vector<MasterKind>& Kinds() const override {
    static const std::vector<MasterKind> kinds = {
        MasterKind{"customer",
                   "CLI",
                   "Clientes",
                   {{"SCL", "Serviço do cliente", "CLI_CODIGO", "SER_CODIGO || '/' || SEQUENCIAL", "SER_CODIGO",
                     "SEQUENCIAL", "0", "CONTRATO", false, true, true, false, true, "SCL"}},
                   "CNPJCPF",
                   "NOME",
                   "0",
                   "''",
                   "CLI",
                   true,
                   false,
                   false,
                   "CODIGO = '000001'"},
        MasterKind{"posting",
                   "LAN",
                   "Lançamento",
                   {{"RDL", "Receitas/Despesas dos Lançamentos", "LAN_CODIGO", "SEQUENCIAL", "CRD_CODIGO", "0", "VALOR",
                     "NATUREZA", true, true, true, false, true, "RDL"}},
                   "CON_CODIGO",
                   "cast(HISTORICO as varchar(30))",
                   "VALOR",
                   "''",
                   "LAN"},
        MasterKind{"invoice",
                   "NFS",
                   "Notas Fiscais",
                   {{"PNF", "Parcelas das Notas Fiscais", "NFS_CODIGO", "SEQUENCIAL", "PRO_CODIGO", "QUANTIDADE",
                     "VALOR", "''", true, true, true, false, true, "PNF"}},
                   "CLI_CODIGO",
                   "NUMERO",
                   "VALORPRODUTOS",
                   "''",
                   "NFS"}};
    return kinds;
  }

  MasterModule Module(daruz::IFinanceiro& f, int m) const override {
    return m == kCustomer ? Customer(f) : m == kPosting ? Posting(f) : Invoice(f);
  }

  std::optional<Row> RandomRow(Random& random, const Model&, int m, int, bool plain,
                               const std::set<std::string>& reserved, const Row* editing) const override {
    Row r;
    if (m == kCustomer) {
      // Keyed by its service and number: an edit keeps them.
      if (editing != nullptr) {
        r.key = editing->key;
        r.code = editing->code;
        r.quantity = editing->quantity;
      } else {
        std::vector<std::pair<Row, int>> free;
        for (const auto& [service, weight] : std::vector<std::pair<const char*, int>>{
                 {"S1", 9}, {"S2", 9}, {"S8", plain ? 0 : 1}, {"S9", plain ? 0 : 1}})
          for (int n = 1; n <= 3; ++n) {
            const std::string key = std::string(service) + "/" + Key(n);
            if (weight > 0 && !reserved.count(key)) free.push_back({Row{key, service, n, 0, ""}, weight});
          }
        if (free.empty()) return std::nullopt;
        r = random.Pick<Row>(free);
      }
      r.text = plain ? "K1" : random.Pick<std::string>({{"K1", 8}, {"K2", 8}, {"Recusar", 1}});
      return r;
    }
    if (m == kPosting) {
      r.code = plain ? "3.02" : random.Pick<std::string>({{"3.02", 8}, {"4.01", 4}, {"8.88", 1}, {"9.99", 1}});
      r.text = r.code == "3.02" ? "E" : (random.Chance(70) ? "S" : "E");
      r.value = plain ? 10 : random.Pick<int>({{10, 6}, {25, 6}, {40, 3}, {13, 1}});
      return r;
    }
    r.code = plain ? "P1" : random.Pick<std::string>({{"P1", 9}, {"P2", 9}, {"P8", 1}, {"P9", 1}, {"PX", 1}});
    r.quantity = 1 + static_cast<int>(random.Below(2));
    r.value = plain ? 10 : random.Pick<int>({{10, 6}, {25, 6}, {13, 1}});
    return r;
  }

  // A new record's fields, or an edit's; an edit keeps a "NaoExcluir" (account NX) and sets none.
  Fields RandomFields(Random& random, const Model& model, int m, const Fields* current) const override {
    const auto name = [&] { return random.Pick<std::string>({{"N1", 4}, {"N2", 4}, {"Recusar", 1}}); };
    Fields f;
    if (current != nullptr) f = *current;
    switch (m) {
      case kCustomer:
        if (current == nullptr) {
          f.document = random.Chance(10) ? "NaoExcluir" : name();
          f.customer = random.Chance(10) ? "" : Fresh();
          if (random.Chance(10))
            for (const auto& [code, record] : model.db.records[m]) f.customer = record.fields.customer;
        } else {
          if (f.document != "NaoExcluir") f.document = name();
          if (random.Chance(20)) f.customer = random.Chance(20) ? "" : Fresh();
        }
        break;
      case kPosting:
        if (current == nullptr) f.customer = random.Pick<std::string>({{"CX", 4}, {"BC", 4}, {"RC", 1}, {"NX", 1}});
        else if (f.customer != "NX") f.customer = random.Pick<std::string>({{"CX", 4}, {"BC", 4}, {"RC", 1}});
        f.document = random.Chance(50) ? "H1" : "H2";
        f.value = Value(random, model, m);
        break;
      default:
        if (current == nullptr) f.document = random.Chance(10) ? "NaoExcluir" : name();
        else if (f.document != "NaoExcluir") f.document = name();
        if (current == nullptr || random.Chance(20))
          f.customer = random.Pick<std::string>({{"000001", 12}, {"000077", 1}});
        f.value = Value(random, model, m);
    }
    return f;
  }

  // Before a posting's or an invoice's Post, its value is mostly set to what its rows add up to.
  std::optional<Fields> BeforePost(Random& random, const Model& model, int m) const override {
    if (m == kCustomer || !random.Chance(70)) return std::nullopt;
    Fields f = model.state[m].fields;
    f.value = RowsTotal(model, m);
    return f;
  }

  bool ChildPostRefused(int, int, const Row& row) const override {
    return row.code == "S9" || row.code == "9.99" || row.code == "P9";
  }
  bool ChildDeleteRefused(int, int, const Row& row) const override {
    return row.code == "S8" || row.code == "8.88" || row.code == "P8";
  }

  std::set<std::string> PostExpected(const Model& model, int m) const override {
    std::set<std::string> expected;
    const MasterState& s = model.state[m];
    bool database = false;
    const Rows& rows = s.children[0].rows;
    if (m == kCustomer) {
      database = s.fields.document == "Recusar";
      for (const Row& r : rows) database = database || r.text == "Recusar";
      if (s.fields.customer.empty()) {
        expected.insert("raised CNPJ/CPF não informado.");
      } else if (s.state == State::Insert) {
        // The first customer of that CNPJ/CPF, as the database lists them.
        std::string other;
        for (const auto& [code, record] : model.db.records[m])
          if (record.fields.customer == s.fields.customer && other.empty()) other = code;
        if (!other.empty()) return {"raised Cliente \"" + other + "\" já cadastrado com este CNPJ/CPF."};
      }
    } else if (m == kPosting) {
      const int balance = RowsTotal(model, m);
      if (balance != 0 && s.fields.value != 0 && s.fields.value != balance)
        expected.insert("raised Soma dos rateios das receitas/despesas difere do valor do lançamento.");
      if (balance == 0 && s.fields.value == 0) expected.insert("raised Valor do rateio das despesas/receitas está zerado.");
      database = s.fields.customer == "RC";
      for (const Row& r : rows) database = database || r.value == 13;
    } else {
      if (RowsTotal(model, m) != s.fields.value)
        expected.insert("raised Valor total dos itens difere do somatório dos valores dos itens.");
      if (s.fields.customer == "000077") expected.insert(Unregistered("Cliente", "000077"));
      for (const Row& r : rows)
        if (r.code == "PX") expected.insert(Unregistered("Item", "PX"));
      database = s.fields.document == "Recusar";
      for (const Row& r : rows) database = database || r.value == 13;
    }
    if (database) expected.insert("refused");
    if (expected.empty()) expected.insert("done");
    return expected;
  }

  bool GivesUp(int m, const std::string& answer) const override {
    return m == kCustomer && (answer == "refused" || answer.find("já cadastrado com este CNPJ/CPF") != std::string::npos);
  }

  bool DeleteRefused(const Record& r, int m) const override {
    return m == kPosting ? r.fields.customer == "NX" : r.fields.document == "NaoExcluir";
  }

  Fields Saved(const Model& model, int m) const override {
    Fields f = model.state[m].fields;
    if (m == kPosting && RowsTotal(model, m) != 0) f.value = RowsTotal(model, m);
    return f;
  }

  std::string TotalsSql() const override {
    return "select '#BAD|LAN|' || l.CODIGO from LAN l where l.EMP_CODIGO = '01' and exists (select 1 from RDL where "
           "EMP_CODIGO = l.EMP_CODIGO and LAN_CODIGO = l.CODIGO) and (select sum(iif(NATUREZA = 'E', VALOR, -VALOR)) "
           "from RDL where EMP_CODIGO = l.EMP_CODIGO and LAN_CODIGO = l.CODIGO) not in (0, l.VALOR, -l.VALOR);\n"
           "select '#BAD|NFS|' || n.CODIGO from NFS n where n.EMP_CODIGO = '01' and coalesce(n.VALORPRODUTOS, 0) <> "
           "coalesce((select sum(QUANTIDADE * VALOR) from PNF where EMP_CODIGO = n.EMP_CODIGO and NFS_CODIGO = "
           "n.CODIGO), 0);\n";
  }

 private:
  // A CNPJ/CPF no customer has.
  std::string Fresh() const {
    const std::string n = std::to_string(++fresh_);
    return "55" + std::string(12 - n.size(), '0') + n;
  }

  // What the record's rows add up to: a posting's balance (its absolute value), an invoice's lines.
  static int RowsTotal(const Model& model, int m) {
    int total = 0;
    for (const Row& r : model.state[m].children[0].rows)
      total += m == kPosting ? (r.text == "E" ? r.value : -r.value) : r.quantity * r.value;
    return std::abs(total);
  }

  static int Value(Random& random, const Model& model, int m) {
    return random.Pick<int>({{RowsTotal(model, m), 6}, {0, 2}, {35, 1}});
  }

  static MasterModule Customer(daruz::IFinanceiro& f) {
    using namespace daruz;
    IPtr<ICliente> c = f.GetCliente();
    MasterModule k;
    Master(k, c);
    k.find = [c](const std::u16string& code) { return c->FindCodigo(code); };
    k.set = [c](const Fields& x, bool) {
      c->SetNome(Text(x.document));
      c->SetCNPJCPF(Text(x.customer));
    };
    k.get = [c] { return Fields{U8(c->GetCNPJCPF()), U8(c->GetNome()), 0, ""}; };
    k.code = [c] { return U8(c->GetCodigo()); };
    k.commands.push_back({"CancelamentoTodosServicosAtivos", -1, [c](const std::u16string&, const Row&) {
                            c->CancelamentoTodosServicosAtivos(kApril2024, u"Encerrado");
                          }});
    k.children.push_back(Child<IServicosCliente>(
        c->GetServicosCliente(),
        [](IServicosCliente& s, const Row& r) {
          s.SetServico(Text(r.code));
          s.SetSequencial(r.quantity);
          s.SetEstabelecimento(u"01");
          s.SetModalidade(u"01");
          s.SetContrato(Text(r.text));
        },
        [](IServicosCliente& s) {
          const std::string service = U8(s.GetServico());
          return Row{service + "/" + Key(s.GetSequencial()), service, s.GetSequencial(), 0, U8(s.GetContrato())};
        },
        [](IServicosCliente& s, const std::u16string& code, const Row& r) {
          const std::size_t slash = r.key.find('/');
          if (slash == std::string::npos) return s.Find(code, u"S1", Number(r.key));
          return s.Find(code, Text(r.key.substr(0, slash)), Number(r.key.substr(slash + 1)));
        }));
    return k;
  }

  static MasterModule Posting(daruz::IFinanceiro& f) {
    using namespace daruz;
    IPtr<ILancamentos> l = f.GetLancamento();
    MasterModule k;
    Master(k, l);
    k.set = [l](const Fields& x, bool appending) {
      if (appending) {
        l->SetEstabelecimento(u"01");
        l->SetData(kMarch2024);
        l->SetNatureza(u"E");
      }
      l->SetConta(Text(x.customer));
      l->SetHistorico(Text(x.document));
      l->SetValor(x.value);
    };
    k.get = [l] { return Fields{U8(l->GetConta()), U8(l->GetHistorico()), Whole(l->GetValor()), ""}; };
    k.code = [l] { return U8(l->GetCodigo()); };
    k.children.push_back(Child<IRateioLancamentos>(
        l->GetRateioLancamentos(),
        [](IRateioLancamentos& a, const Row& r) {
          a.SetEstabelecimento(u"01");
          a.SetCentroResultados(u"01");
          a.SetReceitaDespesa(Text(r.code));
          a.SetNatureza(Text(r.text));
          a.SetValor(r.value);
        },
        [](IRateioLancamentos& a) {
          return Row{Key(a.GetSequencial()), U8(a.GetReceitaDespesa()), 0, Whole(a.GetValor()), U8(a.GetNatureza())};
        },
        [](IRateioLancamentos& a, const std::u16string& code, const Row& r) { return a.Find(code, Number(r.key)); }));
    return k;
  }

  static MasterModule Invoice(daruz::IFinanceiro& f) {
    using namespace daruz;
    IPtr<INotasFiscaisSaida> i = f.GetNotasFiscaisSaida();
    MasterModule k;
    Master(k, i);
    k.set = [i](const Fields& x, bool appending) {
      if (appending) FillHostInvoice(*i);
      i->SetCLI_CODIGO(Text(x.customer));
      i->SetNUMERO(Text(x.document));
      i->SetVALORPRODUTOS(x.value);
      i->SetVALORTOTAL(x.value);
    };
    k.get = [i] { return Fields{U8(i->GetCLI_CODIGO()), U8(i->GetNUMERO()), Whole(i->GetVALORPRODUTOS()), ""}; };
    k.code = [i] { return U8(i->GetCODIGO()); };
    k.children.push_back(Child<IItensNotaFiscalSaida>(
        i->GetItensNotaFiscalSaida(),
        [](IItensNotaFiscalSaida& l, const Row& r) {
          l.SetItem(Text(r.code));
          l.SetQUANTIDADE(r.quantity);
          l.SetValor(r.value);
        },
        [](IItensNotaFiscalSaida& l) {
          return Row{Key(l.GetSequencial()), U8(l.GetItem()), Whole(l.GetQUANTIDADE()), Whole(l.GetValor()), ""};
        },
        [](IItensNotaFiscalSaida& l, const std::u16string& code, const Row& r) { return l.Find(code, Number(r.key)); }));
    IPtr<IItensNotaFiscalSaida> lines = i->GetItensNotaFiscalSaida();
    k.children.back().close = [lines] { lines->Close(); };
    return k;
  }

  mutable int fresh_ = 0;
};

class RandomRegistryHost : public LoadedLibraryTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(RandomRegistryHost, KeptModulesStoreAndShowWhatTheModelSays) {
  RunFamily(Registries(), [](const std::string& path) { return OpenFacade(path); }, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Seed, RandomRegistryHost, ::testing::ValuesIn(Seeds()), SeedName);

}  // namespace
