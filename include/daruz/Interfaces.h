#pragma once
// What the library and its host share below the facade: text, interface ids, the base
// interface and the pointer that holds an interface. Self-contained: needs only the standard
// library.
//
// Text is UTF-16 (one char16_t is one character as the library counts). Interfaces are
// abstract classes deriving `public virtual IInterface`; an object that counts its references
// frees itself with the last Release, a component of the library answers AddRef and Release
// without counting (its owner frees it).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#if defined(__GNUC__)
#define DARUZ_PUBLIC __attribute__((visibility("default")))
#else
#define DARUZ_PUBLIC
#endif

namespace daruz {

using String = std::u16string;
// Days since 1899-12-30; the time of day is the fraction.
using TDateTime = double;

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

struct TGUID {
  std::uint32_t D1 = 0;
  std::uint16_t D2 = 0;
  std::uint16_t D3 = 0;
  std::uint8_t D4[8] = {};

  friend constexpr bool operator==(const TGUID& a, const TGUID& b) {
    if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.D4[i] != b.D4[i]) return false;
    return true;
  }
  friend constexpr bool operator<(const TGUID& a, const TGUID& b) {
    if (a.D1 != b.D1) return a.D1 < b.D1;
    if (a.D2 != b.D2) return a.D2 < b.D2;
    if (a.D3 != b.D3) return a.D3 < b.D3;
    for (int i = 0; i < 8; ++i)
      if (a.D4[i] != b.D4[i]) return a.D4[i] < b.D4[i];
    return false;
  }
};

namespace guid_detail {
constexpr int HexDigit(char c) {
  return c >= '0' && c <= '9'   ? c - '0'
         : c >= 'A' && c <= 'F' ? c - 'A' + 10
         : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                : throw "bad hex digit in GUID";
}
constexpr std::uint32_t Hex(const char* s, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v * 16 + static_cast<std::uint32_t>(HexDigit(s[i]));
  return v;
}
}  // namespace guid_detail

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" at compile time.
constexpr TGUID MakeGUID(const char (&s)[39]) {
  using guid_detail::Hex;
  if (s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}')
    throw "bad GUID text";
  TGUID g;
  g.D1 = Hex(s + 1, 8);
  g.D2 = static_cast<std::uint16_t>(Hex(s + 10, 4));
  g.D3 = static_cast<std::uint16_t>(Hex(s + 15, 4));
  g.D4[0] = static_cast<std::uint8_t>(Hex(s + 20, 2));
  g.D4[1] = static_cast<std::uint8_t>(Hex(s + 22, 2));
  for (int i = 0; i < 6; ++i) g.D4[2 + i] = static_cast<std::uint8_t>(Hex(s + 25 + 2 * i, 2));
  return g;
}

class DARUZ_PUBLIC IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{00000000-0000-0000-C000-000000000046}");

  // Looks up the interface with id iid on the object. On success stores a pointer to it
  // (a pointer of that interface's type, as void*) in *obj, adds a reference and returns S_OK;
  // otherwise stores nullptr and returns E_NOINTERFACE.
  virtual HRESULT QueryInterface(const TGUID& iid, void** obj) = 0;
  // Both return the new count (-1 for objects that do not count).
  virtual int AddRef() = 0;
  virtual int Release() = 0;

 protected:
  virtual ~IInterface() = default;
};

// Intrusive pointer: AddRef when it takes an object, Release when it lets it go.
template <class T>
class IPtr {
 public:
  IPtr() noexcept = default;
  IPtr(std::nullptr_t) noexcept {}
  IPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  IPtr(const IPtr& other) : IPtr(other.p_) {}
  IPtr(IPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U>
  IPtr(const IPtr<U>& other) : IPtr(other.get()) {}
  ~IPtr() { reset(); }

  IPtr& operator=(IPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  IPtr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  // Takes over a pointer that already carries a reference (no AddRef).
  static IPtr Attach(T* p) noexcept {
    IPtr r;
    r.p_ = p;
    return r;
  }
  // Gives up the pointer and its reference to the caller.
  T* Detach() noexcept { return std::exchange(p_, nullptr); }

  template <class U>
  friend bool operator==(const IPtr& a, const IPtr<U>& b) {
    return a.get() == b.get();
  }
  friend bool operator==(const IPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// UTF-8 copy of a text; a lone surrogate becomes U+FFFD.
inline std::string ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// UTF-8 bytes decoded into `out`, which has room for s.size() units (never more are
// written); returns the units written. A malformed or cut-short sequence becomes one U+FFFD.
inline std::size_t DecodeUtf8(std::string_view s, char16_t* out) noexcept {
  std::size_t written = 0;
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      out[written++] = b0;
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4, cp = b0 & 0x07, min = 0x10000;
    }
    // A bad lead byte, or a sequence cut short, costs one replacement for the bytes consumed.
    int k = 1;
    bool ok = len > 0;
    for (; ok && k < len; ++k) {
      if (i + k >= n) {
        ok = false;
        break;
      }
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok) {
      if (cp < 0x10000) {
        out[written++] = static_cast<char16_t>(cp);
      } else {
        out[written++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out[written++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      }
      i += len;
    } else {
      out[written++] = 0xFFFD;
      i += k;
    }
  }
  return written;
}

// The text of UTF-8 bytes; a malformed or cut-short sequence becomes one U+FFFD.
inline String FromUtf8(std::string_view s) {
  String out(s.size(), u'\0');
  out.resize(DecodeUtf8(s, out.data()));
  return out;
}

}  // namespace daruz
