#pragma once
// Column and parameter descriptions, and the exact scaled decimal, shared by every SQL driver.
#include <cstdint>

#include "platform/Types.h"
#include "platform/Variant.h"

// Kind of a column or parameter as the drivers report it.
enum class SqlDataType : std::uint8_t {
  Unknown,
  SmallInt,   // 16-bit integer
  Integer,    // 32-bit integer
  BigInt,     // 64-bit integer
  Decimal,    // exact scaled decimal (NUMERIC/DECIMAL), see SqlDecimal
  Double,     // FLOAT, DOUBLE PRECISION, REAL
  Boolean,
  Date,       // date only
  Time,       // time of day only
  TimeStamp,  // date and time
  FixedChar,  // CHAR(n): values keep their trailing blanks
  VarChar,
  Memo,       // text blob
  Blob,       // binary blob
};

// One column of a result set.
struct SqlColumn {
  String name;   // the column's label (alias) as the statement gives it
  String table;  // the table it comes from; "" for expressions
  String field;  // its name in that table; "" for expressions
  SqlDataType type = SqlDataType::Unknown;
  int size = 0;       // characters for FixedChar/VarChar; 0 otherwise
  int precision = 0;  // digits for Decimal
  int scale = 0;      // decimals for Decimal
  bool nullable = true;
};

// One logical parameter of a prepared statement.
struct SqlParamInfo {
  String name;  // without the colon; "" for a bare "?" marker
  // What the server expects, when the driver can tell; Unknown otherwise.
  SqlDataType type = SqlDataType::Unknown;
  int size = 0;
  int precision = 0;
  int scale = 0;
};

// What a text checked before it reaches the server belongs to: a refusal names it.
enum class SqlTextHolder : std::uint8_t {
  Field,      // a dataset field, by its name
  Parameter,  // a statement parameter, by its name or position
  Statement,  // the statement's own text
};

// Exact decimal: unscaled / 10^scale. Scale 0..18.
struct SqlDecimal {
  std::int64_t unscaled = 0;
  int scale = 0;

  // The double nearest to the exact value.
  double ToDouble() const;
  // Exact text with "." and `scale` decimals ("-12.50", "7").
  String ToString() const;
  // Currency when scale <= 4 and the value lies within Currency's range (exact); otherwise
  // Double (ToDouble), as Variant holds no wider exact number.
  Variant ToVariant() const;
  // The same value at another scale, rounding half away from zero when decimals are dropped.
  // Raises EConvertError when the result does not fit 64 bits.
  SqlDecimal Rescaled(int newScale) const;

  // Plain decimal text: optional sign, digits, one "." or "," and an optional exponent
  // ("1.5e3"); blanks around it are ignored. Rounded half away from zero to `scale` decimals.
  // False on anything else or when the value does not fit 64 bits.
  static bool TryParse(StringView text, int scale, SqlDecimal& result);
  // The shortest decimal text that reads back as `value`, rounded to `scale` decimals (so 0.285
  // at scale 2 gives 0.29). Raises EConvertError for NaN, infinities and out-of-range values.
  static SqlDecimal FromDouble(double value, int scale);
};

// The shortest double that prints as the stored single-precision value (0.1f gives 0.1, not
// 0.10000000149011612): a REAL or FLOAT column reads as the number that was written to it.
double SingleToDouble(float value) noexcept;
