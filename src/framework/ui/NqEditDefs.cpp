/*
 * Keeps the living edit definitions in one process-wide list, which the constructor appends to and
 * the destructor erases from. FindEditDef turns a name into an item, which then answers for
 * formats, text and validation. A format answer starts from the stored value and passes through
 * the handler when one is assigned. Validation is handed to RunValidateHandler, so a refusal is
 * shown and the focus restored there.
 */
#include "framework/ui/NqEditDefs.h"

#include <algorithm>

#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/ui/Controls.h"
#include "framework/ui/NqExitValidation.h"

namespace {
std::vector<TNqEditDefItem*>& List() {
  static auto* const list = new std::vector<TNqEditDefItem*>();  // outlives every item
  return *list;
}
}  // namespace

const std::vector<TNqEditDefItem*>& EditDefList() { return List(); }

// The scan does not stop at a match, so a later item replaces an earlier one: with "Price" created
// first in one collection and then in another, "PRICE" finds the second.
TNqEditDefItem* FindEditDef(StringView name) {
  TNqEditDefItem* found = nullptr;
  for (TNqEditDefItem* item : List())
    if (AnsiSameText(item->Name(), name)) found = item;
  return found;
}

TNqEditDefItem::TNqEditDefItem(TCollection* collection) : TCollectionItem(collection) { List().push_back(this); }

TNqEditDefItem::~TNqEditDefItem() { std::erase(List(), this); }

void TNqEditDefItem::SetName(const String& value) {
  // This test is exact while the duplicate test ignores case, so "abc" can become "ABC": the item
  // skips itself in the loop.
  if (value == name_) return;
  if (TCollection* collection = Collection()) {
    for (int i = 0; i < collection->Count(); ++i) {
      auto* other = dynamic_cast<TNqEditDefItem*>(collection->Items(i));
      if (other && other != this && AnsiSameText(other->Name(), value)) throw Exception(u"Duplicate EditDef name");
    }
  }
  name_ = value;
  Changed(false);
}

String TNqEditDefItem::DisplayName() const { return name_.empty() ? TCollectionItem::DisplayName() : name_; }

String TNqEditDefItem::GetNamePath() const {
  TCollection* collection = Collection();
  auto* owner = collection ? dynamic_cast<TComponent*>(collection->GetOwner()) : nullptr;
  return owner ? owner->Name() + u"." + name_ : name_;
}

void TNqEditDefItem::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TNqEditDefItem*>(source);
  if (!other) return TCollectionItem::Assign(source);
  TCollection* collection = other->Collection();
  if (collection) collection->BeginUpdate();
  try {
    displayFormat_ = other->displayFormat_;
    editFormat_ = other->editFormat_;
    OnFormatText = other->OnFormatText;
    OnGetEditFormat = other->OnGetEditFormat;
    OnGetDisplayFormat = other->OnGetDisplayFormat;
    OnValidate = other->OnValidate;
  } catch (...) {
    // BeginUpdate needs its EndUpdate on the failing path too. Members copied before the exception
    // stay copied.
    if (collection) collection->EndUpdate();
    throw;
  }
  if (collection) collection->EndUpdate();
}

void TNqEditDefItem::FormatText(TObject* edit, String& text) const {
  if (OnFormatText) OnFormatText(edit, text);
}

void TNqEditDefItem::SetDisplayFormat(TObject* edit, const String& text, String& format) const {
  // Overwritten before the handler runs, so what the caller left in format never reaches it.
  format = displayFormat_;
  if (OnGetDisplayFormat) OnGetDisplayFormat(edit, text, format);
}

void TNqEditDefItem::SetEditFormat(TObject* edit, const String& text, String& format) const {
  format = editFormat_;
  if (OnGetEditFormat) OnGetEditFormat(edit, text, format);
}

bool TNqEditDefItem::ValidateText(TWinControl* edit) const {
  return RunValidateHandler(edit, OnValidate);
}

// Display "0.00" with an empty edit format gives true, and "0.00" in both gives false. A handler
// gives true by itself, since its result is not known until it is called.
bool TNqEditDefItem::HasSeveralFormats() const {
  return (!(displayFormat_.empty() && editFormat_.empty()) && displayFormat_ != editFormat_) ||
         OnGetDisplayFormat || OnGetEditFormat;
}
