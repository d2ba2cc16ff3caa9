#pragma once
// Per-bank slip rules: the bank's 25-character free field (campo livre), the nosso número as
// printed and the text of the "Agência/Código Beneficiário" boxes, from the account data in
// effect for the row and the row's stored fields. Banks with a rule: 001, 003, 004, 033, 035,
// 047, 104, 237, 320, 341, 347, 356, 389, 399, 409, 422, 453, 479 and 756; 341 and 479 share
// one. Pure functions; safe on any thread.
#include "documents/slips/SlipData.h"
#include "platform/Types.h"

struct TCamposBanco {
  String CampoLivre;      // "campolivre"
  String NossoNumero;     // "nossnumero"
  String AgenciaCedente;  // "agencedente"
};

// The rule of the bank whose number, read as an integer, is dados.NumeroBanco; three empty
// texts for a bank without a rule. dtVencCalc is the due date printed (banks 399 wallet 0 and
// 409 encode it). Bank 001 with a free field of another length than 25 raises EExpected
// "Erro na geração do código de barras.|Campo livre de tamanho inválido: " and the field when
// naoEhSegundaVia is on; a reprint goes on with the field as built. Bank 341 raises
// EConvertError for a non-digit in its agency, account, wallet or slip number.
TCamposBanco RegraBanco(const TDadosCobranca& dados, const TLinhaBoleto& linha, TDateTime dtVencCalc,
                        bool naoEhSegundaVia);

// Wallet code of bank 004: "21" for wallets 1 and 4, "41" for 2 and 5, "51" for 3, else "".
String CarteiraBNB(int carteira);
// The day of the year in three digits and the last digit of the year (14/02/2015: "0455").
String DataJuliana(TDateTime data);
// Bank 399's second nosso-número digit: the text read as a number, plus the agreement code
// read as an integer, plus the date's "ddmmyy" read as an integer; the bank-399 row of
// DVNossoNumero over that total. A text that is no number counts as 0.
String DVCodigoDocumentoCNR(StringView texto, StringView convenio, TDateTime data);
