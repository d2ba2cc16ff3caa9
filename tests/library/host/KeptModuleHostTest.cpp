// Modules a long-running host gets once and keeps, through the public header alone: a save the
// host's Rollback took back (or a Close, or a commit that went with a dropped connection), or a
// refused save the host cancelled, leaves nothing that the next save through the same module
// would store again; no module holds a record the Rollback took away, and a record given up leaves
// the module on the one before it, never on another.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EmbeddedDatabase.h"
#include "HostInvoice.h"
#include "HostReceivable.h"
#include "LoadedLibrary.h"
#include "daruz/IntfFinanceiro.h"

namespace {

// Company 01 with establishment 01, and the customer, product, service and modality that the
// invoice and the order name (kRegistry: no record of a case, see Stored; codes of digits, which the
// registries' own draws follow).
constexpr const char* kRegistry = "Cadastro";
const std::string kCompany =
    std::string("insert into EMP (CODIGO, NOME) values ('01', 'Um');"
                "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES) values ('01', '01', 'Matriz', 0);"
                "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000001', '") +
    kRegistry + "', '45723174000110');" +
    "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', '0000000001', '" + kRegistry + "');" +
    "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', '" + kRegistry + "');" +
    "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Normal');";
constexpr char16_t kProduct[] = u"0000000001";

constexpr daruz::TDateTime kMarch2024 = 45352;  // 01/03/2024

// Fills an appended sales order of customer 000001 whose document is Mark, with one service row
// (whose Append draws the order's code).
void FillOrder(daruz::IPedidoDeVenda& order, const std::u16string& mark) {
  order.SetEST_Codigo(u"01");
  order.SetCLI_Codigo(u"000001");
  order.SetData(kMarch2024);
  order.SetDocumento(mark);
  daruz::IPtr<daruz::IServicosPedidoDeVenda> services = order.GetServicosPedidoDeVenda();
  services->Append();
  services->SetSER_Codigo(u"0001");
  services->SetMDS_Codigo(u"01");
  services->SetQTDSERVICOS(1);
  services->SetValor(100);
  services->Post();
}

// Appends and posts an item of one product worth 10.
void PostOrderItem(daruz::IItensPedidoDeVenda& items) {
  items.Append();
  items.SetPRO_Codigo(kProduct);
  items.SetQTDE(1);
  items.SetValor(10);
  items.Post();
}

// A module got once from the facade, as the host keeps it.
struct Kept {
  // Appends a record whose marked column holds Mark (its child rows posted too).
  std::function<void(const std::u16string& Mark)> fill;
  // Edit of the current record; set writes Mark into its marked column.
  std::function<void()> edit;
  std::function<void(const std::u16string& Mark)> set;
  std::function<void()> post;
  std::function<void()> cancel;
  // The marked column of the module's current record ("" without one).
  std::function<std::u16string()> mark;
  // Whether every child module holds no row (true for a module without children).
  std::function<bool()> childrenEmpty;
};

template <class Module>
using Marker = std::function<void(Module&, const std::u16string&)>;

// Module's Append, then Fill, which writes the mark with Set; its own Post and Cancel; Mark reads
// the marked column; Empty tells whether its child modules hold no row.
template <class Module>
Kept Keep(
    daruz::IPtr<Module> module, Marker<Module> fill, Marker<Module> set, std::function<std::u16string(Module&)> mark,
    std::function<bool(Module&)> empty = [](Module&) { return true; }) {
  return {[module, fill, set](const std::u16string& m) {
            module->Append();
            fill(*module, m);
            set(*module, m);
          },
          [module] { module->Edit(); },
          [module, set](const std::u16string& m) { set(*module, m); },
          [module] { module->Post(); },
          [module] { module->Cancel(); },
          [module, mark] { return mark(*module); },
          [module, empty] { return empty(*module); }};
}

// A child module holds no row.
template <class Child>
bool Empty(daruz::IPtr<Child> child) {
  child->First();
  return child->Eof();
}

// A customer's or supplier's CNPJ: a second one for the record marked "Primeiro", which another
// stands beside.
std::u16string Cnpj(const std::u16string& mark) {
  return mark == u"Primeiro" ? u"06990590000123" : u"11222333000181";
}

struct Case {
  const char* module;
  // The record's table, the column the mark goes to, and the module name of its audit rows.
  std::string table, markColumn, audit;
  // A table of its child rows (one per record), or "".
  std::string childTable;
  std::function<Kept(daruz::IFinanceiro&)> keep;
};

const std::vector<Case>& Cases() {
  using daruz::IFinanceiro;
  using Mark = const std::u16string&;
  static const std::vector<Case> cases = {
      {"customer", "CLI", "NOME", "CLI", "",
       [](IFinanceiro& f) {
         return Keep<daruz::ICliente>(
             f.GetCliente(), [](daruz::ICliente& m, Mark mark) { m.SetCNPJCPF(Cnpj(mark)); },
             [](daruz::ICliente& m, Mark mark) { m.SetNome(mark); }, [](daruz::ICliente& m) { return m.GetNome(); });
       }},
      {"supplier", "FRN", "NOME", "FRN", "",
       [](IFinanceiro& f) {
         return Keep<daruz::IFornecedor>(
             f.GetFornecedor(), [](daruz::IFornecedor& m, Mark mark) { m.SetCNPJCPF(Cnpj(mark)); },
             [](daruz::IFornecedor& m, Mark mark) { m.SetNome(mark); },
             [](daruz::IFornecedor& m) { return m.GetNome(); });
       }},
      {"product", "PRO", "NOME", "PRO", "",
       [](IFinanceiro& f) {
         return Keep<daruz::IItens>(
             f.GetItens(), [](daruz::IItens&, Mark) {}, [](daruz::IItens& m, Mark mark) { m.SetNome(mark); },
             [](daruz::IItens& m) { return m.GetNome(); });
       }},
      {"service", "SER", "NOME", "SER", "",
       [](IFinanceiro& f) {
         return Keep<daruz::IServicos>(
             f.GetServicos(), [](daruz::IServicos&, Mark) {}, [](daruz::IServicos& m, Mark mark) { m.SetNome(mark); },
             [](daruz::IServicos& m) { return m.GetNOME(); });
       }},
      {"carrier", "TRA", "NOME", "TRA", "",
       [](IFinanceiro& f) {
         return Keep<daruz::ITransportadora>(
             f.GetTransportadora(), [](daruz::ITransportadora&, Mark) {},
             [](daruz::ITransportadora& m, Mark mark) { m.SetNOME(mark); },
             [](daruz::ITransportadora& m) { return m.GetNOME(); });
       }},
      {"payment term", "TPP", "NOME", "TPP", "PPP",
       [](IFinanceiro& f) {
         return Keep<daruz::IPrazoDePagamento>(
             f.GetPrazoDepagamento(),
             [](daruz::IPrazoDePagamento& m, Mark) {
               daruz::IPtr<daruz::IParcelasDoPrazoDePagamento> instalments = m.GetParcelas();
               instalments->Append();
               instalments->SetPrazo(30);
               instalments->Post();
             },
             [](daruz::IPrazoDePagamento& m, Mark mark) { m.SetNome(mark); },
             [](daruz::IPrazoDePagamento& m) { return m.GetNome(); },
             // Its instalments module has no moves: an empty one reads no term.
             [](daruz::IPrazoDePagamento& m) { return m.GetParcelas()->GetPrazo() == 0; });
       }},
      {"result centre", "CRS", "NOME", "CRS", "",
       [](IFinanceiro& f) {
         return Keep<daruz::ICentroDeResultado>(
             f.GetCentroDeResultado(), [](daruz::ICentroDeResultado&, Mark) {},
             [](daruz::ICentroDeResultado& m, Mark mark) { m.SetNome(mark); },
             [](daruz::ICentroDeResultado& m) { return m.GetNome(); });
       }},
      {"incoming invoice", "NFE", "NUMERO", "NFE", "",
       [](IFinanceiro& f) {
         return Keep<daruz::INotasFiscaisEntrada>(
             f.GetNotasFiscaisEntrada(),
             [](daruz::INotasFiscaisEntrada& m, Mark) {
               m.SetEstabelecimento(u"01");
               m.SetDtEntrada(kMarch2024);
               m.SetDtEmissao(kMarch2024);
             },
             [](daruz::INotasFiscaisEntrada& m, Mark mark) { m.SetNumero(mark); },
             [](daruz::INotasFiscaisEntrada& m) { return m.GetNumero(); });
       }},
      {"outgoing invoice", "NFS", "NUMERO", "NFS", "PNF",
       [](IFinanceiro& f) {
         return Keep<daruz::INotasFiscaisSaida>(
             f.GetNotasFiscaisSaida(),
             [](daruz::INotasFiscaisSaida& m, Mark) {
               FillHostInvoice(m, 10);
               PostHostInvoiceLine(*m.GetItensNotaFiscalSaida(), kProduct);
             },
             [](daruz::INotasFiscaisSaida& m, Mark mark) { m.SetNUMERO(mark); },
             [](daruz::INotasFiscaisSaida& m) { return m.GetNUMERO(); },
             [](daruz::INotasFiscaisSaida& m) { return Empty(m.GetItensNotaFiscalSaida()); });
       }},
      {"sales order", "PEV", "DOCUMENTO", "PEV", "SPV",
       [](IFinanceiro& f) {
         return Keep<daruz::IPedidoDeVenda>(
             f.GetPedidoDeVenda(),
             [](daruz::IPedidoDeVenda& m, Mark mark) {
               FillOrder(m, mark);
               PostOrderItem(*m.GetItensPedidoDeVenda());
             },
             [](daruz::IPedidoDeVenda& m, Mark mark) { m.SetDocumento(mark); },
             [](daruz::IPedidoDeVenda& m) { return m.GetDocumento(); },
             [](daruz::IPedidoDeVenda& m) {
               return Empty(m.GetServicosPedidoDeVenda()) && Empty(m.GetItensPedidoDeVenda());
             });
       }},
  };
  return cases;
}

class KeptModuleHost : public LoadedLibraryTest {
 protected:
  void SetUp() override {
    facade_ = OpenFacade(database_.Path());
  }

  // What the case's tables hold: "<records> <mark of the last> <audit rows> <child rows>" (the
  // registry rows of kCompany are no records of a case).
  std::string Stored(const Case& c) {
    return database_.QueryText("select count(*) || ' ' || coalesce(max(" + c.markColumn + "), '-') from " +
                               c.table + " where " + c.markColumn + " is distinct from '" + kRegistry + "'") +
           " " + database_.QueryText("select count(*) from AUD where MODULO = '" + c.audit + "'") + " " +
           (c.childTable.empty() ? "-" : database_.QueryText("select count(*) from " + c.childTable));
  }

  // One more character than the marked column takes.
  std::u16string TooLong(const Case& c) { return TooLong(c.table, c.markColumn); }
  std::u16string TooLong(const std::string& table, const std::string& column) {
    const std::string size = database_.QueryText(
        "select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join RDB$FIELDS f on f.RDB$FIELD_NAME = "
        "r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = '" + table + "' and r.RDB$FIELD_NAME = '" + column + "'");
    return std::u16string(std::stoul(size) + 1, u'x');
  }

  // A record saved through Kept before a transaction that Starter starts; inside it the record,
  // still current, is edited and saved again ("Desfeito"), and End takes that back. The module
  // then shows the record as stored, and the next save through it, an Edit of that record with no
  // Append first that changes nothing, stores nothing of the rolled-back one.
  void EditedUndoneAndSavedAgain(const Case& c, Kept& kept, daruz::IFinanceiro& Starter,
                                 const std::function<void()>& End) {
    kept.fill(u"Mantido");
    kept.post();
    Starter.StartTransaction();
    kept.edit();
    kept.set(u"Desfeito");
    kept.post();
    End();
    EXPECT_EQ(kept.mark(), u"Mantido") << "the rolled-back edit is still in the module";
    try {
      kept.edit();
      kept.post();
    } catch (const daruz::Exception& e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(Stored(c), std::string("1 Mantido 2 ") + (c.childTable.empty() ? "-" : "1"));
  }

  // A record saved through Kept is the case's only stored record, with its audit row and its
  // child row.
  void SavedAgain(const Case& c, Kept& kept) {
    try {
      kept.fill(u"Mantido");
      kept.post();
    } catch (const daruz::Exception& e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(Stored(c), std::string("1 Mantido 1 ") + (c.childTable.empty() ? "-" : "1"));
  }

  // Every attachment of the library's goes, as when the server or the network drops them.
  void DropConnections() {
    database_.ExecuteScript("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection");
  }

  EmbeddedDatabase database_{SchemaScripts() + kCompany};
  daruz::IPtr<daruz::IFinanceiro> facade_;
};

// The rolled-back edit came back into the module's cache, pending, and went with the next save.
TEST_F(KeptModuleHost, AfterTheHostsRollbackTheNextSaveStoresOnlyItsOwnRecord) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.module);
    Kept kept = c.keep(*facade_);
    EditedUndoneAndSavedAgain(c, kept, *facade_, [this] { facade_->Rollback(); });
  }
}

// The host's transaction ended another way than its own facade's Rollback: an earlier facade,
// which acts on the newest one's connection, rolled it back, closing the facade took it back, or
// the server dropped the connection and the host's Commit found the transaction gone. A registry
// with a drawn code and an invoice with its lines stand for the rest.
TEST_F(KeptModuleHost, ATransactionEndedByAnEarlierFacadeOrByCloseLeavesTheModulesClean) {
  struct Ending {
    const char* name;
    // Starts the transaction on the earlier facade (else on the newest) and ends it.
    bool earlierStarts;
    std::function<void(daruz::IFinanceiro& earlier, daruz::IFinanceiro& newest)> end;
  };
  const Ending endings[] = {
      {"an earlier facade's Rollback", true,
       [](daruz::IFinanceiro& earlier, daruz::IFinanceiro&) { earlier.Rollback(); }},
      {"Close and Open", false,
       [this](daruz::IFinanceiro&, daruz::IFinanceiro& newest) {
         newest.Close();
         newest.Open(daruz::FromUtf8(database_.Path()));
       }},
      // Last: the earlier facade's attachment goes too. The next save connects again.
      {"a Commit after the server dropped the connection", false,
       [this](daruz::IFinanceiro&, daruz::IFinanceiro& newest) {
         DropConnections();
         EXPECT_THROW(newest.Commit(), daruz::Exception);
         EXPECT_FALSE(newest.IsOpen());
       }},
      // The host's error path: its Rollback is the first to meet the drop, and returns.
      {"a Rollback after the server dropped the connection", false,
       [this](daruz::IFinanceiro&, daruz::IFinanceiro& newest) {
         DropConnections();
         EXPECT_NO_THROW(newest.Rollback());
         EXPECT_FALSE(newest.IsOpen());
       }},
      // A read met the drop first: the connection already knows its transaction is gone when the
      // host ends it.
      {"a read found the drop, then Commit", false,
       [this](daruz::IFinanceiro&, daruz::IFinanceiro& newest) {
         DropConnections();
         EXPECT_ANY_THROW(newest.GetCliente()->FindCodigo(u"000001"));
         EXPECT_FALSE(newest.IsOpen());
         EXPECT_THROW(newest.Commit(), daruz::Exception);
       }},
      {"a read found the drop, then Close and Open", false,
       [this](daruz::IFinanceiro&, daruz::IFinanceiro& newest) {
         DropConnections();
         EXPECT_ANY_THROW(newest.GetCliente()->FindCodigo(u"000001"));
         newest.Close();
         newest.Open(daruz::FromUtf8(database_.Path()));
       }},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    database_.ExecuteScript("delete from PNF; delete from NFS; delete from CLI where NOME <> '" +
                            std::string(kRegistry) + "'; delete from AUD");
    daruz::IPtr<daruz::IFinanceiro> newest = OpenFacade(database_.Path());
    daruz::IFinanceiro& starter = ending.earlierStarts ? *facade_ : *newest;
    for (const Case& c : Cases()) {
      if (c.table != "CLI" && c.table != "NFS") continue;
      SCOPED_TRACE(c.module);
      // The starter's module (made after the newest facade): only its own facade's saves run inside
      // a transaction.
      Kept kept = c.keep(starter);
      EditedUndoneAndSavedAgain(c, kept, starter, [&] { ending.end(*facade_, *newest); });
    }
  }
}

// A record appended before the host's transaction whose only change inside it is a child row:
// that change makes the record module follow the transaction, so the host's Rollback gives up the
// whole record, not only the child's row.
TEST_F(KeptModuleHost, ARecordWhoseOnlyChangeInTheTransactionIsAChildRowGoesWithTheRollback) {
  daruz::IPtr<daruz::INotasFiscaisSaida> invoice = facade_->GetNotasFiscaisSaida();
  daruz::IPtr<daruz::IItensNotaFiscalSaida> lines = invoice->GetItensNotaFiscalSaida();
  invoice->Append();
  FillHostInvoice(*invoice);
  invoice->SetNUMERO(u"Desfeito");
  facade_->StartTransaction();
  PostHostInvoiceLine(*lines, kProduct);
  facade_->Rollback();
  EXPECT_EQ(invoice->GetNUMERO(), u"") << "the invoice appended before the transaction is still current";
  EXPECT_TRUE(Empty(lines));
  // The next save through the same modules stores its own invoice and line alone.
  invoice->Append();
  FillHostInvoice(*invoice, 10);
  invoice->SetNUMERO(u"Mantido");
  PostHostInvoiceLine(*lines, kProduct);
  invoice->Post();
  EXPECT_EQ(database_.QueryText("select count(*) || ' ' || max(NUMERO) from NFS"), "1 Mantido");
  EXPECT_EQ(database_.QueryText("select count(*) from PNF"), "1");
}

// The refused record, or its child rows, stayed in the module after Cancel, went with the next
// save and repeated its refusal or counted in the next record's totals.
TEST_F(KeptModuleHost, AfterARefusedSaveAndCancelTheNextSaveStoresOnlyItsOwnRecord) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.module);
    Kept kept = c.keep(*facade_);
    kept.fill(TooLong(c));
    EXPECT_THROW(kept.post(), daruz::EExpected);
    kept.cancel();
    EXPECT_EQ(kept.mark(), u"") << "the refused record is still current";
    EXPECT_TRUE(kept.childrenEmpty()) << "a child module still holds the refused record's rows";
    SavedAgain(c, kept);
  }
}

// A record saved inside the host's transaction and read again there (by the module that saved it,
// or by another kept one) was still held after the Rollback: its Edit and Post answered success and
// stored nothing, the row they were written to being gone.
TEST_F(KeptModuleHost, ARecordReadInsideARolledBackTransactionIsNotHeldAfterIt) {
  struct Reader {
    const char* name;
    bool sameModule;
  };
  const Reader readers[] = {{"the module that saved it", true}, {"another kept module", false}};
  struct Kind {
    const char* name;
    std::string table;
    // Saves a record marked "Desfeito" through the first module; the code it got.
    std::function<std::u16string()> save;
    // Finds the code through the first or the second module, and that module's mark.
    std::function<bool(const std::u16string&, bool first)> find;
    std::function<std::u16string(bool first)> mark;
    std::function<void(bool first)> edit, post;
  };
  daruz::IPtr<daruz::IPedidoDeVenda> orders[2] = {facade_->GetPedidoDeVenda(), facade_->GetPedidoDeVenda()};
  daruz::IPtr<daruz::ICliente> customers[2] = {facade_->GetCliente(), facade_->GetCliente()};
  const auto at = [](bool first) { return first ? 0 : 1; };
  const Kind kinds[] = {
      {"sales order", "PEV",
       [&] {
         orders[0]->Append();
         FillOrder(*orders[0], u"Desfeito");
         orders[0]->Post();
         return orders[0]->GetPEV_Codigo();
       },
       [&](const std::u16string& code, bool first) { return orders[at(first)]->Find(code); },
       [&](bool first) { return orders[at(first)]->GetDocumento(); },
       [&](bool first) {
         orders[at(first)]->Edit();
         orders[at(first)]->SetDocumento(u"Alterado");
       },
       [&](bool first) { orders[at(first)]->Post(); }},
      {"customer", "CLI",
       [&] {
         customers[0]->Append();
         customers[0]->SetCNPJCPF(u"11222333000181");
         customers[0]->SetNome(u"Desfeito");
         customers[0]->Post();
         return customers[0]->GetCodigo();
       },
       [&](const std::u16string& code, bool first) { return customers[at(first)]->FindCodigo(code); },
       [&](bool first) { return customers[at(first)]->GetNome(); },
       [&](bool first) {
         customers[at(first)]->Edit();
         customers[at(first)]->SetNome(u"Alterado");
       },
       [&](bool first) { customers[at(first)]->Post(); }},
  };
  for (const Kind& kind : kinds) {
    for (const Reader& reader : readers) {
      SCOPED_TRACE(std::string(kind.name) + ", read by " + reader.name);
      const std::string before = database_.QueryText("select count(*) from " + kind.table);
      facade_->StartTransaction();
      const std::u16string code = kind.save();
      ASSERT_FALSE(kind.find(u"nada", reader.sameModule));
      ASSERT_TRUE(kind.find(code, reader.sameModule));
      facade_->Rollback();
      EXPECT_EQ(kind.mark(reader.sameModule), u"") << "the module still holds the record taken back";
      bool stored = false;
      try {
        kind.edit(reader.sameModule);
        kind.post(reader.sameModule);
        stored = true;
      } catch (const daruz::Exception&) {
      }
      EXPECT_FALSE(stored) << "an edit of the record taken back answered success";
      EXPECT_EQ(database_.QueryText("select count(*) from " + kind.table), before);
      // The module serves the next record.
      EXPECT_FALSE(kind.find(code, reader.sameModule));
    }
  }
}

// After the Rollback a module holds no record, its children no rows (not even those its last read
// left unread, past a packet), until the host finds the record again; that Find, of the same
// record, through the master or through a child, reads what is stored, not what the transaction
// wrote and read.
TEST_F(KeptModuleHost, AfterTheRollbackTheNextFindOfTheSameRecordReadsWhatIsStored) {
  daruz::IPtr<daruz::IPedidoDeVenda> order = facade_->GetPedidoDeVenda();
  daruz::IPtr<daruz::IItensPedidoDeVenda> items = order->GetItensPedidoDeVenda();
  constexpr int kItems = 70;
  order->Append();
  FillOrder(*order, u"Guardado");
  for (int i = 0; i < kItems; ++i) PostOrderItem(*items);
  order->Post();
  const std::u16string code = order->GetPEV_Codigo();
  const auto rows = [&] {
    int count = 0;
    for (items->First(); !items->Eof(); items->Next()) ++count;
    return count;
  };

  facade_->StartTransaction();
  ASSERT_TRUE(order->Find(code));
  order->Edit();
  order->SetDocumento(u"Desfeito");
  ASSERT_TRUE(items->Find(code, kItems));
  items->Edit();
  items->SetQTDE(5);
  items->Post();
  order->Post();
  ASSERT_TRUE(order->Find(code));
  ASSERT_EQ(order->GetDocumento(), u"Desfeito");
  items->First();
  facade_->Rollback();

  EXPECT_EQ(order->GetDocumento(), u"") << "the module still holds the record";
  EXPECT_EQ(rows(), 0) << "the items module still holds rows";
  // A child's Find of the record has the master read it, as the master's own Find would.
  ASSERT_TRUE(items->Find(code, kItems));
  EXPECT_EQ(items->GetQTDE(), 1);
  EXPECT_EQ(order->GetDocumento(), u"Guardado");

  ASSERT_TRUE(order->Find(code));
  EXPECT_EQ(order->GetDocumento(), u"Guardado");
  ASSERT_TRUE(items->Find(code, kItems));
  EXPECT_EQ(items->GetQTDE(), 1);
  EXPECT_EQ(rows(), kItems);
  EXPECT_EQ(database_.QueryText("select count(*) || ' ' || cast(sum(QTDE) as integer) from IPV"), "70 70");
}

// A stored sales order with its item, found before the host's transaction; inside it an order
// is appended and left unsaved, and the transaction ends with the connection: the facade's Close,
// or a Rollback that meets a dropped one. The stored order's items cannot be read then, and the
// connection stays closed for the host to see: the module holds no record, its items no row
// (never the order without its item), until the host finds the order, which its Edit and Post
// then store with its item.
TEST_F(KeptModuleHost, AnAppendGivenUpWithTheConnectionLeavesNoRecordUntilTheHostFindsItsOwn) {
  struct Ending {
    const char* name;
    std::function<void()> end;
  };
  const Ending endings[] = {
      {"Close, then Open", [this] { facade_->Close(); }},
      {"a Rollback after the server dropped the connection",
       [this] {
         DropConnections();
         EXPECT_NO_THROW(facade_->Rollback());
       }},
  };
  daruz::IPtr<daruz::IPedidoDeVenda> order = facade_->GetPedidoDeVenda();
  daruz::IPtr<daruz::IItensPedidoDeVenda> items = order->GetItensPedidoDeVenda();
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    order->Append();
    FillOrder(*order, u"Guardado");
    PostOrderItem(*items);
    order->Post();
    const std::u16string code = order->GetPEV_Codigo();
    ASSERT_TRUE(order->Find(code));
    facade_->StartTransaction();
    order->Append();
    ending.end();
    EXPECT_FALSE(facade_->IsOpen());
    EXPECT_EQ(order->GetPEV_Codigo(), u"") << "the module shows a record its items were not read for";
    EXPECT_TRUE(Empty(items));
    facade_->Open(daruz::FromUtf8(database_.Path()));
    ASSERT_TRUE(order->Find(code));
    EXPECT_FALSE(Empty(items));
    order->Edit();
    order->SetDocumento(u"Mantido");
    EXPECT_NO_THROW(order->Post());
    EXPECT_EQ(database_.QueryText("select DOCUMENTO || ' ' || (select count(*) from IPV where PEV_CODIGO = '" +
                                  daruz::ToUtf8(code) + "') from PEV where CODIGO = '" + daruz::ToUtf8(code) + "'"),
              "Mantido 1");
  }
}

// After the Rollback, a new customer whose save is refused by a rule that reads the module's rows
// again (a CNPJ/CPF already stored, or the database's refusal) leaves the module holding no
// record, as the Rollback left it: never the record it read inside the transaction.
TEST_F(KeptModuleHost, AfterTheRollbackARefusedSaveThatReadsItsRowsAgainHoldsNoRecord) {
  database_.ExecuteScript(
      "create exception E_RECUSA 'Recusado pela regra do banco';"
      "set term ^ ;"
      "create trigger CLI_RECUSA for CLI before insert as begin "
      "  if (new.NOME = 'Recusado!') then exception E_RECUSA; end^"
      "set term ; ^");
  struct Refusal {
    const char* name;
    std::u16string document, customerName;
  };
  const Refusal refusals[] = {
      {"a CNPJ/CPF already stored", u"45723174000110", u"Repetido"},
      {"refused by the database", u"06990590000123", u"Recusado!"},
  };
  daruz::IPtr<daruz::ICliente> customer = facade_->GetCliente();
  customer->Append();
  customer->SetCNPJCPF(u"11222333000181");
  customer->SetNome(u"Lido");
  customer->Post();
  const std::u16string code = customer->GetCodigo();
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    facade_->StartTransaction();
    ASSERT_TRUE(customer->FindCodigo(code));
    facade_->Rollback();
    customer->Append();
    customer->SetCNPJCPF(refusal.document);
    customer->SetNome(refusal.customerName);
    EXPECT_THROW(customer->Post(), daruz::Exception);
    EXPECT_EQ(customer->GetNome(), u"") << "the module holds a record";
    EXPECT_THROW(customer->Edit(), daruz::Exception);
    ASSERT_TRUE(customer->FindCodigo(code));
    EXPECT_EQ(customer->GetNome(), u"Lido");
  }
}

// After a Post the database refused, given up by Cancel (or at once, by the modules that give up a
// refused record), the module was left on the first record it held, not on the record current
// before the Append; so after a Cancel following an Append that gave up a refused record. An edit
// then reached another record than the host's. A module whose refusal reads its rows again may
// hold none of them.
TEST_F(KeptModuleHost, ARecordGivenUpLeavesTheModuleOnTheRecordBeforeItOrOnNone) {
  database_.ExecuteScript(
      "create exception E_RECUSA 'Recusado pela regra do banco';"
      "set term ^ ;"
      "create trigger AUD_RECUSA for AUD before insert as begin "
      "  if (new.DADOS containing 'Recusado!') then exception E_RECUSA; end^"
      "create trigger PEV_RECUSA for PEV before insert as begin "
      "  if (new.DOCUMENTO = 'Recusado!') then exception E_RECUSA; end^"
      "set term ; ^");
  const auto before = [](const std::u16string& mark) { return mark == u"Segundo" || mark.empty(); };
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.module);
    Kept kept = c.keep(*facade_);
    kept.fill(u"Primeiro");
    kept.post();
    kept.fill(u"Segundo");
    kept.post();
    // Refused by the database: the record stays to be corrected, then is given up.
    kept.fill(u"Recusado!");
    EXPECT_THROW(kept.post(), daruz::Exception);
    kept.cancel();
    EXPECT_PRED1(before, kept.mark()) << "after a refused Post";
    // An Append gives up the unsaved record; its own Cancel comes back to the same one.
    kept.fill(u"Recusado!");
    EXPECT_THROW(kept.post(), daruz::Exception);
    kept.fill(u"Terceiro");
    kept.cancel();
    EXPECT_PRED1(before, kept.mark()) << "after an Append that gave up a refused record";
    database_.ExecuteScript("delete from PNF; delete from NFS; delete from SPV; delete from IPV; delete from PEV;"
                            "delete from PPP; delete from TPP; delete from CLI where NOME <> '" +
                            std::string(kRegistry) + "'");
  }
}

// Records "Primeiro" and "Segundo" saved through the module, "Segundo" current; inside the host's
// transaction a record is appended and left unsaved, and the host's Rollback gives it up: the
// module stands on "Segundo" again, and its Edit and Post change that record. Then a record whose
// Post the database refuses inside the transaction (kept by the module to be corrected, or given
// up at once by a registry that reads its rows again), and the Rollback: the module stands on the
// record current before that Append, or a registry on none, never on the first record it holds.
TEST_F(KeptModuleHost, TheRollbackOfAnAppendLeavesTheModuleOnTheRecordBeforeIt) {
  database_.ExecuteScript(
      "create exception E_RECUSA 'Recusado pela regra do banco';"
      "set term ^ ;"
      "create trigger AUD_RECUSA for AUD before insert as begin "
      "  if (new.DADOS containing 'Recusado!') then exception E_RECUSA; end^"
      "create trigger PEV_RECUSA for PEV before insert as begin "
      "  if (new.DOCUMENTO = 'Recusado!') then exception E_RECUSA; end^"
      "set term ; ^");
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.module);
    // The invoices and the sales order keep a refused record; the registries give it up.
    const bool registry = c.table != "NFE" && c.table != "NFS" && c.table != "PEV";
    const auto revised = [registry](const std::u16string& mark) {
      return mark == u"Revisto" || (registry && mark.empty());
    };
    Kept kept = c.keep(*facade_);
    kept.fill(u"Primeiro");
    kept.post();
    kept.fill(u"Segundo");
    kept.post();
    facade_->StartTransaction();
    kept.fill(u"Terceiro");
    facade_->Rollback();
    EXPECT_EQ(kept.mark(), u"Segundo");
    try {
      kept.edit();
      kept.set(u"Revisto");
      kept.post();
    } catch (const daruz::Exception& e) {
      ADD_FAILURE() << e.what();
    }
    // "Revisto" the greatest mark: "Segundo" was changed, not "Primeiro".
    EXPECT_EQ(Stored(c), std::string("2 Revisto 3 ") + (c.childTable.empty() ? "-" : "2"));
    facade_->StartTransaction();
    kept.fill(u"Recusado!");
    EXPECT_THROW(kept.post(), daruz::Exception);
    facade_->Rollback();
    EXPECT_PRED1(revised, kept.mark()) << "after the Rollback of a refused record";
  }
}

// A code drawn within a save that did not stand (rolled back by the host, or refused) is drawn
// again by the next save. A receivable or a sales order draws its code from its counter table
// (year-month codes) when its first child row is appended, before its save: given up outside a
// transaction of the host, that code stays consumed and the next record takes the one after it.
// Either way nothing collides, and the audit rows that the refused record's child rows wrote at
// their own Post stay, under its code.
TEST_F(KeptModuleHost, ACodeDrawnByASaveThatDidNotStandIsDrawnAgainUnlessAChildRowDrewIt) {
  database_.ExecuteScript(
      "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA) values ('01', '3.02', 'Servicos', 'E');"
      "insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Grafica');");
  daruz::IPtr<daruz::ICliente> customer = facade_->GetCliente();
  daruz::IPtr<daruz::IContasaReceber> receivable = facade_->GetContasaReceber();
  daruz::IPtr<daruz::IPedidoDeVenda> order = facade_->GetPedidoDeVenda();
  struct Drawing {
    const char* module;
    std::string table, markColumn;
    // The module of the audit rows its child rows write at their own Post ("" without).
    std::string childAudit;
    // Whether a child row's Append draws the code, from the counter table.
    bool drawnByAChildRow;
    std::function<void(const std::u16string& Mark)> fill;
    std::function<void()> post, cancel;
    std::function<std::u16string()> code;
  };
  const Drawing drawings[] = {
      // Drawn by its Post; a customer refused by the library's own check keeps it until its Cancel.
      {"customer", "CLI", "NOME", "", false,
       [&](const std::u16string& mark) {
         customer->Append();
         customer->SetCNPJCPF(u"11222333000181");
         customer->SetNome(mark);
       },
       [&] { customer->Post(); }, [&] { customer->Cancel(); }, [&] { return customer->GetCodigo(); }},
      {"receivable", "CRE", "DOCUMENTO", "SCR", true,
       [&](const std::u16string& mark) {
         FillHostReceivable(*receivable, u"0001", u"01", 1000);
         receivable->SetDocumento(mark);
       },
       [&] { receivable->Post(); }, [&] { receivable->Cancel(); }, [&] { return receivable->GetCodigo(); }},
      {"sales order", "PEV", "DOCUMENTO", "SPV", true,
       [&](const std::u16string& mark) {
         order->Append();
         FillOrder(*order, mark);
       },
       [&] { order->Post(); }, [&] { order->Cancel(); }, [&] { return order->GetPEV_Codigo(); }},
  };
  for (const Drawing& d : drawings) {
    for (const bool refused : {false, true}) {
      SCOPED_TRACE(std::string(d.module) + (refused ? ", refused and cancelled" : ", rolled back"));
      database_.ExecuteScript(
          "delete from SPV; delete from PEV; delete from SCR; delete from VDR; delete from CRE; delete from CLI; "
          "delete from AUD; insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF) values ('01', '000001', "
          "'Papelaria Central', '45723174000110')");
      if (d.table == "CLI") database_.ExecuteScript("delete from CLI");
      std::u16string drawn;
      if (refused) {
        d.fill(TooLong(d.table, d.markColumn));
        EXPECT_THROW(d.post(), daruz::EExpected);
        drawn = d.code();
        d.cancel();
      } else {
        facade_->StartTransaction();
        d.fill(u"Desfeito");
        d.post();
        drawn = d.code();
        facade_->Rollback();
      }
      d.fill(u"Mantido");
      d.post();
      const std::u16string saved = d.code();
      EXPECT_EQ(database_.QueryText("select count(*) || ' ' || max(trim(CODIGO)) from " + d.table),
                "1 " + daruz::ToUtf8(saved));
      if (!refused) {
        EXPECT_EQ(saved, drawn);
      } else if (!d.drawnByAChildRow) {
        EXPECT_EQ(drawn, u"000001");  // kept to be corrected, then given up with its code
        EXPECT_EQ(saved, u"000001");
      } else {
        ASSERT_EQ(drawn.size(), 11u);
        EXPECT_EQ(daruz::ToUtf8(saved), std::to_string(std::stoll(daruz::ToUtf8(drawn)) + 1));
      }
      if (d.childAudit.empty()) continue;
      // The saved record's child audit row, and the refused one's under the code it had.
      const std::string rows = "select count(*) from AUD where MODULO = '" + d.childAudit + "' and trim(CHAVE) = '";
      EXPECT_EQ(database_.QueryText(rows + daruz::ToUtf8(saved) + "'"), "1");
      if (refused) {
        EXPECT_EQ(database_.QueryText(rows + daruz::ToUtf8(drawn) + "'"), "1");
      }
    }
  }
}

}  // namespace
