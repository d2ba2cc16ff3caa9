// The print-queue backend: destinations as printers (built in memory, no server needed), ports
// without credentials, remote queues, device modes and devices, and a job's hand-over captured:
// its PDF as independent readers see it, its options, and the temporary file gone afterwards.
// One test prints for real when DARUZ_TEST_CUPS_QUEUE names a queue.
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FakePrinterBackend.h"
#include "OutputTestSupport.h"
#include "PdfTools.h"
#include "ScratchDir.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "reports/engine/RpGraphicStorage.h"
#include "reports/engine/RpGraphicSurface.h"
#include "reports/output/RpCupsBackend.h"
#include "reports/output/RpPrinter.h"
#include "reports/output/RpSpoolFilter.h"

namespace {

struct HandOver {
  std::string queue, file, title;
  TRpCupsOptions options;
  std::string bytes;
  unsigned mode = 0;
};

// The print system as the test sets it up; files handed over are read and recorded.
class CapturedCups : public TRpCupsSystem {
 public:
  std::vector<TRpCupsDestination> dests;
  std::vector<HandOver> handed;
  int jobId = 7;  // 0: the hand-over fails

  std::vector<TRpCupsDestination> Destinations() override { return dests; }
  int PrintFile(const std::string& queue, const std::string& file, const std::string& title,
                const TRpCupsOptions& options, std::string& error) override {
    HandOver h{queue, file, title, options, ReadFileBytes(Utf8ToString(file)), 0};
    struct stat st {};
    if (stat(file.c_str(), &st) == 0) h.mode = st.st_mode & 07777;
    handed.push_back(h);
    if (jobId == 0) error = "client-error-not-possible";
    return jobId;
  }
};

TRpCupsDestination Dest(const std::string& name, std::vector<std::pair<std::string, std::string>> options,
                        bool isDefault = false) {
  return TRpCupsDestination{name, isDefault, std::move(options)};
}

std::string OptionOf(const TRpCupsOptions& options, const std::string& name) {
  for (const auto& [key, value] : options)
    if (key == name) return value;
  return "(absent)";
}

TEST(CupsDestinationsTest, ALibcupsListBecomesDestinationsWithoutInstances) {
  cups_dest_t* dests = nullptr;
  int count = cupsAddDest("Escritorio", nullptr, 0, &dests);
  count = cupsAddDest("Escritorio", "rascunho", count, &dests);
  count = cupsAddDest("Fiscal", nullptr, count, &dests);
  cups_dest_t* office = cupsGetDest("Escritorio", nullptr, count, dests);
  ASSERT_NE(office, nullptr);
  office->num_options = cupsAddOption("device-uri", "socket://10.0.0.5:9100", office->num_options, &office->options);
  cupsGetDest("Fiscal", nullptr, count, dests)->is_default = 1;
  const std::vector<TRpCupsDestination> list = DestinationsFromCups(count, dests);
  cupsFreeDests(count, dests);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Name, "Escritorio");
  EXPECT_FALSE(list[0].IsDefault);
  EXPECT_EQ(list[0].Option("device-uri"), "socket://10.0.0.5:9100");
  EXPECT_EQ(list[1].Name, "Fiscal");
  EXPECT_TRUE(list[1].IsDefault);
  EXPECT_EQ(list[1].Option("device-uri"), "");
}

TEST(CupsDestinationsTest, DeviceUrisLoseTheirCredentials) {
  struct Case {
    const char* uri;
    const char* shown;
  } cases[] = {
      {"socket://10.0.0.5:9100", "socket://10.0.0.5:9100"},
      {"smb://joao:segredo@srv/fila", "smb://srv/fila"},
      {"ipp://u:p@ss@host:631/printers/q?waitjob=false", "ipp://host:631/printers/q?waitjob=false"},
      {"usb://HP/LaserJet?serial=A@1", "usb://HP/LaserJet?serial=A@1"},  // "@" outside the authority
      {"parallel:/dev/lp0", "parallel:/dev/lp0"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(UriWithoutCredentials(c.uri), c.shown);
  }
}

class CupsBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<CapturedCups>();
    cups = owned.get();
    cups->dests = {
        Dest("Escritorio", {{"device-uri", "ipp://admin:senha@10.0.0.5/ipp/print"},
                            {"printer-type", std::to_string(CUPS_PRINTER_DUPLEX)},
                            {"media", "na_letter_8.5x11in"},
                            {"sides", "two-sided-long-edge"}}),
        Dest("Fiscal", {{"device-uri", "ipp://matriz.local:631/printers/fiscal"},
                        {"printer-type", std::to_string(CUPS_PRINTER_REMOTE)},
                        {"printer-uri-supported", "ipp://matriz.local:631/printers/fiscal-matriz"},
                        {"media", "om_small-photo_100x150mm"}},
             true),
        Dest("Etiquetas", {{"printer-type", "x"}}),
    };
    backend = std::make_unique<TRpCupsPrinterBackend>(std::move(owned));
  }

  CapturedCups* cups = nullptr;
  std::unique_ptr<TRpCupsPrinterBackend> backend;
};

TEST_F(CupsBackendTest, QueuesArePrintersWithPortsRemoteSharesAndDuplex) {
  EXPECT_EQ(backend->PrinterNames(), (std::vector<String>{u"Escritorio", u"Fiscal", u"Etiquetas"}));
  EXPECT_EQ(backend->DefaultPrinter(), 1);
  TRpPrinterWrapper printer(*backend);
  EXPECT_EQ(printer.PrinterPort(), u"ipp://10.0.0.5/ipp/print");
  EXPECT_TRUE(printer.SupportsDuplex());
  EXPECT_TRUE(printer.Duplex());  // the queue's default sides
  printer.SetPrinterIndex(1);
  EXPECT_EQ(printer.PrinterPort(), u"matriz.local\\fiscal-matriz");
  EXPECT_FALSE(printer.SupportsDuplex());
  printer.SetPrinterIndex(2);
  EXPECT_EQ(printer.PrinterPort(), u"");
  EXPECT_FALSE(printer.SupportsDuplex());  // a type that is no number
  EXPECT_THROW(backend->PrinterInfo(u"Outra"), EOSError);
  EXPECT_FALSE(backend->CanOpen(u"Outra"));
  EXPECT_EQ(backend->DeviceMode(u"Outra"), nullptr);
}

TEST_F(CupsBackendTest, DeviceModesComeFromTheQueueDefaultsAndDevicesAre96PpiWithoutMargins) {
  const TRpDeviceSettings* letter = backend->DeviceMode(u"Escritorio");
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(letter->PaperSize, 1);  // Letter's code
  EXPECT_TRUE(letter->Fields & DM_ORIENTATION);
  const TRpDeviceSettings* custom = backend->DeviceMode(u"Fiscal");
  EXPECT_EQ(custom->PaperSize, DMPAPER_USER);
  EXPECT_EQ(custom->PaperWidth, 1000);
  EXPECT_EQ(custom->PaperLength, 1500);
  EXPECT_EQ(backend->DeviceMode(u"Etiquetas")->PaperSize, 9);  // no media: A4

  TRpPrinterWrapper printer(*backend);
  printer.SetPaperSize(210, 297, true, false, true);
  TRpPrinterMetrics m;
  printer.LoadMetrics(m);
  const TRpPrinterMetrics a4Landscape{96, 96, 1123, 794, 0, 0, 0, 0, 1123, 794};
  EXPECT_EQ(std::memcmp(&m, &a4Landscape, sizeof m), 0);
  backend->ResetDeviceMode(u"Escritorio");
  EXPECT_EQ(backend->DeviceMode(u"Escritorio")->PaperSize, 1);
}

TEST_F(CupsBackendTest, JobOptionsCarryCopiesSidesAndMedia) {
  struct Case {
    const char* name;
    int copies;
    int duplex;
    bool landscape;
    int paper, width, length;
    const char* expectCopies;
    const char* sides;
    const char* media;
  } cases[] = {
      {"A4 simplex", 2, DMDUP_SIMPLEX, false, 9, 0, 0, "2", "one-sided", "iso_a4_210x297mm"},
      {"no copies typed", 0, DMDUP_VERTICAL, false, 1, 0, 0, "1", "two-sided-long-edge", "na_letter_8.5x11in"},
      {"landscape duplex", -3, DMDUP_VERTICAL, true, 9, 0, 0, "1", "two-sided-short-edge", "iso_a4_210x297mm"},
      {"custom", 1, DMDUP_SIMPLEX, false, 256, 1000, 1500, "1", "one-sided", "om_small-photo_100x150mm"},
      {"no size the table knows", 1, DMDUP_SIMPLEX, false, 256, 1234, 567, "1", "one-sided", "custom_123.4x56.7mm_123.4x56.7mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRpJobRequest request;
    request.Copies = c.copies;
    request.Landscape = c.landscape;
    request.Settings.Duplex = c.duplex;
    request.Settings.PaperSize = c.paper;
    request.Settings.PaperWidth = c.width;
    request.Settings.PaperLength = c.length;
    const TRpCupsOptions options = CupsJobOptions(request);
    EXPECT_EQ(OptionOf(options, "copies"), c.expectCopies);
    EXPECT_EQ(OptionOf(options, "sides"), c.sides);
    EXPECT_EQ(OptionOf(options, "media"), c.media);
  }
}

// Two A4 pages with a text each, printed by the spool filter on the queue "Escritorio".
class CupsHandOverTest : public CupsBackendTest {
 protected:
  void SetUp() override {
    CupsBackendTest::SetUp();
    previous = InstallPrinterBackend(std::move(backend));
    storage->SetPaperWidth(210);
    storage->SetPaperHeight(297);
    storage->SetJobTitle(u"Extrato de março");
    for (const char* text : {"Primeira folha", "Segunda folha"}) {
      auto page = std::make_shared<TRpGraphicSurface>();
      page->SetWidth(794);
      page->SetHeight(1123);
      page->SetPaperWidth(210);
      page->SetPaperHeight(297);
      page->SetClipRect(Rect(0, 0, 794, 1123));
      page->TextOut(100, 100, text);
      page->ResetClipRect();
      page->Rectangle(Rect(50, 50, 744, 1073));
      storage->Add(page);
    }
    filter = new TRpSpoolFilter(nullptr);
    filter->SetShowProgress(false);
  }
  void TearDown() override {
    delete filter;
    InstallPrinterBackend(std::move(previous));
  }

  std::unique_ptr<TRpPrinterBackend> previous;
  HeldStorage storage;
  TRpSpoolFilter* filter = nullptr;
};

TEST_F(CupsHandOverTest, ATwoPageJobIsOnePdfHandedOverAndRemoved) {
  PrinterWrapper().SetCopies(3);
  PrinterWrapper().SetDuplex(false);
  filter->FilterPages(storage.Get());
  ASSERT_EQ(cups->handed.size(), 1u);
  const HandOver& h = cups->handed[0];
  EXPECT_EQ(h.queue, "Escritorio");
  EXPECT_EQ(h.title, "Extrato de março");
  EXPECT_EQ(h.mode, 0600u);
  EXPECT_FALSE(FileExists(Utf8ToString(h.file)));
  EXPECT_EQ(OptionOf(h.options, "copies"), "3");
  EXPECT_EQ(OptionOf(h.options, "sides"), "one-sided");
  EXPECT_EQ(OptionOf(h.options, "media"), "iso_a4_210x297mm");

  ScratchDir dir;
  const std::string file = StringToUtf8(dir.File(u"job.pdf"));
  WriteFileBytes(Utf8ToString(file), h.bytes);
  int status = 0;
  const std::string check = RunCommand("qpdf --check '" + file + "'", status);
  EXPECT_EQ(status, 0) << check;
  const std::string info = RunCommand("pdfinfo '" + file + "'", status);
  ASSERT_EQ(status, 0) << info;
  EXPECT_EQ(InfoField(info, "Pages"), "2");
  double w = 0, h2 = 0;
  ASSERT_EQ(std::sscanf(InfoField(info, "Page size").c_str(), "%lf x %lf", &w, &h2), 2);
  EXPECT_NEAR(w, 595.28, 1.0);  // A4 in points
  EXPECT_NEAR(h2, 841.89, 1.0);
  const std::string text = RunCommand("pdftotext '" + file + "' -", status);
  EXPECT_NE(text.find("Primeira folha"), std::string::npos) << text;
  EXPECT_NE(text.find("Segunda folha"), std::string::npos) << text;
  EXPECT_LT(text.find("Primeira folha"), text.find("Segunda folha"));
}

TEST_F(CupsHandOverTest, PaperChangesHandOverOneJobPerPaperWithoutBlankSheets) {
  auto label = std::make_shared<TRpGraphicSurface>();
  label->SetWidth(378);
  label->SetHeight(567);
  label->SetPaperWidth(100);
  label->SetPaperHeight(150);
  label->TextOut(10, 10, "Etiqueta");
  storage->Add(label);
  storage->SetPaperWidth(100);  // the storage's paper is not the first page's
  storage->SetPaperHeight(150);
  filter->FilterPages(storage.Get());
  ASSERT_EQ(cups->handed.size(), 2u);
  for (const HandOver& h : cups->handed) EXPECT_EQ(h.title, "Extrato de março");
  ScratchDir dir;
  const char* media[] = {"iso_a4_210x297mm", "om_small-photo_100x150mm"};
  const char* pages[] = {"2", "1"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(OptionOf(cups->handed[i].options, "media"), media[i]);
    const String file = dir.File(i == 0 ? u"a.pdf" : u"b.pdf");
    WriteFileBytes(file, cups->handed[i].bytes);
    int status = 0;
    const std::string info = RunCommand("pdfinfo '" + StringToUtf8(file) + "'", status);
    EXPECT_EQ(InfoField(info, "Pages"), pages[i]) << info;
  }
}

TEST_F(CupsHandOverTest, AFailedHandOverRaisesAndRemovesTheFile) {
  cups->jobId = 0;
  try {
    filter->FilterPages(storage.Get());
    ADD_FAILURE() << "a refused job went unnoticed";
  } catch (const EInOutError& e) {
    EXPECT_NE(e.Message().find(u"client-error-not-possible"), String::npos);
  }
  ASSERT_EQ(cups->handed.size(), 1u);
  EXPECT_FALSE(FileExists(Utf8ToString(cups->handed[0].file)));
  EXPECT_FALSE(PrinterWrapper().Printing());
}

// Prints two pages on a real queue; runs only when DARUZ_TEST_CUPS_QUEUE names one.
TEST(CupsQueueTest, PrintsOnTheNamedQueue) {
  const char* queue = std::getenv("DARUZ_TEST_CUPS_QUEUE");
  if (!queue || !*queue) GTEST_SKIP() << "DARUZ_TEST_CUPS_QUEUE names no queue";
  std::unique_ptr<TRpPrinterBackend> previous = InstallPrinterBackend(std::make_unique<TRpCupsPrinterBackend>());
  PrinterWrapper().SetPrinterName(Utf8ToString(queue));
  ASSERT_EQ(PrinterWrapper().PrinterName(), Utf8ToString(queue));
  HeldStorage storage;
  AddNumberedPages(storage.Get(), 2);
  storage->SetJobTitle(u"DARuz: teste de impressão");
  auto* filter = new TRpSpoolFilter(nullptr);
  filter->SetShowProgress(false);
  EXPECT_NO_THROW(filter->FilterPages(storage.Get()));
  delete filter;
  InstallPrinterBackend(std::move(previous));
}

}  // namespace
