#pragma once
// The codes of a bank slip's compensation part, in the compensation-slip layout:
//
//   barcode "cbarra", 44 digits: bank (3), currency "9", general check digit, due factor (4),
//   value in centavos (10), free field (25);
//   typed line "linhadigitavel": five groups joined by blanks, "BBB9F.FFFFD FFFFF.FFFFFD
//   FFFFF.FFFFFD G" and the due factor with the ten value digits right-aligned in 20
//   characters, so seven blanks stand before the factor.
//
// Pure functions of their arguments and the process's number format; safe on any thread as
// long as the format settings are not changed meanwhile.
#include "platform/Types.h"

// The value with two decimals and thousands separators in the process's number format
// (precision 15), keeping only "0" to "9": the amount in centavos (1234.5 gives "123450").
String DigitosValor(double valor);
// DigitosValor left-padded with "0" to the width; a longer text is returned whole.
String ValorCodigoBarras(int largura, double valor);
// Four digits: the whole days from 07/10/1997 to the due date. "0000" when the slip is due on
// presentation, the due date is not later than 07/10/1997, or the count cannot be taken.
// From 22/02/2025 (10,000 days) the count starts again at 1000 and runs every 9,000 days:
// 1000 + (days - 10000) mod 9000.
String FatorVencimento(TDateTime vencimento, bool vencContraApres);

// What the assembly reads of one slip. The views are borrowed for the call.
struct TEntradaCodigos {
  StringView NumeroBanco;     // three digits with leading zeros ("001")
  TDateTime Vencimento = 0;   // "DtVencCalc"
  double Valor = 0;           // "ValorCalc", reais
  bool NaoInformarValor = false;
  bool VencContraApres = false;
  StringView CampoLivre;      // "campolivre", 25 characters for a valid slip
  StringView NossoNumero;     // "nossnumero"; read for banks "033" and "399"
  StringView Convenio;        // the query's "CONVENIO"; read for bank "033"
  StringView CarteiraConsulta;  // the query's "CARTEIRA" as text; read for bank "033"
  int Carteira = 0;           // the row's wallet; bank "399" with a wallet other than 0
  StringView NumeroAgencia;   // the agency as stored; bank "399" with a wallet other than 0
};

struct TCodigosBoleto {
  String CodigoBarras;    // "cbarra"
  String LinhaDigitavel;  // "linhadigitavel"
};

// Assembles the barcode and the typed line. The value goes into both codes unless
// NaoInformarValor is on or it is zero or below (then ten zeros). A value that does not fit
// the ten-digit field (100.000.000,00 or more, or not a finite number) raises EExpected
// "Não foi possível gerar o código de barras.|Valor acima do limite do código de barras
// (99.999.999,99): " and the value, before anything is assembled. Lengths are not checked.
TCodigosBoleto MontaCodigos(const TEntradaCodigos& entrada);
