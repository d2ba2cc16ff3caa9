#pragma once
// The layout-driver form: a form holding one designed report (rrpMain inside the scroll box
// scbDesign) whose layout can be written as an XML driver and changed by applying one (AsXML).
// A driver names the form's components; it moves, sizes, colours, hides and re-labels them,
// sets the page and band sizes and may add labels, memos, data texts, results, draws, angle
// labels, images and barcodes. Report forms (the bank slip) derive from it; the library never shows it.
//
// Positions and sizes are report pixels; paper sizes and margins millimetres; numbers travel
// in the process's number format. Image files are opened only inside ImageFolder (see
// ResolveImageFile).
#include <functional>
#include <vector>

#include "platform/ui/ExtCtrls.h"
#include "reports/engine/RpDBResult.h"
#include "framework/ui/NqForm.h"

class TControl;
class TNqXMLNode;
class TRpCustomControl;
class TRpReport;
class TWinControl;

class TfrmRpDriver : public TNqForm {
 public:
  DARUZ_CLASS_NAME(TfrmRpDriver)
  // The scroll box and the empty report (A4 portrait), read as the form's resource level
  // "TFRMRPDRIVER"; FormCreate has run.
  explicit TfrmRpDriver(TComponent* owner) : TfrmRpDriver(owner, Inherited) { CreateForm(); }
  ~TfrmRpDriver() override;

  TScrollBox* scbDesign = nullptr;
  TRpReport* rrpMain = nullptr;
  // Class code of the edited report: first line of a ".drv" file, compared on import.
  int Class_Codigo = 0;
  String DriverName;
  // The only folder image files of a driver are opened from (see ResolveImageFile); empty: no
  // image file is opened.
  String ImageFolder;

  // The form's layout as a driver text; the form is not changed.
  String GetAsXML();
  // Applies a driver. EExpected "Driver vazio." for a blank text; any failure while applying
  // becomes EExpected "Erro ao carregar driver:" CR, the cause, CR CR and the BLOB SIZE hint
  // (what was applied before it stays).
  void SetAsXML(const String& Value);

  // One control element (and its children) under ParentNode.
  TNqXMLNode* WriteControl(TControl* Control, const String& TagName, TNqXMLNode* ParentNode);
  // Applies the children of Node's "controls" element to the controls under Parent.
  void ReadControls(TWinControl* Parent, TNqXMLNode* Node);
  // A control added by a driver: owned by the form, Tag 1, 60 x 16 at (Left, Top); Name or a
  // new unique name. ControlClass: one of the creatable class names; nullptr for another.
  TRpCustomControl* CreateControl(const String& ControlClass, TWinControl* Parent, int Top, int Left,
                                  const String& Name);

  static String InfoToText(TRpResultInfo Info);
  // Any other text gives riSimple.
  static TRpResultInfo TextToInfo(const String& Text);

  // Told by CreateControl about each control it adds (the designer hooks it and adds its node).
  std::function<void(TRpCustomControl* Control, TWinControl* Parent)> OnControlCreated;

  // Warnings of the reader (a missing image file); shown through ShowWarning.
  virtual void ShowDriverMessage(const String& Text, int HelpContext);

  // The ".drv" file text: Class_Codigo, CR LF, the driver made one line, CR LF.
  String ExportDriverFile();
  // Applies the driver of a ".drv" file text when its class code is Class_Codigo; otherwise
  // ShowDriverMessage "Driver pertence a outro relatório!" and nothing changes.
  void ImportDriverFile(const String& FileText);

 protected:
  // For descendants (see TNqForm).
  TfrmRpDriver(TComponent* owner, TInherited tag);
  // FormCreate after the inherited notice.
  void DoCreate() override;
  void FormCreate();
  void FormDestroy();
  // The file a driver's image path names: its base name (cut at "/", "\" and ":") inside
  // ImageFolder; "" when ImageFolder is empty or the name is empty or holds "..".
  String ResolveImageFile(const String& Path) const;

 private:
  // The form's level built in code: the scroll box and the report.
  void BuildForm();
  void ApplyLeaf(TRpCustomControl* Control, TNqXMLNode* Node);
  void ApplyByClass(TControl* Control, const String& ClassName, TNqXMLNode* Node);

  // Bands whose AutoExpand is off while a driver loads.
  std::vector<TRpCustomControl*> AutoExpanderList;
  bool created_ = false;
};
