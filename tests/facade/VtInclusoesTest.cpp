/*
 * Exercises the routines that insert receivables, payables, their instalments, apportionments and
 * links, that cancel instalments, and that look up rates and registry data. The tests fill tables
 * through Script, call a routine, then read the stored rows back through Current, mostly as one
 * text joined with "|", which makes rounding and nulls visible. Receivable bundles the long
 * argument list of IncluirCRE, and Rateios builds the table of apportionment rows passed to it.
 * Tests of instalments, services and commissions first create the receivable they belong to with
 * AddReceivable. Calls without a company argument depend on the company selected in the session.
 */
#include "facade/VtInclusoes.h"

#include <gtest/gtest.h>

#include <string>

#include <functional>
#include <memory>
#include <optional>

#include "EntityHelpersFixture.h"
#include "facade/VtAliquotaISS.h"
#include "facade/VtClasses.h"
#include "facade/VtConsultas.h"
#include "facade/VtModulos.h"
#include "framework/data/NqField.h"
#include "framework/data/NqTempTable.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

// The line ends with a lone CR. Whatever went wrong is appended right after it, so the
// expectations build messages by joining this text with the detail.
const String kErroCRE = u"Erro ao incluir título do Contas a Receber!\r";
const String kRateioIncompleto =
    u"Erro ao incluir título do Contas a Receber (informações para rateio incompletas).\r"
    u"  - Se estiver utilizando a ferramenta \"Gerar\" no cadastro de serviços do cliente,\r"
    u"    isso poderá ter sido causado por conta do(s) campo(s) Receita/Centro de Resultados\r"
    u"    não estarem preenchidos nem no cadastro e nem na tela de geração.";

// The exception of class E that action raises (its message); nullopt for none or another class.
template <class E>
std::optional<String> RaisedAs(const std::function<void()>& action) {
  try {
    action();
  } catch (const E& e) {
    return e.Message();
  } catch (...) {
  }
  // Reached both when nothing was raised and, through the empty catch-all, when another class was
  // raised. A test that needs to tell the two apart has to catch by itself.
  return std::nullopt;
}

// The apportionment rows IncluirCRE reads.
std::unique_ptr<TNqTempTable> Rateios(std::initializer_list<std::array<const char16_t*, 3>> rows) {
  auto table = std::make_unique<TNqTempTable>(nullptr);
  for (const char16_t* field : {u"EST_Codigo", u"CRS_Codigo", u"CRD_Codigo"})
    table->AddField(field, TNqFieldType::ftString, 20, false);
  table->AddField(u"Valor", TNqFieldType::ftFloat, 0, false);
  table->AddField(u"Obs", TNqFieldType::ftString, 60, false);
  // The fields are defined before the table is opened, and rows can be appended only from here on.
  table->Open();
  // Amounts are not part of the input rows: the first row gets 10, the second 20, and so on. The
  // expected "E1:10.00,E2:20.00" further down rests on this.
  double valor = 10;
  for (const auto& row : rows) {
    table->Append();
    table->FieldByName(u"EST_Codigo")->SetAsString(row[0]);
    table->FieldByName(u"CRS_Codigo")->SetAsString(row[1]);
    table->FieldByName(u"CRD_Codigo")->SetAsString(row[2]);
    table->FieldByName(u"Valor")->SetAsFloat(valor);
    table->FieldByName(u"Obs")->SetAsString(u"parte");
    table->Post();
    valor += 10;
  }
  // The caller owns the table, while Receivable holds just a raw pointer to it, so the unique_ptr
  // has to live until Insert returns.
  return table;
}

// A receivable of company 01 with the fields the tests vary.
struct Receivable {
  String codigo = u"20240100001";
  String centro = u"1.01";
  String receita = u"3.01";
  // When this remark stays empty no audit row is written; a text here ends up in the audit data.
  String observacao;
  // Borrowed, not owned. Null means that there is no apportionment, which IncluirCRE treats like a
  // table without rows.
  TNqDataSet* rateios = nullptr;

  void Insert() const {
    // The unrounded 1234.567 and 10.004 are deliberate inputs for the rounding checks: they are
    // stored as 1234.57 and 10.00, and the gross value becomes their sum, 1244.57. The "M" comes
    // back as TipoGeracao.
    IncluirCRE(u"01", codigo, u"E1", u"C1", centro, receita, u"NF 12", u"M", u"obs", EncodeDate(2024, 3, 5),
               1234.567, 1, 2, 3, 4, 5, 6, 7, 8, 1, 0, 9, 10, 11, 0, 0, rateios, u"202403", u"", 10.004, 0,
               observacao, 12);
  }
};

class Inclusoes : public EntityHelpersFixture {
 protected:
  static void AddReceivable(const char* code) {
    // The code is pasted into the statement as it is, so it must not contain a single quote. Only
    // the key columns are filled; the rest is left to the table.
    Script(std::string("insert into CRE (EMP_CODIGO, CODIGO) values ('01', '") + code + "')");
  }
};

TEST_F(Inclusoes, AReceivableWithoutAccountOrApportionmentIsRefusedBeforeAnythingIsWritten) {
  auto empty = Rateios({});
  // The casts give both elements the one pointer type that the braced list needs for its
  // deduction. The loop then runs the same refusal for a missing table and for an empty one.
  for (TNqDataSet* rateios : {static_cast<TNqDataSet*>(nullptr), static_cast<TNqDataSet*>(empty.get())}) {
    Receivable cre;
    cre.receita = u"";
    cre.observacao = u"Incluído através da DARuz.dll";
    cre.rateios = rateios;
    EXPECT_EQ(RaisedAs<EContasAReceberInconsistente>([&] { cre.Insert(); }), kErroCRE + kRateioIncompleto);
  }
  Receivable semCentro;
  // A centre made of a blank alone counts as not filled in, even though the account 3.01 is
  // present.
  semCentro.centro = u" ";
  EXPECT_TRUE(RaisedAs<EContasAReceberInconsistente>([&] { semCentro.Insert(); }).has_value());
  // Both tables are still empty after three refused inserts, so the check runs ahead of the
  // receivable and of its audit row.
  EXPECT_EQ(Current(u"select count(*) from CRE"), u"0");
  EXPECT_EQ(Current(u"select count(*) from AUD"), u"0");
}

TEST_F(Inclusoes, AReceivableWithItsOwnAccountKeepsItAndIsAudited) {
  // A single row does not turn a receivable that has its own account into an apportioned one: the
  // account and centre stay on the CRE row and RRR remains empty.
  auto rateios = Rateios({{u"E1", u"1.01", u"3.01"}});
  Receivable cre;
  cre.observacao = u"Incluído através da DARuz.dll";
  cre.rateios = rateios.get();
  cre.Insert();
  EXPECT_EQ(Current(u"select CRD_Codigo || '|' || CRS_Codigo || '|' || Valor || '|' || ValorBruto || '|' || "
                    u"DescontoIncondicional || '|' || TipoGeracao from CRE"),
            u"3.01|1.01|1234.57|1244.57|10.00|M");
  EXPECT_EQ(Current(u"select count(*) from RRR"), u"0");
  EXPECT_EQ(Current(u"select count(*) from CRE where FAT_Codigo is null and IAD_Codigo is null and "
                    u"ROY_CODIGO_ORIGEM is null and HIS_Codigo is null"),
            u"1");
  const String dados = Current(u"select Dados from AUD where Modulo = 'CRE' and Operacao = 'I' and "
                               u"Chave = '20240100001'");
  // The audit text lists its fields in a fixed order, with amounts as 1.234,57 and dates as
  // dd/mm/yyyy, and closes this block with the remark. Only the beginning is compared, so further
  // lines may follow.
  EXPECT_TRUE(StartsStr(u"[DADOS]\r\nEMPRESA=01\r\nEST_CODIGO=E1\r\nCLI_CODIGO=C1\r\nCRD_CODIGO=3.01\r\n"
                        u"CRS_CODIGO=1.01\r\nVALOR=1.234,57\r\nDTEMISSAO=05/03/2024\r\nTIPOGERACAO=M\r\n"
                        u"Incluído através da DARuz.dll\r\n",
                        dados))
      << StringToUtf8(dados);
}

TEST_F(Inclusoes, AnApportionedReceivableLosesItsOwnAccountAndCentre) {
  // Two rows are enough to apportion. The receivable's own 3.01 and 1.01 are then stored as null
  // and the split lives in RRR alone.
  auto rateios = Rateios({{u"E1", u"1.01", u"3.01"}, {u"E2", u"1.02", u"3.01"}});
  Receivable cre;
  cre.rateios = rateios.get();
  cre.Insert();
  EXPECT_EQ(Current(u"select count(*) from CRE where CRD_Codigo is null and CRS_Codigo is null"), u"1");
  // The inner select sorts the rows before list joins them, because list by itself promises no
  // order.
  EXPECT_EQ(Current(u"select list(EST_Codigo || ':' || Valor, ',') from (select * from RRR order by EST_Codigo)"),
            u"E1:10.00,E2:20.00");
  EXPECT_EQ(Current(u"select count(*) from AUD"), u"0");  // no audit remark, no audit row

  // Without an account of its own one row is apportioned too.
  Receivable semConta;
  // A second code is needed because the first receivable is already stored and the primary key
  // would reject a repeat.
  semConta.codigo = u"20240100002";
  semConta.receita = u"";
  auto uma = Rateios({{u"E1", u"1.01", u"3.01"}});
  semConta.rateios = uma.get();
  semConta.Insert();
  EXPECT_EQ(Current(u"select count(*) from RRR where CRE_Codigo = '20240100002'"), u"1");
}

TEST_F(Inclusoes, AFailedInsertKeepsItsClassWithTheErrorLineInFront) {
  AddReceivable("20240100001");
  // Written out instead of using RaisedAs, since the class matters as well as the text. Handlers
  // are tried in order, so the one for EExpected has to stand before the general Exception or it
  // would not be reached.
  try {
    Receivable().Insert();
    ADD_FAILURE() << "no error";
  } catch (const EExpected&) {
    ADD_FAILURE() << "a database error became an expected one";
  } catch (const Exception& e) {
    EXPECT_TRUE(StartsStr(kErroCRE + u"violation of PRIMARY or UNIQUE KEY constraint \"PK_CRE\"", e.Message()))
        << e.what();
    // The translated message puts a readable sentence first, then "|", then the raw text. It still
    // recognises the key violation although the error line now stands before the database's own
    // words.
    EXPECT_TRUE(StartsStr(u"Código ou identificador da tabela Contas a Receber não pode se repetir.|" + kErroCRE,
                          TraduzErroBanco(e.Message())));
  }
}

TEST_F(Inclusoes, InstalmentsWithAndWithoutIndex) {
  AddReceivable("20240100001");
  Script("insert into VID values ('01', 'IGPM', '2024-01-10')");
  // An index code with quantity 0 leaves the index columns out.
  IncluirVDR(u"01", u"20240100001", u"AG1", u"DM", EncodeDate(2024, 4, 10), EncodeDate(2024, 2, 1),
             EncodeDate(2024, 3, 1), 100.125, 1, u"T1", u"IGPM", 0, 1.5, u"B1", 7, 2);
  // This call passes the original amount separately, 100 and then 90. The shorter form above has
  // one amount and stores it in both columns, with 100.125 rounded to 100.13.
  IncluirVDR(u"01", u"20240100001", u"AG1", u"DM", EncodeDate(2024, 5, 10), EncodeDate(2024, 2, 1),
             EncodeDate(2023, 3, 1), 100, 90, 2, u"T2", u"IGPM", 2.5, 0, u"", 0, 1);
  EXPECT_EQ(Current(u"select Valor || '|' || ValorOriginal || '|' || coalesce(IND_Codigo, 'sem') || '|' || "
                    u"Desconto || '|' || IdBloquete || '|' || TipoParcela from VDR where Sequencial = 1"),
            u"100.13|100.13|sem|1.50|7|2");
  // The dates passed after the due date fall on the 1st of a month, yet both index dates are
  // stored on the 10th. The quantity 2.5 keeps six decimal places.
  EXPECT_EQ(Current(u"select Valor || '|' || ValorOriginal || '|' || IND_Codigo || '|' || QtdIndice || '|' || "
                    u"extract(day from DtIndexador) || '|' || extract(day from DtIndexadorAjuste) from VDR "
                    u"where Sequencial = 2"),
            u"100.00|90.00|IGPM|2.500000|10|10");

  IncluirVHR(u"01", u"20240100001", u"", u"0001", u"123", u"000045", u"Ana", EncodeDate(2024, 4, 10), 50, 1);
  IncluirVCR(u"01", u"20240100001", u"VISA", u"99", EncodeDate(2024, 4, 10), 25.375, 1);
  EXPECT_EQ(Current(u"select coalesce(BAN_Codigo, 'nulo') || '|' || Titular from VHR"), u"nulo|Ana");
  // Joining the amount to an empty text makes the database return it as a string with its two
  // decimals; 25.375 rounds up to 25.38.
  EXPECT_EQ(Current(u"select '' || Valor from VCR"), u"25.38");

  // Repeats sequence 1 of the card instalment inserted above. The instalment routines put their
  // own error line in front, different from the one for receivables.
  const auto repeated = RaisedAs<Exception>(
      [] { IncluirVCR(u"01", u"20240100001", u"VISA", u"99", EncodeDate(2024, 4, 10), 1, 1); });
  ASSERT_TRUE(repeated.has_value());
  EXPECT_TRUE(StartsStr(u"Erro ao incluir vencimento!\r", *repeated));
}

// An instalment's registry codes left empty or as blanks alone are stored as null, no code.
TEST_F(Inclusoes, AnInstalmentsCodeLeftOutIsStoredAsNull) {
  AddReceivable("20240100001");
  for (const String vazio : {u"", u"   "}) {
    SCOPED_TRACE(StringToUtf8(u"[" + vazio + u"]"));
    // Each pass inserts sequence 1 again, so the rows of the previous pass have to go first. The
    // receivable itself stays.
    Script("delete from VDR; delete from VHR; delete from VCR; delete from CSR; delete from SCR");
    IncluirVDR(u"01", u"20240100001", vazio, vazio, EncodeDate(2024, 4, 10), 0, 0, 100, 1, u"T1", u"", 0, 0, u"", 0, 0);
    IncluirVHR(u"01", u"20240100001", vazio, u"0001", u"123", u"000045", u"Ana", EncodeDate(2024, 4, 10), 50, 1);
    IncluirVCR(u"01", u"20240100001", vazio, u"99", EncodeDate(2024, 4, 10), 25, 1);
    EXPECT_EQ(Current(u"select coalesce(COB_Codigo, 'nulo') || '|' || coalesce(TDC_Codigo, 'nulo') from VDR"),
              u"nulo|nulo");
    EXPECT_EQ(Current(u"select coalesce(BAN_Codigo, 'nulo') from VHR"), u"nulo");
    EXPECT_EQ(Current(u"select coalesce(ADC_Codigo, 'nulo') from VCR"), u"nulo");
  }
}

TEST_F(Inclusoes, ServicesItemsAndCommissions) {
  AddReceivable("20240100001");
  // The false flag leaves AliquotaISS null although 3.5 is passed; the next call passes true and
  // the rate is stored. Zero counts and an empty TPS code become null too. The gross value of 105
  // is 100 plus the 5.
  IncluirSCR(u"01", u"20240100001", u"S1", u"M1", 100, 1, u"linha", 2, 5, false, 3.5, u"", 0, 0, 4, 0, 0);
  IncluirSCR(u"01", u"20240100001", u"S1", u"M1", 100, 2, u"", 1, 0, true, 3.5, u"TP", 7.5, 1, 0, 0, 11);
  EXPECT_EQ(Current(u"select count(*) from SCR where Sequencial = 1 and AliquotaISS is null and AliquotaINSS is null "
                    u"and TPS_Codigo is null and STP_Valor is null and QtdeUSULogado is null and QtdeModulos is null "
                    u"and QtdeUSUFinal = 4 and ValorBruto = 105"),
            u"1");
  EXPECT_EQ(Current(u"select AliquotaISS || '|' || AliquotaINSS || '|' || TPS_Codigo || '|' || STP_Valor from SCR "
                    u"where Sequencial = 2"),
            u"3.5000|11.0000|TP|7.50");

  // Percentages are kept to four places, so 12.34567 is stored as 12.3457.
  IncluirCSR(u"01", u"20240100001", u"V1", 12.34567, 1, 1);
  IncluirICR(u"01", u"20240100001", 1, u"P1", u"5102", u"", u"00", u"", u"UN", u"azul", u"", u"", u"", u"", 2, 10.5,
             18, 0, 0, 0, 0, 0, 0, 0);
  IncluirCIR(u"01", u"20240100001", u"V1", 1, 5, 1);
  EXPECT_EQ(Current(u"select '' || Percentual from CSR"), u"12.3457");
  // "00" is a real code and survives, while an empty text in the same call becomes null.
  EXPECT_EQ(Current(u"select CFOP_Codigo || '|' || STB_Codigo || '|' || coalesce(STA_Codigo, 'nulo') from ICR"),
            u"5102|00|nulo");
  EXPECT_EQ(Current(u"select '' || Percentual from CIR"), u"5.0000");
}

TEST_F(Inclusoes, RenegotiationLinksChooseTheirInstalmentColumns) {
  // The two letters pick the column for each end: D is a VDR instalment, H a VHR one and C a VCR
  // one. Here destination 3 goes to VDR_Destino and origin 4 to VHR_Origem, which with company 01
  // and no VCR reads "0134-". The company is not an argument.
  IncluirCRR(u"20240100002", u"20240100001", 1, 3, 4, u"D", u"H", 1, 2, 3);
  IncluirCRR(u"20240100002", u"20240100001", 2, 5, 6, u"C", u"C", 0, 0, 0);
  EXPECT_EQ(Current(u"select EMP_Codigo || VDR_Destino || VHR_Origem || coalesce(VCR_Destino, '-') from CRR "
                    u"where Sequencial = 1"),
            u"0134-");
  EXPECT_EQ(Current(u"select VCR_Destino || '|' || VCR_Origem from CRR where Sequencial = 2"), u"5|6");
  // A letter other than C, D or H raises an error instead of storing a link without an instalment.
  EXPECT_THROW(IncluirCRR(u"2", u"1", 3, 1, 1, u"X", u"D", 0, 0, 0), Exception);
}

TEST_F(Inclusoes, TaxLinksCarryTheInstalmentUnlessTheSettingSaysOtherwise) {
  const TDateTime dia = EncodeDate(2024, 3, 20);
  for (const char* codigo : {"ORI1", "IMP1", "IMP2", "IMP3", "IMP4"})
    Script(std::string("insert into CPG (EMP_CODIGO, CODIGO) values ('01', '") + codigo + "')");
  // IMP1 and IMP2 differ in the kind, "P" or "R", and are linked while the setting is absent. IMP3
  // and IMP4 repeat the two kinds, in the other order, once it is present.
  IncluirVIC(u"01", u"IMP1", u"ORI1", dia, u"P", 10, EncodeDate(2024, 3, 5), 2);
  IncluirVIC(u"01", u"IMP2", u"ORI1", dia, u"R", 10, EncodeDate(2024, 3, 5), 2);
  Script("insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'IRRFBASEDTEMISSAO', '1')");
  // The company is selected again after its setting has been written and before the calls that
  // depend on it.
  SelectCompany(u"01");
  IncluirVIC(u"01", u"IMP3", u"ORI1", dia, u"R", 10, EncodeDate(2024, 3, 5), 2);
  IncluirVIC(u"01", u"IMP4", u"ORI1", dia, u"P", 10, EncodeDate(2024, 3, 5), 2);
  // With the setting at 1 only the "R" link, IMP3, loses the instalment date and sequence. The "P"
  // link IMP4 keeps them, and so does IMP2, made before the setting existed.
  EXPECT_EQ(Current(u"select list(CPG_Imposto, ',') from (select CPG_Imposto from VIC where VCP_Data is not null "
                    u"and VCP_Sequencial = 2 order by CPG_Imposto)"),
            u"IMP1,IMP2,IMP4");
  EXPECT_EQ(Current(u"select count(*) from VIC where VCP_Data is null and VCP_Sequencial is null"), u"1");

  IncluirVCP(u"01", u"ORI1", u"T-1", dia, 1, 99.999);
  IncluirDCP(u"01", u"ORI1", u"E1", u"1.01", u"3.01", u"1.1.1", u"despesa", 50);
  EXPECT_EQ(Current(u"select NumTit || '|' || Valor from VCP"), u"T-1|100.00");
  EXPECT_EQ(Current(u"select ContaContabil || '|' || OBS from DCP"), u"1.1.1|despesa");
}

// Starts each test with receivable 20240100001 holding two unpaid VDR instalments, 100 as sequence
// 1 and 80 as sequence 2. The next free sequence is therefore 3, which is the number a split
// produces.
class Cancelamento : public Inclusoes {
 protected:
  void SetUp() override {
    Inclusoes::SetUp();
    AddReceivable("20240100001");
    IncluirVDR(u"01", u"20240100001", u"AG1", u"DM", EncodeDate(2024, 4, 10), 0, 0, 100, 1, u"T1", u"", 0, 0, u"", 0,
               0);
    IncluirVDR(u"01", u"20240100001", u"AG1", u"DM", EncodeDate(2024, 5, 10), 0, 0, 80, 2, u"T2", u"", 0, 0, u"", 0,
               0);
  }
  // Reads value, settled flag, day of cancellation, reason and collection agent, in that order.
  // Nulls show as "-", since joining a null would turn the whole text into null.
  static String Vdr(int sequencial) {
    return Current(u"select Valor || '|' || Quitado || '|' || coalesce(extract(day from DtCancel), '-') || '|' || "
                   u"coalesce(MotCancel, '-') || '|' || COB_Codigo from VDR where Sequencial = " +
                   IntToStr(sequencial));
  }
};

TEST_F(Cancelamento, APartlySettledInstalmentIsSplitAndTheRemainderCancelled) {
  // Two settlements count, 20 + 10 = 30. The one of 50 is itself cancelled and is left out of the
  // sum.
  Script("insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR, DTCANCEL) values "
         "('01', '20240100001', 1, 20, null);"
         "insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR, DTCANCEL) values "
         "('01', '20240100001', 1, 10, null);"
         "insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, VALOR, DTCANCEL) values "
         "('01', '20240100001', 1, 50, '2024-04-01')");  // cancelled settlement
  int cancelado = 0;
  CancelaVencimentoCRE(u"20240100001", 1, u"D", EncodeDate(2024, 4, 15), u"renegociado\r\nem abril", cancelado);
  // The output argument names the instalment that ended up cancelled. The original shrinks to the
  // 30 received and is marked settled; the remaining 100 - 30 = 70 moves to the new sequence 3
  // with the same agent. The line break in the reason is stored as one blank.
  EXPECT_EQ(cancelado, 3);
  EXPECT_EQ(Vdr(1), u"30.00|1|-|-|AG1");
  EXPECT_EQ(Vdr(3), u"70.00|0|15|renegociado em abril|AG1");
}

TEST_F(Cancelamento, AnUnsettledInstalmentIsCancelledItselfAndAZeroDateClearsIt) {
  int cancelado = 0;
  CancelaVencimentoCRE(u"20240100001", 2, u"D", EncodeDate(2024, 4, 15), u"", cancelado);
  // Nothing was received, so no split takes place and the number returned is the one passed in.
  // The empty reason is stored as null.
  EXPECT_EQ(cancelado, 2);
  EXPECT_EQ(Vdr(2), u"80.00|0|15|-|AG1");
  // A date of 0 removes the cancellation, but the reason is still written, which is why "volta"
  // appears beside an empty date.
  CancelaVencimentoCRE(u"20240100001", 2, u"D", 0, u"volta", cancelado);
  EXPECT_EQ(Vdr(2), u"80.00|0|-|volta|AG1");
}

TEST_F(Cancelamento, APaidInstalmentIsRefused) {
  Script("update VDR set Quitado = 1 where Sequencial = 1");
  int cancelado = -1;
  EXPECT_TRUE(RaisedAs<EExpected>([&] {
                CancelaVencimentoCRE(u"20240100001", 1, u"D", EncodeDate(2024, 4, 15), u"x", cancelado);
              }).has_value());
  // A refused call leaves the output argument as the caller set it, and the row below is unchanged
  // as well.
  EXPECT_EQ(cancelado, -1);
  EXPECT_EQ(Vdr(1), u"100.00|1|-|-|AG1");
}

// The refusals repeat the caller's receivable code and instalment kind escaped: "|" shows as
// "\x7C", so the text before the first "|" is the whole sentence.
TEST_F(Cancelamento, ARefusalShowsTheCallersTextEscaped) {
  AddReceivable("R|1");
  IncluirVDR(u"01", u"R|1", u"AG1", u"DM", EncodeDate(2024, 4, 10), 0, 0, 100, 1, u"T1", u"", 0, 0, u"", 0, 0);
  Script("update VDR set Quitado = 1 where CRE_Codigo = 'R|1'");
  int cancelado = -1;
  const struct {
    const char* name;
    String tipo;
    String mensagem;
  } casos[] = {
      {"a paid instalment", u"D", u"Vencimento quitado não pode ser cancelado. CRE: R\\x7C1 Seq: 1"},
      {"an unknown kind", u"D|H", u"Tipo de vencimento inválido: \"D\\x7CH\" (esperado C, D ou H)."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.name);
    // Asking for the base class Exception covers both refusals, whichever class each of them
    // raises. Comparing the optional itself makes a missing error fail the expectation instead of
    // reading an absent value.
    const std::optional<String> mensagem =
        RaisedAs<Exception>([&] { CancelaVencimentoCRE(u"R|1", 1, c.tipo, EncodeDate(2024, 4, 15), u"x", cancelado); });
    EXPECT_EQ(mensagem, std::optional<String>(c.mensagem));
  }
  EXPECT_EQ(cancelado, -1);
}

TEST_F(Cancelamento, AReturnedChequeIsNoSettlement) {
  IncluirVHR(u"01", u"20240100001", u"341", u"0001", u"123", u"000045", u"Ana", EncodeDate(2024, 4, 10), 50, 1);
  // The settlement covers the full 50 and is not cancelled, but it carries a return date. It
  // therefore counts as nothing received, and the cheque is cancelled under its own number 1
  // without a split.
  Script(
      "insert into BVH (EMP_CODIGO, VHR_CRE_CODIGO, VHR_SEQUENCIAL, VALOR, DTCANCEL, DTDEVOLUCAO) values "
      "('01', '20240100001', 1, 50, null, '2024-04-12')");
  int cancelado = 0;
  CancelaVencimentoCRE(u"20240100001", 1, u"H", EncodeDate(2024, 4, 15), u"devolvido", cancelado);
  EXPECT_EQ(cancelado, 1);
  EXPECT_EQ(Current(u"select count(*) from VHR where DtCancel is not null and Quitado = 0"), u"1");
  EXPECT_THROW(CancelaVencimentoCRE(u"20240100001", 1, u"Z", EncodeDate(2024, 4, 15), u"", cancelado), Exception);
}

TEST_F(Inclusoes, IssRateChain) {
  // Each source of a rate gets a value of its own, so the result tells where it came from: 6 and
  // 6.5 from the dated table, 2 from the customer, 3 from the service, 2.75 from establishment and
  // modality, 4 from the establishment. The dated 9 belongs to company 02 and must not show up.
  Script("insert into EST (EMP_CODIGO, CODIGO, OPTANTESIMPLES, ISS) values ('01', 'SN', 1, 5);"
         "insert into EST (EMP_CODIGO, CODIGO, OPTANTESIMPLES, ISS) values ('01', 'LP', 0, 4);"
         "insert into CLI (EMP_CODIGO, CODIGO, ALIQISS) values ('01', 'C1', 2);"
         "insert into CLI (EMP_CODIGO, CODIGO, ALIQISS) values ('01', 'C0', 0);"
         "insert into SER (EMP_CODIGO, CODIGO, NOME, ALIQISS, ISS) values ('01', 'S04', 'Pouco', 0.4, 1);"
         "insert into SER (EMP_CODIGO, CODIGO, NOME, ALIQISS, ISS) values ('01', 'S3', 'Tres', 3, 1);"
         "insert into AES (EMP_CODIGO, EST_CODIGO, MDS_CODIGO, ALIQISS) values ('01', 'LP', 'M1', 2.75);"
         "insert into TAS (EMP_CODIGO, CODIGO, EST_CODIGO) values ('01', 'T1', 'SN');"
         "insert into VAS (EMP_CODIGO, TAS_CODIGO, DATA, ALIQUOTA) values ('01', 'T1', '2024-01-01', 6);"
         "insert into VAS (EMP_CODIGO, TAS_CODIGO, DATA, ALIQUOTA) values ('01', 'T1', '2024-03-01', 6.5);"
         "insert into VAS (EMP_CODIGO, TAS_CODIGO, DATA, ALIQUOTA) values ('02', 'T1', '2024-02-01', 9)");
  // Mid-February lies after the rates of 1 January and of company 02, and before the one of 1
  // March, so 6 is in force for company 01.
  const TDateTime fevereiro = EncodeDate(2024, 2, 15);
  // The simple regime decides alone, even with nothing in force yet.
  EXPECT_EQ(BuscaAliquotaISS(u"C1", u"SN", u"M1", u"S3", fevereiro), 6);
  // A rate already applies on the day it starts.
  EXPECT_EQ(BuscaAliquotaISS(u"C1", u"SN", u"M1", u"S3", EncodeDate(2024, 3, 1)), 6.5);
  // Before the first dated rate the result is 0; the customer's 2 and the service's 3 are not used
  // as a substitute.
  EXPECT_EQ(BuscaAliquotaISS(u"C1", u"SN", u"M1", u"S3", EncodeDate(2023, 12, 31)), 0);
  // Outside the simple regime the first usable rate wins: the customer's 2 here, the service's 3
  // for C0 whose own rate is 0, then 2.75 for the establishment with its modality. M9 has no such
  // entry and falls through to the establishment's 4.
  EXPECT_EQ(BuscaAliquotaISS(u"C1", u"LP", u"M1", u"S3", fevereiro), 2);
  EXPECT_EQ(BuscaAliquotaISS(u"C0", u"LP", u"M1", u"S3", fevereiro), 3);
  EXPECT_EQ(BuscaAliquotaISS(u"C0", u"LP", u"M1", u"S04", fevereiro), 2.75);  // 0.4 counts as none
  EXPECT_EQ(BuscaAliquotaISS(u"C0", u"LP", u"M9", u"S04", fevereiro), 4);
  EXPECT_EQ(BuscaAliquotaISSArredondada(u"C0", u"LP", u"M1", u"S04", fevereiro), 2.75);
}

TEST_F(Inclusoes, CompanySettingsAndDatabaseKind) {
  EXPECT_EQ(TipoBancoDados(), 1);
  EXPECT_EQ(EmpresaSessao() + u"|" + UsuarioSessao(), u"01|DARUZ");
  // Without a settings row the answer is false. Once company 02 has one, selecting that company
  // makes it true.
  EXPECT_FALSE(ExportarObservacao());
  Script("insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('02', 'EXPORTAROBS', '1')");
  SelectCompany(u"02");
  EXPECT_TRUE(ExportarObservacao());
  EXPECT_EQ(EmpresaSessao(), u"02");
}

TEST_F(Inclusoes, RegistryLookups) {
  Script("insert into SER (EMP_CODIGO, CODIGO, NOME, ALIQISS, ISS) values ('01', 'S1', 'Consultoria', 0, 0);"
         "insert into PRO (EMP_CODIGO, CODIGO, NOME, UNIDADE) values ('01', 'P1', 'Papel A4', 'CX');"
         "insert into BAN (EMP_CODIGO, CODIGO, NUMERO) values ('01', 'B1', '341');"
         "insert into FRN (EMP_CODIGO, CODIGO, BAN_CODIGO, AGENCIA, DVAG, CC, DVCONTA) values ('01', 'F1', 'B1', '0001', '9', '12345', '6');"
         "insert into IND (EMP_CODIGO, CODIGO, NOME) values ('01', 'I1', 'IGPM');"
         "insert into AQI (EMP_CODIGO, CODIGO, PERCENTUAL, ANOMESREAJUSTEANTERIOR) values ('01', 'Q1', 4.5, '202312');"
         "insert into AQI (EMP_CODIGO, CODIGO, PERCENTUAL, ANOMESREAJUSTEANTERIOR) values ('01', 'Q2', 3, '202406');"
         "insert into CLI (EMP_CODIGO, CODIGO) values ('01', 'C1');"
         "insert into SCL (EMP_CODIGO, CLI_CODIGO, SEQUENCIAL, SER_CODIGO, IND_CODIGO, AQI_CODIGO) values ('01', 'C1', 1, 'S1', 'I1', 'Q1');"
         "insert into SCL (EMP_CODIGO, CLI_CODIGO, SEQUENCIAL, SER_CODIGO, IND_CODIGO, AQI_CODIGO) values ('01', 'C1', 2, 'S1', 'I1', 'Q2')");
  EXPECT_EQ(NomeServico(u"01", u"S1"), u"Consultoria");
  // The same code under another company finds nothing and gives an empty text, not an error.
  EXPECT_EQ(NomeServico(u"02", u"S1"), u"");
  EXPECT_EQ(NomeProduto(u"01", u"P1"), u"Papel A4");
  EXPECT_EQ(UnidadeProduto(u"01", u"P1"), u"CX");
  EXPECT_EQ(CodigoBancoPorNumero(u"01", u"341"), u"B1");
  EXPECT_EQ(NumeroBancoPorCodigo(u"01", u"B1"), u"341");
  EXPECT_EQ(NomeProduto(u"01", u"' or ''='"), u"");  // a value never becomes SQL

  TRegDadosFRN dados;
  // A marker value: an unknown supplier must leave the caller's record untouched.
  dados.Codigo = u"antes";
  CarregaDadosBancariosFRN(u"01", u"F9", dados);
  EXPECT_EQ(dados.Codigo, u"antes");
  CarregaDadosBancariosFRN(u"01", u"F1", dados);
  // The fields are joined in order: 01, F1, B1, agency 0001 with digit 9, account 12345 with digit
  // 6.
  EXPECT_EQ(dados.EMP_Codigo + dados.Codigo + dados.BAN_Codigo + dados.Agencia + dados.DvAg + dados.CC + dados.DvConta,
            u"01F1B10001912345" u"6");

  TNqTempTable servicos(nullptr);
  // The routine fills a table that the caller has laid out, so the fields read below have to be
  // added first.
  for (const char16_t* field : {u"CLI_Codigo", u"IND_Nome", u"IND_Codigo", u"SER_Codigo", u"SER_NOME",
                                u"AnoMesReajusteAnterior"})
    servicos.AddField(field, TNqFieldType::ftString, 60, false);
  servicos.AddField(u"Percentual", TNqFieldType::ftFloat, 0, false);
  servicos.AddField(u"Sequencial", TNqFieldType::ftInteger, 0, false);
  // From the period of the same day a month before 15/01/2024 (202312) up to 31/03/2024.
  CarregaServicosReajuste(u"01", &servicos, EncodeDate(2024, 1, 15), EncodeDate(2024, 3, 31));
  // Q1 was last adjusted in 202312, the lower bound itself, and is included; Q2 with 202406 lies
  // past 202403 and is left out. An assertion is used because the lines below read a row.
  ASSERT_EQ(servicos.RecordCount(), 1);
  servicos.First();
  EXPECT_EQ(servicos.FieldByName(u"IND_Nome")->AsString() + servicos.FieldByName(u"SER_NOME")->AsString() +
                servicos.FieldByName(u"AnoMesReajusteAnterior")->AsString(),
            u"IGPMConsultoria202312");
  EXPECT_EQ(servicos.FieldByName(u"Percentual")->AsFloat(), 4.5);
  EXPECT_EQ(servicos.FieldByName(u"Sequencial")->AsInteger(), 1);
}

}  // namespace
