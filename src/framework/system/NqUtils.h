#pragma once
// General helpers used by every layer: value choice, blank tests, number parsing under the
// process's number format, rounding, amount comparison, CNPJ/CPF check digits, identity texts
// for log lines and error messages, and two ways of raising. No state except the
// published-field registry behind FieldClassPath.
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "platform/Types.h"

class TObject;

String IIf(bool condition, const String& a, const String& b);
int IIf(bool condition, int a, int b);
double IIf(bool condition, double a, double b);

// True when s is empty after trimming characters of code 32 and below at both ends.
bool IsBlank(StringView s);
bool IsBlank(int n);
// An unset amount or date: exactly 0.
bool IsBlank(double x);

int IntMax(int a, int b);
int IntMin(int a, int b);
bool AlwaysFalse();

// Deletes every thousands separator of the process settings, then parses an integer; text
// that does not parse gives 0. Never raises.
int SafeStrToInt(StringView s);
// As SafeStrToInt, parsing with the process's decimal separator ("1.234,56" -> 1234.56 and
// "1.5" -> 15 under the Brazilian formats). Never raises.
double SafeStrToFloat(StringView s);
// x rounded to `decimals` places, the last digit half away from zero (as fixed-point text
// of 18 significant digits read back). Errors (NaN, infinities) give 0; negative decimals
// count as 0.
double RoundFloat(int decimals, double x);
// round(a*10^d) - round(b*10^d), ties to even: 0 when equal at d decimals, the sign orders
// them. A product beyond 64 bits retries with d-1; at d <= 0 it raises EInvalidOp. The
// difference saturates instead of wrapping.
std::int64_t CompareRounded(int decimals, double a, double b);

// Only the characters 0-9, A-Z and a-z of s, in order.
String KeepAlphanumerics(StringView s);
// 11 - (sum mod 11), or 0 when that is above 9.
int Mod11Digit(int sum);
// Check digits of the taxpayer numbers over the alphanumerics of s. A wrong length gives
// false; a letter among 14 (11) kept characters raises EConvertError.
bool IsValidCNPJ(StringView s);
bool IsValidCPF(StringView s);

// Component: [Owner.Name + "."] + Name + ":" + class name; any other object: class name.
// Null gives "nil".
String ComponentIdentity(const TObject* object);
// "nil" for null; else [Name + ":" for a component] + class name + "(" + address in decimal + ")".
String ObjectIdentity(const TObject* object);

// Published fields. C++ has no run-time field table, so a class that has published fields
// (a form's controls, a data module's queries) declares them once, with its ancestor's class
// name, usually at start-up:
//   RegisterPublishedFields(u"TfrmCliente", u"TNqForm", {u"edtNome", u"btnOk"});
// Registering a class again replaces its entry. Safe on any thread.
void RegisterPublishedFields(StringView className, StringView parentClassName,
                             std::initializer_list<StringView> fieldNames);
// True when the class itself (not an ancestor) declares the field; names ignore case.
bool DeclaresPublishedField(StringView className, StringView fieldName);
// Class names from the class that declares the published field `fieldName` down to the
// object's own class, joined by ":"; empty when no class on the chain declares it (the chain
// follows the registered ancestors and ends at the first unregistered class).
String FieldClassPath(const TObject* object, StringView fieldName);

// Raises a plain Exception with the message.
[[noreturn]] void RaiseError(StringView message);
// Raises the silent EAbort with the message.
[[noreturn]] void AbortWithMessage(StringView message);

// Empties the variable first, then frees what it held; nothing when already empty.
template <class T>
void FreeAndNilObject(T*& object) {
  T* held = object;
  object = nullptr;
  delete held;
}
template <class T>
void FreeAndNilObject(std::unique_ptr<T>& object) {
  std::unique_ptr<T> held = std::move(object);
  held.reset();
}

// The mouse pointer's screen position. Headless: there is no pointer, so x and y become 0
// and the result is false.
bool GetCursorPosition(int& x, int& y);
