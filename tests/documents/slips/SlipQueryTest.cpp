// The slip query on a real database: which instalments it reads, with and without a selection,
// the numbering pass, the calculated codes of each bank, the instalment list, the readjustment
// lines and the instruction text.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "EntityHelpersFixture.h"
#include "documents/slips/SlipQuery.h"
#include "facade/VtConsultas.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/NqTempTable.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"

namespace {

// Turns the wide strings of the fields into UTF-8, so they compare with the plain literals of the
// tests and print readably when a check fails.
std::string U8(StringView s) { return StringToUtf8(s); }

// Company 01: three agents of three banks, receivables R1 and R2 issued in January 2015 (R1 by
// the automatic generation), R3 issued in December 2014; company 02 has an R1 of its own.
// Instalments due 14/02/2015 for 1.234,50 unless said:
//   R1/1 agent A1 (237, numbers without the agreement code), no number yet;
//   R1/2 agent A2 (341), no number yet;
//   R1/3 agent A2, due 14/01/2015, keeps its number 00000001;
//   R2/1 agent A3 (001, agreement code 1234567), keeps its number 12345670000000123;
//   R2/2 cancelled, R2/3 settled, R3/1 issued outside the period, 02's R1/1 another company.
constexpr const char* kSeed = R"(
insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'BloqRenumBoleto', '1');
insert into BAN (EMP_CODIGO, CODIGO, NUMERO, DV) values ('01', 'B237', '237', '2');
insert into BAN (EMP_CODIGO, CODIGO, NUMERO, DV) values ('01', 'B341', '341', '7');
insert into BAN (EMP_CODIGO, CODIGO, NUMERO, DV) values ('01', 'B001', '001', '9');
insert into COB (EMP_CODIGO, CODIGO, NOME, BAN_CODIGO, CARTEIRA, PREFAG, DVPREFAG, CONTA, DVCONTA, CONVENIO,
  NAOUTILIZARCODCONVENIO, BLOQINI, BLOQFIM, IDBLOQUETE)
  values ('01', 'A1', 'Bradesco Centro', 'B237', 9, '1234', '5', '0012345', '6', '', 1, '00000012344', '99999999999', 0);
insert into COB (EMP_CODIGO, CODIGO, NOME, BAN_CODIGO, CARTEIRA, PREFAG, DVPREFAG, CONTA, DVCONTA, CONVENIO,
  BLOQINI, BLOQFIM, IDBLOQUETE)
  values ('01', 'A2', 'Itaú Centro', 'B341', 109, '1234', '', '12345', '6', '', '12345677', '99999999', 0);
insert into COB (EMP_CODIGO, CODIGO, NOME, BAN_CODIGO, CARTEIRA, PREFAG, DVPREFAG, CONTA, DVCONTA, CONVENIO,
  BLOQINI, BLOQFIM, IDBLOQUETE)
  values ('01', 'A3', 'Banco do Brasil', 'B001', 17, '1234', '5', '12345', '6', '1234567', '12345670000000500',
  '12345679999999999', 4);
insert into MUN (UFD_SIGLA, CODIGO, NOME) values ('SP', '50308', 'São Paulo');
insert into MUN (UFD_SIGLA, CODIGO, NOME) values ('RJ', '04557', 'Rio de Janeiro');
insert into EST (EMP_CODIGO, CODIGO, NOME, DDD, FONE) values ('01', 'E1', 'Matriz', '11', '32345678');
insert into CRS (EMP_CODIGO, CODIGO, NOME) values ('01', 'CR1', 'Vendas');
insert into CLI (EMP_CODIGO, CODIGO, NOME, NOMEFANTASIA, MUN_UFD_SIGLA, MUN_CODIGO, CLI_PAGADOR, CRS_CODIGO)
  values ('01', 'C1', 'Papelaria Central Ltda', 'Papelaria', 'SP', '50308', 'C2', 'CR1');
insert into CLI (EMP_CODIGO, CODIGO, NOME, NOMEFANTASIA, MUN_UFD_SIGLA, MUN_CODIGO)
  values ('01', 'C2', 'Pagadora SA', 'Pagadora', 'RJ', '04557');
insert into CLI (EMP_CODIGO, CODIGO, NOME) values ('02', 'C1', 'Outra Empresa');
insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, DTEMISSAO, VALOR, TIPOGERACAO, DOCUMENTO, MESANOCOMP,
  OBS) values ('01', 'R1', 'E1', 'C1', '2015-01-10', 2469, 'A', 'DOC-7', '201501', 'Pagar até [Multa]');
insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, DTEMISSAO, VALOR, TIPOGERACAO)
  values ('01', 'R2', 'E1', 'C1', '2015-01-31', 1234.5, 'M');
insert into CRE (EMP_CODIGO, CODIGO, CLI_CODIGO, DTEMISSAO, VALOR) values ('01', 'R3', 'C1', '2014-12-31', 10);
insert into CRE (EMP_CODIGO, CODIGO, CLI_CODIGO, DTEMISSAO, VALOR) values ('02', 'R1', 'C1', '2015-01-10', 10);
insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR, DESCONTO)
  values ('01', 'R1', 1, 'A1', '2015-02-14', 1234.5, 12.5);
insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR) values ('01', 'R1', 2, 'A2', '2015-02-14', 1234.5);
insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR, NRBOLETO, IDBLOQUETE)
  values ('01', 'R1', 3, 'A2', '2015-01-14', 1000, '00000001', 0);
insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR, NRBOLETO, IDBLOQUETE)
  values ('01', 'R2', 1, 'A3', '2015-02-14', 1234.5, '12345670000000123', 4);
insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR, DTCANCEL)
  values ('01', 'R2', 2, 'A1', '2015-02-14', 1, '2015-01-31');
insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR, QUITADO) values ('01', 'R2', 3, 'A1', '2015-02-14', 1, 1);
insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR) values ('01', 'R3', 1, 'A1', '2015-02-14', 1);
insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR) values ('02', 'R1', 1, 'A1', '2015-02-14', 1);
insert into NFS (EMP_CODIGO, CODIGO, CRE_CODIGO, NUMERO, NFE_NUMERO, NFE_CODVERI, CANCELADA)
  values ('01', 'N1', 'R1', '77', '201500000000077', 'AB12-CD34', 0);
insert into NFS (EMP_CODIGO, CODIGO, CRE_CODIGO, NUMERO, NFE_NUMERO, NFE_CODVERI, CANCELADA)
  values ('01', 'N2', 'R1', '99', '201500000000099', 'ZZZZ-ZZZZ', 1);
insert into IND (EMP_CODIGO, CODIGO, NOME) values ('01', 'IGPM', 'IGP-M');
insert into AQI (EMP_CODIGO, CODIGO, PERCENTUAL, ANOMESREAJUSTEANTERIOR) values ('01', 'Q1', 4.5, '201501');
insert into SER (EMP_CODIGO, CODIGO, NOME) values ('01', 'S1', 'Manutenção');
insert into SCL (EMP_CODIGO, CLI_CODIGO, SER_CODIGO, SEQUENCIAL, IND_CODIGO, AQI_CODIGO)
  values ('01', 'C1', 'S1', 1, 'IGPM', 'Q1')
)";

// A copy of one row's values, so that it stays usable after the cursor has moved on or the query
// has been opened again.
struct Row {
  std::string cliente, pagador, cidade, nfs, bloquete, numbanco, nossoNumero, cbarra, linha;
  double valorCalc = 0;
};

class SlipQueryTest : public EntityHelpersFixture {
 protected:
  void SetUp() override {
    EntityHelpersFixture::SetUp();
    // Emptied both before and after each test, so that neither selections nor numbering rows left
    // by one test reach another.
    Script("delete from MVDR; delete from KNUMERABOLETOS;");
    Script(kSeed);
    SelectCompany(u"01");
    slips_ = std::make_unique<TSlipQuery>(nullptr);
    // Both ends of the period count: R2, issued on 31/01/2015, is read, while R3, issued on
    // 31/12/2014, misses it by one day.
    slips_->DtIni = EncodeDate(2015, 1, 1);
    slips_->DtFim = EncodeDate(2015, 1, 31);
  }
  void TearDown() override {
    // The query object goes first, before the tables are emptied and the base class takes down
    // what it set up.
    slips_.reset();
    Script("delete from MVDR; delete from KNUMERABOLETOS;");
    EntityHelpersFixture::TearDown();
  }

  // Reads the row the cursor is on, so a test has to place the cursor with GoTo or a loop first.
  std::string Field(const char16_t* name) const { return U8(slips_->dqrMain->FieldByName(name)->AsString()); }
  // Every row of the query by "receivable/instalment", read as the report reads them.
  std::map<std::string, Row> Rows() const {
    // The map sorts by key, so comparisons through Rows and Keys say which rows came, not in what
    // order. The test of the row order reads the query directly for that reason.
    std::map<std::string, Row> rows;
    TNqQuery* q = slips_->dqrMain;
    // Walking the rows is also what makes their calculated fields be read, so an error in a code
    // surfaces here. The cursor is left at the end of the query.
    for (q->First(); !q->Eof(); q->Next()) {
      Row& r = rows[Field(u"CRE_CODIGO") + "/" + Field(u"SEQUENCIAL")];
      r = {Field(u"CLI_NOME"), Field(u"PAG_NOME"), Field(u"CIDADE"),     Field(u"NFS_CODIGO"),
           Field(u"Bloquete"), Field(u"numbanco"), Field(u"nossnumero"), Field(u"cbarra"),
           Field(u"linhadigitavel"), q->FieldByName(u"ValorCalc")->AsFloat()};
    }
    return rows;
  }
  static std::vector<std::string> Keys(const std::map<std::string, Row>& rows) {
    std::vector<std::string> keys;
    for (const auto& [key, row] : rows) keys.push_back(key);
    return keys;
  }
  // Puts the cursor on one instalment. A failed ASSERT_TRUE leaves this function but not the test
  // that called it, so the checks after it would then run on whatever row is current.
  void GoTo(const char16_t* receber, int sequencial) {
    ASSERT_TRUE(slips_->dqrMain->Locate(u"CRE_CODIGO;SEQUENCIAL", {Variant(String(receber)), Variant(sequencial)},
                                        TLocateOptions()));
  }
  // Adds one instalment to the selection numbered id. The query reads that selection once
  // FMVDR_Selector holds the same number.
  static void Select(int id, const std::string& company, const std::string& receivable, int seq) {
    Script("insert into MVDR (ID, EMP_CODIGO, CRE_CODIGO, VDR_SEQUENCIAL) values (" + std::to_string(id) + ", '" +
           company + "', '" + receivable + "', " + std::to_string(seq) + ")");
  }

  std::unique_ptr<TSlipQuery> slips_;
};

}  // namespace

TEST_F(SlipQueryTest, OpenInstalmentsOfThePeriodAreNumberedAndCarryTheCodesOfTheirBank) {
  // Opening the query also runs the numbering pass, so the two instalments without a number have
  // theirs by the time the rows are read.
  slips_->OpenQuery();
  const std::map<std::string, Row> rows = Rows();
  ASSERT_EQ(Keys(rows), (std::vector<std::string>{"R1/1", "R1/2", "R1/3", "R2/1"}));

  // Drawn now: 237 without the agreement code, 341; kept: 001 with a 7-digit code.
  const Row& bradesco = rows.at("R1/1");
  // Agent A1's last number, 00000012344, plus one, keeping its 11 digits with the leading zeros.
  EXPECT_EQ(bradesco.bloquete, "00000012345");
  EXPECT_EQ(bradesco.numbanco, "237-2");
  // The agent's CARTEIRA 9 padded to two digits, the number, and a modulus 11 check digit with
  // weights 2 to 7: the sum is 113, 113 mod 11 is 3, and 11 - 3 gives 8.
  EXPECT_EQ(bradesco.nossoNumero, "09/00000012345-8");
  // Reads as 237, currency 9, check digit 5, due date factor 6339, amount 0000123450 in centavos,
  // then the bank's own 25 digits: agency 1234, 09, number 00000012345, account 0012345 and a
  // closing 0. The factor counts the days from 07/10/1997 to 14/02/2015.
  EXPECT_EQ(bradesco.cbarra, "23795633900001234501234090000001234500123450");
  // The same digits regrouped for typing. The first field is 2379 and 12340 from the bank's part,
  // then its modulus 10 digit: the sum is 35, so 5. The last group repeats the factor and the
  // amount, 6339 and 0000123450.
  EXPECT_EQ(bradesco.linha, "23791.23405 90000.001231 45001.234504 5       63390000123450");
  const Row& itau = rows.at("R1/2");
  EXPECT_EQ(itau.bloquete, "12345678");
  EXPECT_EQ(itau.numbanco, "341-7");
  // The bank's part here is 109, number 12345678, check digit 4, agency 1234, account 12345, check
  // digit 1 and 000. That 1 is worked out from agency and account by modulus 10; it is not the 6
  // stored in DVCONTA.
  EXPECT_EQ(itau.cbarra, "34199633900001234501091234567841234123451000");
  EXPECT_EQ(itau.linha, "34191.09123 34567.841233 41234.510000 9       63390000123450");
  const Row& bb = rows.at("R2/1");
  EXPECT_EQ(bb.bloquete, "12345670000000123");
  EXPECT_EQ(bb.numbanco, "001-9");
  // With a 7-digit agreement code the bank's part is six zeros, the 17-digit number, which already
  // starts with 1234567, and 17, the agent's CARTEIRA.
  EXPECT_EQ(bb.cbarra, "00191633900001234500000001234567000000012317");
  EXPECT_EQ(bb.linha, "00190.00009 01234.567004 00000.123174 1       63390000123450");
  EXPECT_EQ(rows.at("R1/3").bloquete, "00000001");
  EXPECT_DOUBLE_EQ(bb.valorCalc, 1234.5);

  // The joins: customer, its paying customer, municipality, the highest uncancelled invoice.
  EXPECT_EQ(bradesco.cliente, "Papelaria Central Ltda");
  EXPECT_EQ(bradesco.pagador, "Pagadora SA");
  EXPECT_EQ(bradesco.cidade, "São Paulo");
  // The column holds the invoice's NUMERO, 77, not its CODIGO, N1. Invoice 99 is higher but
  // cancelled, so it is passed over; R2 has no invoice and gives an empty text.
  EXPECT_EQ(bradesco.nfs, "77");
  EXPECT_EQ(bb.nfs, "");
  // Rows left the cursor at the end, so the fields read one by one below need a row again.
  GoTo(u"R1", 1);
  EXPECT_EQ(Field(u"PAG_CIDADE"), "Rio de Janeiro");
  EXPECT_EQ(Field(u"CRS_Nome"), "Vendas");
  EXPECT_EQ(Field(u"EMP_NOME"), "Um");
  // Stored as 201501, year first; the month-first form exists in the display text of the field.
  EXPECT_EQ(U8(slips_->dqrMain->FieldByName(u"MesAnoComp")->DisplayText()), "01/2015");

  // Written to the instalments and the agents; a kept number is not touched.
  EXPECT_EQ(Committed("select NRBOLETO || '/' || IDBLOQUETE from VDR where EMP_CODIGO = '01' and CRE_CODIGO = 'R1' "
                      "and SEQUENCIAL = 1"),
            "00000012345/0");
  // A2 drew one number, so its counter moves from 12345677 to 12345678. A3's instalment kept its
  // number, so that agent's counter stays where the seed put it.
  EXPECT_EQ(Committed("select BLOQINI from COB where CODIGO = 'A2'"), "12345678");
  EXPECT_EQ(Committed("select BLOQINI from COB where CODIGO = 'A3'"), "12345670000000500");
  EXPECT_EQ(Committed("select NRBOLETO from VDR where CRE_CODIGO = 'R1' and SEQUENCIAL = 3"), "00000001");
  // Two kept and two drawn. The count spans both companies, so it also shows that the cancelled,
  // settled, out-of-period and other company's instalments received no number.
  EXPECT_EQ(Committed("select count(*) from VDR where NRBOLETO is not null"), "4");

  // One numbering row per slip: the number drawn, or for a kept one what its row held then.
  TNqTempTable* numeros = slips_->dltNumeraBoletos;
  // A range still set on the table would hide rows from the count and from FindKey.
  numeros->CancelRange();
  EXPECT_EQ(numeros->RecordCount(), 4);
  ASSERT_TRUE(numeros->FindKey({Variant(u"R1"), Variant(2)}));
  EXPECT_EQ(U8(numeros->FieldByName(u"NUMEROBOLETO")->AsString()), "12345678");

  // Opened again (a second printing): nothing is drawn twice.
  slips_->OpenQuery();
  // The first opening stored the numbers on the instalments, so they now count as kept ones. A
  // further draw would have moved the slip and the agent's counter on to 00000012346.
  EXPECT_EQ(Rows().at("R1/1").bloquete, "00000012345");
  EXPECT_EQ(Committed("select BLOQINI from COB where CODIGO = 'A1'"), "00000012345");
}

// The extra data has to be posted and the fee set before OpenQuery. They reach the amount and due
// date of a row, and through these its bar code.
TEST_F(SlipQueryTest, AmountsChargedAndCodesFollowTheRowsExtraDataAndLengthChecks) {
  // R1/1 moved five days on, 3 % interest a month, 2 % fine, a fee of 2,50 per slip.
  slips_->Taxa_Boleto = 2.5;
  slips_->dttDadosExtras->Open();
  slips_->dttDadosExtras->Append();
  slips_->dttDadosExtras->FieldByName(u"CRE_CODIGO")->SetAsString(u"R1");
  slips_->dttDadosExtras->FieldByName(u"SEQUENCIAL")->SetAsInteger(1);
  slips_->dttDadosExtras->FieldByName(u"NOVADATAVENCIMENTO")->SetAsDateTime(EncodeDate(2015, 2, 19));
  slips_->dttDadosExtras->FieldByName(u"NOVOPERCENTUALJUROS")->SetAsFloat(3);
  slips_->dttDadosExtras->FieldByName(u"NOVOPERCENTUALMULTA")->SetAsFloat(2);
  slips_->dttDadosExtras->Post();
  slips_->OpenQuery();
  GoTo(u"R1", 1);
  // 37,03 a month, 1,23 a day: 5 days 6,15; fine 24,69.
  EXPECT_DOUBLE_EQ(slips_->dqrMain->FieldByName(u"NovoValorJuros")->AsFloat(), 6.15);
  EXPECT_DOUBLE_EQ(slips_->dqrMain->FieldByName(u"NovoValorMulta")->AsFloat(), 24.69);
  // Adds up to 1267.84: the instalment, five days of interest, the fine and the slip fee.
  EXPECT_DOUBLE_EQ(slips_->dqrMain->FieldByName(u"ValorCalc")->AsFloat(), 1234.5 + 6.15 + 24.69 + 2.5);
  EXPECT_EQ(U8(DateToStr(slips_->dqrMain->FieldByName(u"DtVencCalc")->AsDateTime())), "19/02/2015");
  // From position 5 come the four digits of the date factor and the ten of the amount: 6339 + 5
  // days = 6344, and 1267.84 as 0000126784. The code thus follows the new date and the amount
  // charged, not the stored ones.
  EXPECT_EQ(Field(u"cbarra").substr(5, 14), "63440000126784");
  GoTo(u"R1", 2);
  // R1/2 has no extra data, so the fee alone is added: 1234.5 + 2.5.
  EXPECT_DOUBLE_EQ(slips_->dqrMain->FieldByName(u"ValorCalc")->AsFloat(), 1237);

  // A row without its numbering row gets its amount but no codes.
  slips_->dltNumeraBoletos->CancelRange();
  ASSERT_TRUE(slips_->dltNumeraBoletos->FindKey({Variant(u"R1"), Variant(2)}));
  slips_->dltNumeraBoletos->Delete();
  // The cursor is already on R1/2. Going to another row and back makes its calculated fields be
  // worked out again, now without the numbering row deleted above.
  GoTo(u"R1", 1);
  GoTo(u"R1", 2);
  EXPECT_EQ(Field(u"cbarra"), "");
  EXPECT_EQ(Field(u"Bloquete"), "");
  EXPECT_DOUBLE_EQ(slips_->dqrMain->FieldByName(u"ValorCalc")->AsFloat(), 1237);

  // A kept number of the wrong length for its bank stops the reading of its row, naming it.
  Script("update VDR set NRBOLETO = '123' where EMP_CODIGO = '01' and CRE_CODIGO = 'R1' and SEQUENCIAL = 3");
  // Outside the try on purpose: opening has to succeed even with the bad number, and the exception
  // is expected from reading the rows.
  slips_->OpenQuery();
  try {
    Rows();
    // Reached when no exception came. Without it the test would pass silently, since the check of
    // the message sits in the handler.
    ADD_FAILURE() << "no exception";
  } catch (const EExpected& e) {
    EXPECT_EQ(U8(e.Message()),
              "Não foi possível gerar o código de barras.|Tamanho do Bloquete deve ser de 8 dígitos. Bloquete:123 "
              "Contas a Receber: R1 Parcela: 3");
  }
}

TEST_F(SlipQueryTest, ASelectionLimitsTheRowsToItsOwnQualifyingInstalments) {
  // R1/2 and R2/1 qualify; the cancelled, the settled, the one issued outside the period and
  // the other company's never do; another selection is not seen.
  for (const auto& [company, receivable, seq] : std::vector<std::tuple<std::string, std::string, int>>{
           {"01", "R1", 2}, {"01", "R2", 1}, {"01", "R2", 2}, {"01", "R2", 3}, {"01", "R3", 1}, {"02", "R1", 1}})
    Select(7, company, receivable, seq);
  // R1/1 would qualify by itself, so its absence from the result shows that the selection number
  // is honoured and not just the presence of a row in MVDR.
  Select(8, "01", "R1", 1);
  slips_->FMVDR_Selector = 7;
  slips_->OpenQuery();
  EXPECT_EQ(Keys(Rows()), (std::vector<std::string>{"R1/2", "R2/1"}));
  // An instalment left out of the selection must not use up a number either: R1/1 still has a null
  // NRBOLETO, which coalesce turns into a text that can be compared.
  EXPECT_EQ(Committed("select coalesce(NRBOLETO, 'none') from VDR where EMP_CODIGO = '01' and CRE_CODIGO = 'R1' and "
                      "SEQUENCIAL = 1"),
            "none");

  // The instalment list obeys the same selector as the query, so both have to name the same two
  // instalments.
  slips_->CarregarVencimentos();
  std::vector<std::string> listed;
  for (slips_->dltVenc->First(); !slips_->dltVenc->Eof(); slips_->dltVenc->Next())
    listed.push_back(U8(slips_->dltVenc->FieldByName(u"CRE_CODIGO")->AsString()) + "/" +
                     U8(slips_->dltVenc->FieldByName(u"SEQUENCIAL")->AsString()));
  EXPECT_EQ(listed, (std::vector<std::string>{"R1/2", "R2/1"}));
}

TEST_F(SlipQueryTest, RowsComeInTheStoredOrderOfTheInstalmentsWithAndWithoutASelection) {
  // Stored out of key order, and selected in yet another order: the rows follow VDR as it is
  // stored, whichever way the engine narrows them down.
  Script(
      "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, DTEMISSAO, VALOR) values ('01', 'R5', 'E1', 'C1', "
      "'2015-01-20', 30);"
      "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, DTEMISSAO, VALOR) values ('01', 'R4', 'E1', 'C1', "
      "'2015-01-21', 10);"
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR) values ('01', 'R5', 2, 'A2', "
      "'2015-03-14', 15);"
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR) values ('01', 'R4', 1, 'A2', "
      "'2015-02-14', 10);"
      "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR) values ('01', 'R5', 1, 'A2', "
      "'2015-02-14', 15);");
  // Gives the keys in the order VDR is stored. The natural plan makes the engine scan the table
  // itself instead of an index, and with no order by the rows come as they lie. Keys not asked for
  // are dropped, so instalments that do not qualify do not disturb the comparison.
  auto stored = [](const std::vector<std::string>& keys) {
    auto query = std::make_unique<TNqQuery>(nullptr);
    query->SetServer(DefaultServerConnection());
    query->SQL()->SetText(u"select CRE_CODIGO, SEQUENCIAL from VDR where EMP_CODIGO = '01' plan (VDR natural)");
    query->Open();
    std::vector<std::string> order;
    for (; !query->Eof(); query->Next()) {
      const std::string key =
          U8(query->FieldByName(u"CRE_CODIGO")->AsString()) + "/" + U8(query->FieldByName(u"SEQUENCIAL")->AsString());
      if (std::find(keys.begin(), keys.end(), key) != keys.end()) order.push_back(key);
    }
    return order;
  };
  // Collects the keys in a vector, as they come; Rows would sort them and hide the very order
  // tested here.
  auto read = [&] {
    std::vector<std::string> order;
    for (slips_->dqrMain->First(); !slips_->dqrMain->Eof(); slips_->dqrMain->Next())
      order.push_back(Field(u"CRE_CODIGO") + "/" + Field(u"SEQUENCIAL"));
    return order;
  };

  slips_->OpenQuery();
  std::vector<std::string> order = read();
  // The four of the seed plus R5/2, R4/1 and R5/1. The next check takes its keys from the result
  // itself, so it would not notice a missing row; this count does.
  EXPECT_EQ(order.size(), 7u);
  EXPECT_EQ(order, stored(order));

  // Selected as R4/1, R5/1, R5/2 but stored as R5/2, R4/1, R5/1, so a result that followed the
  // selection would differ from the stored order.
  for (const auto& [receivable, seq] : std::vector<std::pair<std::string, int>>{{"R1", 1}, {"R4", 1}, {"R5", 1}, {"R5", 2}})
    Select(9, "01", receivable, seq);
  slips_->FMVDR_Selector = 9;
  slips_->OpenQuery();
  order = read();
  // A sorted copy settles which rows came; the untouched one is then compared for order.
  std::vector<std::string> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"R1/1", "R4/1", "R5/1", "R5/2"}));
  EXPECT_EQ(order, stored(order));
}

TEST_F(SlipQueryTest, TheInstalmentListIsInDueDateOrderPerReceivable) {
  // Called without OpenQuery: the list needs just the company and the period set up by the
  // fixture.
  slips_->CarregarVencimentos();
  std::vector<std::string> listed;
  for (slips_->dltVenc->First(); !slips_->dltVenc->Eof(); slips_->dltVenc->Next())
    listed.push_back(U8(slips_->dltVenc->FieldByName(u"CRE_CODIGO")->AsString()) + "/" +
                     U8(DateToStr(slips_->dltVenc->FieldByName(u"DATA")->AsDateTime())) + "/" +
                     U8(FormatFloat(u"0.00", slips_->dltVenc->FieldByName(u"VALOR")->AsFloat())));
  // R1/3 comes first although its SEQUENCIAL is the highest, because it is due a month earlier.
  // The two equal entries are R1/1 and R1/2, which share date and amount.
  EXPECT_EQ(listed, (std::vector<std::string>{"R1/14/01/2015/1000,00", "R1/14/02/2015/1234,50",
                                              "R1/14/02/2015/1234,50", "R2/14/02/2015/1234,50"}));
}

TEST_F(SlipQueryTest, TheCompanySettingChoosesTheTradeName) {
  slips_->OpenQuery();
  EXPECT_EQ(Rows().at("R2/1").cliente, "Papelaria Central Ltda");
  Script("insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'CLI_Identificacao', 'N')");
  // The company is selected again after its setting was inserted, so that the next opening of the
  // query works with the new value.
  SelectCompany(u"01");
  // Another statement on the same query: the stored and calculated fields follow it.
  slips_->OpenQuery();
  const std::map<std::string, Row> rows = Rows();
  EXPECT_EQ(rows.at("R1/1").cliente, "Papelaria");
  EXPECT_EQ(rows.at("R2/1").cbarra, "00191633900001234500000001234567000000012317");
  EXPECT_EQ(rows.at("R2/1").bloquete, "12345670000000123");
  EXPECT_DOUBLE_EQ(rows.at("R2/1").valorCalc, 1234.5);
}

TEST_F(SlipQueryTest, ReadjustmentLinesOnlyForAnAutomaticallyGeneratedReceivable) {
  slips_->OpenQuery();
  // MontarReajustes relies on dltSCL, which has to be loaded for the company and the period before
  // the lines are asked for.
  CarregaServicosReajuste(u"01", slips_->dltSCL, slips_->DtIni, slips_->DtFim);
  TStringList lines;
  GoTo(u"R1", 1);
  slips_->MontarReajustes(&lines);
  EXPECT_EQ(U8(lines.Text()), "Serviço(Manutenção) com indexador \"IGP-M\" foi reajustado em 4,50%\r\n");
  // Emptied so that the count below covers what the second call adds and not the line of R1.
  lines.Clear();
  // The customer's readjusted service is still loaded, so the empty result comes from the
  // receivable: its TIPOGERACAO is M, where R1 has A.
  GoTo(u"R2", 1);  // same customer, receivable typed in by hand
  slips_->MontarReajustes(&lines);
  EXPECT_EQ(lines.Count(), 0);
}

TEST_F(SlipQueryTest, InstructionPlaceholdersAreFilledFromTheRow) {
  slips_->Juros = 3;
  // Large on purpose, so that both the percentage and the fine need thousands separators: 1,000.00
  // * 12345.678 / 100 = 123,456.78.
  slips_->Multa = 12345.678;
  slips_->OpenQuery();
  GoTo(u"R1", 3);  // 1.000,00, due 14/01/2015
  String result;
  // Placeholder names match whatever their case, as the first two show, and an unknown one such as
  // [Outro] stays in the text. The phone is put together from DDD 11 and FONE 32345678. This row
  // has no discount, so it prints 0,00 with the due date as its limit.
  slips_->MontarInstrucoes(
      u"[jurosdiario] ao dia, [JUROSMENSAL] ao mês; multa [MultaReais] ([Multa]%). Tel. [Telefone]. "
      u"Desc. [DescontoPrevisto] até [DataLimiteConcessaoDesconto]. [Vencimento] [VencimentoMais1Dia] "
      u"[VencimentoMais10Dias]. NF [NFe_Numero] [NFe_CodigoVerificador] doc [Numero_Documento_CRE]: [Obs_CRE] [Outro]",
      result);
  // The fine of 12.345,678 % prints at full precision with thousands separators; the
  // receivable's observation keeps its bracketed text.
  EXPECT_EQ(U8(result),
            "1,00 ao dia, 30,00 ao mês; multa 123.456,78 (12.345,68%). Tel. (11)3234-5678. "
            "Desc. 0,00 até 14/01/2015. 14/01/2015 15/01/2015 24/01/2015. NF 201500000000077 AB12-CD34 doc DOC-7: "
            "Pagar até [Multa] [Outro]");

  GoTo(u"R1", 1);  // a discount of 12,50 to be granted by the due date
  slips_->MontarInstrucoes(u"[DescontoPrevisto] até [DataLimiteConcessaoDesconto]", result);
  EXPECT_EQ(U8(result), "12,50 até 14/02/2015");

  // For a customer with DEBAUTOMATICO set, a fixed notice takes the place of the instructions:
  // nothing of the template passed in appears in the result. The query is opened again so that its
  // row carries the new value.
  Script("update CLI set DEBAUTOMATICO = 1 where CODIGO = 'C1'");
  slips_->OpenQuery();
  GoTo(u"R1", 1);
  slips_->MontarInstrucoes(u"[Vencimento]", result);
  EXPECT_EQ(U8(result),
            "Prezado Cliente:\r\nO valor desta fatura foi informado ao seu banco para débito em conta corrente na data "
            "do vencimento. Confirme se o débito foi efetivado. Não ocorrendo, procure o seu banco.");
}

// Traced for 1234.5 at 3 % and 2 %: the month's interest is 37.035, kept as 37.03; a thirtieth of
// it is 1.234, kept as 1.23; the fine is exactly 24.69.
TEST(SlipQueryInterest, InterestAndFineAreRoundedToCentavosAtEachStep) {
  struct Case {
    double valor, juros, multa;
    double diario, mensal, multaReais;
  };
  const std::vector<Case> cases = {
      {1000, 3, 2, 1, 30, 20},
      {1234.5, 3, 2, 1.23, 37.03, 24.69},   // 37,035 is 37,03499... in binary
      {123456.78, 1, 10, 41.15, 1234.57, 12345.68},
      {0, 3, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.valor);
    // Started at a value no case expects, so that a result left unwritten fails, even in the case
    // where the three are zero.
    double diario = -1, mensal = -1, multa = -1;
    // The results are split around the inputs: daily and monthly interest come first, the fine
    // last, with the two rates and the amount between them. All are doubles, so the compiler would
    // not catch a swap.
    TSlipQuery::CalcularJurosMulta(diario, mensal, c.juros, c.multa, c.valor, multa);
    EXPECT_DOUBLE_EQ(diario, c.diario);
    EXPECT_DOUBLE_EQ(mensal, c.mensal);
    EXPECT_DOUBLE_EQ(multa, c.multaReais);
  }
}
