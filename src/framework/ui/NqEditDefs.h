#pragma once
// Edit definitions: named rules for display format, edit format, text formatting and validation
// that a TNqEdit refers to by name (its EditDef). Any collection of TNqEditDefItem holds them;
// every item is also listed, from its creation to its destruction, in one process-wide list in
// the order of creation. User-interface thread only.
#include <vector>

#include "framework/system/NqTypes.h"
#include "platform/Collection.h"

class TWinControl;

class TNqEditDefItem : public TCollectionItem {
 public:
  DARUZ_CLASS_NAME(TNqEditDefItem)
  // Joins collection (when not null) and the process-wide list.
  explicit TNqEditDefItem(TCollection* collection);
  // Leaves the process-wide list; the others keep their order.
  ~TNqEditDefItem() override;

  const String& Name() const { return name_; }
  // The same name does nothing. A name that another item of the same collection has, compared
  // without regard to case, raises "Duplicate EditDef name" and keeps the old name; otherwise
  // the name is stored and the collection told that the item changed.
  void SetName(const String& value);
  const String& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const String& value) { displayFormat_ = value; }
  const String& EditFormat() const { return editFormat_; }
  void SetEditFormat(const String& value) { editFormat_ = value; }
  // The name, else the class name.
  String DisplayName() const override;
  // The name of the component that owns the collection, "." and Name; just Name when the
  // collection has no component owner.
  String GetNamePath() const;

  // Copies the formats and the four handlers of another TNqEditDefItem (not the name) between
  // BeginUpdate and EndUpdate of the source's collection; any other class raises the platform's
  // assignment error.
  void Assign(TPersistent* source) override;

  // The handlers' sender is the edit that asks.
  // OnFormatText with the text when assigned; otherwise the text stays.
  void FormatText(TObject* edit, String& text) const;
  // format = DisplayFormat, then OnGetDisplayFormat when assigned.
  void SetDisplayFormat(TObject* edit, const String& text, String& format) const;
  // format = EditFormat, then OnGetEditFormat when assigned.
  void SetEditFormat(TObject* edit, const String& text, String& format) const;
  // True without OnValidate. A silent abort raised by OnValidate shows its message (when not
  // empty) through ShowControlMessage, puts the focus back on the edit and gives False; other
  // exceptions pass on; a handler that returns gives True.
  bool ValidateText(TWinControl* edit) const;
  // The two formats are not both empty and differ, or a format handler is assigned.
  bool HasSeveralFormats() const;

  TOnFormatText OnFormatText;
  TOnGetFormat OnGetEditFormat;
  TOnGetFormat OnGetDisplayFormat;
  TOnValidate OnValidate;

 private:
  String name_;
  String displayFormat_;
  String editFormat_;
};

// The edit definitions alive, in the order of creation.
const std::vector<TNqEditDefItem*>& EditDefList();
// The last listed item whose name equals name without regard to case; nullptr when none.
TNqEditDefItem* FindEditDef(StringView name);
