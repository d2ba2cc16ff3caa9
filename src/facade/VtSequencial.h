#pragma once
// Sequential codes of the business tables, and the rounding routine of the business code.
//
// A code is a text of fixed length: a period prefix "YYYYMM" (may be empty) followed by a
// zero-padded sequence part. GeraSequencial draws it either through a counter table
// ("K" + table code + "_Codigo": one row per key, holding the last number drawn) inside a
// transaction of its own on the query's connection, or plainly as the greatest existing code
// plus one. Values reach the statements as bound parameters; table and column names must be
// plain identifiers.
#include <cstdint>
#include <vector>

#include "platform/Types.h"

class TNqQuery;

// Draws the next code of TabelaDados into Resultado.
//
// Query: a query on the caller's connection; its SQL and rows per fetch are replaced (it reads
// the data table) and its connection carries the transaction. With CodigoComposto false the
// counter table is not used at all (plain mode: one more than the greatest number among the
// stored codes of TamanhoResultado characters or fewer, padded with "0" to TamanhoResultado; no
// transaction). With it true the counter table TabelaContador is locked (an update of all its
// rows), the next number is one more than the greater of the counter and the data's greatest
// code of TamanhoResultado characters after PrefixoAnoMes, stored in the counter and read back;
// the transaction it starts nests in the caller's. Only stored codes made of digits (blanks at
// their end aside) count; the others are passed over, so a draw never gives a code that a stored
// record holds. The data are read from the greatest code that can be a number of that width
// down, on the descending index of the data keys and the code that every table drawn has, so a
// draw costs the same however many records are stored.
// A code that a module of the process holds for its record not yet stored (VtCodigosReservados.h:
// the series of TabelaDados and ValoresDados in the query's database) is passed over, as a stored
// one: the next number no module holds, the counter moved past it.
// Key lists are ";"-separated column names and values in the same order; a counter key column
// named "ANOMES" (any case) holds PrefixoAnoMes. ValoresExcluidos: codes, each as an SQL
// string literal, separated by ", ", that the data maximum ignores. A period whose sequence
// part is full takes the first gap (PreencheLacunas) or moves PassoMeses months on.
//
// Raises EGeracaoSequenciais for inconsistent arguments, an unknown table or column, 10,000
// failed passes, a code shorter than TamanhoResultado, and in plain mode for any failure
// ("Erro na geração do novo sequencial.|" + cause) but a dropped connection's, which passes as
// it is (in counter mode too, at the pass that meets it).
void GeraSequencial(TNqQuery* Query, bool CodigoComposto, const String& PrefixoAnoMes, const String& TabelaContador,
                    const String& TabelaDados, const String& CampoContador, const String& CampoCodigo,
                    const String& ChavesContador, const String& ValoresContador, const String& ChavesDados,
                    const String& ValoresDados, int TamanhoResultado, int TamanhoSequencia, int PassoMeses,
                    const String& ValoresExcluidos, bool PreencheLacunas, String& Resultado);

// The next codes, at most Quantidade (none below 1), in order: the codes as many calls of
// GeraSequencial in a row would give when each code is written to TabelaDados before the next
// call. All of them when they fit in the sequence part after the greatest number, else only the
// first (as GeraSequencial draws it, finding a gap or the next period): the caller writes what it
// got and draws the rest. In counter mode one pass under the counter's lock reads the counter and
// the data's maximum once and leaves the counter at the last code handed out. Raises as
// GeraSequencial.
void GeraSequenciais(TNqQuery* Query, bool CodigoComposto, const String& PrefixoAnoMes, const String& TabelaContador,
                     const String& TabelaDados, const String& CampoContador, const String& CampoCodigo,
                     const String& ChavesContador, const String& ValoresContador, const String& ChavesDados,
                     const String& ValoresDados, int TamanhoResultado, int TamanhoSequencia, int PassoMeses,
                     const String& ValoresExcluidos, bool PreencheLacunas, int Quantidade,
                     std::vector<String>& Resultados);

// The next code of Campo in Tabela for the company, without a counter table and without a lock
// (two connections can draw the same code; the later insert then fails on the key), passing over
// the codes that modules of the process hold, as GeraSequencial does. With
// ComAnoMes: the period of Data ("yyyymm") followed by five digits, one more than the
// period's greatest code of 11 digits, or "00001". Without: one more than the greatest number
// among the codes made of digits of 11 characters or fewer, padded with "0" to 11 characters.
// Codes not made of digits only (blanks at their end aside) are passed over. Read as GeraSequencial
// reads the data. A period past 99,999 codes, or a number past 11
// digits, raises EGeracaoSequenciais "Erro na geração de código (máximo atingido)."; database
// errors pass unchanged.
void ProximoCodigoAnoMes(const String& Tabela, const String& Campo, const String& Empresa, String& Codigo,
                         bool ComAnoMes, TDateTime Data);

// Valor rounded to Decimais decimals: half up (away from zero only for the positive half; a
// negative value's fraction is cut towards zero), or half to even with MeioParaPar. A fraction
// left by floating point just below one half (0.4999999...) counts as one half.
double Arredonda(int Decimais, bool MeioParaPar, double Valor);
