/*
 * Checks how a collection numbers, reorders, moves, copies and frees its items, and what it
 * reports while doing so. Entry is an item with one value, and Entries makes such items and logs
 * each hook the base class calls. A change to an item goes through Changed to the collection's
 * Update, unless BeginUpdate holds it back until EndUpdate.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Collection.h"
#include "platform/Exceptions.h"

namespace {

class Entry : public TCollectionItem {
 public:
  DARUZ_CLASS_NAME(Entry)
  using TCollectionItem::TCollectionItem;
  String value;
  // Reports the change of this one item; writing value directly, as the copying test does, reports
  // nothing.
  void SetValue(String v) {
    value = std::move(v);
    Changed(false);
  }
  // Takes over the value of another Entry and leaves every other source to the base class.
  void Assign(TPersistent* source) override {
    if (auto* e = dynamic_cast<Entry*>(source)) {
      value = e->value;
      return;
    }
    TCollectionItem::Assign(source);
  }
};

// Records Update and Notify calls.
class Entries : public TCollection {
 public:
  Entries() : TCollection([](TCollection* c) { return new Entry(c); }) {}
  Entry* At(int i) const { return ItemAs<Entry>(i); }
  std::vector<std::string> log;

 protected:
  // A null item stands for a change to the collection as a whole.
  void Update(TCollectionItem* item) override { log.push_back(item ? "update item" : "update all"); }
  void Notify(TCollectionItem*, TCollectionNotification action) override {
    // Indexed by the notification's numeric value, so the order must match the enumeration.
    static const char* names[] = {"added", "extracting", "deleting"};
    log.push_back(names[action]);
  }
};

TEST(Collection, AddInsertDeleteKeepIdsAndOrder) {
  Entries c;
  auto* a = static_cast<Entry*>(c.Add());
  auto* b = static_cast<Entry*>(c.Add());
  auto* first = static_cast<Entry*>(c.Insert(0));
  ASSERT_EQ(c.Count(), 3);
  EXPECT_EQ(c.Items(0), first);
  EXPECT_EQ(a->Index(), 1);
  EXPECT_EQ(b->Index(), 2);
  EXPECT_EQ(a->ID(), 0);
  EXPECT_EQ(first->ID(), 2);
  // Position 1 holds a, with id 0, since the insertion at the front moved it up.
  c.Delete(1);
  EXPECT_EQ(c.FindItemID(0), nullptr);
  EXPECT_EQ(c.FindItemID(1), b);
  EXPECT_EQ(c.Add()->ID(), 3);  // ids are never reused
  EXPECT_THROW(c.Items(4), EListError);
  EXPECT_THROW(c.Delete(-1), EListError);
}

TEST(Collection, NotifiesAndDefersUpdatesWhileUpdating) {
  Entries c;
  c.Add();
  EXPECT_EQ(c.log, (std::vector<std::string>{"added", "update all"}));
  c.log.clear();
  c.At(0)->SetValue(u"x");
  EXPECT_EQ(c.log, (std::vector<std::string>{"update item"}));
  c.log.clear();
  c.BeginUpdate();
  c.Add();
  c.At(1)->SetValue(u"y");
  c.Delete(0);
  c.EndUpdate();
  // Notifications still come at once; the updates of all three changes shrink to a single one at
  // EndUpdate.
  EXPECT_EQ(c.log, (std::vector<std::string>{"added", "deleting", "extracting", "update all"}));
}

TEST(Collection, ItemsLeaveWhenDeletedOrMovedAndGoWithTheCollection) {
  Entries c, other;
  auto* e = c.Add();
  c.Add();
  delete e;  // deleting an item takes it out
  EXPECT_EQ(c.Count(), 1);
  auto* moved = c.Items(0);
  moved->SetCollection(&other);
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(other.Count(), 1);
  EXPECT_EQ(moved->Collection(), &other);
  EXPECT_EQ(moved->GetOwner(), &other);
  other.Add();
  other.Items(1)->SetIndex(0);
  EXPECT_EQ(other.Items(1), moved);
  other.Clear();
  EXPECT_EQ(other.Count(), 0);
}

TEST(Collection, AssignCopiesItemsThroughTheirAssign) {
  Entries source, target;
  static_cast<Entry*>(source.Add())->value = u"a";
  static_cast<Entry*>(source.Add())->value = u"b";
  // This item must be gone after Assign, which leaves 2 items and not 3.
  target.Add();
  target.Assign(&source);
  ASSERT_EQ(target.Count(), 2);
  EXPECT_EQ(target.At(0)->value, u"a");
  EXPECT_EQ(target.At(1)->value, u"b");
  TPersistent other;
  EXPECT_THROW(target.Assign(&other), EConvertError);
  // A plain collection makes plain items.
  TCollection plain;
  EXPECT_EQ(plain.Add()->ClassName(), u"TCollectionItem");
}

}  // namespace
