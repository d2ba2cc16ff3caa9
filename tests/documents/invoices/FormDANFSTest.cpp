/*
 * Drives the invoice form's report handlers directly, without printing, and checks what they leave
 * in the labels, memos and logo box. Each test loads an XML invoice into a note, hands the note to
 * the form, then calls the handlers in the role of the report engine. The header handlers fill the
 * fixed controls, while the data handler delivers one description line per call until it reports
 * that none remain. Note and form are shared by the helpers, so loading must come before any
 * handler call.
 */
#include "documents/invoices/FormDANFS.h"

#include <gtest/gtest.h>

#include "BrazilianFormats.h"
#include "LogoImages.h"
#include "NfseFixture.h"
#include "documents/invoices/Municipios.h"
#include "documents/invoices/NfseLogo.h"
#include "platform/StringList.h"
#include "reports/engine/RpImages.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"

namespace {

class FormDANFSTest : public BrazilianFormatsTest {
 protected:
  // Runs once, before the first test of the suite, so the municipality data is ready when any
  // invoice is loaded.
  static void SetUpTestSuite() { InitializeMunicipios(); }

  // The XML document dies on return, whereas the form gets a raw pointer to the note, which
  // therefore has to stay in nota_ for as long as handlers run.
  void Carrega(const String& xml) {
    TFiscalXmlDocument doc;
    doc.LoadFromText(xml);
    nota_ = std::make_unique<TNotaDeServico>();
    nota_->Associar(doc);
    form_.Carrega(nota_.get());
  }
  // Every handler as the report runs them while a page prints.
  void ImprimeCabecalho() {
    // One flag serves all five handlers and its final value is ignored. The sender is null, so a
    // handler that dereferences it would crash here.
    bool printIt = true;
    form_.ImprimirDadosDaCabeca(nullptr, printIt);
    form_.ImprimirDadosDoPrestador(nullptr, printIt);
    form_.ImprimirDadosDoTomador(nullptr, printIt);
    form_.ImprimirDadosConstrucaoCivil(nullptr, printIt);
    form_.RpBand1BeforePrint(nullptr, printIt);
  }
  // Only the first line is returned, and a memo without lines gives an empty string instead of an
  // out-of-range access.
  static String Memo(TRpMemo* memo) { return memo->Lines()->Count() ? memo->Lines()->Strings(0) : String(); }
  bool NotaImprime() {
    String text = form_.RpLabel47->Caption();
    bool printIt = true;
    // The flag starts true, so a false result means the handler itself suppressed the label.
    form_.RpLabel47->BeforePrint(form_.RpLabel47, text, printIt);
    return printIt;
  }

  // Declared before form_ so that it is destroyed after it, and the form's pointer stays valid
  // throughout the form's destruction.
  std::unique_ptr<TNotaDeServico> nota_;
  TFormDANFS form_{nullptr};
};

TEST_F(FormDANFSTest, HandlersFillEveryControlFromTheInvoice) {
  Carrega(NfseFixture());
  ImprimeCabecalho();
  // The expected net value agrees with the other amounts: 1.234,50 less 1,11 + 2,22 + 4,44 + 3,33
  // + 5,55 (16,65) is 1.217,85.
  struct Case {
    TRpCustomControl* control;
    String texto;
  } cases[] = {
      {form_.lbDadosDaPrefeitura, u"PREFEITURA MUNICIPAL DE BRASILIA"},
      {form_.lbNumeroNota, u"201500000000123"},
      {form_.lbDataHoraEmissao, u"21/10/2015 14:03:27"},
      {form_.lbNumeroRSP, u"77"},
      {form_.lbCodigoVerificacao, u"ABC-123"},
      {form_.lbCNPJCPFPestador, u"12.345.678/0001-95"},
      {form_.lbInscMunPrestador, u"0712345"},
      {form_.lbRazaoSocialNomePrestador, u"SOFTWARE & CIA LTDA"},
      {form_.lbTelefonePrestador, u"(61) 3265.4321"},
      {form_.lbMunicipioPrestador, u"BRASILIA"},
      {form_.lbUFPrestador, u"DF"},
      {form_.lbCompetencia, u"2015/10"},
      {form_.lbCNPJCPFTomador, u"98.765.432/0001-10"},
      {form_.lbInscMunTomador, u"998877"},
      {form_.lbRazaoSocialNomeTomador, u"CLIENTE EXEMPLO S/A"},
      {form_.lbEmailTomador, u"fiscal@cliente.com.br"},
      {form_.lbMunicipioTomador, u"FORTALEZA"},
      {form_.lbUFTomador, u"CE"},
      {form_.lbTelefoneTomador, u"(85) 3265.4321"},
      {form_.lbConstrucaoCivil, u"Código da Obra: OB-9     |     Código Art: ART-3"},
      {form_.lbPIS, u"1,11"},
      {form_.lbCOFINS, u"2,22"},
      {form_.lbIR, u"4,44"},
      {form_.lbINSS, u"3,33"},
      {form_.lbCSSLL, u"5,55"},
      {form_.lbValorDeducoes, u"10,00"},
      {form_.lbDescontosIncondicionados, u"6,00"},
      {form_.lbDescontosCondicionados, u"7,00"},
      {form_.lbOutrasRetencoes, u"0,50"},
      {form_.lbTotalServicos, u"1.234,50"},
      {form_.lbValorLiquidoNota, u"1.217,85"},
      {form_.lbBaseCalculo, u"1.224,50"},
      {form_.lbAliquota, u"5,00"},
      {form_.lbValorISS, u"61,73"},
      {form_.lbISSReter, u"Sim ( )    Não (x)"},
      {form_.lbValorCreditoGerado, u"12,50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.control->Name()));
    EXPECT_EQ(c.control->Caption(), c.texto);
    // Looking the control up by name ties the member to the component registered under that name.
    EXPECT_EQ(form_.FindComponent(c.control->Name()), c.control);
  }
  EXPECT_EQ(Memo(form_.meEnderecoPrestador), u"SCS QUADRA 1 100   70300-000");
  EXPECT_EQ(Memo(form_.meEnderecoTomador), u"AV. BEIRA MAR 2000   60165-121");
  EXPECT_EQ(Memo(form_.meServicos), u"1.05 / 010500");
  EXPECT_TRUE(form_.imLogo->Picture()->Empty());
  EXPECT_EQ(form_.RpLabel47->Caption(), u"Continua na próxima página...");
}

TEST_F(FormDANFSTest, TheLogoGoesIntoTheImageBox) {
  Carrega(NfseFixture());
  // Set after loading but before the header handlers run, which have to pick it up from the note.
  nota_->Logomarca = DecodificaLogomarca(GifLogo(8, 4));
  ImprimeCabecalho();
  EXPECT_EQ(form_.imLogo->Picture()->Width(), 8);
  EXPECT_EQ(form_.imLogo->Picture()->Height(), 4);
}

TEST_F(FormDANFSTest, OneRecordPerDescriptionLineAndTheNoteUntilTheLast) {
  Carrega(NfseFixture());
  // The fixture's description separates its lines with ";;", giving three records.
  ASSERT_EQ(form_.DiscriminacaoAux().size(), 3u);
  const String linhas[] = {u"Licenciamento de software", u"Suporte t\u00E9cnico", u"Treinamento"};
  for (const String& linha : linhas) {
    SCOPED_TRACE(StringToUtf8(linha));
    bool more = false;
    form_.rpDANFSNeedData(nullptr, more);
    EXPECT_TRUE(more);
    EXPECT_EQ(Memo(form_.DiscriminacaoSer), linha);
    EXPECT_TRUE(NotaImprime());
  }
  // Starts true so that the false below can only come from the handler.
  bool more = true;
  form_.rpDANFSNeedData(nullptr, more);
  EXPECT_FALSE(more);
  // The note still printed after the third line was delivered; it stops only once a call finds
  // nothing left.
  EXPECT_FALSE(NotaImprime());
  EXPECT_EQ(form_.Indice(), 4);
}

TEST_F(FormDANFSTest, AnEmptyDescriptionStillPrintsOneLineWithTheValues) {
  Carrega(Replace(NfseFixture(), u"Licenciamento de software;;Suporte t\u00E9cnico;;Treinamento", u""));
  // An empty description becomes one empty record, not zero, so the first data call still succeeds
  // and the second ends the report.
  ASSERT_EQ(form_.DiscriminacaoAux(), std::vector<String>{String()});
  bool more = false;
  form_.rpDANFSNeedData(nullptr, more);
  EXPECT_TRUE(more);
  ImprimeCabecalho();
  EXPECT_EQ(form_.lbTotalServicos->Caption(), u"1.234,50");
  form_.rpDANFSNeedData(nullptr, more);
  EXPECT_FALSE(more);
}

}  // namespace
