// Account mapping on the embedded database: the twelve kinds with their tables, fallbacks and
// suppressed lines, the operations that fill provisions and allocations, the tax kinds, and two
// threads collecting at once.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ExportDatabase.h"
#include "accounting_export/VtErrosIntegracaoXW.h"
#include "accounting_export/VtMapeamentoContabil.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqException.h"
#include "platform/Component.h"

namespace {

// Comparisons against narrow literals go through UTF-8, which gtest also prints as text when one
// of them fails.
std::string U8(StringView s) { return StringToUtf8(s); }

using Settings = std::vector<std::pair<const char16_t*, Variant>>;

}  // namespace

// Each test starts from the same rows for establishment E1 of company 01. For classes, financial
// accounts, customers, suppliers and cost centres, a code ending in 1 has its account in a mapping
// table and one ending in 2 in the registry. A code ending in 9 has no row at all, so its lookup
// must fall back, stay silent or add an error line.
class AccountMapping : public ExportDatabaseTest {
 protected:
  void SetUp() override {
    ExportDatabaseTest::SetUp();
    for (const char16_t* sql : {
             // Revenue/expense classes: R1 mapped, R2 in its registry (with a stock account).
             u"insert into MCCCRD (EMP_CODIGO, EST_CODIGO, CRD_CODIGO, CONTACONTABIL) values ('01', 'E1', 'R1', '3.1.1')",
             u"insert into CRD (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL, CONTACONTABILESTOQUE) values ('01', 'R2', 'Vendas', '3.1.2', '1.1.5')",
             // Financial accounts.
             u"insert into MCCCON (EMP_CODIGO, EST_CODIGO, CON_CODIGO, CONTACONTABIL) values ('01', 'E1', 'C1', '1.1.1.01')",
             u"insert into CON (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) values ('01', 'C2', 'Banco', '1.1.1.02')",
             // Customers: K1 mapped, K2 in its registry (its row for E2 does not count for E1),
             // K3 only in another company.
             u"insert into MCCCLI (EMP_CODIGO, EST_CODIGO, CLI_CODIGO, CONTACONTABIL, CONTACONTABILACL) values ('01', 'E1', 'K1', '1.1.2.01', '2.1.9.01')",
             u"insert into MCCCLI (EMP_CODIGO, EST_CODIGO, CLI_CODIGO, CONTACONTABIL, CONTACONTABILACL) values ('01', 'E2', 'K2', 'de E2', 'de E2')",
             u"insert into CLI (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL, CONTACONTABILACL) values ('01', 'K2', 'Bia', '1.1.2.02', '2.1.9.02')",
             u"insert into CLI (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL, CONTACONTABILACL) values ('02', 'K3', 'Caio', '1.1.2.03', '2.1.9.03')",
             // Suppliers: F1 mapped, F2 in its registry, F3 with an empty registry column.
             u"insert into MCCFRN (EMP_CODIGO, EST_CODIGO, FRN_CODIGO, CONTACONTABIL, CONTACONTABILAFR) values ('01', 'E1', 'F1', '2.1.1.01', '1.1.9.01')",
             u"insert into FRN (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL, CONTACONTABILAFR) values ('01', 'F2', 'Dora', '2.1.1.02', '1.1.9.02')",
             u"insert into FRN (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL, CONTACONTABILAFR) values ('01', 'F3', 'Eva', '', null)",
             // Establishments.
             u"insert into EST (EMP_CODIGO, CODIGO, NOME, ESTCONTABIL) values ('01', 'E1', 'Matriz', '0001')",
             u"insert into EST (EMP_CODIGO, CODIGO, NOME, ESTCONTABIL) values ('01', 'E2', 'Filial', '0002')",
             // Cost centres: S1 mapped, S2 in its registry.
             u"insert into MCRCCRS (EMP_CODIGO, EST_CODIGO, CRS_CODIGO, CRS_CONTABIL) values ('01', 'E1', 'S1', 'CR01')",
             u"insert into MCCCRS (EMP_CODIGO, EST_CODIGO, CRS_CODIGO, CONTACONTABIL) values ('01', 'E1', 'S1', '4.1.1')",
             u"insert into CRS (EMP_CODIGO, CODIGO, NOME, CRS_CONTABIL, CONTACONTABIL) values ('01', 'S2', 'Vendas', 'CR02', '4.1.2')",
             // Receivables: RC1 with its own customer account, RC2 without.
             u"insert into CRE (EMP_CODIGO, CODIGO, CONTACONTABILCLIENTE) values ('01', 'RC1', '1.1.2.99')",
             u"insert into CRE (EMP_CODIGO, CODIGO) values ('01', 'RC2')",
         })
      Sql(sql);
  }

  // Builds the expected line from DescricaoConta itself, so a test using it checks which kind and
  // code were reported but not the wording. The literal texts in EveryKind pin the wording. The
  // closing CR LF is part of the line.
  static String NotFound(TTipoContaContabil kind, const String& code) {
    return TMapeamentoContabil::DescricaoConta(kind) + u" \"" + code + u"\" Não foi encontrado(a).\r\n";
  }
};

TEST_F(AccountMapping, EveryKind) {
  struct Case {
    TTipoContaContabil kind;
    String code;
    // Applied on top of the reset settings. For tccCRScc, tccFRNAFR and tccCLIACL a single flag
    // decides whether a missing account is reported, so both values are tried.
    Settings settings;
    const char* expected;
    const char* line;  // the collector's text after the lookup
  } cases[] = {
      {tccCRD, u"R1", {}, "3.1.1", ""},
      {tccCRD, u"R2", {}, "3.1.2", ""},
      {tccCRD, u"R9", {}, "", "Conta Contábil da Receita/Despesa \"R9\" Não foi encontrado(a).\r\n"},
      {tccCON, u"C1", {}, "1.1.1.01", ""},
      {tccCON, u"C2", {}, "1.1.1.02", ""},
      {tccCON, u"C9", {}, "", "Conta Contábil da Conta Financeira \"C9\" Não foi encontrado(a).\r\n"},
      {tccCLI, u"K1", {}, "1.1.2.01", ""},
      {tccCLI, u"K2", {}, "1.1.2.02", ""},
      {tccCLI, u"K3", {}, "", "Conta Contábil do Cliente \"K3\" Não foi encontrado(a).\r\n"},
      {tccCLI, u"K'9", {}, "", "Conta Contábil do Cliente \"K'9\" Não foi encontrado(a).\r\n"},
      {tccFRN, u"F1", {{u"CONTAPADRAOFRN", u"2.1.1.99"}}, "2.1.1.01", ""},
      {tccFRN, u"F2", {{u"CONTAPADRAOFRN", u"2.1.1.99"}}, "2.1.1.02", ""},
      {tccFRN, u"F3", {{u"CONTAPADRAOFRN", u"2.1.1.99"}}, "2.1.1.99", ""},
      {tccFRN, u"F9", {{u"CONTAPADRAOFRN", u"2.1.1.99"}}, "2.1.1.99", ""},
      {tccFRN, u"F3", {}, "", "Conta Contábil do Fornecedor \"F3\" Não foi encontrado(a).\r\n"},
      {tccEST, u"E1", {}, "0001", ""},
      {tccEST, u"E9", {}, "", "Estabelecimento Contábil do Estabelecimento \"E9\" Não foi encontrado(a).\r\n"},
      {tccCRS, u"S1", {}, "CR01", ""},
      {tccCRS, u"S2", {}, "CR02", ""},
      {tccCRS, u"S9", {}, "",
       "Centro De Resultados Contábil do Centro de Resultados \"S9\" Não foi encontrado(a).\r\n"},
      {tccCRScc, u"S1", {}, "4.1.1", ""},
      {tccCRScc, u"S2", {}, "4.1.2", ""},
      {tccCRScc, u"S9", {{u"CONTACONTABILCRS", false}}, "", ""},
      {tccCRScc, u"S9", {{u"CONTACONTABILCRS", true}}, "",
       "Conta Contábil do Centro de Resultados \"S9\" Não foi encontrado(a).\r\n"},
      {tccCRDEstoque, u"R2", {}, "1.1.5", ""},
      {tccCRDEstoque, u"R1", {}, "",  // no mapping table for stock accounts
       "Conta Contábil da Receita/Despesa de Estoque \"R1\" Não foi encontrado(a).\r\n"},
      {tccFRNAFR, u"F1", {}, "1.1.9.01", ""},
      {tccFRNAFR, u"F2", {}, "1.1.9.02", ""},
      {tccFRNAFR, u"F3", {{u"SPUTILIZARAFR", false}}, "", ""},
      {tccFRNAFR, u"F3", {{u"SPUTILIZARAFR", true}}, "",
       "Conta Contábil de Adiantamento do Fornecedor \"F3\" Não foi encontrado(a).\r\n"},
      {tccCLIACL, u"K1", {}, "2.1.9.01", ""},
      {tccCLIACL, u"K2", {}, "2.1.9.02", ""},
      {tccCLIACL, u"K9", {{u"SPUTILIZARACL", false}}, "", ""},
      {tccCLIACL, u"K9", {{u"SPUTILIZARACL", true}}, "",
       "Conta Contábil do Adiantamento do Cliente \"K9\" Não foi encontrado(a).\r\n"},
      {tccCLICRE, u"RC1", {}, "1.1.2.99", ""},
      {tccCLICRE, u"RC2", {}, "", ""},
      {tccCLICRE, u"RC9", {}, "", ""},
      {tccSER, u"V1", {}, "", "Conta Contábil do Serviço \"V1\" Não foi encontrado(a).\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(TMapeamentoContabil::DescricaoConta(c.kind) + u" " + c.code));
    // Settings outlive a lookup, so each row starts from the reset ones. Otherwise CONTAPADRAOFRN
    // from the F9 row would still answer for the next F3 row, which expects an empty account and a
    // line.
    ResetSettings();
    // GetErros gives the lines collected so far, so the collector must be empty before the lookup
    // for the comparison below to see this row's line alone.
    ErrosIntegracaoXW().Limpar();
    for (const auto& [key, value] : c.settings) SetSetting(key, value);
    // The lookup answers an empty text for a missing account rather than raising. The collector is
    // read after it, because the line is added during the call.
    EXPECT_EQ(U8(TMapeamentoContabil::GetMapeamentoContabil(c.code, u"E1", c.kind)), c.expected);
    EXPECT_EQ(U8(ErrosIntegracaoXW().GetErros()), c.line);
  }
}

TEST_F(AccountMapping, AnEmptyCodeNeverAddsALine) {
  // With these flags off, three of the kinds would be silent about a missing account anyway, and
  // the test would prove nothing for them.
  for (const char16_t* key : {u"CONTACONTABILCRS", u"SPUTILIZARAFR", u"SPUTILIZARACL"}) SetSetting(key, true);
  // Walks the enumerators by number, so a kind declared outside the range from tccCRD to tccCLICRE
  // would be left out without notice.
  for (int kind = tccCRD; kind <= tccCLICRE; ++kind) {
    SCOPED_TRACE(kind);
    // A code of blanks counts as empty, just like one of length zero.
    for (const char16_t* code : {u"", u"   "})
      EXPECT_EQ(TMapeamentoContabil::GetMapeamentoContabil(code, u"E1", TTipoContaContabil(kind)), u"");
  }
  // Counted once after the loop: a single line from one of the lookups is enough to fail here.
  EXPECT_EQ(ErrosIntegracaoXW().Count(), 0);
}

// The sections below share one set of settings and one collector, so their order matters. A flag
// switched on in one section stays on for the later ones, and the collector must be empty again
// wherever a count of zero is checked.
TEST_F(AccountMapping, FillsProvisionsAndAllocations) {
  // This setting holds a class code, which is looked up in turn: R1 becomes "3.1.1" in the
  // discount account. The next five settings hold the account itself and are copied as they are,
  // as "3.9.1" shows.
  SetSetting(u"DESCCONCEDIDO", u"R1");
  SetSetting(u"CNTCONTABDESCINCOND", u"3.9.1");
  SetSetting(u"ICMSEXPORTACONT", u"icms");
  SetSetting(u"ICMSRECEXPORTACONT", u"icms-rec");
  SetSetting(u"IPIEXPORTACONT", u"ipi");
  SetSetting(u"IPIRECEXPORTACONT", u"ipi-rec");

  // A receivable's own account wins over its customer's.
  TProvisaoCRE own;
  own.EST_Codigo = u"E1";
  own.Codigo = u"RC1";
  own.CLI_Codigo = u"K1";
  TMapeamentoContabil::PopulaContasContabeisCRE(own);
  EXPECT_EQ(own.CLI_ContaContabil, u"1.1.2.99");
  EXPECT_EQ(own.EST_Contabil, u"0001");
  EXPECT_EQ(own.CRD_ContaContabilDesconto, u"3.1.1");
  EXPECT_EQ(own.CRD_ContaContabilDescontoIncondicional + u"|" + own.ContaContabilICMSSubst + u"|" +
                own.ContaContabilICMSSubstRecolher + u"|" + own.ContaContabilIPI + u"|" + own.ContaContabilIPIRecolher,
            u"3.9.1|icms|icms-rec|ipi|ipi-rec");
  TProvisaoCRE other;
  other.EST_Codigo = u"E1";
  other.Codigo = u"RC2";
  other.CLI_Codigo = u"K1";
  TMapeamentoContabil::PopulaContasContabeisCRE(other);
  EXPECT_EQ(other.CLI_ContaContabil, u"1.1.2.01");
  // Holds for both receivables: the fruitless lookup for RC2 must not be reported, since the
  // customer supplied the account.
  EXPECT_EQ(ErrosIntegracaoXW().Count(), 0);

  // A transfer maps both establishments, then each account under its mapped establishment.
  Sql(u"insert into MCCCON (EMP_CODIGO, EST_CODIGO, CON_CODIGO, CONTACONTABIL) values ('01', '0001', 'C5', 'conta em 0001')");
  // The same account code stands under both mapped establishments with different values. Looking
  // C5 up under E1 or E2 would find no row, so the establishments have to be mapped before the
  // accounts.
  Sql(u"insert into MCCCON (EMP_CODIGO, EST_CODIGO, CON_CODIGO, CONTACONTABIL) values ('01', '0002', 'C5', 'conta em 0002')");
  TProvisaoTCF transfer;
  transfer.EST_Origem = u"E1";
  transfer.EST_Destino = u"E2";
  transfer.CON_Origem = u"C5";
  transfer.CON_Destino = u"C5";
  // The results replace the codes in the same fields: EST_Origem goes in as "E1" and comes out as
  // "0001". A record that has been through this call no longer holds its original codes.
  TMapeamentoContabil::PopulaContasContabeisTCF(transfer);
  EXPECT_EQ(transfer.EST_Origem + u"|" + transfer.EST_Destino + u"|" + transfer.CON_Origem + u"|" + transfer.CON_Destino,
            u"0001|0002|conta em 0001|conta em 0002");

  // An allocation: its class account is looked up only while blank; the cost centre's account
  // only with "CONTACONTABILCRS".
  TRateio rateio;
  rateio.EST_Codigo = u"E1";
  rateio.CRS_Codigo = u"S1";
  rateio.CRD_Codigo = u"R1";
  // S1 does have the account "4.1.1", but CONTACONTABILCRS is not on yet, so CRS_ContaContabil
  // stays blank, the gap between the two bars below.
  TMapeamentoContabil::PopulaContasContabeisRateio(rateio);
  EXPECT_EQ(rateio.CRS_Contabil + u"|" + rateio.CRS_ContaContabil + u"|" + rateio.EST_Contabil + u"|" +
                rateio.CRD_ContaContabil,
            u"CR01||0001|3.1.1");
  SetSetting(u"CONTACONTABILCRS", true);
  // R9 has no account anywhere. The class account is still "3.1.1" from the first call, so no
  // lookup takes place; if one did, it would add a line and the later count of zero would fail.
  rateio.CRD_Codigo = u"R9";
  TMapeamentoContabil::PopulaContasContabeisRateio(rateio);
  EXPECT_EQ(rateio.CRS_ContaContabil + u"|" + rateio.CRD_ContaContabil, u"4.1.1|3.1.1");
  TRateioCPG estoque;
  estoque.EST_Codigo = u"E1";
  estoque.CRD_Codigo = u"R2";
  // Fills the same field as the ordinary class account, but with the stock account: R2 gives
  // "1.1.5" here and not "3.1.2".
  TMapeamentoContabil::PopulaContaContabilEstoqueCRDCPG(estoque);
  EXPECT_EQ(estoque.CRD_ContaContabil, u"1.1.5");

  TProvisaoCPG payable;
  payable.EST_Codigo = u"E1";
  payable.FRN_Codigo = u"F2";
  // F2 has no mapping row, so its account comes from the supplier registry.
  TMapeamentoContabil::PopulaContasContabeisCPG(payable);
  EXPECT_EQ(payable.EST_Contabil + u"|" + payable.FRN_ContaContabil, u"0001|2.1.1.02");

  // A settlement's advance account is looked up only when an advance paid it.
  SetSetting(u"SPUTILIZARAFR", true);
  // F3 has no advance account, and SPUTILIZARAFR is on, so a lookup would add a line. The marker
  // "kept" and the count of zero together show that none is made while ExisteVBA is not set.
  TProvisaoBVP bvp;
  bvp.EST_Codigo = u"E1";
  bvp.FRN_Codigo = u"F3";
  bvp.FRN_ContaContabilAFR = u"kept";
  // Gives F3 an ordinary account by default. Without it the ordinary lookup would add a line of
  // its own and blur what the advance lookup did.
  SetSetting(u"CONTAPADRAOFRN", u"2.1.1.99");
  TMapeamentoContabil::PopulaContasContabeisBVP(bvp);
  EXPECT_EQ(bvp.FRN_ContaContabilAFR + u"|" + bvp.FRN_ContaContabil + u"|" + bvp.EST_Contabil, u"kept|2.1.1.99|0001");
  EXPECT_EQ(ErrosIntegracaoXW().Count(), 0);
  // The same record goes through again with the one field changed. The ordinary account still
  // comes from the default, so the single line expected is the advance account's.
  bvp.ExisteVBA = true;
  TMapeamentoContabil::PopulaContasContabeisBVP(bvp);
  EXPECT_EQ(U8(ErrosIntegracaoXW().GetErros()), U8(NotFound(tccFRNAFR, u"F3")));
  // The line above was wanted; it is removed so that the count at the end of the test covers the
  // sections that follow.
  ErrosIntegracaoXW().Limpar();

  TProvisaoAdiantDevol advance;
  advance.EST_Codigo = u"E1";
  advance.CON_Codigo = u"C1";
  advance.FRN_Codigo = u"F1";
  advance.CLI_Codigo = u"K1";
  advance.CRS_Codigo = u"S2";
  TMapeamentoContabil::PopulaContasContabeisAdiantDevol(advance);
  EXPECT_EQ(advance.CON_ContaContabil + u"|" + advance.FRN_ContaContabil + u"|" + advance.CLI_ContaContabil + u"|" +
                advance.EST_Contabil + u"|" + advance.CRS_Contabil,
            u"1.1.1.01|1.1.9.01|2.1.9.01|0001|CR02");

  TProvisaoBaixasCRE settlement;
  settlement.EST_Codigo = u"E1";
  settlement.CRE_Codigo = u"RC2";
  settlement.CLI_Codigo = u"K2";
  settlement.CRD_Codigo = u"R2";
  settlement.CRS_Codigo = u"S1";
  TMapeamentoContabil::PopulaContasContabeisBaixasCRE(settlement);
  EXPECT_EQ(settlement.CLI_ContaContabil + u"|" + settlement.CLI_ContaContabilACL + u"|" +
                settlement.CRD_ContaContabil + u"|" + settlement.CRS_ContaContabil + u"|" + settlement.EST_Contabil +
                u"|" + settlement.CRS_Contabil,
            u"1.1.2.02|2.1.9.02|3.1.2|4.1.1|0001|CR01");
  // The settlement type has an EST_Contabil of its own that hides the one in TProvisao. The call
  // fills the derived field with "0001" and leaves the base field empty, so code that reads it
  // through a TProvisao reference sees an empty text.
  EXPECT_EQ(static_cast<TProvisao&>(settlement).EST_Contabil, u"");
  settlement.CRE_Codigo = u"RC1";
  TMapeamentoContabil::PopulaContasContabeisBaixasCRE(settlement);
  EXPECT_EQ(settlement.CLI_ContaContabil, u"1.1.2.99");

  // Holds a cost centre code, not an account. The cheque and its child below set no cost centre,
  // so both take S2 from here and map it to "CR02".
  SetSetting(u"CRS_PADRAO", u"S2");
  // Holds a class code as well: R2 becomes "3.1.2" in the child's discount account.
  SetSetting(u"DESCRECEBIDO", u"R2");
  TProvisaoECH cheque;
  cheque.EST_Codigo = u"E1";
  cheque.CON_Codigo = u"C2";
  TMapeamentoContabil::PopulaContasContabeisECH(cheque);
  EXPECT_EQ(cheque.CON_ContaContabil + u"|" + cheque.CRS_Contabil + u"|" + cheque.EST_Contabil, u"1.1.1.02|CR02|0001");
  TFilhoECH child;
  child.EST_Codigo = u"E1";
  child.CON_Codigo = u"C1";
  child.FRN_Codigo = u"F1";
  child.CRD_Codigo = u"R1";
  // The child receives both supplier accounts, ordinary and advance, and the default cost centre
  // is written back into CRS_Codigo along with its mapped code.
  TMapeamentoContabil::PopulaContasContabeisFilhosECH(child);
  EXPECT_EQ(child.CON_ContaContabil + u"|" + child.FRN_ContaContabil + u"|" + child.FRN_ContaContabilAFR + u"|" +
                child.CRD_ContaContabil + u"|" + child.Desc_ContaContabil + u"|" + child.CRS_Codigo + u"|" +
                child.CRS_Contabil + u"|" + child.EST_Contabil,
            u"1.1.1.01|2.1.1.01|1.1.9.01|3.1.1|3.1.2|S2|CR02|0001");
  // Covers the sections since the collector was last emptied: each of their lookups either found
  // an account or was one that stays silent.
  EXPECT_EQ(ErrosIntegracaoXW().Count(), 0);
}

TEST_F(AccountMapping, TaxKinds) {
  // The three arrays run in parallel: position i holds a letter, its class setting and its
  // supplier setting. A new tax needs an entry at the same position in each, and the loops' bound
  // of 5 raised.
  const char16_t* letters[] = {u"I", u"N", u"P", u"R", u"S"};
  const char16_t* classes[] = {u"CRD_ICMS", u"CRD_INSS", u"CRD_PIS", u"CRD_IRRF", u"CRD_ISS"};
  const char16_t* suppliers[] = {u"FRN_ICMS", u"FRN_INSS", u"FRN_PIS", u"FRN_IRRF", u"FRN_ISS"};
  for (int i = 0; i < 5; ++i) {
    // The values carry the letter, so that a mix-up between two taxes or between class and
    // supplier shows in the result.
    SetSetting(classes[i], String(u"crd-") + letters[i]);
    SetSetting(suppliers[i], String(u"frn-") + letters[i]);
  }
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(U8(letters[i]));
    // The tail shows that the first letter alone decides: "Iqualquer" gives "crd-I" and "frn-I".
    const String type = String(letters[i]) + u"qualquer";
    EXPECT_EQ(TMapeamentoContabil::PopulaContaDespesaImpostoRateioCPG(type), String(u"crd-") + letters[i]);
    EXPECT_EQ(TMapeamentoContabil::GetCodigoFornecedorImposto(type), String(u"frn-") + letters[i]);
  }
  // The letter is taken strictly: a lower-case one, an unknown one, a leading blank and an empty
  // text are refused alike.
  for (const char16_t* bad : {u"", u"i", u"X", u" I"}) {
    SCOPED_TRACE(U8(bad));
    // Both functions share one signature, so the same checks run on each through a pointer.
    for (auto operation : {&TMapeamentoContabil::PopulaContaDespesaImpostoRateioCPG,
                           &TMapeamentoContabil::GetCodigoFornecedorImposto}) {
      try {
        operation(bad);
        // ADD_FAILURE records the failure and goes on to the remaining texts, where FAIL would
        // leave the test.
        ADD_FAILURE() << "no exception";
      } catch (const EExpected& e) {
        EXPECT_EQ(U8(e.Message()), "O tipo de imposto não é válido.");
      }
    }
  }
}

// Two host threads, each on its own connection, generate at once: each collects, empties and
// reads its own lines.
TEST_F(AccountMapping, ThreadsCollectTheirOwnLines) {
  // The last code of each thread ends in kLookups - 1, which is the 39 spelled out in the searches
  // at the end; change them together.
  constexpr int kLookups = 40;
  // Holds each worker until both have opened their connection and added a line, so that the
  // emptying and the lookups overlap.
  std::barrier start(2);
  // Shared by both workers, hence atomic. It is checked on the main thread after the joins.
  std::atomic<int> failures{0};
  // Sized before the threads start and not resized afterwards. Each worker writes its own element,
  // so no lock is needed, and the main thread reads them after the joins.
  std::vector<std::string> texts(2);
  auto worker = [&](int n) {
    // An exception that left a thread's function would end the whole process, so it is caught here
    // and turned into a counted failure with its text.
    try {
      auto module = std::make_unique<TComponent>(nullptr);
      // The module is passed as the connection's owner, which is why the pointer is not deleted
      // here.
      auto* connection = new TNqServerConnection(module.get());
      connection->SetConnectionName(String(u"ExportThread") + Char(u'0' + n));
      connection->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
      connection->SetDatabaseURL(Url());
      connection->SetUserName(u"SYSDBA");
      connection->Open();
      // The lookup takes no connection as an argument, so this thread's default must be the
      // connection it has just opened and not that of the other worker or of the main thread.
      if (DefaultServerConnection() != connection) ++failures;
      // A line from before the run; the emptying after the barrier must remove it, or the count
      // below is one too high.
      ErrosIntegracaoXW().Add(u"de antes");
      start.arrive_and_wait();
      ErrosIntegracaoXW().Limpar();
      for (int i = 0; i < kLookups; ++i) {
        // Codes such as "T0-0" or "T1-39" have no row, so each lookup adds one line, and the
        // prefix tells which thread wrote it.
        const String code = String(u"T") + Char(u'0' + n) + u"-" + Utf8ToString(std::to_string(i));
        TMapeamentoContabil::GetMapeamentoContabil(code, u"E1", tccCLI);
        // The other thread empties its collector halfway through.
        if (n == 1 && i == kLookups / 2) ErrosIntegracaoXW().Limpar();
      }
      texts[n] = U8(ErrosIntegracaoXW().GetErros());
      // Thread 0 keeps 40 lines. Thread 1 empties its collector after the lookup with i = 20, so
      // those from 21 to 39 remain: 19, which is 40 / 2 - 1.
      if (ErrosIntegracaoXW().Count() != (n == 1 ? kLookups / 2 - 1 : kLookups)) ++failures;
    } catch (const std::exception& e) {
      texts[n] = e.what();
      ++failures;
    }
  };
  // Added before the workers start and checked at the very end: it must survive the emptying done
  // in both of them.
  ErrosIntegracaoXW().Add(u"da thread principal");
  std::thread a(worker, 0), b(worker, 1);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0) << texts[0] << texts[1];
  EXPECT_EQ(texts[0].find("T1-"), std::string::npos);
  EXPECT_EQ(texts[1].find("T0-"), std::string::npos);
  // The quotes belong to the searched text because the message puts the code in quotes. Finding
  // the last code shows that the collecting went on to the end of the loop.
  EXPECT_NE(texts[0].find("\"T0-39\""), std::string::npos);
  EXPECT_NE(texts[1].find("\"T1-39\""), std::string::npos);
  EXPECT_EQ(U8(ErrosIntegracaoXW().GetErros()), "da thread principal\r\n");
}
