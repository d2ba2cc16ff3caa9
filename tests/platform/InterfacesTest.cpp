/*
 * Checks reference counting and the lookup of interfaces by id. Objects derived from
 * TInterfacedObject keep one count for all their interfaces and delete themselves when it reaches
 * zero, while a TComponent answers the same queries but stays with its owner. IPtr holds the
 * references, and Supports and QueryInterface move from one interface to another. The last tests
 * cover two interfaces under one id and the text form of ids.
 */
#include <gtest/gtest.h>

#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/Interfaces.h"

namespace {

// Virtual inheritance gives an object with several such interfaces a single IInterface base among
// them.
class IShape : public virtual IInterface {
 public:
  DARUZ_INTERFACE(IShape, "{3B0E8F3C-1D2A-4C5B-9E6F-7A8B9C0D1E2F}")
  virtual int Sides() = 0;
};

class INamed : public virtual IInterface {
 public:
  DARUZ_INTERFACE(INamed, "{A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF}")
  virtual String Label() = 0;
};

class IUnused : public virtual IInterface {
 public:
  DARUZ_INTERFACE(IUnused, "{00000000-0000-0000-0000-000000000001}")
};

class Square : public TInterfacedObject, public IShape, public INamed {
 public:
  // The counter lives in the test, so it can still be read after the object has deleted itself.
  explicit Square(int& alive) : alive_(alive) { ++alive_; }
  ~Square() override { --alive_; }
  int Sides() override { return 4; }
  String Label() override { return u"square"; }

 private:
  int& alive_;
};

TEST(InterfacedObject, FreesItselfWithTheLastReference) {
  int alive = 0;
  {
    IPtr<IShape> shape(new Square(alive));
    EXPECT_EQ(alive, 1);
    IPtr<INamed> named = Supports<INamed>(shape);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->Label(), u"square");
    EXPECT_EQ(dynamic_cast<Square*>(shape.get())->RefCount(), 2);  // one count for all interfaces
    // named still holds a reference, so dropping the first pointer must not free the object.
    shape = nullptr;
    EXPECT_EQ(alive, 1);
    // Moving hands over the reference and leaves the source empty, so the object survives on the
    // same count.
    IPtr<INamed> moved = std::move(named);
    EXPECT_FALSE(named);
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

TEST(InterfacedObject, QueryInterfaceFindsEveryImplementedInterfaceById) {
  int alive = 0;
  IPtr<IShape> shape(new Square(alive));
  void* p = nullptr;
  ASSERT_EQ(shape->QueryInterface(INamed::IID, &p), S_OK);
  // Attach takes over that reference. The plain constructor would add another, leaving a count of
  // 3 and an object that is never freed.
  IPtr<INamed> named = IPtr<INamed>::Attach(static_cast<INamed*>(p));  // the query added a reference
  EXPECT_EQ(named->Label(), u"square");
  EXPECT_EQ(dynamic_cast<Square*>(shape.get())->RefCount(), 2);
  EXPECT_EQ(shape->QueryInterface(IUnused::IID, &p), E_NOINTERFACE);
  // p still held the earlier pointer, so a failed query has to clear it.
  EXPECT_EQ(p, nullptr);
  EXPECT_FALSE(Supports<IUnused>(shape));
  IPtr<IShape> back;
  EXPECT_TRUE(Supports(named, back));
  EXPECT_EQ(back->Sides(), 4);
}

class NamedComponent : public TComponent, public INamed {
 public:
  using TComponent::TComponent;
  String Label() override { return u"component"; }
};

TEST(InterfacedObject, ComponentAnswersItsInterfacesWithoutCounting) {
  TComponent owner(nullptr);
  auto* c = new NamedComponent(&owner);
  {
    void* p = nullptr;
    ASSERT_EQ(c->QueryInterface(INamed::IID, &p), S_OK);
    // The constructor adds a reference and the end of the block releases it. For a component
    // neither decides its lifetime, so the owner still has it afterwards.
    IPtr<INamed> named(static_cast<INamed*>(p));
    EXPECT_EQ(named->Label(), u"component");
  }
  EXPECT_EQ(owner.ComponentCount(), 1);  // still alive and owned
}

// Two different interfaces registered under one id, as some published ids are.
class ISharedIdA : public virtual IInterface {
 public:
  DARUZ_INTERFACE(ISharedIdA, "{4D348269-AEF2-4D9D-B219-00000000000A}")
  virtual int A() = 0;
};
class ISharedIdB : public virtual IInterface {
 public:
  static constexpr TGUID IID = ISharedIdA::IID;
  // Initialising this constant registers the caster, so the id can be found without any call from
  // a test. It adds a second caster under the id of ISharedIdA.
  inline static const bool interfaceRegistered_ = RegisterInterfaceId(IID, &InterfaceCaster<ISharedIdB>);
  virtual int B() = 0;
};
class HasA : public TInterfacedObject, public ISharedIdA {
 public:
  int A() override { return 1; }
};
class HasB : public TInterfacedObject, public ISharedIdB {
 public:
  int B() override { return 2; }
};

// The lookup cannot stop at the first caster registered for the id: whichever comes first fails
// for one of the two objects, and the other must then be tried.
TEST(InterfacedObject, AnIdSharedByTwoInterfacesFindsTheOneTheObjectImplements) {
  IPtr<IInterface> a(static_cast<ISharedIdA*>(new HasA));
  IPtr<IInterface> b(static_cast<ISharedIdB*>(new HasB));
  void* p = nullptr;
  ASSERT_EQ(a->QueryInterface(ISharedIdA::IID, &p), S_OK);
  EXPECT_EQ(IPtr<ISharedIdA>::Attach(static_cast<ISharedIdA*>(p))->A(), 1);
  ASSERT_EQ(b->QueryInterface(ISharedIdB::IID, &p), S_OK);
  EXPECT_EQ(IPtr<ISharedIdB>::Attach(static_cast<ISharedIdB*>(p))->B(), 2);
}

TEST(GUID, TextRoundTripAndErrors) {
  constexpr TGUID g = MakeGUID("{3B0E8F3C-1D2A-4C5B-9E6F-7A8B9C0D1E2F}");
  EXPECT_EQ(GUIDToString(g), u"{3B0E8F3C-1D2A-4C5B-9E6F-7A8B9C0D1E2F}");
  EXPECT_EQ(StringToGUID(u"{3b0e8f3c-1d2a-4c5b-9e6f-7a8b9c0d1e2f}"), g);
  EXPECT_EQ(g, IShape::IID);
  // In turn: empty, without braces, with a letter that is no hex digit, and with "+" in place of a
  // dash. Lower case, by contrast, is accepted above.
  for (StringView bad : {u"", u"3B0E8F3C-1D2A-4C5B-9E6F-7A8B9C0D1E2F", u"{3B0E8F3C-1D2A-4C5B-9E6F-7A8B9C0D1E2G}",
                         u"{3B0E8F3C+1D2A-4C5B-9E6F-7A8B9C0D1E2F}"}) {
    SCOPED_TRACE(StringToUtf8(bad));
    EXPECT_THROW(StringToGUID(bad), EConvertError);
  }
}

}  // namespace
