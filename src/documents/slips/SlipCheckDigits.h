#pragma once
// Check digits of the bank slips.
//
// Modulo-10 family: the digits from the rightmost weighted 2, 1, 2, 1 ...; a product above 9
// counts as the sum of its two digits; the check digit is 10 minus the total's remainder by
// 10, and 0 for remainder 0.
// Modulo-11 family: the digits from the rightmost weighted by a cycle (2 to 9 unless said);
// r is the total's remainder by 11 and each method maps r to its digit.
//
// A character that is not "0" to "9" counts as 0 everywhere except in DVModulo10, which raises
// the runtime's integer conversion error for it. Results are one character unless said.
// Pure functions; safe on any thread.
#include <cstdint>

#include "platform/Types.h"

// The bank number read as an integer, as the slip rules dispatch on it ("033" and "33" give
// 33; SafeStrToInt, so anything that is no integer gives 0).
int NumeroBancoInteiro(StringView numeroBanco);

// ---- modulo 10
// Check digit of a typed-line group.
String DVLinhaDigitavel(StringView digits);
// Bank 341 (nosso número, agency and account). EConvertError "'<c>' is not a valid integer
// value" for the first character that is not a digit.
String DVModulo10(StringView digits);
// Bank 047: first digit of the free field's two-digit control.
String DVModulo10NC(StringView digits);
// Bank 356: the general control digit over nosso número, agency and account.
String DVDigitao(StringView digits);

// ---- modulo 11
// General check digit of the barcode over its 43 other digits: 11 - r, where 10 and 11
// (r = 0, 1 or 10) give 1.
String DVCodigoBarras(StringView digits);
// Nosso-número check digit by the bank's own row, the bank number read as an integer ("033"
// and "33" both select 033):
//   033, 047, 389: r = 0 or 1 give "0", else 11 - r.
//   104: 11 - r, above 9 gives "0".
//   237 (weights 2-7): r = 0 gives "0", r = 1 gives "P", else 11 - r.
//   004 (weights 2-8): r = 0 or 1 give "0", else 11 - r.
//   399 (weights 9 down to 2, the rightmost weighing 9): r, with 10 giving "0".
//   035 (weights 2-7): r = 0 gives "0", else 11 - r, so r = 1 gives the two characters "10".
//   341: DVModulo10 (and its conversion error).
//   any other: r = 0 gives "1", r = 1 gives "0", else 11 - r.
String DVNossoNumero(StringView numeroBanco, StringView digits);
// The same for a bank number already read as an integer.
String DVNossoNumero(int numeroBanco, StringView digits);
// Bank 001: r = 0 gives "0", r = 1 gives "X", else 11 - r.
String DVModulo11X(StringView digits);
// Bank 409: r of ten times the total; r itself, with 10 giving "0".
String DVModulo11x10(StringView digits);
// Bank 756 (weights 3, 7, 9, 1, the rightmost weighing 3): r = 0 or 1 give "0", else 11 - r.
String DVSicoob(StringView digits);
// Bank 399 with a nonzero wallet. Wallet "1": weights 2-7, r = 0 or 1 give "0", else 11 - r.
// Any other wallet: every digit weighs 2 and the digit is r, with 10 giving "0".
String DVNossoNumeroCSB(StringView digits, StringView carteira);
// Bank 047: the two-digit control over the digits followed by the first control digit d1
// (weights 2-7). r = 0 gives d1 + "0"; r above 1 gives d1 + (11 - r); r = 1 moves d1 on by one
// (9 to 0) and computes again with the new d1. d1 is read from its first character (a
// non-digit counts as 0).
String DVModulo11NC(StringView digits, StringView primeiroDigito);

// ---- weighted sums of bank 453
// Each digit times the digit of `weights` in the same position from the left (0 beyond the end
// of the weights), added over the length of `digits`.
std::int64_t SomaPonderada(StringView digits, StringView weights);
// The check digit (10 - total mod 10) mod 10 of: agency with "0197", covenant positions 1-2
// with "31", 3-9 with "9731973", 10 with "1", nosso número with "9731973".
String DVRural(StringView agencia, StringView convenio, StringView nossoNumero);
// The same over: agency with "0197", account with "9731973", account check digit with "1",
// nosso número with "9731973".
String DVRuralConta(StringView agencia, StringView nossoNumero, StringView conta, StringView dvConta);
