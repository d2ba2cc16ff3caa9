#pragma once
// The what-is-this balloon: TfrmNqHintEd shows the help text stored for a control in the hint
// file (start-up folder "/" product alias ".hnt"); with a host parameter beginning with "/doc"
// the writer of the documentation edits and saves it there.
//
// The hint file: one "key=text" line per control, the text on one line (EncodeLineBreaks);
// keys are "path:owner.control", the path the class names from the class declaring the
// control down to the owner's class joined by "|". Lines without "=" are kept on rewriting.
// An alias that is not a plain file name means no hint file is read or written. Every opening
// is tried 7 times, waiting 500 ms between tries (SetHintFileWait).
//
// The text is an opaque rich-text document kept as one string; the window is sized from its
// plain-text lines (split at line breaks) through the installed text measurer. One window per
// process. Main thread only.
#include <functional>
#include <memory>

#include "platform/ui/Forms.h"

class TPanel;
class TLabel;
class TBevel;
class TPaintBox;
class TMemo;
class TTimer;
class TActionList;
class TAction;
class TStringList;

// The control under a screen point inside root: the deepest visible windowed control there,
// then the non-windowed control at the point inside it (a label with a focus control standing
// for that control); the windowed control when none is. nullptr when the point is outside root.
TControl* FindControlAtPoint(TWinControl* root, TPoint screenPoint);

// Shows the hint of control (nothing for nullptr or a control without a name); the window is
// created on first use.
void ShowControlHint(TControl* control);
// The process's editor window (nullptr before the first use); freed by FreeHintEditor.
class TfrmNqHintEd;
TfrmNqHintEd* HintEditor();
void FreeHintEditor();
// How a failed opening waits before the next try (default: sleeps); nullptr restores it.
void SetHintFileWait(std::function<void(int ms)> wait);

class TfrmNqHintEd : public TForm {
 public:
  DARUZ_CLASS_NAME(TfrmNqHintEd)
  explicit TfrmNqHintEd(TComponent* owner);
  ~TfrmNqHintEd() override;

  // ---- the hint file
  const String& HintFileName() const { return fHintFileName; }
  void SetHintFileName(const String& value) { fHintFileName = value; }
  // False (text empty) when no key matches topic.
  bool LoadHint(const String& topic, String& text);
  // Writes topic=text as the first line, drops the topic's other lines, keeps the previous
  // file as ".~hn"; an empty text only removes the topic's lines.
  void SaveHint(const String& topic, const String& text);
  void RefreshKeys();
  void ReadKeys();
  // The key of HintList nearest to topic (the first on ties); empty when none matches.
  String FindBestKey(const String& topic) const;
  // 0 for the same owner and control, else i + j of the first common class of the paths;
  // -1 when they do not match.
  static int TopicDistance(const String& topic, const String& key);
  const TStringList* HintList() const { return fHintList.get(); }

  // ---- the window
  void ShowText();
  void ProjectBounds();
  // The document shown (rich text, opaque).
  const String& Document() const { return fDocument; }
  // Replaces the document as an edit would (the change handler runs).
  void SetDocument(const String& value);
  bool Editing() const;
  TControl* ShownControl() const { return fControl; }
  const String& Topic() const { return fTopic; }
  // Where the arrow points: 0 up, 1 right, 2 down, 3 left.
  int ArrowDirection() const { return fArrow; }

  void actEditTextExecute(TObject* Sender);
  void actSaveTextExecute(TObject* Sender);
  void actCancelExecute(TObject* Sender);
  void FormKeyPress(TObject* Sender, Char& Key);
  void tmrHiderTimer(TObject* Sender);
  void redContentsChange(TObject* Sender);

  TPanel* pnlBorders = nullptr;
  TPanel* pnlInfo = nullptr;
  TPanel* pnlMargins = nullptr;
  TPanel* pnlButtons = nullptr;
  TPanel* bvlSeparator = nullptr;
  TPaintBox* pbxArrow = nullptr;
  TMemo* redContents = nullptr;
  TLabel* lblSave = nullptr;
  TLabel* lblCancel = nullptr;
  TLabel* lblEdit = nullptr;
  TActionList* actProperties = nullptr;
  TAction* actEditText = nullptr;
  TAction* actSaveText = nullptr;
  TAction* actCancel = nullptr;
  TAction* actExit = nullptr;
  TTimer* tmrHider = nullptr;

 protected:
  void KeyPress(Char& key) override;
  void DoClose(TCloseAction& action) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend void ShowControlHint(TControl* control);
  // The file's age (-1 when missing or when there is no file name).
  double FileAgeOrNone() const;

  String fHintFileName;
  std::unique_ptr<TStringList> fHintList;
  double fHintLastUpdate = -1;
  TControl* fControl = nullptr;
  String fTopic;
  bool fCanEdit = false;
  String fEditText;
  bool fSaveIt = false;
  bool fZapIt = false;
  String fDocument;
  bool fSettingDocument = false;
  int fArrow = 0;
};
