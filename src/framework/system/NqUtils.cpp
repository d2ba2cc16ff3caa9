/*
 * Gives the other units small value helpers, tolerant number parsing, rounding, check-digit tests,
 * object names for messages, and a table of which class declares which field. Number parsing reads
 * the process-wide FormatSettings. The check-digit tests run as a chain: filter the characters,
 * turn them into digits, weigh them, reduce modulo 11. The field table is the state kept here:
 * classes are registered first, a mutex guards the map, and lookups then climb from a class to its
 * registered ancestors.
 */
#include "framework/system/NqUtils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

String IIf(bool condition, const String& a, const String& b) { return condition ? a : b; }
int IIf(bool condition, int a, int b) { return condition ? a : b; }
double IIf(bool condition, double a, double b) { return condition ? a : b; }

bool IsBlank(StringView s) {
  for (Char c : s)
    if (c > u' ') return false;
  return true;
}
bool IsBlank(int n) { return n == 0; }
bool IsBlank(double x) { return x == 0; }

int IntMax(int a, int b) { return a > b ? a : b; }
int IntMin(int a, int b) { return a < b ? a : b; }
bool AlwaysFalse() { return false; }

namespace {

String WithoutThousandSeparators(StringView s) {
  const Char separator = FormatSettings.ThousandSeparator;
  String result;
  result.reserve(s.size());
  for (Char c : s)
    if (c != separator) result += c;
  return result;
}

// Decimal only: the platform's integer parser would also take "$1F" and "0x1F".
bool HasOnlyDecimalCharacters(StringView s) {
  for (Char c : s)
    if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c <= u' ')) return false;
  return true;
}

}  // namespace

// The character test runs after the separators are gone and lets signs and blanks through;
// TryStrToInt still decides whether they form a number. With "." as separator "1.234" gives 1234,
// while "$1F" stops at the test and gives 0.
int SafeStrToInt(StringView s) {
  try {
    const String text = WithoutThousandSeparators(s);
    int value = 0;
    return HasOnlyDecimalCharacters(text) && TryStrToInt(text, value) ? value : 0;
  } catch (...) {
    return 0;
  }
}

double SafeStrToFloat(StringView s) {
  if (s.empty()) return 0;
  try {
    double value = 0;
    return TryStrToFloat(WithoutThousandSeparators(s), value) ? value : 0;
  } catch (...) {
    return 0;
  }
}

// Works on decimal text, because multiplying by a power of ten would add its own binary error. For
// 2.345 at 2 decimals the digits are 234500000000000020 and the exponent 0, so 3 digits are kept:
// 234, raised to 235 by the 5 that follows, and "235e-2" reads back as 2.35. The value 1.005 is
// held as 1.00499999999999989 and gives 1.
double RoundFloat(int decimals, double x) {
  if (!std::isfinite(x)) return 0;
  if (x == 0) return 0;
  if (decimals < 0) decimals = 0;
  if (decimals > 400) decimals = 400;  // past any double's last digit; avoids int overflow
  // 18 significant digits, as the fixed-point conversion sees the value: d.ddd...e<exp>.
  char text[64];
  std::snprintf(text, sizeof text, "%.17e", std::fabs(x));
  std::string digits;
  digits += text[0];
  digits.append(text + 2, 17);
  const int exponent = std::atoi(std::strchr(text, 'e') + 1);
  // Digit i weighs 10^(exponent - i); keep those weighing at least 10^-decimals.
  const int kept = exponent + decimals + 1;
  if (kept >= static_cast<int>(digits.size())) return x;  // nothing to round away
  if (kept < 0) return 0;                                  // below half a unit of the last place
  // The kept digits as an integer M (at most 17 digits, so M + 1 fits); result M * 10^-decimals.
  std::uint64_t mantissa = 0;
  for (int i = 0; i < kept; ++i) mantissa = mantissa * 10 + static_cast<unsigned>(digits[i] - '0');
  // With kept at 0 the mantissa is still 0 and the first digit alone decides: 0.7 at 0 decimals
  // becomes 1, 0.3 becomes 0.
  if (digits[kept] >= '5') ++mantissa;  // half away from zero: we work on the magnitude
  char back[64];
  std::snprintf(back, sizeof back, "%llue-%d", static_cast<unsigned long long>(mantissa), decimals);
  const double magnitude = std::strtod(back, nullptr);
  return x < 0 ? -magnitude : magnitude;
}

// Once a retry has lowered the scale, the result counts units of that coarser scale, so callers
// can rely on its sign and on zero but not on its size. At 2 decimals 1e18 needs two retries: 1e20
// and 1e19 do not fit, 1e18 does.
std::int64_t CompareRounded(int decimals, double a, double b) {
  // 2^63: the first value a 64-bit integer cannot hold.
  constexpr double kLimit = 9223372036854775808.0;
  const auto fits = [&](double v) { return v >= -kLimit && v < kLimit; };  // false for NaN
  if (decimals > 400) decimals = 400;  // 10^d is already infinite long before
  for (;;) {
    const double scale = std::pow(10.0, decimals);
    const double ra = std::nearbyint(a * scale);  // default rounding: ties to even
    const double rb = std::nearbyint(b * scale);
    // Both values must fit at the same scale, or the difference would mix units. NaN fits at no
    // scale and ends in the exception; zero times an infinite scale is NaN too, but recovers once
    // the scale is finite.
    if (fits(ra) && fits(rb)) {
      const auto ia = static_cast<std::int64_t>(ra);
      const auto ib = static_cast<std::int64_t>(rb);
      std::int64_t difference = 0;
      if (__builtin_sub_overflow(ia, ib, &difference))
        return ia > ib ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
      return difference;
    }
    if (decimals <= 0) throw EInvalidOp(u"Invalid floating point operation");
    --decimals;
  }
}

String KeepAlphanumerics(StringView s) {
  String result;
  for (Char c : s)
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) result += c;
  return result;
}

// Expects a sum that is not negative. A sum of 102 leaves 3 and gives 8; remainders 0 and 1 would
// give 11 and 10, which are not single digits, and become 0.
int Mod11Digit(int sum) {
  const int digit = 11 - sum % 11;
  return digit > 9 ? 0 : digit;
}

namespace {

// Each kept character as a decimal digit; a letter raises the platform's conversion error.
std::vector<int> DigitsOf(const String& kept) {
  std::vector<int> digits;
  digits.reserve(kept.size());
  for (Char c : kept) digits.push_back(c >= u'0' && c <= u'9' ? c - u'0' : StrToInt(String(1, c)));
  return digits;
}

// Weights pair with digits from the left, and digits past the last weight are ignored. There must
// be at least as many digits as weights, which the callers' length tests ensure.
int WeightedSum(const std::vector<int>& digits, std::initializer_list<int> weights) {
  int sum = 0;
  std::size_t i = 0;
  for (int w : weights) sum += digits[i++] * w;
  return sum;
}

}  // namespace

// The first check digit weighs the first 12 digits, the second weighs 13, including the given
// check digit d[12]. If that one is wrong, the first comparison fails whatever the second sum
// gives.
bool IsValidCNPJ(StringView s) {
  const String kept = KeepAlphanumerics(s);
  if (kept.size() != 14) return false;
  const std::vector<int> d = DigitsOf(kept);
  const int first = Mod11Digit(WeightedSum(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
  const int second = Mod11Digit(WeightedSum(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
  return first == d[12] && second == d[13];
}

bool IsValidCPF(StringView s) {
  const String kept = KeepAlphanumerics(s);
  if (kept.size() != 11) return false;
  const std::vector<int> d = DigitsOf(kept);
  const int first = Mod11Digit(WeightedSum(d, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
  // The list covers nine digits; the computed first check digit joins as the tenth with weight 2.
  const int second = Mod11Digit(WeightedSum(d, {11, 10, 9, 8, 7, 6, 5, 4, 3}) + 2 * first);
  return first == d[9] && second == d[10];
}

// ---- identity texts

String ComponentIdentity(const TObject* object) {
  if (object == nullptr) return u"nil";
  const auto* component = dynamic_cast<const TComponent*>(object);
  if (component == nullptr) return object->ClassName();
  String identity = component->Name() + u":" + component->ClassName();
  if (const TComponent* owner = component->Owner()) identity = owner->Name() + u"." + identity;
  return identity;
}

String ObjectIdentity(const TObject* object) {
  if (object == nullptr) return u"nil";
  String identity = object->ClassName() + u"(" +
                    Utf8ToString(std::to_string(reinterpret_cast<std::uintptr_t>(object))) + u")";
  if (const auto* component = dynamic_cast<const TComponent*>(object)) identity = component->Name() + u":" + identity;
  return identity;
}

// ---- published-field registry

namespace {

// One registered class. The parent is kept as a name, so an ancestor may be registered later than
// its descendants, or not at all.
struct PublishedClass {
  String name;    // as registered
  String parent;  // as registered; empty for a root
  std::set<String> fields;  // upper-cased
};

struct PublishedRegistry {
  std::mutex mutex;
  std::map<String, PublishedClass> classes;  // by upper-cased class name
};

// Built on the first call, so registrations made while other units' static objects are being
// constructed find it ready.
PublishedRegistry& Registry() {
  static PublishedRegistry registry;
  return registry;
}

}  // namespace

void RegisterPublishedFields(StringView className, StringView parentClassName,
                             std::initializer_list<StringView> fieldNames) {
  PublishedClass entry{String(className), String(parentClassName), {}};
  for (StringView field : fieldNames) entry.fields.insert(UpperCase(field));
  PublishedRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.classes[UpperCase(className)] = std::move(entry);
}

bool DeclaresPublishedField(StringView className, StringView fieldName) {
  PublishedRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const auto found = registry.classes.find(UpperCase(className));
  return found != registry.classes.end() && found->second.fields.count(UpperCase(fieldName)) > 0;
}

namespace {

// Climbs from the own class through the registered parents until one declares the field, then
// joins the names in reverse. If TfrmCliente has parent TNqForm and the field belongs to TNqForm,
// the result is "TNqForm:TfrmCliente". The map is read directly because DeclaresPublishedField
// would lock the same non-recursive mutex again.
String FieldClassPathFrom(const String& ownClassName, StringView fieldName) {
  const String field = UpperCase(fieldName);
  PublishedRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  std::vector<String> chain;  // own class first
  std::set<String> seen;      // a registration loop must not hang the walk
  String current = ownClassName;
  while (!current.empty() && seen.insert(UpperCase(current)).second) {
    chain.push_back(current);
    const auto found = registry.classes.find(UpperCase(current));
    if (found == registry.classes.end()) break;
    if (found->second.fields.count(field) > 0) {
      String path;
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += u':';
        path += *it;
      }
      return path;
    }
    current = found->second.parent;
  }
  return String();
}

}  // namespace

String FieldClassPath(const TObject* object, StringView fieldName) {
  if (object == nullptr) return String();
  return FieldClassPathFrom(object->ClassName(), fieldName);
}

[[noreturn]] void RaiseError(StringView message) { throw Exception(String(message)); }
[[noreturn]] void AbortWithMessage(StringView message) { throw EAbort(String(message)); }

bool GetCursorPosition(int& x, int& y) {
  x = 0;
  y = 0;
  return false;
}
