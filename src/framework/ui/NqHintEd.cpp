/*
 * Shows a borderless help balloon beside a control, with text looked up in a key=text file, and
 * lets that text be edited in documentation mode. ShowControlHint builds the topic, LoadHint finds
 * the nearest key and reads its text, ShowText displays it and ProjectBounds places it. Editing
 * ends in DoClose, which decides whether SaveHint rewrites the file. The key list is a cache tied
 * to the file's age, while texts are read from the file at each lookup.
 */
#include "framework/ui/NqHintEd.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "framework/system/NqClasse.h"
#include "framework/system/NqSystem.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "framework/system/NqVCLUtils.h"
#include "framework/ui/NqEdit.h"
#include "framework/ui/NqExtraCompo.h"
#include "framework/ui/NqFocusNavigation.h"
#include "platform/FileUtils.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/TextEncoding.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Timers.h"

namespace {

// Seven attempts have six waits between them, so with the default wait a locked file blocks the
// caller for about 6 * 500 ms = 3 s before the error passes on.
constexpr int kTries = 7;
constexpr int kTryWaitMs = 500;
const String kPlaceholder = u"(Sem texto de ajuda)";

// The function-local static is built on first use, so the hook can be set at any point of
// start-up.
std::function<void(int)>& WaitProc() {
  static std::function<void(int)> wait;
  return wait;
}

void WaitBeforeRetry() {
  if (WaitProc())
    WaitProc()(kTryWaitMs);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(kTryWaitMs));
}

// Runs an opening of the hint file up to 7 times; the last failure passes on.
template <class F>
auto Retried(F&& open) {
  // Leaves only by return or throw. Exceptions other than the two caught here pass on at the first
  // attempt.
  for (int attempt = 1;; ++attempt) {
    try {
      return open();
    } catch (const EInOutError&) {
      if (attempt >= kTries) throw;
    } catch (const EFileStreamError&) {
      if (attempt >= kTries) throw;
    }
    WaitBeforeRetry();
  }
}

// The file's lines (8-bit text).
std::vector<String> ReadLines(const String& fileName) {
  const RawByteString bytes = Retried([&] { return ReadFileBytes(fileName); });
  TStringList list;
  list.SetText(DecodeText(bytes, TTextEncoding::Ansi));
  std::vector<String> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.At(i));
  return lines;
}

// Cuts at the first "=", so the text may contain more of them: "a=b=c" has the key "a" and the
// text "b=c". A line without "=" gives an empty key, so callers test for "=" first.
String KeyOf(const String& line) {
  const auto eq = line.find(u'=');
  return eq == String::npos ? String() : line.substr(0, eq);
}

// Shows the wait cursor for the length of a scope. The destructor puts back the cursor found at
// construction, also when an exception ends the scope, so instances may nest.
class THourglass {
 public:
  THourglass() : saved_(Screen()->Cursor()) { Screen()->SetCursor(crHourGlass); }
  ~THourglass() { Screen()->SetCursor(saved_); }

 private:
  TCursor saved_;
};

// The part after the first ch ("" when there is none).
String After(const String& s, Char ch) {
  const auto p = s.find(ch);
  return p == String::npos ? String() : s.substr(p + 1);
}

// Unlike After, this returns the whole string when ch is missing.
String Before(const String& s, Char ch) {
  const auto p = s.find(ch);
  return p == String::npos ? s : s.substr(0, p);
}

// Keeps empty parts and returns at least one: "a||b" gives "a", "" and "b". ProjectBounds relies
// on this to count blank lines in the height.
std::vector<String> SplitAt(const String& s, Char ch) {
  std::vector<String> parts;
  std::size_t start = 0;
  for (;;) {
    const auto p = s.find(ch, start);
    parts.push_back(s.substr(start, p == String::npos ? String::npos : p - start));
    if (p == String::npos) break;
    start = p + 1;
  }
  return parts;
}

// Created without an owner by ShowControlHint, so it lives until FreeHintEditor or another delete;
// the window's destructor clears this pointer in either case.
TfrmNqHintEd* editor = nullptr;

}  // namespace

void SetHintFileWait(std::function<void(int ms)> wait) { WaitProc() = std::move(wait); }

TfrmNqHintEd* HintEditor() { return editor; }

void FreeHintEditor() {
  delete editor;
  editor = nullptr;
}

TControl* FindControlAtPoint(TWinControl* root, TPoint screenPoint) {
  if (!root->ClientRect().Contains(root->ScreenToClient(screenPoint))) return nullptr;
  TWinControl* window = root;
  // Goes down one level per pass and stops when no visible windowed child holds the point. Child
  // bounds are relative to their parent, so the point is converted again for each window.
  for (bool deeper = true; deeper;) {
    deeper = false;
    const TPoint p = window->ScreenToClient(screenPoint);
    // Runs backwards because later children lie on top of earlier ones, so the uppermost of
    // overlapping controls wins.
    for (int i = window->ControlCount() - 1; i >= 0; --i) {
      auto* w = dynamic_cast<TWinControl*>(window->Controls(i));
      if (w && w->Visible() && w->BoundsRect().Contains(p)) {
        window = w;
        deeper = true;
        break;
      }
    }
  }
  const TPoint p = window->ScreenToClient(screenPoint);
  for (int i = window->ControlCount() - 1; i >= 0; --i) {
    TControl* c = window->Controls(i);
    if (dynamic_cast<TWinControl*>(c) || !c->Visible() || !c->BoundsRect().Contains(p)) continue;
    if (auto* label = dynamic_cast<TCustomLabel*>(c); label && label->FocusControl()) return label->FocusControl();
    return c;
  }
  return window;
}

// Any failure while finding or showing the hint only hides the window, so asking for help never
// raises from the lookup. The window is created even for a null control.
void ShowControlHint(TControl* control) {
  if (!editor) editor = new TfrmNqHintEd(nullptr);
  if (!control) return;
  TfrmNqHintEd& ed = *editor;
  if (ed.Visible() && ed.fControl == control) return;
  try {
    String topic;
    if (!control->Name().empty()) {
      TComponent* owner = control->Owner();
      if (dynamic_cast<TCustomForm*>(owner)) {
        String path = FieldClassPath(owner, control->Name());
        // In a topic ":" separates the path from owner and control, so the path's own colons
        // become "|": "TBase:TMain" for edtName on Main gives "TBase|TMain:Main.edtName".
        std::replace(path.begin(), path.end(), u':', u'|');
        topic = path + u":" + owner->Name() + u"." + control->Name();
      } else {
        topic = control->Name();
      }
    }
    const bool doc = !GetParamByPrefix(u"/doc").empty();
    String text;
    // A blank stored text counts as not found. Documentation mode still opens the window then, so
    // that a first text can be written.
    const bool found = !topic.empty() && ed.LoadHint(topic, text) && !IsBlank(text);
    if (topic.empty() || (!doc && !found)) {
      ed.Hide();
      return;
    }
    if (doc) {
      String info = control->ClassName();
      if (auto* label = dynamic_cast<TCustomLabel*>(control))
        info += u": " + label->Caption();
      else if (dynamic_cast<TCustomEdit*>(control))
        info += u": " + control->Name();
      ed.pnlInfo->SetCaption(info);
      ed.pnlInfo->SetVisible(true);
    } else {
      ed.pnlInfo->SetVisible(false);
    }
    ed.Hide();
    ed.fControl = control;
    // Asks for the notice that lets Notification clear fControl if the control is destroyed while
    // its hint is up.
    control->FreeNotification(&ed);
    ed.fTopic = topic;
    ed.fCanEdit = doc;
    ed.fEditText = text;
    ed.ShowText();
  } catch (...) {
    ed.Hide();
  }
}

// ------------------------------------------------------------------ the window

TfrmNqHintEd::TfrmNqHintEd(TComponent* owner) : TForm(owner), fHintList(std::make_unique<TStringList>()) {
  SetName(u"frmNqHintEd");
  SetBorderStyle(bsNone);
  SetClientWidth(323);
  SetClientHeight(94);
  SetColor(clInfoBk);
  Font()->SetName(u"MS Sans Serif");
  Font()->SetSize(8);
  // The form must see keys before the memo does, or Enter would not reach FormKeyPress first.
  SetKeyPreview(true);

  pnlBorders = new TNqPanel(this);
  pnlBorders->SetName(u"pnlBorders");
  pnlBorders->SetParent(this);
  pnlBorders->SetAlign(alClient);
  pnlInfo = new TNqPanel(this);
  pnlInfo->SetName(u"pnlInfo");
  pnlInfo->SetParent(pnlBorders);
  pnlInfo->SetHeight(15);
  pnlInfo->SetAlign(alTop);
  pnlButtons = new TNqPanel(this);
  pnlButtons->SetName(u"pnlButtons");
  pnlButtons->SetParent(pnlBorders);
  pnlButtons->SetHeight(14);
  pnlButtons->SetAlign(alBottom);
  pnlButtons->Font()->SetStyle(fsBold);
  bvlSeparator = new TNqPanel(this);
  bvlSeparator->SetName(u"bvlSeparator");
  bvlSeparator->SetParent(pnlBorders);
  bvlSeparator->SetHeight(2);
  bvlSeparator->SetAlign(alBottom);
  pnlMargins = new TNqPanel(this);
  pnlMargins->SetName(u"pnlMargins");
  pnlMargins->SetParent(pnlBorders);
  pnlMargins->SetAlign(alClient);
  pbxArrow = new TPaintBox(this);
  pbxArrow->SetName(u"pbxArrow");
  pbxArrow->SetParent(pnlMargins);
  pbxArrow->SetBounds(0, 0, 9, 9);
  redContents = new TMemo(this);
  redContents->SetName(u"redContents");
  redContents->SetParent(pnlMargins);
  redContents->SetAlign(alClient);
  redContents->SetWordWrap(false);
  redContents->SetWantTabs(true);

  auto label = [this](const String& name, const String& caption, int left) {
    auto* l = new TNqLabel(this);
    l->SetName(name);
    l->SetParent(pnlButtons);
    l->SetCaption(caption);
    l->SetLeft(left);
    return l;
  };
  lblSave = label(u"lblSave", u" &Salvar ", 0);
  lblCancel = label(u"lblCancel", u" &Cancelar ", 50);
  lblEdit = label(u"lblEdit", u" &Editar ", 110);

  actProperties = new TActionList(this);
  auto action = [this](const String& name, const String& caption, TShortCut shortCut, TNotifyEvent handler) {
    auto* a = new TAction(this);
    a->SetName(name);
    a->SetCaption(caption);
    a->SetShortCut(shortCut);
    a->SetActionList(actProperties);
    a->OnExecute = std::move(handler);
    return a;
  };
  actEditText = action(u"actEditText", u"&Editar", ShortCut('E', ssAlt), [this](TObject* s) { actEditTextExecute(s); });
  actSaveText = action(u"actSaveText", u"&Salvar", ShortCut('S', ssAlt), [this](TObject* s) { actSaveTextExecute(s); });
  actCancel = action(u"actCancel", u"&Cancelar", ShortCut('C', ssAlt), [this](TObject* s) { actCancelExecute(s); });
  actExit = action(u"actExit", u"Sai&r", ShortCut(VK_ESCAPE, 0), [this](TObject* s) { actCancelExecute(s); });
  lblSave->OnClick = [this](TObject* s) { actSaveTextExecute(s); };
  lblCancel->OnClick = [this](TObject* s) { actCancelExecute(s); };
  lblEdit->OnClick = [this](TObject* s) { actEditTextExecute(s); };

  tmrHider = new TTimer(this);
  tmrHider->SetInterval(2000);
  tmrHider->SetOnTimer([this](TObject* s) { tmrHiderTimer(s); });

  const String alias = DefaultSystem ? DefaultSystem->Product()->Alias : String();
  // An alias refused here leaves the file name empty. FileAgeOrNone then gives -1, the key list
  // stays empty, LoadHint finds nothing and SaveHint returns at once.
  if (IsSafeFileName(alias)) fHintFileName = StartupFolder() + u"/" + alias + u".hnt";
}

TfrmNqHintEd::~TfrmNqHintEd() {
  if (editor == this) editor = nullptr;
}

void TfrmNqHintEd::Notification(TComponent* component, TOperation operation) {
  TForm::Notification(component, operation);
  if (operation == opRemove && component == fControl) fControl = nullptr;
}

bool TfrmNqHintEd::Editing() const { return !redContents->ReadOnly(); }

void TfrmNqHintEd::SetDocument(const String& value) {
  fDocument = value;
  fSettingDocument = true;
  redContents->SetText(value);
  fSettingDocument = false;
  // Runs after fDocument is set, because ProjectBounds measures fDocument and not the memo.
  redContentsChange(redContents);
}

void TfrmNqHintEd::redContentsChange(TObject*) {
  ProjectBounds();
  fSaveIt = true;
}

void TfrmNqHintEd::ShowText() {
  pnlButtons->SetVisible(fCanEdit);
  bvlSeparator->SetVisible(fCanEdit);
  lblSave->SetVisible(false);
  lblCancel->SetVisible(false);
  lblEdit->SetVisible(true);
  // Remembers that the memo holds only the placeholder, so that starting to edit clears it instead
  // of offering it as text.
  fZapIt = fEditText.empty();
  fDocument = fZapIt ? kPlaceholder : fEditText;
  redContents->SetText(fDocument);
  fSaveIt = false;
  // Must precede ProjectBounds, which adds editing room whenever the memo is writable.
  redContents->SetReadOnly(true);
  redContents->SetSelStart(0);
  ProjectBounds();
  SetVisible(true);  // on top, without taking the focus
  tmrHider->SetEnabled(true);
  if (fCanEdit) RevealAndFocusControl(redContents);
}

void TfrmNqHintEd::actEditTextExecute(TObject*) {
  lblEdit->SetVisible(false);
  lblCancel->SetVisible(true);
  lblSave->SetVisible(true);
  if (fZapIt) {
    fDocument.clear();
    redContents->SetText(String());
    fZapIt = false;
  }
  // Made writable before measuring, so the window grows by the extra room for typing.
  redContents->SetReadOnly(false);
  ProjectBounds();
  SafeSetFocus(redContents);
}

// Only closes; the writing happens in DoClose, and only if a change set fSaveIt.
void TfrmNqHintEd::actSaveTextExecute(TObject*) { Close(); }

void TfrmNqHintEd::actCancelExecute(TObject*) {
  // Cleared before Close, since DoClose would otherwise save the text being abandoned.
  fSaveIt = false;
  Close();
}

void TfrmNqHintEd::DoClose(TCloseAction& action) {
  TForm::DoClose(action);
  tmrHider->SetEnabled(false);
  if (!fSaveIt) return;
  fSaveIt = false;
  // An emptied memo counts as an empty text, which makes SaveHint remove the topic's lines. A text
  // equal to the one loaded leaves the file untouched.
  const String text = redContents->Lines()->Count() == 0 ? String() : fDocument;
  if (text != fEditText) {
    SaveHint(fTopic, text);
    fEditText = text;
  }
}

void TfrmNqHintEd::KeyPress(Char& key) {
  TForm::KeyPress(key);
  FormKeyPress(this, key);
}

void TfrmNqHintEd::FormKeyPress(TObject*, Char& Key) {
  // Enter acts only while the button bar is shown, that is in documentation mode. The first Enter
  // starts editing; later ones save at the start of a line and otherwise reach the memo as a
  // normal line break. Setting Key to 0 keeps a handled Enter out of the memo.
  if (Key != u'\r' || !pnlButtons->Visible()) return;
  if (!Editing()) {
    actEditTextExecute(this);
    Key = 0;
    return;
  }
  // At the start of a line: save and close.
  if (MemoCaretAtLineStart(redContents)) {
    actSaveTextExecute(this);
    Key = 0;
  }
}

void TfrmNqHintEd::tmrHiderTimer(TObject*) {
  if (!Visible() || Editing()) return;
  const TPoint cursor = Screen()->CursorPos();
  TControl* under = nullptr;
  // The first visible form holding the cursor decides; forms after it are not asked.
  for (int i = 0; i < Screen()->FormCount() && !under; ++i)
    if (TCustomForm* form = Screen()->Forms(i); form->Visible()) under = FindControlAtPoint(form, cursor);
  bool keep = under && (under == fControl || under == this);
  // The window's parts are created with it as owner, so walking up the owners recognises a cursor
  // resting on any of them, such as the memo or a label.
  for (TComponent* c = under; c && !keep; c = c->Owner()) keep = c == this;
  if (!keep) Hide();
}

// Sizes the window to fDocument, places it by the control and points the arrow back at it. Without
// a control it only resizes in place. The window's present size and the memo's must both be
// current, as their difference is taken as the frame.
void TfrmNqHintEd::ProjectBounds() {
  ITextMeasurer& measurer = CurrentTextMeasurer();
  const TFont& font = *redContents->Font();
  int textWidth = 0;
  int textHeight = 0;
  // Pairs of CR and LF become a single CR first, so each break gives one line. Two extra letters
  // per line leave a margin at the right.
  for (const String& line : SplitAt(StringReplace(fDocument, u"\r\n", u"\r", rfReplaceAll), u'\r')) {
    textWidth = std::max(textWidth, measurer.TextWidth(font, line + u"XX"));
    textHeight += measurer.TextHeight(font) + 1;
  }
  int width = textWidth + (Width() - redContents->Width());
  int height = textHeight + (Height() - redContents->Height());
  if (Editing()) {
    width += 10 * measurer.TextWidth(font, u"H");
    height += 2 * measurer.TextHeight(font);
  }
  // The upper limit is applied last and wins over the minimum: on a screen 300 wide the result is
  // 150, not 160.
  width = std::min(std::max(width, 160), Screen()->Width() / 2);
  height = std::min(std::max(height, 20), Screen()->Height() * 2 / 3);
  if (!fControl) {
    SetBounds(Left(), Top(), width, height);
    return;
  }
  const TPoint p = fControl->ClientToScreen(TPoint{0, 0});
  const TPoint q{p.X + fControl->Width(), p.Y + fControl->Height()};
  // Tries the right side, then the left, then below. With a screen 800 wide, a control from 700 to
  // 780 and a width of 160, the right side would end at 940, so the window starts at 700 - 160 =
  // 540. If the left side has no room either, it goes under the control, pushed left until it
  // fits.
  int left = q.X;
  int top = p.Y;
  if (left + width > Screen()->Width()) {
    left = p.X - width;
    if (left < 0) {
      left = p.X;
      top = q.Y;
      if (left + width > Screen()->Width()) left = Screen()->Width() - width;
    }
  }
  // Too low for the screen: the window moves above the control, but not past the top edge.
  if (top + height > Screen()->Height()) top = std::max(p.Y - height, 0);
  SetBounds(left, top, width, height);

  const int wl = left, wt = top, wr = left + width, wb = top + height;
  // Compares both edges on an axis, so a window shifted as a whole decides the direction. Vertical
  // shifts are tested first; a window placed beside the control shares its top edge, fails both
  // vertical tests and gets a sideways arrow.
  if (p.Y < wt && q.Y < wb)
    fArrow = 0;
  else if (wt < p.Y && wb < q.Y)
    fArrow = 2;
  else if (p.X < wl && q.X < wr)
    fArrow = 3;
  else if (wl < p.X && wr < q.X)
    fArrow = 1;
  else
    fArrow = p.X < wl ? 3 : 0;
  // Taken after SetBounds, because the conversion depends on the window's new position.
  const TPoint c = pnlMargins->ScreenToClient(p);
  const int bw = pbxArrow->Width(), bh = pbxArrow->Height();
  const int pw = pnlMargins->Width(), ph = pnlMargins->Height();
  TPoint at{};
  switch (fArrow) {
    case 0: at = {c.X, 1}; break;
    case 1: at = {pw - bw - 1, c.Y}; break;
    case 2: at = {c.X, ph - bh - 1}; break;
    default: at = {1, c.Y}; break;
  }
  // Keeps the arrow inside the panel when the control's corner lies beyond it; the outer max wins
  // if the panel is smaller than the arrow.
  at.X = std::max(0, std::min(at.X, pw - bw));
  at.Y = std::max(0, std::min(at.Y, ph - bh));
  pbxArrow->SetBounds(at.X, at.Y, bw, bh);
}

// ------------------------------------------------------------------ the hint file

double TfrmNqHintEd::FileAgeOrNone() const {
  TDateTime age = 0;
  if (fHintFileName.empty() || !FileAge(fHintFileName, age)) return -1;
  return age;
}

void TfrmNqHintEd::ReadKeys() {
  fHintList->Clear();
  if (fHintFileName.empty() || !FileExists(fHintFileName)) {
    fHintLastUpdate = -1;
    return;
  }
  THourglass hourglass;
  for (const String& line : ReadLines(fHintFileName))
    if (line.find(u'=') != String::npos) fHintList->Add(KeyOf(line));
  fHintLastUpdate = FileAgeOrNone();
}

void TfrmNqHintEd::RefreshKeys() {
  // Any difference in age reloads, so an older file put in place is noticed as well. A vanished
  // file gives -1, and ReadKeys then empties the list.
  if (FileAgeOrNone() != fHintLastUpdate) ReadKeys();
}

// Ranks how well a key fits a topic, lower being nearer. It lets a hint stored for a form be found
// from a related form that has a class in common and a control of the same name.
int TfrmNqHintEd::TopicDistance(const String& topic, const String& key) {
  const String t = After(topic, u':');
  const String k = After(key, u':');
  if (SameText(t, k)) return 0;
  // With different owners the control names must still agree, and this comparison is
  // case-sensitive, unlike the others here.
  if (After(t, u'.') != After(k, u'.')) return -1;
  const std::vector<String> tp = SplitAt(Before(topic, u':'), u'|');
  const std::vector<String> kp = SplitAt(Before(key, u':'), u'|');
  // Stops at the first common class in the topic's order. Paths "TA|TB" and "TB|TC" meet at i = 1,
  // j = 0, giving 2 + 1 = 3; equal first classes give 2, so 0 stays reserved for the same owner
  // and control.
  for (std::size_t i = 0; i < tp.size(); ++i)
    for (std::size_t j = 0; j < kp.size(); ++j)
      if (SameText(tp[i], kp[j])) return static_cast<int>(i + 1 + j + 1);
  return -1;
}

String TfrmNqHintEd::FindBestKey(const String& topic) const {
  String best;
  int bestDistance = -1;
  for (int i = 0; i < fHintList->Count(); ++i) {
    String key = fHintList->At(i);
    // A key without a path gets an empty one, so that After returns its owner and control. The
    // stored form is what gets returned, since LoadHint compares it with the file's keys.
    if (key.find(u':') == String::npos) key = u":" + key;
    const int d = TopicDistance(topic, key);
    if (d >= 0 && (bestDistance < 0 || d < bestDistance)) {
      bestDistance = d;
      best = fHintList->At(i);
    }
  }
  return best;
}

bool TfrmNqHintEd::LoadHint(const String& topic, String& text) {
  text.clear();
  RefreshKeys();
  const String best = FindBestKey(topic);
  if (best.empty()) return false;
  THourglass hourglass;
  // The list holds keys only, so the file is read again for the text. The first line with the key
  // wins.
  for (const String& line : ReadLines(fHintFileName))
    if (line.find(u'=') != String::npos && KeyOf(line) == best) {
      text = After(line, u'=');
      DecodeLineBreaks(text);
      break;
    }
  return true;
}

void TfrmNqHintEd::SaveHint(const String& topic, const String& text) {
  if (fHintFileName.empty()) return;
  RefreshKeys();
  THourglass hourglass;
  String encoded = text;
  EncodeLineBreaks(encoded);
  TStringList out;
  // Placed first, so the lookup meets the new text before any other line.
  if (!encoded.empty()) out.Add(topic + u"=" + encoded);
  const bool exists = FileExists(fHintFileName);
  if (exists)
    for (const String& line : ReadLines(fHintFileName))
      if (line.find(u'=') == String::npos || KeyOf(line) != topic) out.Add(line);
  // The new content is written in full beside the old file before any renaming: for "abc.hnt",
  // "abc.$$$" is written, the old file becomes "abc.~hn", then the new one takes its name. A
  // failed write thus leaves the hint file as it was.
  const String temp = ChangeFileExt(fHintFileName, u".$$$");
  const RawByteString bytes = EncodeText(out.Text(), TTextEncoding::Ansi, false);
  Retried([&] {
    CreateNewFileBytes(temp, bytes);
    return 0;
  });
  try {
    if (exists) {
      const String backup = ChangeFileExt(fHintFileName, u".~hn");
      // The earlier backup has to go first to free the name for the rename.
      DeleteFile(backup);
      if (!RenameFile(fHintFileName, backup))
        throw EInOutError(u"Cannot create file \"%s\". %s", {backup, String(u"rename failed")});
    }
    if (!RenameFile(temp, fHintFileName))
      throw EInOutError(u"Cannot create file \"%s\". %s", {fHintFileName, String(u"rename failed")});
  } catch (...) {
    // Removes the temporary file before passing the error on, so no half-finished save is left
    // behind.
    DeleteFile(temp);
    throw;
  }
}
