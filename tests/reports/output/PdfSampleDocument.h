#pragma once
// The sample document of the PDF tests: two A4 pages, each with "Ação (teste)" in Helvetica
// and in Arial regular and bold, lines, rectangles, an ellipse, a polygon, a red filled
// rectangle and a logo whose top half is green and bottom half blue.
#include <memory>

#include "platform/ui/Graphics.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/engine/RpGraphics.h"
#include "reports/engine/RpRasterCanvas.h"

// Where the sample puts its red rectangle and its logo, in page pixels.
inline const TRect SampleRedRect = Rect(100, 200, 180, 240);
inline const TRect SampleLogoRect = Rect(500, 100, 580, 140);
inline constexpr char SampleText[] = "A\xE7\xE3o (teste)";  // Windows-1252

inline std::shared_ptr<TRpGraphicSurface> SamplePage() {
  auto page = std::make_shared<TRpGraphicSurface>();
  page->SetWidth(794);
  page->SetHeight(1123);
  page->Font()->SetSize(12);
  page->Font()->SetName(u"Helvetica");
  page->TextOut(100, 60, SampleText);
  page->Font()->SetName(u"Arial");
  page->TextOut(100, 90, SampleText);
  page->Font()->SetStyle(fsBold);
  page->TextOut(100, 120, SampleText);
  page->Brush()->SetColor(clRed);
  page->FillRect(SampleRedRect);
  page->Pen()->SetColor(clBlue);
  page->Pen()->SetWidth(2);
  page->MoveTo(50, 300);
  page->LineTo(400, 320);
  page->Pen()->SetStyle(psDash);
  page->MoveTo(50, 330);
  page->LineTo(400, 330);
  page->Pen()->SetStyle(psSolid);
  page->Brush()->SetColor(clYellow);
  page->Rectangle(50, 350, 150, 400);
  page->Ellipse(200, 350, 300, 420);
  page->Polygon({Point(400, 350), Point(450, 420), Point(350, 420)});
  page->Brush()->SetStyle(bsClear);
  page->Rectangle(500, 350, 600, 400);
  TRpBitmap logo;
  logo.SetSize(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) logo.ScanLine(y)[x] = y < 10 ? 0xFF00A000u : 0xFF0000FFu;
  page->StretchDraw(SampleLogoRect, &logo, false);
  return page;
}

inline void AddSamplePages(TRpGraphicStorage* storage) {
  storage->SetPaperWidth(210);
  storage->SetPaperHeight(297);
  storage->Add(SamplePage());
  storage->Add(SamplePage());
}
