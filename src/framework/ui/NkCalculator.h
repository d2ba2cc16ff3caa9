#pragma once
// The pop-up calculator: TNkCalculation (the calculation itself: entry, accumulator, memory,
// pending operator and the history lines, driven by key characters), TfrmNkCalcul (its window,
// built in code: a keypad with a one-line display and, above it, a separate window listing the
// history, whose operand lines can be edited and the whole calculation recomputed),
// TNkCalculator (a 24 x 24 panel that opens the window), TCalculatorAction (an action that
// opens a hidden TNkCalculator) and AddCalculatorAction / AddPreviewCalculatorAction (F11).
//
// Numbers are shown fixed-point with 2 decimals and the locale's decimal separator ("1234,50")
// and read with SafeStrToFloat (a text that does not convert is 0); a division by 0 gives 0.
// Nothing here raises to its user. Main thread only.
#include <cstdint>
#include <vector>

#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

class TCustomEdit;
class TLabel;
class TListBox;
class TNqEdit;
class TNqSpeedButton;

// What a key asks of the window once the calculation has taken it.
enum class TCalcKeyResult { None, Commit, Close, EditLine };

class TNkCalculation {
 public:
  // Takes one key character: Enter (#13) acts as "=" and asks to commit, Escape (#27) asks
  // to close, Space asks to edit the selected history line; "," and "." are the decimal
  // separator; letters count in upper case (Backspace or "D" delete, "C" clears the history,
  // "E" clears the entry, "X" inverts, "|" changes the sign).
  TCalcKeyResult Key(Char key);
  // The state of a fresh opening (Invoke): entry "0,00", operator "+", accumulator and memory 0.
  void Reset();
  // The state of an opening from an edit holding value (Compute): the entry is |value|, the
  // operator "-" for a negative value, else "+".
  void ResetTo(double value);
  // Empties the history; accumulator 0, entry "0,00", operator "+" (the memory stays).
  void ClearList();
  // The memory keys; MemoryShown tells whether "M" is to be shown.
  void MemoryAdd();
  void MemorySubtract();
  void MemoryClear();
  void MemoryRecall();
  bool MemoryShown() const { return nMem != 0; }
  // Replaces history line index (an operand line) by op and the number of text, then
  // recomputes every line from an accumulator of 0 ("=" lines rewritten, "_" and a division by
  // 0 resetting it); the result becomes the entry. False (nothing changes) for an index that is
  // no operand line or an op that is no operator.
  bool ReplaceLine(int index, Char op, StringView text);
  // The operator and number of an operand line ("+3,00": '+' and "3,00"); false for another line.
  bool OperandOf(int index, Char& op, String& number) const;

  // The entry's text, shown in the display.
  String cNum = u"0,00";
  double nOld = 0;  // accumulator
  double nMem = 0;  // memory
  Char cOpr = u'+';
  bool bZap = true;   // the next digit starts a new entry
  bool bEnd = false;  // the last key was "="
  // The history lines ("+2,00", "=5,00", "_"), and the selected one (-1: none).
  std::vector<String> History;
  int Selected = -1;

 private:
  void AddLine(const String& line);
  void Apply(Char op, double value);
};

// The number text of the calculator: fixed, 2 decimals, the locale's separator.
String CalculatorNumberText(double value);

class TfrmNkCalcul : public TForm {
 public:
  DARUZ_CLASS_NAME(TfrmNkCalcul)
  explicit TfrmNkCalcul(TComponent* owner);
  ~TfrmNkCalcul() override;

  // Opens centred: a fresh calculation (the history cleared when the last opening served an
  // edit); shown and focused.
  void Invoke();
  // Opens over edit with its number as the entry, then takes key as the first key (0: none).
  // The history is cleared when edit differs from the last one.
  void Compute(TCustomEdit* edit, Char key);
  void ClearList();

  // The window's key handler (ignored while a history line is edited); see TNkCalculation.
  // With Enter, an edit that is not read-only receives the entry and the window closes.
  void FormKeyPress(TObject* Sender, Char& Key);
  void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
  void FormKeyUp(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
  // Double-clicks: the display sends Enter; a history line opens it for editing.
  void pnlDisplayDblClick(TObject* Sender);
  void lbxHistoricoDblClick(TObject* Sender);
  bool EditingLine() const { return editingLine_ >= 0; }

  const TNkCalculation& Calculation() const { return calc_; }
  TCustomEdit* Source() const { return eSource; }

  TForm* fList = nullptr;  // the history window, owned by the calculator
  TListBox* lbxHistorico = nullptr;
  TNqEdit* edtValor = nullptr;
  TNqEdit* edtSinal = nullptr;
  TPanel* pnlContainer = nullptr;
  TPanel* pnlDisplay = nullptr;
  TLabel* lblMem = nullptr;
  TPanel* pnlFundo = nullptr;
  TPanel* pnlKeys = nullptr;
  // The keypad's buttons by name (spb0 .. spb9, spbAdd, ...), Tag the key character.
  TNqSpeedButton* Button(StringView name) const;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

 protected:
  void DoShow() override;
  void DoHide() override;

 private:
  void BuildKeypad();
  TNqSpeedButton* AddButton(const char16_t* name, const char16_t* caption, Char key, int left, int top, TColor color);
  void ButtonClick(TObject* Sender);
  void Open();
  // The display, the "M" label and the history window after a change of the calculation.
  void Refresh();
  void PlaceList();
  void BeginEditLine();
  void EditKeyPress(TObject* Sender, Char& Key);
  void EditKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
  void LeaveEditor();
  TNqSpeedButton* ButtonForKey(std::uint16_t key) const;

  TNkCalculation calc_;
  TCustomEdit* eSource = nullptr;
  TCustomEdit* lastSource_ = nullptr;
  bool bUpd = false;
  int editingLine_ = -1;
  int nHeight = 0;
  std::vector<TNqSpeedButton*> buttons_;
};

class TNkCalculator : public TCustomPanel {
 public:
  DARUZ_CLASS_NAME(TNkCalculator)
  // Caption " ", no bevel, 24 x 24; the picture "BM_CALCULATOR" when the library has one.
  explicit TNkCalculator(TComponent* owner);
  ~TNkCalculator() override;

  // The platform's click, then Invoke.
  void Click() override;
  // Opens the window centred on the screen.
  void Invoke();
  // Opens the window over edit, taking key as the first key.
  void Compute(TCustomEdit* edit, Char key);
  // The window, created on first use.
  TfrmNkCalcul* Calculator();
  TBitmap* Picture() const { return picture_.get(); }

 protected:
  // The picture centred, never at a negative position.
  void Paint() override;

 private:
  std::unique_ptr<TBitmap> picture_;
  TfrmNkCalcul* form_ = nullptr;
};

class TCalculatorAction : public TAction {
 public:
  DARUZ_CLASS_NAME(TCalculatorAction)
  // With a hidden TNkCalculator "dclCalculator1" owned by the action.
  explicit TCalculatorAction(TComponent* owner);
  // Opens the calculator; true.
  bool Execute() override;
  TNkCalculator* Calculator() const { return calculator_; }

 private:
  TNkCalculator* calculator_ = nullptr;
};

// An action list and a TCalculatorAction owned by owner, the action in the list on F11.
TCalculatorAction* AddCalculatorAction(TComponent* owner);
// The preview window's creation hook: AddCalculatorAction on the window.
void AddPreviewCalculatorAction(TCustomForm* form);
