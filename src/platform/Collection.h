#pragma once
// TCollection / TCollectionItem: a list of items that the collection owns.
//
// An item joins a collection when it is constructed with it (or by SetCollection) and leaves it
// when deleted. The collection deletes its items on Delete, Clear and destruction.
#include <functional>
#include <vector>

#include "platform/Persistent.h"

class TCollection;

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TCollectionItem)
  // Joins collection (when not null) at the end.
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;

  TCollection* Collection() const { return collection_; }
  // Moves the item to another collection (nullptr: out of any; the caller then owns it).
  void SetCollection(TCollection* collection);
  // Unique within the collection, in order of joining; never reused.
  int ID() const { return id_; }
  // Position in the collection, -1 outside one.
  int Index() const;
  void SetIndex(int index);
  // The class name unless overridden.
  virtual String DisplayName() const { return ClassName(); }
  TPersistent* GetOwner() const override;

 protected:
  // Tells the collection (Update) that this item (or, with allItems, every item) changed.
  void Changed(bool allItems);

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

class TCollection : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TCollection)
  // Creates the item class of the collection; the item joins the collection it is given.
  using TItemFactory = std::function<TCollectionItem*(TCollection* collection)>;

  // Without a factory the collection makes plain TCollectionItem objects.
  explicit TCollection(TItemFactory itemClass = nullptr);
  ~TCollection() override;

  // A new item of the item class at the end / at index.
  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  // Deletes item index (EListError "List index out of bounds (%d)").
  void Delete(int index);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  TCollectionItem* Items(int index) const;
  template <class T>
  T* ItemAs(int index) const {
    return dynamic_cast<T*>(Items(index));
  }
  // The item with that ID, or nullptr.
  TCollectionItem* FindItemID(int id) const;

  // Update is deferred while updates are nested; EndUpdate of the outermost calls Update(nullptr).
  virtual void BeginUpdate();
  virtual void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Replaces the items with copies of a TCollection's items (each copied by Assign).
  void Assign(TPersistent* source) override;

 protected:
  // Called when item changed, or with nullptr when the collection changed as a whole
  // (item added, removed, moved, cleared); not while updating.
  virtual void Update(TCollectionItem* item);
  // Called as an item is added (cnAdded, from the item's base constructor), removed (cnExtracting)
  // or about to be deleted by the collection (cnDeleting).
  virtual void Notify(TCollectionItem* item, TCollectionNotification action);
  // Calls Update(nullptr) unless updating.
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);

  TItemFactory itemClass_;
  std::vector<TCollectionItem*> items_;
  int updateCount_ = 0;
  int nextId_ = 0;
};

// A collection with an owner (for naming and for the owner's Assign).
class TOwnedCollection : public TCollection {
 public:
  DARUZ_CLASS_NAME(TOwnedCollection)
  TOwnedCollection(TPersistent* owner, TItemFactory itemClass = nullptr)
      : TCollection(std::move(itemClass)), owner_(owner) {}
  TPersistent* GetOwner() const override { return owner_; }

 private:
  TPersistent* owner_;
};
