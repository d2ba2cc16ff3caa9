/*
 * Drives published properties through two probe component classes, looking them up by name and
 * then reading and writing them through the descriptor found. Registration happens once per
 * process and is shared by the tests, while each test builds its own probes on the stack, so
 * values never carry over. The lookups cover case, inheritance and a child that hides its parent's
 * property. The later tests cover conversion between values and text, and the errors raised for
 * bad names, wrong kinds and read-only access.
 */
#include "platform/PropertyRegistry.h"

#include <gtest/gtest.h>

#include <mutex>

#include "platform/Component.h"
#include "platform/Strings.h"

namespace {

// The registration lists the names in this same order, because a name's position is its ordinal:
// psRound is 0, psSquare 1, psStar 2. Reordering one list without the other would make text and
// value disagree.
enum TProbeShape { psRound, psSquare, psStar };

class TProbe : public TComponent {
 public:
  DARUZ_CLASS_NAME(TProbe)
  using TComponent::TComponent;
  int Count() const { return count_; }
  void SetCount(int v) { count_ = v; }
  TProbeShape Shape() const { return shape_; }
  void SetShape(TProbeShape v) { shape_ = v; }
  unsigned Sides() const { return sides_; }
  void SetSides(unsigned v) { sides_ = v; }
  double Ratio() const { return ratio_; }
  const String& Label() const { return label_; }
  void SetLabel(const String& v) { label_ = v; }
  TProbe* Partner() const { return partner_; }
  void SetPartner(TProbe* v) { partner_ = v; }

 private:
  int count_ = 0;
  TProbeShape shape_ = psRound;
  // A bit mask with one bit per registered element name, lowest bit first: sdLeft is 1, sdTop is
  // 2, sdRight is 4.
  unsigned sides_ = 0;
  // There is a getter but no setter, which is what makes the published Ratio read-only.
  double ratio_ = 0.25;
  String label_;
  TProbe* partner_ = nullptr;
};

// Publishes Count again, read-only.
class TProbeChild : public TProbe {
 public:
  DARUZ_CLASS_NAME(TProbeChild)
  using TProbe::TProbe;
};

// The component properties go in first, then the parent probe, then its child, so each class names
// a parent that is already registered. The once flag matters because a second registration under a
// taken name is refused.
void RegisterProbes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterComponentProperties();
    TPublishedClass<TProbe>(u"TProbe", u"TComponent")
        .Integer(u"Count", &TProbe::Count, &TProbe::SetCount)
        .Enumeration(u"Shape", u"TProbeShape", {u"psRound", u"psSquare", u"psStar"}, &TProbe::Shape, &TProbe::SetShape)
        .Set(u"Sides", u"TProbeSides", {u"sdLeft", u"sdTop", u"sdRight"}, &TProbe::Sides, &TProbe::SetSides)
        .Float(u"Ratio", &TProbe::Ratio)
        .Text(u"Label", &TProbe::Label, &TProbe::SetLabel)
        .Object(u"Partner", u"TProbe", &TProbe::Partner, &TProbe::SetPartner)
        .Method(u"OnChange", u"TNotifyEvent")
        .Register();
    // Passing only a getter publishes Count as read-only here, although the inherited setter still
    // exists in C++.
    TPublishedClass<TProbeChild>(u"TProbeChild", u"TProbe").Integer(u"Count", &TProbeChild::Count).Register();
  });
}

class PropertyRegistryTest : public ::testing::Test {
 protected:
  // Runs before each test, so any test can run alone or in any order; calls after the first do
  // nothing.
  void SetUp() override { RegisterProbes(); }
};

TEST_F(PropertyRegistryTest, Lookup_ByNameAnyCase_WithInheritedAndHidden) {
  TProbe probe(nullptr);
  TProbeChild child(nullptr);
  const TPropInfo* count = GetPropInfo(probe, u"COUNT");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->Kind, TPropKind::Integer);
  EXPECT_FALSE(count->IsReadOnly());
  ASSERT_NE(GetPropInfo(probe, u"name"), nullptr);  // from TComponent
  EXPECT_EQ(GetPropInfo(probe, u"Missing"), nullptr);
  // The child's own declaration hides the parent's (read-only there).
  EXPECT_TRUE(GetPropInfo(child, u"Count")->IsReadOnly());
  EXPECT_FALSE(GetPropInfo(probe, u"Count")->IsReadOnly());
  // Root class first, each class in declaration order; a hidden property keeps its place.
  std::vector<String> names;
  for (const TPropInfo* p : GetPropList(child)) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<String>{u"Name", u"Tag", u"Count", u"Shape", u"Sides", u"Ratio", u"Label", u"Partner",
                                        u"OnChange"}));
  // A plain component has only TComponent's.
  TComponent plain(nullptr);
  EXPECT_EQ(GetPropList(plain).size(), 2u);
  // The name differs from TProbe only in case, so it counts as taken and the call returns false
  // instead of raising.
  EXPECT_FALSE(RegisterPublishedClass(TPublishedClassInfo{u"tprobe", u"", nullptr, {}}));
  ASSERT_NE(FindPublishedClass(u"TPROBECHILD"), nullptr);
}

TEST_F(PropertyRegistryTest, Values_GetAndSetInNaturalForm) {
  TProbe probe(nullptr);
  // Values convert to the property's own type on the way in: the text "12" is stored as the
  // integer 12, and below the number 7 becomes the label "7".
  GetPropInfo(probe, u"Count")->SetValue(probe, Variant(u"12"));
  EXPECT_EQ(probe.Count(), 12);
  EXPECT_TRUE(GetPropInfo(probe, u"Count")->GetValue(probe) == Variant(12));
  GetPropInfo(probe, u"Label")->SetValue(probe, Variant(7));
  EXPECT_EQ(probe.Label(), u"7");
  EXPECT_TRUE(GetPropInfo(probe, u"Ratio")->GetValue(probe) == Variant(0.25));
  GetPropInfo(probe, u"Name")->SetValue(probe, Variant(u"probe1"));
  EXPECT_EQ(probe.Name(), u"probe1");
}

TEST_F(PropertyRegistryTest, EnumerationsAndSets_AsText) {
  TProbe probe(nullptr);
  const TPropInfo& shape = *GetPropInfo(probe, u"Shape");
  const TPropInfo& sides = *GetPropInfo(probe, u"Sides");
  SetEnumProp(probe, shape, u"psstar");
  EXPECT_EQ(probe.Shape(), psStar);
  EXPECT_EQ(GetEnumProp(probe, shape), u"psStar");
  SetSetProp(probe, sides, u"[sdLeft, sdRight]");
  // sdLeft is bit 0 and sdRight is bit 2, so 1 + 4 = 5. Brackets and blanks are accepted on input
  // but not written back.
  EXPECT_EQ(probe.Sides(), 5u);
  EXPECT_EQ(GetSetProp(probe, sides), u"sdLeft,sdRight");
  SetSetProp(probe, sides, u"");
  EXPECT_EQ(probe.Sides(), 0u);
  EXPECT_EQ(GetSetProp(probe, sides), u"");
  try {
    SetEnumProp(probe, shape, u"psOval");
    FAIL() << "no error";
  } catch (const EPropertyConvertError& e) {
    EXPECT_EQ(e.Message(), u"Invalid property element: psOval");
  }
  EXPECT_THROW(SetSetProp(probe, sides, u"sdLeft,sdBottom"), EPropertyConvertError);
  // The ordinals run from 0 to 2, so 3 is the first value outside the enumeration.
  EXPECT_THROW(shape.SetValue(probe, Variant(3)), EPropertyConvertError);
  EXPECT_THROW(GetEnumProp(probe, sides), EPropertyError);
  // The rejected name and the rejected ordinal both left the earlier value in place.
  EXPECT_EQ(probe.Shape(), psStar);
}

TEST_F(PropertyRegistryTest, ReadOnlyMethodAndObjectProperties) {
  TProbe probe(nullptr), other(nullptr);
  TComponent stranger(nullptr);
  try {
    GetPropInfo(probe, u"Ratio")->SetValue(probe, Variant(1.0));
    FAIL() << "no error";
  } catch (const EPropertyError& e) {
    EXPECT_EQ(e.Message(), u"Property Ratio is read-only");
  }
  const TPropInfo& method = *GetPropInfo(probe, u"OnChange");
  EXPECT_EQ(method.Kind, TPropKind::Method);
  EXPECT_EQ(method.TypeName, u"TNotifyEvent");
  // OnChange was registered with a name and a type only, so it can be listed and described but has
  // no value to read.
  EXPECT_THROW(method.GetValue(probe), EPropertyError);
  const TPropInfo& partner = *GetPropInfo(probe, u"Partner");
  partner.SetObject(probe, &other);
  EXPECT_EQ(partner.GetObject(probe), &other);
  // The property is declared to hold a TProbe, and a plain TComponent is not one. The cast fails
  // before the setter runs, so the partner stays as it was; null is accepted further down.
  EXPECT_THROW(partner.SetObject(probe, &stranger), EInvalidCast);
  EXPECT_EQ(probe.Partner(), &other);
  partner.SetObject(probe, nullptr);
  EXPECT_EQ(probe.Partner(), nullptr);
}

}  // namespace
