#pragma once
// The published-property registry: the properties that a class publishes, by name, each with
// its kind, its type's name and how to read and write it. Expressions reach properties through
// it by name, and so do readers and writers of stored property lists (form resources, report
// layouts).
//
// A registered class names its parent class; an object has the properties of every registered
// class it is an instance of (C++ inheritance decides), a class's own declaration hiding a
// property of the same name of an ancestor. Names compare without regard to case.
//
// Values cross the registry in their natural variant form: Integer and Char as Int32, an
// Enumeration as its ordinal (Int32), a Set as its bit mask (bit n is the member of ordinal n,
// Int32), Float as Double, String as String, Variant as is, Int64 as Int64. Enumeration and set
// members also have their identifiers as text (EnumName, SetToString and the reverse). Class
// properties hold objects (GetObject, SetObject); Method properties are listed with their type
// name only.
//
// Registration and lookup are safe across threads; objects are not.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Object.h"
#include "platform/Variant.h"

// "Property %s is read-only" and the like.
DARUZ_DECLARE_EXCEPTION(EPropertyError, Exception);
// "Invalid property element: %s": a text that names no member of the property's type.
DARUZ_DECLARE_EXCEPTION(EPropertyConvertError, Exception);

enum class TPropKind { Integer, Char, Enumeration, Float, String, Set, Class, Method, Variant, Int64 };

struct TPropInfo {
  String Name;
  TPropKind Kind = TPropKind::Integer;
  // "Integer", "Boolean", "TRpControlAlign", "TFont", "TNotifyEvent"...
  String TypeName;
  // Enumeration: the identifiers by ordinal; Set: the member identifiers by bit.
  std::vector<String> Names;
  std::function<Variant(const TObject&)> Get;
  std::function<void(TObject&, const Variant&)> Set;  // empty: read-only
  std::function<TObject*(const TObject&)> GetObject;  // Class kind
  std::function<void(TObject&, TObject*)> SetObject;  // Class kind; empty: read-only

  // The natural value; EPropertyError for a Method or Class property.
  Variant GetValue(const TObject& object) const;
  // EPropertyError for a read-only, Method or Class property; EPropertyConvertError for an
  // ordinal outside an enumeration (a Boolean value counts as ordinal 0 or 1); a failed
  // conversion of value raises the variant's error.
  void SetValue(TObject& object, const Variant& value) const;
  bool IsReadOnly() const { return Kind == TPropKind::Class ? !SetObject : !Set; }

  // Enumeration: the identifier of an ordinal ("" outside the type); the ordinal of an
  // identifier, -1 when none matches.
  String EnumName(int ordinal) const;
  int EnumValue(StringView name) const;
  // Set: the member identifiers joined by "," ("" for the empty set); the mask of such a text,
  // brackets and blanks allowed ("[a, b]"); EPropertyConvertError for an unknown member.
  String SetToString(int mask) const;
  int StringToSet(StringView text) const;
};

// The properties a class declares (inherited ones are declared by the ancestors).
struct TPublishedClassInfo {
  String ClassName;
  String ParentName;  // "" for a root
  std::function<bool(const TObject&)> IsInstance;
  std::vector<TPropInfo> Properties;
};

// Adds a class; false (and nothing changes) when a class of that name is registered already.
bool RegisterPublishedClass(TPublishedClassInfo info);
// The registered class of that name, or nullptr.
const TPublishedClassInfo* FindPublishedClass(StringView className);
// The object's property of that name, or nullptr.
const TPropInfo* GetPropInfo(const TObject& object, StringView name);
// Every property of the object: the root class's first, each class's in declaration order.
std::vector<const TPropInfo*> GetPropList(const TObject& object);

// Registers TComponent's Name and Tag (once per process).
void RegisterComponentProperties();

// Enumeration and set properties as text (EPropertyError for a property of another kind).
String GetEnumProp(const TObject& object, const TPropInfo& prop);
void SetEnumProp(TObject& object, const TPropInfo& prop, StringView name);
String GetSetProp(const TObject& object, const TPropInfo& prop);
void SetSetProp(TObject& object, const TPropInfo& prop, StringView text);

// Builds the entry of class C from getters and setters (member function pointers or callables
// taking the object first); a setter left out makes the property read-only.
//   TPublishedClass<TFont>(u"TFont", u"TPersistent").Integer(u"Size", &TFont::Size, &TFont::SetSize).Register();
template <class C>
class TPublishedClass {
 public:
  TPublishedClass(String className, String parentName) {
    info_.ClassName = std::move(className);
    info_.ParentName = std::move(parentName);
    info_.IsInstance = [](const TObject& o) { return dynamic_cast<const C*>(&o) != nullptr; };
  }

  template <class G, class S = std::nullptr_t>
  TPublishedClass& Integer(String name, G get, S set = nullptr) {
    return Scalar<int>(std::move(name), TPropKind::Integer, u"Integer", get, set, [](const Variant& v) { return v.ToInt32(); });
  }
  template <class G, class S = std::nullptr_t>
  TPublishedClass& Int64(String name, G get, S set = nullptr) {
    return Scalar<long long>(std::move(name), TPropKind::Int64, u"Int64", get, set,
                  [](const Variant& v) { return static_cast<long long>(v.ToInt64()); });
  }
  template <class G, class S = std::nullptr_t>
  TPublishedClass& Float(String name, G get, S set = nullptr) {
    return Scalar<double>(std::move(name), TPropKind::Float, u"Double", get, set, [](const Variant& v) { return v.ToDouble(); });
  }
  template <class G, class S = std::nullptr_t>
  TPublishedClass& Text(String name, G get, S set = nullptr) {
    return Scalar<String>(std::move(name), TPropKind::String, u"String", get, set, [](const Variant& v) { return v.ToString(); });
  }
  template <class G, class S = std::nullptr_t>
  TPublishedClass& Boolean(String name, G get, S set = nullptr) {
    TPropInfo& p = Add(std::move(name), TPropKind::Enumeration, u"Boolean", {u"False", u"True"});
    p.Get = [get](const TObject& o) { return Variant(static_cast<int>(static_cast<bool>(std::invoke(get, Cast(o))))); };
    if constexpr (!std::is_null_pointer_v<S>)
      p.Set = [set](TObject& o, const Variant& v) { std::invoke(set, Cast(o), v.ToInt32() != 0); };
    return *this;
  }
  // get returns an enumeration (or integer) whose ordinals index names.
  template <class G, class S = std::nullptr_t>
  TPublishedClass& Enumeration(String name, String typeName, std::vector<String> names, G get, S set = nullptr) {
    using E = std::decay_t<std::invoke_result_t<G, const C&>>;
    TPropInfo& p = Add(std::move(name), TPropKind::Enumeration, std::move(typeName), std::move(names));
    p.Get = [get](const TObject& o) { return Variant(static_cast<int>(std::invoke(get, Cast(o)))); };
    if constexpr (!std::is_null_pointer_v<S>)
      p.Set = [set](TObject& o, const Variant& v) { std::invoke(set, Cast(o), static_cast<E>(v.ToInt32())); };
    return *this;
  }
  // get returns the bit mask (bit n for the member of ordinal n).
  template <class G, class S = std::nullptr_t>
  TPublishedClass& Set(String name, String typeName, std::vector<String> names, G get, S set = nullptr) {
    using M = std::decay_t<std::invoke_result_t<G, const C&>>;
    TPropInfo& p = Add(std::move(name), TPropKind::Set, std::move(typeName), std::move(names));
    p.Get = [get](const TObject& o) { return Variant(static_cast<int>(std::invoke(get, Cast(o)))); };
    if constexpr (!std::is_null_pointer_v<S>)
      p.Set = [set](TObject& o, const Variant& v) { std::invoke(set, Cast(o), static_cast<M>(v.ToInt32())); };
    return *this;
  }
  // get returns a pointer to an object of class T; set takes one (another class raises
  // EInvalidCast).
  template <class G, class S = std::nullptr_t>
  TPublishedClass& Object(String name, String typeName, G get, S set = nullptr) {
    using P = std::invoke_result_t<G, const C&>;
    using T = std::remove_cv_t<std::remove_pointer_t<P>>;
    TPropInfo& p = Add(std::move(name), TPropKind::Class, std::move(typeName), {});
    p.GetObject = [get](const TObject& o) -> TObject* { return const_cast<T*>(std::invoke(get, Cast(o))); };
    if constexpr (!std::is_null_pointer_v<S>)
      p.SetObject = [set](TObject& o, TObject* value) {
        T* typed = dynamic_cast<T*>(value);
        if (value && !typed) throw EInvalidCast(u"Invalid class typecast");
        std::invoke(set, Cast(o), typed);
      };
    return *this;
  }
  TPublishedClass& Method(String name, String typeName) {
    Add(std::move(name), TPropKind::Method, std::move(typeName), {});
    return *this;
  }

  // Into the process's registry (see RegisterPublishedClass).
  bool Register() { return RegisterPublishedClass(std::move(info_)); }

 private:
  static const C& Cast(const TObject& o) { return dynamic_cast<const C&>(o); }
  static C& Cast(TObject& o) { return dynamic_cast<C&>(o); }

  TPropInfo& Add(String name, TPropKind kind, String typeName, std::vector<String> names) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = kind;
    p.TypeName = std::move(typeName);
    p.Names = std::move(names);
    info_.Properties.push_back(std::move(p));
    return info_.Properties.back();
  }
  // V: the C++ type the value takes inside the variant.
  template <class V, class G, class S, class Convert>
  TPublishedClass& Scalar(String name, TPropKind kind, String typeName, G get, S set, Convert convert) {
    TPropInfo& p = Add(std::move(name), kind, std::move(typeName), {});
    p.Get = [get](const TObject& o) { return Variant(static_cast<V>(std::invoke(get, Cast(o)))); };
    if constexpr (!std::is_null_pointer_v<S>)
      p.Set = [set, convert](TObject& o, const Variant& v) { std::invoke(set, Cast(o), convert(v)); };
    return *this;
  }

  TPublishedClassInfo info_;
};
