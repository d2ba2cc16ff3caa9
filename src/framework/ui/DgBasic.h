#pragma once
// The framework's dialog bases.
// TfrmDgBasic: a modal dialog (Execute) that saves the values of its input controls to the
// user's configuration file and loads them back, one ini section per dialog (its name). Keys:
// the control's name when the dialog owns it, else owner "." name. Booleans "1"/"0"; a memo as
// one escaped value (EscapeText) under ".Text" (the older ".Count"/".Lines[i]" form is still
// read). Saving rewrites the whole file through a new file renamed over it, in Windows-1252;
// loading never raises.
// TfrmDgOk: client panel, OK and Cancel; F9 (without Alt) presses OK.
// TfrmDgMemo: a text with a list of insertable variables ("text|memo1;memo2") filtered by
// MemoName.
// Main thread only.
#include <memory>

#include "framework/ui/FrBasic.h"
#include "framework/ui/NqExtraCompo.h"
#include "platform/ui/StdCtrls.h"

class TMemIniFile;
class TPanel;
class TNqBitBtn;
class TNqMemo;
class TStringList;

class TfrmDgBasic : public TfrmFrIface {
 public:
  DARUZ_CLASS_NAME(TfrmDgBasic)
  explicit TfrmDgBasic(TComponent* aOwner, TDataModuleClass aModule = nullptr)
      : TfrmDgBasic(aOwner, aModule, Inherited) {
    CreateForm();
  }
  ~TfrmDgBasic() override;

  // Modal; true for OK.
  bool Execute();
  // Empty: the default file (GetConfigFileName). Embedded dialogs follow.
  void LoadControls(const String& aFileName = String());
  void SaveControls(const String& aFileName = String());

  bool CarregaCheckListBoxLoadPosition() const { return FCarregaCheckListBoxLoadPosition; }
  void SetCarregaCheckListBoxLoadPosition(bool value) { FCarregaCheckListBoxLoadPosition = value; }
  bool Loading = false;

  // The control's key in the section ("" when it has no name).
  String ControlKey(const TControl* control) const;

 protected:
  TfrmDgBasic(TComponent* aOwner, TDataModuleClass aModule, TInherited tag);
  void DoCreate() override;

  virtual String GetSectionName() const { return Name(); }
  // The owner's when it is a dialog, else the session user's configuration file.
  virtual String GetConfigFileName() const;
  virtual bool ShouldSaveControl(TWinControl*) { return true; }
  virtual bool ShouldLoadControl(TWinControl*) { return true; }
  virtual void LoadOtherControl(TWinControl*, const String&) {}
  virtual void SaveOtherControl(TWinControl*, String&) {}
  virtual void LoadValues(const String& aFileName);
  virtual void SaveValues(const String& aFileName);
  virtual void AfterLoadControls() {}
  virtual void BeforeLoadValues(TMemIniFile&, String&) {}
  virtual void LoadControlHook(TWinControl*, TMemIniFile&, bool&, const String&, const String&) {}

 private:
  void LoadControl(TWinControl* control, TMemIniFile& ini, const String& section, const String& key);
  bool FCarregaCheckListBoxLoadPosition = false;
};

class TfrmDgOk : public TfrmDgBasic {
 public:
  DARUZ_CLASS_NAME(TfrmDgOk)
  explicit TfrmDgOk(TComponent* aOwner, TDataModuleClass aModule = nullptr) : TfrmDgOk(aOwner, aModule, Inherited) {
    CreateForm();
  }

  TPanel* pnlEdits = nullptr;
  TPanel* pnlButtons = nullptr;
  TPanel* pnlInsideButtons = nullptr;
  TNqBitBtn* bbtOk = nullptr;
  TNqBitBtn* bbtCancel = nullptr;

  // The focus to the button (nothing when it cannot leave the field), DoOkClick, close, OK.
  void bbtOkClick(TObject* Sender);
  void bbtCancelClick(TObject* Sender);
  void KeyDown(std::uint16_t& key, TShiftState shift) override;

 protected:
  TfrmDgOk(TComponent* aOwner, TDataModuleClass aModule, TInherited tag);
  virtual void DoOkClick() {}
  virtual void DoCancelClick() {}
};

class TfrmDgMemo : public TfrmDgOk {
 public:
  DARUZ_CLASS_NAME(TfrmDgMemo)
  explicit TfrmDgMemo(TComponent* aOwner, TDataModuleClass aModule = nullptr)
      : TfrmDgMemo(aOwner, aModule, Inherited) {
    CreateForm();
  }
  ~TfrmDgMemo() override;

  const String& MemoName() const { return fMemoName; }
  // Lists the text of every designed entry offered for the memo of that name.
  void SetMemoName(const String& value);
  const TStringList* Variaveis() const { return VariaveisOriginais.get(); }

  TLabel* lblTexto = nullptr;
  TLabel* lblVariaveis = nullptr;
  TNqMemo* mmoTexto = nullptr;
  TNqListBox* ltbVariaveis = nullptr;

  void FormCreate(TObject* Sender);
  void ltbVariaveisClick(TObject* Sender);
  void ltbVariaveisDblClick(TObject* Sender);
  // A left press on a selected item starts a drag (there is no drag threshold).
  void ltbVariaveisMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void mmoTextoDragOver(TObject* Sender, TObject* Source, int X, int Y, bool& Accept);
  void mmoTextoDragDrop(TObject* Sender, TObject* Source, int X, int Y);
  bool Dragging() const { return fDragging; }

 protected:
  TfrmDgMemo(TComponent* aOwner, TDataModuleClass aModule, TInherited tag);

 private:
  String SelectedText() const;
  std::unique_ptr<TStringList> VariaveisOriginais;
  String fMemoName;
  int Linha = 0;
  int PosicaoCursor = 0;
  bool fDragging = false;
};

// Registers the dialog classes and their resource levels; once per process.
void RegisterDgBasicClasses();
