#pragma once
// Number, date and time format settings. One process-wide record; formatting and
// parsing functions read it unless handed a private copy.
#include "platform/Types.h"

struct TFormatSettings {
  Char DecimalSeparator = u',';
  Char ThousandSeparator = u'.';
  Char DateSeparator = u'/';
  Char TimeSeparator = u':';
  Char ListSeparator = u';';
  String ShortDateFormat = u"dd/MM/yyyy";
  String LongDateFormat = u"dddd, d' de 'mmmm' de 'yyyy";
  String ShortTimeFormat = u"hh:mm";
  String LongTimeFormat = u"hh:mm:ss";
  String TimeAMString;
  String TimePMString;
  String CurrencyString = u"R$";
  int CurrencyFormat = 2;   // "R$ 1"
  int NegCurrFormat = 12;   // "R$ -1"
  int CurrencyDecimals = 2;
  // Two-digit years: with window W > 0 the year lands in [this year - W, this year - W + 99];
  // 0 puts it in the current century.
  int TwoDigitYearCenturyWindow = 50;
  String ShortMonthNames[12] = {u"jan", u"fev", u"mar", u"abr", u"mai", u"jun",
                                u"jul", u"ago", u"set", u"out", u"nov", u"dez"};
  String LongMonthNames[12] = {u"janeiro", u"fevereiro", u"março",    u"abril",
                               u"maio",    u"junho",     u"julho",    u"agosto",
                               u"setembro", u"outubro",  u"novembro", u"dezembro"};
  String ShortDayNames[7] = {u"dom", u"seg", u"ter", u"qua", u"qui", u"sex", u"sáb"};
  String LongDayNames[7] = {u"domingo", u"segunda-feira", u"terça-feira", u"quarta-feira",
                            u"quinta-feira", u"sexta-feira", u"sábado"};
};

// The process-wide settings (Brazilian defaults, as the facade forces them).
extern TFormatSettings FormatSettings;
// A fresh record with the defaults above.
TFormatSettings DefaultFormatSettings();
