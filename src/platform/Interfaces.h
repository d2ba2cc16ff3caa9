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

#include "daruz/Interfaces.h"
#include "platform/Object.h"

// The interface id, the base interface and the intrusive pointer are the public ones, shared
// with the host.
using daruz::E_NOINTERFACE;
using daruz::HRESULT;
using daruz::IInterface;
using daruz::IPtr;
using daruz::MakeGUID;
using daruz::S_OK;
using daruz::TGUID;

// Upper-case "{...}" text of a GUID.
String GUIDToString(const TGUID& guid);
// Parses the "{...}" text; EConvertError "'<text>' is not a valid GUID value" when malformed.
TGUID StringToGUID(StringView text);

// Process-wide table of interface ids, filled by DARUZ_INTERFACE (or by RegisterInterfaceId
// for interfaces declared without it); the default QueryInterface of TInterfacedObject and TComponent answers
// any registered interface the object implements. One id may be registered for several
// interfaces: the first of them that the object implements answers.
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
