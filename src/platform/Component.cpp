#include "platform/Component.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

bool IsIdentStart(Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }

bool IsValidIdent(StringView ident) {
  if (ident.empty() || !IsIdentStart(ident[0])) return false;
  return std::all_of(ident.begin() + 1, ident.end(),
                     [](Char c) { return IsIdentStart(c) || (c >= u'0' && c <= u'9'); });
}

void EraseOne(std::vector<TComponent*>& list, TComponent* component) {
  auto it = std::find(list.begin(), list.end(), component);
  if (it != list.end()) list.erase(it);
}

}  // namespace

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Already done by delete; needed for a component that is not a heap object.
  PrepareDestruction();
  DestroyComponents();
}

void TComponent::operator delete(TComponent* component, std::destroying_delete_t) {
  component->PrepareDestruction();
  void* block = dynamic_cast<void*>(component);
  component->~TComponent();
  ::operator delete(block);
}

void* TComponent::operator new(std::size_t size) { return ::operator new(size); }

void TComponent::operator delete(void* block) { ::operator delete(block); }

void TComponent::PrepareDestruction() {
  Destroying();
  // Unlink each free-notification partner before telling it, so that whatever its
  // Notification does, it never sees this component again.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    EraseOne(other->freeNotifies_, this);
    other->Notification(this, opRemove);
  }
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::SetName(const String& newName) {
  if (newName == name_) return;
  if (!newName.empty() && !IsValidIdent(newName))
    throw EComponentError(u"'%s' is not a valid component name", {newName});
  if (owner_) owner_->ValidateRename(this, name_, newName);
  ChangeName(newName);
}

void TComponent::ValidateRename(TComponent* component, StringView curName, StringView newName) const {
  if (component && component->owner_ == this && !SameText(curName, newName)) {
    TComponent* other = FindComponent(newName);
    if (other && other != component) throw EComponentError(u"A component named %s already exists", {newName});
  }
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) throw EListError(u"List index out of bounds (%d)", {index});
  return components_[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const { return owner_ ? static_cast<int>(ownerIndex_) : -1; }

TComponent* TComponent::FindComponent(StringView name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component || component->owner_ == this) return;
  if (!component->name_.empty() && FindComponent(component->name_))
    throw EComponentError(u"A component named %s already exists", {component->name_});
  if (component->owner_) component->owner_->RemoveComponent(component);
  InsertInto(component);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->owner_ != this) return;
  Notification(component, opRemove);
  RemoveFrom(component);
}

void TComponent::InsertInto(TComponent* component) {
  component->ownerIndex_ = components_.size();
  components_.push_back(component);
  component->owner_ = this;
}

void TComponent::RemoveFrom(TComponent* component) {
  std::size_t at = component->ownerIndex_;
  if (at >= components_.size() || components_[at] != component)
    at = static_cast<std::size_t>(std::find(components_.begin(), components_.end(), component) - components_.begin());
  if (at < components_.size()) {
    components_.erase(components_.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t i = at; i < components_.size(); ++i) components_[i]->ownerIndex_ = i;
  }
  component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  // The last created goes first. Each one is taken out of the list (telling the others)
  // before it is deleted, so one deleted meanwhile by another is never deleted twice.
  while (!components_.empty()) {
    TComponent* component = components_.back();
    RemoveComponent(component);
    if (component->owner_ == this) RemoveFrom(component);
    delete component;
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
    freeNotifies_.push_back(component);
  if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
      component->freeNotifies_.end())
    component->freeNotifies_.push_back(this);
  state_ |= csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  EraseOne(freeNotifies_, component);
  EraseOne(component->freeNotifies_, this);
}

void TComponent::Loaded() { state_ &= ~static_cast<TComponentState>(csLoading); }

void TComponent::Destroying() {
  if (state_ & csDestroying) return;
  state_ |= csDestroying;
  for (TComponent* c : components_) c->Destroying();
}

HRESULT TComponent::QueryInterface(const TGUID& iid, void** obj) {
  void* found = FindInterface(this, iid);
  if (obj) *obj = found;
  return found ? S_OK : E_NOINTERFACE;
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // Owned components of one being destroyed go with it and hear nothing more: passing each
  // removal on to all of them would cost the tree's size per component. A reference that must
  // outlive a removal is a free-notification link, told directly. Most components own nothing:
  // testing the empty list in the same return keeps their notice a few instructions (tested
  // alone, the destroying state makes GCC split the loop into a part that they enter too).
  if (components_.empty() || (state_ & csDestroying)) return;
  // Owned components may be destroyed by what they are told: re-check the bound each time.
  for (int i = ComponentCount() - 1; i >= 0; --i)
    if (i < ComponentCount()) components_[static_cast<std::size_t>(i)]->Notification(component, operation);
}
