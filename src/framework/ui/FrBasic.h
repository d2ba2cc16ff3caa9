#pragma once
// TfrmFrBasic: the base of the framework's screen forms. It ties a form to an optional data
// module it creates and frees, to the menu item that opened it and to a hidden calculator
// opened by F11, and offers class-level factories that reuse an instance (xCreate<T> and kin).
// TfrmFrIface adds the keyboard conventions (Enter and the arrows move between fields, Ctrl+O
// and Ctrl+P turn pages, keys reach embedded forms) and the "O que é isto?" popup.
//
// Descendants follow TNqForm's pattern:
//   explicit TfrmX(TComponent* owner, TDataModuleClass module = nullptr)
//       : TfrmX(owner, module, Inherited) { CreateForm(); }
// Without a main form (Application()->MainForm()) the operations on it do nothing. Headless,
// the local message loops (ShowAndWait, xShowAt) end when no message is left to process.
// Main thread only.
#include <functional>
#include <typeinfo>
#include <vector>

#include "framework/ui/NqForm.h"
#include "platform/ui/Application.h"

class TMenuItem;
class TPopupMenu;
class TNkCalculator;
class TActionList;
class TAction;

// Makes a data module with the given owner (CreateComponentOf<TMyModule>).
using TDataModuleClass = TComponent* (*)(TComponent* owner);
using TMenuItemClickEvent = std::function<void(TMenuItem* item)>;

// The first show of a framework form, posted to itself.
inline constexpr unsigned WM_NQ_FIRST_SHOW = 2050;
// To the main form: a dialog was created / destroyed (WParam the form).
inline constexpr unsigned WM_NQ_MDI_CHILD_CREATED = 2051;
inline constexpr unsigned WM_NQ_MDI_CHILD_DESTROYED = 2052;

// The last menu item with a click handler that was clicked; the next TfrmFrBasic takes it.
extern TMenuItem* LastClickedMenuItem;
// Called with such an item before its click runs.
extern TMenuItemClickEvent OnMenuItemClick;
// Menu replay after a form closes; both off, nothing in the library sets them.
extern bool ReopenMenuOnClose;
extern bool MenuReopenDisabled;

// The key presses that walk the main form's menu bar down to item: Alt, Right when the main
// form's first child is maximised, Right (position - 1) times and Down for the top level, then
// Down (position - 1) times and Right for an item with sub-items on each lower level. Positions
// count the visible items whose caption is not "-".
std::vector<std::uint16_t> MenuReopenKeys(const TMenuItem* item, bool firstChildMaximized);

class TfrmFrBasic : public TNqForm {
 public:
  DARUZ_CLASS_NAME(TfrmFrBasic)
  explicit TfrmFrBasic(TComponent* aOwner, TDataModuleClass aModule = nullptr)
      : TfrmFrBasic(aOwner, aModule, Inherited) {
    CreateForm();
  }
  ~TfrmFrBasic() override;

  // ---- class operations: T is the exact class looked for and made
  template <class T>
  static T* xInstance(TComponent* aOwner) {
    TComponent* owner = aOwner ? aOwner : Application();
    for (int i = 0; i < owner->ComponentCount(); ++i)
      if (TComponent* c = owner->Components(i); typeid(*c) == typeid(T)) return static_cast<T*>(c);
    return nullptr;
  }
  template <class T>
  static void xGetInstance(TComponent* aOwner, T*& aForm) {
    aForm = xInstance<T>(aOwner);
  }
  // The instance owned by aOwner (the application when none), else a new one. aMenuItem is not
  // used: the form takes LastClickedMenuItem.
  template <class T>
  static T* xCreate(TComponent* aOwner = nullptr, TDataModuleClass aModule = nullptr, TMenuItem* aMenuItem = nullptr) {
    (void)aMenuItem;
    if (T* form = xInstance<T>(aOwner)) return form;
    return new T(aOwner ? aOwner : Application(), aModule);
  }
  template <class T>
  static T* xCreateInto(T*& aDest, TComponent* aOwner = nullptr, TDataModuleClass aModule = nullptr,
                        TMenuItem* aMenuItem = nullptr) {
    return aDest = xCreate<T>(aOwner, aModule, aMenuItem);
  }
  // Placed inside aParent, filling it, without border, visible.
  template <class T>
  static T* xCreateChild(TWinControl* aParent, TDataModuleClass aModule = nullptr) {
    T* form = xCreate<T>(aParent, aModule);
    form->PlaceInside(aParent);
    return form;
  }
  template <class T>
  static T* xShow(TComponent* aOwner = nullptr, TDataModuleClass aModule = nullptr, TMenuItem* aMenuItem = nullptr) {
    T* form = xCreate<T>(aOwner, aModule, aMenuItem);
    form->ShowAsChild();
    return form;
  }
  // Shown under aControl (above it near the work area's bottom) until the user leaves it.
  template <class T>
  static T* xShowAt(TControl* aControl, TDataModuleClass aModule = nullptr) {
    T* form = xCreate<T>(aControl, aModule);
    form->RunAt(aControl);
    return form;
  }
  // Modal; a form owned by the application is freed afterwards.
  template <class T>
  static TModalResult xShowModal(TComponent* aOwner = nullptr, TDataModuleClass aModule = nullptr,
                                 std::intptr_t aTag = 0, TMenuItem* aMenuItem = nullptr) {
    T* form = xCreate<T>(aOwner, aModule, aMenuItem);
    return form->RunModal(aTag);
  }
  template <class T>
  static bool xExecute(TComponent* aOwner = nullptr, TDataModuleClass aModule = nullptr, std::intptr_t aTag = 0) {
    return xShowModal<T>(aOwner, aModule, aTag, nullptr) == mrOk;
  }

  // ---- instance operations
  // ApplyFormStyle, then the platform's show.
  void Show();
  void ShowAsChild();
  void ShowAndWait();
  void ShowAsModal(TfrmFrBasic* aCaller);
  void CloseChildren();
  TRect DebuggedClientRect() const { return ClientRect(); }

  TFormStyle FormStyle() const { return fFormStyle; }
  // Applied at once, except the child style (applied by the next Show).
  void SetFormStyle(TFormStyle value);
  // The style in force.
  TFormStyle AppliedFormStyle() const { return fAppliedStyle; }
  TWindowState WindowState() const { return fWindowState; }
  void SetWindowState(TWindowState value) { fWindowState = value; }

  TComponent* DataModule() const { return fDataModule; }
  bool DataModuleCreator() const { return fDataModuleCreator; }
  TMenuItem* MenuItem() const { return fMenuItem; }
  bool Activated() const { return fActivated; }
  TNkCalculator* dclCalculator1 = nullptr;
  TActionList* alsMain1 = nullptr;
  TAction* actCalculadora1 = nullptr;

  bool HasShortCut = false;
  TfrmFrBasic* ModalForm = nullptr;

  void NqFormActivate(TObject* Sender);
  void NqFormClose(TObject* Sender, TCloseAction& Action);
  // To the main form (nothing without one).
  void NotifyMDIChildCreated();
  void NotifyMDIChildDestroyed();

  void WndProc(TMessage& message) override;

 protected:
  TfrmFrBasic(TComponent* aOwner, TDataModuleClass aModule, TInherited tag);
  // Runs once, on the first show.
  virtual void FirstShow() {}
  void DoCreate() override;
  void DoShow() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void ApplyFormStyle();
  void PlaceInside(TWinControl* aParent);
  void RunAt(TControl* aControl);
  TModalResult RunModal(std::intptr_t aTag);
  // Runs messages until done() or nothing is left; handler errors go to the application.
  void LocalLoop(const std::function<bool()>& done);
  bool OwnsForm(const TCustomForm* form) const;

  bool fActivated = false;
  TMenuItem* fMenuItem = nullptr;
  TFormStyle fFormStyle = fsNormal;
  TFormStyle fAppliedStyle = fsNormal;
  TWindowState fWindowState = wsNormal;
  TComponent* fDataModule = nullptr;
  bool fDataModuleCreator = false;
};

class TfrmFrIface : public TfrmFrBasic {
 public:
  DARUZ_CLASS_NAME(TfrmFrIface)
  explicit TfrmFrIface(TComponent* aOwner, TDataModuleClass aModule = nullptr)
      : TfrmFrIface(aOwner, aModule, Inherited) {
    CreateForm();
  }

  TPopupMenu* ppmWhatIsThis = nullptr;
  TMenuItem* Oqueisto1 = nullptr;
  TPoint ClickPoint{};

  // Grids, list boxes, tree views, controls that are no tab stop and dropped-down combo boxes.
  virtual bool ControlKeepsKeys(TWinControl* control) const;
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void KeyPress(Char& key) override;
  bool IsShortCut(std::uint16_t key, TShiftState shift) override;

  void ppmWhatIsThisPopup(TObject* Sender);
  void Oqueisto1Click(TObject* Sender);
  // The control under a screen point: the deepest non-windowed control there (disabled ones
  // included), a label standing for its focus control; the form itself when none.
  TControl* ControlAt(TPoint screenPoint);

 protected:
  TfrmFrIface(TComponent* aOwner, TDataModuleClass aModule, TInherited tag);

 private:
  std::vector<TWinControl*> EnclosingContainers() const;
};

// Registers both form classes and their resource levels; once per process.
void RegisterFrBasicClasses();
