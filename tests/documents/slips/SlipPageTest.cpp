// The slip pages as a reader and a bank see them: one slip per bank and wallet the library
// supports, for a payer whose name and address take all their columns, checked on the PDF's
// own geometry (every text inside its clip, no two texts over each other or over a rule, the bank
// named before its number), the typed line whole on the page and valid, and the barcode read from the
// rendered page the one the typed line gives, its bars clear of the box above them; a long
// receivable note in a stored layout's instructions kept to the instructions' box.
// Misconfigured agents end the request with an error result and no audit row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "PdfPageObjects.h"
#include "RunCommand.h"
#include "ScratchDir.h"
#include "SlipRequestFixture.h"
#include "documents/slips/SlipBoxTexts.h"
#include "documents/slips/SlipForm.h"
#include "facade/VtArquivos.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Resources.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

// One collecting agent and its open instalment with a kept slip number (printed as kept), or,
// without one, an instalment that draws the number after drawFrom.
struct Agent {
  const char* name;
  const char *bank, *bankDigit, *agency, *agencyDigit, *account, *accountDigit, *covenant;
  int wallet;
  const char *number, *operation;
  int modality;
  const char* drawFrom = "";
};

// Every bank and wallet with a layout of its own, configured as the banks issue them.
const std::vector<Agent> kAgents = {
    {"001 K6", "001", "9", "1234", "5", "12345", "6", "123456", 18, "12345600001", "", 0},
    {"001 K7", "001", "9", "1234", "5", "12345", "6", "1234567", 17, "12345670000000123", "", 0},
    {"004", "004", "3", "12", "3", "123456", "7", "", 1, "0000123", "", 0},
    {"033", "033", "7", "3456", "", "", "", "1234567", 101, "000000000123", "", 0},
    {"047", "047", "7", "12", "", "12345678", "9", "", 1, "00001234", "", 0},
    {"104/1", "104", "0", "1234", "", "", "", "123456", 1, "00000000000000123", "", 0},
    {"104/14", "104", "0", "1234", "", "", "", "12345", 14, "12345678", "870", 0},
    {"104/24", "104", "0", "1234", "", "", "", "1234567", 24, "123456789012345", "", 0},
    {"104/12", "104", "0", "1234", "", "12345678", "5", "", 12, "9123456789", "001", 0},
    {"237", "237", "2", "1234", "5", "0012345", "6", "", 9, "00000012345", "", 0},
    {"320", "320", "4", "12", "3", "1234567", "8", "", 1, "1234567", "", 0},
    {"341", "341", "7", "1234", "", "12345", "6", "", 109, "12345678", "", 0},
    {"347", "347", "6", "1234", "5", "12345678", "9", "", 1, "1234567", "", 0},
    {"356", "356", "5", "123", "", "1234567", "", "", 20, "1234567", "", 0},
    {"389", "389", "1", "1234", "5", "12345", "6", "123456789", 1, "1234567890", "", 0},
    {"399/0", "399", "1", "1234", "", "", "", "1234567", 0, "1234567890123", "", 0},
    {"399/1", "399", "1", "1234", "", "12345", "6", "", 1, "1234567890", "", 0},
    {"409/20", "409", "0", "1234", "5", "12345", "6", "1234567", 20, "12345678901234", "", 0},
    {"409/1", "409", "0", "1234", "5", "12345", "6", "1234567", 1, "1234567890", "", 0},
    {"422", "422", "7", "1234", "5", "12345678", "9", "", 1, "12345678", "", 0},
    {"453/0", "453", "3", "123", "", "12345678", "0", "1234567890", 0, "1234567", "", 0},
    {"453/1", "453", "3", "123", "", "12345678", "0", "1234567890", 1, "1234567", "", 0},
    {"479", "479", "8", "1234", "", "12345", "6", "", 109, "12345678", "", 0},
    {"756", "756", "0", "4321", "", "", "", "12345678", 1, "0000123", "", 1},
};

std::string Quoted(const std::string& s) { return s.empty() ? "null" : "'" + s + "'"; }

// The payer takes its columns to their widths: a name of 78 characters, a street of 60 with a
// number of 9 and a complement of 20, a district of 30. The company name takes its 60.
constexpr const char* kSeed = R"(
update EMP set NOME = 'COMPANHIA PAULISTA DE PAPÉIS EMBALAGENS E ARTEFATOS GRÁFICOS' where CODIGO = '01';
insert into MUN (UFD_SIGLA, CODIGO, NOME) values ('MT', '00403', 'Vila Bela da Santíssima Trindade');
insert into EST (EMP_CODIGO, CODIGO, NOME, CNPJCPF, DDD, FONE) values ('01', 'E1', 'Matriz', '12345678000195', '11', '32345678');
insert into CLI (EMP_CODIGO, CODIGO, NOME, NOMEFANTASIA, CNPJCPF, ENDLOGRADOURO, ENDNUMERO, ENDCOMPLEMENTO, ENDBAIRRO,
  ENDCEP, MUN_UFD_SIGLA, MUN_CODIGO)
  values ('01', 'C1', 'DISTRIBUIDORA DE MATERIAIS DE CONSTRUÇÃO E FERRAGENS SÃO JOÃO BATISTA SUL LTDA',
  'São João', '12345678000195', 'AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA QUADRA 4', 'KM 1234-B',
  'BLOCO C, SALA 1204-A', 'JARDIM DAS PALMEIRAS IMPERIAIS', '78245-000', 'MT', '00403');
insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, DTEMISSAO, VALOR, TIPOGERACAO)
  values ('01', 'R1', 'E1', 'C1', '2015-01-10', 1234.5, 'M');
)";

class SlipPageTest : public SlipRequestFixture {
 protected:
  SlipPageTest() : SlipRequestFixture(kSeed) {}
  void TearDown() override {
    Script("update EMP set NOME = 'Um' where CODIGO = '01';");
    SlipRequestFixture::TearDown();
  }

  // Agents A1, A2, ... and instalments R1/1, R1/2, ... in the order given; the list lines.
  std::vector<String> Seed(const std::vector<Agent>& agents) {
    std::string sql;
    std::set<std::string> banks;
    std::vector<String> lines;
    for (std::size_t i = 0; i < agents.size(); ++i) {
      const Agent& a = agents[i];
      const std::string code = "A" + std::to_string(i + 1), seq = std::to_string(i + 1);
      if (banks.insert(a.bank).second)
        sql += "insert into BAN (EMP_CODIGO, CODIGO, NUMERO, DV) values ('01', 'B" + std::string(a.bank) + "', '" +
               a.bank + "', '" + a.bankDigit + "');";
      const std::string drawFrom = a.drawFrom;
      sql += "insert into COB (EMP_CODIGO, CODIGO, NOME, BAN_CODIGO, CARTEIRA, PREFAG, DVPREFAG, CONTA, DVCONTA, "
             "CONVENIO, CODIGOOPERACAO, MODALIDADE, NAOUTILIZARCODCONVENIO, IDBLOQUETE, BLOQINI, BLOQFIM) values ('01', '" +
             code + "', 'Agente " + a.name + "', 'B" + a.bank + "', " + std::to_string(a.wallet) + ", " +
             Quoted(a.agency) + ", " + Quoted(a.agencyDigit) + ", " + Quoted(a.account) + ", " +
             Quoted(a.accountDigit) + ", " + Quoted(a.covenant) + ", " + Quoted(a.operation) + ", " +
             std::to_string(a.modality) + ", 0, 0, " + Quoted(drawFrom) + ", " +
             Quoted(std::string(drawFrom.size(), '9')) + ");";
      sql += "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR, NRBOLETO, IDBLOQUETE) "
             "values ('01', 'R1', " + seq + ", '" + code + "', '2015-02-14', 1234.5, " + Quoted(a.number) + ", 0);";
      lines.push_back(u"R1;" + Utf8ToString(seq));
    }
    Script(sql);
    return lines;
  }

  // The PDF of the request ("" for an error result, left in result with its size).
  std::string RequestPdf(const std::vector<String>& lines, String& result, std::int32_t* resultSize = nullptr) {
    const std::int32_t size = Request(lines, result);
    if (resultSize) *resultSize = size;
    if (size <= 0 || result.rfind(u"@ERRO:", 0) == 0) return {};
    return Bytes(result, size);
  }

  // The receivable's note, stored as given.
  static void StoreNote(const String& note) {
    const IPtr<IAutoQuery> holder = NewAutoQuery();
    TNqQuery* update = holder->NewQuery(u"update CRE set OBS = :O where EMP_CODIGO = '01' and CODIGO = 'R1'");
    update->ParamByName(u"O")->SetAsMemo(note);
    update->ExecSQL();
  }

  // The slip layout of establishment E1 while it lives: the list file beside the library names
  // layout 5, which Store replaces.
  struct StoredLayout {
    const String list = IncludeTrailingPathDelimiter(DiretorioModulo()) + u"DriversRelatoriosDaRuz.txt";
    StoredLayout() { std::ofstream(U8(list)) << "01|E1|5\r\n"; }
    ~StoredLayout() { std::remove(U8(list).c_str()); }
    // The form's layout with these instruction lines, their memo growing with its text or not.
    void Store(const String& instructions, bool grows) {
      String layout;
      {
        TfrmRpEmiBolCodBarra form(nullptr);
        form.rmoInstrucoes->SetAutoSize(grows);
        form.rmoInstrucoes->Lines()->SetText(instructions);
        layout = form.GetAsXML();
      }
      Script("delete from DRV;");
      const IPtr<IAutoQuery> holder = NewAutoQuery();
      TNqQuery* insert = holder->NewQuery(u"insert into DRV (CLASS_CODIGO, CODIGO, FORMULARIO) values (7, 5, :F)");
      insert->ParamByName(u"F")->SetAsMemo(layout);
      insert->ExecSQL();
    }
  };

  ScratchDir scratch_;
};

// Check digits as a bank validates them, written apart from the library's.
int Modulo10(const std::string& digits) {
  int sum = 0, weight = 2;
  for (auto c = digits.rbegin(); c != digits.rend(); ++c, weight = 3 - weight) {
    const int p = (*c - '0') * weight;
    sum += p > 9 ? p - 9 : p;
  }
  return (10 - sum % 10) % 10;
}
int Modulo11(const std::string& digits) {
  int sum = 0, weight = 2;
  for (auto c = digits.rbegin(); c != digits.rend(); ++c, weight = weight == 9 ? 2 : weight + 1)
    sum += (*c - '0') * weight;
  const int r = 11 - sum % 11;
  return r == 0 || r == 10 || r == 11 ? 1 : r;
}

// The barcode a typed line stands for, after checking the typed line's own digits: "" when
// they do not check.
std::string BarcodeOfTypedLine(const std::string& line) {
  std::string d;
  for (char c : line)
    if (c >= '0' && c <= '9') d += c;
  if (d.size() != 47) return {};
  const std::string f1 = d.substr(0, 9), f2 = d.substr(10, 10), f3 = d.substr(21, 10);
  if (Modulo10(f1) != d[9] - '0' || Modulo10(f2) != d[20] - '0' || Modulo10(f3) != d[31] - '0') return {};
  const std::string code = d.substr(0, 4) + d.substr(32, 1) + d.substr(33, 14) + f1.substr(4) + f2 + f3;
  if (Modulo11(code.substr(0, 4) + code.substr(5)) != code[4] - '0') return {};
  return code;
}

// Texts or images that mark the page left of the box, on its line.
bool Before(const PdfBox& mark, const PdfBox& box) {
  return mark.Right <= box.Left && mark.Bottom < box.Top && box.Bottom < mark.Top;
}

// The agent's bank number with its digit on the left half of the page: on the stub's bank copy
// and on the compensation slip, in that order.
std::vector<PdfTextObject> BankNumbersOnTheLeft(const PdfPageObjects& p, const Agent& agent) {
  std::vector<PdfTextObject> numbers;
  for (const PdfTextObject& t : p.Texts)
    if (t.Text == std::string(agent.bank) + "-" + agent.bankDigit && t.X < p.Page.Width() / 2) numbers.push_back(t);
  std::sort(numbers.begin(), numbers.end(), [](auto& a, auto& b) { return a.Baseline > b.Baseline; });
  return numbers;
}

// What stands before a bank's number: its display name, an image (its logo).
struct BankMarks {
  bool name = false, logo = false;
};
BankMarks MarksBefore(const PdfPageObjects& p, const PdfTextObject& number, const Agent& agent) {
  const std::string name = StringToWin1252(NomeBanco(false, u"", Utf8ToString(agent.bank)));
  BankMarks marks;
  for (const PdfTextObject& t : p.Texts) marks.name |= !name.empty() && t.HasInk && t.Text == name && Before(t.Box, number.Box);
  for (const PdfImageObject& image : p.Images) marks.logo |= Before(image.Box, number.Box);
  return marks;
}

// A page rendered by pdftoppm -gray: 8-bit grey, rows from the top.
struct GreyPage {
  int width = 0, height = 0;
  std::string pixels;
  int At(int x, int y) const {
    return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                             static_cast<std::size_t>(x)]);
  }
};

GreyPage ReadPgm(const std::string& bytes) {
  GreyPage page;
  int depth = 0, header = 0;
  EXPECT_EQ(std::sscanf(bytes.c_str(), "P5 %d %d %d%n", &page.width, &page.height, &depth, &header), 3);
  page.pixels = bytes.substr(static_cast<std::size_t>(header) + 1);  // one blank ends the header
  EXPECT_EQ(page.pixels.size(), static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height));
  return page;
}

// Up from inside the bars (columns left to right, their top row top), a row of bare paper comes
// before a row inked from end to end, the rule of the box above: the bars do not touch it.
bool ClearOfTheRuleAbove(const GreyPage& page, int left, int right, int top) {
  for (int y = top + 2; y >= 0 && y > top - 100; --y) {
    int ink = 0, dark = 0;
    for (int x = left; x < right; ++x) {
      ink += page.At(x, y) < 192;
      dark += page.At(x, y) < 128;
    }
    if (ink == 0) return true;
    if (dark >= (right - left) * 95 / 100) return false;
  }
  return false;
}

TEST_F(SlipPageTest, EveryBankPrintsItsSlipWholeReadableAndPayable) {
  const std::vector<String> lines = Seed(kAgents);
  String result;
  const std::string pdf = RequestPdf(lines, result);
  ASSERT_FALSE(pdf.empty()) << U8(result);
  const std::string file = U8(scratch_.File(u"slips.pdf"));
  std::ofstream(file, std::ios::binary) << pdf;

  const std::vector<PdfPageObjects> pages = ReadPdfPageObjects(pdf);
  ASSERT_EQ(pages.size(), kAgents.size());
  std::map<int, std::string> codes;
  std::map<int, PdfBox> bars;
  for (std::size_t n = 0; n < pages.size(); ++n) {
    const int page = static_cast<int>(n) + 1;
    SCOPED_TRACE("page " + std::to_string(page));
    const PdfPageObjects& p = pages[n];
    for (const std::string& s : TextsOutsideTheirClips(p)) ADD_FAILURE() << "cut: " << s;
    for (const std::string& s : OverlappingTexts(p)) ADD_FAILURE() << "over each other: " << s;
    for (const std::string& s : TextsOverRules(p)) ADD_FAILURE() << s;

    // The bars take their whole panel, 423 x 60 pixels (15.9 mm high), none of it clipped.
    int barcodes = 0;
    for (const PdfImageObject& image : p.Images) {
      if (std::abs(image.Box.Width() - 317.25) > 0.01) continue;
      ++barcodes;
      EXPECT_NEAR(image.Box.Height(), 45, 0.01);
      EXPECT_TRUE(image.Clipped && image.Clip.Contains(image.Box, 0))
          << "bars " << image.Box.Describe() << " clip " << image.Clip.Describe();
      bars[page] = image.Box;
    }
    EXPECT_EQ(barcodes, 1);

    // The bank copy of the stub and the compensation slip name the bank, or show its logo,
    // before its number.
    const Agent& agent = kAgents[n];
    const std::vector<PdfTextObject> numbers = BankNumbersOnTheLeft(p, agent);
    EXPECT_EQ(numbers.size(), 2u) << agent.name;
    for (const PdfTextObject& number : numbers) {
      const BankMarks marks = MarksBefore(p, number, agent);
      EXPECT_TRUE(marks.name || marks.logo) << agent.name << ": nothing names the bank before " << number.Describe();
    }

    // One typed line of 47 digits (inside its clip, as checked above) whose check digits hold;
    // the barcode read from the rendered page is the one it stands for.
    const std::regex typed(R"(\d{5}\.\d{5} \d{5}\.\d{6} \d{5}\.\d{6} \d {7}\d{14})");
    for (const PdfTextObject& t : p.Texts)
      if (std::regex_match(t.Text, typed)) {
        EXPECT_EQ(codes.count(page), 0u);
        codes[page] = BarcodeOfTypedLine(t.Text);
        EXPECT_EQ(codes[page].size(), 44u) << t.Text;
      }
  }
  ASSERT_EQ(codes.size(), kAgents.size());
  int status = 0;
  RunCommand("pdftoppm -r 300 -gray '" + file + "' '" + U8(scratch_.File(u"page")) + "'", status);
  ASSERT_EQ(status, 0);
  const int digits = static_cast<int>(std::to_string(codes.size()).size());  // pdftoppm pads the page numbers
  for (const auto& [page, code] : codes) {
    SCOPED_TRACE("page " + std::to_string(page) + ", bank " + code.substr(0, 3));
    char name[32];
    std::snprintf(name, sizeof name, "page-%0*d.pgm", digits, page);
    const std::string rendered = U8(scratch_.File(Utf8ToString(name)));
    const std::string read = RunCommand("zbarimg --quiet --raw '" + rendered + "' 2>/dev/null", status);
    EXPECT_EQ(read.substr(0, read.find('\n')), code);

    // Points from the page's top left corner to pixels of the page rendered at 300 dpi.
    const PdfBox& sheet = pages[static_cast<std::size_t>(page - 1)].Page;
    auto pixels = [](double points) { return static_cast<int>(std::lround(points * 300 / 72)); };
    const GreyPage grey = ReadPgm(ReadFileBytes(Utf8ToString(rendered)));
    ASSERT_NEAR(grey.width, pixels(sheet.Width()), 2);  // pdftoppm rounds the size up
    const PdfBox& b = bars[page];
    EXPECT_TRUE(ClearOfTheRuleAbove(grey, pixels(b.Left - sheet.Left) + 2, pixels(b.Right - sheet.Left) - 2,
                                    pixels(sheet.Top - b.Top)))
        << "bars " << b.Describe();
  }
}

// A bank's logo among the library's resources takes its name's place where the slip shows the
// logo: on both parts for 033, whose stub shows its logo; on the compensation slip alone for
// 104, whose stub keeps its name.
TEST_F(SlipPageTest, ALogoTakesTheNamesPlaceOnlyWhereItIsShown) {
  struct Case {
    const Agent& agent;
    bool stubLogo, slipLogo;
  };
  const Case cases[] = {{kAgents[3], true, true}, {kAgents[5], false, true}};  // 033, 104/1
  std::vector<Agent> agents;
  for (const Case& c : cases) agents.push_back(c.agent);
  const std::vector<String> lines = Seed(agents);

  TBitmap logo;
  logo.SetSize(30, 12);
  TMemoryStream bytes;
  logo.SaveToStream(&bytes);
  struct Logos {
    std::vector<String> names;
    ~Logos() {
      for (const String& n : names) UnregisterResource(TResourceType::Bitmap, n);
    }
  } logos;
  for (const Case& c : cases) {
    logos.names.push_back(u"BCO" + Utf8ToString(c.agent.bank));
    RegisterResource(TResourceType::Bitmap, logos.names.back(), bytes.DataString());
  }
  String result;
  const std::string pdf = RequestPdf(lines, result);
  ASSERT_FALSE(pdf.empty()) << U8(result);
  const std::vector<PdfPageObjects> pages = ReadPdfPageObjects(pdf);
  ASSERT_EQ(pages.size(), std::size(cases));
  for (std::size_t n = 0; n < pages.size(); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.agent.name);
    const std::vector<PdfTextObject> numbers = BankNumbersOnTheLeft(pages[n], c.agent);
    ASSERT_EQ(numbers.size(), 2u);
    const bool logoExpected[] = {c.stubLogo, c.slipLogo};
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i == 0 ? "stub" : "compensation slip");
      const BankMarks marks = MarksBefore(pages[n], numbers[i], c.agent);
      EXPECT_EQ(marks.logo, logoExpected[i]);
      EXPECT_EQ(marks.name, !logoExpected[i]);
    }
  }
}

// An agent whose data give a free field of another length than 25 or with a character that is
// no digit gets an error result naming the instalment: no PDF, no audit row, and the number
// the request drew for it stays drawn.
TEST_F(SlipPageTest, MisconfiguredAgentsEndTheRequestWithAnErrorAndNoPdf) {
  const std::vector<Agent> agents = {
      {"104/14 with a code of 6", "104", "0", "1234", "", "", "", "123456", 14, "", "870", 0, "12345677"},
      {"453 with an agency of 4", "453", "3", "1234", "", "12345678", "0", "1234567890", 7, "1234567", "", 0},
      {"033 with a letter in its covenant", "033", "7", "3456", "", "", "", "12A4567", 101, "000000000123", "", 0},
      {"341 with a letter in its agency", "341", "7", "12A4", "", "12345", "6", "", 109, "12345678", "", 0},
  };
  const char* messages[] = {
      "Erro na geração do código de barras.|Campo livre de tamanho inválido: 82123456781234870000123456 "
      "Contas a Receber: R1 Parcela: 1",
      "Erro na geração do código de barras.|Campo livre de tamanho inválido: 01234012345678012345672000 "
      "Contas a Receber: R1 Parcela: 2",
      "Erro na geração do código de barras.|Campo livre com caracteres que não são dígitos: "
      "912A456700000000012360101. Convênio, agência, conta, carteira e seus dígitos do agente cobrador devem ter só "
      "algarismos. Contas a Receber: R1 Parcela: 3",
      "Erro na geração do código de barras.|Convênio, agência, conta, carteira e seus dígitos do agente cobrador "
      "devem ter só algarismos. Contas a Receber: R1 Parcela: 4",
  };
  const std::vector<String> lines = Seed(agents);
  for (std::size_t i = 0; i < agents.size(); ++i) {
    SCOPED_TRACE(agents[i].name);
    String result;
    std::int32_t size = 0;
    EXPECT_EQ(RequestPdf({lines[i]}, result, &size), "");
    EXPECT_EQ(U8(result), std::string("@ERRO:") + messages[i]);
    EXPECT_EQ(size, static_cast<std::int32_t>(result.size()));
  }
  EXPECT_EQ(Committed("select count(*) from NBL"), "0");
  EXPECT_EQ(Committed("select count(*) from MVDR"), "0");
  EXPECT_EQ(Committed("select NRBOLETO from VDR where CRE_CODIGO = 'R1' and SEQUENCIAL = 1"), "12345678");
}

// A receivable note of 900 characters in the instructions of a stored layout ("[Obs_CRE]") keeps to
// the instructions' box, in a smaller font and cut with "…" only when even 5 points do not hold it,
// whether the layout's memo keeps its size or grows with its text (its box then reaches down to the
// rule below it): the Unidade Beneficiária and Pagador boxes stay clear, every text inside its clip,
// clear of the others and of the rules.
TEST_F(SlipPageTest, ALongReceivableNoteKeepsToTheInstructionsBox) {
  const std::vector<String> lines = Seed({kAgents[9]});  // 237
  String nota;
  for (int i = 1; nota.size() < 900; ++i)
    nota += u"Parcela " + IntToStr(i) + u" do contrato de fornecimento de papéis e embalagens, reajustada pelo IGP-M; ";
  nota = nota.substr(0, 900);
  StoreNote(nota);
  StoredLayout layout;
  for (bool cresce : {false, true}) {
    SCOPED_TRACE(cresce ? "a memo that grows with its text" : "a memo of fixed size");
    layout.Store(u"Observações: [Obs_CRE]\r\nPABX: [Telefone]", cresce);
    String result;
    const std::string pdf = RequestPdf(lines, result);
    ASSERT_FALSE(pdf.empty()) << U8(result);
    const std::vector<PdfPageObjects> pages = ReadPdfPageObjects(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const PdfPageObjects& p = pages[0];
    for (const std::string& t : TextsOutsideTheirClips(p)) ADD_FAILURE() << "cut: " << t;
    for (const std::string& t : OverlappingTexts(p)) ADD_FAILURE() << "over each other: " << t;
    for (const std::string& t : TextsOverRules(p)) ADD_FAILURE() << t;
    // The note's lines: from "Observações:" on, up to the phone's line or the cut.
    const std::string inicio = StringToWin1252(u"Observações: Parcela 1 ");
    auto primeira = std::find_if(p.Texts.begin(), p.Texts.end(),
                                 [&](const PdfTextObject& t) { return t.Text.rfind(inicio, 0) == 0; });
    ASSERT_NE(primeira, p.Texts.end());
    std::string impressa;
    std::vector<PdfTextObject> linhas;
    for (auto t = primeira; t != p.Texts.end() && t->Text.rfind("PABX", 0) != 0; ++t) {
      // A line keeps the blank it was broken at.
      const std::string linha = t->Text.substr(0, t->Text.find_last_not_of(' ') + 1);
      impressa += (impressa.empty() ? "" : " ") + linha;
      linhas.push_back(*t);
      if (!t->Text.empty() && t->Text.back() == '\x85') break;
    }
    const std::string esperada = StringToWin1252(u"Observações: " + nota);
    if (!impressa.empty() && impressa.back() == '\x85') {
      EXPECT_EQ(esperada.rfind(impressa.substr(0, impressa.size() - 1), 0), 0u) << impressa;
    } else {
      EXPECT_EQ(impressa, esperada.substr(0, esperada.find_last_not_of(' ') + 1));
    }
    // All of it above the Unidade Beneficiária box, the Pagador's below that.
    auto texto = [&](const std::string& what) {
      return std::find_if(p.Texts.begin(), p.Texts.end(), [&](const PdfTextObject& t) { return t.Text == what; });
    };
    const auto unidade = texto(StringToWin1252(u"Unidade Beneficiária"));
    const auto pagador = texto("Pagador");
    ASSERT_NE(unidade, p.Texts.end());
    ASSERT_NE(pagador, p.Texts.end());
    for (const PdfTextObject& l : linhas) EXPECT_GT(l.Box.Bottom, unidade->Box.Top) << l.Describe();
    EXPECT_LT(pagador->Box.Top, unidade->Box.Bottom);
  }
}

// Each text of the slip is cut or kept by what the form declares it, not by its value: in a box too
// narrow for it even at 5 points, a nosso número or an agency/beneficiary code with a check letter,
// or a CNPJ, is never cut; a payer's name is, even one of digits alone.
TEST_F(SlipPageTest, ATextIsCutOrKeptByWhatItIsNotByItsValue) {
  TfrmRpEmiBolCodBarra form(nullptr);
  struct Case {
    const char16_t* control;
    String value;
    const char16_t* whole;  // as printed, nullptr: cut with "…"
  } cases[] = {
      {u"RpDBText42", u"09/00000012345-P", u"09/00000012345-P"},  // nosso número
      {u"RpDBText41", u"1234-5/0012345-X", u"1234-5/0012345-X"},  // agency/beneficiary code
      {u"RpDBText33", u"12345678000195", u"12.345.678/0001-95"},  // CNPJ, masked by its handler
      {u"rdtCliente", u"123456789012345678901234567890", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.control));
    auto* text = dynamic_cast<TRpDBText*>(form.FindComponent(c.control));
    ASSERT_NE(text, nullptr);
    text->SetWidth(30);
    String printed = c.value;
    bool printIt = true;
    text->BeforePrint(text, printed, printIt);
    if (c.whole) {
      EXPECT_EQ(U8(printed), U8(c.whole));
    } else {
      ASSERT_FALSE(printed.empty());
      EXPECT_EQ(printed.back(), u'\u2026') << U8(printed);
    }
  }
}

// A receivable note prints its lines in the instructions as they were stored, whatever ends them:
// CR LF, or a line feed or a carriage return alone (as a host or isql-fb may write them).
TEST_F(SlipPageTest, ANotesLinesPrintAsStoredWhateverEndsThem) {
  const std::vector<String> lines = Seed({kAgents[9]});  // 237
  StoredLayout layout;
  layout.Store(u"[Obs_CRE]\r\nPABX: [Telefone]", false);
  const String linhas[] = {u"Linha 01 da observação do título", u"Linha 02 da observação do título",
                           u"Linha 03 da observação do título"};
  for (const char16_t* fim : {u"\r\n", u"\n", u"\r"}) {
    SCOPED_TRACE(fim[0] == u'\n' ? "LF" : fim[1] ? "CR LF" : "CR");
    StoreNote(linhas[0] + fim + linhas[1] + fim + linhas[2]);
    String result;
    const std::string pdf = RequestPdf(lines, result);
    ASSERT_FALSE(pdf.empty()) << U8(result);
    const std::vector<PdfPageObjects> pages = ReadPdfPageObjects(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<PdfTextObject>& texts = pages[0].Texts;
    const auto first = std::find_if(texts.begin(), texts.end(), [](const PdfTextObject& t) {
      return t.Text.rfind("Linha 01", 0) == 0;
    });
    ASSERT_NE(first, texts.end());
    ASSERT_GE(texts.end() - first, 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first[i].Text, StringToWin1252(linhas[i]));
    EXPECT_EQ(first[3].Text, "PABX: (11)3234-5678");
  }
}

// Interest and fine are charged and printed: below zero or not finite, the request is refused
// before anything is stored, as an oversized selection is.
TEST_F(SlipPageTest, InterestOrFineBelowZeroOrNotFiniteIsRefused) {
  const std::vector<String> lines = Seed({kAgents[9]});  // 237
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case {
    double juros, multa;
    String line;
    const char* message;
  };
  const Case cases[] = {
      {-1, 10, lines[0], "Juros: -1; Multa: 10."},
      {2, nan, lines[0], "Juros: 2; Multa: NAN."},
      {inf, 10, lines[0], "Juros: INF; Multa: 10."},
      {2, 10, lines[0] + u";PercentualMulta=-2,5", "Juros: 0; Multa: -2,5. Contas a Receber: R1 Parcela: 1"},
      {2, 10, lines[0] + u";PercentualJurosMensal=-1", "Juros: -1; Multa: 0. Contas a Receber: R1 Parcela: 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    String result = u"antes";
    EXPECT_EQ(U8(Failure([&] { Request({c.line}, result, c.juros, c.multa); })),
              std::string("Os percentuais de juros e multa devem ser números não negativos. ") + c.message);
    EXPECT_EQ(U8(result), "antes");
  }
  EXPECT_EQ(Committed("select count(*) from MVDR"), "0");
  EXPECT_EQ(Committed("select count(*) from NBL"), "0");
  EXPECT_EQ(Committed("select NRBOLETO from VDR where CRE_CODIGO = 'R1' and SEQUENCIAL = 1"), "00000012345");
}

}  // namespace
