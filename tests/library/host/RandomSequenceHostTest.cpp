// Random sequences (RandomSequence.h) on kept sales-order and receivable modules: their own Find,
// Append, Edit, Post, Cancel, Delete and Open, their child modules' (an order's items and
// services; a receivable's services with their commissions, items, plain, cheque and card
// instalments and apportionments) Append, Edit, Post, Cancel, Delete, moves, Find, Open and
// ApplyUpdates entries, and the host's StartTransaction, Commit and Rollback.
//
// What the model predicts:
// - a child row's Post is refused by the database when its audit row carries a marker (product
//   P9, service S9, an instalment titled or a cheque numbered "Recusar"); a plain instalment
//   titled "Fixo" refuses its own deletion at its audit row, and an instalment of 40 its
//   CancelarVencimento; nothing changes then;
// - a master's Post and Delete, and a child's moves, Append, Edit, Find, Open and ApplyUpdates,
//   are refused while a row of that child (of any child, for the master) is unposted;
// - an ApplyUpdates entry is refused while a change of its child is pending and does nothing
//   otherwise; where rows were changed and changed back (the rows equal the stored ones, some
//   change noted) either answer is taken;
// - a master's Post is refused by the library's own rules for an unknown product (PX) or service
//   (SX), and on a receivable for services and items that do not add up to its instalments or add
//   up to 0 (no tax is withheld: no customer, service or modality here withholds one), for
//   apportionments that do not add up to its total, and for a receivable without apportionments
//   whose revenue an earlier save with apportionments cleared; by the database for an order of
//   customer 000009, a receivable documented "Recusar", a new or changed item, receivable service,
//   card instalment or apportionment worth 13, the deletion of an order's stored item of quantity
//   3 or of a receivable's stored instalment titled "Trava". Where several of these apply, any of
//   them may be the one named (the record is not stored either way);
// - a master's Delete is refused by the database for an order of customer 000008, a receivable
//   documented "NaoExcluir", or one holding a stored row whose deletion is refused;
// - a refused Post or Delete changes nothing; a Post stores the record whole with its audit row,
//   the rows its children hold, and no code another stored record holds (a receivable's total the
//   sum of its services and items, its revenue cleared when apportionments hold it); Cancel leaves
//   the module on the record current before the record's Append (or its edit); Rollback takes back
//   the transaction's saves and child audit rows and leaves no unsaved record in a module.
// - the plain instalments' cancellation by statement marks every stored one; the entries that
//   write by statement are refused while a row is unposted or a change pending, and the modules
//   then list what is stored.
// Corners where the header is silent are kept away from: the master's Edit and Delete only from
// the browse state (its Delete also from an edit whose own columns are unchanged: the deletion's
// audit row carries them); transactions one level deep, a record in progress at StartTransaction
// left alone until the transaction ends; an order's customer 000008 and a receivable's
// "NaoExcluir" never set or changed by an edit.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "LoadedLibrary.h"
#include "RandomSequence.h"

namespace {

using daruz::IPtr;
using namespace random_host;

// Company 01 with establishment 01, customers 000001, 000008 and 000009 (none withholds a tax),
// revenue 3.02, result centres 01 to 03, modality 01, card administrators A1 and A2, seller 0001,
// services S1, S2 and S9 and products P1, P2 and P9; and the rules of the database the
// generator's markers meet.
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
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '02', 'Loja');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '03', 'Oficina');"
    "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Normal');"
    "insert into ADC (EMP_CODIGO, CODIGO, NOME) values ('01', 'A1', 'Bandeira 1');"
    "insert into ADC (EMP_CODIGO, CODIGO, NOME) values ('01', 'A2', 'Bandeira 2');"
    "insert into VRP (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Vendedor');"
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
    "create trigger VCR_RECUSA for VCR before insert or update as begin "
    "  if (new.VALOR = 13) then exception E_RECUSA; end^"
    "create trigger RRR_RECUSA for RRR before insert or update as begin "
    "  if (new.VALOR = 13) then exception E_RECUSA; end^"
    "create trigger AUD_CANCELA for AUD before insert as begin "
    "  if (new.MODULO starting with 'CANCEL' and new.DADOS containing 'VALOR=40,00') then exception E_RECUSA; end^"
    "create trigger VDR_TRAVA for VDR before delete as begin "
    "  if (old.TITULO = 'Trava') then exception E_RECUSA; end^"
    "set term ; ^";

constexpr int kOrder = 0, kReceivable = 1;
// An instalment's cancellation mark, as isql-fb reads it.
const char* const kCancelled = "iif(DTCANCEL is null, '', 'X')";
// The order's children by position, and the receivable's.
constexpr int kIPV = 0, kSPV = 1;
constexpr int kSCR = 0, kCSR = 1, kICR = 2, kVDR = 3, kVHR = 4, kVCR = 5, kRRR = 6;

int Number(const std::string& key) { return key.empty() ? 0 : std::stoi(key); }
std::string Key(int n) { return std::to_string(n); }

class OrdersAndReceivables : public Family {
 public:
  std::string Name() const override { return "orders and receivables"; }
  std::string Fixture() const override { return kRows; }

  const std::vector<MasterKind>& Kinds() const override {
    static const std::vector<MasterKind> kinds = {
        MasterKind{"order",
                   "PEV",
                   "Pedido de Venda",
                   {{"IPV", "Itens do Pedido de Venda", "PEV_CODIGO", "SEQUENCIAL", "PRO_CODIGO", "QTDE", "VALOR", "''",
                     true, true, true, false, true, "IPV"},
                    {"SPV", "Serviços do Pedido de Venda", "PEV_CODIGO", "SEQUENCIAL", "SER_CODIGO", "0", "VALOR", "''",
                     true, true, true, false, true, "SPV"}},
                   "CLI_CODIGO",
                   "DOCUMENTO",
                   "0",
                   "''",
                   "PEV"},
        MasterKind{"receivable",
                   "CRE",
                   "Contas a Receber",
                   {{"SCR", "Serviços do Contas a Receber", "CRE_CODIGO", "SEQUENCIAL", "SER_CODIGO", "0",
                     "VALORBRUTO", "''", true, true, true, true, true, "SCR"},
                    {"CSR", "Comissões do Serviços do Contas a Receber", "CRE_CODIGO",
                     "SCR_SEQUENCIAL || '/' || SEQUENCIAL", "VRP_CODIGO", "0", "PERCENTUAL", "''", true, true, true,
                     false, true, "", true},
                    {"ICR", "Itens do Contas a Receber", "CRE_CODIGO", "SEQUENCIAL", "PRO_CODIGO", "QUANTIDADE", "VALOR",
                     "''", true, true, true, true, true, "ICR"},
                    {"VDR", "Vencimentos Diversos do Contas a Receber", "CRE_CODIGO", "SEQUENCIAL", "''", "0", "VALOR",
                     "TITULO", true, true, true, false, true, "VDR", false, kCancelled},
                    {"VHR", "Vencimentos em Cheques do Contas a Receber", "CRE_CODIGO", "SEQUENCIAL", "''", "0",
                     "VALOR", "NUMERO", true, true, true, false, true, "VHR", false, kCancelled},
                    {"VCR", "Vencimentos do Cartão do Contas a Receber", "CRE_CODIGO", "SEQUENCIAL", "''", "0",
                     "VALOR", "ADC_CODIGO", true, true, true, false, true, "VCR", false, kCancelled},
                    {"RRR", "Rateio das Receitas do Contas a Receber", "CRE_CODIGO", "CRS_CODIGO", "CRS_CODIGO", "0",
                     "VALOR", "''", false, true, true, true, true, "", false, "", false}},
                   "CLI_CODIGO",
                   "DOCUMENTO",
                   "VALOR",
                   "CRD_CODIGO",
                   "CRE"}};
    return kinds;
  }

  MasterModule Module(daruz::IFinanceiro& f, int m) const override { return m == kOrder ? Order(f) : Receivable(f); }

  std::optional<Row> RandomRow(Random& random, const Model& model, int m, int c, bool plain,
                               const std::set<std::string>& reserved, const Row* editing) const override {
    Row r;
    const auto code = [&](const char* known, const char* other, const char* refused, const char* unknown) {
      if (plain) return std::string(random.Chance(50) ? known : other);
      return random.Pick<std::string>({{known, 9}, {other, 8}, {refused, 1}, {unknown, 1}});
    };
    const auto value = [&](std::vector<std::pair<int, int>> values) {
      if (plain) std::erase_if(values, [](const auto& v) { return v.first == 13; });
      return random.Pick<int>(values);
    };
    if (m == kOrder) {
      if (c == kIPV) {
        r.code = code("P1", "P2", "P9", "PX");
        r.quantity = plain ? 1 + static_cast<int>(random.Below(2)) : random.Pick<int>({{1, 9}, {2, 9}, {3, 2}});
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
        r.quantity = 1 + static_cast<int>(random.Below(2));
        r.value = value({{5, 1}, {10, 1}});
        break;
      case kRRR: {
        // Keyed by its result centre: an edit mostly keeps it.
        if (editing != nullptr && random.Chance(70)) {
          r.key = editing->key;
        } else {
          std::vector<std::string> free;
          for (const char* centre : {"01", "02", "03"})
            if (!reserved.count(centre)) free.push_back(centre);
          if (free.empty()) return std::nullopt;
          r.key = free[random.Below(free.size())];
        }
        r.code = r.key;
        const int lacking = Total(model, m) - Sum(model, m, {kRRR});
        r.value = lacking > 0 && random.Chance(60) ? lacking : value({{10, 1}, {25, 1}, {13, 1}});
        break;
      }
      case kCSR:
        r.code = "0001";
        r.value = static_cast<int>(1 + random.Below(9));
        break;
      default: {
        const int lacking = Total(model, m) - Sum(model, m, {kVDR, kVHR, kVCR});
        r.value = lacking > 0 && random.Chance(60) ? lacking
                                                   : value({{5, 3}, {10, 3}, {25, 3}, {40, 1}, {13, c == kVCR ? 1 : 0}});
        if (c == kVDR)
          r.text = plain ? "T1" : random.Pick<std::string>({{"T1", 8}, {"T2", 8}, {"Recusar", 1}, {"Fixo", 1}, {"Trava", 1}});
        else if (c == kVHR)
          r.text = plain ? "C1" : random.Pick<std::string>({{"C1", 8}, {"C2", 8}, {"Recusar", 1}});
        else
          r.text = random.Chance(50) ? "A1" : "A2";
      }
    }
    return r;
  }

  // A new record's fields; an edit keeps an order's customer 000008 and a receivable's
  // "NaoExcluir", and sets neither.
  Fields RandomFields(Random& random, const Model&, int m, const Fields* current) const override {
    if (current == nullptr) {
      if (m == kOrder)
        return {random.Pick<std::string>({{"000001", 8}, {"000008", 1}, {"000009", 1}}), random.Chance(50) ? "D1" : "D2",
                0, ""};
      return {"000001", random.Pick<std::string>({{"D1", 4}, {"D2", 4}, {"Recusar", 1}, {"NaoExcluir", 1}}), 0, "3.02"};
    }
    Fields f = *current;
    if (m == kOrder) {
      if (f.customer != "000008") f.customer = random.Chance(80) ? "000001" : "000009";
      f.document = random.Chance(50) ? "D1" : "D2";
    } else if (f.document != "NaoExcluir") {
      f.document = random.Pick<std::string>({{"D1", 4}, {"D2", 4}, {"Recusar", 1}});
    }
    return f;
  }

  bool ChildPostRefused(int m, int c, const Row& row) const override {
    if (m == kReceivable && (c == kCSR || c == kVCR || c == kRRR)) return false;
    return row.code == "P9" || row.code == "S9" || row.text == "Recusar";
  }

  bool ChildDeleteRefused(int m, int c, const Row& row) const override {
    return m == kReceivable && c == kVDR && row.text == "Fixo";
  }

  bool CancelRefused(int, int, const Row& row) const override { return row.value == 40; }

  std::set<std::string> PostExpected(const Model& model, int m) const override {
    std::set<std::string> expected;
    const MasterState& s = model.state[m];
    bool database = false;
    if (m == kOrder) {
      for (const Row& r : s.children[kIPV].rows) {
        if (r.code == "PX") expected.insert(Unregistered("Item", "PX"));
        database = database || r.value == 13;
      }
      for (const Row& r : s.children[kSPV].rows)
        if (r.code == "SX") expected.insert(Unregistered("Serviço", "SX"));
      for (const Row& r : model.DeletedRows(m, kIPV)) database = database || r.quantity == 3;
      database = database || s.fields.customer == "000009";
    } else {
      for (const Row& r : s.children[kSCR].rows) {
        if (r.code == "SX") expected.insert(Unregistered("Serviço", "SX"));
        database = database || r.value == 13;
      }
      for (const Row& r : s.children[kICR].rows)
        if (r.code == "PX") expected.insert(Unregistered("Item", "PX"));
      for (const int c : {kVCR, kRRR})
        for (const Row& r : s.children[c].rows) database = database || r.value == 13;
      const int total = Total(model, m);
      if (s.children[kRRR].rows.empty()) {
        if (s.fields.extra.empty()) expected.insert("raised Receita  não possui natureza de entrada.");
      } else if (total != Sum(model, m, {kRRR})) {
        expected.insert("raised Totalização dos valores das receitas não corresponde ao valor do documento.");
      }
      if (total != Sum(model, m, {kVDR, kVHR, kVCR}))
        expected.insert("raised Soma dos serviços/itens difere da soma dos vencimentos (descontado os impostos).");
      if (total <= 0) expected.insert("raised Valor dos serviços/itens do Contas a Receber está zerado.");
      for (const Row& r : model.DeletedRows(m, kVDR)) database = database || r.text == "Trava";
      database = database || s.fields.document == "Recusar";
    }
    if (database) expected.insert("refused");
    if (expected.empty()) expected.insert("done");
    return expected;
  }

  // The receivable's revenue goes at the start of a Post with apportionments, whatever refuses it
  // later.
  void Refused(Model& model, int m, const std::string&) const override {
    if (m == kReceivable && !model.state[m].children[kRRR].rows.empty()) model.state[m].fields.extra = "";
  }

  // The plain instalments' cancellation marks each stored one (none is settled).
  void Commanded(Record& r, int, const std::string& name, const Row&) const override {
    if (name == "CancelaVencimentosDiversosEmAberto")
      for (Row& row : r.rows[kVDR]) row.cancelled = true;
  }

  // A plain instalment's title, or a cheque's number, changed between the two plain ones.
  std::string OtherUserEdit(int m, int c, const std::string& code, Row& row) const override {
    if (m != kReceivable || (c != kVDR && c != kVHR)) return "";
    const char* const plain[2][2] = {{"T1", "T2"}, {"C1", "C2"}};
    const auto& texts = plain[c == kVDR ? 0 : 1];
    if (row.text != texts[0] && row.text != texts[1]) return "";
    row.text = row.text == texts[0] ? texts[1] : texts[0];
    return "update " + Kinds()[m].children[c].table + " set " + (c == kVDR ? "TITULO" : "NUMERO") + " = '" + row.text +
           "' where EMP_CODIGO = '01' and CRE_CODIGO = '" + code + "' and SEQUENCIAL = " + row.key + ";";
  }

  bool DeleteRefused(const Record& r, int m) const override {
    bool refused = m == kOrder ? r.fields.customer == "000008" : r.fields.document == "NaoExcluir";
    for (const Row& row : r.rows[m == kOrder ? kIPV : kVDR])
      refused = refused || (m == kOrder ? row.quantity == 3 : row.text == "Trava");
    return refused;
  }

  Fields Saved(const Model& model, int m) const override {
    Fields f = model.state[m].fields;
    if (m == kReceivable) {
      f.value = Total(model, m);
      if (!model.state[m].children[kRRR].rows.empty()) f.extra = "";
    }
    return f;
  }

  std::string TotalsSql() const override {
    return "select '#BAD|CRE|' || c.CODIGO from CRE c where c.EMP_CODIGO = '01' and ("
           "  c.VALOR <> coalesce((select sum(VALOR) from SCR where EMP_CODIGO = c.EMP_CODIGO and CRE_CODIGO = c.CODIGO), 0)"
           "   + coalesce((select sum(QUANTIDADE * VALOR) from ICR where EMP_CODIGO = c.EMP_CODIGO and CRE_CODIGO = c.CODIGO), 0)"
           "  or c.VALOR <> coalesce((select sum(VALOR) from VDR where EMP_CODIGO = c.EMP_CODIGO and CRE_CODIGO = c.CODIGO), 0)"
           "   + coalesce((select sum(VALOR) from VHR where EMP_CODIGO = c.EMP_CODIGO and CRE_CODIGO = c.CODIGO), 0)"
           "   + coalesce((select sum(VALOR) from VCR where EMP_CODIGO = c.EMP_CODIGO and CRE_CODIGO = c.CODIGO), 0)"
           "  or (exists (select 1 from RRR where EMP_CODIGO = c.EMP_CODIGO and CRE_CODIGO = c.CODIGO) and"
           "   c.VALOR <> (select sum(VALOR) from RRR where EMP_CODIGO = c.EMP_CODIGO and CRE_CODIGO = c.CODIGO)));\n";
  }

 private:
  // Sums of a receivable in progress (no tax is withheld): its services and items, and the
  // values of children Cs.
  static int Total(const Model& model, int m) {
    const MasterState& s = model.state[m];
    int total = 0;
    for (const Row& r : s.children[kSCR].rows) total += r.value;
    for (const Row& r : s.children[kICR].rows) total += r.quantity * r.value;
    return total;
  }

  static int Sum(const Model& model, int m, std::initializer_list<int> children) {
    int total = 0;
    for (const int c : children)
      for (const Row& r : model.state[m].children[c].rows) total += r.value;
    return total;
  }

  template <class M>
  static void Cancels(ChildModule& k, IPtr<M> m) {
    k.cancelDue = [m] { m->CancelarVencimento(kApril2024 + 10, u"Cancelado"); };
  }

  static MasterModule Order(daruz::IFinanceiro& f) {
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
    k.get = [o] { return Fields{U8(o->GetCLI_Codigo()), U8(o->GetDocumento()), 0, ""}; };
    k.code = [o] { return U8(o->GetPEV_Codigo()); };
    const auto numbered = [](auto& m, const std::u16string& code, const Row& r) { return m.Find(code, Number(r.key)); };
    k.children.push_back(Child<IItensPedidoDeVenda>(
        o->GetItensPedidoDeVenda(),
        [](IItensPedidoDeVenda& i, const Row& r) {
          i.SetPRO_Codigo(Text(r.code));
          i.SetQTDE(r.quantity);
          i.SetValor(r.value);
        },
        [](IItensPedidoDeVenda& i) {
          return Row{Key(i.GetSEQUENCIAL()), U8(i.GetPRO_Codigo()), Whole(i.GetQTDE()), Whole(i.GetVALOR()), ""};
        },
        numbered));
    k.children.push_back(Child<IServicosPedidoDeVenda>(
        o->GetServicosPedidoDeVenda(),
        [](IServicosPedidoDeVenda& s, const Row& r) {
          s.SetSER_Codigo(Text(r.code));
          s.SetMDS_Codigo(u"01");
          s.SetValor(r.value);
        },
        [](IServicosPedidoDeVenda& s) {
          return Row{Key(s.GetSequencial()), U8(s.GetSER_Codigo()), 0, Whole(s.GetValor()), ""};
        },
        numbered));
    return k;
  }

  static MasterModule Receivable(daruz::IFinanceiro& f) {
    using namespace daruz;
    IPtr<IContasaReceber> r = f.GetContasaReceber();
    MasterModule k;
    Master(k, r);
    k.set = [r](const Fields& x, bool appending) {
      if (appending) {
        r->SetCodigoCliente(Text(x.customer));
        r->SetEstabelecimento(u"01");
        r->SetCentroResultados(u"01");
        r->SetEmissao(kMarch2024);
      }
      r->SetReceita(Text(x.extra));
      r->SetDocumento(Text(x.document));
    };
    k.get = [r] {
      return Fields{U8(r->GetCodigoCliente()), U8(r->GetDocumento()), Whole(r->GetValor()), U8(r->GetReceita())};
    };
    k.code = [r] { return U8(r->GetCodigo()); };
    k.commands.push_back({"CancelaVencimentosDiversosEmAberto", -1, [r](const std::u16string&, const Row&) {
                            r->CancelaVencimentosDiversosEmAberto(kApril2024 + 5, u"Encerrado");
                          }});
    // No instalment carries a slip: nothing is moved.
    k.commands.push_back({"AlteraVencimentoDiversoEmAberto", -1, [r](const std::u16string&, const Row&) {
                            r->AlteraVencimentoDiversoEmAberto(kMay2024, u"B0", u"B1", 1, 2);
                          }});
    const IPtr<IVencimentosaReceber> plain = r->GetVencimentosaReceber();
    k.commands.push_back(
        {"ExluirTodasBaixas", kVDR, [plain](const std::u16string&, const Row&) { plain->ExluirTodasBaixas(); }, true});
    const auto numbered = [](auto& m, const std::u16string& code, const Row& row) {
      return m.Find(code, Number(row.key));
    };
    IPtr<IServicosaReceber> services = r->GetServicosaReceber();
    k.children.push_back(Child<IServicosaReceber>(
        services,
        [](IServicosaReceber& s, const Row& row) {
          s.SetServico(Text(row.code));
          s.SetModalidade(u"01");
          s.SetValor(row.value);
        },
        [](IServicosaReceber& s) { return Row{Key(s.GetSequencial()), U8(s.GetServico()), 0, Whole(s.GetValor()), ""}; },
        numbered));
    k.children.back().apply = [services] { services->ApplyUpdatesSCR(); };
    k.children.push_back(Child<IComissionadosServicosaReceber>(
        services->GetComissionadosServicosaReceber(),
        [](IComissionadosServicosaReceber& c, const Row& row) {
          c.SetVendedorRepresentante(Text(row.code));
          c.SetPercentualComissao(row.value);
        },
        [](IComissionadosServicosaReceber& c) {
          return Row{Key(c.GetSequencialServicoContasAReceber()) + "/" + Key(c.GetSequencial()),
                     U8(c.GetVendedorRepresentante()), 0, Whole(c.GetPercentualComissao()), ""};
        },
        [](IComissionadosServicosaReceber& c, const std::u16string& code, const Row& row) {
          const std::size_t slash = row.key.find('/');
          return c.Find(code, Number(row.key.substr(0, slash)), Text(row.code.empty() ? "0001" : row.code),
                        slash == std::string::npos ? 9999 : Number(row.key.substr(slash + 1)));
        }));
    IPtr<IItensaReceber> items = r->GetItensaReceber();
    k.children.push_back(Child<IItensaReceber>(
        items,
        [](IItensaReceber& i, const Row& row) {
          i.SetItem(Text(row.code));
          i.SetQuantidade(row.quantity);
          i.SetValor(row.value);
        },
        [](IItensaReceber& i) {
          return Row{Key(i.GetSequencial()), U8(i.GetItem()), Whole(i.GetQuantidade()), Whole(i.GetValor()), ""};
        },
        numbered));
    k.children.back().apply = [items] { items->ApplyUpdatesICR(); };
    k.children.push_back(Child<IVencimentosaReceber>(
        r->GetVencimentosaReceber(),
        [](IVencimentosaReceber& v, const Row& row) {
          v.SetVencimento(kApril2024);
          v.SetValor(row.value);
          v.SetTitulo(Text(row.text));
        },
        [](IVencimentosaReceber& v) {
          return Row{Key(v.GetSequencial()), "", 0, Whole(v.GetValor()), U8(v.GetTitulo()), "", v.GetDtCancel() != 0};
        },
        numbered));
    Cancels(k.children.back(), r->GetVencimentosaReceber());
    k.children.push_back(Child<IVencimentosChequesaReceber>(
        r->GetVencimentosChequesaReceber(),
        [](IVencimentosChequesaReceber& v, const Row& row) {
          v.SetVencimento(kApril2024);
          v.SetValor(row.value);
          v.SetNumero(Text(row.text));
        },
        [](IVencimentosChequesaReceber& v) {
          return Row{Key(v.GetSequencial()), "", 0, Whole(v.GetValor()), U8(v.GetNumero()), "", v.GetDtCancel() != 0};
        },
        numbered));
    Cancels(k.children.back(), r->GetVencimentosChequesaReceber());
    k.children.push_back(Child<IVencimentosCartoesaReceber>(
        r->GetVencimentosCartoesaReceber(),
        [](IVencimentosCartoesaReceber& v, const Row& row) {
          v.SetVencimento(kApril2024);
          v.SetValor(row.value);
          v.SetAdministradora(Text(row.text));
        },
        [](IVencimentosCartoesaReceber& v) {
          return Row{Key(v.GetSequencial()), "", 0, Whole(v.GetValor()), U8(v.GetAdministradora()), "",
                     v.GetDtCancel() != 0};
        },
        numbered));
    Cancels(k.children.back(), r->GetVencimentosCartoesaReceber());
    IPtr<IRateiosaReceber> shares = r->GetRateiosaReceber();
    k.children.push_back(Child<IRateiosaReceber>(
        shares,
        [](IRateiosaReceber& a, const Row& row) {
          a.SetEstabelecimento(u"01");
          a.SetReceita(u"3.02");
          a.SetCentroDeResultados(Text(row.key));
          a.SetValor(row.value);
        },
        [](IRateiosaReceber& a) {
          const std::string centre = U8(a.GetCentroDeResultados());
          return Row{centre, centre, 0, Whole(a.GetValor()), ""};
        },
        [](IRateiosaReceber& a, const std::u16string&, const Row& row) {
          return a.Find(u"01", u"3.02", Text(row.key));
        }));
    k.children.back().apply = [shares] { shares->ApplyUpdatesRRR(); };
    // A Find with the establishment left empty: the rows of one result centre, or of every one.
    k.children.back().findSet = [shares](const std::string& centre) { return shares->Find(u"", u"3.02", Text(centre)); };
    return k;
  }
};

class RandomSequenceHost : public LoadedLibraryTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(RandomSequenceHost, KeptModulesStoreAndShowWhatTheModelSays) {
  RunFamily(OrdersAndReceivables(), [](const std::string& path) { return OpenFacade(path); }, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Seed, RandomSequenceHost, ::testing::ValuesIn(Seeds()), SeedName);

}  // namespace
