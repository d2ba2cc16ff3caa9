// Random sequences (RandomSequence.h) on kept payable and payment-term modules and the children
// they hand out: a payable's instalments, expense lines and documents, a term's instalments.
//
// What the model predicts, beside what every family's does:
// - an instalment's Post is refused at its audit row for a title "Recusar";
// - a payable's Post is refused by the library's own rules for expense lines that do not add up to
//   its instalments (no lines and no expense class: lines of 0) and
//   for instalments that add up to 0; by the database for a document "Recusar", a new or changed
//   expense line worth 13 or document filed as "Recusar";
// - a term is a registry: its Post refused by the database (a name "Recusar", a new or changed
//   instalment of 13 days) gives the record up;
// - a Delete is refused by the database for a payable documented, or a term named, "NaoExcluir";
// - an instalment's or expense line's Delete within the payable's edit goes with its Post (which
//   the database refuses for a stored instalment titled "Trava" or line of centre 03); from its
//   browse state it is written at once with the payable's total from the stored rows that stay,
//   refused beside another pending change and where those rows would fail the Post's sums;
// - a Post stores a payable's total, the sum of its instalments, and clears its expense class when
//   expense lines hold it.
// A payable's instalments keep their due date (it is part of their key) through an edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoadedLibrary.h"
#include "RandomSequence.h"

namespace {

using daruz::IPtr;
using namespace random_host;

// Company 01 with establishment 01, supplier 000001, expense class 4.01, result centres 01 to 03 and
// master user U1;
// and the rules of the database the generator's markers meet.
const std::string kRows =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
    "insert into FRN (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000001', 'Grafica Ipe', '11444777000161');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '4.01', 'Material', 'S');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Loja');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '03', 'Oficina');"
    "insert into USU (CODIGO, NOME) values ('U1', 'Gerente');"
    "insert into ACE (EMP_CODIGO, USU_CODIGO, USU_MASTER, LIMITEAUTOPGTO) values ('01', 'U1', 1, 1000000);"
    "create exception E_RECUSA 'Recusado pela regra do banco';"
    "set term ^ ;"
    "create trigger AUD_RECUSA for AUD before insert as begin "
    "  if ((new.MODULO = 'VCP' and new.OPERACAO <> 'E' and new.DADOS containing 'Recusar') or "
    "      (new.MODULO = 'VCP' and new.OPERACAO = 'E' and new.DADOS containing 'NUMTIT=Fixo') or "
    "      (new.MODULO = 'CANCELVCP' and new.DADOS containing 'VALOR=40,00') or "
    "      (new.MODULO = 'CPG' and new.OPERACAO <> 'E' and new.DADOS containing 'Recusar') or "
    "      (new.MODULO = 'CPG' and new.OPERACAO = 'E' and new.DADOS containing 'NaoExcluir') or "
    "      (new.MODULO = 'TPP' and new.OPERACAO <> 'E' and new.DADOS containing 'Recusar') or "
    "      (new.MODULO = 'TPP' and new.OPERACAO = 'E' and new.DADOS containing 'NaoExcluir')) then "
    "    exception E_RECUSA; "
    "end^"
    "create trigger DCP_RECUSA for DCP before insert or update as begin "
    "  if (new.VALOR = 13) then exception E_RECUSA; end^"
    "create trigger CPD_RECUSA for CPD before insert or update as begin "
    "  if (new.PATH = 'Recusar') then exception E_RECUSA; end^"
    "create trigger PPP_RECUSA for PPP before insert or update as begin "
    "  if (new.PRAZO = 13) then exception E_RECUSA; end^"
    "create trigger VCP_TRAVA for VCP before delete as begin "
    "  if (old.NUMTIT = 'Trava') then exception E_RECUSA; end^"
    "create trigger DCP_TRAVA for DCP before delete as begin "
    "  if (old.CRS_CODIGO = '03') then exception E_RECUSA; end^"
    "create trigger CPD_TRAVA for CPD before delete as begin "
    "  if (old.PATH = 'Trava') then exception E_RECUSA; end^"
    "create trigger PPP_TRAVA for PPP before delete as begin "
    "  if (old.PRAZO = 45) then exception E_RECUSA; end^"
    "set term ; ^";

constexpr int kPayable = 0, kTerm = 1;
constexpr int kVCP = 0, kDCP = 1, kCPD = 2;
constexpr int kPPP = 0;

int Number(const std::string& key) { return key.empty() ? 0 : std::stoi(key); }
std::string Key(int n) { return std::to_string(n); }

// An instalment's due date as its key shows it: "A" April, "M" May.
daruz::TDateTime Due(const std::string& tag) { return tag == "M" ? kMay2024 : kApril2024; }
std::string DueTag(daruz::TDateTime due) { return due == kMay2024 ? "M" : "A"; }

class PayablesAndTerms : public Family {
 public:
  std::string Name() const override { return "payables and payment terms"; }
  std::string Fixture() const override { return kRows; }

  const std::vector<MasterKind>& Kinds() const override {
    static const std::vector<MasterKind> kinds = {
        MasterKind{"payable",
                   "CPG",
                   "Documento do Contas a Pagar",
                   {{"VCP", "Vencimento do Contas a Pagar", "CPG_CODIGO",
                     "iif(extract(month from DATA) = 5, 'M', 'A') || '/' || SEQUENCIAL",
                     "iif(extract(month from DATA) = 5, 'M', 'A')", "0", "VALOR", "NUMTIT", true, true, true, false,
                     true, "VCP", false, "iif(DTCANCEL is null, '', 'X')"},
                    {"DCP", "Despesas do Contas a Pagar", "CPG_CODIGO", "CRS_CODIGO", "CRS_CODIGO", "0", "VALOR", "''",
                     false, true, true, false, true, ""},
                    {"CPD", "Documentos do Contas a Pagar", "CPG_CODIGO", "SEQUENCIAL", "''", "0", "0", "PATH", true,
                     true, true, false, true, ""}},
                   "FRN_CODIGO",
                   "DOCUMENTO",
                   "VALOR",
                   "CRD_CODIGO",
                   "CPG"},
        MasterKind{"term",
                   "TPP",
                   "Tabela de Prazos de Pagamento",
                   {{"PPP", "Parcelas dos Prazos de Pagamento", "TPP_CODIGO", "PRAZO", "''", "0", "0", "''", false,
                     false, false, false, true, ""}},
                   "''",
                   "NOME",
                   "0",
                   "''",
                   "TPP",
                   true,
                   false}};
    return kinds;
  }

  MasterModule Module(daruz::IFinanceiro& f, int m) const override { return m == kPayable ? Payable(f) : Term(f); }

  std::optional<Row> RandomRow(Random& random, const Model& model, int m, int c, bool plain,
                               const std::set<std::string>& reserved, const Row* editing) const override {
    Row r;
    if (m == kTerm) {
      std::vector<std::pair<std::string, int>> free;
      for (const auto& [days, weight] : std::vector<std::pair<const char*, int>>{
               {"30", 6}, {"45", 6}, {"60", 6}, {"90", 6}, {"120", 6}, {"13", plain ? 0 : 1}})
        if (!reserved.count(days) && weight > 0) free.push_back({days, weight});
      if (free.empty()) return std::nullopt;
      r.key = random.Pick<std::string>(free);
      return r;
    }
    switch (c) {
      case kVCP: {
        // The due date is part of the key: an edit keeps it.
        r.code = editing != nullptr ? editing->code : (random.Chance(50) ? "A" : "M");
        const int lacking = Expenses(model, m) - Sum(model, m, kVCP);
        r.value = lacking > 0 && random.Chance(50) ? lacking : random.Pick<int>({{10, 1}, {25, 1}, {40, 1}});
        r.text = plain ? "T1"
                       : random.Pick<std::string>({{"T1", 8}, {"T2", 8}, {"Recusar", 1}, {"Trava", 1}, {"Fixo", 1}});
        break;
      }
      case kDCP: {
        // An edit mostly keeps its centre, the row's key (always one stored under centre 03, whose
        // deletion the database refuses).
        if (editing != nullptr && (editing->stored == "03" || random.Chance(70))) {
          r.key = editing->key;
        } else {
          std::vector<std::string> free;
          for (const char* centre : {"01", "02", "03"})
            if (!reserved.count(centre)) free.push_back(centre);
          if (free.empty()) return std::nullopt;
          r.key = free[random.Below(free.size())];
        }
        r.code = r.key;
        const int lacking = Sum(model, m, kVCP) - Sum(model, m, kDCP);
        r.value = lacking > 0 && random.Chance(60) ? lacking
                                                   : random.Pick<int>({{10, 3}, {25, 3}, {13, plain ? 0 : 1}});
        break;
      }
      default:
        r.text = plain ? "F1" : random.Pick<std::string>({{"F1", 8}, {"F2", 8}, {"Recusar", 1}, {"Trava", 1}});
    }
    return r;
  }

  // A new record's fields; an edit keeps a document or name "NaoExcluir" and sets none.
  Fields RandomFields(Random& random, const Model&, int m, const Fields* current) const override {
    const auto document = [&] { return random.Pick<std::string>({{"D1", 4}, {"D2", 4}, {"Recusar", 1}}); };
    if (current == nullptr) {
      const std::string d =
          random.Chance(10) ? "NaoExcluir" : document();
      return m == kPayable ? Fields{"000001", d, 0, random.Chance(50) ? "4.01" : ""} : Fields{"", d, 0, ""};
    }
    Fields f = *current;
    if (f.document != "NaoExcluir") f.document = document();
    return f;
  }

  bool ChildPostRefused(int m, int c, const Row& row) const override {
    return m == kPayable && c == kVCP && row.text == "Recusar";
  }

  bool ChildDeleteRefused(int m, int c, const Row& row) const override {
    return m == kPayable && c == kVCP && row.text == "Fixo";
  }

  // A stored row whose deletion the database refuses: an instalment titled or a document filed
  // "Trava", an expense line of centre 03, a term's instalment of 45 days.
  bool StoredDeleteRefused(int m, int c, const Row& row) const override {
    if (m == kTerm) return row.key == "45";
    return c == kDCP ? row.key == "03" : row.text == "Trava";
  }

  bool CancelRefused(int, int, const Row& row) const override { return row.value == 40; }

  // A document's and a term instalment's Delete writes at once; an instalment's and an expense
  // line's only from the payable's browse state (within its edit it waits for the Post).
  bool DeletesAtOnce(const Model& model, int m, int c) const override {
    return m == kTerm || c == kCPD || model.state[m].state == State::Browse;
  }

  // From the browse state: refused beside any other change posted and pending (a row in insert or
  // edit state is none), and where the stored rows that stay would fail the Post's sums.
  std::set<std::string> DeleteAtOnceRefused(const Model& model, int m, int c, const Row& row) const override {
    if (m != kPayable || c == kCPD) return {};
    const MasterState& s = model.state[m];
    const std::string pending = "pending " + Kinds()[m].children[c].table;
    bool maybe = false;
    for (const ChildState& child : s.children) {
      if (child.pending == Pending::Yes) return {pending};
      maybe = maybe || child.pending == Pending::Maybe;
    }
    Record after = *model.Stored(m, s.code);
    std::erase_if(after.rows[c], [&](const Row& r) { return r.key == row.key; });
    const int instalments = RowsSum(after.rows[kVCP]);
    std::set<std::string> refused;
    if ((!after.rows[kDCP].empty() || after.fields.extra.empty()) && instalments != RowsSum(after.rows[kDCP]))
      refused.insert("raised Soma dos vencimentos difere da soma das despesas do Contas a Pagar. ");
    if (instalments == 0) refused.insert("raised Valor dos vencimentos do Contas a Pagar está zerado.");
    if (maybe) {
      if (refused.empty()) refused.insert("done");
      refused.insert(pending);
    }
    return refused;
  }

  // The payable's total, from the stored instalments that stay.
  void DeletedAtOnce(Record& r, int m) const override {
    if (m == kPayable) r.fields.value = RowsSum(r.rows[kVCP]);
  }

  std::set<std::string> PostExpected(const Model& model, int m) const override {
    std::set<std::string> expected;
    const MasterState& s = model.state[m];
    bool database = s.fields.document == "Recusar";
    if (m == kTerm) {
      for (const Row& r : s.children[kPPP].rows) database = database || r.key == "13";
    } else {
      const int instalments = Sum(model, m, kVCP);
      const bool lines = !s.children[kDCP].rows.empty();
      if ((lines || s.fields.extra.empty()) && instalments != Sum(model, m, kDCP))
        expected.insert("raised Soma dos vencimentos difere da soma das despesas do Contas a Pagar. ");
      if (instalments == 0) expected.insert("raised Valor dos vencimentos do Contas a Pagar está zerado.");
      for (const Row& r : s.children[kDCP].rows) database = database || r.value == 13;
      for (const Row& r : s.children[kCPD].rows) database = database || r.text == "Recusar";
      // The deletions it writes meet the database's rules on the rows as stored.
      for (const int c : {kVCP, kDCP})
        for (const Row& r : model.DeletedRows(m, c)) database = database || StoredDeleteRefused(m, c, r);
    }
    if (database) expected.insert("refused");
    if (expected.empty()) expected.insert("done");
    return expected;
  }

  // A refusal by the database meets the payable past the clearing of its expense class.
  void Refused(Model& model, int m, const std::string& answer) const override {
    if (m == kPayable && answer == "refused" && !model.state[m].children[kDCP].rows.empty())
      model.state[m].fields.extra = "";
  }

  // An instalment authorised already refuses another authorisation.
  std::set<std::string> CommandAnswers(const Model&, int, const std::string& name) const override {
    if (name == "AutorizaPagamento") return {"done", "raised Erro: Esse vencimento já está autorizado. Unidade: VtVencimentosaPagar Metodo: AutorizaPagamento"};
    return {"done"};
  }

  // An instalment's title changed between the two plain ones.
  std::string OtherUserEdit(int m, int c, const std::string& code, Row& row) const override {
    if (m != kPayable || c != kVCP || (row.text != "T1" && row.text != "T2")) return "";
    row.text = row.text == "T1" ? "T2" : "T1";
    const std::size_t slash = row.key.find('/');
    return "update VCP set NUMTIT = '" + row.text + "' where EMP_CODIGO = '01' and CPG_CODIGO = '" + code +
           "' and extract(month from DATA) = " + (row.key.substr(0, slash) == "M" ? "5" : "4") +
           " and SEQUENCIAL = " + row.key.substr(slash + 1) + ";";
  }

  bool DeleteRefused(const Record& r, int m) const override {
    bool refused = r.fields.document == "NaoExcluir";
    for (std::size_t c = 0; c < r.rows.size(); ++c)
      for (const Row& row : r.rows[c]) refused = refused || StoredDeleteRefused(m, static_cast<int>(c), row);
    return refused;
  }

  Fields Saved(const Model& model, int m) const override {
    Fields f = model.state[m].fields;
    if (m == kPayable) {
      f.value = Sum(model, m, kVCP);
      if (!model.state[m].children[kDCP].rows.empty()) f.extra = "";
    }
    return f;
  }

  bool Balanced(const Record& r, int m) const override {
    if (m != kPayable) return true;
    return r.fields.value == RowsSum(r.rows[kVCP]) && (r.rows[kDCP].empty() || r.fields.value == RowsSum(r.rows[kDCP]));
  }

  std::string TotalsSql() const override {
    return "select '#BAD|CPG|' || p.CODIGO from CPG p where p.EMP_CODIGO = '01' and ("
           "  p.VALOR <> coalesce((select sum(VALOR) from VCP where EMP_CODIGO = p.EMP_CODIGO and CPG_CODIGO = p.CODIGO), 0)"
           "  or (exists (select 1 from DCP where EMP_CODIGO = p.EMP_CODIGO and CPG_CODIGO = p.CODIGO) and"
           "   p.VALOR <> (select sum(VALOR) from DCP where EMP_CODIGO = p.EMP_CODIGO and CPG_CODIGO = p.CODIGO)));\n";
  }

 private:
  // What the payable's instalments should add up to: its expense lines', when it has any.
  static int Expenses(const Model& model, int m) {
    const int expenses = Sum(model, m, kDCP);
    return expenses > 0 ? expenses : 50;
  }

  static int RowsSum(const Rows& rows) {
    int total = 0;
    for (const Row& r : rows) total += r.value;
    return total;
  }

  static int Sum(const Model& model, int m, int c) { return RowsSum(model.state[m].children[c].rows); }

  static MasterModule Payable(daruz::IFinanceiro& f) {
    using namespace daruz;
    IPtr<IContasaPagar> p = f.GetContasaPagar();
    MasterModule k;
    Master(k, p);
    k.set = [p](const Fields& x, bool appending) {
      if (appending) {
        p->SetCodigoFornecedor(Text(x.customer));
        p->SetEstabelecimento(u"01");
        p->SetCentroResultados(u"01");
        p->SetEmissao(kMarch2024);
        p->SetOrigem(u"O");
      }
      p->SetDespesa(Text(x.extra));
      p->SetDocumento(Text(x.document));
    };
    k.get = [p] {
      return Fields{U8(p->GetCodigoFornecedor()), U8(p->GetDocumento()), Whole(p->GetValor()), U8(p->GetDespesa())};
    };
    k.code = [p] { return U8(p->GetCodigo()); };
    k.children.push_back(Child<IVencimentosaPagar>(
        p->GetVencimentosaPagar(),
        [](IVencimentosaPagar& v, const Row& r) {
          v.SetVencimento(Due(r.code));
          v.SetValor(r.value);
          v.SetTitulo(Text(r.text));
        },
        [](IVencimentosaPagar& v) {
          const std::string due = DueTag(v.GetVencimento());
          return Row{due + "/" + Key(v.GetSequencial()), due, 0, Whole(v.GetValor()), U8(v.GetTitulo()), "",
                     v.GetDtCancel() != 0};
        },
        [](IVencimentosaPagar& v, const std::u16string& code, const Row& r) {
          const std::size_t slash = r.key.find('/');
          if (slash == std::string::npos) return v.Find(code, kApril2024, Number(r.key));
          return v.Find(code, Due(r.key.substr(0, slash)), Number(r.key.substr(slash + 1)));
        }));
    IPtr<IVencimentosaPagar> instalments = p->GetVencimentosaPagar();
    k.children.back().cancelDue = [instalments] { instalments->CancelarVencimento(kApril2024 + 10, u"Cancelado"); };
    k.children.back().findByValue = [instalments](const Row& r) {
      return instalments->FindByValue(u"11444777000161", Due(r.code), r.value);
    };
    // The authorisations of the current instalment by master user U1, and of every payable's.
    const auto due = [](const Row& r) { return Due(r.key.substr(0, r.key.find('/'))); };
    const auto number = [](const Row& r) { return Number(r.key.substr(r.key.find('/') + 1)); };
    k.commands.push_back({"AutorizaPagamento", kVCP,
                          [instalments, due, number](const std::u16string& code, const Row& r) {
                            instalments->AutorizaPagamento(code, u"U1", due(r), kApril2024, number(r));
                          },
                          true});
    k.commands.push_back({"DesautorizaPagamento", kVCP,
                          [instalments, due, number](const std::u16string& code, const Row& r) {
                            instalments->DesautorizaPagamento(code, u"U1", due(r), number(r));
                          },
                          true});
    k.commands.push_back({"AutorizaCPGRetroativos", kVCP, [instalments](const std::u16string&, const Row&) {
                            instalments->AutorizaCPGRetroativos(u"U1", kMay2024);
                          }});
    k.children.push_back(Child<IDespesasaPagar>(
        p->GetDespesasaPagar(),
        [](IDespesasaPagar& d, const Row& r) {
          d.SetDespesa(u"4.01");
          d.SetEstabelecimento(u"01");
          d.SetCentroResultados(Text(r.key));
          d.SetValor(r.value);
        },
        [](IDespesasaPagar& d) {
          const std::string centre = U8(d.GetCentroResultados());
          return Row{centre, centre, 0, Whole(d.GetValor()), ""};
        },
        [](IDespesasaPagar& d, const std::u16string& code, const Row& r) {
          return d.Find(code, u"4.01", u"01", Text(r.key));
        }));
    k.children.push_back(Child<IDocContasaPagar>(
        p->GetDocContasaPagar(),
        [](IDocContasaPagar& d, const Row& r) {
          d.SetData(kMarch2024);
          d.SetPath(Text(r.text));
        },
        [](IDocContasaPagar& d) { return Row{Key(d.GetSequencial()), "", 0, 0, U8(d.GetPath())}; },
        [](IDocContasaPagar& d, const std::u16string& code, const Row& r) { return d.Find(code, Number(r.key)); }));
    return k;
  }

  static MasterModule Term(daruz::IFinanceiro& f) {
    using namespace daruz;
    IPtr<IPrazoDePagamento> t = f.GetPrazoDepagamento();
    MasterModule k;
    Master(k, t);
    k.set = [t](const Fields& x, bool) { t->SetNome(Text(x.document)); };
    k.get = [t] { return Fields{"", U8(t->GetNome()), 0, ""}; };
    k.code = [t] { return U8(t->GetCodigo()); };
    k.children.push_back(Child<IParcelasDoPrazoDePagamento>(
        t->GetParcelas(), [](IParcelasDoPrazoDePagamento& p, const Row& r) { p.SetPrazo(Number(r.key)); },
        [](IParcelasDoPrazoDePagamento& p) { return Row{Key(p.GetPrazo()), "", 0, 0, ""}; },
        [](IParcelasDoPrazoDePagamento& p, const std::u16string& code, const Row& r) {
          return p.Find(code, Number(r.key));
        }));
    return k;
  }
};

class RandomPayableHost : public LoadedLibraryTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(RandomPayableHost, KeptModulesStoreAndShowWhatTheModelSays) {
  RunFamily(PayablesAndTerms(), [](const std::string& path) { return OpenFacade(path); }, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Seed, RandomPayableHost, ::testing::ValuesIn(Seeds()), SeedName);

}  // namespace
