// DANFE printouts from NF-e XML text to PDF in the caller's buffer: 1,000 one-page DANFEs (ten
// products, two duplicates, with protocol) in one run. Reports the time per DANFE with its aim
// (20 ms) and the process's peak resident memory with its aim (50 MiB).
//
// Then one DANFE whose additional data is 1,000,000 characters: one word, broken line after
// line, and the same letters with a blank after every ninth. The word's time aims at no more
// than three times the blanks' (breaking a word costs what wrapping words does).
//
// Then the landscape form (turned block titles and receipt strip), ten products, and DANFEs of
// 1, 100 and 500 products: the cost of a product row is the difference of 1 and 500 over 499
// rows. Then an invoice as they come: 30 products whose descriptions of 18 to 120 characters
// wrap, with their own quantities, prices and rates, the last page filled with empty rows.
// Every case counts the pages of its PDF. Instruction counts, which repeat exactly: valgrind
// --tool=callgrind --toggle-collect='danfe::GeraPDF2*' danfe_bench --benchmark_filter=..., over
// the DANFEs printed (measure.py next to this file runs them all for one or more builds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "PeakRss.h"
#include "documents/invoices/DANFE.h"
#include "platform/Strings.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpUtils.h"

namespace {

struct TNota {
  int produtos = 10;
  bool paisagem = false;
  std::string infCpl = "Pedido 77";
  // Products as an invoice has them (ProdutoVariado) instead of one short line each.
  bool variados = false;
};

// Cents as the XML writes an amount: "1234.50".
std::string Valor(long long centavos) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "%lld.%02lld", centavos / 100, centavos % 100);
  return texto;
}

// Product i (from 1) of a varied invoice: a description of 18 to 120 characters, some
// quantities, a price of its own, ICMS at 18 % or 12 % and IPI on every third product.
std::string ProdutoVariado(int i) {
  static constexpr std::string_view kPalavras[] = {
      "Parafuso", "sextavado", "aco", "inox", "M8", "x", "40mm", "com", "porca", "e", "arruela", "lisa",
      "Cabo", "flexivel", "2,5mm2", "750V", "azul", "rolo", "100m", "Tinta", "acrilica", "fosca", "branco",
      "gelo", "18L", "Luva", "de", "vaqueta", "para", "soldador", "tamanho", "G", "Disco", "corte", "7pol"};
  const std::size_t comprimento = 18 + static_cast<std::size_t>(i * 37 % 103);
  std::string descricao;
  for (std::size_t k = static_cast<std::size_t>(i); descricao.size() < comprimento; ++k)
    descricao += (descricao.empty() ? "" : " ") + std::string(kPalavras[k % std::size(kPalavras)]);
  descricao.resize(comprimento);
  while (descricao.back() == ' ') descricao.pop_back();
  const long long quantidade = 1 + i % 7;
  const long long unitario = 390 + i * 1371 % 25000;  // cents
  const long long total = quantidade * unitario;
  const bool dezoito = i % 4 != 0;
  const long long icms = (total * (dezoito ? 18 : 12) + 50) / 100;
  std::string ipi;
  if (i % 3 == 0)
    ipi = "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>" + Valor(total) + "</vBC><pIPI>5.00</pIPI><vIPI>" +
          Valor((total * 5 + 50) / 100) + "</vIPI></IPITrib></IPI>";
  return "<det nItem=\"" + std::to_string(i) + "\"><prod><cProd>" + std::to_string(70000 + 13 * i) + "</cProd><xProd>" +
         descricao + "</xProd><NCM>73181500</NCM><CFOP>" + (i % 5 == 0 ? "6102" : "5102") + "</CFOP><uCom>" +
         (i % 2 ? "UN" : "PC") + "</uCom><qCom>" + std::to_string(quantidade) + ".0000</qCom><vUnCom>" +
         Valor(unitario) + "</vUnCom><vProd>" + Valor(total) + "</vProd></prod><imposto><vTotTrib>" +
         Valor(total * 31 / 100) + "</vTotTrib><ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>" + Valor(total) +
         "</vBC><pICMS>" + (dezoito ? "18.00" : "12.00") + "</pICMS><vICMS>" + Valor(icms) +
         "</vICMS></ICMS00></ICMS>" + ipi + "</imposto></det>";
}

String NfeXml(const TNota& nota = {}) {
  std::string dets;
  for (int i = 1; i <= nota.produtos; ++i)
    if (nota.variados)
      dets += ProdutoVariado(i);
    else
      dets += "<det nItem=\"" + std::to_string(i) + "\"><prod><cProd>" + std::to_string(1000 + i) +
              "</cProd><xProd>Papel A4 caixa " + std::to_string(i) +
              "</xProd><NCM>48025610</NCM><CFOP>5102</CFOP><uCom>CX</uCom><qCom>2</qCom><vUnCom>12.50</vUnCom>"
              "<vProd>25.00</vProd></prod><imposto><vTotTrib>4.00</vTotTrib><ICMS><ICMS00><orig>0</orig><CST>00</CST>"
              "<vBC>25.00</vBC><pICMS>18.00</pICMS><vICMS>4.50</vICMS></ICMS00></ICMS></imposto></det>";
  return Utf8ToString(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"3.10\"><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
      "<infNFe versao=\"3.10\" Id=\"NFe35150345723174000110550010000045121000045120\"><ide><natOp>Venda</natOp>"
      "<serie>1</serie><nNF>4512</nNF><dhEmi>2015-03-02T14:05:33-03:00</dhEmi><tpNF>1</tpNF><tpImp>" +
      std::string(nota.paisagem ? "2" : "1") +
      "</tpImp><tpEmis>1</tpEmis><tpAmb>1</tpAmb><verProc>DaRuz 1.0</verProc></ide><emit><CNPJ>45723174000110</CNPJ>"
      "<xNome>Papelaria Central Ltda</xNome><enderEmit><xLgr>Rua das Flores</xLgr><nro>120</nro><xBairro>Centro</xBairro>"
      "<xMun>Campinas</xMun><UF>SP</UF><CEP>13010050</CEP><fone>1932345678</fone></enderEmit><IE>244123456119</IE></emit>"
      "<dest><CNPJ>12345678000195</CNPJ><xNome>Comercial Souza Ltda</xNome><enderDest><xLgr>Av. Brasil</xLgr><nro>5</nro>"
      "<xBairro>Jardim</xBairro><xMun>Curitiba</xMun><UF>PR</UF><CEP>80010000</CEP></enderDest><IE>ISENTO</IE></dest>" +
      dets +
      "<total><ICMSTot><vBC>250.00</vBC><vICMS>45.00</vICMS><vBCST>0.00</vBCST><vST>0.00</vST><vProd>250.00</vProd>"
      "<vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vIPI>0.00</vIPI><vOutro>0.00</vOutro><vNF>250.00</vNF>"
      "<vTotTrib>40.00</vTotTrib></ICMSTot></total><transp><modFrete>0</modFrete></transp><cobr><dup><nDup>001</nDup>"
      "<dVenc>2015-04-01</dVenc><vDup>125.00</vDup></dup><dup><nDup>002</nDup><dVenc>2015-05-01</dVenc>"
      "<vDup>125.00</vDup></dup></cobr><infAdic><infCpl>" +
      nota.infCpl +
      "</infCpl></infAdic></infNFe></NFe><protNFe><infProt>"
      "<nProt>135150000123456</nProt><dhRecbto>2015-03-02T14:10:00-03:00</dhRecbto></infProt></protNFe></nfeProc>");
}

// The page count of a PDF of n bytes: its page tree's "/Count".
int Paginas(const std::vector<std::uint8_t>& pdf, std::int32_t n) {
  const std::string_view texto(reinterpret_cast<const char*>(pdf.data()), static_cast<std::size_t>(n));
  const std::size_t at = texto.rfind("/Count ");
  return at == std::string_view::npos ? 0 : std::atoi(texto.substr(at + 7, 12).data());
}

// Prints the DANFE of xml danfes times into buffer and counts the time per DANFE, the size of its
// PDF and its pages; false, the benchmark skipped, when one failed.
bool Imprime(benchmark::State& state, const String& xml, std::vector<std::uint8_t>& buffer, int danfes) {
  std::int64_t bytes = 0;
  std::int32_t n = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < danfes; ++i) {
    n = danfe::GeraPDF2(xml.c_str(), buffer.data(), static_cast<std::int32_t>(buffer.size()));
    if (n <= 4 || buffer[0] != '%') {
      state.SkipWithError("the DANFE failed");
      return false;
    }
    bytes += n;
  }
  const auto end = std::chrono::steady_clock::now();
  state.counters["ms_per_danfe"] = std::chrono::duration<double, std::milli>(end - start).count() / danfes;
  state.counters["pdf_KiB"] = static_cast<double>(bytes) / danfes / 1024.0;
  state.counters["pdf_bytes"] = static_cast<double>(bytes) / danfes;
  state.counters["pages"] = Paginas(buffer, n);
  return true;
}

void BM_DanfesToPdf(benchmark::State& state) {
  const String xml = NfeXml();
  std::vector<std::uint8_t> buffer(4 * 1024 * 1024);
  const int danfes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const bool reset = ResetPeakRss();
    if (!Imprime(state, xml, buffer, danfes)) return;
    state.counters["ms_aim"] = 20;
    state.counters["peak_rss_MiB"] = PeakRssMiB();
    state.counters["rss_aim_MiB"] = 50;
    state.counters["peak_reset"] = reset ? 1 : 0;
  }
  state.counters["danfes"] = danfes;
}
BENCHMARK(BM_DanfesToPdf)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Arg: 0 for one word, 1 for words of nine letters.
void BM_MillionCharacterAdditionalData(benchmark::State& state) {
  constexpr std::size_t kLength = 1000000;
  const bool blanks = state.range(0) != 0;
  std::string cpl(kLength, ' ');
  for (std::size_t i = 0; i < kLength; ++i)
    if (!blanks || i % 10 != 9) cpl[i] = static_cast<char>('A' + i % 26);
  const String xml = NfeXml({.infCpl = cpl});
  std::vector<std::uint8_t> buffer(64 * 1024 * 1024);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::int32_t n = danfe::GeraPDF2(xml.c_str(), buffer.data(), static_cast<std::int32_t>(buffer.size()));
    const auto end = std::chrono::steady_clock::now();
    if (n <= 4 || buffer[0] != '%') {
      state.SkipWithError("the DANFE failed");
      return;
    }
    state.counters["s_per_danfe"] = std::chrono::duration<double>(end - start).count();
    state.counters["pdf_KiB"] = static_cast<double>(n) / 1024.0;
    state.counters["peak_rss_MiB"] = PeakRssMiB();
  }
}
BENCHMARK(BM_MillionCharacterAdditionalData)
    ->ArgName("blanks")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The time of one DANFE of a kind, printed danfes times in a row.
void ImprimeVarias(benchmark::State& state, const TNota& nota, int danfes) {
  const String xml = NfeXml(nota);
  std::vector<std::uint8_t> buffer(16 * 1024 * 1024);
  for (auto _ : state)
    if (!Imprime(state, xml, buffer, danfes)) return;
  state.counters["danfes"] = danfes;
}

// Arg: the number of DANFEs.
void BM_LandscapeDanfesToPdf(benchmark::State& state) {
  ImprimeVarias(state, {.paisagem = true}, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_LandscapeDanfesToPdf)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg: the products of the DANFE; 20 DANFEs of 1 product, 2 of 100 or 500.
void BM_ProductsToPdf(benchmark::State& state) {
  const int produtos = static_cast<int>(state.range(0));
  ImprimeVarias(state, {.produtos = produtos}, produtos == 1 ? 20 : 2);
  state.counters["products"] = produtos;
}
BENCHMARK(BM_ProductsToPdf)
    ->ArgName("products")
    ->Arg(1)
    ->Arg(100)
    ->Arg(500)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arg: the products of the invoice as they come (TNota::variados); 5 DANFEs.
void BM_VariedProductsToPdf(benchmark::State& state) {
  const int produtos = static_cast<int>(state.range(0));
  ImprimeVarias(state, {.produtos = produtos, .variados = true}, 5);
  state.counters["products"] = produtos;
}
BENCHMARK(BM_VariedProductsToPdf)
    ->ArgName("products")
    ->Arg(30)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  InitializeRpUtils();
  NonInteractiveReports = true;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FinalizeRpUtils();
  return 0;
}
