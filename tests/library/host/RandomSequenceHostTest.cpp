// Random sequences of a host's calls, through the public header alone, on a kept sales-order module
// and a kept receivable module: their own Find, Append, Edit, Post, Cancel, Delete and Open, their
// child modules' Append, Edit, Post, Cancel, Delete, moves, Find, Open and ApplyUpdates entries,
// and the host's StartTransaction, Commit and Rollback. Rules of the database refuse rows that
// carry marker values the generator sometimes writes. Each answer is checked against a model of
// what the header promises; after every save, deletion, Commit and Rollback a separate kept read
// module of each kind compares what the database holds for the records touched, the kept modules
// show their current record and child rows, and at the end isql-fb compares every record, row and
// audit row once the facade has closed the file. A failing seed prints its whole sequence.
//
// What the model predicts:
// - a child row's Post is refused by the database when its audit row carries a marker (product
//   P9, service S9, an instalment titled or a cheque numbered "Recusar"); a plain instalment
//   titled "Fixo" refuses its own deletion at its audit row; nothing changes then;
// - a master's Post and Delete, and a child's moves, Append, Edit, Find, Open and ApplyUpdates,
//   are refused while a row of that child (of any child, for the master) is unposted;
// - an ApplyUpdates entry is refused while a change of its child is pending and does nothing
//   otherwise; where rows were changed and changed back (the rows equal the stored ones, some
//   change noted) either answer is taken;
// - a master's Post is refused by the library's own rules for an unknown product (PX) or service
//   (SX), and on a receivable for services and items that do not add up to its instalments or add
//   up to 0 (no tax is withheld: no customer, service or modality here withholds one); by the
//   database for an order of customer 000009, a receivable documented "Recusar", a new or changed
//   item or receivable service worth 13, the deletion of an order's stored item of quantity 3 or
//   of a receivable's stored instalment titled "Trava". Where several of these apply, any of them
//   may be the one named (the record is not stored either way);
// - a master's Delete is refused by the database for an order of customer 000008, a receivable
//   documented "NaoExcluir", or one holding a stored row whose deletion is refused;
// - a refused Post or Delete changes nothing; a Post stores the record whole with its audit row,
//   the rows its children hold, and no code another stored record holds; Cancel leaves the module
//   on the record current before the record's Append (or its edit); Rollback takes back the
//   transaction's saves and child audit rows and leaves no unsaved record in a module.
// Corners where the header is silent are kept away from: the master's Find, Open, Edit and
// Delete only from the browse state (its Delete also from an edit whose own columns are
// unchanged: the deletion's audit row carries them); a child row's changes only while its master
// is in insert or edit state; StartTransaction and Commit only with no record in progress, one
// level deep; an order's customer 000008 and a receivable's "NaoExcluir" never set or changed by
// an edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostRows.h"
#include "LoadedLibrary.h"
#include "RunCommand.h"
#include "daruz/IntfFinanceiro.h"

namespace {

using daruz::IPtr;

constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024
constexpr daruz::TDateTime kApril2024 = 45383;  // 01/04/2024

// Company 01 with establishment 01, customers 000001, 000008 and 000009 (none withholds a tax),
// revenue 3.02, result centre 01, modality 01, services S1, S2 and S9 and products P1, P2 and P9;
// and the rules of the database the generator's markers meet.
const std::string kRows =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', '000001', 'Papelaria Central', '45723174000110', 0, 0, 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', '000008', 'Cliente fixo', '06990590000123', 0, 0, 0);"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, EXTERIOR, GERANFAUTO, ISS) "
    "  values ('01', '000009', 'Cliente recusado', '11444777000161', 0, 0, 0);"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.02', 'Servicos', 'E');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
    "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Normal');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', 'S1', 'Impressao');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', 'S2', 'Encadernacao');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', 'S9', 'Recusado');"
    "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P1', 'Papel');"
    "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P2', 'Tinta');"
    "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P9', 'Recusado');"
    "create exception E_RECUSA 'Recusado pela regra do banco';"
    "set term ^ ;"
    "create trigger AUD_RECUSA for AUD before insert as begin "
    "  if ((new.MODULO in ('IPV', 'SPV', 'SCR', 'ICR') and "
    "       (new.DADOS containing '_CODIGO=P9' or new.DADOS containing '_CODIGO=S9')) or "
    "      (new.MODULO in ('VDR', 'VHR') and new.DADOS containing 'Recusar') or "
    "      (new.MODULO = 'VDR' and new.OPERACAO = 'E' and new.DADOS containing 'TITULO=Fixo') or "
    "      (new.MODULO = 'CRE' and new.OPERACAO <> 'E' and new.DADOS containing 'Recusar') or "
    "      (new.MODULO = 'CRE' and new.OPERACAO = 'E' and new.DADOS containing 'NaoExcluir') or "
    "      (new.MODULO = 'PEV' and new.OPERACAO <> 'E' and new.DADOS containing 'CLI_CODIGO=000009') or "
    "      (new.MODULO = 'PEV' and new.OPERACAO = 'E' and new.DADOS containing 'CLI_CODIGO=000008')) then "
    "    exception E_RECUSA; "
    "end^"
    "create trigger IPV_RECUSA for IPV before insert or update as begin "
    "  if (new.VALOR = 13) then exception E_RECUSA; end^"
    "create trigger IPV_TRAVA for IPV before delete as begin "
    "  if (old.QTDE = 3) then exception E_RECUSA; end^"
    "create trigger SCR_RECUSA for SCR before insert or update as begin "
    "  if (new.VALOR = 13) then exception E_RECUSA; end^"
    "create trigger VDR_TRAVA for VDR before delete as begin "
    "  if (old.TITULO = 'Trava') then exception E_RECUSA; end^"
    "set term ; ^";

// ---- the model

// A child row: its number and the columns the generator writes (those a kind has not stay empty).
struct Row {
  int seq = 0;
  std::string code;  // product or service
  int quantity = 0;
  int value = 0;
  std::string text;  // an instalment's title, a cheque's number

  bool SameValues(const Row& o) const {
    return code == o.code && quantity == o.quantity && value == o.value && text == o.text;
  }
  bool operator==(const Row& o) const { return seq == o.seq && SameValues(o); }
};
using Rows = std::vector<Row>;

std::string Show(const Row& r) {
  std::string s = "#" + std::to_string(r.seq);
  if (!r.code.empty()) s += " " + r.code;
  if (r.quantity != 0) s += " " + std::to_string(r.quantity) + "x";
  s += " " + std::to_string(r.value);
  if (!r.text.empty()) s += " " + r.text;
  return s;
}

std::string Show(Rows rows) {
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.seq < b.seq; });
  std::string s = "[";
  for (const Row& r : rows) s += (s.size() > 1 ? ", " : "") + Show(r);
  return s + "]";
}

Rows Sorted(Rows rows) {
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.seq < b.seq; });
  return rows;
}

// A record's own columns: its customer and document, and a receivable's total.
struct Fields {
  std::string customer, document;
  int value = 0;
};

struct Record {
  Fields fields;
  std::vector<Rows> rows;  // per child module of its master
};

// What the database holds.
struct Database {
  std::array<std::map<std::string, Record>, 2> records;  // per master, by code
  std::map<std::string, int> audit;                      // "<module>|<key>|<operation>": rows
};

// The model of a child module: the rows it holds for its master's current record.
enum class Pending { No, Yes, Maybe };
struct ChildState {
  Rows rows;
  std::set<int> deleted;  // stored rows deleted, for the master's save
  Pending pending = Pending::No;
  std::optional<Row> editing;  // the row in insert (inserting) or edit state
  bool inserting = false;
  std::optional<int> current;  // the current row's number, when the model knows it
};

enum class State { Browse, Insert, Edit };

struct MasterState {
  State state = State::Browse;
  std::string code;    // the current record's ("" for none)
  Fields fields;       // of the record in progress
  std::string before;  // the record current before an Append, current again after its Cancel
  // Appended, found or opened once: before, its children's queries are closed and their moves
  // raise the data set's own error, a corner the generator keeps away from.
  bool opened = false;
  std::vector<ChildState> children;
};

// ---- the kinds

struct ChildKind {
  std::string table, description;
  // isql-fb's expressions of a row's record code, code, quantity, value and text.
  std::string parent, code, quantity, value, text;
  bool apply;  // has an ApplyUpdates entry
};

struct MasterKind {
  std::string name, table, description;
  std::vector<ChildKind> children;
};

const std::array<MasterKind, 2> kMasters = {
    MasterKind{"order",
               "PEV",
               "Pedido de Venda",
               {{"IPV", "Itens do Pedido de Venda", "PEV_CODIGO", "PRO_CODIGO", "QTDE", "VALOR", "''", false},
                {"SPV", "Serviços do Pedido de Venda", "PEV_CODIGO", "SER_CODIGO", "0", "VALOR", "''", false}}},
    MasterKind{"receivable",
               "CRE",
               "Contas a Receber",
               {{"SCR", "Serviços do Contas a Receber", "CRE_CODIGO", "SER_CODIGO", "0", "VALORBRUTO", "''", true},
                {"ICR", "Itens do Contas a Receber", "CRE_CODIGO", "PRO_CODIGO", "QUANTIDADE", "VALOR", "''", true},
                {"VDR", "Vencimentos Diversos do Contas a Receber", "CRE_CODIGO", "''", "0", "VALOR", "TITULO",
                 false},
                {"VHR", "Vencimentos em Cheques do Contas a Receber", "CRE_CODIGO", "''", "0", "VALOR", "NUMERO",
                 false}}}};

constexpr int kOrder = 0, kReceivable = 1;
// The receivable's children by position.
constexpr int kSCR = 0, kICR = 1, kVDR = 2, kVHR = 3;
// The order's.
constexpr int kIPV = 0;

// ---- the modules as the host keeps them

struct ChildModule {
  std::function<void()> append, edit, post, cancel, erase, first, last, prior, next, apply;
  std::function<bool()> eof, open;
  std::function<bool(const std::u16string&, std::int32_t)> find;
  std::function<void(const Row&)> set;
  std::function<Row()> get;
};

struct MasterModule {
  std::function<void()> append, edit, post, cancel, erase, open;
  std::function<bool(const std::u16string&)> find;
  // Writes the record's columns; Appending also those every record gets.
  std::function<void(const Fields&, bool appending)> set;
  std::function<Fields()> get;
  std::function<std::string()> code;
  std::vector<ChildModule> children;
};

int Whole(double value) { return static_cast<int>(std::lround(value)); }
std::u16string Text(const std::string& s) { return daruz::FromUtf8(s); }

template <class M>
ChildModule Child(IPtr<M> m, std::function<void(M&, const Row&)> set, std::function<Row(M&)> get) {
  ChildModule c;
  c.append = [m] { m->Append(); };
  c.edit = [m] { m->Edit(); };
  c.post = [m] { m->Post(); };
  c.cancel = [m] { m->Cancel(); };
  c.erase = [m] { m->Delete(); };
  c.first = [m] { m->First(); };
  c.last = [m] { m->Last(); };
  c.prior = [m] { m->Prior(); };
  c.next = [m] { m->Next(); };
  c.eof = [m] { return m->Eof(); };
  c.open = [m] { return m->Open(); };
  c.find = [m](const std::u16string& code, std::int32_t seq) { return m->Find(code, seq); };
  c.set = [m, set](const Row& r) { set(*m, r); };
  c.get = [m, get] { return get(*m); };
  return c;
}

template <class M>
void Master(MasterModule& k, IPtr<M> m) {
  k.append = [m] { m->Append(); };
  k.edit = [m] { m->Edit(); };
  k.post = [m] { m->Post(); };
  k.cancel = [m] { m->Cancel(); };
  k.erase = [m] { m->Delete(); };
  k.open = [m] { m->Open(); };
  k.find = [m](const std::u16string& code) { return m->Find(code); };
}

MasterModule Order(daruz::IFinanceiro& f) {
  using namespace daruz;
  IPtr<IPedidoDeVenda> o = f.GetPedidoDeVenda();
  MasterModule k;
  Master(k, o);
  k.set = [o](const Fields& x, bool appending) {
    if (appending) {
      o->SetEST_Codigo(u"01");
      o->SetData(kMarch2024);
    }
    o->SetCLI_Codigo(Text(x.customer));
    o->SetDocumento(Text(x.document));
  };
  k.get = [o] { return Fields{U8(o->GetCLI_Codigo()), U8(o->GetDocumento()), 0}; };
  k.code = [o] { return U8(o->GetPEV_Codigo()); };
  k.children.push_back(Child<IItensPedidoDeVenda>(
      o->GetItensPedidoDeVenda(),
      [](IItensPedidoDeVenda& i, const Row& r) {
        i.SetPRO_Codigo(Text(r.code));
        i.SetQTDE(r.quantity);
        i.SetValor(r.value);
      },
      [](IItensPedidoDeVenda& i) {
        return Row{i.GetSEQUENCIAL(), U8(i.GetPRO_Codigo()), Whole(i.GetQTDE()), Whole(i.GetVALOR()), ""};
      }));
  k.children.push_back(Child<IServicosPedidoDeVenda>(
      o->GetServicosPedidoDeVenda(),
      [](IServicosPedidoDeVenda& s, const Row& r) {
        s.SetSER_Codigo(Text(r.code));
        s.SetMDS_Codigo(u"01");
        s.SetValor(r.value);
      },
      [](IServicosPedidoDeVenda& s) {
        return Row{s.GetSequencial(), U8(s.GetSER_Codigo()), 0, Whole(s.GetValor()), ""};
      }));
  return k;
}

MasterModule Receivable(daruz::IFinanceiro& f) {
  using namespace daruz;
  IPtr<IContasaReceber> r = f.GetContasaReceber();
  MasterModule k;
  Master(k, r);
  k.set = [r](const Fields& x, bool appending) {
    if (appending) {
      r->SetCodigoCliente(Text(x.customer));
      r->SetEstabelecimento(u"01");
      r->SetReceita(u"3.02");
      r->SetCentroResultados(u"01");
      r->SetEmissao(kMarch2024);
    }
    r->SetDocumento(Text(x.document));
  };
  k.get = [r] { return Fields{U8(r->GetCodigoCliente()), U8(r->GetDocumento()), Whole(r->GetValor())}; };
  k.code = [r] { return U8(r->GetCodigo()); };
  IPtr<IServicosaReceber> services = r->GetServicosaReceber();
  k.children.push_back(Child<IServicosaReceber>(
      services,
      [](IServicosaReceber& s, const Row& row) {
        s.SetServico(Text(row.code));
        s.SetModalidade(u"01");
        s.SetValor(row.value);
      },
      [](IServicosaReceber& s) { return Row{s.GetSequencial(), U8(s.GetServico()), 0, Whole(s.GetValor()), ""}; }));
  k.children.back().apply = [services] { services->ApplyUpdatesSCR(); };
  IPtr<IItensaReceber> items = r->GetItensaReceber();
  k.children.push_back(Child<IItensaReceber>(
      items,
      [](IItensaReceber& i, const Row& row) {
        i.SetItem(Text(row.code));
        i.SetQuantidade(row.quantity);
        i.SetValor(row.value);
      },
      [](IItensaReceber& i) {
        return Row{i.GetSequencial(), U8(i.GetItem()), Whole(i.GetQuantidade()), Whole(i.GetValor()), ""};
      }));
  k.children.back().apply = [items] { items->ApplyUpdatesICR(); };
  k.children.push_back(Child<IVencimentosaReceber>(
      r->GetVencimentosaReceber(),
      [](IVencimentosaReceber& v, const Row& row) {
        v.SetVencimento(kApril2024);
        v.SetValor(row.value);
        v.SetTitulo(Text(row.text));
      },
      [](IVencimentosaReceber& v) { return Row{v.GetSequencial(), "", 0, Whole(v.GetValor()), U8(v.GetTitulo())}; }));
  k.children.push_back(Child<IVencimentosChequesaReceber>(
      r->GetVencimentosChequesaReceber(),
      [](IVencimentosChequesaReceber& v, const Row& row) {
        v.SetVencimento(kApril2024);
        v.SetValor(row.value);
        v.SetNumero(Text(row.text));
      },
      [](IVencimentosChequesaReceber& v) {
        return Row{v.GetSequencial(), "", 0, Whole(v.GetValor()), U8(v.GetNumero())};
      }));
  return k;
}

// What the model and the library disagree on, the step that showed it.
class Disagreement : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One seed's sequence on one facade.
class Sequence {
 public:
  Sequence(daruz::IFinanceiro& facade, std::uint32_t seed) : facade_(facade), rng_(seed) {
    kept_ = {Order(facade), Receivable(facade)};
    read_ = {Order(facade), Receivable(facade)};
    for (int m : {kOrder, kReceivable}) state_[m].children.resize(kMasters[m].children.size());
  }

  // Runs Steps random steps, then ends the transaction and gives up the records in progress.
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) Step();
    if (transaction_) Rollback();
    for (int m : {kOrder, kReceivable})
      if (state_[m].state != State::Browse) MasterCancel(m);
  }

  const std::vector<std::string>& Log() const { return log_; }

  // The lines isql-fb's dump (Dump) gives for what the model says is stored.
  std::vector<std::string> Expected() const {
    std::vector<std::string> lines;
    for (int m : {kOrder, kReceivable}) {
      const MasterKind& kind = kMasters[m];
      for (const auto& [code, record] : db_.records[m]) {
        lines.push_back("#" + kind.table + "|" + code + "|" + record.fields.customer + "|" + record.fields.document +
                        "|" + std::to_string(record.fields.value));
        for (std::size_t c = 0; c < kind.children.size(); ++c)
          for (const Row& r : record.rows[c])
            lines.push_back("#" + kind.children[c].table + "|" + code + "|" + std::to_string(r.seq) + "|" + r.code +
                            "|" + std::to_string(r.quantity) + "|" + std::to_string(r.value) + "|" + r.text);
      }
    }
    for (const auto& [key, count] : db_.audit)
      if (count > 0) lines.push_back("#AUD|" + key + "|" + std::to_string(count));
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  // The SQL whose "#" lines Expected gives.
  static std::string Dump() {
    std::string sql = "set heading off;\n";
    std::string modules;
    for (const MasterKind& kind : kMasters) {
      sql += "select '#" + kind.table + "|' || CODIGO || '|' || coalesce(CLI_CODIGO, '') || '|' || "
             "coalesce(DOCUMENTO, '') || '|' || " +
             (kind.table == "CRE" ? "cast(coalesce(VALOR, 0) as integer)" : "0") + " from " + kind.table +
             " where EMP_CODIGO = '01';\n";
      modules += (modules.empty() ? "'" : ", '") + kind.table + "'";
      for (const ChildKind& c : kind.children) {
        sql += "select '#" + c.table + "|' || " + c.parent + " || '|' || SEQUENCIAL || '|' || coalesce(" + c.code +
               ", '') || '|' || cast(coalesce(" + c.quantity + ", 0) as integer) || '|' || cast(coalesce(" +
               c.value + ", 0) as integer) || '|' || coalesce(" + c.text + ", '') from " + c.table +
               " where EMP_CODIGO = '01';\n";
        modules += ", '" + c.table + "'";
      }
    }
    return sql + "select '#AUD|' || MODULO || '|' || coalesce(CHAVE, '') || '|' || coalesce(OPERACAO, '') || '|' || "
                 "count(*) from AUD where MODULO in (" + modules + ") group by MODULO, CHAVE, OPERACAO;\n";
  }

 private:
  struct Op {
    double weight;
    std::function<void()> run;
  };

  // ---- randomness

  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }
  bool Chance(int percent) { return static_cast<int>(rng_() % 100) < percent; }

  template <class T>
  T Pick(const std::vector<std::pair<T, int>>& weighted) {
    int total = 0;
    for (const auto& w : weighted) total += w.second;
    int r = static_cast<int>(rng_() % static_cast<std::uint32_t>(total));
    for (const auto& w : weighted) {
      if (r < w.second) return w.first;
      r -= w.second;
    }
    return weighted.back().first;
  }

  // The values of a new or edited row of child C of master M: mostly plain, sometimes a marker.
  // An instalment often takes what the receivable still lacks, so that many add up.
  Row RandomRow(int m, int c, bool plain) {
    Row r;
    const auto code = [&](const char* known, const char* other, const char* refused, const char* unknown) {
      if (plain) return std::string(Chance(50) ? known : other);
      return Pick<std::string>({{known, 9}, {other, 8}, {refused, 1}, {unknown, 1}});
    };
    const auto value = [&](std::vector<std::pair<int, int>> values) {
      if (plain) values.erase(std::remove_if(values.begin(), values.end(), [](auto& v) { return v.first == 13; }),
                              values.end());
      return Pick<int>(values);
    };
    if (m == kOrder) {
      if (c == kIPV) {
        r.code = code("P1", "P2", "P9", "PX");
        r.quantity = plain ? 1 + static_cast<int>(Below(2)) : Pick<int>({{1, 9}, {2, 9}, {3, 2}});
        r.value = value({{10, 9}, {25, 9}, {13, 1}});
      } else {
        r.code = code("S1", "S2", "S9", "SX");
        r.value = value({{10, 1}, {25, 1}});
      }
      return r;
    }
    switch (c) {
      case kSCR:
        r.code = code("S1", "S2", "S9", "SX");
        r.value = value({{10, 6}, {25, 6}, {40, 6}, {13, 1}});
        break;
      case kICR:
        r.code = code("P1", "P2", "P9", "PX");
        r.quantity = 1 + static_cast<int>(Below(2));
        r.value = value({{5, 1}, {10, 1}});
        break;
      default: {
        const int lacking = Total(state_[m]) - Instalments(state_[m]);
        r.value = lacking > 0 && Chance(60) ? lacking : Pick<int>({{5, 1}, {10, 1}, {25, 1}});
        if (c == kVDR)
          r.text = plain ? "T1" : Pick<std::string>({{"T1", 8}, {"T2", 8}, {"Recusar", 1}, {"Fixo", 1}, {"Trava", 1}});
        else
          r.text = plain ? "C1" : Pick<std::string>({{"C1", 8}, {"C2", 8}, {"Recusar", 1}});
      }
    }
    return r;
  }

  Fields RandomFields(int m) {
    if (m == kOrder)
      return {Pick<std::string>({{"000001", 8}, {"000008", 1}, {"000009", 1}}), Chance(50) ? "D1" : "D2", 0};
    return {"000001", Pick<std::string>({{"D1", 4}, {"D2", 4}, {"Recusar", 1}, {"NaoExcluir", 1}}), 0};
  }

  // ---- sums of a receivable in progress (no tax is withheld)

  static int Total(const MasterState& s) {
    int total = 0;
    for (const Row& r : s.children[kSCR].rows) total += r.value;
    for (const Row& r : s.children[kICR].rows) total += r.quantity * r.value;
    return total;
  }

  static int Instalments(const MasterState& s) {
    int total = 0;
    for (int c : {kVDR, kVHR})
      for (const Row& r : s.children[c].rows) total += r.value;
    return total;
  }

  // ---- answers

  // What Call answered: "done", its result, "unposted <table>" or "pending <table>" for the refusals
  // that name a child's unposted row or pending changes, "refused" for the database's rules, else
  // "raised" and the message's text for the user.
  std::string Answer(const std::function<std::string()>& call) {
    message_.clear();
    try {
      return call();
    } catch (const daruz::Exception& e) {
      message_ = U8(e.Message());
      std::replace(message_.begin(), message_.end(), '\r', ' ');
      std::replace(message_.begin(), message_.end(), '\n', ' ');
      const std::string m = U8(e.Message());
      if (m.find("Recusado pela regra do banco") != std::string::npos) return "refused";
      const std::string user = m.substr(0, m.find_first_of("|\r"));
      for (const MasterKind& master : kMasters) {
        for (const ChildKind& c : master.children) {
          if (user == "Há uma linha de " + c.description + " não gravada: grave-a (Post) ou cancele-a (Cancel) antes.")
            return "unposted " + c.table;
          if (user == "As linhas de " + c.description + " são gravadas pelo Post de " + master.description +
                          ": grave-o ou cancele-o antes.")
            return "pending " + c.table;
        }
      }
      return "raised " + user;
    }
  }

  std::string Do(const std::function<void()>& call) {
    return Answer([&] {
      call();
      return std::string("done");
    });
  }

  std::string Ask(const std::function<bool()>& call) { return Answer([&] { return Found(call()); }); }

  // Notes the step and its answer, and raises a disagreement when the answer is none of Expected.
  void Expect(const std::string& what, const std::string& answer, const std::set<std::string>& expected) {
    std::string line = std::to_string(log_.size() + 1) + " " + what + " -> " + answer;
    if (!message_.empty() && answer != "done") line += " (" + message_ + ")";
    log_.push_back(line);
    if (expected.count(answer) == 0) {
      std::string wanted;
      for (const std::string& e : expected) wanted += (wanted.empty() ? "" : " | ") + e;
      throw Disagreement("step " + std::to_string(log_.size()) + ": " + what + " answered " + answer +
                         ", the model expects " + wanted);
    }
  }

  void Require(bool holds, const std::string& what) {
    if (holds) return;
    log_.push_back("   " + what);
    throw Disagreement("after step " + std::to_string(log_.size()) + ": " + what);
  }

  std::string Name(int m, int c = -1) const {
    return kMasters[m].name + (c < 0 ? "" : " " + kMasters[m].children[c].table);
  }

  // ---- the model's reads

  const Record* Stored(int m, const std::string& code) const {
    const auto found = db_.records[m].find(code);
    return found == db_.records[m].end() ? nullptr : &found->second;
  }

  Rows StoredRows(int m, int c, const std::string& code) const {
    const Record* r = Stored(m, code);
    return r == nullptr ? Rows() : r->rows[c];
  }

  // The children's model over the stored record Code (none for ""), nothing pending.
  void Follow(int m, const std::string& code) {
    MasterState& s = state_[m];
    s.code = code;
    for (std::size_t c = 0; c < s.children.size(); ++c) {
      s.children[c] = ChildState();
      s.children[c].rows = StoredRows(m, static_cast<int>(c), code);
    }
  }

  bool AnyEditing(int m) const {
    for (const ChildState& c : state_[m].children)
      if (c.editing) return true;
    return false;
  }

  std::set<std::string> Unposted(int m) const {
    std::set<std::string> e;
    for (std::size_t c = 0; c < state_[m].children.size(); ++c)
      if (state_[m].children[c].editing) e.insert("unposted " + kMasters[m].children[c].table);
    return e;
  }

  void Audit(const std::string& module, const std::string& key, const std::string& operation) {
    ++db_.audit[module + "|" + key + "|" + operation];
  }

  // After a change of a child's rows: pending, or maybe so where they equal the stored ones.
  void Changed(int m, int c) {
    ChildState& s = state_[m].children[c];
    s.pending = Sorted(s.rows) == Sorted(StoredRows(m, c, state_[m].code)) ? Pending::Maybe : Pending::Yes;
  }

  // The master's code as the module shows it: a record's, once it has one, stays.
  void ReadCode(int m) {
    MasterState& s = state_[m];
    const std::string code = kept_[m].code();
    if (!s.code.empty()) Require(code == s.code, Name(m) + " shows code '" + code + "' for '" + s.code + "'");
    if (s.state == State::Insert && s.code.empty())
      Require(Stored(m, code) == nullptr, Name(m) + " gives its new record the stored code " + code);
    s.code = code;
  }

  // The child's current row as the module shows it, which must be one the model holds.
  void ReadCurrent(int m, int c) {
    ChildState& s = state_[m].children[c];
    ChildModule& k = kept_[m].children[c];
    s.current.reset();
    if (s.rows.empty()) {
      Require(k.eof(), Name(m, c) + " holds no row and is not at its end");
      return;
    }
    const Row shown = k.get();
    const bool held = std::find(s.rows.begin(), s.rows.end(), shown) != s.rows.end();
    Require(held, Name(m, c) + " shows " + Show(shown) + ", not among " + Show(s.rows));
    s.current = shown.seq;
  }

  // The rows a child module lists, walked from the first.
  static Rows Listed(ChildModule& k) {
    Rows rows;
    for (k.first(); !k.eof(); k.next()) rows.push_back(k.get());
    return Sorted(rows);
  }

  // What the kept master shows: its current record's code and columns, and its children's rows.
  void CheckShown(int m) {
    MasterState& s = state_[m];
    ReadCode(m);
    const Fields shown = kept_[m].get();
    const Fields wanted = s.state == State::Browse && !s.code.empty() ? Stored(m, s.code)->fields : s.fields;
    if (s.state != State::Browse || !s.code.empty())
      Require(shown.customer == wanted.customer && shown.document == wanted.document,
              Name(m) + " shows customer " + shown.customer + ", document " + shown.document);
    for (std::size_t c = 0; c < s.children.size(); ++c) {
      if (s.children[c].editing) continue;
      const Rows listed = Listed(kept_[m].children[c]);
      Require(listed == Sorted(s.children[c].rows), Name(m, static_cast<int>(c)) + " lists " + Show(listed) +
                                                        ", the model " + Show(s.children[c].rows));
      ReadCurrent(m, static_cast<int>(c));
    }
  }

  // What the database holds for the record Code, read through the kept read module.
  void CheckStored(int m, const std::string& code) {
    MasterModule& r = read_[m];
    const Record* stored = Stored(m, code);
    const bool found = r.find(Text(code));
    Require(found == (stored != nullptr),
            Name(m) + " " + code + (found ? " is stored, the model holds none" : " is not stored"));
    if (!found) return;
    const Fields f = r.get();
    Require(f.customer == stored->fields.customer && f.document == stored->fields.document &&
                f.value == stored->fields.value,
            Name(m) + " " + code + " is stored with customer " + f.customer + ", document " + f.document +
                ", value " + std::to_string(f.value));
    for (std::size_t c = 0; c < r.children.size(); ++c) {
      const Rows rows = Listed(r.children[c]);
      Require(rows == Sorted(stored->rows[c]), Name(m, static_cast<int>(c)) + " of " + code + " stored " +
                                                   Show(rows) + ", the model " + Show(stored->rows[c]));
    }
  }

  void Touched(int m, const std::string& code) {
    if (transaction_) touched_.insert({m, code});
  }

  // ---- the steps

  void Step() {
    std::vector<Op> ops;
    for (int m : {kOrder, kReceivable}) {
      MasterOps(m, ops);
      for (std::size_t c = 0; c < kMasters[m].children.size(); ++c) ChildOps(m, static_cast<int>(c), ops);
    }
    HostOps(ops);
    double total = 0;
    for (const Op& op : ops) total += op.weight;
    double r = total * static_cast<double>(rng_()) / 4294967296.0;
    for (const Op& op : ops) {
      if (r < op.weight) return op.run();
      r -= op.weight;
    }
    ops.back().run();
  }

  void MasterOps(int m, std::vector<Op>& ops) {
    const MasterState& s = state_[m];
    const bool editing = s.state != State::Browse;
    ops.push_back({editing ? 0.3 : 5, [this, m] { MasterAppend(m); }});
    if (!editing) {
      if (!s.code.empty()) {
        ops.push_back({4, [this, m] { MasterEdit(m); }});
        ops.push_back({1.2, [this, m] { MasterDelete(m); }});
      }
      if (!db_.records[m].empty()) ops.push_back({2.5, [this, m] { MasterFind(m, true); }});
      ops.push_back({0.5, [this, m] { MasterFind(m, false); }});
      ops.push_back({0.4, [this, m] { MasterOpen(m); }});
      return;
    }
    ops.push_back({AnyEditing(m) ? 1.5 : 5, [this, m] { MasterPost(m); }});
    ops.push_back({0.7, [this, m] { MasterCancel(m); }});
    ops.push_back({0.6, [this, m] { MasterSet(m); }});
    if (s.state == State::Edit && Unchanged(m)) ops.push_back({0.5, [this, m] { MasterDelete(m); }});
  }

  void ChildOps(int m, int c, std::vector<Op>& ops) {
    const MasterState& s = state_[m];
    if (!s.opened) return;
    const ChildState& cs = s.children[c];
    const bool writing = s.state != State::Browse;
    if (writing) {
      ops.push_back({cs.editing ? 0.4 : 3, [this, m, c] { ChildAppend(m, c); }});
      if (cs.current || cs.editing) ops.push_back({cs.editing ? 0.3 : 1.5, [this, m, c] { ChildEdit(m, c); }});
      if (cs.current && !cs.editing) ops.push_back({0.8, [this, m, c] { ChildDelete(m, c); }});
      if (!cs.editing) ops.push_back({0.04, [this, m, c] { ChildBulk(m, c); }});
    }
    if (cs.editing) {
      ops.push_back({8, [this, m, c] { ChildPost(m, c); }});
      ops.push_back({0.8, [this, m, c] { ChildSet(m, c); }});
      ops.push_back({0.5, [this, m, c] { ChildCancel(m, c); }});
    }
    ops.push_back({0.6, [this, m, c] { ChildMove(m, c); }});
    ops.push_back({0.3, [this, m, c] { ChildList(m, c); }});
    ops.push_back({0.6, [this, m, c] { ChildFind(m, c); }});
    ops.push_back({0.3, [this, m, c] { ChildOpen(m, c); }});
    if (kMasters[m].children[c].apply) ops.push_back({0.3, [this, m, c] { ChildApply(m, c); }});
  }

  void HostOps(std::vector<Op>& ops) {
    const bool quiet = state_[kOrder].state == State::Browse && state_[kReceivable].state == State::Browse;
    if (!transaction_ && quiet) ops.push_back({0.8, [this] { Start(); }});
    if (transaction_ && quiet) ops.push_back({1.2, [this] { Commit(); }});
    if (transaction_) ops.push_back({0.4, [this] { Rollback(); }});
  }

  // ---- the master's steps

  // The record in progress has the stored record's own columns.
  bool Unchanged(int m) const {
    const Record* r = Stored(m, state_[m].code);
    return r != nullptr && r->fields.customer == state_[m].fields.customer &&
           r->fields.document == state_[m].fields.document;
  }

  void MasterAppend(int m) {
    MasterState& s = state_[m];
    const Fields f = RandomFields(m);
    const std::string before = s.state == State::Insert ? s.before : s.code;
    s.opened = true;
    Expect(Name(m) + " Append " + f.customer + " " + f.document, Do([&] {
             kept_[m].append();
             kept_[m].set(f, true);
           }),
           {"done"});
    s.state = State::Insert;
    s.fields = f;
    s.before = before;
    Follow(m, "");
    ReadCode(m);
  }

  void MasterEdit(int m) {
    MasterState& s = state_[m];
    Expect(Name(m) + " Edit " + s.code, Do(kept_[m].edit), {"done"});
    s.state = State::Edit;
    s.fields = Stored(m, s.code)->fields;
    if (Chance(40)) MasterSet(m);
  }

  // A change of the record's own columns; an edit keeps an order's customer 000008 and a
  // receivable's "NaoExcluir", and sets neither.
  void MasterSet(int m) {
    MasterState& s = state_[m];
    Fields f = s.state == State::Insert ? RandomFields(m) : s.fields;
    if (s.state == State::Edit) {
      if (m == kOrder && f.customer != "000008") f.customer = Chance(80) ? "000001" : "000009";
      if (m == kOrder) f.document = Chance(50) ? "D1" : "D2";
      if (m == kReceivable && f.document != "NaoExcluir")
        f.document = Pick<std::string>({{"D1", 4}, {"D2", 4}, {"Recusar", 1}});
    }
    Expect(Name(m) + " set " + f.customer + " " + f.document, Do([&] { kept_[m].set(f, false); }), {"done"});
    s.fields.customer = f.customer;
    s.fields.document = f.document;
  }

  // What the master's Post must answer.
  std::set<std::string> PostExpected(int m) const {
    std::set<std::string> expected = Unposted(m);
    if (!expected.empty()) return expected;
    const MasterState& s = state_[m];
    bool database = false;
    // The stored rows whose deletion is pending in child C.
    const auto deleted = [&](int c) {
      Rows rows;
      for (const Row& r : StoredRows(m, c, s.code))
        if (s.children[c].deleted.count(r.seq)) rows.push_back(r);
      return rows;
    };
    if (m == kOrder) {
      for (const Row& r : s.children[kIPV].rows) {
        if (r.code == "PX") expected.insert("raised Item PX não cadastrado.");
        database = database || r.value == 13;
      }
      for (const Row& r : s.children[1].rows)
        if (r.code == "SX") expected.insert("raised Serviço SX não cadastrado.");
      for (const Row& r : deleted(kIPV)) database = database || r.quantity == 3;
      database = database || s.fields.customer == "000009";
    } else {
      for (const Row& r : s.children[kSCR].rows) {
        if (r.code == "SX") expected.insert("raised Serviço SX não cadastrado.");
        database = database || r.value == 13;
      }
      for (const Row& r : s.children[kICR].rows)
        if (r.code == "PX") expected.insert("raised Item PX não cadastrado.");
      if (Total(s) != Instalments(s))
        expected.insert("raised Soma dos serviços/itens difere da soma dos vencimentos (descontado os impostos).");
      if (Total(s) <= 0) expected.insert("raised Valor dos serviços/itens do Contas a Receber está zerado.");
      for (const Row& r : deleted(kVDR)) database = database || r.text == "Trava";
      database = database || s.fields.document == "Recusar";
    }
    if (database) expected.insert("refused");
    if (expected.empty()) expected.insert("done");
    return expected;
  }

  void MasterPost(int m) {
    MasterState& s = state_[m];
    const std::set<std::string> expected = PostExpected(m);
    const std::string answer = Do(kept_[m].post);
    Expect(Name(m) + " Post " + (s.state == State::Insert ? "new" : s.code), answer, expected);
    if (answer != "done") {
      // Nothing changed: the record and its rows wait to be posted again.
      ReadCode(m);
      return;
    }
    const bool inserting = s.state == State::Insert;
    const std::string code = kept_[m].code();
    if (inserting)
      Require(!code.empty() && Stored(m, code) == nullptr, Name(m) + " stored its new record as '" + code + "'");
    else
      Require(code == s.code, Name(m) + " stored " + s.code + " as " + code);
    Record record{s.fields, {}};
    if (m == kReceivable) record.fields.value = Total(s);
    for (const ChildState& c : s.children) record.rows.push_back(Sorted(c.rows));
    db_.records[m][code] = record;
    Audit(kMasters[m].table, code, inserting ? "I" : "A");
    s.state = State::Browse;
    Follow(m, code);
    Touched(m, code);
    CheckStored(m, code);
    CheckShown(m);
  }

  void MasterCancel(int m) {
    MasterState& s = state_[m];
    Expect(Name(m) + " Cancel", Do(kept_[m].cancel), {"done"});
    const std::string current = s.state == State::Insert ? s.before : s.code;
    s.state = State::Browse;
    Follow(m, current);
    CheckShown(m);
  }

  void MasterDelete(int m) {
    MasterState& s = state_[m];
    std::set<std::string> expected = Unposted(m);
    if (expected.empty()) {
      const Record& r = *Stored(m, s.code);
      bool refused = m == kOrder ? r.fields.customer == "000008" : r.fields.document == "NaoExcluir";
      for (const Row& row : r.rows[m == kOrder ? kIPV : kVDR])
        refused = refused || (m == kOrder ? row.quantity == 3 : row.text == "Trava");
      expected.insert(refused ? "refused" : "done");
    }
    const std::string code = s.code;
    const std::string answer = Do(kept_[m].erase);
    Expect(Name(m) + " Delete " + code + (s.state == State::Edit ? " in its edit" : ""), answer, expected);
    if (answer != "done") {
      // The record is current again, its pending rows kept; a Delete from its edit ended the
      // edit (its own columns were unchanged), so a Post needs an Edit first.
      if (s.state == State::Edit && Unposted(m).empty()) s.state = State::Browse;
      for (ChildState& c : s.children) c.current.reset();
      ReadCode(m);
      if (s.state == State::Browse) CheckShown(m);
      return;
    }
    db_.records[m].erase(code);
    Audit(kMasters[m].table, code, "E");
    Touched(m, code);
    s.state = State::Browse;
    const std::string current = kept_[m].code();
    Require(current.empty() || Stored(m, current) != nullptr, Name(m) + " shows " + current + " after the deletion");
    Follow(m, current);
    CheckStored(m, code);
    CheckShown(m);
  }

  void MasterFind(int m, bool stored) {
    std::string code = "X0000000001";
    if (stored) {
      auto it = db_.records[m].begin();
      std::advance(it, static_cast<long>(Below(db_.records[m].size())));
      code = it->first;
    }
    state_[m].opened = true;
    Expect(Name(m) + " Find " + code, Ask([&] { return kept_[m].find(Text(code)); }), {Found(stored)});
    Follow(m, stored ? code : "");
    CheckShown(m);
  }

  void MasterOpen(int m) {
    state_[m].opened = true;
    Expect(Name(m) + " Open", Do(kept_[m].open), {"done"});
    Follow(m, "");
    CheckShown(m);
  }

  // ---- a child's steps

  void ChildAppend(int m, int c) {
    ChildState& s = state_[m].children[c];
    const Row row = RandomRow(m, c, false);
    const std::string answer = Do([&] {
      kept_[m].children[c].append();
      kept_[m].children[c].set(row);
    });
    Expect(Name(m, c) + " Append " + Show(row), answer,
           {s.editing ? "unposted " + kMasters[m].children[c].table : "done"});
    if (answer != "done") return;
    s.editing = row;
    s.inserting = true;
    s.current.reset();
    ReadCode(m);
  }

  void ChildSet(int m, int c) {
    ChildState& s = state_[m].children[c];
    Row row = RandomRow(m, c, false);
    row.seq = s.editing->seq;
    Expect(Name(m, c) + " set " + Show(row), Do([&] { kept_[m].children[c].set(row); }), {"done"});
    s.editing = row;
  }

  void ChildEdit(int m, int c) {
    ChildState& s = state_[m].children[c];
    if (s.editing) {
      Expect(Name(m, c) + " Edit", Do(kept_[m].children[c].edit), {"unposted " + kMasters[m].children[c].table});
      return;
    }
    const auto old = std::find_if(s.rows.begin(), s.rows.end(), [&](const Row& r) { return r.seq == *s.current; });
    Row row = RandomRow(m, c, false);
    for (int i = 0; i < 20 && row.SameValues(*old); ++i) row = RandomRow(m, c, false);
    if (row.SameValues(*old)) row.value = old->value == 10 ? 25 : 10;
    row.seq = old->seq;
    Expect(Name(m, c) + " Edit " + Show(*old) + " to " + Show(row), Do([&] {
             kept_[m].children[c].edit();
             kept_[m].children[c].set(row);
           }),
           {"done"});
    s.editing = row;
    s.inserting = false;
  }

  // The child's Post of its row: refused at its audit row when the row carries a marker.
  void ChildPost(int m, int c) {
    ChildState& s = state_[m].children[c];
    const ChildKind& kind = kMasters[m].children[c];
    Row row = *s.editing;
    const bool refused = row.code == "P9" || row.code == "S9" || row.text == "Recusar";
    const std::string answer = Do(kept_[m].children[c].post);
    Expect(Name(m, c) + " Post " + Show(row), answer, {refused ? "refused" : "done"});
    if (answer != "done") return;
    const Row shown = kept_[m].children[c].get();
    if (s.inserting) {
      row.seq = shown.seq;
      const bool fresh = std::none_of(s.rows.begin(), s.rows.end(), [&](const Row& r) { return r.seq == row.seq; });
      Require(row.seq > 0 && fresh && s.deleted.count(row.seq) == 0,
              Name(m, c) + " numbered its new row " + std::to_string(row.seq) + " beside " + Show(s.rows));
      s.rows.push_back(row);
    } else {
      *std::find_if(s.rows.begin(), s.rows.end(), [&](const Row& r) { return r.seq == row.seq; }) = row;
    }
    Require(shown == row, Name(m, c) + " shows " + Show(shown) + " after posting " + Show(row));
    ReadCode(m);
    Audit(kind.table, state_[m].code, s.inserting ? "I" : "A");
    s.editing.reset();
    s.current = row.seq;
    Changed(m, c);
  }

  void ChildCancel(int m, int c) {
    ChildState& s = state_[m].children[c];
    Expect(Name(m, c) + " Cancel", Do(kept_[m].children[c].cancel), {"done"});
    if (s.inserting)
      s.current.reset();
    else
      s.current = s.editing->seq;
    s.editing.reset();
  }

  // The child's Delete of its current row: refused at its audit row for an instalment titled
  // "Fixo", the row then current again.
  void ChildDelete(int m, int c) {
    ChildState& s = state_[m].children[c];
    const auto it = std::find_if(s.rows.begin(), s.rows.end(), [&](const Row& r) { return r.seq == *s.current; });
    const Row row = *it;
    const bool refused = m == kReceivable && c == kVDR && row.text == "Fixo";
    const std::string answer = Do(kept_[m].children[c].erase);
    Expect(Name(m, c) + " Delete " + Show(row), answer, {refused ? "refused" : "done"});
    if (answer != "done") {
      const Row shown = kept_[m].children[c].get();
      Require(shown == row, Name(m, c) + " shows " + Show(shown) + " after its refused deletion");
      return;
    }
    s.rows.erase(it);
    const Rows stored = StoredRows(m, c, state_[m].code);
    if (std::find(stored.begin(), stored.end(), row) != stored.end()) s.deleted.insert(row.seq);
    Audit(kMasters[m].children[c].table, state_[m].code, "E");
    s.current.reset();
    Changed(m, c);
  }

  // A run of plain rows appended and posted: records of many rows.
  void ChildBulk(int m, int c) {
    const int n = 5 + static_cast<int>(Below(36));
    log_.push_back("   " + Name(m, c) + " " + std::to_string(n) + " rows:");
    for (int i = 0; i < n; ++i) {
      ChildState& s = state_[m].children[c];
      const Row row = RandomRow(m, c, true);
      Expect(Name(m, c) + " Append " + Show(row), Do([&] {
               kept_[m].children[c].append();
               kept_[m].children[c].set(row);
             }),
             {"done"});
      s.editing = row;
      s.inserting = true;
      ReadCode(m);
      ChildPost(m, c);
    }
  }

  void ChildMove(int m, int c) {
    ChildState& s = state_[m].children[c];
    ChildModule& k = kept_[m].children[c];
    const std::vector<std::pair<const char*, std::function<void()>>> moves = {
        {"First", k.first}, {"Last", k.last}, {"Next", k.next}, {"Prior", k.prior}};
    const auto& [name, move] = moves[Below(moves.size())];
    const std::string answer = Do(move);
    Expect(Name(m, c) + " " + name, answer, {s.editing ? "unposted " + kMasters[m].children[c].table : "done"});
    if (answer == "done") ReadCurrent(m, c);
  }

  void ChildList(int m, int c) {
    ChildState& s = state_[m].children[c];
    if (s.editing) {
      Expect(Name(m, c) + " First", Do(kept_[m].children[c].first), {"unposted " + kMasters[m].children[c].table});
      return;
    }
    const Rows listed = Listed(kept_[m].children[c]);
    Expect(Name(m, c) + " list", Show(listed), {Show(s.rows)});
    ReadCurrent(m, c);
  }

  // The child's Find of one of its rows, of a number it does not hold (a deleted row's, when there
  // is one), or of another stored record's row: that one the master reads, refused while it
  // edits a record.
  void ChildFind(int m, int c) {
    ChildState& s = state_[m].children[c];
    const std::string unposted = "unposted " + kMasters[m].children[c].table;
    std::string code = state_[m].code;
    int seq = 9999;
    std::optional<Row> row;
    const int way = static_cast<int>(Below(3));
    if (way == 0 && !s.rows.empty()) {
      row = s.rows[Below(s.rows.size())];
      seq = row->seq;
    } else if (way == 1) {
      if (!s.deleted.empty()) seq = *s.deleted.begin();
    } else {
      for (const auto& [other, record] : db_.records[m]) {
        if (other == state_[m].code || record.rows[c].empty()) continue;
        code = other;
        seq = record.rows[c].front().seq;
        if (Chance(30)) break;
      }
    }
    const bool other = code != state_[m].code;
    std::string expected = s.editing ? unposted : Found(row.has_value());
    if (!s.editing && other)
      expected = state_[m].state != State::Browse ? "pending " + kMasters[m].children[c].table : Found(true);
    const std::string answer = Ask([&] { return kept_[m].children[c].find(Text(code), seq); });
    Expect(Name(m, c) + " Find " + code + " " + std::to_string(seq), answer, {expected});
    if (answer != Found(true) && answer != Found(false)) return;
    if (other) {
      Follow(m, code);
      for (const Row& r : s.rows)
        if (r.seq == seq) row = r;
    }
    s.current.reset();
    if (row) {
      const Row shown = kept_[m].children[c].get();
      Require(shown == *row, Name(m, c) + " found " + Show(shown) + " for " + Show(*row));
      s.current = row->seq;
    }
  }

  void ChildOpen(int m, int c) {
    ChildState& s = state_[m].children[c];
    const std::string answer = Ask(kept_[m].children[c].open);
    Expect(Name(m, c) + " Open", answer,
           {s.editing ? "unposted " + kMasters[m].children[c].table : Found(!s.rows.empty())});
    if (!s.editing) ReadCurrent(m, c);
  }

  void ChildApply(int m, int c) {
    ChildState& s = state_[m].children[c];
    const std::string table = kMasters[m].children[c].table;
    std::set<std::string> expected = {"done"};
    if (s.editing)
      expected = {"unposted " + table};
    else if (s.pending == Pending::Yes)
      expected = {"pending " + table};
    else if (s.pending == Pending::Maybe)
      expected.insert("pending " + table);
    const std::string answer = Do(kept_[m].children[c].apply);
    Expect(Name(m, c) + " ApplyUpdates", answer, expected);
    if (answer == "done") s.pending = Pending::No;
  }

  // ---- the host's transaction

  void Start() {
    Expect("StartTransaction", Do([&] { facade_.StartTransaction(); }), {"done"});
    transaction_ = true;
    snapshot_ = db_;
    touched_.clear();
  }

  void Commit() {
    Expect("Commit", Do([&] { facade_.Commit(); }), {"done"});
    transaction_ = false;
    for (const auto& [m, code] : touched_) CheckStored(m, code);
  }

  // Takes back the transaction's saves: each kept master shows a stored record or none, as stored.
  void Rollback() {
    Expect("Rollback", Do([&] { facade_.Rollback(); }), {"done"});
    transaction_ = false;
    db_ = snapshot_;
    for (int m : {kOrder, kReceivable}) {
      MasterState& s = state_[m];
      s.state = State::Browse;
      const std::string current = kept_[m].code();
      Require(current.empty() || Stored(m, current) != nullptr,
              Name(m) + " shows " + current + ", which the rollback took back");
      s.code = current;
      Follow(m, current);
      if (s.opened) CheckShown(m);
    }
    for (const auto& [m, code] : touched_) CheckStored(m, code);
  }

  daruz::IFinanceiro& facade_;
  std::mt19937 rng_;
  std::array<MasterModule, 2> kept_, read_;
  std::array<MasterState, 2> state_;
  Database db_, snapshot_;
  bool transaction_ = false;
  std::set<std::pair<int, std::string>> touched_;
  std::vector<std::string> log_;
  std::string message_;
};

// The "#" lines of isql-fb's answer to Sql on the database at Path, trimmed and sorted; the whole
// output when there is none.
std::vector<std::string> IsqlLines(const std::string& path, const std::string& sql) {
  int status = 0;
  const std::string out =
      RunCommand("isql-fb -q -ch UTF8 -user SYSDBA '" + path + "' 2>&1 <<'EOF'\n" + sql + "EOF\n", status);
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const std::size_t mark = line.find_first_not_of(' ');
    if (mark == std::string::npos || line[mark] != '#') continue;
    line = line.substr(mark);
    lines.push_back(line.substr(0, line.find_last_not_of(" \r") + 1));
  }
  if (lines.empty()) lines.push_back(out);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The lines of A not in B, one per line.
std::string Missing(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> missing;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(missing));
  std::string text;
  for (const std::string& line : missing) text += "  " + line + "\n";
  return text;
}

// Seeds and steps: the fixed ones, and those DARUZ_RANDOM_SEEDS ("11,12,...") and
// DARUZ_RANDOM_STEPS add for a longer run by hand.
std::vector<std::uint32_t> Seeds() {
  std::vector<std::uint32_t> seeds = {1, 2, 3, 4};
  if (const char* extra = std::getenv("DARUZ_RANDOM_SEEDS")) {
    std::istringstream in(extra);
    for (std::string seed; std::getline(in, seed, ',');)
      if (!seed.empty()) seeds.push_back(static_cast<std::uint32_t>(std::stoul(seed)));
  }
  return seeds;
}

int Steps() {
  const char* steps = std::getenv("DARUZ_RANDOM_STEPS");
  return steps != nullptr ? std::atoi(steps) : 1500;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class RandomSequenceHost : public LoadedLibraryTest {};

TEST_F(RandomSequenceHost, KeptModulesStoreAndShowWhatTheModelSays) {
  for (const std::uint32_t seed : Seeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    EmbeddedDatabase database(SchemaScripts() + kRows);
    database.DisableForcedWrites();
    IPtr<daruz::IFinanceiro> facade = OpenFacade(database.Path());
    Sequence sequence(*facade, seed);
    bool agreed = true;
    try {
      sequence.Run(Steps());
    } catch (const Disagreement& e) {
      agreed = false;
      ADD_FAILURE() << e.what() << "\nThe sequence (seed " << seed << "):\n" << Joined(sequence.Log());
    } catch (const daruz::Exception& e) {
      agreed = false;
      ADD_FAILURE() << "raised " << e.what() << "\nThe sequence (seed " << seed << "):\n" << Joined(sequence.Log());
    }
    facade->Close();
    database.Detach();
    if (!agreed) continue;
    const std::vector<std::string> stored = IsqlLines(database.Path(), Sequence::Dump());
    const std::vector<std::string> expected = sequence.Expected();
    EXPECT_EQ(stored, expected) << "stored, not in the model:\n"
                                << Missing(stored, expected) << "in the model, not stored:\n"
                                << Missing(expected, stored) << "The sequence (seed " << seed << "):\n"
                                << Joined(sequence.Log());
  }
}

}  // namespace
