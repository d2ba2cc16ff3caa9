#pragma once
// The rule of a key that names a child's row (or a parent's record): how each column of it
// compares, what its value names among the rows a module holds, and the condition that reads the
// rows it names from the database. One rule for the rows held and for a read alike.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/Types.h"
#include "platform/Variant.h"

class TNqQuery;

// How a child's Find compares one column of a row's key, among the rows it holds and in the read of
// a child the facade hands out alone.
enum class TComparacao : std::uint8_t {
  Valor,           // the value as it is: a text, an integer, or a date (its day alone)
  Codigo,          // a text code: one given as an SQL text literal ('...', inner quotes doubled)
                   // stands for the text inside
  CodigoOuNumero,  // Codigo, and a bare number (digits alone) names a code of digits that reads as
                   // the same number ("1" names "0001")
};

// One column of a parent's key, or of a row's, and its value (a text, an integer or a date).
struct TChavePai {
  StringView Coluna;
  Variant Valor;
  TComparacao Comparacao = TComparacao::Valor;
};

// The one rule of what a column of a key names, for the rows a module holds and for a read alike:
// Coluna with its value as the rows hold it, a Codigo's text without the quotes of an SQL text
// literal, a date of Valor without its time of day. Its Comparacao is then Valor, but for a bare
// number of CodigoOuNumero (digits alone, not quoted), which stays so: it names every stored code
// of digits that reads as the same number (NumeroDoCodigo).
TChavePai ChaveComoGuardada(const TChavePai& Coluna);
// The number a code of digits reads as: its digits without the zeros on the left ("" for zero);
// none for a code that is not digits alone (an empty one too).
std::optional<String> NumeroDoCodigo(const String& Codigo);

// The bare numbers among the first Colunas.size() columns of Linha (taken as ChaveComoGuardada
// leaves them) each name the code that Query's current row holds in the column Colunas gives at
// the same place, when that code reads as the same number: such a column becomes that code,
// compared as Valor. Every other column stays as it is.
void NumerosComoCodigos(std::span<TChavePai> Linha, const TNqQuery& Query, std::span<const String> Colunas);

// Closes Query and opens it on the rows Chave names for the company Empresa: "EMP_Codigo=" +
// Empresa and each column of Chave equal to its value as ChaveComoGuardada takes it, every value
// bound as a parameter (AbreComValores), a bare number of CodigoOuNumero compared with the number
// a stored code of digits reads as; true when a row was found. A text holding NUL finds nothing.
bool AbrePelaChave(TNqQuery* Query, const String& Empresa, std::span<const TChavePai> Chave);
