#pragma once
// The framework's single-line edit bound to one field of a TNqDataSource through its adapter.
#include <memory>

#include "framework/system/NqTypes.h"
#include "framework/ui/NqControlColors.h"
#include "framework/ui/NqDataBinding.h"
#include "framework/ui/NqExtraCompo.h"
#include "framework/ui/NqTest.h"

class TNqEditDefItem;

class TNqEdit;

// The adapter through which an edit talks to the lookup control paired with it. The lookup
// control owns the adapter and hands it to the edit (SetLookup); the edit never frees it.
class TNqEditableLookup {
 public:
  virtual ~TNqEditableLookup() = default;
  // The lookup control itself.
  virtual TComponent* EditNeedsControlRef() = 0;
  // The edit has received the focus.
  virtual void EditHasBeenFocused() = 0;
  // The edit's exit checks ran.
  virtual void EditHasLostFocus() = 0;
  // The user pressed Page Down in the edit.
  virtual void EditNeedsDropDown() = 0;
  // Searches the key typed into the edit; true when found.
  virtual bool EditNeedsFindText() = 0;
  // The edit stored its field.
  virtual void EditHasStoredFields() = 0;
  // The edit's bounds, visibility, read-only or enabled state changed.
  virtual void EditHasUpdatedLayout() = 0;
  // On the edit's exit: whether the focus went into the lookup control.
  virtual bool IsLookupFocused() = 0;
};

class TNqEditDataSourceEditor : public TNqDataSourceEditor {
 public:
  DARUZ_CLASS_NAME(TNqEditDataSourceEditor)
  explicit TNqEditDataSourceEditor(TNqEdit* owner) : OwnerEdit(owner) {}
  void RetrieveField() override;
  void StoreField() override;
  TComponent* DataSourceNeedsComponentRef() override;

  TNqEdit* const OwnerEdit;
};

class TNqEdit : public TNqMaskEdit {
 public:
  DARUZ_CLASS_NAME(TNqEdit)
  // Nullable, two decimals, no validation constants, no data source; EnabledColor is the
  // edit's colour, DisabledColor clBtnFace taken from the parent.
  explicit TNqEdit(TComponent* owner);
  // Unbinds from the data source.
  ~TNqEdit() override;

  TNqDataSource* DataSource() const { return binding_.DataSource(); }
  void SetDataSource(TNqDataSource* value) { binding_.SetDataSource(value); }
  const TNqDataFieldProperty& DataField() const { return binding_.DataField(); }
  void SetDataField(const TNqDataFieldProperty& value) { binding_.SetDataField(value); }
  TNqField* FindDataField() const { return binding_.FindDataField(); }
  // A second field of the same record, for the lookup control.
  const TNqDataFieldProperty& DataExtraField() const { return dataExtraField_; }
  void SetDataExtraField(const TNqDataFieldProperty& value) { dataExtraField_ = value; }
  // The field named DataExtraField; nullptr when the data source, its dataset, the name or the
  // field is missing.
  TNqField* FindDataExtraField() const;
  // Key fields, for the lookup control.
  const TNqDataFieldProperty& DataKeyFields() const { return dataKeyFields_; }
  void SetDataKeyFields(const TNqDataFieldProperty& value) { dataKeyFields_ = value; }
  // Text alignment; a change recreates the window. RetrieveField takes the field's.
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  // An empty text stores null (True); otherwise 0 into integer and float fields and the empty
  // text into the others. True is refused while vcPrimary is in Validation (at design time
  // with the warning "Chave primária não pode ser nula.").
  bool Nullable() const { return nullable_; }
  void SetNullable(bool value);
  // What the text must look like when the focus leaves the edit; a set holding vcPrimary turns
  // Nullable off.
  TValidateConstants Validation() const { return validation_; }
  void SetValidation(TValidateConstants value);
  // Decimals of money and value formatting.
  int Decimals() const { return decimals_; }
  void SetDecimals(int value) { decimals_ = value; }
  // The name of the edit definition the edit follows, and that definition (the last created
  // whose name matches without regard to case; nullptr when none).
  const TNqEditDefProperty& EditDef() const { return editDef_; }
  void SetEditDef(const TNqEditDefProperty& value) { editDef_ = value; }
  TNqEditDefItem* EditDefObject() const;
  // The edit mask while the edit has no focus (DisplayFormat) and while it has (EditFormat).
  const String& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const String& value) { displayFormat_ = value; }
  const String& EditFormat() const { return editFormat_; }
  void SetEditFormat(const String& value) { editFormat_ = value; }
  // The edit holding the previous part of a multi-part key (cleared when it goes away).
  TNqEdit* KeyEdit() const { return keyEdit_; }
  void SetKeyEdit(TNqEdit* value);
  // The adapter of the paired lookup control (nullptr: none); borrowed.
  TNqEditableLookup* Lookup() const { return lookup_; }
  void SetLookup(TNqEditableLookup* value) { lookup_ = value; }
  // The user's wish; the edit is read-only when that or InternalReadOnly is set.
  void SetReadOnly(bool value) override;
  bool InternalReadOnly() const { return internalReadOnly_; }
  void SetInternalReadOnly(bool value);

  // ---- colours
  TColor EnabledColor() const { return colors_.EnabledColor(); }
  void SetEnabledColor(TColor value) { colors_.SetEnabledColor(value); }
  TColor DisabledColor() const { return colors_.DisabledColor(); }
  // A different value turns ParentDisabledColor off and is shown at once when unusable.
  void SetDisabledColor(TColor value);
  bool ParentDisabledColor() const { return colors_.ParentDisabledColor(); }
  void SetParentDisabledColor(bool value) { colors_.SetParentDisabledColor(value); }

  // ---- the text
  // With a bound field: an integer or float field; without: vcMoney or vcValue is set.
  bool IsValue() const;
  // With a bound field: an integer field; without: vcMoney or vcValue with no decimals.
  bool IsInteger() const;
  // The text is what the mask shows for an empty text, or blank, or a value that reads as 0.
  bool IsEmpty() const;
  // The text through OnFormatText (else the edit definition's FormatText); shown when changed.
  void FormatText();
  // The display and edit masks differ or are chosen per text (handlers, edit definition).
  // False: the edit never changes its mask.
  bool HasSeveralFormats() const;
  // The texts of the preceding key edits of the KeyEdit chain, first to last, joined by ";";
  // empty without KeyEdit.
  String KeyEditValues() const;
  // The lookup adapter's EditNeedsFindText; False without adapter.
  bool FindKey();
  // Runs the exit validation for the edit; True when the edit does not have the focus after.
  bool Test();
  // The platform's, then the adapter's EditHasUpdatedLayout.
  void SetBounds(int left, int top, int width, int height) override;

  // BeforeRetrieve; the field's text (empty for null or without field; a time with vcTime, a
  // date with vcDate, empty for date 0); with a data source the edit is read-only unless its
  // dataset is in edit or insert state, and with vcPrimary also in edit state; OnRetrieve; the
  // field's edit mask or the edit's own; money and values formatted with Decimals; FindKey.
  void RetrieveField();
  // In edit or insert state only: writes the text into the field, times and dates normalised
  // (an invalid one counts as empty), numbers converted, date-times combined with the field's
  // value; an empty text as Nullable says. Then the adapter's EditHasStoredFields.
  void StoreField();
  // The edit definition's validation, then OnValidate: a silent abort raised in it shows its
  // message (when not empty) through ShowControlMessage, puts the focus back on the edit and
  // gives False; other exceptions pass on.
  bool ValidateText();
  // Saves the colour and shows clInfoBk unless read-only, takes the edit mask, selects all and
  // tells the adapter.
  void DoEnter() override;
  // Restores the colour, formats the text, takes the display mask, stores the field when the
  // data source's AutoStore is on (a database error shows its message in the warning box and
  // puts the focus back), then the exit checks; the exit event fires only when they pass. A
  // nested exit (from inside the checks) stores again and fires the exit event.
  void DoExit() override;
  // Page Down drops the lookup down.
  void KeyDown(std::uint16_t& key, TShiftState shift) override;

  TOnRetrieveField OnRetrieve;
  TOnStoreField OnStore;
  TNotifyEvent BeforeRetrieve;
  TOnGetFormat OnGetDisplayFormat;
  TOnGetFormat OnGetEditFormat;
  TOnFormatText OnFormatText;
  TOnValidate OnValidate;
  TNqWarningEvent OnWarning;

 protected:
  // Every change of the text marks the data source modified, unless vcPrimary is set.
  void Change() override;
  // Filters the typed characters by the validation constants (see the key table in the .cpp).
  void KeyPress(Char& key) override;
  void Notification(TComponent* component, TOperation operation) override;
  void EnabledChanged() override;
  void VisibleChanged() override;
  void ColorChanged() override;
  void ParentColorChanged() override { colors_.ParentColorChanged(); }

 private:
  void UpdateReadOnly();
  void LayoutChanged();
  // The display (edit) mask for text.
  String DisplayMaskFor(const String& text) const;
  String EditMaskFor(const String& text) const;
  // Switches to mask (when different), keeping what was typed.
  void TakeMask(const String& mask);
  void ApplyDisplayFormat();
  void ApplyEditFormat();
  // StoreField when AutoStore; a database error shows its message in the warning box, puts
  // the focus back and gives false.
  bool AutoStoreField();

  TNqEditDataSourceEditor editor_{this};
  TNqDataBinding binding_{this, &editor_};
  TNqControlColors colors_{this};
  TValidateConstants validation_;
  TNqEditDefProperty editDef_;
  TNqDataFieldProperty dataExtraField_;
  TNqDataFieldProperty dataKeyFields_;
  String displayFormat_;
  String editFormat_;
  TAlignment alignment_ = taLeftJustify;
  TNqEdit* keyEdit_ = nullptr;
  TNqEditableLookup* lookup_ = nullptr;
  int decimals_ = 2;
  int exitDepth_ = 0;
  bool nullable_ = true;
  bool userReadOnly_ = false;
  bool internalReadOnly_ = false;
  bool switchingMask_ = false;  // a mask switch rewrites the text without the user
};
