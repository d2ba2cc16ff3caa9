#pragma once
// Reference-counted interfaces and their intrusive smart pointer.
//
// An interface is an abstract class deriving `public virtual IInterface` (virtual, so an object
// implementing several interfaces has one reference count), with an id declared by
// DARUZ_INTERFACE:
//
//   class IFoo : public virtual IInterface {
//    public:
//     DARUZ_INTERFACE(IFoo, "{5A1F0C3E-8B2D-4E47-9C11-3D2A7B6E0F41}")
//     virtual int Bar() = 0;
//   };
//   class TFoo : public TInterfacedObject, public IFoo { ... };
//   IPtr<IFoo> foo(new TFoo);       // count 1; freed with the last IPtr
//
// TInterfacedObject frees itself when its count drops to 0. TComponent implements IInterface
// without counting: releasing an interface of a component never frees it.
#include <atomic>
#include <cstdint>
#include <utility>

#include "platform/Object.h"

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
// Upper-case "{...}" text of a GUID.
String GUIDToString(const TGUID& guid);
// Parses the "{...}" text; EConvertError "'<text>' is not a valid GUID value" when malformed.
TGUID StringToGUID(StringView text);

class IInterface {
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

// Process-wide table of interface ids, filled by DARUZ_INTERFACE; the default QueryInterface
// of TInterfacedObject and TComponent answers any registered interface the object implements.
using TInterfaceCaster = void* (*)(IInterface* obj);
bool RegisterInterfaceId(const TGUID& iid, TInterfaceCaster caster);
// The pointer to the interface iid on obj, or nullptr (no reference is added).
void* FindInterface(IInterface* obj, const TGUID& iid);

template <class T>
void* InterfaceCaster(IInterface* obj) {
  return dynamic_cast<T*>(obj);
}

#define DARUZ_INTERFACE(Name, GuidText)                    \
  static constexpr TGUID IID = MakeGUID(GuidText);         \
  inline static const bool interfaceRegistered_ =          \
      RegisterInterfaceId(IID, &InterfaceCaster<Name>);

// An object counting its references; it deletes itself when the count drops to 0. The count
// starts at 0: hand a new object to an IPtr at once.
class TInterfacedObject : public TObject, public virtual IInterface {
 public:
  DARUZ_CLASS_NAME(TInterfacedObject)
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  int AddRef() override;
  int Release() override;
  int RefCount() const { return refCount_.load(); }

 private:
  std::atomic<int> refCount_{0};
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

// The interface T of an object (found by dynamic_cast), or an empty pointer.
template <class T, class U>
IPtr<T> Supports(U* instance) {
  return IPtr<T>(instance ? dynamic_cast<T*>(instance) : nullptr);
}
template <class T, class U>
IPtr<T> Supports(const IPtr<U>& instance) {
  return Supports<T>(instance.get());
}
template <class T, class U>
bool Supports(U* instance, IPtr<T>& out) {
  out = Supports<T>(instance);
  return static_cast<bool>(out);
}
template <class T, class U>
bool Supports(const IPtr<U>& instance, IPtr<T>& out) {
  out = Supports<T>(instance.get());
  return static_cast<bool>(out);
}
