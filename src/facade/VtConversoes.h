#pragma once
// Small conversions of the business code: texts cleaned for export or display, numbers with
// "." as decimal separator, periods, dates clamped to their month, taxpayer numbers and phone
// numbers with their separators. Pure functions of their arguments and of the process's format
// settings; safe on any thread that does not change those settings.
#include "platform/Types.h"

// The text without carriage returns and line feeds.
String RemoveQuebrasLinha(const String& Texto);
// The text without "'".
String RemoveApostrofos(const String& Texto);
// The text without its leading "0" characters.
String RemoveZerosEsquerda(const String& Texto);
// Only the characters "0" to "9" of the text, in order.
String SomenteDigitos(const String& Texto);
bool IntParaBool(int Valor) noexcept;

// Valor with Decimais decimals, "." as decimal separator and no thousands separator, padded
// with blanks on the left to Largura (a longer text is not cut).
String FormataFloatPonto(int Largura, int Decimais, double Valor);
// The date in the process's short date format when it is not 0, else Texto.
String DataOuTexto(const String& Texto, TDateTime Data);
// A period "YYYYMM" as "MM/YYYY"; "" for a blank period.
String FormataAnoMes(const String& AnoMes);
// That date; a day at or past the month's last day gives the last day.
TDateTime DataValida(int Dia, int Mes, int Ano);
// DataValida of the same day in the previous month (January goes to December before).
TDateTime MesmoDiaMesAnterior(TDateTime Data);

// Trimmed; 11 characters as a CPF ("999.999.999-99"), 14 as a CNPJ ("99.999.999/9999-99"),
// any other length unchanged.
String MascaraCNPJCPF(const String& Texto);
// "(" + DDD + ")" when DDD is not empty, then the number split with "-": 9 characters as
// 5-4, 8 as 4-4, 7 as 3-4, any other length unchanged.
String FormataDDDTelefone(const String& DDD, const String& Numero);
// CR LF, 94 "-", CR LF.
String LinhaSeparadora();
// The path from one character before its last ":" on (drops what precedes a drive letter);
// the whole path when it has no ":" after its first character.
String RemovePrefixoCaminho(const String& Caminho);
