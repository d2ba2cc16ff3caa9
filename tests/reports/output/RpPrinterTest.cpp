// The printer wrapper on a fake backend: the printer list and its ports, selection by index
// and by name, paper and duplex written into the device mode, metrics with their fallback, and
// the job.
#include <gtest/gtest.h>

#include <cstring>

#include "FakePrinterBackend.h"
#include "platform/Exceptions.h"
#include "reports/engine/RpConsts.h"
#include "reports/output/RpPrinter.h"

namespace {

// Drives the printer wrapper against a fake backend that holds the printers, their device modes
// and the jobs they received. A test usually adds printers first and then builds the wrapper on
// that backend. It then calls the wrapper and reads the backend's printers or jobs to see what was
// written. Some tests also change a printer behind the wrapper's back, which shows whether a value
// is stored or asked for again.
class PrinterWrapperTest : public ::testing::Test {
 protected:
  FakePrinterBackend backend;
};

TEST_F(PrinterWrapperTest, ListSelectionByNameAndPorts) {
  backend.Add(u"Laser");
  backend.Add(u"HP LaserJet on Ne01:").info.PrinterPort = u"Ne01:";
  FakePrinter& shared = backend.Add(u"Depto");
  shared.info.ServerName = u"\\\\SRV";
  shared.info.ShareName = u"depto";
  TRpPrinterWrapper printer(backend);
  EXPECT_EQ(printer.OddEven(), odAllPages);
  ASSERT_EQ(printer.Printers()->Count(), 3);
  // A port reads as "?" until PrinterPort resolves it for the selected printer; building the list
  // resolves none.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(printer.GetPrinterPorts(i), u"?");
  EXPECT_EQ(printer.Printers()->Strings(0), u"Laser|?");
  EXPECT_EQ(printer.PrinterIndex(), 0);  // none selected: the first read selects printer 0

  struct Case {
    const char16_t* name;
    int selected;
  } cases[] = {
      {u"hp laserjet on Ne02:", 1},  // the part before " on ", ignoring case
      {u"Laser", 0},
      {u"HP LASERJET|Ne01:", 1},  // a name with its port
      {u"Nenhuma", 1},            // no match keeps the selection
      {u"", 1},
  };
  // The cases share one wrapper, so their order matters: the selection goes 0, 1, 0, 1, and the
  // last two cases expect 1 only because the third one left it there.
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.name));
    printer.SetPrinterName(c.name);
    EXPECT_EQ(printer.PrinterIndex(), c.selected);
  }
  printer.SetPrinterIndex(7);  // out of range: ignored
  printer.SetPrinterIndex(-1);
  EXPECT_EQ(printer.PrinterIndex(), 1);
  EXPECT_EQ(printer.PrinterName(), u"HP LaserJet on Ne01:");

  // Bare name until the port is resolved, then name, " em ", port.
  EXPECT_EQ(printer.GetPrinterDisplays(1), u"HP LaserJet on Ne01:");
  // A marker value: had resolving the port left the device mode alone, 8 would still be there
  // afterwards instead of the default 9.
  backend.printers[1].mode->PaperSize = 8;
  EXPECT_EQ(printer.PrinterPort(), u"Ne01:");
  EXPECT_EQ(backend.printers[1].mode->PaperSize, 9);  // resolving resets the device mode
  EXPECT_EQ(printer.GetPrinterDisplays(1), u"HP LaserJet on Ne01: " + LocaleStrings.LS_AtStr + u" Ne01:");
  EXPECT_EQ(printer.GetPrinterDisplays(-1), u"");

  printer.SetPrinterIndex(2);
  // For a shared printer the port is the server name, a backslash and the share name, and the list
  // entry takes it over in place of "?".
  EXPECT_EQ(printer.PrinterPort(), u"\\\\SRV\\depto");
  EXPECT_EQ(printer.Printers()->Strings(2), u"Depto|\\\\SRV\\depto");
  backend.printers[2].info.ServerName.clear();  // stored: not asked again
  EXPECT_EQ(printer.PrinterPort(), u"\\\\SRV\\depto");

  // A refresh rebuilds the list with unresolved ports and keeps the selection.
  printer.Refresh();
  EXPECT_EQ(backend.refreshes, 1);
  EXPECT_EQ(printer.PrinterIndex(), 2);
  EXPECT_EQ(printer.GetPrinterPorts(2), u"?");
}

TEST_F(PrinterWrapperTest, APrinterThatCannotBeOpenedFailsThePortRead) {
  backend.Add(u"Laser");
  TRpPrinterWrapper printer(backend);
  // Called for its side effect: the first read selects printer 0 while it is still known as Laser,
  // so the port read below has a selected printer that it then fails to open.
  printer.PrinterIndex();
  backend.printers[0].info.PrinterName = u"renamed";  // the backend no longer knows it
  EXPECT_THROW(printer.PrinterPort(), EOSError);
  // A failed read stores nothing, so the port still counts as unresolved.
  EXPECT_EQ(printer.GetPrinterPorts(0), u"?");
}

TEST_F(PrinterWrapperTest, NoPrinterGivesEmptyTextsFallbackMetricsAndNoJob) {
  TRpPrinterWrapper printer(backend);
  EXPECT_EQ(printer.PrinterIndex(), -1);
  EXPECT_EQ(printer.PrinterName(), u"");
  EXPECT_EQ(printer.PrinterPort(), u"");
  EXPECT_FALSE(printer.Duplex());
  EXPECT_FALSE(printer.SupportsDuplex());
  EXPECT_FALSE(printer.ExecuteSetup());
  printer.SetPaperSize(100, 150, true, false, true);  // only the orientation
  // With no device mode to write to, the orientation is still remembered by the wrapper itself.
  EXPECT_TRUE(printer.Landscape());
  TRpPrinterMetrics m;
  printer.LoadMetrics(m);
  // Letter paper at 300 dots per inch: 8.5 x 300 = 2550 and 11 x 300 = 3300. Margins of 75 dots on
  // each side leave 2550 - 150 = 2400 by 3300 - 150 = 3150 to print on.
  const TRpPrinterMetrics letter{300, 300, 2550, 3300, 75, 75, 75, 75, 2400, 3150};
  // Compares all ten values at once, which relies on the struct having no padding between them.
  EXPECT_EQ(std::memcmp(&m, &letter, sizeof m), 0);
  try {
    printer.BeginDoc(u"Relatório");
    ADD_FAILURE() << "a job began without a printer";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Nenhuma impressora selecionada.");
  }
  EXPECT_FALSE(printer.Printing());
  EXPECT_TRUE(backend.jobs.empty());
  printer.EndDoc();  // nothing to end
}

TEST_F(PrinterWrapperTest, SetPaperSizeWritesTheDeviceMode) {
  // Sizes go in as millimetres and reach the device mode as tenths, so 100 x 150 becomes 1000 x
  // 1500 under the custom code 256. A size found in the table, such as 210 x 297, writes only its
  // code 9 and leaves width and length at 0. In the last case 100.025 mm is 1000.25 tenths and
  // ends as 1000, while the zero length leaves its field bit unset.
  struct Case {
    const char* name;
    double width, height;
    bool landscape;
    bool modeHasOrientation;
    int code, paperWidth, paperLength, orientation;
    unsigned fields;
  } cases[] = {
      {"A4 from the table", 210, 297, false, true, 9, 0, 0, 1, DM_ORIENTATION | DM_PAPERSIZE},
      {"custom, orientation carried", 100, 150, true, true, 256, 1000, 1500, 2,
       DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH},
      {"custom, no orientation", 100, 150, true, false, 256, 1000, 1500, 1, DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH},
      {"tenths to even", 100.025, 0, false, false, 256, 1000, 0, 1, DM_PAPERSIZE | DM_PAPERWIDTH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh backend for each case, so that field bits set by one case can't satisfy the next.
    FakePrinterBackend fake;
    FakePrinter& p = fake.Add(u"Laser");
    // Orientation is written only when the mode already declares that field; without the bit, a
    // landscape request leaves the mode's orientation at 1.
    p.mode->Fields = c.modeHasOrientation ? DM_ORIENTATION : 0;
    TRpPrinterWrapper printer(fake);
    printer.SetPaperSize(c.width, c.height, c.landscape, true, true);
    const TRpDeviceSettings& mode = *fake.printers[0].mode;
    EXPECT_EQ(mode.PaperSize, c.code);
    EXPECT_EQ(mode.PaperWidth, c.paperWidth);
    EXPECT_EQ(mode.PaperLength, c.paperLength);
    EXPECT_EQ(mode.Orientation, c.orientation);
    EXPECT_EQ(mode.Fields, c.fields);
    // In the third case this is true although the mode still says 1, so the wrapper's answer
    // doesn't depend on the mode having accepted the orientation.
    EXPECT_EQ(printer.Landscape(), c.landscape);  // the printer's orientation either way
  }
}

TEST_F(PrinterWrapperTest, APrinterWithoutDeviceModeAbortsSetPaperSize) {
  FakePrinter& p = backend.Add(u"Laser");
  p.mode.reset();
  p.defaultMode.reset();  // not even after a reset
  TRpPrinterWrapper printer(backend);
  // The wrapper tries to get the default mode back first; with that gone too there is nothing to
  // write the size into, and the call ends in EAbort.
  EXPECT_THROW(printer.SetPaperSize(210, 297, false, false, true), EAbort);
  EXPECT_FALSE(printer.Landscape());
}

TEST_F(PrinterWrapperTest, APrinterWhoseModeIsLostGetsTheDefaultBack) {
  FakePrinter& p = backend.Add(u"Laser");
  p.mode.reset();  // the default mode stays
  TRpPrinterWrapper printer(backend);
  printer.SetPaperSize(100, 150, false, false, true);
  ASSERT_TRUE(backend.printers[0].mode.has_value());
  // The custom code shows that the size was written after the default mode was restored, not lost
  // with the reset.
  EXPECT_EQ(backend.printers[0].mode->PaperSize, 256);
}

TEST_F(PrinterWrapperTest, MetricsComputeTheRightAndBottomMarginsAndFallBackWithoutDevice) {
  backend.Add(u"Laser").caps = FakePrinterBackend::Caps600();
  backend.Add(u"Sem driver");
  TRpPrinterWrapper printer(backend);
  TRpPrinterMetrics m;
  printer.LoadMetrics(m);
  // The right and bottom margins are what remains of the sheet: 4961 - 4800 - 50 = 111 and 7016 -
  // 6850 - 60 = 106.
  const TRpPrinterMetrics expected{600, 600, 4961, 7016, 50, 60, 111, 106, 4800, 6850};
  EXPECT_EQ(std::memcmp(&m, &expected, sizeof m), 0);
  printer.SetPrinterIndex(1);
  // The second printer has no capabilities, so the fallback values must replace the 600 dots per
  // inch still held in m from the first load.
  printer.LoadMetrics(m);
  EXPECT_EQ(m.PPIX, 300);
  EXPECT_EQ(m.ClientHeight, 3150);
}

TEST_F(PrinterWrapperTest, DuplexLivesInTheDeviceMode) {
  FakePrinter& p = backend.Add(u"Laser");
  p.duplex = true;
  TRpPrinterWrapper printer(backend);
  EXPECT_TRUE(printer.SupportsDuplex());
  EXPECT_FALSE(printer.Duplex());  // simplex
  backend.printers[0].mode->Duplex = 3;
  EXPECT_TRUE(printer.Duplex());  // any other value
  printer.SetDuplex(true);
  EXPECT_EQ(backend.printers[0].mode->Duplex, DMDUP_VERTICAL);
  // The field bit moves together with the value: set for duplex here, and cleared again below when
  // the mode returns to simplex.
  EXPECT_TRUE(backend.printers[0].mode->Fields & DM_DUPLEX);
  printer.SetDuplex(false);
  EXPECT_EQ(backend.printers[0].mode->Duplex, DMDUP_SIMPLEX);
  EXPECT_FALSE(backend.printers[0].mode->Fields & DM_DUPLEX);
  EXPECT_FALSE(printer.Duplex());
}

TEST_F(PrinterWrapperTest, SetupAnswersWhetherThePrinterOpens) {
  backend.Add(u"Laser");
  backend.Add(u"Trancada").canOpen = false;
  TRpPrinterWrapper printer(backend);
  EXPECT_TRUE(printer.ExecuteSetup());
  printer.SetPrinterIndex(1);
  // A printer that refuses to open makes the setup answer false, without an exception and without
  // losing the selection.
  EXPECT_FALSE(printer.ExecuteSetup());
  EXPECT_EQ(printer.PrinterIndex(), 1);
}

TEST_F(PrinterWrapperTest, AJobCarriesTitleCopiesAndSheetsAndKeepsTheSelection) {
  backend.Add(u"Laser");
  backend.Add(u"Jato").caps = FakePrinterBackend::Caps600();
  TRpPrinterWrapper printer(backend);
  printer.SetPrinterIndex(1);
  printer.SetCopies(0);  // an empty editor: stored as given
  printer.SetDuplex(true);
  printer.BeginDoc(u"Boletos");
  ASSERT_TRUE(printer.Printing());
  // The canvas font takes its resolution from the selected printer's capabilities, so text is
  // sized for 600 dots per inch.
  EXPECT_EQ(printer.Canvas()->Font()->PixelsPerInch(), 600);
  printer.Canvas()->FillRect(Rect(0, 0, 10, 10));
  printer.NewPage();
  // A larger rectangle than on the first sheet, so the check on the second sheet can't pass with
  // the first sheet's drawing.
  printer.Canvas()->FillRect(Rect(0, 0, 20, 20));
  printer.EndDoc();
  EXPECT_FALSE(printer.Printing());
  EXPECT_EQ(printer.PrinterIndex(), 1);
  ASSERT_EQ(backend.jobs.size(), 1u);
  const FakeJob& job = backend.jobs[0];
  EXPECT_TRUE(job.ended);
  EXPECT_EQ(job.request.Printer, u"Jato");
  EXPECT_EQ(job.request.Title, u"Boletos");
  EXPECT_EQ(job.request.Copies, 0);
  // The duplex setting made before BeginDoc travels with the job through the device settings in
  // its request.
  EXPECT_EQ(job.request.Settings.Duplex, DMDUP_VERTICAL);
  ASSERT_EQ(job.sheets.size(), 2u);
  EXPECT_EQ(job.sheets[1].back().Rect, Rect(0, 0, 20, 20));
}

// The separator is " on " with its spaces, so the letters inside Donna don't count, and with two
// separators the first one decides. A name without it comes back whole.
TEST(PrinterBaseNameTest, CutsAtTheFirstOn) {
  EXPECT_EQ(PrinterBaseName(u"HP on Ne01: on x"), u"HP");
  EXPECT_EQ(PrinterBaseName(u"Canon"), u"Canon");
  EXPECT_EQ(PrinterBaseName(u"Donna"), u"Donna");
}

}  // namespace
