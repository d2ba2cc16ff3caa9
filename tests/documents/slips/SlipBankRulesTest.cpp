// Per-bank slip rules: free field, nosso número, agency/beneficiary text and the codes built
// from them, for every bank with a rule, due 14/02/2015 (factor 6339) for 1.234,50.
#include <gtest/gtest.h>

#include <vector>

#include "BrazilianFormats.h"
#include "documents/slips/SlipBankRules.h"
#include "documents/slips/SlipBoxTexts.h"
#include "documents/slips/SlipCalculation.h"
#include "documents/slips/SlipCheckDigits.h"
#include "documents/slips/SlipNumbering.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"

namespace {

// Comparing in UTF-8 lets a failed check print readable text, accents included.
std::string U8(StringView s) { return StringToUtf8(s); }

class SlipBankRulesTest : public BrazilianFormatsTest {};

// 14/02/2015 is 6339 days after 07/10/1997, the base date of the due date factor, which is why
// 6339 stands in each barcode of the table. Another date would change those barcodes, their check
// digits and the typed lines.
const TDateTime kVenc = EncodeDate(2015, 2, 14);

// One slip row of the bank's own account, the row's number printed as stored.
struct Slip {
  TLinhaBoleto linha;
  // Derived from linha by MakeSlip(). A test that changes linha later does not update this, and a
  // test may set a field here directly, as the 004 case does with TamanhoNumero.
  TDadosCobranca dados;
};

// The last two arguments matter to few rows: codigoOperacao is filled in for some wallets of bank
// 104 and modalidade for bank 756. Value, due date and the bank's own digit are the same for all
// slips, so the rows differ only in bank, account, covenant, wallet and number.
Slip MakeSlip(StringView banco, StringView agencia, StringView dvAgencia, StringView conta, StringView dvConta,
              StringView convenio, StringView carteira, StringView bloquete, StringView codigoOperacao = u"",
              StringView modalidade = u"") {
  Slip s;
  s.linha.Valor = 1234.5;
  s.linha.DtVenc = kVenc;
  s.linha.NrBoleto = String(bloquete);
  s.linha.Convenio = String(convenio);
  s.linha.Carteira = String(carteira);
  s.linha.Modalidade = String(modalidade);
  s.linha.PrefixoAgencia = String(agencia);
  s.linha.DVPrefixoAgencia = String(dvAgencia);
  s.linha.Conta = String(conta);
  s.linha.DVConta = String(dvConta);
  s.linha.NumeroBanco = String(banco);
  s.linha.DVBanco = String(u"9");
  s.linha.CodigoOperacao = String(codigoOperacao);
  // The account data must be loaded first, since the next call works on the result and sets the
  // number in it. The false and the empty TContaCobranca mean that no correspondent bank takes
  // part.
  s.dados = CarregaDadosAgente(s.linha, false, TContaCobranca(), 0, bloquete);
  FormataBloqueteReimpresso(s.dados, bloquete);
  return s;
}

// Value and due date are passed on as stored. The default options follow the path of a first
// print, where the checks on the free field are strict; the reprint case further down builds its
// own options.
TCamposCalculados Calculate(const Slip& s) {
  TValoresBoleto valores;
  valores.ValorCalc = s.linha.Valor;
  valores.DtVencCalc = s.linha.DtVenc;
  return CalculaCodigosBoleto(s.dados, s.linha, valores, TOpcoesBoleto());
}

// Catches EExpected alone. A conversion error that escaped from a bank's rule would pass through
// here and fail the test, so the cases that use this also show that such errors are turned into a
// message for the user.
String RefusalOf(const Slip& s) {
  try {
    Calculate(s);
  } catch (const EExpected& e) {
    return e.Message();
  }
  return u"(accepted)";
}

struct BankCase {
  const char* name;
  // These are views and the rows fill them from string literals, which live as long as the
  // program. A row built from a temporary String would leave them dangling.
  StringView banco, agencia, dvAgencia, conta, dvConta, convenio, carteira, bloquete, codigoOperacao, modalidade;
  StringView campoLivre, nossoNumero, agenciaCedente;
  StringView codigoBarras, linhaDigitavel;  // empty: the length checks refuse the bank
};

}  // namespace

// Each row is checked in two steps. RegraBanco() alone gives the free field, the nosso número and
// the agency text; then CalculaCodigosBoleto() must carry the same field into the barcode and the
// typed line, or refuse the slip.
TEST_F(SlipBankRulesTest, FreeFieldNossoNumeroAndCodesOfEveryBank) {
  // Row 001 K6 shows the layout. Its free field is the covenant 123456, the last five digits 00001
  // of the number, the agency 1234, the account as 00012345 and the wallet 18: 25 digits. The
  // barcode puts 001, the currency 9, the check digit 1, the factor 6339 and the value 0000123450
  // in front. The typed line cuts the field into 12345, 6000011234 and 0001234518, closes its
  // three groups with the check digits 4, 6 and 7, and ends with the barcode's digit, the factor
  // and the value.
  const std::vector<BankCase> cases = {
      {"001 K6", u"001", u"1234", u"5", u"12345", u"6", u"123456", u"18", u"12345600001", u"", u"",
       u"1234560000112340001234518", u"12345600001-7", u"1234-5/12345-6",
       u"00191633900001234501234560000112340001234518", u"00191.23454 60000.112346 00012.345187 1       63390000123450"},
      {"001 K7", u"001", u"1234", u"5", u"12345", u"6", u"1234567", u"17", u"12345670000000123", u"", u"",
       u"0000001234567000000012317", u"12345670000000123-0", u"1234-5/12345-6",
       u"00191633900001234500000001234567000000012317", u"00190.00009 01234.567004 00000.123174 1       63390000123450"},
      {"003", u"003", u"12", u"3", u"1234567", u"8", u"", u"1", u"1234567", u"", u"",
       u"0121234567812345671000002", u"1234567-1", u"012-3/1234567-8",
       u"", u""},
      {"004", u"004", u"12", u"3", u"123456", u"7", u"", u"1", u"0000123", u"", u"",
       u"0012012345670000123621000", u"0000123-6", u"0012 0123456-7",
       u"00497633900001234500012012345670000123621000", u"00490.01209 12345.670009 01236.210009 7       63390000123450"},
      {"033", u"033", u"3456", u"", u"", u"", u"1234567", u"101", u"000000000123", u"", u"",
       u"9123456700000000012360101", u"0000000001236", u"3456/1234567",
       u"03397633900001234509123456700000000012360101", u"03399.12347 56700.000005 00123.601015 7       63390000123450"},
      {"035", u"035", u"1234", u"", u"123456", u"7", u"", u"1", u"1234567890", u"", u"",
       u"2341234561234567890003522", u"1234567890-0", u"234/123456/7",
       u"", u""},
      {"047", u"047", u"12", u"", u"12345678", u"9", u"", u"1", u"00001234", u"", u"",
       u"1212345678900001234704712", u"00001234-7", u"12/013456789",
       u"04795633900001234501212345678900001234704712", u"04791.21238 45678.900007 12347.047123 5       63390000123450"},
      {"104/1", u"104", u"1234", u"", u"", u"", u"123456", u"1", u"00000000000000123", u"", u"",
       u"1123456900000000000000123", u"900000000000000123-1", u"1234/123456-0",
       u"10494633900001234501123456900000000000000123", u"10491.12343 56900.000003 00000.001230 4       63390000123450"},
      {"104/14", u"104", u"1234", u"", u"", u"", u"12345", u"14", u"12345678", u"870", u"",
       u"8212345678123487000012345", u"8212345678-3", u"1234.870.00012345-2",
       u"10497633900001234508212345678123487000012345", u"10498.21232 45678.123485 70000.123458 7       63390000123450"},
      {"104/99", u"104", u"1234", u"", u"", u"", u"12345", u"99", u"123456789", u"870", u"",
       u"9123456789123487000012345", u"9123456789-7", u"1234.870.00012345-2",
       u"10493633900001234509123456789123487000012345", u"10499.12346 56789.123488 70000.123458 3       63390000123450"},
      {"104/11", u"104", u"1234", u"", u"12345678", u"", u"12345", u"11", u"1234567890", u"870", u"",
       u"1234567890123487012345678", u"1234567890-0", u"1234/12345-0",
       u"10495633900001234501234567890123487012345678", u"10491.23456 67890.123481 70123.456785 5       63390000123450"},
      {"104/24", u"104", u"1234", u"", u"", u"", u"1234567", u"24", u"123456789012345", u"", u"",
       u"1234567123245647890123454", u"24123456789012345-6", u"1234/123456-7",
       u"10494633900001234501234567123245647890123454", u"10491.23456 67123.245648 78901.234548 4       63390000123450"},
      {"104/51", u"104", u"1234", u"", u"", u"", u"1234567", u"51", u"123456789012345", u"", u"",
       u"1234567123145617890123459", u"11123456789012345-2", u"1234/123456-7",
       u"10493633900001234501234567123145617890123459", u"10491.23456 67123.145616 78901.234597 3       63390000123450"},
      {"104/61", u"104", u"1234", u"", u"", u"", u"1234567", u"61", u"123456789012345", u"", u"",
       u"1234567123245617890123452", u"21123456789012345-0", u"1234/123456-7",
       u"10499633900001234501234567123245617890123452", u"10491.23456 67123.245614 78901.234522 9       63390000123450"},
      {"104/21", u"104", u"1234", u"", u"", u"", u"1234567", u"21", u"123456789012345", u"", u"",
       u"1234567123145647890123450", u"14123456789012345-8", u"1234/123456-7",
       u"10499633900001234501234567123145647890123450", u"10491.23456 67123.145640 78901.234506 9       63390000123450"},
      {"104/12", u"104", u"1234", u"", u"12345678", u"5", u"", u"12", u"9123456789", u"001", u"",
       u"9123456789123400112345678", u"9123456789-2", u"123400112345678-5",
       u"10493633900001234509123456789123400112345678", u"10499.12346 56789.123405 01123.456780 3       63390000123450"},
      {"237", u"237", u"1234", u"5", u"0012345", u"6", u"", u"9", u"00000012345", u"", u"",
       u"1234090000001234500123450", u"09/00000012345-8", u"1234-5/0012345-6",
       u"23795633900001234501234090000001234500123450", u"23791.23405 90000.001231 45001.234504 5       63390000123450"},
      {"237 no digits", u"237", u"1234", u"", u"0012345", u"", u"", u"9", u"00000012345", u"", u"",
       u"1234090000001234500123450", u"09/00000012345-8", u"1234/0012345",
       u"23795633900001234501234090000001234500123450", u"23791.23405 90000.001231 45001.234504 5       63390000123450"},
      {"320", u"320", u"12", u"3", u"1234567", u"8", u"", u"1", u"1234567", u"", u"",
       u"0121234567812345671000002", u"1234567-1", u"012-3/1234567-8",
       u"32091633900001234500121234567812345671000002", u"32090.12123 34567.812341 56710.000029 1       63390000123450"},
      {"341", u"341", u"1234", u"", u"12345", u"6", u"", u"109", u"12345678", u"", u"",
       u"1091234567841234123451000", u"109/12345678-4", u"1234/12345-6",
       u"34199633900001234501091234567841234123451000", u"34191.09123 34567.841233 41234.510000 9       63390000123450"},
      {"479", u"479", u"1234", u"", u"12345", u"6", u"", u"109", u"12345678", u"", u"",
       u"1091234567851234123451000", u"109/12345678-5", u"1234/12345-6",
       u"47996633900001234501091234567851234123451000", u"47991.09121 34567.851232 41234.510000 6       63390000123450"},
      {"347", u"347", u"1234", u"5", u"12345678", u"9", u"", u"1", u"1234567", u"", u"",
       u"1234123456781234567900000", u"1234567-9", u"1234-5/12345678-9",
       u"34795633900001234501234123456781234567900000", u"34791.23410 23456.781238 45679.000005 5       63390000123450"},
      {"356", u"356", u"123", u"", u"1234567", u"", u"", u"20", u"1234567", u"", u"",
       u"0123123456750000001234567", u"1234567", u"0123/1234567/5",
       u"35698633900001234500123123456750000001234567", u"35690.12317 23456.750001 00012.345674 8       63390000123450"},
      {"389", u"389", u"1234", u"5", u"12345", u"6", u"123456789", u"1", u"1234567890", u"", u"",
       u"1234123456789051234567892", u"1234567890-5", u"1234-5/12345-6",
       u"38992633900001234501234123456789051234567892", u"38991.23412 23456.789058 12345.678929 2       63390000123450"},
      {"399/0", u"399", u"1234", u"", u"", u"", u"1234567", u"0", u"1234567890123", u"", u"",
       u"1234567123456789012304552", u"1234567890123048", u"1234-1234567",
       u"39991633900001234501234567123456789012304552", u"39991.23452 67123.456781 90123.045529 1       63390000123450"},
      {"399/1", u"399", u"1234", u"", u"12345", u"6", u"", u"1", u"1234567890", u"", u"",
       u"1234567890312340123456001", u"1234567890-3", u"1234/12345-6",
       u"39991633900001234501234567890312340123456001", u"39991.23452 67890.312340 01234.560017 1       63390000123450"},
      {"409/20", u"409", u"1234", u"5", u"12345", u"6", u"1234567", u"20", u"12345678901234", u"", u"",
       u"5123456700123456789012340", u"12345678901234-0", u"1234-5/12345-6",
       u"40998633900001234505123456700123456789012340", u"40995.12347 56700.123450 67890.123408 8       63390000123450"},
      {"409/1", u"409", u"1234", u"5", u"12345", u"6", u"", u"1", u"1234567890", u"", u"",
       u"0415021412345123456789007", u"1/1234567890.0/7", u"1234-5/12345-6",
       u"40991633900001234500415021412345123456789007", u"40990.41503 21412.345122 34567.890073 1       63390000123450"},
      {"422", u"422", u"1234", u"5", u"12345678", u"9", u"", u"1", u"12345678", u"", u"",
       u"7123451234567891234567892", u"12345678-9", u"1234-5/12345678-9",
       u"42299633900001234507123451234567891234567892", u"42297.12346 51234.567892 12345.678929 9       63390000123450"},
      {"453/0", u"453", u"123", u"", u"123456789", u"0", u"1234567890", u"0", u"1234567", u"", u"",
       u"9123000123456700000009000", u"12345679", u"0123 06.123456789-0",
       u"45395633900001234509123000123456700000009000", u"45399.12305 00123.456709 00000.090001 5       63390000123450"},
      {"453/1", u"453", u"123", u"", u"123456789", u"0", u"1234567890", u"1", u"1234567", u"", u"",
       u"0123123456789012345672000", u"12345672", u"0123 06.123456789-0",
       u"45394633900001234500123123456789012345672000", u"45390.12312 23456.789017 23456.720004 4       63390000123450"},
      {"453/2", u"453", u"123", u"", u"123456789", u"0", u"9876543210", u"2", u"1234567", u"", u"",
       u"0123987654321012345673000", u"12345673", u"0123 06.123456789-0",
       u"45396633900001234500123987654321012345673000", u"45390.12395 87654.321014 23456.730003 6       63390000123450"},
      {"453/7", u"453", u"123", u"", u"123456789", u"0", u"1234567890", u"7", u"1234567", u"", u"",
       u"0123123456789012345679000", u"12345679", u"0123 06.123456789-0",
       u"45392633900001234500123123456789012345679000", u"45390.12312 23456.789017 23456.790007 2       63390000123450"},
      {"756", u"756", u"4321", u"", u"", u"", u"12345678", u"1", u"0000123", u"", u"1",
       u"1432101234567800001237001", u"00001237", u"4321/12345678",
       u"75693633900001234501432101234567800001237001", u"75691.43212 01234.567806 00012.370011 3       63390000123450"},
  };
  // In the 104 rows for wallets 24, 51, 61 and 21, two digits (24, 11, 21 and 14) lead the nosso
  // número and are also woven into the free field. For wallet 24 that field is 1234567, 123, 2,
  // 456, 4, 789012345 and the check digit 4, so the 15-digit number is cut into 3, 3 and 9 digits
  // around them.
  for (const BankCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Slip s = MakeSlip(c.banco, c.agencia, c.dvAgencia, c.conta, c.dvConta, c.convenio, c.carteira, c.bloquete,
                            c.codigoOperacao, c.modalidade);
    // The last argument is true for a first print, which lets bank 001 refuse a field of the wrong
    // length at this point.
    const TCamposBanco f = RegraBanco(s.dados, s.linha, kVenc, true);
    EXPECT_EQ(U8(f.CampoLivre), U8(c.campoLivre));
    // Since the field equals the row's text by now, this also catches a new row whose expected
    // field was miscounted.
    EXPECT_EQ(f.CampoLivre.size(), 25u);
    EXPECT_EQ(U8(f.NossoNumero), U8(c.nossoNumero));
    // An empty digit takes its dash with it: bank 237 prints 1234-5/0012345-6 with both digits and
    // 1234/0012345 without them, while the codes of the two rows are the same.
    EXPECT_EQ(U8(f.AgenciaCedente), U8(c.agenciaCedente));
    if (c.codigoBarras.empty()) {
      // 003 and 035 have rules but no length checks: their slips end in the refusal.
      EXPECT_EQ(U8(RefusalOf(s)), "Não foi possível gerar o código de barras.| Bloquete:" + U8(c.bloquete));
      continue;
    }
    const TCamposCalculados calc = Calculate(s);
    // The 9 is the DVBanco that MakeSlip() gives every slip, not the real digit of the bank.
    EXPECT_EQ(U8(calc.NumBanco), U8(c.banco) + "-9");
    EXPECT_EQ(U8(calc.CampoLivre), U8(c.campoLivre));
    // The check digit of a new row can be worked out by hand: weigh the other 43 digits with 2 to
    // 9, repeating from the right. For 001 K6 the sum is 584, 584 mod 11 is 1, and 11 - 1 = 10
    // does not fit one digit and is written as 1.
    EXPECT_EQ(U8(calc.CodigoBarras), U8(c.codigoBarras));
    EXPECT_EQ(U8(calc.LinhaDigitavel), U8(c.linhaDigitavel));
  }
}

// With a covenant of 7 the field is six zeros, the whole number and the wallet, so it reaches 25
// only with 17 digits: 6 + 16 + 2 = 24 here. The rule itself refuses this on a first print,
// whereas a reprint gets the short field back.
TEST_F(SlipBankRulesTest, Bank001FreeFieldOfAnotherLengthStopsAFirstPrintOnly) {
  // A 7-character covenant with a 16-digit number: 24 characters.
  const Slip s = MakeSlip(u"001", u"1234", u"5", u"12345", u"6", u"1234567", u"17", u"1234567000000012");
  try {
    RegraBanco(s.dados, s.linha, kVenc, true);
    FAIL() << "accepted";
  } catch (const EExpected& e) {
    EXPECT_EQ(U8(e.Message()),
              "Erro na geração do código de barras.|Campo livre de tamanho inválido: 000000123456700000001217");
  }
  EXPECT_EQ(U8(RegraBanco(s.dados, s.linha, kVenc, false).CampoLivre), "000000123456700000001217");
}

// The codes are built only from a free field of 25 digits, whatever the bank; a reprint goes
// on with the field as built, as bank 001's own check does.
TEST_F(SlipBankRulesTest, CodesNeedAFreeFieldOf25DigitsOnAFirstPrint) {
  struct Case {
    const char* name;
    Slip slip;
    const char* message;
  };
  // The rows fail at different points. The first two fields come out at 26 characters, because a
  // longer code or agency is not cut to fit. The 347 field has the right 25 but holds an X, so it
  // needs the check on characters. For 341 the letter already stops the rule while it computes a
  // digit, so the message has no field to show. The first row is used again below through cases[0]
  // and has to stay first.
  const Case cases[] = {
      {"104/14 code of 6", MakeSlip(u"104", u"1234", u"", u"", u"", u"123456", u"14", u"12345678", u"870"),
       "Erro na geração do código de barras.|Campo livre de tamanho inválido: 82123456781234870000123456"},
      {"422 agency of 5", MakeSlip(u"422", u"12345", u"5", u"12345678", u"9", u"", u"1", u"12345678"),
       "Erro na geração do código de barras.|Campo livre de tamanho inválido: 71234551234567891234567892"},
      {"347 letter in the account", MakeSlip(u"347", u"1234", u"5", u"1234567X", u"9", u"", u"1", u"1234567"),
       "Erro na geração do código de barras.|Campo livre com caracteres que não são dígitos: "
       "12341234567X1234567900000. Convênio, agência, conta, carteira e seus dígitos do agente cobrador devem ter "
       "só algarismos."},
      {"341 letter in the agency", MakeSlip(u"341", u"12A4", u"", u"12345", u"6", u"", u"109", u"12345678"),
       "Erro na geração do código de barras.|Convênio, agência, conta, carteira e seus dígitos do agente cobrador "
       "devem ter só algarismos."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(U8(RefusalOf(c.slip)), c.message);
  }
  // NaoEhSegundaVia set to false marks a reprint. The same slip that was refused above must now go
  // through with its 26 characters, so that a slip already issued prints as it was built.
  TOpcoesBoleto reimpressao;
  reimpressao.NaoEhSegundaVia = false;
  const Slip& caixa = cases[0].slip;
  TValoresBoleto valores;
  valores.ValorCalc = caixa.linha.Valor;
  valores.DtVencCalc = caixa.linha.DtVenc;
  EXPECT_EQ(U8(CalculaCodigosBoleto(caixa.dados, caixa.linha, valores, reimpressao).CampoLivre),
            "82123456781234870000123456");
}

// The cases call RegraBanco() directly, to see single details of the rules without the checks that
// CalculaCodigosBoleto() adds.
TEST_F(SlipBankRulesTest, WalletAndNumberDetailsOfSingleBanks) {
  // 004: the number is padded to the length the numbering gave it; wallet 6 has no code.
  Slip bnb = MakeSlip(u"004", u"12", u"3", u"123456", u"7", u"", u"6", u"123");
  // Set by hand because the number 123 is shorter than the bank's 7 digits. It must appear as
  // 0000123 in the field. After it and its check digit 6 come 00 for the missing wallet code,
  // where wallet 1 has 21 in the table.
  bnb.dados.TamanhoNumero = 7;
  EXPECT_EQ(U8(RegraBanco(bnb.dados, bnb.linha, kVenc, true).CampoLivre), "0012012345670000123600000");

  // 104 wallet 1: a "9" goes in front unless the number already starts with it.
  for (StringView number : {u"123", u"9123"}) {
    SCOPED_TRACE(U8(number));
    const Slip cef = MakeSlip(u"104", u"1234", u"", u"", u"", u"123456", u"1", number);
    // Both numbers must end as 9123, and the check digit is computed with the 9 included.
    EXPECT_EQ(U8(RegraBanco(cef.dados, cef.linha, kVenc, true).NossoNumero), "9123-" + U8(DVNossoNumero(u"104", u"9123")));
  }

  // 341 weighs its digits modulo 10 and refuses a non-digit; 479 shares the layout with its
  // own modulo-11 row (see the table: digit 4 against 5).
  const Slip itau = MakeSlip(u"341", u"12A4", u"", u"12345", u"6", u"", u"109", u"12345678");
  // The refusal comes from the digit computation, which runs over agency, account, wallet and
  // number. For the 341 row of the table, doubling every second digit from the right and adding up
  // the digits of each product gives 86, and 90 - 86 is the 4 in 109/12345678-4.
  EXPECT_THROW(RegraBanco(itau.dados, itau.linha, kVenc, true), EConvertError);

  // 399 wallet 0 encodes the due date as its day of the year and year digit.
  const Slip hsbc = MakeSlip(u"399", u"1234", u"", u"", u"", u"1234567", u"0", u"1234567890123");
  // The field is 7 digits of covenant, 13 of number, 4 of date and a closing 2, so the date starts
  // at position 20. 31/12/2016 is day 366 of a year ending in 6: 3666, then the 2.
  EXPECT_EQ(U8(RegraBanco(hsbc.dados, hsbc.linha, EncodeDate(2016, 12, 31), true).CampoLivre.substr(20)), "36662");

  // A bank without a rule leaves the fields empty, and the strict checks refuse it.
  const Slip unknown = MakeSlip(u"999", u"1234", u"", u"1", u"", u"", u"1", u"123");
  const TCamposBanco none = RegraBanco(unknown.dados, unknown.linha, kVenc, true);
  // The rule reports an unknown bank by empty fields and not by an exception, so a direct caller
  // has to look at them; the refusal comes from CalculaCodigosBoleto().
  EXPECT_TRUE(none.CampoLivre.empty() && none.NossoNumero.empty() && none.AgenciaCedente.empty());
  EXPECT_EQ(U8(RefusalOf(unknown)), "Não foi possível gerar o código de barras.| Bloquete:123");
}

// Agency and account are the same in all rows, so covenant, wallet and number alone decide the
// outcome. The bar in the messages separates the general sentence from its reason, and the number
// printed at the end is the one given to MakeSlip().
TEST_F(SlipBankRulesTest, LengthChecksRefuseWithTheirReasonAndTheNumber) {
  struct Case {
    const char* name;
    StringView banco, convenio, carteira, bloquete;
    const char* message;
  };
  // The 756 row breaks two lengths at once, with a covenant of 4 and a number of 3 digits. Its
  // message names the number, which fixes the order of the two checks.
  const std::vector<Case> cases = {
      {"237 short number", u"237", u"", u"9", u"0000001234",
       "Não foi possível gerar o código de barras.|Tamanho do Bloquete deve ser de 11 dígitos. Bloquete:0000001234"},
      {"001 covenant of 5", u"001", u"12345", u"18", u"12345600001",
       "Não foi possível gerar o código de barras.|Convênio precisa ter 6 ou 7 dígitos Bloquete:12345600001"},
      {"104/24 covenant of 6", u"104", u"123456", u"24", u"123456789012345",
       "Não foi possível gerar o código de barras.|Convênio precisa ter 7 dígitos (seis do código do convênio e um "
       "dígito verificador). Bloquete:123456789012345"},
      {"756 number before covenant", u"756", u"1234", u"1", u"123",
       "Não foi possível gerar o código de barras.|Tamanho do Bloquete deve ser de 7 dígitos. Bloquete:123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Slip s = MakeSlip(c.banco, u"1234", u"5", u"12345", u"6", c.convenio, c.carteira, c.bloquete);
    EXPECT_EQ(U8(RefusalOf(s)), c.message);
  }
}

TEST_F(SlipBankRulesTest, JulianDateAndTheCnrDocumentDigit) {
  // Three digits for the day of the year, then the last digit of the year: 14 February is day 31 +
  // 14 = 45, so 2015 gives 045 and 5.
  EXPECT_EQ(U8(DataJuliana(EncodeDate(2015, 2, 14))), "0455");
  EXPECT_EQ(U8(DataJuliana(EncodeDate(2016, 12, 31) + 0.9)), "3666");  // leap year, time dropped
  EXPECT_EQ(U8(DataJuliana(EncodeDate(2020, 1, 1))), "0010");
  // 10 + 5 + 010101 = 10116; weights 9, 8, 7, 6, 5 from the right: 54 + 8 + 7 + 0 + 5 = 74, r = 8.
  EXPECT_EQ(U8(DVCodigoDocumentoCNR(u"10", u"5", EncodeDate(2001, 1, 1))), "8");
  // A text that is no number counts as 0: 5 + 10101 = 10106, 54 + 0 + 7 + 0 + 5 = 66, r = 0.
  EXPECT_EQ(U8(DVCodigoDocumentoCNR(u"x", u"5", EncodeDate(2001, 1, 1))), "0");
}

// Each row is read twice: once with the bank and wallet as the slip's own, and once as the
// correspondent's, with 341 and 109 in the place of the own account. Since the expected texts are
// the same, mixing up the two pairs shows as a mismatch.
TEST_F(SlipBankRulesTest, BoxTextsFollowTheEffectiveBankAndWallet) {
  struct Case {
    StringView banco;
    int carteira;
    const char* carteiraText;
    const char* especie;
    const char* moeda;
  };
  // Where no special text applies, the wallet is printed as its plain number, as for 237, 409 and
  // 001. Wallet 6 of bank 004 is the exception: it has no code and gives an empty text.
  const std::vector<Case> cases = {
      {u"453", 7, "CC", "DM", "REAL"},     {u"104", 99, "01", "FAT", "R$"},    {u"104", 20, "RG", "FAT", "R$"},
      {u"104", 54, "RG", "FAT", "R$"},     {u"104", 24, "SR", "FAT", "R$"},    {u"104", 61, "SR", "FAT", "R$"},
      {u"104", 1, "01", "FAT", "R$"},      {u"104", 12, "12", "FAT", "R$"},    {u"004", 4, "21", "FAT", "R$"},
      {u"004", 5, "41", "FAT", "R$"},      {u"004", 3, "51", "FAT", "R$"},     {u"004", 6, "", "FAT", "R$"},
      {u"399", 0, "CNR", "09 - Real", "REAL"}, {u"399", 1, "CSB", "PD", "REAL"}, {u"399", 3, "3", "FAT", "REAL"},
      {u"237", 9, "9", "DM", "R$"},        {u"409", 20, "20", "DM", "R$"},     {u"001", 18, "18", "FAT", "R$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.banco) + "/" + std::to_string(c.carteira));
    // Mind the argument order, which differs between these functions. TextoCarteira() takes the
    // own bank and wallet first and the correspondent's last; EspecieDocumento() and
    // EspecieMoeda() take the correspondent's value before the own one.
    EXPECT_EQ(U8(TextoCarteira(false, c.banco, c.carteira, u"", 0)), c.carteiraText);
    EXPECT_EQ(U8(EspecieDocumento(false, u"", c.banco, 0, c.carteira)), c.especie);
    EXPECT_EQ(U8(EspecieMoeda(false, u"", c.banco)), c.moeda);
    EXPECT_EQ(U8(TextoAceite(false, u"", c.banco)), "N");
    // With the correspondent switch on, the correspondent's bank and wallet are the ones read.
    EXPECT_EQ(U8(TextoCarteira(true, u"341", 109, c.banco, c.carteira)), c.carteiraText);
    EXPECT_EQ(U8(EspecieDocumento(true, c.banco, u"341", c.carteira, 109)), c.especie);
    EXPECT_EQ(U8(EspecieMoeda(true, c.banco, u"341")), c.moeda);
  }
  EXPECT_EQ(U8(NomeBanco(false, u"", u"389")), "MERCANTIL DO BRASIL");
  // With the switch on, the name comes from 389, the correspondent, and not from the own bank 001.
  EXPECT_EQ(U8(NomeBanco(true, u"389", u"001")), "MERCANTIL DO BRASIL");
  EXPECT_EQ(U8(NomeBanco(false, u"", u"341")), "Banco Itaú SA");
  EXPECT_EQ(U8(NomeBanco(false, u"", u"479")), "Itaú Bank");
  // Together with 389, 341 and 479 above, this covers the banks of the rules table. A bank added
  // there needs a name too and belongs in this list.
  for (StringView bank : {u"001", u"003", u"004", u"033", u"035", u"047", u"104", u"237", u"320", u"347", u"356",
                          u"399", u"409", u"422", u"453", u"756"}) {
    SCOPED_TRACE(U8(bank));
    EXPECT_FALSE(NomeBanco(false, u"", bank).empty());
  }
  EXPECT_EQ(U8(NomeBanco(false, u"", u"999")), "");
  // These are the codes that go into the free field of bank 004; wallet 1 gives the 21 seen in its
  // table row. A wallet without a code gives an empty text, not an error.
  EXPECT_EQ(U8(CarteiraBNB(1)), "21");
  EXPECT_EQ(U8(CarteiraBNB(2)), "41");
  EXPECT_EQ(U8(CarteiraBNB(3)), "51");
  EXPECT_EQ(U8(CarteiraBNB(0)), "");
}
