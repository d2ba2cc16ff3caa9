#pragma once
// TNqForm: the framework's base form. It is built from the form resources of its class chain
// (ResLoader.h) rather than in its own code, counts "Show" and "ViewTime" with the usage
// analytics, tells its follower forms when it moves or changes size, and after loading keeps
// visual styles off the client area of its bit buttons.
//
// Creating a descendant. C++ runs a base constructor before the descendant's members exist, so
// the resources are read by the descendant's own public constructor, once its members are in
// place: each descendant has a protected constructor taking TNqForm::Inherited, through which
// its descendants construct it, and a public constructor that delegates to it and then calls
// CreateForm():
//   class TfrmX : public TNqForm {
//    public:
//     explicit TfrmX(TComponent* owner) : TfrmX(owner, Inherited) { CreateForm(); }
//    protected:
//     TfrmX(TComponent* owner, TInherited tag) : TNqForm(owner, tag) {}
//   };
// Each form class is registered (ClassRegistry.h) with its parent's name so that the levels of
// its ancestors are found; its own level is a component stream or a builder under its name.
// The creation handler (DoCreate) runs at the end of CreateForm, the destruction handler at the
// start of the descendant's destructor. Main thread only.
#include <cstdint>
#include <vector>

#include "platform/DateTime.h"
#include "platform/ui/Forms.h"

// Sent to each follower when the leading form moves or changes size: WParam the leading form.
inline constexpr unsigned WM_NQ_FOLLOW_LEADER = 2054;
// The platform's notices of a form's move and size.
inline constexpr unsigned WM_NQ_WINDOWPOSCHANGING = 0x0046;
inline constexpr unsigned WM_NQ_SIZE = 0x0005;

class TNqForm : public TForm {
 public:
  DARUZ_CLASS_NAME(TNqForm)
  // TNqForm itself: the bare form; no resource is read.
  explicit TNqForm(TComponent* AOwner);
  ~TNqForm() override;

  // Stored for descendants (true unless a resource stores false); the form ignores it.
  bool HasChildShortCut() const { return fHasChildShortCut; }
  void SetHasChildShortCut(bool value) { fHasChildShortCut = value; }

  // Followers are told WM_NQ_FOLLOW_LEADER; the form never frees them.
  void AddFollower(TCustomForm* AFollower);
  void RemoveFollower(TCustomForm* AFollower);
  // Date-time of the last show; 0 before the first.
  TDateTime ShowFormTime = 0;

  // The creation handler, fired by DoCreate.
  TNotifyEvent OnCreate;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void WndProc(TMessage& message) override;
  // The platform's step, then bit buttons owned by the form keep styles to font and border.
  void Loaded() override;

 protected:
  enum TInherited { Inherited };
  TNqForm(TComponent* AOwner, TInherited);
  // Reads the resources of every class from the first descendant of TNqForm down to the
  // instance's class, ancestors first, under the global name-space lock; EResNotFound
  // "Resource %s not found" (the class name) when no level was read. Then, with the lock
  // released, DoCreate.
  void CreateForm();
  // The creation notice: OnCreate. Overrides call the inherited one.
  virtual void DoCreate();
  void DoShow() override;
  void DoClose(TCloseAction& action) override;

 private:
  void NotifyFollowers();

  bool fHasChildShortCut = true;
  std::vector<TCustomForm*> fFollowers;
  bool hasFollowers_ = true;  // false once the destructor has run
};

// Registers TNqForm with the class and property registries (its published HasChildShortCut
// and OnCreate), and the controls its resources may create (TLabel, TPanel, TProgressBar,
// TNqBitBtn, TNqSpeedButton); once per process.
void RegisterNqFormClass();
