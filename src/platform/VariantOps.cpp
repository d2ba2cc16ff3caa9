/*
 * Computes arithmetic, logic and ordering for variants whose kinds may differ. Arithmetic reduces
 * each operand through ToNumber to an integer, a raw currency amount, a double or a date, and the
 * pair of kinds then decides how the result is calculated and wrapped. The logical operators first
 * look for a Boolean meaning and otherwise work on 64-bit integers. Null is handled before any
 * conversion, because converting it raises. No state is kept between calls.
 */
#include "platform/VariantOps.h"

#include <cmath>
#include <limits>

#include "platform/NumberFormat.h"
#include "platform/Strings.h"

namespace {

enum class Op { Add, Sub, Mul };

// A variant seen as a number for arithmetic.
struct Number {
  // The kind tells which of i and d holds the value. The defaults describe an Int32-sized 0, which
  // is what ToNumber returns for Empty.
  enum Kind { Int, Cur, Dbl, Date } kind = Int;
  std::int64_t i = 0;  // Int, and the raw value of Cur
  double d = 0;        // Dbl and Date
  bool small = true;   // an Int that came from an Int32-sized kind (Empty, Boolean, Int32)

  double AsDouble() const {
    switch (kind) {
      case Int: return static_cast<double>(i);
      case Cur: return Currency::FromRaw(i).ToDouble();
      default: return d;
    }
  }
  // Raw currency value of an Int or Cur.
  std::int64_t AsCurrencyRaw() const {
    if (kind == Cur) return i;
    // The product is formed in 128 bits so that an integer too large for Currency is caught by the
    // range check instead of wrapping.
    __int128 raw = static_cast<__int128>(i) * Currency::Scale;
    if (raw > std::numeric_limits<std::int64_t>::max() || raw < std::numeric_limits<std::int64_t>::min())
      throw EInvalidOp(u"Invalid floating point operation");
    return static_cast<std::int64_t>(raw);
  }
};

// Text comes out as Dbl even when it spells an integer, so "5" times 2 is the Double 10.
Number ToNumber(const Variant& v) {
  Number n;
  switch (v.Kind()) {
    case VarKind::Empty: break;
    case VarKind::Boolean: n.i = v.ToBool() ? -1 : 0; break;
    case VarKind::Int32: n.i = v.ToInt32(); break;
    case VarKind::Int64:
      n.i = v.ToInt64();
      n.small = false;
      break;
    case VarKind::Currency:
      n.kind = Number::Cur;
      n.i = v.ToCurrency().Raw();
      n.small = false;
      break;
    case VarKind::Date:
      n.kind = Number::Date;
      n.d = v.ToDate();
      break;
    default:  // Double, String (converted), Bytes and Null (raise)
      n.kind = Number::Dbl;
      n.d = v.ToDouble();
      break;
  }
  return n;
}

bool IsText(const Variant& v) { return v.Kind() == VarKind::String; }

// True for the words True and False (any case); value gets the word's meaning.
bool IsBooleanWord(const Variant& v, bool& value) {
  if (!IsText(v)) return false;
  const String s = v.ToString();
  if (SameText(s, u"True")) value = true;
  else if (SameText(s, u"False")) value = false;
  else return false;
  return true;
}

// Small operands widen only when they must: 2147483647 + 1 gives the Int64 2147483648. With an
// Int64 operand the result stays Int64, even for 1 + 2.
Variant IntegerResult(std::int64_t value, bool small) {
  if (small && value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())
    return Variant(static_cast<int>(value));
  return Variant(static_cast<long long>(value));
}

double Apply(Op op, double x, double y) {
  switch (op) {
    case Op::Add: return x + y;
    case Op::Sub: return x - y;
    default: return x * y;
  }
}

Variant Arithmetic(Op op, const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return Null();
  // At least one operand must be a text here; two Empties go on to add as integers and give 0. "2"
  // + "3" is "23", while "2" + 3 skips this branch and gives the Double 5.
  if (op == Op::Add && (IsText(a) || IsText(b)) && (IsText(a) || a.IsEmpty()) && (IsText(b) || b.IsEmpty()))
    return Variant(VarToStr(a) + VarToStr(b));
  const Number x = ToNumber(a);
  const Number y = ToNumber(b);
  // Double is tested before Date, so a date plus the Double 1.5 is a Double, while a date plus the
  // integer 1 stays a Date.
  if (x.kind == Number::Dbl || y.kind == Number::Dbl) return Variant(Apply(op, x.AsDouble(), y.AsDouble()));
  if (x.kind == Number::Date || y.kind == Number::Date) {
    const double r = Apply(op, x.AsDouble(), y.AsDouble());
    // A product, or the distance between two dates, is no point in time and stays a plain Double.
    if (op == Op::Mul || (op == Op::Sub && x.kind == Number::Date && y.kind == Number::Date)) return Variant(r);
    return Variant::FromDate(r);
  }
  if (x.kind == Number::Cur || y.kind == Number::Cur) {
    const Currency cx = Currency::FromRaw(x.AsCurrencyRaw());
    const Currency cy = Currency::FromRaw(y.AsCurrencyRaw());
    if (op == Op::Add) return Variant(cx + cy);
    if (op == Op::Sub) return Variant(cx - cy);
    // Product of two scaled values, rescaled once, halves to even.
    __int128 p = static_cast<__int128>(cx.Raw()) * cy.Raw();
    // Division truncates toward zero and the remainder takes the sign of p. An exact half moves q
    // only when q is odd: 2.5 units stay 2, 3.5 become 4, -3.5 become -4. The step's direction
    // comes from p because q may already be 0 for a small negative product.
    __int128 q = p / Currency::Scale;
    const __int128 r = p % Currency::Scale;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice > Currency::Scale || (twice == Currency::Scale && (q & 1) != 0)) q += p < 0 ? -1 : 1;
    if (q > std::numeric_limits<std::int64_t>::max() || q < std::numeric_limits<std::int64_t>::min())
      throw EInvalidOp(u"Invalid floating point operation");
    return Variant(Currency::FromRaw(static_cast<std::int64_t>(q)));
  }
  std::int64_t r = 0;
  bool overflow = false;
  switch (op) {
    case Op::Add: overflow = __builtin_add_overflow(x.i, y.i, &r); break;
    case Op::Sub: overflow = __builtin_sub_overflow(x.i, y.i, &r); break;
    case Op::Mul: overflow = __builtin_mul_overflow(x.i, y.i, &r); break;
  }
  // r holds a wrapped value after an overflow, so the operation is repeated on doubles, giving up
  // exactness for range.
  if (overflow) return Variant(Apply(op, x.AsDouble(), y.AsDouble()));
  return IntegerResult(r, x.small && y.small);
}

// The integer value of an operand of a bitwise operator.
std::int64_t BitsOf(const Variant& v) { return v.IsEmpty() ? 0 : v.ToInt64(); }
bool IsSmallKind(const Variant& v) {
  return v.IsEmpty() || v.Kind() == VarKind::Boolean || v.Kind() == VarKind::Int32;
}

// Both operands as Booleans for a logical and/or; false when the operator works on bits.
bool LogicalOperands(const Variant& a, const Variant& b, bool& x, bool& y) {
  auto asBool = [](const Variant& v, bool& out) {
    if (v.IsEmpty()) {
      out = false;
      return true;
    }
    if (v.Kind() == VarKind::Boolean) {
      out = v.ToBool();
      return true;
    }
    return IsBooleanWord(v, out);
  };
  // Two Empties count as bits, so their and/or is the integer 0, not False.
  if (a.IsEmpty() && b.IsEmpty()) return false;
  // One Boolean, or two texts, is needed before a logical reading is tried.
  if (a.Kind() != VarKind::Boolean && b.Kind() != VarKind::Boolean && !(IsText(a) && IsText(b))) return false;
  // Either side can still refuse: True and 6 falls back to bits, where -1 & 6 gives 6. The outputs
  // may be partly set by then and count only when the result is true.
  return asBool(a, x) && asBool(b, y);
}

template <class T>
TVariantRelationship Relate(T x, T y) {
  if (x < y) return TVariantRelationship::vrLessThan;
  if (y < x) return TVariantRelationship::vrGreaterThan;
  if (x == y) return TVariantRelationship::vrEqual;
  return TVariantRelationship::vrNotEqual;  // NaN
}

bool IsOrdinalOrEmpty(const Variant& v) { return v.IsEmpty() || VarIsOrdinal(v); }

}  // namespace

Variant VarAdd(const Variant& a, const Variant& b) { return Arithmetic(Op::Add, a, b); }
Variant VarSub(const Variant& a, const Variant& b) { return Arithmetic(Op::Sub, a, b); }
Variant VarMul(const Variant& a, const Variant& b) { return Arithmetic(Op::Mul, a, b); }

Variant VarDiv(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return Null();
  const double x = ToNumber(a).AsDouble();
  const double y = ToNumber(b).AsDouble();
  if (y == 0) {
    // NaN over zero is treated like 0 / 0; any other dividend, infinities included, raises
    // EZeroDivide.
    if (x == 0 || std::isnan(x)) throw EInvalidOp(u"Invalid floating point operation");
    throw EZeroDivide(u"Floating point division by zero");
  }
  return Variant(x / y);
}

Variant VarNeg(const Variant& a) {
  if (a.IsNull()) return Null();
  const Number x = ToNumber(a);
  switch (x.kind) {
    case Number::Dbl: return Variant(-x.d);
    case Number::Date: return Variant::FromDate(-x.d);
    case Number::Cur: return Variant(-Currency::FromRaw(x.i));
    default:
      // The lowest 64-bit integer has no positive counterpart in 64 bits, so its negation becomes
      // the Double 2^63.
      if (x.i == std::numeric_limits<std::int64_t>::min()) return Variant(-x.AsDouble());
      return IntegerResult(-x.i, x.small);
  }
}

Variant VarNot(const Variant& a) {
  if (a.IsNull()) return Null();
  bool word = false;
  if (a.Kind() == VarKind::Boolean) return Variant(!a.ToBool());
  if (IsBooleanWord(a, word)) return Variant(!word);
  // Empty gives ~0, the Int32 -1. A Double is rounded first and yields an Int64: 2.5 becomes 2,
  // then -3.
  return IntegerResult(~BitsOf(a), IsSmallKind(a));
}

Variant VarAnd(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return Null();
  bool x = false, y = false;
  if (LogicalOperands(a, b, x, y)) return Variant(x && y);
  return IntegerResult(BitsOf(a) & BitsOf(b), IsSmallKind(a) && IsSmallKind(b));
}

Variant VarOr(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return Null();
  bool x = false, y = false;
  if (LogicalOperands(a, b, x, y)) return Variant(x || y);
  return IntegerResult(BitsOf(a) | BitsOf(b), IsSmallKind(a) && IsSmallKind(b));
}

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
  using enum TVariantRelationship;
  if (a.IsNull() || b.IsNull()) {
    if (a.IsNull() && b.IsNull()) return vrEqual;
    return a.IsNull() ? vrLessThan : vrGreaterThan;
  }
  // Byte arrays must leave before the numeric paths, where their conversion would raise.
  if (a.Kind() == VarKind::Bytes || b.Kind() == VarKind::Bytes) return a == b ? vrEqual : vrNotEqual;
  // Empty stands for "" here, so it equals an empty text and orders before a longer one.
  if ((IsText(a) || a.IsEmpty()) && (IsText(b) || b.IsEmpty())) {
    const int c = CompareStr(VarToStr(a), VarToStr(b));
    return c < 0 ? vrLessThan : (c > 0 ? vrGreaterThan : vrEqual);
  }
  if (IsText(a) || IsText(b)) {
    const Variant& text = IsText(a) ? a : b;
    double value = 0;
    // A text that is no number makes both sides compare as text: "abc" against 9 compares "abc"
    // with "9", whereas "10" against 9 compares 10 with 9.
    if (!TryStrToFloat(text.ToString(), value)) {
      const int c = CompareStr(VarToStr(a), VarToStr(b));
      return c < 0 ? vrLessThan : (c > 0 ? vrGreaterThan : vrEqual);
    }
    const double other = ToNumber(IsText(a) ? b : a).AsDouble();
    // The operands go back into their original order, since swapping them would reverse less and
    // greater.
    return IsText(a) ? Relate(value, other) : Relate(other, value);
  }
  // Comparing as integers keeps neighbours above 2^53 distinct, which doubles could merge.
  if (IsOrdinalOrEmpty(a) && IsOrdinalOrEmpty(b)) return Relate(ToNumber(a).i, ToNumber(b).i);
  if (a.Kind() == VarKind::Currency && b.Kind() == VarKind::Currency)
    return Relate(a.ToCurrency().Raw(), b.ToCurrency().Raw());
  return Relate(ToNumber(a).AsDouble(), ToNumber(b).AsDouble());
}
