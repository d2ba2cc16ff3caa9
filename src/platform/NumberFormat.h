#pragma once
// Formatting and parsing of numbers, and Format().
#include <initializer_list>

#include "platform/FormatArg.h"
#include "platform/FormatSettings.h"
#include "platform/Types.h"

// The platform's Format: %[index:][-][width][.prec]type with types d u e f g n m p s x,
// "*" for width/precision from the arguments, "%%" for "%". Errors raise EConvertError
// ("Format '%s' invalid or incompatible with argument").
String Format(StringView format, std::initializer_list<FormatArg> args);
String Format(StringView format, std::initializer_list<FormatArg> args, const TFormatSettings& fs);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General format, 15 significant digits: fixed notation while the value has at most 15 integer
// digits and is not below 0.0001 in magnitude, scientific otherwise ("1E20", "1,5E20", "5E-5").
// NaN and infinities give "NAN", "INF", "-INF".
String FloatToStr(double value);
String FloatToStr(double value, const TFormatSettings& fs);
String FloatToStrF(double value, TFloatFormat format, int precision, int digits);
String FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs);
// The platform's picture format: "0", "#", ".", ",", "E+"/"E-"/"e+"/"e-", quoted literals,
// up to three sections separated by ";" (positive; negative; zero).
String FormatFloat(StringView format, double value);
String FormatFloat(StringView format, double value, const TFormatSettings& fs);
// Rounded half away from zero, as the platform's fixed-point conversion does.
String CurrToStr(double value);

// Decimal text with the settings' decimal separator, optional sign and exponent; leading and
// trailing blanks allowed. Bad text raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(StringView s);
double StrToFloat(StringView s, const TFormatSettings& fs);
bool TryStrToFloat(StringView s, double& value);
bool TryStrToFloat(StringView s, double& value, const TFormatSettings& fs);
double StrToFloatDef(StringView s, double def);
