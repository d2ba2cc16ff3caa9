#pragma once
// The calculated fields of one slip row: the amount and due date charged, then the bank
// number text, the bank's fields, the length checks and the codes. The caller reads the row,
// the in-memory tables and the account data; these functions only compute. Pure functions;
// safe on any thread.
#include "documents/slips/SlipBankRules.h"
#include "documents/slips/SlipData.h"
#include "platform/Types.h"

// A new due date and new monthly interest and fine percentages for an instalment.
struct TDadosExtras {
  TDateTime NovaDataVencimento = 0;  // 0: the due date stays
  double NovoPercentualJuros = 0;    // % a month
  double NovoPercentualMulta = 0;    // %
};

struct TValoresBoleto {
  double ValorCalc = 0;       // "ValorCalc"
  TDateTime DtVencCalc = 0;   // "DtVencCalc"
  double NovoValorJuros = 0;  // "NovoValorJuros"
  double NovoValorMulta = 0;  // "NovoValorMulta"
};

// The amount and due date charged: the value plus the slip fee at the stored due date; with
// `extras` (null when the instalment has none), a new due date above 0 replaces it, and for
// the whole days between the two dates (whichever comes first) the amount adds days x the daily
// interest (the monthly interest on the value, rounded to centavos, / 30, rounded) and the fine
// (rounded to centavos).
TValoresBoleto CalculaValores(double valor, TDateTime dtVenc, double taxaBoleto, const TDadosExtras* extras);

// Switches of the slip form.
struct TOpcoesBoleto {
  bool NaoEhSegundaVia = true;   // the slip is not a reprint
  bool NaoInformarValor = false; // the codes carry no amount
  bool VencContraApres = false;  // due on presentation: no due factor
};

struct TCamposCalculados {
  String NumBanco;        // "numbanco": bank number, "-", its check digit
  String CampoLivre;      // "campolivre"
  String NossoNumero;     // "nossnumero"
  String AgenciaCedente;  // "agencedente"
  String CodigoBarras;    // "cbarra"
  String LinhaDigitavel;  // "linhadigitavel"
};

// The fields of a row that has a slip number (`dados` loaded and its Bloquete set): the bank's
// rule, then the slip-number and the agreement-code length checks in their strict form (a
// bank they do not list fails), then the codes. A failed length check raises EExpected "Não
// foi possível gerar o código de barras.|" + the reason + " Bloquete:" + the number. Unless the
// slip is a reprint, a free field of another length than 25 raises EExpected "Erro na geração
// do código de barras.|Campo livre de tamanho inválido: " + the field, and one with anything
// but digits (a letter in the agreement code, agency, account or wallet the rule copies)
// EExpected "Erro na geração do código de barras.|Campo livre com caracteres que não são
// dígitos: " + the field and what to check; bank 341's rule, which reads them as integers,
// raises "Erro na geração do código de barras.|" and what to check. Nothing is returned
// half-filled.
TCamposCalculados CalculaCodigosBoleto(const TDadosCobranca& dados, const TLinhaBoleto& linha,
                                       const TValoresBoleto& valores, const TOpcoesBoleto& opcoes);
