// A report prepared end to end and written as PDF: the pages the report stores are the PDF's
// pages, and the page-number texts carry the total of the whole run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Streams.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpReport.h"
#include "reports/output/RpPDFFilter.h"

namespace {

// Builds a small report, prepares it, writes it through the PDF filter into memory and counts
// fixed strings in the output. The limit of one band per page spreads the three data rows over
// three pages, and the footer puts the page number on each of them. The counts are taken on the
// raw bytes, so they hold only while page contents are written uncompressed.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ReportPdfTest, APreparedReportBecomesOnePdfPagePerPageWithItsNumbers) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* report = new TRpReport(owner.get());
  report->SetName(u"Report1");
  report->SetShowProgress(false);
  report->SetMaxBands(1);
  int left = 3;
  // Gives three rows and then stops: left is compared as 3, 2, 1 and 0, and the last comparison
  // yields false.
  report->OnNeedData = [&left](TObject*, bool& more) { more = left-- > 0; };
  auto* detail = new TRpBand(owner.get());
  detail->SetParent(report);
  auto* line = new TRpLabel(owner.get());
  line->SetParent(detail);
  line->SetCaption(u"Linha");
  auto* footer = new TRpBand(owner.get());
  footer->SetParent(report);
  footer->SetBandType(btFooter);
  footer->SetHeight(20);
  auto* number = new TRpSystemInfo(owner.get());
  number->SetParent(footer);
  number->SetInfo(itPagePreview);
  number->SetText(u"Page # of #");

  ASSERT_TRUE(report->Prepare());
  ASSERT_EQ(report->Pages()->PageCount(), 3);
  auto* filter = new TRpPDFFilter(nullptr);
  filter->SetShowProgress(false);
  TMemoryStream out;
  filter->FilterPages(report->Pages(), &out);
  delete filter;
  const std::string pdf = out.DataString();
  // The line break keeps a /Type/Pages node out of the count.
  EXPECT_EQ(Count(pdf, "/Type/Page\r\n"), 3);
  EXPECT_EQ(Count(pdf, "(Linha) Tj"), 3);
  for (const char* text : {"(Page 1 of 3) Tj", "(Page 2 of 3) Tj", "(Page 3 of 3) Tj"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Count(pdf, text), 1);
  }
}

}  // namespace
