#pragma once
// Output filters: the page loop every filter shares, the branches for filters that print and
// filters that save, the process-wide registry of filter instances, the filter chosen for
// printing, the lookup of a save filter by file extension and the global entry through which
// reports print and save their pages.
//
// A filter takes the pages of a page storage one surface at a time through four document steps
// (begin document, new page, draw page, end document). Page numbers are 1-based.
//
// Everything here runs on the caller's thread: the registry and the chosen filter are
// process-wide and not locked, so filters are created, run and freed one thread at a time.
#include <vector>

#include "platform/Component.h"

class TRpGraphicStorage;
class TRpGraphicSurface;
class TStrings;
class TfrmRpFeedBack;

// Per-class filter options; no filter of this system has any, so a run is one pass.
using TRpFilterClassOptions = unsigned;

// Page parity choice of a run.
inline constexpr int RpAllPages = 0;
inline constexpr int RpOddPagesOnly = 1;
inline constexpr int RpEvenPagesOnly = 2;

class TRpCustomFilter : public TComponent {
 public:
  DARUZ_CLASS_NAME(TRpCustomFilter)
  // No pages, no progress window, ShowProgress on; joins FilterRegistry.
  explicit TRpCustomFilter(TComponent* AOwner);
  // Leaves FilterRegistry, clears ChosenFilter when it is this filter, unlinks its pages and
  // frees its progress window.
  ~TRpCustomFilter() override;

  // The label set by the user, else the component's Name.
  String DisplayName() const { return GetDisplayName(); }
  void SetDisplayName(const String& value) { FDisplayName = value; }
  // A form resource keeps the label only when it differs from Name.
  bool IsDisplayNameStored() const { return GetDisplayName() != Name(); }
  // The storage of the run under way; none between runs.
  TRpGraphicStorage* Pages() const { return FPages; }
  // Unlinks the current storage, then links value (either may be none). The last user's
  // unlink frees a storage.
  void SetPages(TRpGraphicStorage* value);
  bool ShowProgress() const { return FShowProgress; }
  void SetShowProgress(bool value) { FShowProgress = value; }
  // Set by the progress window's cancel button (or a subclass) to stop the run; reset when a
  // run starts, kept after it.
  bool Canceled() const { return FCanceled; }
  void SetCanceled(bool value) { FCanceled = value; }
  // The progress window of the run under way, or none.
  TfrmRpFeedBack* Progress() const { return FProgress; }
  TRpFilterClassOptions ClassOptions() const { return FClassOptions; }

  // The document steps.
  void BeginDoc() { DoBeginDoc(); }
  void NewPage() { DoNewPage(); }
  void DrawPage(TRpGraphicSurface* APage) { DoDrawPage(APage); }
  // DoEndDoc, then no pages.
  void EndDoc();

  // How the filter is listed in the dialogs; the base gives DisplayName.
  virtual String GetDisplayLabel() const { return GetDisplayName(); }

  // Runs pages AFirstPage .. ALastPage of APages through the filter as one document: pages
  // outside APageSelection (when not blank) and of the wrong parity (AOddPages: RpAllPages,
  // RpOddPagesOnly, RpEvenPagesOnly) are skipped; ALastPage -1 or past the page count means the
  // last page; a page number without a stored page ends the loop quietly; a cancel ends it after
  // the page being drawn. A page that fails (drawing it, or loading it from the storage) still
  // ends the document, then its exception reaches the caller; a failing BeginDoc ends the run
  // without EndDoc. The pages are linked only during the run.
  void FilterPages(TRpGraphicStorage* APages, int AFirstPage, int ALastPage, StringView APageSelection,
                   int AOddPages);
  // Every page, no selection, both parities.
  void FilterPages(TRpGraphicStorage* APages);

 protected:
  virtual String GetDisplayName() const;
  virtual void DoBeginDoc() = 0;
  virtual void DoEndDoc() = 0;
  virtual void DoNewPage() = 0;
  virtual void DoDrawPage(TRpGraphicSurface* APage) = 0;
  // A storage being destroyed is forgotten.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void CloseProgress() noexcept;

  String FDisplayName;
  TRpGraphicStorage* FPages = nullptr;
  TfrmRpFeedBack* FProgress = nullptr;  // owned
  bool FShowProgress = true;
  bool FCanceled = false;
  TRpFilterClassOptions FClassOptions = 0;
};

// Filters that print; the print dialog lists them with their options.
class TRpCustomPrintFilter : public TRpCustomFilter {
 public:
  DARUZ_CLASS_NAME(TRpCustomPrintFilter)
  using TRpCustomFilter::TRpCustomFilter;
  // Caption of the option list in the print dialog; the base gives "".
  virtual String GetOptionsLabel() const { return String(); }
  // The choices; the base has none. The filter keeps ownership.
  virtual TStrings* GetOptions() const { return nullptr; }
  // The chosen entry; the base gives -1 and ignores a new value.
  virtual int GetOptionIndex() const { return -1; }
  virtual void SetOptionIndex(int) {}
  // Orientation hint (0 portrait, 1 landscape); the base ignores it.
  virtual void SetOrientation(int) {}
  String OptionsLabel() const { return GetOptionsLabel(); }
  TStrings* Options() const { return GetOptions(); }
  int OptionIndex() const { return GetOptionIndex(); }
};

// Filters that write a file.
class TRpCustomSaveFilter : public TRpCustomFilter {
 public:
  DARUZ_CLASS_NAME(TRpCustomSaveFilter)
  using TRpCustomFilter::TRpCustomFilter;
  // The output file.
  const String& FileName() const { return FFileName; }
  void SetFileName(const String& value) { FFileName = value; }
  // The extension written (".pdf"), with or without its dot.
  const String& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const String& value) { FDefaultExt = value; }

 private:
  String FFileName;
  String FDefaultExt;
};

// Every live filter instance, in creation order (a copy: filters come and go on any thread).
std::vector<TRpCustomFilter*> FilterRegistry();
// The filter chosen for printing, or none; cleared when that filter is destroyed.
TRpCustomFilter* ChosenFilter();
void SetChosenFilter(TRpCustomFilter* filter);

// The first registered save filter whose DefaultExt (dot added when missing) equals the file
// name's extension (from its last dot, dot included; "" without one) ignoring case; none when
// no filter matches.
TRpCustomSaveFilter* FindSaveFilterByExt(StringView AFileName);
// Whether page APage is selected by ASelection, a ";"-separated list of page numbers and
// ranges ("1;3;5-12;4"); a blank selection selects every page. A bound that is not a number
// counts as -1.
bool PageInSelection(int APage, StringView ASelection);
