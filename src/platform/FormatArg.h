/*
 * Lets Format take mixed arguments in one list: the implicit constructors store each value in the
 * member for its type and note the type in kind_, which tells the reader which accessor applies.
 */
#pragma once
// One argument of Format(): a small tagged value (the platform's "array of const" element).
#include <cstdint>

#include "platform/Types.h"

class FormatArg {
 public:
  enum class Kind { Int, Int64, Float, String, Pointer, Bool };

  FormatArg(int v) : kind_(Kind::Int), i_(v) {}
  FormatArg(unsigned v) : kind_(Kind::Int64), i_(v) {}
  FormatArg(long v) : kind_(Kind::Int64), i_(v) {}
  FormatArg(long long v) : kind_(Kind::Int64), i_(v) {}
  // Values above the signed 64-bit maximum keep their bits but read back negative from AsInt64.
  FormatArg(unsigned long v) : kind_(Kind::Int64), i_(static_cast<std::int64_t>(v)) {}
  FormatArg(unsigned long long v) : kind_(Kind::Int64), i_(static_cast<std::int64_t>(v)) {}
  FormatArg(double v) : kind_(Kind::Float), d_(v) {}
  FormatArg(bool v) : kind_(Kind::Bool), i_(v ? 1 : 0) {}
  FormatArg(const String& v) : kind_(Kind::String), s_(v) {}
  FormatArg(StringView v) : kind_(Kind::String), s_(v) {}
  // A null pointer becomes an empty string.
  FormatArg(const Char* v) : kind_(Kind::String), s_(v ? String(v) : String()) {}
  FormatArg(const void* p) : kind_(Kind::Pointer), i_(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p))) {}

  Kind kind() const { return kind_; }
  // The accessors do not convert: AsInt64 on a Float gives the default 0.
  std::int64_t AsInt64() const { return i_; }
  double AsDouble() const { return d_; }
  const String& AsString() const { return s_; }

 private:
  Kind kind_;
  std::int64_t i_ = 0;
  double d_ = 0;
  String s_;
};
