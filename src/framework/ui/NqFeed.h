#pragma once
// TfrmFeed: the modeless progress window of long operations: a title, a caption of the current
// step, a progress bar and a "Cancelar" button that only raises a flag the running operation
// polls between steps. A plain form read from its resource "TFRMFEED" in the library's store (a
// builder). Main thread only: Tick runs the application's pending messages, where a click on
// the button takes effect.
#include "platform/ui/Forms.h"

class TLabel;
class TNqBitBtn;
class TProgressBar;

class TfrmFeed : public TForm {
 public:
  DARUZ_CLASS_NAME(TfrmFeed)
  // Start: a hidden window without owner captioned aTitle, with an empty step caption, the
  // position at 0 and Cancelado cleared. The caller shows, closes and frees it.
  explicit TfrmFeed(const String& aTitle);

  // Position: the bar's position. (The form's screen placement stays TCustomForm::Position.)
  // Position 0, then the bar's maximum aValue.
  void Max(int aValue);
  // The maximum grows by aValue; the position stays.
  void MaxAdd(int aValue);
  int Position() const;
  void SetPosition(int aValue);
  // One step (back to 0 past the maximum), then the pending messages. Never raises: the
  // window only reports progress, so its failures must not end the operation.
  void Tick() noexcept;
  // The step caption, then Tick.
  void Tick(const String& aCaptionProgress) noexcept;

  bool Cancelado() const { return fCancelado; }
  void SetCancelado(bool aValue) { fCancelado = aValue; }
  // The button's click: Cancelado := true.
  void bbtCancelClick(TObject* Sender);
  // OnDeactivate: while shown, the window comes back to the front.
  void FormDeactivate(TObject* Sender);

  // The controls, owned by the window.
  TLabel* lblFeed = nullptr;
  TProgressBar* pbrFeed = nullptr;
  TLabel* lblMensagem2 = nullptr;  // hidden
  TNqBitBtn* bbtCancel = nullptr;

 private:
  // The resource level: the controls and the window's settings.
  void BuildForm();
  // The component of the resource named name; EReadError when it has none of that class.
  template <class T>
  T* Field(StringView name) const;

  bool fCancelado = false;
};
