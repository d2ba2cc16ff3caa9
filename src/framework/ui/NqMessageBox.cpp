/*
 * Builds the warning and information boxes from one helper, which differs only in type and caption
 * between them. The short overloads pass an empty button list to the long ones.
 */
#include "framework/ui/NqMessageBox.h"

#include "framework/system/NqTypes.h"

namespace {
int ShowBox(const String& msg, int helpCtx, const std::vector<TCustomButton>& customButtons, TMsgDlgType type,
            const String& caption) {
  TMsgDlgButtons buttons = MsgDlgButtons({mbOK});
  // The help button appears only for a non-zero context: 0 gives OK alone, 12 gives OK and Help.
  if (helpCtx != 0) buttons = static_cast<TMsgDlgButtons>(buttons | MsgDlgButtons({mbHelp}));
  return ShowMessageDialog(msg, type, buttons, helpCtx, caption, customButtons, ModalResultToMsgDlgBtn(1));
}
}  // namespace

int ShowWarning(const String& msg, int helpCtx) { return ShowWarning(msg, helpCtx, {}); }

int ShowWarning(const String& msg, int helpCtx, const std::vector<TCustomButton>& customButtons) {
  return ShowBox(msg, helpCtx, customButtons, mtWarning, u"Atenção");
}

int ShowInformation(const String& msg, int helpCtx) { return ShowInformation(msg, helpCtx, {}); }

int ShowInformation(const String& msg, int helpCtx, const std::vector<TCustomButton>& customButtons) {
  return ShowBox(msg, helpCtx, customButtons, mtInformation, u"Informação");
}

void InitializeMessageBoxes() {
  // The report needs no answer, so the pressed button is ignored.
  NqLibMessageProc = [](const String& message, int helpContext) { ShowWarning(message, helpContext); };
}
