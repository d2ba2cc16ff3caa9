/*
 * A calculator that works on a running total, one key at a time. TNkCalculation holds the number
 * being typed, the total, the pending operator and the history; its Key returns what the window
 * must do next. TfrmNkCalcul sends keyboard and keypad input through FormKeyPress to it and
 * redraws with Refresh. TNkCalculator makes that window on demand, either free-standing (Invoke)
 * or bound to an edit (Compute), where Enter writes the result back. The history lines are also
 * data: changing one recomputes the total from their text.
 */
#include "framework/ui/NkCalculator.h"

#include <algorithm>
#include <cmath>

#include "framework/system/NqUtils.h"
#include "framework/ui/NqButtons.h"
#include "framework/ui/NqEdit.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"
#include "platform/ui/Resources.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Both the growth of the history window and the row of the line editor are computed in steps of
// this height.
constexpr int kItemHeight = 16;
// Allows twelve rows: 12 * 16 = 192 fits, 13 * 16 = 208 does not.
constexpr int kMaxListHeight = 200;
constexpr int kKeypadHeight = 94;

// Keys of the numeric pad and of the "=" and "|" keys.
constexpr std::uint16_t kNumpad0 = 0x60;
constexpr std::uint16_t kNumpad9 = 0x69;
constexpr std::uint16_t kMultiply = 0x6A;
constexpr std::uint16_t kAdd = 0x6B;
constexpr std::uint16_t kSubtract = 0x6D;
constexpr std::uint16_t kDecimal = 0x6E;
constexpr std::uint16_t kDivide = 0x6F;
constexpr std::uint16_t kOemPlus = 0xBB;
constexpr std::uint16_t kOemPipe = 0xDC;

// Read on each call, so a change to FormatSettings takes effect at once.
Char DecimalSeparator() { return FormatSettings.DecimalSeparator; }

bool IsOperator(Char c) { return c == u'+' || c == u'-' || c == u'*' || c == u'/'; }

// acc op value; a division by 0 gives 0.
double Operate(double acc, Char op, double value) {
  switch (op) {
    case u'+': return acc + value;
    case u'-': return acc - value;
    case u'*': return acc * value;
    case u'/': return value == 0 ? 0 : acc / value;
    default: return acc;
  }
}

}  // namespace

// The display is rounded while nOld keeps full precision. With a decimal comma, 1 / 3 = shows
// 0,33, yet * 3 = after it gives 1,00, because an operator typed after a result continues from
// nOld.
String CalculatorNumberText(double value) { return FormatFloat(u"0.00", value); }

// ---------------------------------------------------------------- TNkCalculation

void TNkCalculation::AddLine(const String& line) {
  History.push_back(line);
  // The newest line becomes the selected one, so the space key edits the last operand unless the
  // user picks another.
  Selected = static_cast<int>(History.size()) - 1;
}

void TNkCalculation::Apply(Char op, double value) { nOld = Operate(nOld, op, value); }

// An operator is stored in cOpr and applied when its right-hand number is finished. 2 + 3 = adds
// the lines +2,00, +3,00 and =5,00. bZap means the display holds a finished figure that the next
// digit replaces; bEnd means the last step was "=".
TCalcKeyResult TNkCalculation::Key(Char key) {
  bool commit = false;
  // Enter calculates like "=" and also asks the window to hand the result over. Space returns
  // before any state is touched.
  if (key == u'\r') {
    key = u'=';
    commit = true;
  } else if (key == u' ') {
    return TCalcKeyResult::EditLine;
  }
  // Comma and point both type the configured separator, which is why the keypad can send a fixed
  // point.
  if (key == u',' || key == u'.') key = DecimalSeparator();
  if (key >= u'a' && key <= u'z') key = static_cast<Char>(key - u'a' + u'A');

  const Char sep = DecimalSeparator();
  if (key == u'\b' || key == u'D') {
    if (!cNum.empty()) cNum.pop_back();
    bZap = false;
    bEnd = false;
  } else if (key == 27) {
    return TCalcKeyResult::Close;
  } else if (IsOperator(key) || key == u'%' || key == u'=') {
    // Without a new number an operator just replaces the pending one: 2 + * 3 = gives 6.
    if (!bZap) {
      double v = SafeStrToFloat(cNum);
      if (key == u'%') {
        // After "+" or "-" the percentage is taken of the running total: 200 + 10 % adds 200 * 10
        // / 100 = 20 and gives 220. After "*" or "/" it is a plain hundredth: 200 * 10 %
        // multiplies by 0,1 and gives 20. Either way the key then finishes the sum like "=".
        v = cOpr == u'*' || cOpr == u'/' ? v / 100 : nOld * v / 100;
        key = u'=';
      }
      Apply(cOpr, v);
      // The line keeps the operator and the value at two decimals. ReplaceLine later reads both
      // back from this text.
      AddLine(String(1, cOpr) + CalculatorNumberText(v));
      cNum = CalculatorNumberText(nOld);
      if (key == u'=') AddLine(u"=" + cNum);
      bZap = true;
    }
    if (key == u'=') {
      // A "+" pending on a total of 0 simply takes in the first number of the next calculation;
      // the digit branch below sets that 0.
      cOpr = u'+';
      bEnd = true;
    } else {
      cOpr = key;
      bEnd = false;
    }
  } else if ((key >= u'0' && key <= u'9') || key == sep) {
    // A digit after "=" starts a new calculation. The "_" line marks the border, and ReplaceLine
    // resets its total there.
    if (bEnd) {
      AddLine(u"_");
      nOld = 0;
      bEnd = false;
    }
    if (bZap) {
      cNum.clear();
      bZap = false;
    }
    // A second separator in the same number is ignored.
    if (key != sep || cNum.find(sep) == String::npos) cNum += key;
  } else if (key == u'C') {
    ClearList();
  } else if (key == u'E') {
    // Drops the number being typed but keeps the total and the pending operator. A figure that is
    // already finished is left as it is.
    if (!bZap) {
      cNum.clear();
      bZap = true;
    }
  } else if (key == u'X') {
    const double v = SafeStrToFloat(cNum);
    // Works on a number being entered, and not on 0, which has no reciprocal.
    if (!bZap && v != 0) cNum = CalculatorNumberText(1 / v);
  } else if (key == u'|') {
    if (!bZap) cNum = CalculatorNumberText(-SafeStrToFloat(cNum));
  }
  return commit ? TCalcKeyResult::Commit : TCalcKeyResult::None;
}

// Leaves the history alone; ClearList is the one that empties it. bZap lets the first digit
// replace the displayed zero.
void TNkCalculation::Reset() {
  cOpr = u'+';
  cNum = CalculatorNumberText(0);
  nOld = 0;
  nMem = 0;
  bZap = true;
  bEnd = false;
}

void TNkCalculation::ResetTo(double value) {
  // The sign moves into the pending operator. -12,5 becomes the entry 12,50 with "-" pending, and
  // "=" computes 0 - 12,5. bZap is off, so the value counts as a typed operand for the next
  // operator.
  cNum = CalculatorNumberText(std::fabs(value));
  cOpr = value < 0 ? u'-' : u'+';
  nOld = 0;
  nMem = 0;
  bZap = false;
  bEnd = false;
}

// Unlike Reset, this empties the history and keeps the memory value.
void TNkCalculation::ClearList() {
  History.clear();
  Selected = -1;
  nOld = 0;
  cNum = CalculatorNumberText(0);
  cOpr = u'+';
  bZap = true;
  bEnd = false;
}

void TNkCalculation::MemoryAdd() { nMem += SafeStrToFloat(cNum); }
void TNkCalculation::MemorySubtract() { nMem -= SafeStrToFloat(cNum); }
void TNkCalculation::MemoryClear() { nMem = 0; }
void TNkCalculation::MemoryRecall() {
  cNum = CalculatorNumberText(nMem);
  // The recalled value counts as typed, so the next operator uses it as an operand.
  bZap = false;
}

// Accepts lines that start with an operator. Result lines, "_" borders and indexes outside the
// list give false and leave op and number untouched.
bool TNkCalculation::OperandOf(int index, Char& op, String& number) const {
  if (index < 0 || index >= static_cast<int>(History.size())) return false;
  const String& line = History[static_cast<std::size_t>(index)];
  if (line.empty() || !IsOperator(line[0])) return false;
  op = line[0];
  number = line.substr(1, 30);
  return true;
}

// Rewrites one operand and replays the whole history. With +2,00, *3,00, =6,00, changing the first
// line to 4 gives +4,00, *3,00, =12,00.
bool TNkCalculation::ReplaceLine(int index, Char op, StringView text) {
  Char old;
  String number;
  if (!OperandOf(index, old, number) || !IsOperator(op)) return false;
  History[static_cast<std::size_t>(index)] = String(1, op) + CalculatorNumberText(SafeStrToFloat(text));
  double acc = 0;
  // The replay starts from 0 at the top, since a changed operand affects the total of its own
  // section, up to the next "_". Result lines are rewritten in place, hence the non-const
  // reference.
  for (String& line : History) {
    if (line.empty()) continue;
    if (IsOperator(line[0])) acc = Operate(acc, line[0], SafeStrToFloat(line.substr(1)));
    else if (line[0] == u'_') acc = 0;
    else if (line[0] == u'=') line = u"=" + CalculatorNumberText(acc);
  }
  // Leaves the state as after a finished operation: the new total is shown, the next digit
  // replaces it and the next operator continues from it.
  nOld = acc;
  cNum = CalculatorNumberText(acc);
  cOpr = u'+';
  bZap = true;
  return true;
}

// ---------------------------------------------------------------- TfrmNkCalcul

TfrmNkCalcul::TfrmNkCalcul(TComponent* owner) : TForm(owner) {
  SetName(u"frmNkCalcul");
  SetCaption(u"Calculadora");
  SetBorderStyle(bsDialog);
  // The form sees the keys ahead of its controls, so typing works wherever the focus is.
  SetKeyPreview(true);
  SetClientWidth(164);
  SetClientHeight(176);

  pnlContainer = new TPanel(this);
  pnlContainer->SetName(u"pnlContainer");
  pnlContainer->SetParent(this);
  pnlContainer->SetBounds(0, 0, 164, 26);
  pnlContainer->SetBevelOuter(bvNone);
  pnlContainer->SetCaption(String());

  pnlDisplay = new TPanel(this);
  pnlDisplay->SetName(u"pnlDisplay");
  pnlDisplay->SetParent(pnlContainer);
  pnlDisplay->SetBounds(3, 3, 140, 20);
  pnlDisplay->SetAlignment(taRightJustify);
  pnlDisplay->SetColor(clWindow);
  pnlDisplay->SetBorderStyle(pbsSingle);
  pnlDisplay->SetBevelOuter(bvNone);
  pnlDisplay->Font()->SetName(u"Arial");
  pnlDisplay->Font()->SetSize(13);
  pnlDisplay->SetHint(u"Calculadora OnLine");
  pnlDisplay->SetCaption(u"0,00");

  lblMem = new TLabel(this);
  lblMem->SetName(u"lblMem");
  lblMem->SetParent(pnlContainer);
  lblMem->SetBounds(147, 5, 12, 16);
  lblMem->SetCaption(u"M");
  lblMem->Font()->SetName(u"Arial");
  lblMem->Font()->SetSize(12);
  lblMem->Font()->SetStyle(fsBold);
  lblMem->SetVisible(false);

  pnlFundo = new TPanel(this);
  pnlFundo->SetName(u"pnlFundo");
  pnlFundo->SetParent(this);
  pnlFundo->SetBounds(0, 26, 164, kKeypadHeight);
  pnlFundo->SetCaption(String());

  pnlKeys = new TPanel(this);
  pnlKeys->SetName(u"pnlKeys");
  pnlKeys->SetParent(pnlFundo);
  pnlKeys->SetBounds(0, 0, 164, kKeypadHeight);
  pnlKeys->SetBevelOuter(bvNone);
  pnlKeys->SetCaption(String());
  BuildKeypad();

  // The history: its own borderless window above the calculator, one item high.
  fList = new TForm(this);
  fList->SetName(u"fList");
  fList->SetBorderStyle(bsNone);
  fList->SetKeyPreview(true);
  lbxHistorico = new TListBox(this);
  lbxHistorico->SetName(u"lbxHistorico");
  lbxHistorico->SetParent(fList);
  lbxHistorico->SetAlign(alClient);
  lbxHistorico->Font()->SetName(u"Arial");
  lbxHistorico->SetHint(u"Histórico de cálculos|Tecle Espaço para alterar");
  // The value edit and the sign edit share their handlers. Moving the focus out of either ends the
  // editing, so the sign is changed by typing an operator in the value edit, without leaving it.
  auto makeEdit = [this](const char16_t* name) {
    auto* edit = new TNqEdit(this);
    edit->SetName(name);
    edit->SetParent(fList);
    edit->SetVisible(false);
    edit->SetValidation(edit->Validation() + TValidateConstants{vcBackValidation});
    edit->OnKeyPress = [this](TObject* sender, Char& key) { EditKeyPress(sender, key); };
    edit->OnKeyDown = [this](TObject* sender, std::uint16_t& key, TShiftState shift) { EditKeyDown(sender, key, shift); };
    edit->OnExit = [this](TObject*) { LeaveEditor(); };
    return edit;
  };
  edtValor = makeEdit(u"edtValor");
  edtSinal = makeEdit(u"edtSinal");
  fList->SetBounds(0, 0, 160, kItemHeight);

  OnKeyPress = [this](TObject* sender, Char& key) { FormKeyPress(sender, key); };
  OnKeyDown = [this](TObject* sender, std::uint16_t& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
  OnKeyUp = [this](TObject* sender, std::uint16_t& key, TShiftState shift) { FormKeyUp(sender, key, shift); };
  // The history is a window of its own and can have the focus, so it passes its keys to the same
  // handlers.
  fList->OnKeyPress = OnKeyPress;
  fList->OnKeyDown = OnKeyDown;
  fList->OnKeyUp = OnKeyUp;

  nHeight = kKeypadHeight + pnlContainer->Height() + kItemHeight;
  SetClientHeight(pnlFundo->Height() + pnlContainer->Height());
  calc_.Reset();
}

TfrmNkCalcul::~TfrmNkCalcul() = default;

TNqSpeedButton* TfrmNkCalcul::AddButton(const char16_t* name, const char16_t* caption, Char key, int left, int top,
                                        TColor color) {
  auto* button = new TNqSpeedButton(this);
  button->SetName(name);
  button->SetParent(pnlKeys);
  button->SetBounds(left, top, 19, 15);
  button->SetFlat(true);
  button->SetCaption(caption);
  // The tag is the character the button types. The memory buttons have 0 there, because
  // ButtonClick recognises them by name.
  button->SetTag(key);
  button->Font()->SetColor(color);
  button->OnClick = [this](TObject* sender) { ButtonClick(sender); };
  buttons_.push_back(button);
  return button;
}

void TfrmNkCalcul::BuildKeypad() {
  // Four rows; the memory column at 3, digits and operators at 31 .. 117, the clear keys at 138.
  const int rows[4] = {4, 26, 48, 70};
  // A fixed point will do, because Key replaces it with the configured separator.
  const Char sep = u'.';
  AddButton(u"spbMC", u"MC", 0, 3, rows[0], clRed);
  AddButton(u"spbMR", u"MR", 0, 3, rows[1], clRed);
  AddButton(u"spbMS", u"M-", 0, 3, rows[2], clRed);
  AddButton(u"spbMA", u"M+", 0, 3, rows[3], clRed);
  const int columns[3] = {31, 52, 73};
  const char16_t* digits[10] = {u"spb0", u"spb1", u"spb2", u"spb3", u"spb4", u"spb5", u"spb6", u"spb7", u"spb8", u"spb9"};
  for (int d = 1; d <= 9; ++d) {
    // Lays the digits out like a numeric pad with 7, 8, 9 on top: for 7 the row is 2 - 6 / 3 = 0
    // and the column 6 % 3 = 0; for 1 the row is 2.
    const int row = 2 - (d - 1) / 3;
    AddButton(digits[d], String(1, static_cast<Char>(u'0' + d)).c_str(), static_cast<Char>(u'0' + d),
              columns[(d - 1) % 3], rows[row], clBlack);
  }
  AddButton(u"spb0", u"0", u'0', columns[0], rows[3], clBlack);
  AddButton(u"spbSignal", u"+/-", u'|', columns[1], rows[3], clBlack);
  AddButton(u"spbPoint", u",", sep, columns[2], rows[3], clBlack);
  AddButton(u"spbDivide", u"/", u'/', 96, rows[0], clBlack);
  AddButton(u"spbMultiply", u"*", u'*', 96, rows[1], clBlack);
  AddButton(u"spbSubtract", u"-", u'-', 96, rows[2], clBlack);
  AddButton(u"spbAdd", u"+", u'+', 96, rows[3], clBlack);
  AddButton(u"spbPercent", u"%", u'%', 117, rows[0], clBlack);
  AddButton(u"spbFrac", u"1/&x", u'X', 117, rows[1], clBlack);
  AddButton(u"spbEqual", u"=", u'=', 117, rows[2], clBlack);
  AddButton(u"spbDel", u"&Del", u'\b', 138, rows[0], clMaroon);
  AddButton(u"spbC", u"&C", u'C', 138, rows[1], clMaroon);
  AddButton(u"spbCE", u"C&E", u'E', 138, rows[2], clMaroon);
}

// Returns null for an unknown name; the key handlers test for that.
TNqSpeedButton* TfrmNkCalcul::Button(StringView name) const {
  for (TNqSpeedButton* button : buttons_)
    if (SameText(button->Name(), name)) return button;
  return nullptr;
}

void TfrmNkCalcul::ButtonClick(TObject* Sender) {
  auto* button = dynamic_cast<TNqSpeedButton*>(Sender);
  if (button == nullptr) return;
  const String& name = button->Name();
  if (name == u"spbMC") calc_.MemoryClear();
  else if (name == u"spbMR") calc_.MemoryRecall();
  else if (name == u"spbMS") calc_.MemorySubtract();
  else if (name == u"spbMA") calc_.MemoryAdd();
  else {
    // Other buttons act as typed keys, so mouse and keyboard share one path, including its
    // refresh. Memory buttons bypass it, need the Refresh below and still work while a history
    // line is being edited.
    Char key = static_cast<Char>(button->Tag());
    FormKeyPress(this, key);
    return;
  }
  Refresh();
}

void TfrmNkCalcul::Open() {
  SetClientHeight(pnlFundo->Height() + pnlContainer->Height());
  Refresh();
  Show();
  BringToFront();
}

void TfrmNkCalcul::Invoke() {
  // A history left over from an edit is dropped, while one from an earlier free-standing use is
  // kept. With eSource null, Enter calculates but writes nothing and leaves the window open.
  if (lastSource_ != nullptr) ClearList();
  lastSource_ = nullptr;
  eSource = nullptr;
  calc_.Reset();
  TCustomForm::SetPosition(poScreenCenter);
  Open();
}

void TfrmNkCalcul::Compute(TCustomEdit* edit, Char key) {
  // Returning to the same edit keeps its history. The comparison has to come before lastSource_ is
  // overwritten.
  if (edit != lastSource_) ClearList();
  lastSource_ = edit;
  eSource = edit;
  calc_.ResetTo(edit != nullptr ? SafeStrToFloat(edit->Text()) : 0);
  if (edit != nullptr) {
    // The display over the edit, as wide as the edit (at most the display area).
    const TPoint at = edit->ClientToScreen(Point(0, 0));
    TCustomForm::SetPosition(poDesigned);
    // Shifts the window by the display's offset in it: an edit at 200, 150 puts the window at 197,
    // 147. The display is then at most 164 - 3 = 161 wide.
    SetBounds(at.X - pnlDisplay->Left(), at.Y - pnlDisplay->Top(), Width(), Height());
    pnlDisplay->SetWidth(std::min(edit->Width(), pnlContainer->Width() - pnlDisplay->Left()));
  }
  Open();
  // Sent after Open, so the key acts on a window that is already visible; an operator typed in the
  // edit takes its value as the first operand.
  if (key != 0) FormKeyPress(this, key);
}

void TfrmNkCalcul::ClearList() {
  calc_.ClearList();
  Refresh();
}

void TfrmNkCalcul::FormKeyPress(TObject* /*Sender*/, Char& Key) {
  if (EditingLine()) return;  // the line editor takes the key
  const TCalcKeyResult result = calc_.Key(Key);
  // Consumed in every case below, so the focused control does not handle the key as well.
  Key = 0;
  switch (result) {
    case TCalcKeyResult::Close:
      Close();
      return;
    case TCalcKeyResult::EditLine:
      BeginEditLine();
      return;
    case TCalcKeyResult::Commit:
      Refresh();
      // The edit receives the display text, rounded to two decimals. With no edit, or a read-only
      // one, the window stays open with the result.
      if (eSource != nullptr && !eSource->ReadOnly()) {
        eSource->SetText(calc_.cNum);
        Close();
      }
      return;
    case TCalcKeyResult::None:
      Refresh();
      return;
  }
}

// Maps virtual key codes to buttons; letter codes equal their capital letters, and pad code 0x67
// gives "spb7". Digits of the main keyboard row fall to the default and show no button pressed.
TNqSpeedButton* TfrmNkCalcul::ButtonForKey(std::uint16_t key) const {
  if (key >= kNumpad0 && key <= kNumpad9) return Button(u"spb" + IntToStr(key - kNumpad0));
  switch (key) {
    case VK_BACK:
    case u'D': return Button(u"spbDel");
    case u'C': return Button(u"spbC");
    case u'E': return Button(u"spbCE");
    case kMultiply: return Button(u"spbMultiply");
    case kAdd: return Button(u"spbAdd");
    case kSubtract: return Button(u"spbSubtract");
    case kDecimal: return Button(u"spbPoint");
    case kDivide: return Button(u"spbDivide");
    case kOemPlus: return Button(u"spbEqual");
    case kOemPipe: return Button(u"spbSignal");
    default: return nullptr;
  }
}

void TfrmNkCalcul::FormKeyDown(TObject* /*Sender*/, std::uint16_t& Key, TShiftState Shift) {
  if (Shift & ssAlt) {
    Close();
    return;
  }
  if (EditingLine()) return;
  // Shown pressed: a group of its own lets the button stay down until the key is released.
  if (TNqSpeedButton* button = ButtonForKey(Key)) {
    button->SetAllowAllUp(true);
    // A non-zero group is what lets the button stay down. The component index makes the number
    // differ per button, so two keys held together do not release each other.
    button->SetGroupIndex(1000 + button->ComponentIndex());
    button->SetDown(true);
  }
}

// Does not test for line editing, so a button pressed before the editor opened is still released.
void TfrmNkCalcul::FormKeyUp(TObject* /*Sender*/, std::uint16_t& Key, TShiftState Shift) {
  if (Shift & ssAlt) {
    Close();
    return;
  }
  TNqSpeedButton* button = Key == VK_RETURN ? Button(u"spbEqual") : ButtonForKey(Key);
  if (button != nullptr) {
    button->SetDown(false);
    button->SetGroupIndex(0);
  }
}

void TfrmNkCalcul::pnlDisplayDblClick(TObject* /*Sender*/) {
  Char key = u'\r';
  FormKeyPress(this, key);
}

void TfrmNkCalcul::lbxHistoricoDblClick(TObject* /*Sender*/) { BeginEditLine(); }

void TfrmNkCalcul::Refresh() {
  pnlDisplay->SetCaption(calc_.cNum);
  lblMem->SetVisible(calc_.MemoryShown());
  TStrings* items = lbxHistorico->Items();
  // Taken before the list is rebuilt, because the difference gives the number of growth steps; "="
  // adds two lines at once.
  const int before = items->Count();
  items->Clear();
  for (const String& line : calc_.History) items->Add(line);
  lbxHistorico->SetItemIndex(calc_.Selected);
  // The history window grows upwards by one item per new line while it stays within 200
  // pixels and on the screen; it shrinks back to one item when emptied.
  const int lines = items->Count();
  if (lines == 0) {
    fList->SetHeight(kItemHeight);
  } else if (lines > before) {
    for (int i = before; i < lines; ++i) {
      const int grown = fList->Height() + kItemHeight;
      // The window hangs above the calculator, so its top would be Top() - grown. With the
      // calculator at 100 it stops at 96 pixels, since 112 would leave the screen.
      if (grown <= kMaxListHeight && Top() - grown >= 0) fList->SetHeight(grown);
    }
  }
  // The lower edge must meet the calculator's top, so a new height needs a new position.
  PlaceList();
}

void TfrmNkCalcul::PlaceList() {
  // Sizing the form in the constructor can lead here before the history window exists.
  if (fList == nullptr) return;
  fList->SetBounds(Left() + 2, Top() - fList->Height(), std::max(0, Width() - 4), fList->Height());
}

void TfrmNkCalcul::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TForm::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Keeps the history window attached whenever the calculator is moved or resized.
  PlaceList();
}

void TfrmNkCalcul::DoShow() {
  TForm::DoShow();
  PlaceList();
  if (fList != nullptr) fList->Show();
}

void TfrmNkCalcul::DoHide() {
  if (fList != nullptr) fList->Hide();
  TForm::DoHide();
}

void TfrmNkCalcul::BeginEditLine() {
  Char op;
  String number;
  const int index = lbxHistorico->ItemIndex();
  // Nothing opens without a selection, or on a result or border line.
  if (!calc_.OperandOf(index, op, number)) return;
  editingLine_ = index;
  edtSinal->SetText(String(1, op));
  edtValor->SetText(number);
  // Places the editors over the line being changed: index 3 gives 48.
  const int top = index * kItemHeight;
  edtValor->SetBounds(0, top, std::max(0, fList->Width() - 12), kItemHeight);
  edtSinal->SetBounds(std::max(0, fList->Width() - 12), top, 12, kItemHeight);
  edtSinal->SetVisible(true);
  edtValor->SetVisible(true);
  // Leaving the editor accepts the change unless Escape clears this flag first.
  bUpd = true;
  // Comes last, because a hidden edit cannot take the focus.
  if (edtValor->CanFocus()) edtValor->SetFocus();
}

void TfrmNkCalcul::EditKeyPress(TObject* /*Sender*/, Char& Key) {
  if (!EditingLine()) return;
  const Char sep = DecimalSeparator();
  // Digits and backspace go on to the edit. What the rest of the method does not pass on is
  // consumed at its end, so letters cannot get into the number.
  if ((Key >= u'0' && Key <= u'9') || Key == u'\b') return;
  if (IsOperator(Key)) {
    edtSinal->SetText(String(1, Key));
  } else if (Key == u',' || Key == u'.') {
    // A second separator is accepted when the selected text, which it is about to replace,
    // contains the first one.
    const bool replacesSelected = edtValor->SelText().find(sep) != String::npos;
    if (edtValor->Text().find(sep) == String::npos || replacesSelected) {
      Key = sep;
      return;
    }
  } else if (Key == u'\r') {
    LeaveEditor();
  } else if (Key == 27) {
    // Cleared before leaving, so LeaveEditor closes the editors without changing the history.
    bUpd = false;
    LeaveEditor();
  }
  Key = 0;
}

void TfrmNkCalcul::EditKeyDown(TObject* /*Sender*/, std::uint16_t& Key, TShiftState /*Shift*/) {
  if (!EditingLine() || (Key != VK_UP && Key != VK_DOWN)) return;
  const int index = lbxHistorico->ItemIndex() + (Key == VK_UP ? -1 : 1);
  if (index >= 0 && index < lbxHistorico->Items()->Count()) lbxHistorico->SetItemIndex(index);
  Key = 0;
}

void TfrmNkCalcul::LeaveEditor() {
  if (!EditingLine()) return;
  const int index = editingLine_;
  // Reset before the edits are hidden, because hiding the focused one can fire OnExit and call
  // this method again; the test at the top then returns at once.
  editingLine_ = -1;
  edtValor->SetVisible(false);
  edtSinal->SetVisible(false);
  if (bUpd) {
    bUpd = false;
    const String sign = edtSinal->Text();
    if (!sign.empty()) calc_.ReplaceLine(index, sign[0], edtValor->Text());
    // ReplaceLine does not touch the selection, so the edited line is selected here and Refresh
    // carries that to the list.
    calc_.Selected = index;
  }
  Refresh();
}

// ---------------------------------------------------------------- TNkCalculator

TNkCalculator::TNkCalculator(TComponent* owner) : TCustomPanel(owner) {
  SetCaption(u" ");
  SetBevelOuter(bvNone);
  SetBounds(Left(), Top(), 24, 24);
  // The picture is optional. Without the resource picture_ stays null and Paint draws the bare
  // panel.
  if (ResourceExists(TResourceType::Bitmap, u"BM_CALCULATOR")) {
    picture_ = std::make_unique<TBitmap>();
    TResourceStream stream(TResourceType::Bitmap, u"BM_CALCULATOR");
    picture_->LoadFromStream(&stream);
    // The bottom left pixel supplies the transparent colour, so an empty bitmap must be ruled out
    // before reading it.
    if (picture_->Width() > 0 && picture_->Height() > 0) {
      picture_->SetTransparentColor(picture_->Pixel(0, picture_->Height() - 1));
      picture_->SetTransparent(true);
    }
  }
}

TNkCalculator::~TNkCalculator() = default;

TfrmNkCalcul* TNkCalculator::Calculator() {
  // Made on first use and owned by this component. Later calls get the same window, which is how
  // history and memory last between openings.
  if (form_ == nullptr) form_ = new TfrmNkCalcul(this);
  return form_;
}

void TNkCalculator::Paint() {
  TCustomPanel::Paint();
  if (!picture_ || picture_->Width() == 0) return;
  // Centres the picture: 16 pixels in a 24 pixel panel start at 4. A larger picture starts at 0
  // and not at a negative offset.
  Canvas()->Draw(std::max(0, (Width() - picture_->Width()) / 2), std::max(0, (Height() - picture_->Height()) / 2),
                 picture_.get());
}

void TNkCalculator::Click() {
  TCustomPanel::Click();
  Invoke();
}

void TNkCalculator::Invoke() { Calculator()->Invoke(); }

void TNkCalculator::Compute(TCustomEdit* edit, Char key) { Calculator()->Compute(edit, key); }

// ---------------------------------------------------------------- the action

TCalculatorAction::TCalculatorAction(TComponent* owner) : TAction(owner) {
  // The action owns a hidden calculator of its own, so it needs no form to supply one.
  calculator_ = new TNkCalculator(this);
  calculator_->SetName(u"dclCalculator1");
  calculator_->SetVisible(false);
}

bool TCalculatorAction::Execute() {
  calculator_->Invoke();
  return true;
}

// The list and the action belong to the owner and are freed with it; the caller must not delete
// the returned action.
TCalculatorAction* AddCalculatorAction(TComponent* owner) {
  auto* list = new TActionList(owner);
  auto* action = new TCalculatorAction(owner);
  action->SetActionList(list);
  action->SetShortCut(VK_F11);
  return action;
}

void AddPreviewCalculatorAction(TCustomForm* form) { AddCalculatorAction(form); }
