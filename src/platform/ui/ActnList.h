#pragma once
// Actions and action lists: commands with a shortcut that a form dispatches from the keyboard
// before the focused control sees the key. Main thread only.
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Events.h"
#include "platform/ui/Messages.h"

// A key with its modifiers in one number: the virtual key code plus scShift, scCtrl, scAlt.
using TShortCut = std::uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;
// The shortcut of key pressed with shift (only Shift, Ctrl and Alt count).
TShortCut ShortCut(std::uint16_t key, TShiftState shift);

class TActionList;

class TAction : public TComponent {
 public:
  DARUZ_CLASS_NAME(TAction)
  explicit TAction(TComponent* owner) : TComponent(owner) {}
  // Leaves its action list.
  ~TAction() override;

  TActionList* ActionList() const { return actionList_; }
  // Moves the action into list (nullptr: out of any).
  void SetActionList(TActionList* list);
  const String& Caption() const { return caption_; }
  void SetCaption(const String& value) { caption_ = value; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut value) { shortCut_ = value; }
  // Fires OnExecute when enabled and assigned; true when it fired.
  virtual bool Execute();

  TNotifyEvent OnExecute;

 private:
  friend class TActionList;
  TActionList* actionList_ = nullptr;
  String caption_;
  bool enabled_ = true;
  TShortCut shortCut_ = scNone;
};

class TActionList : public TComponent {
 public:
  DARUZ_CLASS_NAME(TActionList)
  explicit TActionList(TComponent* owner) : TComponent(owner) {}
  // The actions still listed leave it (the owner frees them).
  ~TActionList() override;

  int ActionCount() const { return static_cast<int>(actions_.size()); }
  TAction* Actions(int index) const { return actions_.at(static_cast<std::size_t>(index)); }
  // Executes the first enabled action whose shortcut is key with shift; true when one ran.
  bool IsShortCut(std::uint16_t key, TShiftState shift);

 private:
  friend class TAction;
  std::vector<TAction*> actions_;
};
