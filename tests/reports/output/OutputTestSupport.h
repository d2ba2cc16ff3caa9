#pragma once
// Shared by the output tests: a page storage kept alive by a holder component for the length
// of a test, and pages that say which page they are.
#include <memory>
#include <string>

#include "platform/Component.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"

// The storage frees itself with its last user: the holder is that user until the test ends.
class HeldStorage {
 public:
  HeldStorage() : holder_(new TComponent(nullptr)), storage_(new TRpGraphicStorage(holder_)) {}
  ~HeldStorage() { delete holder_; }
  HeldStorage(const HeldStorage&) = delete;
  HeldStorage& operator=(const HeldStorage&) = delete;
  TRpGraphicStorage* operator->() const { return storage_; }
  TRpGraphicStorage* Get() const { return storage_; }

 private:
  TComponent* holder_;
  TRpGraphicStorage* storage_;
};

// An A4 portrait page (794 x 1123 pixels) with the page number as its one text.
inline std::shared_ptr<TRpGraphicSurface> NumberedPage(int number) {
  auto page = std::make_shared<TRpGraphicSurface>();
  page->SetWidth(794);
  page->SetHeight(1123);
  page->TextOut(10, 10, std::to_string(number));
  return page;
}

inline void AddNumberedPages(TRpGraphicStorage* storage, int count) {
  storage->SetPaperWidth(210);
  storage->SetPaperHeight(297);
  for (int i = 1; i <= count; ++i) storage->Add(NumberedPage(i));
}

// The Portuguese texts of the report pack while it lives; the previous texts come back after.
class PortugueseTexts {
 public:
  PortugueseTexts() : saved_(LocaleStrings) { LocaleStrings = LocaleStringsOfLanguage(22); }
  ~PortugueseTexts() { LocaleStrings = saved_; }
  PortugueseTexts(const PortugueseTexts&) = delete;
  PortugueseTexts& operator=(const PortugueseTexts&) = delete;

 private:
  TRpLocaleStrings saved_;
};
