// Slip numbers: which rows get a number, the agreement code inside numbers, the account data
// in effect, the printed number per bank and the length checks.
#include <gtest/gtest.h>

#include <vector>

#include "documents/slips/SlipNumbering.h"
#include "platform/Strings.h"

namespace {

// Checks the numbering rules as plain functions, without a database: inputs go in as text and
// small structs, and results are compared directly. Numbers are treated as an optional agreement
// code followed by a zero-padded counter, and much of the file pins down where that split falls
// for a bank, wallet and agent flag. CarregaDadosAgente fills the account data including both
// lengths, and the formatting functions then rely on those lengths, so they run after it. The
// length checks at the end report through a message as well as a result.
std::string U8(StringView s) { return StringToUtf8(s); }

}  // namespace

TEST(SlipNumbering, OnlyFirstPrintsNumberAndBlockedRenumberingKeepsStoredNumbers) {
  struct Case {
    bool bloqRenum, naoEhSegundaVia;
    StringView stored;
    bool numera;
  };
  // The block matters only where a number is already stored: with renumbering blocked, an empty
  // number is still drawn, while 00000012 is kept.
  const std::vector<Case> cases = {
      {false, true, u"", true},       {false, true, u"00000012", true},  // renumbered when not blocked
      {true, true, u"", true},        {true, true, u"00000012", false},
      {false, false, u"", false},     {true, false, u"", false},         // a reprint never numbers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bloqRenum) + std::to_string(c.naoEhSegundaVia) + U8(c.stored));
    EXPECT_EQ(DeveNumerarBoleto(c.bloqRenum, c.naoEhSegundaVia, c.stored), c.numera);
  }
}

TEST(SlipNumbering, AgreementCodeLengthByBankAndFlag) {
  struct Case {
    StringView bank;
    int flag;
    int length;
  };
  // Three groups show here. Banks 237, 004 and 001 drop the code only when the flag is exactly 1,
  // so 2 still gives 4. Banks 104, 399, 341, 479 and 756 give 0 even with the flag off. Banks 033
  // and 409 keep the code although the flag is on.
  const std::vector<Case> cases = {
      {u"237", 0, 4}, {u"237", 1, 0}, {u"004", 1, 0}, {u"001", 1, 0}, {u"001", 2, 4},
      {u"104", 0, 0}, {u"399", 0, 0}, {u"341", 0, 0}, {u"479", 0, 0}, {u"756", 0, 0},
      {u"033", 1, 4}, {u"409", 1, 4},
      {u"1", 1, 4},  // compared as text: "1" is not "001"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.bank) + "/" + std::to_string(c.flag));
    EXPECT_EQ(TamanhoCodigoConvenio(c.bank, u"1234", c.flag), c.length);
  }
}

TEST(SlipNumbering, NumberPartAfterTheCodeAndTheRangeEnd) {
  // The first four characters are skipped as the code, and the rest, 00041, is read as the number
  // 41.
  EXPECT_EQ(NumeroDoBloquete(u"123400041", 4), 41);
  EXPECT_EQ(NumeroDoBloquete(u"00000099", 0), 99);
  EXPECT_EQ(NumeroDoBloquete(u"1234000000012345678", 4), 12345678);
  EXPECT_EQ(NumeroDoBloquete(u"12345678901234567890", 0), 0);  // beyond 64 bits: no number
  // A rest with letters in it gives 0, and so does an empty rest in the next line; the caller
  // cannot tell these from a real 0.
  EXPECT_EQ(NumeroDoBloquete(u"1234ABC", 4), 0);
  EXPECT_EQ(NumeroDoBloquete(u"1234", 4), 0);
  // The range end itself still belongs to the range: 42 is not above 42, but 43 is.
  EXPECT_FALSE(BloqueteAcimaDoFim(u"123400042", 4, 42));
  EXPECT_TRUE(BloqueteAcimaDoFim(u"123400042", 4, 43));
  EXPECT_TRUE(BloqueteAcimaDoFim(u"1234XXXXX", 4, 1));  // an unreadable end restarts every range
}

TEST(SlipNumbering, AccountDataComeFromTheRowOrTheCorrespondent) {
  TLinhaBoleto row;
  row.Convenio = u"1234";
  row.AgenteCobrador = u"07";
  row.NumeroBanco = u"237";
  row.DVBanco = u"2";
  row.Carteira = u"9";
  row.PrefixoAgencia = u"1234";
  row.DVPrefixoAgencia = u"5";
  row.Conta = u"12345";
  row.DVConta = u"6";

  // The two lengths come from different places: the code length from the agreement code 1234, and
  // the number length from the last number passed in, whose nine characters give 9.
  TDadosCobranca own = CarregaDadosAgente(row, false, TContaCobranca(), 0, u"123400041");
  EXPECT_EQ(U8(own.Convenio), "1234");
  EXPECT_EQ(U8(own.AgenteCobrador), "07");
  EXPECT_EQ(U8(own.NumeroBanco), "237");
  EXPECT_EQ(U8(own.DVBanco), "2");
  EXPECT_EQ(own.Carteira, 9);
  // Joined in one string: agency 1234, its digit 5, account 12345, its digit 6.
  EXPECT_EQ(U8(own.NumeroAgencia + own.DVAgencia + own.NumeroConta + own.DVConta), "12345123456");
  // The row has no operation code here, and 870 is what it gets then.
  EXPECT_EQ(U8(own.CodigoOperacao), "870");
  EXPECT_EQ(own.TamanhoCodigo, 4);
  EXPECT_EQ(own.TamanhoNumero, 9);
  // Loading leaves the printed number empty; it is filled by the formatting functions in a later
  // step.
  EXPECT_TRUE(own.Bloquete.empty());

  // The agent's flag leaves the code out of bank 237's numbers.
  EXPECT_EQ(CarregaDadosAgente(row, false, TContaCobranca(), 1, u"00000041").TamanhoCodigo, 0);

  TContaCobranca correspondent;
  correspondent.Convenio = u"1234567";
  correspondent.AgenteCobrador = u"99";
  correspondent.NumeroBanco = u"001";
  correspondent.DVBanco = u"9";
  correspondent.NumeroAgencia = u"4321";
  correspondent.Carteira = 17;
  row.CodigoOperacao = u"001";
  // The bank, agency, wallet and collecting agent now come from the correspondent, while the flag
  // is still that of the row's agent. With bank 001 and flag 1 the code length is 0, although the
  // correspondent's code has seven digits.
  const TDadosCobranca other = CarregaDadosAgente(row, true, correspondent, 1, u"12345670000000001");
  EXPECT_EQ(U8(other.NumeroBanco), "001");
  EXPECT_EQ(U8(other.AgenteCobrador), "99");
  EXPECT_EQ(U8(other.NumeroAgencia), "4321");
  EXPECT_EQ(other.Carteira, 17);
  EXPECT_EQ(U8(other.CodigoOperacao), "001");  // always the row's
  EXPECT_EQ(other.TamanhoCodigo, 0);           // bank 001 with the row agent's flag
  EXPECT_EQ(other.TamanhoNumero, 17);
}

TEST(SlipNumbering, PrintedNumberPerBank) {
  struct Case {
    const char* name;
    StringView bank, convenio;
    int carteira;
    int cobFlag;
    StringView numero;
    StringView bloquete;
  };
  // For bank 104 the wallet decides: the same eight digits print unchanged in wallet 14 but get a
  // 9 in front in wallet 12. In the other cases the drawn number is already in its printed form
  // and must come out as it went in.
  const std::vector<Case> cases = {
      {"237 with code", u"237", u"1234", 9, 0, u"123400042", u"123400042"},
      {"237 without code", u"237", u"1234", 9, 1, u"00000042", u"00000042"},
      {"001 without code", u"001", u"123456", 18, 1, u"00000000042", u"00000000042"},
      {"004 without code", u"004", u"", 1, 1, u"0000042", u"0000042"},
      {"033 with code", u"033", u"1234567", 101, 0, u"123456700042", u"123456700042"},
      {"341", u"341", u"", 109, 0, u"00000100", u"00000100"},
      {"479", u"479", u"9", 109, 0, u"00000100", u"00000100"},
      {"399 as drawn", u"399", u"", 1, 0, u"42", u"42"},
      {"756 padded", u"756", u"12345678", 1, 0, u"0000042", u"0000042"},
      {"104 wallet 14 eight digits", u"104", u"12345", 14, 0, u"00000042", u"00000042"},
      {"104 wallet 12 eight digits", u"104", u"12345", 12, 0, u"00000042", u"900000042"},
      {"104 wallet 24", u"104", u"1234567", 24, 0, u"000000000000042", u"000000000000042"},
      // 409 stores the code and the padded number as every other bank does.
      {"409", u"409", u"123", 20, 0, u"1230000042", u"1230000042"},
      {"422 with code", u"422", u"77", 1, 0, u"770042", u"770042"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLinhaBoleto row;
    row.NumeroBanco = String(c.bank);
    row.Convenio = String(c.convenio);
    row.Carteira = IntToStr(c.carteira);
    TDadosCobranca dados = CarregaDadosAgente(row, false, TContaCobranca(), c.cobFlag, c.numero);
    // Must follow CarregaDadosAgente, whose code and number lengths tell it where to split the
    // number and how wide to pad it.
    FormataBloqueteNumerado(dados, c.numero, c.cobFlag);
    EXPECT_EQ(U8(dados.Bloquete), U8(c.bloquete));
    // A reprint of that number prints it unchanged.
    TDadosCobranca reprint = dados;
    FormataBloqueteReimpresso(reprint, c.bloquete);
    EXPECT_EQ(U8(reprint.Bloquete), U8(c.bloquete));
    // The length follows the stored number, not the drawn one: in wallet 12 of bank 104 it becomes
    // 9, where the draw had 8.
    EXPECT_EQ(reprint.TamanhoNumero, static_cast<int>(c.bloquete.size()));
  }
}

TEST(SlipNumbering, PrintedNumberNormalisesTheNumberPart) {
  // The fields are set by hand because CarregaDadosAgente takes the length from the number itself,
  // and these cases need a length that differs from it.
  TDadosCobranca d;
  d.NumeroBanco = u"237";
  d.Convenio = u"1234";
  d.TamanhoCodigo = 4;
  // Eleven characters less the four of the code leave seven for the counter, so 42 becomes 0000042
  // behind 1234.
  d.TamanhoNumero = 11;
  // A shorter number is widened after the code.
  FormataBloqueteNumerado(d, u"123442", 0);
  EXPECT_EQ(U8(d.Bloquete), "12340000042");
  // 104 outside the eight-digit wallets: the number part padded to the length.
  d.NumeroBanco = u"104";
  d.Carteira = 14;
  d.TamanhoCodigo = 0;
  d.TamanhoNumero = 10;
  FormataBloqueteNumerado(d, u"42", 0);
  EXPECT_EQ(U8(d.Bloquete), "0000000042");
}

TEST(SlipNumbering, SlipNumberLengthRules) {
  struct Case {
    StringView bank, convenio;
    int carteira;
    int length;
    bool ok;
    const char* message;
  };
  // For bank 001 the agreement code decides: six digits ask for 11, seven ask for 17, and a code
  // of five lets any length pass. For 399 and 356 it is the wallet: wallet 0 of 399 accepts up to
  // 13 digits, wallet 3 wants exactly 10, and wallets 0 and -1 of 356 set no length.
  const std::vector<Case> cases = {
      {u"001", u"123456", 18, 11, true, ""},
      {u"001", u"123456", 18, 10, false, "Tamanho do Bloquete deve ser de 11 dígitos."},
      {u"001", u"1234567", 17, 16, false, "Tamanho do Bloquete deve ser de 17 dígitos."},
      {u"001", u"12345", 17, 3, true, ""},
      {u"004", u"", 1, 6, false, "Tamanho do Bloquete deve ser de 7 dígitos."},
      {u"756", u"", 1, 7, true, ""},
      {u"033", u"", 101, 11, false, "Tamanho do Bloquete deve ser de 12 dígitos."},
      {u"047", u"", 1, 9, false, "Tamanho do Bloquete deve ser de 8 dígitos."},
      {u"341", u"", 109, 8, true, ""},
      {u"104", u"", 22, 14, false, "Tamanho do Bloquete deve ser de 15 dígitos."},
      {u"104", u"", 14, 9, false, "Tamanho do Bloquete deve ser de 8 dígitos."},
      {u"104", u"", 1, 3, true, ""},
      {u"237", u"", 9, 12, false, "Tamanho do Bloquete deve ser de 11 dígitos."},
      {u"356", u"", 0, 3, true, ""},
      {u"356", u"", -1, 3, true, ""},
      {u"356", u"", 57, 7, false, "Tamanho do Bloquete deve ser de 13 dígitos."},
      {u"356", u"", 20, 13, false, "Tamanho do Bloquete deve ser de 7 dígitos."},
      {u"399", u"", 3, 9, false, "Tamanho do Bloquete deve ser de 10 dígitos."},
      {u"399", u"", 0, 13, true, ""},
      {u"399", u"", 0, 5, true, ""},
      {u"399", u"", 0, 14, false, "Tamanho do Bloquete deve ser de 13 dígitos."},
      {u"399", u"", 2, 30, true, ""},
      {u"320", u"", 1, 1, true, ""}, {u"347", u"", 1, 1, true, ""}, {u"389", u"", 1, 1, true, ""},
      {u"409", u"", 1, 1, true, ""}, {u"422", u"", 1, 1, true, ""}, {u"453", u"", 1, 1, true, ""},
      {u"479", u"", 1, 1, true, ""},
      {u"003", u"", 1, 7, false, ""},  // not listed: fails without a reason
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.bank) + "/" + std::to_string(c.carteira) + "/" + std::to_string(c.length));
    // Starts with old text to prove that the check clears the message on success too, and also
    // when it fails without a reason.
    String message = u"stale";
    // The number is a row of ones of the wanted length, as only its length matters here. The last
    // argument selects the strict form, in which an unlisted bank fails.
    EXPECT_EQ(ValidaTamanhoBloquete(c.bank, c.convenio, String(c.length, u'1'), c.carteira, message, true), c.ok);
    EXPECT_EQ(U8(message), c.message);
  }
  // The lenient form lets an unlisted bank pass.
  String message;
  EXPECT_TRUE(ValidaTamanhoBloquete(u"003", u"", u"1", 1, message, false));
  // Bank 1 with a 6-character code and a 10-digit number; bank 3 with an empty reason.
  EXPECT_FALSE(ValidaTamanhoBloquete(u"001", u"123456", u"1234567890", 18, message, true));
  EXPECT_EQ(U8(message), "Tamanho do Bloquete deve ser de 11 dígitos.");
}

TEST(SlipNumbering, AgreementCodeLengthRules) {
  struct Case {
    StringView bank;
    int convenioLength;
    int carteira;
    bool ok;
    const char* message;
  };
  // For bank 104 the wallet matters: 21 refuses a six-digit code, while 14 accepts one of five.
  // Bank 033 takes two lengths with nothing in between, so 8 fails although 7 and 20 pass. The
  // banks listed with length 0 do not even need a code.
  const std::vector<Case> cases = {
      {u"001", 6, 18, true, ""},
      {u"001", 7, 18, true, ""},
      {u"001", 8, 18, false, "Convênio precisa ter 6 ou 7 dígitos"},
      {u"033", 7, 101, true, ""},
      {u"033", 20, 101, true, ""},
      {u"033", 8, 101, false, "Convênio precisa ter 7 ou 20 dígitos"},
      {u"104", 6, 21, false, "Convênio precisa ter 7 dígitos (seis do código do convênio e um dígito verificador)."},
      {u"104", 7, 24, true, ""},
      {u"104", 5, 14, true, ""},
      {u"756", 7, 1, false, "Convênio precisa ter 8 dígitos"},
      {u"756", 8, 1, true, ""},
      {u"004", 0, 1, true, ""}, {u"047", 0, 1, true, ""}, {u"237", 0, 1, true, ""}, {u"320", 0, 1, true, ""},
      {u"341", 0, 1, true, ""}, {u"347", 0, 1, true, ""}, {u"356", 0, 1, true, ""}, {u"389", 0, 1, true, ""},
      {u"399", 0, 1, true, ""}, {u"409", 0, 1, true, ""}, {u"422", 0, 1, true, ""}, {u"453", 0, 1, true, ""},
      {u"479", 0, 1, true, ""},
      {u"035", 0, 1, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.bank) + "/" + std::to_string(c.convenioLength));
    String message = u"stale";
    // Strict here as well: bank 035 is not listed and fails with an empty message, so a caller has
    // to go by the result and not by the text.
    EXPECT_EQ(ValidaTamanhoConvenio(c.bank, String(c.convenioLength, u'1'), c.carteira, message, true), c.ok);
    EXPECT_EQ(U8(message), c.message);
  }
}
