#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

// Records its destruction and what it is told in a shared log.
class Probe : public TComponent {
 public:
  DARUZ_CLASS_NAME(Probe)
  Probe(TComponent* owner, String tag, std::vector<String>& log) : TComponent(owner), tag_(std::move(tag)), log_(log) {}
  ~Probe() override {
    log_.push_back(u"free " + tag_);
    delete freeFirst;
  }

  // A component this probe frees from its destructor (as a control frees a part of its own).
  TComponent* freeFirst = nullptr;

  // The component this probe watches (cleared when it goes away).
  TComponent* watched = nullptr;
  void Watch(TComponent* c) {
    watched = c;
    c->FreeNotification(this);
  }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    auto* probe = dynamic_cast<Probe*>(component);
    String what = probe ? probe->tag_ : component->Name();
    log_.push_back(tag_ + (operation == opInsert ? u" +" : u" -") + what);
    if (operation == opRemove && component == watched) watched = nullptr;
  }

 private:
  String tag_;
  std::vector<String>& log_;
};

using Log = std::vector<String>;

bool Contains(const Log& log, StringView entry) { return std::find(log.begin(), log.end(), entry) != log.end(); }

TEST(ComponentOwnership, OwnerDeletesOwnedComponentsLastCreatedFirst) {
  Log log;
  auto* owner = new Probe(nullptr, u"owner", log);
  auto* a = new Probe(owner, u"a", log);
  new Probe(owner, u"b", log);
  new Probe(a, u"a1", log);
  ASSERT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->Components(0), a);
  EXPECT_EQ(a->Owner(), owner);
  EXPECT_EQ(a->ComponentIndex(), 0);
  log.clear();
  delete owner;
  Log frees;
  for (const String& e : log)
    if (StartsStr(u"free ", e)) frees.push_back(e);
  // A component's own destructor runs before those of the components it owns.
  EXPECT_EQ(frees, (Log{u"free owner", u"free b", u"free a", u"free a1"}));
}

TEST(ComponentOwnership, DeletingAnOwnedComponentTakesItOutOfItsOwner) {
  Log log;
  Probe owner(nullptr, u"owner", log);
  auto* a = new Probe(&owner, u"a", log);
  auto* b = new Probe(&owner, u"b", log);
  log.clear();
  delete a;
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), b);
  // The owner and the remaining sibling hear of it; the owner won't free it again.
  EXPECT_TRUE(Contains(log, u"owner -a"));
  EXPECT_TRUE(Contains(log, u"b -a"));
  try {
    owner.Components(1);
    FAIL() << "no exception";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (1)");
  }
}

// Once the owner's destruction has begun, a component it frees is forgotten by the owner and by
// the components linked to it; the owner's other components are not told (they go too), while a
// watcher outside the tree passes the news on as always.
TEST(ComponentOwnership, AnOwnerBeingDestroyedTellsOnlyItselfAndTheLinkedComponents) {
  Log log;
  auto* owner = new Probe(nullptr, u"owner", log);
  auto* part = new Probe(owner, u"part", log);
  new Probe(owner, u"sibling", log);
  auto* watcher = new Probe(owner, u"watcher", log);
  watcher->Watch(part);
  Probe outside(nullptr, u"outside", log);
  new Probe(&outside, u"outside's", log);
  outside.Watch(part);
  owner->freeFirst = part;
  delete owner;
  EXPECT_TRUE(Contains(log, u"owner -part"));
  EXPECT_TRUE(Contains(log, u"watcher -part"));
  EXPECT_TRUE(Contains(log, u"outside -part"));
  EXPECT_TRUE(Contains(log, u"outside's -part"));
  EXPECT_FALSE(Contains(log, u"sibling -part"));
  EXPECT_FALSE(Contains(log, u"sibling -watcher"));
  EXPECT_EQ(outside.watched, nullptr);
}

// A component that deletes a sibling from its own destructor.
class SiblingKiller : public TComponent {
 public:
  SiblingKiller(TComponent* owner, TComponent* victim) : TComponent(owner), victim_(victim) {}
  ~SiblingKiller() override { delete victim_; }

 private:
  TComponent* victim_;
};

TEST(ComponentOwnership, ASiblingDeletedDuringTeardownIsFreedOnce) {
  Log log;
  auto* owner = new TComponent(nullptr);
  auto* victim = new Probe(owner, u"victim", log);
  new SiblingKiller(owner, victim);
  delete owner;
  EXPECT_EQ(std::count(log.begin(), log.end(), u"free victim"), 1);
}

TEST(ComponentOwnership, InsertAndRemoveMoveWithoutFreeing) {
  Log log;
  Probe first(nullptr, u"first", log);
  Probe second(nullptr, u"second", log);
  auto* c = new Probe(&first, u"c", log);
  c->SetName(u"Child");
  log.clear();
  second.InsertComponent(c);
  EXPECT_EQ(c->Owner(), &second);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_TRUE(Contains(log, u"first -c"));
  EXPECT_TRUE(Contains(log, u"second +c"));
  EXPECT_EQ(second.FindComponent(u"CHILD"), c);
  second.RemoveComponent(c);
  EXPECT_EQ(c->Owner(), nullptr);
  EXPECT_TRUE(Contains(log, u"c -c"));  // told while still owned
  EXPECT_EQ(std::count(log.begin(), log.end(), u"free c"), 0);
  delete c;
}

// Each component's index is its place in the owner's list after every kind of change to it.
TEST(ComponentOwnership, IndexFollowsRemovalsAndMoves) {
  Log log;
  Probe owner(nullptr, u"owner", log);
  Probe other(nullptr, u"other", log);
  std::vector<Probe*> made;
  for (int i = 0; i < 6; ++i) made.push_back(new Probe(&owner, u"p", log));
  auto expectIndexes = [](const TComponent& o) {
    for (int i = 0; i < o.ComponentCount(); ++i) EXPECT_EQ(o.Components(i)->ComponentIndex(), i);
  };
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"middle deleted", [&] { delete made[2]; }},
      {"first moved away", [&] { other.InsertComponent(made[0]); }},
      {"moved back to the end", [&] { owner.InsertComponent(made[0]); }},
      {"last removed", [&] { owner.RemoveComponent(made[5]); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    step();
    expectIndexes(owner);
    expectIndexes(other);
  }
  EXPECT_EQ(made[0]->ComponentIndex(), owner.ComponentCount() - 1);
  EXPECT_EQ(made[5]->ComponentIndex(), -1);
  delete made[5];
}

TEST(ComponentNames, AreIdentifiersUniqueWithinTheOwnerIgnoringCase) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName(u"btnOk");
  EXPECT_EQ(owner.FindComponent(u"BTNOK"), a);
  EXPECT_EQ(owner.FindComponent(u""), nullptr);
  try {
    b->SetName(u"BtnOK");
    FAIL() << "no exception";
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), u"A component named BtnOK already exists");
  }
  EXPECT_EQ(b->Name(), u"");
  a->SetName(u"BTNOK");  // its own name in another case
  EXPECT_EQ(a->Name(), u"BTNOK");

  for (StringView bad : {u"1abc", u"a b", u"a-b", u"ção", u"a.b"}) {
    SCOPED_TRACE(StringToUtf8(bad));
    EXPECT_THROW(b->SetName(String(bad)), EComponentError);
  }
  try {
    b->SetName(u"9");
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), u"'9' is not a valid component name");
  }
  b->SetName(u"_x9");
  EXPECT_EQ(b->Name(), u"_x9");
  b->SetName(u"");  // empty names may repeat
  TComponent c(&owner);
  EXPECT_EQ(c.Name(), u"");

  // Taking in a component whose name is already used is refused.
  TComponent other(nullptr);
  auto* twin = new TComponent(&other);
  twin->SetName(u"btnok");
  EXPECT_THROW(owner.InsertComponent(twin), EComponentError);
  EXPECT_EQ(twin->Owner(), &other);
}

TEST(ComponentFreeNotification, WatcherIsToldWhenTheWatchedGoes) {
  Log log;
  auto* target = new Probe(nullptr, u"target", log);
  auto* watcher = new Probe(nullptr, u"watcher", log);
  watcher->Watch(target);
  EXPECT_TRUE(target->HasState(csFreeNotification) || watcher->HasState(csFreeNotification));
  delete target;
  EXPECT_EQ(watcher->watched, nullptr);
  EXPECT_TRUE(Contains(log, u"watcher -target"));
  delete watcher;
}

TEST(ComponentFreeNotification, WatcherDestroyedFirstIsNeverCalled) {
  Log log;
  auto* target = new Probe(nullptr, u"target", log);
  auto* watcher = new Probe(nullptr, u"watcher", log);
  watcher->Watch(target);
  delete watcher;
  // The link works both ways: the target hears the watcher went.
  EXPECT_TRUE(Contains(log, u"target -watcher"));
  log.clear();
  delete target;  // must not call the freed watcher
  EXPECT_EQ(log, (Log{u"free target"}));
}

TEST(ComponentFreeNotification, RemovedLinkIsNotCalled) {
  Log log;
  Probe watcher(nullptr, u"watcher", log);
  auto* target = new Probe(nullptr, u"target", log);
  target->FreeNotification(&watcher);
  target->FreeNotification(&watcher);  // linking twice is one link
  target->RemoveFreeNotification(&watcher);
  log.clear();
  delete target;
  EXPECT_EQ(log, (Log{u"free target"}));
}

TEST(ComponentFreeNotification, OwnedWatcherOfAnOwnedComponentSurvivesOwnerTeardown) {
  // Both owned, watcher created first so the target goes first.
  Log log;
  auto* owner = new TComponent(nullptr);
  auto* watcher = new Probe(owner, u"watcher", log);
  auto* target = new Probe(owner, u"target", log);
  watcher->Watch(target);
  delete owner;
  EXPECT_EQ(std::count(log.begin(), log.end(), u"free target"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), u"free watcher"), 1);
}

TEST(ComponentState, LoadingAndDestroyingFlags) {
  TComponent c(nullptr);
  c.Loading();
  EXPECT_TRUE(c.HasState(csLoading));
  c.Loaded();
  EXPECT_FALSE(c.HasState(csLoading));

  auto* owner = new TComponent(nullptr);
  auto* child = new TComponent(owner);
  owner->Destroying();
  EXPECT_TRUE(child->HasState(csDestroying));
  delete owner;
}

TEST(ComponentInterface, ReleasingNeverFreesAComponent) {
  Log log;
  auto* c = new Probe(nullptr, u"c", log);
  {
    IPtr<IInterface> i(c);
    IPtr<IInterface> j = i;
    EXPECT_EQ(c->AddRef(), -1);
    EXPECT_EQ(c->Release(), -1);
  }
  EXPECT_TRUE(log.empty());
  void* found = nullptr;
  EXPECT_EQ(c->QueryInterface(IInterface::IID, &found), S_OK);
  EXPECT_EQ(found, static_cast<IInterface*>(c));
  EXPECT_EQ(c->ClassName(), u"Probe");
  delete c;
}

}  // namespace
