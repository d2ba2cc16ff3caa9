// The slip request end to end on a real database: the PDF of three instalments of three banks
// checked with the PDF tools (structure, pages, typed lines, barcodes), the selection and the
// numbering it leaves behind, a stored layout, the error result of a failed preparation and the
// refusals.
#include <cstdio>
#include <fstream>
#include <memory>
#include <new>
#include <string_view>
#include <exception>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "FacadeTestSupport.h"
#include "RunCommand.h"
#include "ScratchDir.h"
#include "SlipRequestFixture.h"
#include "documents/slips/SlipForm.h"
#include "documents/slips/SlipRequest.h"
#include "facade/VtArquivos.h"
#include "facade/VtDocumentosPDF.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Resources.h"
#include "reports/engine/RpTextMetrics.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

// Company 01 with three agents of banks 237, 341 and 001 and three open instalments issued in
// January 2015 and due 14/02/2015 for 1.234,50: R1/1 (237) and R1/2 (341) without a number,
// R2/1 (001) keeping its number.
constexpr const char* kSeed = R"(
insert into BAN (EMP_CODIGO, CODIGO, NUMERO, DV) values ('01', 'B237', '237', '2');
insert into BAN (EMP_CODIGO, CODIGO, NUMERO, DV) values ('01', 'B341', '341', '7');
insert into BAN (EMP_CODIGO, CODIGO, NUMERO, DV) values ('01', 'B001', '001', '9');
insert into COB (EMP_CODIGO, CODIGO, NOME, BAN_CODIGO, CARTEIRA, PREFAG, DVPREFAG, CONTA, DVCONTA, CONVENIO,
  NAOUTILIZARCODCONVENIO, BLOQINI, BLOQFIM, IDBLOQUETE)
  values ('01', 'A1', 'Bradesco Centro', 'B237', 9, '1234', '5', '0012345', '6', '', 1, '00000012344', '99999999999', 0);
insert into COB (EMP_CODIGO, CODIGO, NOME, BAN_CODIGO, CARTEIRA, PREFAG, DVPREFAG, CONTA, DVCONTA, CONVENIO,
  BLOQINI, BLOQFIM, IDBLOQUETE)
  values ('01', 'A2', 'Itaú Centro', 'B341', 109, '1234', '', '12345', '6', '', '12345677', '99999999', 0);
insert into COB (EMP_CODIGO, CODIGO, NOME, BAN_CODIGO, CARTEIRA, PREFAG, DVPREFAG, CONTA, DVCONTA, CONVENIO,
  BLOQINI, BLOQFIM, IDBLOQUETE)
  values ('01', 'A3', 'Banco do Brasil', 'B001', 17, '1234', '5', '12345', '6', '1234567', '12345670000000500',
  '12345679999999999', 4);
insert into MUN (UFD_SIGLA, CODIGO, NOME) values ('SP', '50308', 'São Paulo');
insert into EST (EMP_CODIGO, CODIGO, NOME, CNPJCPF, DDD, FONE) values ('01', 'E1', 'Matriz', '12345678000195', '11', '32345678');
insert into CLI (EMP_CODIGO, CODIGO, NOME, NOMEFANTASIA, CNPJCPF, MUN_UFD_SIGLA, MUN_CODIGO)
  values ('01', 'C1', 'Papelaria Central Ltda', 'Papelaria', '99999999999', 'SP', '50308');
insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, DTEMISSAO, VALOR, TIPOGERACAO)
  values ('01', 'R1', 'E1', 'C1', '2015-01-10', 2469, 'M');
insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, DTEMISSAO, VALOR, TIPOGERACAO)
  values ('01', 'R2', 'E1', 'C1', '2015-01-31', 1234.5, 'M');
insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR) values ('01', 'R1', 1, 'A1', '2015-02-14', 1234.5);
insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR) values ('01', 'R1', 2, 'A2', '2015-02-14', 1234.5);
insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR, NRBOLETO, IDBLOQUETE)
  values ('01', 'R2', 1, 'A3', '2015-02-14', 1234.5, '12345670000000123', 4);
)";

struct Slip {
  std::string linha, cbarra;
};
// The codes of the three slips (the numbers R1/1 and R1/2 draw are the agents' next ones).
const std::vector<Slip> kSlips = {
    {"23791.23405 90000.001231 45001.234504 5 63390000123450", "23795633900001234501234090000001234500123450"},
    {"34191.09123 34567.841233 41234.510000 9 63390000123450", "34199633900001234501091234567841234123451000"},
    {"00190.00009 01234.567004 00000.123174 1 63390000123450", "00191633900001234500000001234567000000012317"},
};


// Runs of blanks as one blank, as pdftotext prints a spaced text.
std::string Collapse(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

class SlipRequestTest : public SlipRequestFixture {
 protected:
  SlipRequestTest() : SlipRequestFixture(kSeed) {}
  void TearDown() override {
    std::remove(U8(ListFile()).c_str());
    SlipRequestFixture::TearDown();
  }
  static String ListFile() { return IncludeTrailingPathDelimiter(DiretorioModulo()) + u"DriversRelatoriosDaRuz.txt"; }

  // The same, written to a file of the scratch folder.
  std::string Unpack(const String& result, std::int32_t size) {
    const std::string bytes = Bytes(result, size);
    const std::string path = U8(scratch_.File(u"slips.pdf"));
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  ScratchDir scratch_;
};

TEST_F(SlipRequestTest, ThreeSlipsOfThreeBanksBecomeAValidPdfWithTheirTypedLinesAndBarcodes) {
  String result;
  const std::int32_t size = Request({u"R1;1", u"R1;2", u"R2;1"}, result);
  ASSERT_GT(size, 0) << U8(result);
  const std::string pdf = Unpack(result, size);
  int status = 0;
  RunCommand("qpdf --check '" + pdf + "' 2>&1", status);
  EXPECT_EQ(status, 0);
  const std::string info = RunCommand("pdfinfo '" + pdf + "' 2>&1", status);
  const std::size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::stoi(info.substr(pages + 6)), 3) << info;

  const std::string text = Collapse(RunCommand("pdftotext -layout '" + pdf + "' -", status));
  for (const Slip& slip : kSlips) {
    SCOPED_TRACE(slip.linha);
    EXPECT_NE(text.find(slip.linha), std::string::npos);
  }
  EXPECT_NE(text.find("QUALQUER BANCO ATÉ O VENCIMENTO"), std::string::npos);
  EXPECT_NE(text.find("R1/2"), std::string::npos);
  EXPECT_NE(text.find("12.345.678/0001-95"), std::string::npos);

  // Each page's barcode decodes to its slip's code (the query has no order: compared as sets).
  RunCommand("pdftoppm -r 300 -gray '" + pdf + "' '" + U8(scratch_.File(u"page")) + "'", status);
  ASSERT_EQ(status, 0);
  std::set<std::string> decoded;
  for (const char* page : {"page-1.pgm", "page-2.pgm", "page-3.pgm"}) {
    const std::string out = RunCommand("zbarimg --quiet --raw '" + U8(scratch_.File(String(u"")) ) + page + "' 2>/dev/null", status);
    decoded.insert(out.substr(0, out.find('\n')));
  }
  std::set<std::string> expected;
  for (const Slip& slip : kSlips) expected.insert(slip.cbarra);
  EXPECT_EQ(decoded, expected);

  // The selection is gone, the instalments without a number got one, one audit row per slip.
  EXPECT_EQ(Committed("select count(*) from MVDR"), "0");
  EXPECT_EQ(Committed("select NRBOLETO from VDR where CRE_CODIGO = 'R1' and SEQUENCIAL = 1"), "00000012345");
  EXPECT_EQ(Committed("select NRBOLETO from VDR where CRE_CODIGO = 'R1' and SEQUENCIAL = 2"), "12345678");
  EXPECT_EQ(Committed("select count(*) from NBL"), "3");
}

TEST_F(SlipRequestTest, ABankWithALogoAmongTheResourcesShowsIt) {
  // The images of the PDF of one slip: R1/1 is of bank 237, R1/2 of bank 341.
  auto images = [this](const String& line) {
    String result;
    const std::int32_t size = Request({line}, result);
    EXPECT_GT(size, 0) << U8(result);
    int status = 0;
    const std::string list = RunCommand("pdfimages -list '" + Unpack(result, size) + "' 2>&1", status);
    int count = 0;
    for (std::size_t at = list.find(" image ", list.find("----")); at != std::string::npos; at = list.find(" image ", at + 1))
      ++count;
    return count;
  };
  const int without237 = images(u"R1;1"), without341 = images(u"R1;2");
  EXPECT_GT(without237, 0);  // the barcode

  TBitmap logo;
  logo.SetSize(30, 12);
  TMemoryStream bytes;
  logo.SaveToStream(&bytes);
  RegisterResource(TResourceType::Bitmap, u"BCO237", bytes.DataString());
  const int with237 = images(u"R1;1"), with341 = images(u"R1;2");
  UnregisterResource(TResourceType::Bitmap, u"BCO237");
  EXPECT_GT(with237, without237);
  EXPECT_EQ(with341, without341);
}

TEST_F(SlipRequestTest, TwoThreadsWithTheirOwnConnectionsPrintSlipsAtOnce) {
  constexpr int kRounds = 3;
  std::string pdfs[2];
  const String lines[2] = {u"R1;1", u"R1;2"};
  RunOnTwoAttachments(*database_, [&](int index, TNqServerConnection&) {
    for (int round = 0; round < kRounds; ++round) {
      String result;
      const std::int32_t size = Request({lines[index]}, result);
      if (size <= 0) throw Exception(result);
      pdfs[index] = Bytes(result, size);
    }
  });
  for (const std::string& pdf : pdfs) {
    EXPECT_EQ(pdf.rfind("%PDF-1.2", 0), 0u);
    EXPECT_EQ(pdf.substr(pdf.size() - 7), "%%EOF\r\n");
  }
  EXPECT_EQ(Committed("select count(*) from NBL"), std::to_string(2 * kRounds));
  EXPECT_EQ(Committed("select count(*) from MVDR"), "0");
}

TEST_F(SlipRequestTest, AStoredLayoutChangesTheSlipForm) {
  // The form's own layout with one caption changed, stored as layout 5 of establishment E1.
  String layout;
  {
    TfrmRpEmiBolCodBarra form(nullptr);
    layout = form.GetAsXML();
  }
  const std::size_t at = layout.find(u"Ficha de Caixa");
  ASSERT_NE(at, String::npos);
  layout.replace(at, 14, u"Via do Caixa Alterada");
  {
    const IPtr<IAutoQuery> holder = NewAutoQuery();
    TNqQuery* insert = holder->NewQuery(u"insert into DRV (CLASS_CODIGO, CODIGO, FORMULARIO) values (7, 5, :F)");
    insert->ParamByName(u"F")->SetAsMemo(layout);
    insert->ExecSQL();
  }
  std::ofstream(U8(ListFile())) << "02|E1|9\r\n01|E1|5\r\n";

  String result;
  const std::int32_t size = Request({u"R1;1"}, result);
  ASSERT_GT(size, 0) << U8(result);
  int status = 0;
  const std::string text = RunCommand("pdftotext '" + Unpack(result, size) + "' -", status);
  EXPECT_NE(text.find("Via do Caixa Alterada"), std::string::npos);
  EXPECT_EQ(text.find("Ficha de Caixa"), std::string::npos);
}

TEST_F(SlipRequestTest, AFailedPreparationComesBackAsAnErrorResult) {
  // The numbering audit fails on every slip: the audit table refuses every row for this test.
  Script("alter table NBL add constraint CK_NBL_FALHA check (1 = 0)");
  String result;
  const std::int32_t size = Request({u"R1;1"}, result);
  Script("alter table NBL drop constraint CK_NBL_FALHA");
  EXPECT_EQ(U8(result), "@ERRO:Nâo foi possivel auditar a numeração de boletos");
  EXPECT_EQ(size, static_cast<std::int32_t>(result.size()));
  EXPECT_EQ(Committed("select count(*) from MVDR"), "0");
}

// The fonts' metrics, failing as memory does when the typed line is measured.
class TFailingMetrics final : public TRpTextMetrics {
 public:
  int CharWidth(const TFont& font, std::uint8_t byte) override { return fonts_.CharWidth(font, byte); }
  int TextWidth(const TFont& font, std::string_view text) override {
    if (text.find("63390000123450") != std::string_view::npos) throw std::bad_alloc();
    return fonts_.TextWidth(font, text);
  }
  int TextHeight(const TFont& font) override { return fonts_.TextHeight(font); }
  TRpOutlineMetrics OutlineMetrics(const TFont& font) override { return fonts_.OutlineMetrics(font); }

 private:
  TRpBuiltInTextMetrics fonts_;
};

TEST_F(SlipRequestTest, AnErrorOfAnyKindWhilePreparingTakesBackTheAuditRows) {
  // The slip's audit row is written before its typed line is measured, which fails with an
  // error that is no Exception: it reaches the host, and the audit's transaction is not left open.
  TFailingMetrics failing;
  TRpTextMetrics* previous = SetTextMetrics(&failing);
  String result = u"antes";
  bool raised = false;
  try {
    Request({u"R1;1"}, result);
  } catch (const std::bad_alloc&) {
    raised = true;
  }
  SetTextMetrics(previous);
  EXPECT_TRUE(raised);
  EXPECT_EQ(U8(result), "antes");
  const bool aberta = Connection()->InTransaction();
  EXPECT_FALSE(aberta);
  if (aberta) Connection()->Rollback();  // else the rows it holds would stop the next statements
  EXPECT_EQ(U8(Current(u"select count(*) from NBL")), "0");
  EXPECT_EQ(Committed("select count(*) from MVDR"), "0");
  // The next request runs as usual.
  EXPECT_GT(Request({u"R1;1"}, result), 0) << U8(result);
  EXPECT_EQ(Committed("select count(*) from NBL"), "1");
}

TEST_F(SlipRequestTest, RefusalsLeaveTheResultAndTheSelectionAlone) {
  String result = u"antes";
  EXPECT_EQ(U8(Failure([&] { Request({u"R9;1"}, result); })), "Não há boletos a serem impressos a partir desses filtros.");
  EXPECT_EQ(U8(result), "antes");
  EXPECT_EQ(Committed("select count(*) from MVDR"), "0");

  const std::vector<String> many(60001, u"R1;1");
  const std::string message = U8(Failure([&] { Request(many, result); }));
  EXPECT_NE(message.find("de 60.001 unidades"), std::string::npos) << message;
  EXPECT_EQ(Committed("select count(*) from MVDR"), "0");
}

}  // namespace
