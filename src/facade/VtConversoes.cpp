/*
 * Turns texts, numbers, dates and periods into the forms the business code shows or exports. The
 * character filters share Filtra, and MesmoDiaMesAnterior relies on DataValida to stay inside the
 * target month. Nothing is kept between calls.
 */
#include "facade/VtConversoes.h"

#include "framework/system/NqStrUtils.h"
#include "platform/DateTime.h"
#include "platform/EditMask.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

namespace {

template <class Keep>
String Filtra(const String& texto, Keep keep) {
  String resultado;
  resultado.reserve(texto.size());
  for (Char c : texto)
    if (keep(c)) resultado += c;
  return resultado;
}

}  // namespace

String RemoveQuebrasLinha(const String& Texto) {
  return Filtra(Texto, [](Char c) { return c != u'\r' && c != u'\n'; });
}

String RemoveApostrofos(const String& Texto) {
  return Filtra(Texto, [](Char c) { return c != u'\''; });
}

String RemoveZerosEsquerda(const String& Texto) {
  // A text of zeros alone becomes empty, not "0": "0012" gives "12", "000" gives "".
  const std::size_t primeiro = Texto.find_first_not_of(u'0');
  return primeiro == String::npos ? String() : Texto.substr(primeiro);
}

String SomenteDigitos(const String& Texto) {
  return Filtra(Texto, [](Char c) { return c >= u'0' && c <= u'9'; });
}

bool IntParaBool(int Valor) noexcept { return Valor != 0; }

String FormataFloatPonto(int Largura, int Decimais, double Valor) {
  // Works on a copy, so the process's own decimal separator stays as it is. Width 10 with 2
  // decimals turns 1234.5 into "1234.50" after three blanks.
  TFormatSettings ponto = FormatSettings;
  ponto.DecimalSeparator = u'.';
  return Format(u"%*.*f", {Largura, Decimais, Valor}, ponto);
}

String DataOuTexto(const String& Texto, TDateTime Data) { return Data != 0 ? DateToStr(Data) : Texto; }

String FormataAnoMes(const String& AnoMes) {
  if (Trim(AnoMes).empty()) return String();
  // Positions count from 1: "202403" gives "03/2024". Only the blank test trims, so a leading
  // blank would shift both parts.
  return Copy(AnoMes, 5, 2) + u"/" + Copy(AnoMes, 1, 4);
}

TDateTime DataValida(int Dia, int Mes, int Ano) {
  // Day 31 in February 2024 becomes 29; only the upper end is clamped.
  const int ultimo = DaysInAMonth(Ano, Mes);
  return EncodeDate(Ano, Mes, Dia >= ultimo ? ultimo : Dia);
}

TDateTime MesmoDiaMesAnterior(TDateTime Data) {
  int ano, mes, dia;
  DecodeDate(Data, ano, mes, dia);
  // The time of day is dropped.
  if (mes == 1) return DataValida(dia, 12, ano - 1);
  return DataValida(dia, mes - 1, ano);
}

String MascaraCNPJCPF(const String& Texto) {
  const String limpo = Trim(Texto);
  if (limpo.size() == 11) return ApplyEditMask(limpo, u"999\\.999\\.999\\-99;0; ");
  if (limpo.size() == 14) return ApplyEditMask(limpo, u"99\\.999\\.999\\/9999\\-99;0; ");
  return limpo;
}

String FormataDDDTelefone(const String& DDD, const String& Numero) {
  String resultado = DDD.empty() ? String() : u"(" + DDD + u")";
  switch (Numero.size()) {
    case 9: return resultado + Copy(Numero, 1, 5) + u"-" + Copy(Numero, 6, 4);
    case 8: return resultado + Copy(Numero, 1, 4) + u"-" + Copy(Numero, 5, 4);
    case 7: return resultado + Copy(Numero, 1, 3) + u"-" + Copy(Numero, 4, 4);
    default: return resultado + Numero;
  }
}

String LinhaSeparadora() { return u"\r\n" + StringOfChar(u'-', 94) + u"\r\n"; }

String RemovePrefixoCaminho(const String& Caminho) {
  // The position counts from 1, and above 1 guarantees a character before the colon: "file:C:\a"
  // gives "C:\a".
  const int doisPontos = LastDelimiter(u":", Caminho);
  return doisPontos > 1 ? Copy(Caminho, doisPontos - 1) : Caminho;
}
