/*
 * Runs stored report pages through a filter as one document and keeps the process-wide list of
 * live filters. Constructors and destructors maintain that list and the chosen filter under one
 * mutex. FilterPages links the storage, begins the document, draws each page that passes the
 * range, selection and parity tests, then ends the document and unlinks, on failure too. The
 * progress window feeds cancellation back through FCanceled, which is read after each drawn page.
 */
#include "reports/output/RpFilters.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpUtils.h"
#include "reports/output/RpFeedBack.h"

namespace {

// The live filters and the chosen one, under one lock: a report may run on any thread.
struct TRegistry {
  std::mutex lock;
  std::vector<TRpCustomFilter*> filters;
  TRpCustomFilter* chosen = nullptr;
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

}  // namespace

std::vector<TRpCustomFilter*> FilterRegistry() {
  TRegistry& r = Registry();
  // The copy is made under the lock, so callers can walk it while other filters register; it does
  // not keep the filters in it alive.
  const std::lock_guard<std::mutex> guard(r.lock);
  return r.filters;
}

TRpCustomFilter* ChosenFilter() {
  TRegistry& r = Registry();
  const std::lock_guard<std::mutex> guard(r.lock);
  return r.chosen;
}

void SetChosenFilter(TRpCustomFilter* filter) {
  TRegistry& r = Registry();
  const std::lock_guard<std::mutex> guard(r.lock);
  r.chosen = filter;
}

// ---------------------------------------------------------------- TRpCustomFilter

TRpCustomFilter::TRpCustomFilter(TComponent* AOwner) : TComponent(AOwner) {
  TRegistry& r = Registry();
  const std::lock_guard<std::mutex> guard(r.lock);
  r.filters.push_back(this);
}

TRpCustomFilter::~TRpCustomFilter() {
  {
    TRegistry& r = Registry();
    const std::lock_guard<std::mutex> guard(r.lock);
    r.filters.erase(std::remove(r.filters.begin(), r.filters.end(), this), r.filters.end());
    // Cleared under the same lock as the removal, so ChosenFilter cannot return a filter that has
    // already left the list.
    if (r.chosen == this) r.chosen = nullptr;
  }
  // Done after the lock is released: unlinking may free the storage and set off notifications,
  // which should not run while the registry is held.
  SetPages(nullptr);
  CloseProgress();
}

String TRpCustomFilter::GetDisplayName() const { return FDisplayName.empty() ? Name() : FDisplayName; }

void TRpCustomFilter::SetPages(TRpGraphicStorage* value) {
  if (value == FPages) return;
  // Forget the old storage before unlinking: its last unlink frees it, which notifies this
  // filter again.
  TRpGraphicStorage* old = FPages;
  FPages = nullptr;
  if (old) old->Unlink(this);
  FPages = value;
  if (value) value->Link(this);
}

void TRpCustomFilter::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The storage is already going away, so the pointer is just dropped, without Unlink.
  if (Operation == opRemove && AComponent == FPages) FPages = nullptr;
}

void TRpCustomFilter::EndDoc() {
  DoEndDoc();
  SetPages(nullptr);
}

void TRpCustomFilter::CloseProgress() noexcept {
  // The field is emptied before the delete, so nothing reached from the window's destruction finds
  // a half-destroyed window through Progress.
  TfrmRpFeedBack* progress = FProgress;
  FProgress = nullptr;
  delete progress;
}

void TRpCustomFilter::FilterPages(TRpGraphicStorage* APages) {
  FilterPages(APages, 1, 2147483647, String(), RpAllPages);
}

void TRpCustomFilter::FilterPages(TRpGraphicStorage* APages, int AFirstPage, int ALastPage, StringView APageSelection,
                                  int AOddPages) {
  FCanceled = false;
  const int pageCount = APages ? APages->PageCount() : 0;
  // With 8 stored pages, both -1 and 2147483647 become 8. Without a storage the count is 0, so no
  // page is drawn, yet the document is still begun and ended.
  if (ALastPage == -1 || ALastPage > pageCount) ALastPage = pageCount;
  const String selection = Trim(APageSelection);
  try {
    if (FShowProgress) {
      CloseProgress();
      FProgress = new TfrmRpFeedBack(LocaleStrings.LS_FilterInProgressStr, 1);
      // Only raises the flag; the handler runs inside Tick, and the loop tests the flag right
      // after it.
      FProgress->OnCancel = [this](TObject*, bool&) { FCanceled = true; };
      if (!NonInteractiveReports) FProgress->Show();  // shown and focused; nobody to show it to otherwise
      // Computed in 64 bits so that extreme bounds cannot overflow; pages 3 to 7 give 5, and a
      // reversed range is clamped to 0. Pages skipped by selection or parity are counted here but
      // do not tick.
      const std::int64_t range = static_cast<std::int64_t>(ALastPage) - AFirstPage + 1;
      FProgress->SetMax(static_cast<int>(std::clamp<std::int64_t>(range, 0, 2147483647)));
    }
    SetPages(APages);
    // Outside the inner try: if it throws, no document was begun, so EndDoc is not called.
    BeginDoc();
    try {
      bool started = false;
      for (std::int64_t p = AFirstPage; p <= ALastPage; ++p) {
        const int page = static_cast<int>(p);
        if (!selection.empty() && !PageInSelection(page, selection)) continue;
        if ((AOddPages == RpOddPagesOnly && page % 2 == 0) || (AOddPages == RpEvenPagesOnly && page % 2 != 0)) continue;
        // Called only between pages, so the first drawn page relies on BeginDoc alone, whatever
        // its number.
        if (started) NewPage();
        started = true;
        // Page numbers start at 1, storage indexes at 0. The shared pointer holds the surface
        // while it is drawn.
        std::shared_ptr<TRpGraphicSurface> surface = FPages ? FPages->GetPages(page - 1) : nullptr;
        if (!surface) break;
        DrawPage(surface.get());
        if (FProgress) FProgress->Tick();
        if (FCanceled) break;
      }
    } catch (...) {
      try {
        EndDoc();
      } catch (...) {  // the page's failure is the one the caller needs to see
      }
      throw;
    }
    // Kept out of the inner try so that a failing EndDoc is not run a second time.
    EndDoc();
  } catch (...) {
    // Still needed here, since a throw from BeginDoc or DoEndDoc skips the unlinking in EndDoc.
    SetPages(nullptr);
    CloseProgress();
    throw;
  }
  SetPages(nullptr);
  CloseProgress();
}

// ---------------------------------------------------------------- globals

TRpCustomSaveFilter* FindSaveFilterByExt(StringView AFileName) {
  const String extension = ExtractFileExt(AFileName);
  for (TRpCustomFilter* filter : FilterRegistry())
    if (auto* save = dynamic_cast<TRpCustomSaveFilter*>(filter))
      if (AnsiSameText(DottedExtension(save->DefaultExt()), extension)) return save;
  return nullptr;
}

bool PageInSelection(int APage, StringView ASelection) {
  String rest = Trim(ASelection);
  if (rest.empty()) return true;
  // An unreadable or missing bound becomes -1, so "5-" is the range 5 to -1 and matches nothing,
  // while "-5" runs from -1 to 5 and selects pages 1 to 5.
  auto bound = [](StringView text) { return StrToIntDef(Trim(text), -1); };
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(u';');
    const String item = rest.substr(0, semicolon);
    rest = semicolon == String::npos ? String() : rest.substr(semicolon + 1);
    const std::size_t dash = item.find(u'-');
    const int lower = bound(dash == String::npos ? StringView(item) : StringView(item).substr(0, dash));
    const int upper = dash == String::npos ? lower : bound(StringView(item).substr(dash + 1));
    // For "1;3;5-12" and page 7, the items 1 and 3 fail and 5 to 12 matches. Overlaps and item
    // order do not matter, as the first match ends the search.
    if (lower <= APage && APage <= upper) return true;
  }
  return false;
}
