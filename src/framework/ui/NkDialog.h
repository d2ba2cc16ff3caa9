#pragma once
// The framework's modal message dialog: a main message, optional technical details (the text
// after the first "|", shown on request in a panel below), a system icon, Portuguese button
// captions with glyphs, caller-defined buttons, and Ctrl+C copying of the whole text.
// Main thread only.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/Timers.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
  mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll,
  mbHelp, mbDetails, mbNone
};
// A set of button kinds (bit 1 << kind).
using TMsgDlgButtons = std::uint16_t;
constexpr TMsgDlgButtons MsgDlgButtons(std::initializer_list<TMsgDlgBtn> kinds) {
  TMsgDlgButtons set = 0;
  for (TMsgDlgBtn k : kinds) set = static_cast<TMsgDlgButtons>(set | (1u << k));
  return set;
}
constexpr bool HasButton(TMsgDlgButtons set, TMsgDlgBtn kind) { return (set >> kind) & 1u; }

// A caller-defined button. The caller keeps the bitmap (two glyphs side by side); the button
// copies it.
struct TCustomButton {
  String Caption;
  const TBitmap* Bitmap = nullptr;
  int Tag = 0;  // the modal result it returns
};

// The component name (and glyph resource name), caption and modal result of each kind.
const String& ButtonName(TMsgDlgBtn kind);
const String& ButtonCaption(TMsgDlgBtn kind);
int ButtonModalResult(TMsgDlgBtn kind);
// 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, 8 All, 9 NoToAll, 10 YesToAll,
// 11 Help, 12 Details; anything else None.
TMsgDlgBtn ModalResultToMsgDlgBtn(int modalResult);

class TNkMessageForm : public TForm {
 public:
  DARUZ_CLASS_NAME(TNkMessageForm)
  // An empty dialog: key preview on, the system's message font when the screen reports one,
  // and BringToFrontTimer every 5000 ms.
  explicit TNkMessageForm(TComponent* owner);

  TTimer* BringToFrontTimer() const { return bringToFrontTimer_; }
  // The text before the first "|" and the details after it (line breaks normalised).
  String MainMessage;
  String MessageDetails;

  // Inherited handling, then Ctrl+C puts the title, ": ", MainMessage, "\r\nDetalhes: " and
  // MessageDetails on the clipboard.
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  // Asks the application's help for the form's help context.
  void HelpButtonClick(TObject* sender);
  // Opens ("&Ocultar Detalhes", 105 pixels taller) or closes ("&Mostrar Detalhes") the details.
  void DetailsButtonClick(TObject* sender);

  String PresentedMessage() const override { return MainMessage; }
  String PresentedDetails() const override { return MessageDetails; }

 private:
  TTimer* bringToFrontTimer_ = nullptr;
};

// Builds and lays out a dialog without showing it; the caller owns it (its owner is the
// application, which frees it at the latest).
TNkMessageForm* CreateMessageDialog(const String& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                                    const String& caption, const std::vector<TCustomButton>& customButtons,
                                    TMsgDlgBtn defaultButton);
// Builds the dialog, sets its help context and screen-centred position, runs it modally through
// the presenter, frees it (also when showing fails) and returns the modal result.
int ShowMessageDialog(const String& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx,
                      const String& caption, const std::vector<TCustomButton>& customButtons,
                      TMsgDlgBtn defaultButton);

// The button-width cache: one width per kind, measured once for the life of the process.
// Forgetting them is for tests and hosts that change the message font.
int CachedButtonWidth(TMsgDlgBtn kind);
void ResetButtonWidthCache();
// Registers the glyph bitmaps of the button kinds among the library's resources (32 x 16, two
// 16 x 16 glyphs) unless a resource of that name exists; done on the first dialog.
void RegisterDialogGlyphs();
