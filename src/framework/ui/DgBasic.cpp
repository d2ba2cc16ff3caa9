#include "framework/ui/DgBasic.h"

#include <mutex>

#include "framework/system/NqClasse.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqSystem.h"
#include "framework/ui/NqButtons.h"
#include "framework/ui/NqEdit.h"
#include "framework/ui/NqFocusNavigation.h"
#include "framework/ui/NqLookup.h"
#include "framework/ui/NqMemo.h"
#include "framework/ui/NqRadioButton.h"
#include "platform/FileUtils.h"
#include "platform/IniFiles.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/TextEncoding.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ResLoader.h"

namespace {

constexpr std::uint16_t kF9 = VK_F9;

String B(bool value) { return value ? String(u"1") : String(u"0"); }

}  // namespace

void RegisterDgBasicClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterFrBasicClasses();
    RegisterComponentClass({u"TfrmDgBasic", u"TfrmFrIface", nullptr, {}});
    RegisterComponentClass({u"TfrmDgOk", u"TfrmDgBasic", nullptr, {}});
    RegisterComponentClass({u"TfrmDgMemo", u"TfrmDgOk", nullptr, {}});
    RegisterFormBuilder(u"TfrmDgBasic", [](TComponent* instance) {
      auto& form = dynamic_cast<TfrmDgBasic&>(*instance);
      form.SetBorderStyle(bsDialog);
      form.SetPosition(poOwnerFormCenter);
    });
    RegisterFormBuilder(u"TfrmDgOk", [](TComponent* instance) {
      auto& form = dynamic_cast<TfrmDgOk&>(*instance);
      form.SetClientWidth(320);
      form.SetClientHeight(200);
      form.pnlButtons = new TPanel(&form);
      form.pnlButtons->SetName(u"pnlButtons");
      form.pnlButtons->SetParent(&form);
      form.pnlButtons->SetHeight(39);
      form.pnlButtons->SetAlign(alBottom);
      form.pnlEdits = new TPanel(&form);
      form.pnlEdits->SetName(u"pnlEdits");
      form.pnlEdits->SetParent(&form);
      form.pnlEdits->SetAlign(alClient);
      form.pnlInsideButtons = new TPanel(&form);
      form.pnlInsideButtons->SetName(u"pnlInsideButtons");
      form.pnlInsideButtons->SetParent(form.pnlButtons);
      form.pnlInsideButtons->SetBounds(form.pnlButtons->Width() - 178, 0, 178, 39);
      form.pnlInsideButtons->SetAlign(alRight);
      form.bbtOk = new TNqBitBtn(&form);
      form.bbtOk->SetName(u"bbtOk");
      form.bbtOk->SetParent(form.pnlInsideButtons);
      form.bbtOk->SetBounds(8, 8, 75, 23);
      form.bbtOk->SetCaption(u"&Ok (F9)");
      form.bbtOk->OnClick = [&form](TObject* sender) { form.bbtOkClick(sender); };
      form.bbtCancel = new TNqBitBtn(&form);
      form.bbtCancel->SetName(u"bbtCancel");
      form.bbtCancel->SetParent(form.pnlInsideButtons);
      form.bbtCancel->SetBounds(95, 8, 75, 23);
      form.bbtCancel->SetCaption(u"&Cancelar");
      form.bbtCancel->SetCancel(true);
      form.bbtCancel->OnClick = [&form](TObject* sender) { form.bbtCancelClick(sender); };
    });
    RegisterFormBuilder(u"TfrmDgMemo", [](TComponent* instance) {
      auto& form = dynamic_cast<TfrmDgMemo&>(*instance);
      form.SetCaption(u"Memo");
      form.SetClientWidth(480);
      form.SetClientHeight(300);
      form.OnCreate = [&form](TObject* sender) { form.FormCreate(sender); };
      form.lblTexto = new TLabel(&form);
      form.lblTexto->SetName(u"lblTexto");
      form.lblTexto->SetParent(form.pnlEdits);
      form.lblTexto->SetBounds(8, 4, 31, 13);
      form.lblTexto->SetCaption(u"Texto:");
      form.lblVariaveis = new TLabel(&form);
      form.lblVariaveis->SetName(u"lblVariaveis");
      form.lblVariaveis->SetParent(form.pnlEdits);
      form.lblVariaveis->SetBounds(320, 4, 48, 13);
      form.lblVariaveis->SetCaption(u"Variáveis:");
      form.mmoTexto = new TNqMemo(&form);
      form.mmoTexto->SetName(u"mmoTexto");
      form.mmoTexto->SetParent(form.pnlEdits);
      form.mmoTexto->SetBounds(8, 20, 304, 230);
      form.mmoTexto->SetScrollBars(ssBoth);
      form.ltbVariaveis = new TNqListBox(&form);
      form.ltbVariaveis->SetName(u"ltbVariaveis");
      form.ltbVariaveis->SetParent(form.pnlEdits);
      form.ltbVariaveis->SetBounds(320, 20, 152, 230);
      form.ltbVariaveis->Items()->Add(u"[EmpresaNome]|rlmemo1");
      form.ltbVariaveis->OnClick = [&form](TObject* sender) { form.ltbVariaveisClick(sender); };
      form.ltbVariaveis->OnMouseDown = [&form](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        form.ltbVariaveisMouseDown(sender, button, shift, x, y);
      };
    });
  });
}

// ------------------------------------------------------------------ TfrmDgBasic

TfrmDgBasic::TfrmDgBasic(TComponent* aOwner, TDataModuleClass aModule, TInherited tag)
    : TfrmFrIface(aOwner, aModule, tag) {
  RegisterDgBasicClasses();
}

TfrmDgBasic::~TfrmDgBasic() {
  if (BorderStyle() == bsSingle) NotifyMDIChildDestroyed();
}

void TfrmDgBasic::DoCreate() {
  Loading = false;
  if (BorderStyle() == bsSingle) NotifyMDIChildCreated();
  TfrmFrIface::DoCreate();
}

bool TfrmDgBasic::Execute() { return ShowModal() == mrOk; }

String TfrmDgBasic::GetConfigFileName() const {
  if (auto* owner = dynamic_cast<TfrmDgBasic*>(Owner())) return owner->GetConfigFileName();
  return DefaultSystem ? DefaultSystem->User()->ConfigFile() : String();
}

String TfrmDgBasic::ControlKey(const TControl* control) const {
  if (control->Name().empty()) return String();
  if (control->Owner() == this || !control->Owner()) return control->Name();
  return control->Owner()->Name() + u"." + control->Name();
}

void TfrmDgBasic::LoadControls(const String& aFileName) {
  const String file = aFileName.empty() ? GetConfigFileName() : aFileName;
  LoadValues(file);
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* dialog = dynamic_cast<TfrmDgBasic*>(Components(i))) dialog->LoadControls(aFileName);
  AfterLoadControls();
}

void TfrmDgBasic::SaveControls(const String& aFileName) {
  const String file = aFileName.empty() ? GetConfigFileName() : aFileName;
  SaveValues(file);
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* dialog = dynamic_cast<TfrmDgBasic*>(Components(i))) dialog->SaveControls(aFileName);
}

void TfrmDgBasic::LoadControl(TWinControl* control, TMemIniFile& ini, const String& section, const String& key) {
  auto lookup = dynamic_cast<TNqLookup*>(control);
  if (auto* edit = dynamic_cast<TNqEdit*>(control)) {
    edit->SetText(ini.ReadString(section, key, edit->Text()));
    edit->FindKey();
  } else if (lookup && !lookup->Edit()) {
    lookup->SetValue(ini.ReadString(section, key, u""));
  } else if (auto* memo = dynamic_cast<TCustomMemo*>(control)) {
    if (ini.ValueExists(section, key + u".Text")) {
      memo->SetText(UnescapeText(ini.ReadString(section, key + u".Text", u"")));
    } else if (const int count = ini.ReadInteger(section, key + u".Count", 0); count > 0) {
      TStringList lines;
      for (int i = 0; i < count; ++i)
        lines.Add(ini.ReadString(section, key + u".Lines[" + IntToStr(i) + u"]", u""));
      memo->Lines()->Assign(&lines);
    }
  } else if (auto* text = dynamic_cast<TCustomEdit*>(control)) {
    text->SetText(ini.ReadString(section, key, text->Text()));
  } else if (auto* check = dynamic_cast<TCustomCheckBox*>(control)) {
    check->SetChecked(ini.ReadBool(section, key, check->Checked()));
  } else if (auto* radio = dynamic_cast<TNqRadioButton*>(control)) {
    if (ini.ReadBool(section, key, false)) radio->SetChecked(true);
  } else if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) {
    combo->SetItemIndex(ini.ReadInteger(section, key, combo->ItemIndex()));
  } else {
    LoadOtherControl(control, ini.ReadString(section, key, u""));
  }
}

void TfrmDgBasic::LoadValues(const String& aFileName) {
  try {
    String section = GetSectionName();
    TMemIniFile ini(aFileName);
    Loading = true;
    std::vector<TWinControl*> controls;
    GetTabOrderList(controls);
    BeforeLoadValues(ini, section);
    for (TWinControl* control : controls) {
      const String key = ControlKey(control);
      if (!ShouldLoadControl(control) || key.empty()) continue;
      bool handled = true;
      LoadControlHook(control, ini, handled, key, section);
      if (handled) LoadControl(control, ini, section, key);
    }
  } catch (...) {
    // a damaged file leaves the values loaded so far
  }
  Loading = false;
}

void TfrmDgBasic::SaveValues(const String& aFileName) {
  const String section = GetSectionName();
  TMemIniFile ini(aFileName);
  std::vector<TWinControl*> controls;
  GetTabOrderList(controls);
  for (TWinControl* control : controls) {
    const String key = ControlKey(control);
    if (!ShouldSaveControl(control) || key.empty()) continue;
    auto lookup = dynamic_cast<TNqLookup*>(control);
    if (auto* edit = dynamic_cast<TNqEdit*>(control)) {
      ini.WriteString(section, key, edit->Text());
    } else if (lookup && !lookup->Edit()) {
      ini.WriteString(section, key, lookup->Value());
    } else if (auto* memo = dynamic_cast<TCustomMemo*>(control)) {
      ini.WriteString(section, key + u".Text", EscapeText(memo->Text()));
    } else if (auto* text = dynamic_cast<TCustomEdit*>(control)) {
      ini.WriteString(section, key, text->Text());
    } else if (auto* check = dynamic_cast<TCustomCheckBox*>(control)) {
      ini.WriteString(section, key, B(check->Checked()));
    } else if (auto* radio = dynamic_cast<TNqRadioButton*>(control)) {
      ini.WriteString(section, key, B(radio->Checked()));
    } else if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) {
      ini.WriteInteger(section, key, combo->ItemIndex());
    } else {
      String value;
      SaveOtherControl(control, value);
      if (!value.empty()) ini.WriteString(section, key, value);
    }
  }
  TStringList lines;
  ini.GetStrings(&lines);
  ReplaceFileBytes(aFileName, EncodeText(lines.Text(), TTextEncoding::Ansi, false));
}

// ------------------------------------------------------------------ TfrmDgOk

TfrmDgOk::TfrmDgOk(TComponent* aOwner, TDataModuleClass aModule, TInherited tag) : TfrmDgBasic(aOwner, aModule, tag) {}

void TfrmDgOk::KeyDown(std::uint16_t& key, TShiftState shift) {
  TfrmDgBasic::KeyDown(key, shift);
  if (key == kF9 && !(shift & ssAlt) && bbtOk && bbtOk->CanFocus()) {
    bbtOk->Click();
    key = 0;
  }
}

void TfrmDgOk::bbtOkClick(TObject*) {
  if (!SafeSetFocus(bbtOk)) return;
  DoOkClick();
  Close();
  SetModalResult(mrOk);
}

void TfrmDgOk::bbtCancelClick(TObject*) {
  if (!SafeSetFocus(bbtCancel)) return;
  DoCancelClick();
  Close();
  SetModalResult(mrCancel);
}

// ------------------------------------------------------------------ TfrmDgMemo

TfrmDgMemo::TfrmDgMemo(TComponent* aOwner, TDataModuleClass aModule, TInherited tag)
    : TfrmDgOk(aOwner, aModule, tag) {}

TfrmDgMemo::~TfrmDgMemo() = default;

void TfrmDgMemo::FormCreate(TObject*) {
  VariaveisOriginais = std::make_unique<TStringList>();
  VariaveisOriginais->Assign(ltbVariaveis->Items());
}

void TfrmDgMemo::SetMemoName(const String& value) {
  fMemoName = value;
  ltbVariaveis->Items()->Clear();
  if (!VariaveisOriginais) return;
  const String needle = u";" + UpperCase(value) + u";";
  for (int i = 0; i < VariaveisOriginais->Count(); ++i) {
    const String& entry = VariaveisOriginais->At(i);
    const auto bar = entry.find(u'|');
    const String names = bar == String::npos ? String() : entry.substr(bar + 1);
    const String field2 = names.substr(0, names.find(u'|'));
    if ((u";" + UpperCase(field2) + u";").find(needle) != String::npos)
      ltbVariaveis->Items()->Add(entry.substr(0, bar));
  }
}

String TfrmDgMemo::SelectedText() const {
  const int index = ltbVariaveis->ItemIndex();
  return index < 0 ? String() : ltbVariaveis->Items()->Strings(index);
}

void TfrmDgMemo::ltbVariaveisClick(TObject*) {
  PosicaoCursor = mmoTexto->SelStart();
  Linha = MemoCaretLine(mmoTexto);
}

void TfrmDgMemo::ltbVariaveisDblClick(TObject*) {
  const String item = SelectedText();
  if (item.empty()) return;
  String text = mmoTexto->Text();
  const auto at = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, PosicaoCursor)), text.size());
  text.insert(at, item);
  mmoTexto->SetText(text);
  mmoTexto->SetSelStart(static_cast<int>(at + item.size()));
}

void TfrmDgMemo::ltbVariaveisMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
  fDragging = Button == mbLeft && ltbVariaveis->ItemIndex() >= 0;
}

void TfrmDgMemo::mmoTextoDragOver(TObject*, TObject* Source, int, int, bool& Accept) {
  Accept = dynamic_cast<TNqListBox*>(Source) != nullptr;
}

void TfrmDgMemo::mmoTextoDragDrop(TObject*, TObject* Source, int, int) {
  fDragging = false;
  if (Source != ltbVariaveis) return;
  const String item = SelectedText();
  if (!item.empty()) mmoTexto->Lines()->Add(item);
}
