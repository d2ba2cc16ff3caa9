/*
 * Loads purchase quotations through the facade and checks the whole tree: quotation, items,
 * supplier quotes. The data come from rows seeded by the fixture, while stock balances come from a
 * fake stock service that is registered for the duration of each test and logs every request. The
 * seed is arranged so that a wrong order, a partial match of codes or a join that forgets the
 * company changes a result. The last tests cover a missing stock service and the binding of
 * parameters by kind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "EntityHelpersFixture.h"
#include "facade/VtColetas.h"
#include "facade/VtFactories.h"
#include "facade/VtDadosColeta.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"

namespace {

// A stock object that answers a fixed balance per product and records what it was asked.
struct SaldoPedido {
  // One logged request. The company is the one the stock object was created for; the other fields
  // are the arguments of the call.
  String empresa, ces, pro;
  TDateTime data;
  int lote;
};

// Keeps a reference to the fixture's list, not a copy, so that requests stay readable after the
// service object is released. The list must therefore outlive every instance.
class FakeAlmoxarifado : public TInterfacedObject, public IAlmoxarifado {
 public:
  FakeAlmoxarifado(String empresa, std::vector<SaldoPedido>& pedidos)
      : empresa_(std::move(empresa)), pedidos_(pedidos) {}
  double GetSaldoEstoque(const String& ces, const String& pro, TDateTime data, std::int32_t lote) override {
    pedidos_.push_back({empresa_, ces, pro, data, lote});
    // Only P1 has a balance. A mix-up between products shows as 0 where 7.5 is expected.
    return pro == u"P1" ? 7.5 : 0;
  }
  // The remaining operations are there to satisfy the interface and answer with empty lists.
  IListaRequisitantes GetListaRequisitantes(const String&) override { return {}; }
  IListaEstoquesPRO_CES_LOTE GetSaldoEstoqueGeral(const String&, TDateTime) override { return {}; }
  IListaEstoqueAtivoComLote GetSaldoEstoqueAtivoComLote(const String&, TDateTime) override { return {}; }

 private:
  String empresa_;
  std::vector<SaldoPedido>& pedidos_;
};

class Coletas : public EntityHelpersFixture {
 protected:
  void SetUp() override {
    EntityHelpersFixture::SetUp();
    // The factory gets the company's code and returns a new object per call. It captures the
    // fixture, so it must be unregistered before the fixture goes away.
    SetFacadeService(&TFacadeServices::Almoxarifado, [this](const String& empresa) {
      return IPtr<IAlmoxarifado>(new FakeAlmoxarifado(empresa, pedidos_));
    });
    // The item P2 is inserted before P1 and supplier Zeta before Alfa, so that insertion order
    // differs from the expected one. Company 02 has a quotation with the code Q1 as well, but no
    // items, quotes or requisitions.
    Script(
        "insert into EST (EMP_CODIGO, CODIGO, NOME) values ('01', 'E1', 'Matriz');"
        "insert into EST (EMP_CODIGO, CODIGO, NOME) values ('01', 'E2', 'Filial');"
        "insert into CES (EMP_CODIGO, CODIGO, NOME) values ('01', 'A1', 'Almoxarifado');"
        "insert into PRO (EMP_CODIGO, CODIGO, NOME, UNIDADE, UNIDADEENTRADA, COMPDESCRICAO, VALIDADEMINIMA, "
        "CODIGOINTERNO, FATORCONVERSAO) values ('01', 'P1', 'Papel', 'FL', 'CX', 'A4 75g', 30, 'INT-1', 500);"
        "insert into PRO (EMP_CODIGO, CODIGO, NOME) values ('01', 'P2', 'Caneta');"
        "insert into FRN (EMP_CODIGO, CODIGO, NOME) values ('01', 'F1', 'Zeta Papéis');"
        "insert into FRN (EMP_CODIGO, CODIGO, NOME) values ('01', 'F2', 'Alfa Papéis');"
        "insert into MAR (EMP_CODIGO, CODIGO, NOME) values ('01', 'M1', 'Chamex');"
        "insert into CLT (EMP_CODIGO, CODIGO, EST_CODIGO, CES_CODIGO, DATA, USU_CODIGO, CRITERIO, OBS) values "
        "('01', 'Q1', 'E1', 'A1', '2024-03-10', 'ANA', 2, 'urgente');"
        "insert into CLT (EMP_CODIGO, CODIGO, EST_CODIGO, DATA) values ('01', 'Q2', 'E2', '2024-04-20');"
        "insert into CLT (EMP_CODIGO, CODIGO, EST_CODIGO, DATA) values ('02', 'Q1', 'E1', '2024-03-10');"
        "insert into ICL (EMP_CODIGO, CLT_CODIGO, PRO_CODIGO, QUANTIDADE, DATAVALIDADE, DTLIMITEENTREGA) values "
        "('01', 'Q1', 'P2', 10, null, null);"
        "insert into ICL (EMP_CODIGO, CLT_CODIGO, PRO_CODIGO, QUANTIDADE, DATAVALIDADE, DTLIMITEENTREGA) values "
        "('01', 'Q1', 'P1', 3, '2024-12-31', '2024-03-31');"
        "insert into ICL (EMP_CODIGO, CLT_CODIGO, PRO_CODIGO, QUANTIDADE) values ('01', 'Q2', 'P2', 1);"
        "insert into FIC (EMP_CODIGO, CLT_CODIGO, PRO_CODIGO, FRN_CODIGO, SEQUENCIAL, SITUACAO, QUANTIDADE, VALOR, "
        "DESCONTO, ACRESCIMO, MAR_CODIGO, TIPOFRETE, FRETE, CONDICAOPAGAMENTO, VALORORIGINAL, FATORCONVERSAO, OBS, "
        "PREVISAO) values ('01', 'Q1', 'P1', 'F1', 1, 1, 3, 10, 1, 2, 'M1', 'C', 15, '30 dias', 11, 500, 'ok', "
        "'2024-03-20');"
        "insert into FIC (EMP_CODIGO, CLT_CODIGO, PRO_CODIGO, FRN_CODIGO, SEQUENCIAL, QUANTIDADE, VALOR) values "
        "('01', 'Q1', 'P1', 'F2', 1, 3, 9.5);"
        "insert into FIC (EMP_CODIGO, CLT_CODIGO, PRO_CODIGO, FRN_CODIGO, SEQUENCIAL, QUANTIDADE, VALOR) values "
        "('01', 'Q2', 'P2', 'F2', 1, 1, 2);"
        // Q1 serves requisitions 123 and 12 (123 first); Q2 serves 12 twice and 123.
        "insert into RIT (EMP_CODIGO, CODIGO) values ('01', '123');"
        "insert into RIT (EMP_CODIGO, CODIGO) values ('01', '12');"
        "insert into IRE (EMP_CODIGO, RIT_CODIGO, PRO_CODIGO, CLT_CODIGO) values ('01', '123', 'P1', 'Q1');"
        "insert into IRE (EMP_CODIGO, RIT_CODIGO, PRO_CODIGO, CLT_CODIGO) values ('01', '12', 'P1', 'Q1');"
        "insert into IRE (EMP_CODIGO, RIT_CODIGO, PRO_CODIGO, CLT_CODIGO) values ('01', '12', 'P2', 'Q2');"
        "insert into IRE (EMP_CODIGO, RIT_CODIGO, PRO_CODIGO, CLT_CODIGO) values ('01', '12', 'P3', 'Q2');"
        "insert into IRE (EMP_CODIGO, RIT_CODIGO, PRO_CODIGO, CLT_CODIGO) values ('01', '123', 'P4', 'Q2')");
  }
  void TearDown() override {
    // The service table outlives the test. Left in place, the factory would point at a destroyed
    // fixture.
    SetFacadeService(&TFacadeServices::Almoxarifado, nullptr);
    EntityHelpersFixture::TearDown();
  }

  // Empty texts and zero dates mean no filter, so this returns all quotations of the company.
  TArrayDadosColeta Todas(const String& empresa = u"01") {
    return facade_->GetColetas(empresa, u"", 0, 0, u"", u"", u"", u"");
  }

  // Reduces a result to its codes in the order returned, so one comparison checks both the
  // selection and the sorting.
  static std::vector<String> Codigos(const TArrayDadosColeta& coletas) {
    std::vector<String> codigos;
    for (const auto& coleta : coletas) codigos.push_back(coleta->GetCodigo());
    return codigos;
  }

  // Filled by the fake service in the order of the calls.
  std::vector<SaldoPedido> pedidos_;
};

TEST_F(Coletas, QuotationTreeWithItemsBalancesAndQuotes) {
  const TArrayDadosColeta coletas = Todas();
  // An ASSERT, because the lines below index the array and would read past its end if a quotation
  // were missing.
  ASSERT_EQ(Codigos(coletas), (std::vector<String>{u"Q1", u"Q2"}));

  IDadosColeta& q1 = *coletas[0];
  EXPECT_EQ(q1.GetEmp_Codigo(), u"01");
  EXPECT_EQ(q1.GetEst_Codigo() + u"|" + q1.GetEst_Nome(), u"E1|Matriz");
  EXPECT_EQ(q1.GetCes_Codigo() + u"|" + q1.GetCes_Nome(), u"A1|Almoxarifado");
  EXPECT_EQ(q1.GetData(), EncodeDate(2024, 3, 10));
  EXPECT_EQ(q1.GetCriterio(), 2);
  EXPECT_EQ(q1.GetObs(), u"urgente");
  EXPECT_EQ(q1.GetUsu_Codigo(), u"ANA");
  // Whole codes: 12 after 123 is a code of its own.
  EXPECT_EQ(q1.GetRequisicoes(), u"123;12");
  // The list follows the order in which each requisition first appears, not its value. Q2 serves
  // 12 twice and 123 once, and 12 is listed a single time.
  EXPECT_EQ(coletas[1]->GetRequisicoes(), u"12;123");
  // Q2 has no stock centre. It must still be returned, with an empty name, so the lookup of the
  // centre may not filter quotations out.
  EXPECT_EQ(coletas[1]->GetCes_Nome(), u"");

  const TArrayDadosColetaItem itens = q1.GetArrayDadosColetaItem();
  ASSERT_EQ(itens.size(), 2u);
  // P1 comes first although it was inserted second and its name, Papel, sorts after Caneta: the
  // order is by product code.
  IDadosColetaItem& p1 = *itens[0];
  EXPECT_EQ(p1.GetClt_Codigo() + u"|" + p1.GetPro_Codigo() + u"|" + p1.GetPro_Nome(), u"Q1|P1|Papel");
  EXPECT_EQ(p1.GetQuantidade(), 3);
  // The seed has UNIDADE FL and UNIDADEENTRADA CX. The plain unit is the one for output, so the
  // pair reads CX for entry and FL for exit.
  EXPECT_EQ(p1.GetUndEntrada() + u"|" + p1.GetUndSaida(), u"CX|FL");
  EXPECT_EQ(p1.GetPro_Compdescricao(), u"A4 75g");
  EXPECT_EQ(p1.GetDataValidade(), EncodeDate(2024, 12, 31));
  EXPECT_EQ(p1.GetDtlimiteEntrega(), EncodeDate(2024, 3, 31));
  EXPECT_EQ(p1.GetValidadeMinima(), 30);
  EXPECT_EQ(p1.GetPro_Codigointerno(), u"INT-1");
  EXPECT_EQ(p1.GetPro_FatorConversao(), 500);
  EXPECT_EQ(p1.GetSaldo(), 7.5);

  // One balance per item: the quotation's company and stock centre, the server's date, all lots.
  ASSERT_EQ(pedidos_.size(), 3u);
  // Three requests answer for three items: P1 and P2 of Q1, then P2 of Q2. They are logged in the
  // order the tree is built, which lets the checks pick them by position.
  EXPECT_EQ(pedidos_[0].empresa + u"|" + pedidos_[0].ces + u"|" + pedidos_[0].pro, u"01|A1|P1");
  EXPECT_EQ(pedidos_[0].data, DataHoraServidor(true));
  // Lot 0 asks for the balance over all lots.
  EXPECT_EQ(pedidos_[0].lote, 0);
  // The third request belongs to Q2, which has no stock centre: the balance is still asked for,
  // with an empty centre.
  EXPECT_EQ(pedidos_[2].ces + u"|" + pedidos_[2].pro, u"|P2");

  // Quotes by supplier name.
  const TArrayDadosColetaFornecedor quotes = p1.GetArrayDadosColetaFornecedor();
  // F2 precedes F1 here because Alfa sorts before Zeta; by supplier code it would be the other way
  // round.
  ASSERT_EQ(quotes.size(), 2u);
  EXPECT_EQ(quotes[0]->GetFrn_Nome(), u"Alfa Papéis");
  IDadosColetaFornecedor& zeta = *quotes[1];
  EXPECT_EQ(zeta.GetFrn_Codigo() + u"|" + zeta.GetFrn_Nome(), u"F1|Zeta Papéis");
  EXPECT_EQ(zeta.GetEmp_Codigo() + u"|" + zeta.GetClt_Codigo() + u"|" + zeta.GetPro_Codigo(), u"01|Q1|P1");
  EXPECT_EQ(zeta.GetSequencial(), 1);
  EXPECT_EQ(zeta.GetSituacao(), 1);
  // VALOR 10, DESCONTO 1, QUANTIDADE 3, ACRESCIMO 2.
  EXPECT_EQ(zeta.GetValortotal(), 29);
  // The discount is per unit and the surcharge is for the line: (10 - 1) * 3 + 2 gives the total
  // of 29, and 1 * 3 gives the discount of 3.
  EXPECT_EQ(zeta.GetDescontoTotal(), 3);
  EXPECT_EQ(zeta.GetValor(), 10);
  EXPECT_EQ(zeta.GetDesconto(), 1);
  EXPECT_EQ(zeta.GetAcrescimo(), 2);
  EXPECT_EQ(zeta.GetMar_Codigo() + u"|" + zeta.GetMar_Nome(), u"M1|Chamex");
  EXPECT_EQ(zeta.GetTipofrete() + u"|" + zeta.GetCondicaopagamento() + u"|" + zeta.GetObs(), u"C|30 dias|ok");
  EXPECT_EQ(zeta.GetFrete(), 15);
  EXPECT_EQ(zeta.GetValorOriginal(), 11);
  EXPECT_EQ(zeta.GetFatorConversao(), 500);
  EXPECT_EQ(zeta.GetPrevisao(), EncodeDate(2024, 3, 20));
  // The seeded quote has no validity date, and a null date reads as 0.
  EXPECT_EQ(zeta.GetDataValidade(), 0);

  // An item nobody quoted has an empty array.
  EXPECT_TRUE(itens[1]->GetArrayDadosColetaFornecedor().empty());

  // The host may ask each object for its interface.
  void* found = nullptr;
  // A successful query adds a reference that belongs to the caller, hence the Release below.
  // Without it the item would never be freed.
  ASSERT_EQ(itens[0]->QueryInterface(IDadosColetaItem::IID, &found), S_OK);
  EXPECT_EQ(found, itens[0].get());
  itens[0]->Release();
  // An item is not a quotation. The refused request hands out no reference, so there is nothing to
  // release.
  EXPECT_EQ(itens[0]->QueryInterface(IDadosColeta::IID, &found), E_NOINTERFACE);
}

TEST_F(Coletas, Filters) {
  // One row per filter, with the texts in the order est, ces, rit, pro, frn. The codes in expected
  // are in the order the facade must return them.
  struct Case {
    const char* name;
    TDateTime inicial, final_;
    const char16_t *est, *ces, *rit, *pro, *frn;
    std::vector<String> expected;
  };
  const TDateTime marco = EncodeDate(2024, 3, 1);
  const TDateTime fimMarco = EncodeDate(2024, 3, 31);
  // The range applies only when the end date is given too: a start in 2030 with no end still
  // returns both quotations. Supplier F2 quoted in both, so in the combined case it is the range
  // that removes Q2, dated 20 April.
  const Case cases[] = {
      {"nothing", 0, 0, u"", u"", u"", u"", u"", {u"Q1", u"Q2"}},
      {"date range", marco, fimMarco, u"", u"", u"", u"", u"", {u"Q1"}},
      {"start date alone filters nothing", EncodeDate(2030, 1, 1), 0, u"", u"", u"", u"", u"", {u"Q1", u"Q2"}},
      {"establishment", 0, 0, u"E2", u"", u"", u"", u"", {u"Q2"}},
      {"stock centre", 0, 0, u"", u"A1", u"", u"", u"", {u"Q1"}},
      {"requisition", 0, 0, u"", u"", u"123", u"", u"", {u"Q1", u"Q2"}},
      {"product", 0, 0, u"", u"", u"", u"P1", u"", {u"Q1"}},
      {"supplier", 0, 0, u"", u"", u"", u"", u"F1", {u"Q1"}},
      {"supplier and range", marco, fimMarco, u"", u"", u"", u"", u"F2", {u"Q1"}},
      {"unknown product", 0, 0, u"", u"", u"", u"P9", u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The facade takes the establishment before the dates and the stock centre after them, which
    // differs from the field order of Case.
    EXPECT_EQ(Codigos(facade_->GetColetas(u"01", c.est, c.inicial, c.final_, c.ces, c.rit, c.pro, c.frn)), c.expected);
  }
  // Another company's quotations, with nothing of company 01 in them.
  const TArrayDadosColeta outra = Todas(u"02");
  // This Q1 shares its code with company 01's quotation. A lookup of items or requisitions by code
  // alone would bring that company's rows in.
  ASSERT_EQ(Codigos(outra), std::vector<String>{u"Q1"});
  EXPECT_TRUE(outra[0]->GetArrayDadosColetaItem().empty());
  EXPECT_EQ(outra[0]->GetRequisicoes(), u"");
}

TEST_F(Coletas, ItemBalancesNeedTheStockSubsystem) {
  // Takes away the service the fixture registered. Reading the tree must then fail with an error
  // that names the operation, not return items with a balance of 0.
  SetFacadeService(&TFacadeServices::Almoxarifado, nullptr);
  try {
    Todas();
    // Reached only if no exception came. FAIL leaves the test there, so the check below the
    // handler is not run.
    FAIL() << "no stock subsystem, no balance";
  } catch (const EExpected& e) {
    EXPECT_EQ(e.Message(), u"Operação não disponível nesta versão da biblioteca: GetSaldoEstoque.");
  }
  // A quotation without items needs no balance.
  EXPECT_EQ(Todas(u"02").size(), 1u);
}

TEST_F(Coletas, DefineParametroByTheValuesKind) {
  // The holder owns the query it creates. The reference q is valid only as long as holder lives,
  // and the test must not delete it.
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery& q = *holder->NewQuery(u"select CODIGO from CLT where EMP_CODIGO = :EMP and DATA = :DATA");
  DefineParametro(q, u"EMP", Variant(u"01"));
  DefineParametro(q, u"DATA", Variant::FromDate(EncodeDate(2024, 3, 10)));
  // The statement has no such parameter. The call must pass over it, so that callers can offer a
  // value whether or not their SQL uses it.
  DefineParametro(q, u"NAO_EXISTE", Variant(1));  // ignored
  // The date has to stay a date. Bound as text, it would depend on how the database parses it.
  EXPECT_EQ(q.ParamByName(u"DATA")->Value().Kind(), VarKind::Date);
  q.Open();
  EXPECT_EQ(q.FieldByName(u"CODIGO")->AsString(), u"Q1");
  q.Close();
  // The parameter held text before. A new value replaces the kind as well, first with an integer
  // and then with a double; the query is closed by now and is not opened again.
  DefineParametro(q, u"EMP", Variant(7));
  EXPECT_EQ(q.ParamByName(u"EMP")->Value().Kind(), VarKind::Int32);
  DefineParametro(q, u"EMP", Variant(2.5));
  EXPECT_EQ(q.ParamByName(u"EMP")->Value().Kind(), VarKind::Double);
}

}  // namespace
