// Sales orders with their items and services: codes, the unit of a save and of a deletion, the
// refusals of an order in use, the replication, and the defaults an item takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "RegistriesFixture.h"
#include "SessionLogCapture.h"
#include "commercial/VtEst.h"
#include "commercial/VtItensPedidoDeVenda.h"
#include "commercial/VtPedidoDeVenda.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

// Fixture for the order tests, holding one order and the item and service objects taken from it.
// Rows posted to items_ or services_ wait in caches until order_->Post() writes them together with
// the order, so a check on the stored children belongs after that call.
class PedidoDeVenda : public RegistriesFixture {
 protected:
  // The base set-up comes first because database_ and Script are used right after it. The
  // catalogue is asked for the constraint beforehand, since adding it a second time to the same
  // database would fail. The check looks at the parent's STATUS: an order saved by these tests
  // keeps it null and may hold "FALHA", while a replica carries 0 or 1 and may not.
  static void SetUpTestSuite() {
    RegistriesFixture::SetUpTestSuite();
    // A replica may not carry the product "FALHA": a way to make the replication fail after it
    // wrote a replica's order row.
    if (database_->QueryText("select count(*) from RDB$RELATION_CONSTRAINTS where "
                             "RDB$CONSTRAINT_NAME = 'CK_IPV_FALHA'") == "0")
      Script("alter table IPV add constraint CK_IPV_FALHA check (PRO_CODIGO is distinct from 'FALHA' or not exists "
             "(select 1 from PEV where PEV.EMP_CODIGO = IPV.EMP_CODIGO and PEV.CODIGO = IPV.PEV_CODIGO and "
             "PEV.STATUS is not null))");
  }

  void SetUp() override {
    RegistriesFixture::SetUp();
    // Rows that point at an order are deleted before PEV itself. Emptying KPEV_CODIGO restarts the
    // period numbering, which is why tests can expect codes ending in 00001. The registries cover
    // the cases item defaults depend on: establishments and customers with and without a state,
    // and products with a weight of 4, 0 and null. UTILIZARMESANO starts at '0', so codes begin
    // without a period.
    Script(
        "delete from SPV; delete from IPV; delete from APV; delete from PVR; delete from RPC; delete from PEV;"
        "delete from KPEV_CODIGO; delete from ISI where SIT_CODIGO starting with 'PV'; "
        "delete from SIT where CODIGO starting with 'PV';"
        "insert into UFD (SIGLA, CODIGO, NOME) values ('SP', '35', 'São Paulo');"
        "insert into UFD (SIGLA, CODIGO, NOME) values ('RJ', '33', 'Rio de Janeiro');"
        "insert into MUN (UFD_SIGLA, CODIGO, NOME, PWS_CODIGO) values ('SP', '50308', 'São Paulo', 'ABRASF');"
        "insert into EST (EMP_CODIGO, CODIGO, NOME, MUN_UFD_SIGLA, MUN_CODIGO, TSSENHACERTIFICADO) "
        "  values ('01', 'SP', 'Matriz', 'SP', '50308', 'segredo-do-certificado');"
        "insert into EST (EMP_CODIGO, CODIGO, NOME, MUN_UFD_SIGLA) values ('01', 'RJ', 'Filial Rio', 'RJ');"
        "insert into EST (EMP_CODIGO, CODIGO, NOME) values ('01', 'SEMUF', 'Sem estado');"
        "insert into CLI (EMP_CODIGO, CODIGO, NOME, MUN_UFD_SIGLA) values ('01', 'CSP', 'Cliente SP', 'SP');"
        "insert into CLI (EMP_CODIGO, CODIGO, NOME, MUN_UFD_SIGLA) values ('01', 'CRJ', 'Cliente RJ', 'RJ');"
        "insert into CLI (EMP_CODIGO, CODIGO, NOME) values ('01', 'CSEMUF', 'Cliente sem estado');"
        "insert into PRO (EMP_CODIGO, CODIGO, NOME, PESO, CFOP_CODIGODENTROESTADO, CFOP_CODIGOFORAESTADO, "
        "  STA_CODIGO, STB_CODIGO) values ('01', 'P1', 'Papel', 4, '5102', '6102', '0', '00');"
        "insert into PRO (EMP_CODIGO, CODIGO, NOME, PESO, STA_CODIGO, STB_CODIGO) "
        "  values ('01', 'P0', 'Sem peso', 0, '1', '10');"
        "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'PNULO', 'Peso nulo');"
        "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'FALHA', 'Recusado nas réplicas');"
        "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', 'S1', 'Instalação');"
        "insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', 'S2', 'Manutenção');"
        "insert into MDS (EMP_CODIGO, CODIGO, NOME) values ('01', '01', 'Normal');"
        "insert into COB (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Carteira');"
        "insert into HIS (EMP_CODIGO, CODIGO, DESCRICAO) values ('01', 'H1', 'Venda');"
        "insert into CFOP (CODIGO, NOME) values ('5102', 'Venda no estado');"
        "insert into CFOP (CODIGO, NOME) values ('6102', 'Venda fora do estado');"
        "insert into CFOP (CODIGO, NOME) values ('5949', 'Outra saída');"
        "insert into STA (CODIGO, NOME) values ('0', 'Nacional');"
        "insert into STA (CODIGO, NOME) values ('1', 'Importação direta');"
        "insert into STA (CODIGO, NOME) values ('2', 'Importação no mercado interno');"
        "insert into STB (CODIGO, NOME) values ('00', 'Tributada');"
        "insert into STB (CODIGO, NOME) values ('10', 'Com substituição');"
        "insert into STB (CODIGO, NOME) values ('41', 'Não tributada');"
        "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'UTILIZARMESANO', '0');");
    SelectCompany(u"01");
    order_ = facade_->GetPedidoDeVenda();
    // Both child objects come from this very order_. A list taken from another order object would
    // not take part in the saves of this one.
    items_ = order_->GetItensPedidoDeVenda();
    services_ = order_->GetServicosPedidoDeVenda();
  }

  // The children are released before the order they came from, and all three before the base
  // fixture is torn down.
  void TearDown() override {
    services_.reset();
    items_.reset();
    order_.reset();
    RegistriesFixture::TearDown();
  }

  // Replaces a setting of company 01. The delete is needed because SetUp already stored some keys,
  // such as UTILIZARMESANO. Key and value are pasted into the SQL text, so neither may contain an
  // apostrophe.
  void Setting(const std::string& key, const std::string& value) {
    Script("delete from CFE where EMP_CODIGO = '01' and CODIGO = '" + key + "';" +
           "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', '" + key + "', '" + value + "')");
    // Selecting the company again follows the same order as SetUp: the settings row first, the
    // selection after it.
    SelectCompany(u"01");
  }

  // Appends an order of establishment Est and customer Cli dated Data (not saved).
  void NewOrder(const String& Est = u"SP", const String& Cli = u"CSP", TDateTime Data = EncodeDate(2024, 1, 31)) {
    order_->Append();
    order_->SetEST_Codigo(Est);
    order_->SetCLI_Codigo(Cli);
    order_->SetData(Data);
  }

  // Posts an item with a fixed quantity of 2 into the item cache; the database sees it only at
  // order_->Post(). The order must be the current one, because the item takes its code.
  void AddItem(const String& Produto, double Valor, std::int32_t Sequencial = 0) {
    items_->Append();
    items_->SetPRO_Codigo(Produto);
    items_->SetQTDE(2);
    items_->SetValor(Valor);
    // Zero means "let the module number the line". Tests pass a number to leave a gap or to
    // collide with a stored line.
    if (Sequencial != 0) items_->SetSequencial(Sequencial);
    items_->Post();
  }

  // Posts a service into its cache with the one service mode SetUp creates, '01'. Its line number
  // is left to the module.
  void AddService(const String& Servico, double Valor) {
    services_->Append();
    services_->SetSER_Codigo(Servico);
    services_->SetMDS_Codigo(u"01");
    services_->SetValor(Valor);
    services_->SetObservacao(u"Instalação");
    services_->Post();
  }

  // A saved order with one item (P1, 100) and one service (S1, 50).
  String SavedOrder(TDateTime Data = EncodeDate(2024, 1, 31)) {
    NewOrder(u"SP", u"CSP", Data);
    order_->SetDocumento(u"PED-1");
    order_->SetOBSERVACAO(u"Entregar pela manhã");
    order_->SetCONDICAOPAGAMENTO(u"30/60");
    AddItem(u"P1", 100);
    AddService(u"S1", 50);
    order_->Post();
    // The order is still current after its Post, so the code can be read here without a Find.
    return order_->GetPEV_Codigo();
  }

  // Reaches the class behind the interface, for its query and its establishment data. The cast is
  // to a reference, so another implementation would throw std::bad_cast instead of giving a null
  // pointer.
  TdmdVtItensPedidoDeVenda& ItemModule() { return dynamic_cast<TdmdVtItensPedidoDeVenda&>(*items_); }

  IPtr<IPedidoDeVenda> order_;
  IPtr<IItensPedidoDeVenda> items_;
  IPtr<IServicosPedidoDeVenda> services_;
};

// Covers the two numberings: an eleven-digit running number, and year plus month plus a five-digit
// number once UTILIZARMESANO is 1.
TEST_F(PedidoDeVenda, CodesArePerCompanyOrPeriodAndTheFirstChildRowDrawsThem) {
  NewOrder();
  order_->Post();
  EXPECT_EQ(order_->GetPEV_Codigo(), u"00000000001");
  // The first item of a new order gives the order its code at once.
  NewOrder();
  // Append alone draws the code; the item is neither filled nor posted, and the order has not been
  // saved yet.
  items_->Append();
  EXPECT_EQ(order_->GetPEV_Codigo(), u"00000000002");
  EXPECT_EQ(items_->GetPEV_CODIGO(), u"00000000002");
  // Item and order are both given up, so 00000000002 is never stored and can be drawn again below.
  items_->Cancel();
  order_->Cancel();
  // A cancelled new order takes its posted items with it (its code is drawn again: without the
  // period the code is the greatest stored plus one).
  NewOrder();
  AddItem(u"P1", 10);
  order_->Cancel();
  NewOrder();
  order_->Post();
  // Only 00000000001 was stored up to this save, so greatest plus one gives 2 again despite the
  // two cancelled orders that had drawn it.
  EXPECT_EQ(order_->GetPEV_Codigo(), u"00000000002");
  EXPECT_EQ(Committed("select count(*) from IPV"), "0");

  Setting("UTILIZARMESANO", "1");
  // The period comes from the order's date. 9 and 20 March 2024 share 202403, so they get 00001
  // and 00002, and the plain codes already stored do not push that count up.
  NewOrder(u"SP", u"CSP", EncodeDate(2024, 3, 9));
  order_->Post();
  EXPECT_EQ(order_->GetPEV_Codigo(), u"20240300001");
  NewOrder(u"SP", u"CSP", EncodeDate(2024, 3, 20));
  order_->Post();
  EXPECT_EQ(order_->GetPEV_Codigo(), u"20240300002");
  // The full list shows that the cancelled orders left no row behind.
  EXPECT_EQ(Committed("select list(CODIGO, ' ') from (select CODIGO from PEV order by CODIGO)"),
            "00000000001 00000000002 20240300001 20240300002");
}

TEST_F(PedidoDeVenda, ColumnsBlankCodesStoreNullAndFindReadsTheOrderBack) {
  NewOrder();
  order_->SetDATAPREVENTREGA(EncodeDate(2024, 2, 15));
  // Three spaces of input are tried here: a blank string, empty strings and, for IAG_CODIGO, the
  // number 0. All of them must reach the table as null, not as an empty code that no registry row
  // has.
  order_->SetTPP_Codigo(u"  ");
  order_->SetCOB_Codigo(u"0001");
  order_->SetUSU_CODIGO(u"");
  order_->SetIAG_CODIGO(0);
  order_->SetHIS_CODIGO(u"H1");
  order_->SetTDC_Codigo(u"");
  order_->SetRejeitado(1);
  order_->SetBaseICMSSubst(10.5);
  order_->Post();
  // Nulls are spelled out with coalesce because in SQL a null operand would turn the whole
  // concatenation into null. STATUS is read too: an order saved normally keeps it null, which sets
  // it apart from a replica.
  EXPECT_EQ(Committed("select coalesce(TPP_CODIGO, '<null>') || ' ' || COB_CODIGO || ' ' || "
                      "coalesce(USU_CODIGO, '<null>') || ' ' || coalesce(IAG_CODIGO, '<null>') || ' ' || HIS_CODIGO || "
                      "' ' || coalesce(TDC_CODIGO, '<null>') || ' ' || REJEITADO || ' ' || BASEICMSSUBST || ' ' || "
                      "cast(DATAPREVENTREGA as date) || ' ' || coalesce(STATUS, '<null>') from PEV"),
            "<null> 0001 <null> <null> H1 <null> 1 10.50 2024-02-15 <null>");
  EXPECT_FALSE(order_->Find(u"00000000009"));
  // The first eleven characters of this code are exactly the stored order's code. A search that
  // cut the text to the column's length would find that order by mistake.
  EXPECT_FALSE(order_->Find(u"000000000010000"));
  ASSERT_TRUE(order_->Find(u"00000000001"));
  EXPECT_EQ(order_->GetCOB_Codigo(), u"0001");
  EXPECT_EQ(order_->GetData(), EncodeDate(2024, 1, 31));
  // Compares pointers: Find loads other rows into the same child object, so an items_ taken
  // earlier stays usable.
  EXPECT_EQ(order_->GetItensPedidoDeVenda().get(), items_.get());
}

TEST_F(PedidoDeVenda, SaveWritesOrderChildrenAndAuditRowsTogether) {
  const String code = SavedOrder();
  EXPECT_EQ(Committed("select count(*) || ' ' || min(DOCUMENTO) from PEV"), "1 PED-1");
  EXPECT_EQ(Committed("select PRO_CODIGO || ' ' || SEQUENCIAL || ' ' || cast(VALOR as integer) from IPV"), "P1 1 100");
  EXPECT_EQ(Committed("select SER_CODIGO || ' ' || SEQUENCIAL || ' ' || VALOR || ' ' || OBSERVACAO from SPV"),
            "S1 1 50.00 Instalação");
  // One insertion row (I) for each of the three tables. The item's and the service's rows are
  // keyed by the order's code, not by a key of their own.
  EXPECT_EQ(Audit(u"SIS_Codigo || Modulo || Operacao || Chave"),
            u"1IPVI" + code + u"\n1PEVI" + code + u"\n1SPVI" + code);
  // The texts come in the same sequence as the rows above. Numbers use a decimal comma and dates
  // are written ddmmyyyy, so 31 January 2024 reads 31012024. Each text holds a chosen set of
  // fields: the order's DOCUMENTO, for example, was set but is not among them.
  EXPECT_EQ(AuditText(),
            u"[DADOS]\r\nEMPRESA=01\r\nPRO_CODIGO=P1\r\nSEQUENCIAL=1\r\nQTDE=2,00\r\nVALOR=100,00\r\n"
            u"Incluído através da DARuz.dll\r\n\n"
            u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=" + code + u"\r\nDATA=31012024\r\nEST_CODIGO=SP\r\nCLI_CODIGO=CSP\r\n"
            u"Incluído através da DARuz.dll\r\n\n"
            u"[DADOS]\r\nEMPRESA=01\r\nSER_CODIGO=S1\r\nSEQUENCIAL=1\r\nMDS_CODIGO=01\r\nVALOR=50,00\r\n"
            u"Incluído através da DARuz.dll\r\n");

  // Saving again sends nothing twice: the applied changes are gone from the caches.
  ASSERT_TRUE(order_->Find(code));
  order_->Edit();
  order_->SetDocumento(u"PED-1A");
  order_->Post();
  // An item still waiting in the cache would be inserted again here, giving a second row or a key
  // error.
  EXPECT_EQ(Committed("select count(*) from IPV"), "1");
  EXPECT_EQ(Committed("select DOCUMENTO from PEV"), "PED-1A");
}

// The code check reads a registry's codes in batches of at most 10 per statement, and only for
// the rows a save inserts or changes: an order whose header alone changed reads no product.
TEST_F(PedidoDeVenda, TheCodeCheckReadsTheChangedRowsCodesInBatches) {
  // Builds codes of one letter and three digits, Q001 to Q300, used both for the registry rows and
  // for the items.
  const auto product = [](int number) {
    char code[16];
    std::snprintf(code, sizeof code, "Q%03d", number);
    return std::string(code);
  };
  std::string products;
  for (int i = 1; i <= 300; ++i)
    products += "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', '" + product(i) + "', 'Item');";
  Script(products);
  // The statements that read products and customers while Step runs: "<PRO> <CLI>".
  const auto reads = [](const std::function<void()>& Step) {
    // The capture lives only as long as this call, so statements run while the order was being
    // filled are not counted.
    SessionLogCapture log;
    Step();
    const String text = log.Text();
    std::string answer;
    for (const char16_t* registry : {u"PRO", u"CLI"}) {
      // The pattern stops at the first code compared. It therefore occurs once in a statement
      // however many codes the batch holds, and the count is one of statements, not of codes.
      const String read = u"select Codigo from " + String(registry) + u" where (EMP_Codigo = '01' and Codigo = ";
      int count = 0;
      for (std::size_t at = text.find(read); at != String::npos; at = text.find(read, at + 1)) ++count;
      answer += (answer.empty() ? "" : " ") + std::to_string(count);
    }
    return answer;
  };

  // Product reads are the item count divided by 10 and rounded up: 100 gives 10, 101 needs an
  // eleventh statement for the last code, 300 gives 30. The order has a single customer, hence the
  // 1.
  const struct {
    int items;
    const char* reads;
  } orders[] = {{100, "10 1"}, {101, "11 1"}, {300, "30 1"}};
  for (const auto& o : orders) {
    SCOPED_TRACE(std::to_string(o.items) + " items");
    NewOrder();
    for (int i = 1; i <= o.items; ++i) AddItem(Utf8ToString(product(i)), 10);
    EXPECT_EQ(reads([&] { order_->Post(); }), o.reads);
  }
  // The loop ended with the order of 300 items, which is still current and serves the edits below.
  const String code = order_->GetPEV_Codigo();

  // The stored order of 300 items, its header edited: as kept by the module and as found again.
  order_->Edit();
  order_->SetDocumento(u"PED-A");
  // No item changed, so no product is read. The customer is read because the order's own row did
  // change.
  EXPECT_EQ(reads([&] { order_->Post(); }), "0 1");
  // Find reloads the 300 items from the database. Freshly loaded rows must count as unchanged just
  // like those kept since the save.
  ASSERT_TRUE(order_->Find(code));
  order_->Edit();
  order_->SetDocumento(u"PED-B");
  EXPECT_EQ(reads([&] { order_->Post(); }), "0 1");

  // One item changed: its product alone is read.
  order_->Edit();
  // The last line holds Q300; it is changed to Q001, which the first line already uses.
  items_->Last();
  items_->Edit();
  items_->SetPRO_Codigo(u"Q001");
  items_->Post();
  EXPECT_EQ(reads([&] { order_->Post(); }), "1 1");
  EXPECT_EQ(Committed("select count(*) || ' ' || min(DOCUMENTO) from PEV where CODIGO = '" + StringToUtf8(code) + "'"),
            "1 PED-B");
  // Two rows now carry Q001, the first line and the changed last one, so the edit was really
  // written.
  EXPECT_EQ(Committed("select count(*) from IPV where PRO_CODIGO = 'Q001' and PEV_CODIGO = '" + StringToUtf8(code) +
                      "'"),
            "2");
}

// The host opened the transaction, so a failed Post has to undo its own writes without ending it.
// The corrected save must then go through in that same transaction.
TEST_F(PedidoDeVenda, AFailedSaveInTheHostsTransactionLeavesNothingAndSavesOnceCorrected) {
  const String code = SavedOrder();
  // Removes the audit rows of the first save, so the counts below concern only the edit.
  Script("delete from AUD");
  facade_->StartTransaction();
  ASSERT_TRUE(order_->Find(code));
  order_->Edit();
  order_->SetDocumento(u"PED-2");
  // Line 1 is taken: the item's apply fails after the order's own row was written.
  AddItem(u"P0", 30, 1);
  const String failure = Failure([&] { order_->Post(); });
  EXPECT_NE(failure.find(u"PK_IPV"), String::npos) << StringToUtf8(failure);
  // Read while the host's transaction is still open: the order's row, written before the item
  // failed, already shows its old value again.
  EXPECT_EQ(Current(u"select DOCUMENTO from PEV"), u"PED-1");
  EXPECT_EQ(Current(u"select count(*) from AUD where MODULO = 'PEV'"), u"0");
  // The order stays in edit, with its changes kept, so the host can correct the item and post
  // again without a new Find or Edit.
  EXPECT_EQ(dynamic_cast<TdmdVtPedidoDeVenda&>(*order_).qryPEV->State(), TDataSetState::dsEdit);

  items_->Last();
  items_->Edit();
  items_->SetSequencial(2);
  items_->Post();
  order_->Post();
  facade_->Commit();
  EXPECT_EQ(Committed("select DOCUMENTO from PEV"), "PED-2");
  EXPECT_EQ(Committed("select list(PRO_CODIGO || SEQUENCIAL, ' ') from (select * from IPV order by SEQUENCIAL)"),
            "P11 P02");
  // Two Posts were tried but only the second leaves an audit row for the order.
  EXPECT_EQ(Committed("select count(*) from AUD where MODULO = 'PEV'"), "1");
}

TEST_F(PedidoDeVenda, AnOrderInUseCannotBeEditedOrDeleted) {
  struct Case {
    const char* name;
    // '@' stands for the code of the order, which is known only after the save and is filled in
    // before the script runs.
    const char* rows;
    bool inUse;
  };
  // Each refusing link is paired with a near miss that must not refuse: the order as destination
  // instead of origin, the same grouping in company 02, a stock issue of establishment RJ while
  // the order belongs to SP.
  const Case cases[] = {
      {"grouped into another order", "insert into APV (EMP_CODIGO, PEV_ORIGEM, PEV_DESTINO) values ('01', '@', 'X')",
       true},
      {"the destination of a grouping", "insert into APV (EMP_CODIGO, PEV_ORIGEM, PEV_DESTINO) values ('01', 'X', '@')",
       false},
      {"another company's grouping", "insert into APV (EMP_CODIGO, PEV_ORIGEM, PEV_DESTINO) values ('02', '@', 'X')",
       false},
      {"in a delivery manifest", "insert into PVR (EMP_CODIGO, ROM_CODIGO, PEV_CODIGO) values ('01', 'R1', '@')", true},
      {"referred to by RPC", "insert into RPC (EMP_CODIGO, PEV_CODIGO) values ('01', '@')", true},
      {"a stock issue of its establishment",
       "insert into SIT (EMP_CODIGO, CODIGO, EST_CODIGO, PEV_CODIGOORIGEM) values ('01', 'PV1', 'SP', '@')", true},
      {"another establishment's stock issue",
       "insert into SIT (EMP_CODIGO, CODIGO, EST_CODIGO, PEV_CODIGOORIGEM) values ('01', 'PV1', 'RJ', '@')", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The linking rows go before PEV, so no case inherits the previous one's link or its order.
    Script("delete from APV; delete from PVR; delete from RPC; delete from SIT where CODIGO starting with 'PV';"
           "delete from PEV");
    const String code = SavedOrder();
    Script(StringToUtf8(StringReplace(daruz::FromUtf8(c.rows), u"@", code, rfReplaceAll)));
    ASSERT_TRUE(order_->Find(code));
    // An empty text means that nothing was raised, so one comparison covers both outcomes.
    EXPECT_EQ(Failure([&] { order_->Edit(); }), c.inUse ? u"Não é possível editar este pedido de venda." : u"");
    // Where Edit was allowed the order is now in edit; Cancel ends that, so Delete is tried from
    // the same state in all cases.
    order_->Cancel();
    EXPECT_EQ(Failure([&] { order_->Delete(); }), c.inUse ? u"Não é possível excluir este pedido de venda." : u"");
    // A refused deletion must leave the row, and an allowed one must remove it.
    EXPECT_EQ(Committed("select count(*) from PEV"), c.inUse ? "1" : "0");
  }
  const String code = SavedOrder();
  // A grouping row with the order as its own origin and destination.
  Script("delete from APV; delete from PVR; delete from RPC; delete from SIT where CODIGO starting with 'PV';"
         "insert into APV (EMP_CODIGO, PEV_ORIGEM, PEV_DESTINO) values ('01', '" + StringToUtf8(code) + "', '" +
         StringToUtf8(code) + "')");
  ASSERT_TRUE(order_->Find(code));
  // This grouping also has the order as origin, yet it gets its own message naming the document
  // instead of the general "in use" one. Edit and Delete answer alike.
  EXPECT_EQ(Failure([&] { order_->Edit(); }),
            u"Agrupamento inconsistente. Documento \"" + code + u"\" como origem e destino ao mesmo tempo.");
  order_->Cancel();
  EXPECT_EQ(Failure([&] { order_->Delete(); }), u"Agrupamento inconsistente. Documento \"" + code +
                                                    u"\" como origem e destino ao mesmo tempo.");
}

TEST_F(PedidoDeVenda, DeletionTakesTheChildrenAndDropsTheirPendingChanges) {
  // Nothing has been found or saved yet, so there is no current row to delete.
  EXPECT_EQ(Failure([&] { order_->Delete(); }), u"Nenhum registro selecionado para alteração/exclusão.");
  const String code = SavedOrder();
  Script("delete from AUD");
  ASSERT_TRUE(order_->Find(code));
  // This item is only in the cache when the order is deleted: no order Post follows.
  AddItem(u"P0", 7);
  order_->Delete();
  EXPECT_EQ(Committed("select (select count(*) from PEV) || (select count(*) from IPV) || (select count(*) from SPV) "
                      "from RDB$DATABASE"),
            "000");
  // The trail holds an insertion row for the item posted just before and a deletion row (E) for
  // the order. The stored item and service that went with the order have no deletion rows of their
  // own.
  EXPECT_EQ(Audit(u"Modulo || Operacao || Chave"), u"IPVI" + code + u"\nPEVE" + code);
  EXPECT_NE(AuditText().find(u"[DADOS]\r\nEMPRESA=01\r\nCODIGO=" + code +
                             u"\r\nEST_CODIGO=SP\r\nCLI_CODIGO=CSP\r\nDATA=31012024\r\nExcluído através da DARuz.dll"),
            String::npos)
      << StringToUtf8(AuditText());
  // Both ends at once means that the item list is empty.
  EXPECT_TRUE(items_->Eof() && items_->Bof());
  // A new order saved later does not carry the dropped item.
  NewOrder();
  order_->Post();
  // A pending insert left in the cache would be sent by this save and show up here.
  EXPECT_EQ(Committed("select count(*) from IPV"), "0");
}

TEST_F(PedidoDeVenda, ReplicasAreDatedByPeriodCodedInTheSourcesPeriodAndCopyTheStoredRows) {
  struct Case {
    const char* name;
    TDateTime date;
    std::int32_t every;
    const char16_t* kind;
    std::vector<TDateTime> dates;
  };
  // Each date is counted from the source's date, not from the previous replica: 31 January gives
  // 29 February and then 31 March, where chaining would give 29 March. Fifteen-day steps cross the
  // leap day: 15 February, 1 March, 16 March. Only the lower-case "d" is seen to count days; "D"
  // with 2 moves from 30 November to 30 January.
  const Case cases[] = {
      {"months from the 31st", EncodeDate(2024, 1, 31), 1, u"m",
       {EncodeDate(2024, 2, 29), EncodeDate(2024, 3, 31), EncodeDate(2024, 4, 30)}},
      {"every 15 days", EncodeDate(2024, 1, 31), 15, u"d",
       {EncodeDate(2024, 2, 15), EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 16)}},
      {"an upper-case D counts months", EncodeDate(2023, 11, 30), 2, u"D",
       {EncodeDate(2024, 1, 30), EncodeDate(2024, 3, 30), EncodeDate(2024, 5, 30)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CalculaDatasReplicas(c.date, 3, c.every, c.kind), c.dates);
  }

  const String code = SavedOrder();
  // A change of the order pending for its Post refuses the replica, which would leave it out:
  // nothing is written and the change stays.
  AddItem(u"P0", 9);
  Script("delete from AUD");
  // Only the beginning of the message is compared, up to and including the '|'; what follows it is
  // left open.
  EXPECT_EQ(ExpectedFailure([&] { order_->ReplicaPedidoDeVenda(2, 1, u"m", 3.5, 7.25); })
                .rfind(u"As linhas de Itens do Pedido de Venda são gravadas pelo Post de Pedido de Venda: grave-o "
                       u"ou cancele-o antes.|", 0),
            0u);
  EXPECT_EQ(Committed("select count(*) from PEV"), "1");
  items_->Last();
  EXPECT_EQ(items_->GetPRO_Codigo(), u"P0");
  // Drops the pending P0 item, so nothing blocks the replication and the replicas have only the
  // stored P1 to copy.
  order_->Cancel();
  order_->ReplicaPedidoDeVenda(2, 1, u"m", 3.5, 7.25);
  // The replicas fall in February and March but are coded 202401, the period of the source. They
  // take this form although UTILIZARMESANO is '0'. Document, payment terms and note are copied,
  // whereas the two tax amounts are the arguments 3.5 and 7.25. STATUS is 1 because approval is
  // off.
  EXPECT_EQ(Committed("select list(CODIGO || ' ' || cast(DATA as date) || ' ' || STATUS || ' ' || DOCUMENTO || ' ' || "
                      "CONDICAOPAGAMENTO || ' ' || OBSERVACAO || ' ' || BASEICMSSUBST || ' ' || VALORICMSSUBST, '; ') "
                      "from (select * from PEV where CODIGO <> '" + StringToUtf8(code) + "' order by CODIGO)"),
            "20240100001 2024-02-29 1 PED-1 30/60 Entregar pela manhã 3.50 7.25; "
            "20240100002 2024-03-31 1 PED-1 30/60 Entregar pela manhã 3.50 7.25");
  // The source's item is listed along with the copies, which shows that it was left alone and that
  // line number, value and CFOP were carried over.
  EXPECT_EQ(Committed("select list(PEV_CODIGO || ' ' || PRO_CODIGO || ' ' || SEQUENCIAL || ' ' || cast(VALOR as integer) || ' ' || "
                      "coalesce(CFOP_CODIGO, '<null>') || ' ' || coalesce(STBSN_CODIGO, '<null>'), '; ') from "
                      "(select * from IPV order by PEV_CODIGO)"),
            StringToUtf8(code) + " P1 1 100 5102 <null>; 20240100001 P1 1 100 5102 <null>; "
                                 "20240100002 P1 1 100 5102 <null>");
  EXPECT_EQ(Committed("select list(PEV_CODIGO || ' ' || SER_CODIGO || ' ' || OBSERVACAO, '; ') from "
                      "(select * from SPV where PEV_CODIGO starting with '2024' order by PEV_CODIGO)"),
            "20240100001 S1 Instalação; 20240100002 S1 Instalação");
  // AUD was emptied before the replication, so this shows that replicas are written without audit
  // rows.
  EXPECT_EQ(Committed("select count(*) from AUD"), "0");
  // The module's own queries stay as they were.
  EXPECT_EQ(order_->GetPEV_Codigo(), code);
  items_->Last();
  EXPECT_EQ(items_->GetPRO_Codigo(), u"P1");

  // With approval on, replicas wait for it (STATUS 0).
  Setting("UTILIZARAPROVPEV", "1");
  // Ten days after 31 January is 10 February. The number goes on from the two earlier replicas to
  // 00003, since the source's period is the same.
  order_->ReplicaPedidoDeVenda(1, 10, u"d", 0, 0);
  EXPECT_EQ(Committed("select CODIGO || ' ' || cast(DATA as date) || ' ' || STATUS from PEV where CODIGO = "
                      "'20240100003'"),
            "20240100003 2024-02-10 0");
}

TEST_F(PedidoDeVenda, ReplicationRefusalsAndFailuresWriteNothing) {
  EXPECT_EQ(Failure([&] { order_->ReplicaPedidoDeVenda(1, 1, u"m", 0, 0); }),
            u"Nenhum registro selecionado para alteração/exclusão.");
  const String code = SavedOrder();
  EXPECT_EQ(Failure([&] { order_->ReplicaPedidoDeVenda(-1, 1, u"m", 0, 0); }),
            u"A quantidade de períodos da replicação não pode ser negativa.");
  // Zero is accepted and does nothing, unlike the negative count just above.
  order_->ReplicaPedidoDeVenda(0, 1, u"m", 0, 0);
  EXPECT_EQ(Committed("select count(*) from PEV"), "1");

  // A replica's item refused by the database, inside the host's transaction after a write of
  // the host's own: the replica's order row and its code go, the host's write stays.
  ASSERT_TRUE(order_->Find(code));
  order_->Edit();
  // The source itself may hold this product because its STATUS is null; the constraint refuses it
  // only in the copy.
  AddItem(u"FALHA", 1);
  order_->Post();
  facade_->StartTransaction();
  // A write of the host on the same connection, placed before the replication. If the failure
  // rolled back the whole transaction, this value would be lost.
  Connection()->Execute(u"update PEV set DOCUMENTO = 'HOST' where CODIGO = '" + code + u"'");
  const String failure = Failure([&] { order_->ReplicaPedidoDeVenda(2, 1, u"m", 0, 0); });
  // The message opens with the module's own text and carries the database's error after it, so
  // both parts are checked.
  EXPECT_EQ(failure.rfind(u"Erro ao replicar itens do pedido.\r", 0), 0u) << StringToUtf8(failure);
  EXPECT_NE(failure.find(u"CK_IPV_FALHA"), String::npos) << StringToUtf8(failure);
  // The transaction must still be open and fit to commit after the failure.
  facade_->Commit();
  EXPECT_EQ(Committed("select list(CODIGO || ' ' || DOCUMENTO) from PEV"), StringToUtf8(code) + " HOST");
  // The period's counter row went with the replica, so the failed attempt uses up no number.
  EXPECT_EQ(Committed("select count(*) from KPEV_CODIGO"), "0");
}

TEST_F(PedidoDeVenda, ItemsTakeWeightCfopAndTaxSituationDefaults) {
  struct Case {
    const char* name;
    const char16_t* est;
    const char16_t* cli;
    const char16_t* product;
    const char16_t* cfop;  // set by the host; nullptr: left blank
    const char16_t* sta;
    const char16_t* stb;
    const char* stored;    // VALORPESO CFOP STA STB
  };
  // The item's row as its Post left it in the cache.
  const auto cached = [&] {
    // Reads the current row of the module's own query, which shows the defaults before anything is
    // written to the database.
    TNqQuery& q = *ItemModule().qryIPV;
    const auto text = [&](const char16_t* column) {
      TNqField* f = q.FieldByName(column);
      return f->IsNull() ? std::string("<null>") : StringToUtf8(f->AsString());
    };
    // The weight value is the item's value divided by the product's weight: 100 / 4 = 25. Rounding
    // spares the comparison any floating-point remainder.
    return std::to_string(std::lround(q.FieldByName(u"VALORPESO")->AsFloat())) + " " + text(u"CFOP_CODIGO") + " " +
           text(u"STA_CODIGO") + " " + text(u"STB_CODIGO");
  };
  // The CFOP depends on both states: SP to SP takes the product's in-state 5102, SP to RJ its
  // 6102, and a missing state on either side leaves it null. STA and STB come from the product
  // alone, so they are filled even then. A weight of 0 or null gives 0 and no division. P0 has tax
  // codes but no CFOP, hence "0 <null> 1 10".
  const Case cases[] = {
      {"same state", u"SP", u"CSP", u"P1", nullptr, nullptr, nullptr, "25 5102 0 00"},
      {"different states", u"SP", u"CRJ", u"P1", nullptr, nullptr, nullptr, "25 6102 0 00"},
      {"establishment without a state", u"SEMUF", u"CSP", u"P1", nullptr, nullptr, nullptr, "25 <null> 0 00"},
      {"customer without a state", u"RJ", u"CSEMUF", u"P1", nullptr, nullptr, nullptr, "25 <null> 0 00"},
      {"host's codes stay", u"SP", u"CRJ", u"P1", u"5949", u"2", u"41", "25 5949 2 41"},
      {"no weight", u"SP", u"CSP", u"PNULO", nullptr, nullptr, nullptr, "0 <null> <null> <null>"},
      {"weight 0", u"SP", u"CSP", u"P0", nullptr, nullptr, nullptr, "0 <null> 1 10"},
      // The previous case's product gives no defaults to an unknown one, which the order's Post
      // then refuses.
      {"unknown product", u"SP", u"CSP", u"NENHUM", nullptr, nullptr, nullptr, "0 <null> <null> <null>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewOrder(c.est, c.cli);
    items_->Append();
    items_->SetPRO_Codigo(c.product);
    items_->SetValor(100);
    // Codes are set only where the case names one; an untouched field is what lets the default
    // apply.
    if (c.cfop) items_->SetCFOP_Codigo(c.cfop);
    if (c.sta) items_->SetSTA_Codigo(c.sta);
    if (c.stb) items_->SetSTB_Codigo(c.stb);
    items_->Post();
    EXPECT_EQ(cached(), c.stored);
    // The item's own Post accepted the unknown product; it is the order's Post that checks the
    // code. The text is compared up to the '|', and Cancel then drops the order together with its
    // item.
    if (String(c.product) == u"NENHUM") {
      const String falha = ExpectedFailure([&] { order_->Post(); });
      EXPECT_EQ(falha.substr(0, falha.find(u'|')), u"Item NENHUM não cadastrado.");
      order_->Cancel();
    } else {
      order_->Post();
      // The same four values are read back from the table, so the save changes nothing the item's
      // Post had settled.
      EXPECT_EQ(Committed("select cast(VALORPESO as integer) || ' ' || coalesce(CFOP_CODIGO, '<null>') || ' ' || "
                          "coalesce(STA_CODIGO, '<null>') || ' ' || coalesce(STB_CODIGO, '<null>') from IPV where "
                          "PEV_CODIGO = '" + StringToUtf8(order_->GetPEV_Codigo()) + "'"),
                c.stored);
    }
    // The establishment was read; its password does not outlive the item's save.
    EXPECT_EQ(ItemModule().DadosEstabelecimento.Codigo, c.est);
    EXPECT_EQ(ItemModule().DadosEstabelecimento.SenhaCertificado, u"");
  }
  // CONTAINING ignores case, so the certificate password is not found in the audit texts in any
  // mix of capitals.
  EXPECT_EQ(Committed("select count(*) from AUD where DADOS containing 'segredo'"), "0");
}

TEST_F(PedidoDeVenda, ChildRowsAreNumberedAndFoundByTheBoundCode) {
  const String code = SavedOrder();
  ASSERT_TRUE(order_->Find(code));
  order_->Edit();
  AddItem(u"P0", 1);
  AddItem(u"P0", 2, 7);
  AddItem(u"P0", 3);
  order_->Post();
  EXPECT_EQ(Committed("select list(SEQUENCIAL || '=' || cast(VALOR as integer), ' ') from (select * from IPV order by SEQUENCIAL)"),
            "1=100 2=1 7=2 8=3");
  // After a deletion the next line still takes the highest + 1.
  ASSERT_TRUE(items_->Find(code, 2));
  items_->Delete();
  order_->Edit();
  // Services are numbered apart from items: this one becomes 2, although the items have already
  // reached 8.
  AddService(u"S2", 5);
  order_->Post();
  ASSERT_TRUE(order_->Find(code));
  order_->Edit();
  AddItem(u"P0", 4);
  order_->Post();
  EXPECT_EQ(Committed("select list(SEQUENCIAL, ' ') from (select * from IPV order by SEQUENCIAL)"), "1 7 8 9");
  EXPECT_EQ(Committed("select list(SER_CODIGO || SEQUENCIAL, ' ') from (select * from SPV order by SEQUENCIAL)"),
            "S11 S22");

  struct Case {
    String code;
    bool found;
  };
  // A code wrapped in one pair of apostrophes is found like the bare code. Any other apostrophe is
  // plain text of the value looked for, so the two cases with "or" match no row instead of
  // widening the search. A code of 300 characters simply finds nothing.
  const Case cases[] = {{code, true},
                        {u"'" + code + u"'", true},
                        {u"'" + code + u"' or ''='", false},
                        {code + u"' or '1'='1", false},
                        {String(300, u'9'), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.code));
    EXPECT_EQ(items_->Find(c.code, 1), c.found);
    EXPECT_EQ(services_->Find(c.code, 2), c.found);
    if (c.found) {
      EXPECT_EQ(items_->GetVALOR(), 100);
      EXPECT_EQ(services_->GetSER_Codigo(), u"S2");
    }
  }
}

TEST_F(PedidoDeVenda, TheEstablishmentIsReadWithItsStateAndMunicipality) {
  // The flags are stored as numbers and not read alike: 2 gives false for OPTANTESIMPLES but true
  // for EXIBIRRETENCOES, while 1 gives true for INCENTIVOFISCAL. RETEMIRRF is handed over as the
  // number itself.
  Script("update EST set VERSAONFE = '4.00', OPTANTESIMPLES = 2, EXIBIRRETENCOES = 2, INCENTIVOFISCAL = 1, "
         "BAIRRO = 'Sé', CEP = '01001000', RETEMIRRF = 3 where CODIGO = 'SP'");
  TDadosEstabelecimento sp;
  TVtEstabelecimento::GetESTInfo(u"01", u"SP", sp);
  EXPECT_EQ(sp.Nome, u"Matriz");
  EXPECT_EQ(sp.EST_CodigoUf, u"35");
  EXPECT_EQ(sp.MUN_UFD_Codigo, u"35");
  EXPECT_EQ(sp.MUN_Nome, u"São Paulo");
  EXPECT_EQ(sp.pws_codigo, u"ABRASF");
  EXPECT_EQ(sp.Bairro + sp.CEP, u"Sé01001000");
  EXPECT_EQ(sp.VersaoNFE, u"4.00");
  EXPECT_FALSE(sp.OptanteSimples);
  EXPECT_TRUE(sp.ExibirRetencoesDadosAdicionais);
  EXPECT_TRUE(sp.IncentivoFiscal);
  EXPECT_EQ(sp.RetemIRRF, 3);
  // The caller of GetESTInfo does receive the password. It is the item module that clears its own
  // copy after use.
  EXPECT_EQ(sp.SenhaCertificado, u"segredo-do-certificado");

  TDadosEstabelecimento rj;
  TVtEstabelecimento::GetESTInfo(u"01", u"RJ", rj);
  // This establishment has no VERSAONFE, so "2.00" is the value used in its absence. It also has a
  // state but no municipality: the state's code is still found and the municipality's name stays
  // empty.
  EXPECT_EQ(rj.VersaoNFE, u"2.00");
  EXPECT_EQ(rj.MUN_Nome, u"");
  EXPECT_EQ(rj.EST_CodigoUf, u"33");

  // A code longer than its column is one no establishment has.
  TDadosEstabelecimento none;
  // Such a code raises no error; the result just stays empty.
  TVtEstabelecimento::GetESTInfo(u"01", String(40, u'E'), none);
  EXPECT_EQ(none.Nome + none.EST_CodigoUf, u"");

  // A look-up the database refuses: a character the connection cannot hold.
  try {
    TVtEstabelecimento::GetESTInfo(u"01", u"Z\u0142", rj);
    ADD_FAILURE() << "no exception";
  } catch (const daruz::EExpected& e) {
    // The database's text is wrapped between "Erro: " and the name of the unit and method, and
    // raised as EExpected. Only the two ends are compared.
    EXPECT_EQ(e.Message().rfind(u"Erro: ", 0), 0u);
    EXPECT_TRUE(EndsStr(u" Unidade: VtEst Metodo: GetESTInfo", e.Message())) << StringToUtf8(e.Message());
  }
}

// A read of the establishment that meets a dropped connection raises the database's own error, not
// the wrapped one of its other failures, and leaves no certificate password behind.
TEST_F(PedidoDeVenda, AnEstablishmentReadThatMeetsTheDropRaisesTheDatabasesError) {
  TDadosEstabelecimento sp;
  TVtEstabelecimento::GetESTInfo(u"01", u"SP", sp);
  // Makes sure that the structure holds the password first; otherwise finding it empty at the end
  // would prove nothing.
  ASSERT_EQ(sp.SenhaCertificado, u"segredo-do-certificado");
  // Deleting an attachment's row in MON$ATTACHMENTS makes Firebird close that connection. The id
  // is asked through Current, so the connection cut is the one that answers it.
  Script("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = " +
         StringToUtf8(Current(u"select current_connection from rdb$database")));
  try {
    TVtEstabelecimento::GetESTInfo(u"01", u"SP", sp);
    ADD_FAILURE() << "no exception";
  } catch (const daruz::Exception& e) {
    EXPECT_NE(e.ClassName(), u"EExpected");
    EXPECT_NE(e.Message().find(u"connection shutdown"), String::npos) << StringToUtf8(e.Message());
    EXPECT_EQ(e.Message().find(u"Unidade: VtEst"), String::npos) << StringToUtf8(e.Message());
  }
  // The same structure was filled by the first read, so the failed second one must have cleared
  // the password.
  EXPECT_EQ(sp.SenhaCertificado, u"");
}

}  // namespace
