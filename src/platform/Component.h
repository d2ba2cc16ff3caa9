#pragma once
// TComponent: named objects in an ownership tree, with free notification.
//
// Components are heap objects: `new TFoo(owner)`. The owner deletes the components it owns, the
// last created first. Deleting a component (directly or through its owner) first removes it from
// its owner and tells every component concerned (Notification with opRemove) while the component
// is still whole (its class and overrides intact), so no one keeps or frees a dangling pointer
// to it; then its destructors run, its own owned components going last. Never hold an owned
// component in a unique_ptr as well. Put TComponent (or its descendant) first among the bases.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/Interfaces.h"
#include "platform/Persistent.h"

enum TOperation { opInsert, opRemove };

// Component state flags (a set of bits).
enum TComponentStateFlag : unsigned {
  csLoading = 1u << 0,
  csReading = 1u << 1,
  csWriting = 1u << 2,
  csDestroying = 1u << 3,
  csDesigning = 1u << 4,
  csFreeNotification = 1u << 5,
  csUpdating = 1u << 6,
};
using TComponentState = unsigned;

class TComponent : public TPersistent, public virtual IInterface {
 public:
  DARUZ_CLASS_NAME(TComponent)
  // Joins owner's components (when owner is not null), with Notification(this, opInsert).
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  // `delete` runs the removal and notifications before any destructor (see above).
  static void operator delete(TComponent* component, std::destroying_delete_t);
  // Allocation pair for the destroying delete (also frees a component whose constructor threw).
  static void* operator new(std::size_t size);
  static void operator delete(void* block);

  TComponent* Owner() const { return owner_; }
  TPersistent* GetOwner() const override { return owner_; }

  const String& Name() const { return name_; }
  // An empty name or an identifier (letter or '_', then letters, digits, '_'); else
  // EComponentError "'%s' is not a valid component name". A name used by another component of
  // the same owner (ignoring case) raises EComponentError "A component named %s already exists".
  virtual void SetName(const String& newName);

  std::intptr_t Tag() const { return tag_; }
  void SetTag(std::intptr_t tag) { tag_ = tag; }

  // Owned components in creation (insertion) order.
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // Index checked: EListError "List index out of bounds (%d)".
  TComponent* Components(int index) const;
  // Position in the owner's list, -1 without owner.
  int ComponentIndex() const;
  // The owned component named name (ignoring case), or nullptr.
  TComponent* FindComponent(StringView name) const;
  // Takes ownership of component (removing it from its previous owner); its name must be free.
  void InsertComponent(TComponent* component);
  // Gives up ownership without deleting (Notification(component, opRemove) first).
  void RemoveComponent(TComponent* component);
  // Deletes every owned component, the last created first.
  void DestroyComponents();

  // Asks that component be told (Notification(this, opRemove)) when this one is destroyed, and
  // the other way round. Either side's destruction ends the link.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  TComponentState ComponentState() const { return state_; }
  bool HasState(TComponentStateFlag flag) const { return (state_ & flag) != 0; }
  // Marks the component as loading (csLoading) until Loaded().
  void Loading() { state_ |= csLoading; }
  // Called after the component's properties have been loaded; clears csLoading. Overrides
  // call the inherited one.
  virtual void Loaded();
  // Marks the component and its owned components as being destroyed.
  void Destroying();

  // IInterface without counting: the component's life is ruled by its owner (or its creator).
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  int AddRef() override { return -1; }
  int Release() override { return -1; }

 protected:
  // Told when component joins (opInsert) or leaves (opRemove, also on destruction) this
  // component's owned list, or when a component linked by FreeNotification is destroyed.
  // The inherited one passes the news on to every owned component, unless this component is
  // being destroyed (csDestroying): overrides call it. So while an owner goes, a component of
  // its tree hears only of its own owned components and of those it is linked to by
  // FreeNotification; its destructor must use no other component of the tree.
  virtual void Notification(TComponent* component, TOperation operation);
  // Checks a rename of component (owned by this) from curName to newName.
  virtual void ValidateRename(TComponent* component, StringView curName, StringView newName) const;
  // Sets the name without checks.
  void ChangeName(const String& newName) { name_ = newName; }

 private:
  // Destroying state, free-notification partners told and unlinked, out of the owner.
  void PrepareDestruction();
  void InsertInto(TComponent* component);
  void RemoveFrom(TComponent* component);

  TComponent* owner_ = nullptr;
  // Position in the owner's components_, kept by InsertInto and RemoveFrom.
  std::size_t ownerIndex_ = 0;
  String name_;
  std::intptr_t tag_ = 0;
  TComponentState state_ = 0;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
};
