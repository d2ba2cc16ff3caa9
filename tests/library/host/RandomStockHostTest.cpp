// Random sequences (RandomSequence.h) on kept stock-document modules (issues, entries, transfers,
// purchase and sales returns) and requisitions with the items they hand out; the requisitions also
// select every record and move over them.
//
// What the model predicts, beside what every family's does:
// - an item's Post is refused at its audit row for product P9, its Delete for product P8;
// - a document's Post is refused by the library's own rules for a stock centre (a transfer's origin
//   or destination) left empty, or naming no stored centre (NOPE; a requisition's may be empty), and
//   for an item of an unknown product (PX); by the database for a document "Recusar" and a new or
//   changed item of quantity 13, and for the deletion of a stored item of quantity 3;
// - a document's Delete is refused by the database for a document "NaoExcluir" or one holding a
//   stored item of quantity 3.
// A requisition's items are keyed by their product; their Find selects a set (the database compares
// a number the library never writes) and is kept out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoadedLibrary.h"
#include "RandomSequence.h"

namespace {

using daruz::IPtr;
using namespace random_host;

// The documents' tables: header, items, the items' quantity column and the header's column the
// generator's document marker goes to.
struct Document {
  const char* table;
  const char* items;
  const char* quantity;
  const char* document;
};
const Document kDocuments[] = {{"SIT", "ISI", "QTDE", "DOCUMENTO"},
                               {"ENT", "IEN", "QUANTIDADE", "DOCUMENTO"},
                               {"TES", "ITE", "QUANTIDADE", "DESCRICAO"},
                               {"DIF", "IDF", "QTDE", "OBSERVACAO"},
                               {"DIC", "IDI", "QTDE", "OBSERVACAO"},
                               {"RIT", "IRE", "QUANTIDADE", "DOCUMENTO"}};

// Company 01 with establishment 01, result centre 01, stock centres X and Y, and products P1, P2, P8
// and P9 that may go below zero; and the rules of the database the generator's markers meet.
const std::string kRows = [] {
  std::string rows =
      "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
      "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
      "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', 'X', 'Central');"
      "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', 'Y', 'Filial');";
  for (const char* product : {"P1", "P2", "P8", "P9"})
    rows += "insert into PRO (EMP_CODIGO, CODIGO, NOME, ESTOQUENEGATIVO) values ('01', '" + std::string(product) +
            "', 'Produto', 1);";
  rows +=
      "create exception E_RECUSA 'Recusado pela regra do banco';"
      "set term ^ ;"
      "create trigger AUD_RECUSA for AUD before insert as begin "
      "  if (new.MODULO in ('ISI', 'IEN', 'ITE', 'IDF', 'IDI', 'IRE') and "
      "      ((new.OPERACAO <> 'E' and new.DADOS containing 'PRO_CODIGO=P9') or "
      "       (new.OPERACAO = 'E' and new.DADOS containing 'PRO_CODIGO=P8'))) then "
      "    exception E_RECUSA; "
      "end^";
  for (const Document& d : kDocuments) {
    const std::string t = d.table, i = d.items, q = d.quantity, c = d.document;
    rows += "create trigger " + t + "_RECUSA for " + t + " before insert or update as begin "
            "  if (new." + c + " containing 'Recusar') then exception E_RECUSA; end^"
            "create trigger " + t + "_TRAVA for " + t + " before delete as begin "
            "  if (old." + c + " containing 'NaoExcluir') then exception E_RECUSA; end^"
            "create trigger " + i + "_RECUSA for " + i + " before insert or update as begin "
            "  if (new." + q + " = 13) then exception E_RECUSA; end^"
            "create trigger " + i + "_TRAVA for " + i + " before delete as begin "
            "  if (old." + q + " = 3) then exception E_RECUSA; end^";
  }
  return rows + "set term ; ^";
}();

constexpr int kTransfer = 2, kRequisition = 5;

int Number(const std::string& key) { return key.empty() ? 0 : std::stoi(key); }
std::string Key(int n) { return std::to_string(n); }

ChildKind Items(const Document& d, const char* description, const char* parent) {
  return {d.items, description, parent, "SEQUENCIAL", "PRO_CODIGO", d.quantity, "0", "''", true, true, true, true,
          true, d.items};
}

MasterKind Header(const char* name, const Document& d, const char* description, ChildKind items,
                  const std::string& customer, const std::string& extra) {
  const std::string document = std::string(d.document) == "OBSERVACAO" ? "cast(OBSERVACAO as varchar(30))" : d.document;
  // The returns write an audit row of their own; the other headers none.
  const std::string table = d.table;
  const std::string audit = table == "DIF" || table == "DIC" ? table : "";
  return {name, d.table, description, {std::move(items)}, customer, document, "0", extra, audit};
}

class StockDocuments : public Family {
 public:
  std::string Name() const override { return "stock documents and requisitions"; }
  std::string Fixture() const override { return kRows; }
  int DefaultSteps() const override { return 2500; }

  const std::vector<MasterKind>& Kinds() const override {
    static const std::vector<MasterKind> kinds = [] {
      std::vector<MasterKind> k = {
          Header("issue", kDocuments[0], "Saída de Material",
                 Items(kDocuments[0], "Itens da Saída de Material", "SIT_CODIGO"), "CES_CODIGO", "''"),
          Header("entry", kDocuments[1], "Entrada", Items(kDocuments[1], "Itens da Entrada", "ENT_CODIGO"),
                 "CES_CODIGO", "''"),
          Header("transfer", kDocuments[2], "Transferência entre Centros de Estoque",
                 Items(kDocuments[2], "Itens da Transferência entre Centros de Estoque", "TES_CODIGO"), "CES_ORIGEM",
                 "CES_DESTINO"),
          Header("purchase return", kDocuments[3], "Devolução de item para fornecedor",
                 Items(kDocuments[3], "Itens da devolução de item para fornecedor", "DIF_CODIGO"), "CES_CODIGO", "''"),
          Header("sales return", kDocuments[4], "Devolução de item para consumo",
                 Items(kDocuments[4], "Itens da devolução de item para consumo", "DIC_CODIGO"), "CES_CODIGO", "''"),
          Header("requisition", kDocuments[5], "Requisição de Itens",
                 {"IRE", "Itens da Requisição", "RIT_CODIGO", "PRO_CODIGO", "PRO_CODIGO", "QUANTIDADE", "0", "''",
                  false, true, true, true, false, "IRE"},
                 "CES_CODIGO", "''")};
      k[kRequisition].moves = true;
      return k;
    }();
    return kinds;
  }

  MasterModule Module(daruz::IFinanceiro& f, int m) const override {
    using namespace daruz;
    switch (m) {
      case 0: {
        IPtr<ISaidas> d = f.GetSaidas();
        return Stock(d, d->GetItensSaida(), &IItensSaida::ApplyUpdatesISI);
      }
      case 1: {
        IPtr<IEntradas> d = f.GetEntradas();
        return Stock(d, d->GetItensEntrada(), &IItensEntrada::ApplyUpdatesIEN);
      }
      case 2: {
        IPtr<ITransferenciaEstoque> d = f.GetTransferenciaEstoque();
        return Stock(d, d->GetItensTransferenciaEstoque(), &IItensTransferenciaEstoque::ApplyUpdatesITE);
      }
      case 3: {
        IPtr<IDevolucoesEntrada> d = f.GetDevolucoesEntrada();
        return Stock(d, d->GetItensDevolucao(), &IItensDevolucoesEntrada::ApplyUpdatesIDF);
      }
      case 4: {
        IPtr<IDevolucoesSaida> d = f.GetDevolucoesSaida();
        return Stock(d, d->GetItensDevolucoesSaida(), &IItensDevolucoesSaida::ApplyUpdatesIDI);
      }
      default:
        return Requisitions(f);
    }
  }

  std::optional<Row> RandomRow(Random& random, const Model&, int m, int, bool plain,
                               const std::set<std::string>& reserved, const Row* editing) const override {
    Row r;
    const std::vector<std::pair<std::string, int>> products = {
        {"P1", 9}, {"P2", 9}, {"P8", plain ? 0 : 1}, {"P9", plain ? 0 : 1}, {"PX", plain ? 0 : 1}};
    if (m == kRequisition) {
      // Keyed by its product: an edit keeps it.
      if (editing != nullptr) {
        r.key = editing->key;
      } else {
        std::vector<std::pair<std::string, int>> free;
        for (const auto& p : products)
          if (!reserved.count(p.first) && p.second > 0) free.push_back(p);
        if (free.empty()) return std::nullopt;
        r.key = random.Pick<std::string>(free);
      }
      r.code = r.key;
    } else {
      r.code = random.Pick<std::string>(products);
    }
    r.quantity = plain ? 1 + static_cast<int>(random.Below(2)) : random.Pick<int>({{1, 9}, {2, 9}, {3, 2}, {13, 1}});
    return r;
  }

  // A new record's fields; an edit keeps a document "NaoExcluir" and sets none.
  Fields RandomFields(Random& random, const Model&, int m, const Fields* current) const override {
    const auto centre = [&] {
      return random.Pick<std::string>({{"X", 8}, {"Y", 8}, {"NOPE", 1}, {"", m == kRequisition ? 2 : 1}});
    };
    const auto document = [&] { return random.Pick<std::string>({{"D1", 4}, {"D2", 4}, {"Recusar", 1}}); };
    Fields f;
    if (current == nullptr) {
      f.document = random.Chance(10) ? "NaoExcluir" : document();
    } else {
      f = *current;
      if (f.document != "NaoExcluir") f.document = document();
    }
    if (current == nullptr || random.Chance(30)) {
      f.customer = centre();
      if (m == kTransfer) f.extra = centre();
    }
    return f;
  }

  bool ChildPostRefused(int, int, const Row& row) const override { return row.code == "P9"; }
  bool ChildDeleteRefused(int, int, const Row& row) const override { return row.code == "P8"; }

  std::set<std::string> PostExpected(const Model& model, int m) const override {
    std::set<std::string> expected;
    const MasterState& s = model.state[m];
    const auto centre = [&](const std::string& code, const std::string& field) {
      if (code.empty() && m != kRequisition) expected.insert("raised O campo " + field + " é obrigatório.");
      if (code == "NOPE") expected.insert(Unregistered("Centro de Estoque", "NOPE"));
    };
    if (m == kTransfer) {
      centre(s.fields.customer, "Centro de Estoque de origem");
      centre(s.fields.extra, "Centro de Estoque de destino");
    } else {
      centre(s.fields.customer, "Centro de Estoque");
    }
    bool database = s.fields.document == "Recusar";
    for (const Row& r : s.children[0].rows) {
      if (r.code == "PX") expected.insert(Unregistered("Item", "PX"));
      database = database || r.quantity == 13;
    }
    for (const Row& r : model.DeletedRows(m, 0)) database = database || r.quantity == 3;
    if (database) expected.insert("refused");
    if (expected.empty()) expected.insert("done");
    return expected;
  }

  bool DeleteRefused(const Record& r, int) const override {
    bool refused = r.fields.document == "NaoExcluir";
    for (const Row& row : r.rows[0]) refused = refused || row.quantity == 3;
    return refused;
  }

  Fields Saved(const Model& model, int m) const override { return model.state[m].fields; }

 private:
  // A stock document D with its items, ApplyUpdates<table> Apply.
  template <class D, class I>
  static MasterModule Stock(IPtr<D> d, IPtr<I> items, void (I::*apply)()) {
    MasterModule k;
    Master(k, d);
    k.set = [d](const Fields& x, bool appending) {
      if (appending) {
        d->SetEstabelecimento(u"01");
        d->SetData(kMarch2024);
      }
      if constexpr (requires { d->SetCentroDeEstoqueOrigem(u""); }) {
        d->SetCentroDeEstoqueOrigem(Text(x.customer));
        d->SetCentroDeEstoqueDestino(Text(x.extra));
        d->SetDescricao(Text(x.document));
      } else {
        d->SetCentroDeEstoque(Text(x.customer));
        if constexpr (requires { d->SetDocumento(u""); })
          d->SetDocumento(Text(x.document));
        else
          d->SetOBS(Text(x.document));
      }
    };
    k.get = [d] {
      if constexpr (requires { d->GetCentroDeEstoqueOrigem(); }) {
        return Fields{U8(d->GetCentroDeEstoqueOrigem()), U8(d->GetDescricao()), 0, U8(d->GetCentroDeEstoqueDestino())};
      } else if constexpr (requires { d->GetDocumento(); }) {
        return Fields{U8(d->GetCentroDeEstoque()), U8(d->GetDocumento()), 0, ""};
      } else {
        return Fields{U8(d->GetCentroDeEstoque()), U8(d->GetOBS()), 0, ""};
      }
    };
    k.code = [d] { return U8(d->GetCodigo()); };
    k.children.push_back(Child<I>(
        items,
        [](I& i, const Row& r) {
          i.SetItem(Text(r.code));
          i.SetQuantidade(r.quantity);
          i.SetLOT_Sequencial(0);
          if constexpr (requires { i.SetFatorConversao(1.0); }) i.SetFatorConversao(1);
        },
        [](I& i) { return Row{Key(i.GetSequencial()), U8(i.GetItem()), Whole(i.GetQuantidade()), 0, ""}; },
        [](I& i, const std::u16string& code, const Row& r) { return i.Find(code, Number(r.key)); }));
    k.children.back().apply = [items, apply] { ((*items).*apply)(); };
    return k;
  }

  static MasterModule Requisitions(daruz::IFinanceiro& f) {
    using namespace daruz;
    IPtr<IRequisicoes> r = f.GetRequisicoes();
    IPtr<IItensRequisicao> items = r->GetItensRequisicao();
    MasterModule k;
    Master(k, r);
    k.first = [r] { r->First(); };
    k.last = [r] { r->Last(); };
    k.prior = [r] { r->Prior(); };
    k.next = [r] { r->Next(); };
    k.eof = [r] { return r->Eof(); };
    k.selectAll = [r] { return r->FindRequisicoes(u"", u"", 0); };
    k.set = [r](const Fields& x, bool appending) {
      if (appending) {
        r->SetEstabelecimento(u"01");
        r->SetCentroDeResultados(u"01");
        r->SetData(kMarch2024);
      }
      r->SetCentroDeEstoque(Text(x.customer));
      r->SetDocumento(Text(x.document));
    };
    k.get = [r] { return Fields{U8(r->GetCentroDeEstoque()), U8(r->GetDocumento()), 0, ""}; };
    k.code = [r] { return U8(r->GetCodigo()); };
    k.children.push_back(Child<IItensRequisicao>(
        items,
        [](IItensRequisicao& i, const Row& row) {
          i.SetItem(Text(row.key));
          i.SetQuantidade(row.quantity);
        },
        [](IItensRequisicao& i) {
          const std::string product = U8(i.GetItem());
          return Row{product, product, Whole(i.GetQuantidade()), 0, ""};
        },
        [](IItensRequisicao& i, const std::u16string& code, const Row&) { return i.Find(code, 1); }));
    k.children.back().apply = [items] { items->ApplyUpdatesIRE(); };
    return k;
  }
};

class RandomStockHost : public LoadedLibraryTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(RandomStockHost, KeptModulesStoreAndShowWhatTheModelSays) {
  RunFamily(StockDocuments(), [](const std::string& path) { return OpenFacade(path); }, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Seed, RandomStockHost, ::testing::ValuesIn(Seeds()), SeedName);

}  // namespace
