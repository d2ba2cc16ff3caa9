#pragma once
// Operators on variants: arithmetic, comparison and logic, with the conversions of Variant.h.
//
// Operand rules shared by every operator here:
// - Null in either operand gives Null (comparisons excepted, see VarCompareValue).
// - Empty is the other operand's zero: "" beside a text, 0 otherwise.
// - Boolean counts as -1 (True) or 0 (False).
// - Text beside a number is converted to a number (Double) first; text that does not convert
//   raises EVariantTypeCastError.
// Result kinds of + - *: Double when either operand is a Double (or both are texts, except for
// +, which concatenates two texts); else Date for a date plus or minus a number (two dates
// subtract to a Double); else Currency when either is a Currency; else an integer: Int32 when
// both operands are Int32-sized and the result fits, Int64 otherwise, Double past 64 bits.
#include "platform/Variant.h"

Variant VarAdd(const Variant& a, const Variant& b);
Variant VarSub(const Variant& a, const Variant& b);
Variant VarMul(const Variant& a, const Variant& b);
// Real division, always a Double. A zero divisor raises EZeroDivide "Floating point division by
// zero" (0 / 0 raises EInvalidOp "Invalid floating point operation").
Variant VarDiv(const Variant& a, const Variant& b);
// Negation; Empty gives 0.
Variant VarNeg(const Variant& a);
// Logical not of a Boolean (or of a text "True"/"False"); bitwise not of any other number.
Variant VarNot(const Variant& a);
// Logical when both operands are Booleans (Empty and the texts "True"/"False" go along with a
// Boolean); bitwise on the integer values otherwise.
Variant VarAnd(const Variant& a, const Variant& b);
Variant VarOr(const Variant& a, const Variant& b);

enum class TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };
// Null equals only Null and orders below every other value. Two texts compare by code units
// (case counts); text beside a number compares as a number when it converts and as text
// otherwise; numbers, Booleans and dates compare by value; byte arrays are equal or not
// (vrNotEqual). Never raises.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
