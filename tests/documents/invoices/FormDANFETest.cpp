// The DANFE form's handlers on a record: the watermark rules and placement, the landscape
// titles' size and lines, the receipt text in capitals, the order reference of the description,
// the empty tax values, the recipient name cut, the product column widths and separators, a code
// wider than the room left broken inside its cell, values fitted into their cells.
#include <gtest/gtest.h>

#include "BrazilianFormats.h"
#include "documents/invoices/FormDANFE.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/TextEncoding.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpReport.h"
#include "reports/engine/RpSites.h"
#include "reports/engine/RpTextFit.h"
#include "reports/engine/RpPagers.h"
#include "reports/engine/RpTextMetrics.h"
#include "reports/engine/RpUtils.h"

namespace {

class FormDANFETest : public BrazilianFormatsTest {
 protected:
  // A record with the given products (codes), owned by the form, as the current data row.
  TDANFE& Registro(std::initializer_list<const char16_t*> codigos = {u"1"}) {
    auto registro = std::make_unique<TDANFE>();
    for (const char16_t* c : codigos) {
      auto p = std::make_unique<TProduto>();
      p->Cod = c;
      p->Desc = u"Produto";
      registro->Produtos().Add(std::move(p));
    }
    TDANFE* d = form_.DANFEs.Add(std::move(registro));
    bool more = false;
    form_.rpDANFENeedData(nullptr, more);
    return *d;
  }
  // The product row of the n-th product (1-based; beyond the count: a filler row).
  void Linha(int n) {
    form_.ProdutosImpressas = n;
    bool printIt = true;
    form_.bdProdutosBeforePrint(nullptr, printIt);
  }
  static String Texto(TRpMemo* memo) { return Trim(memo->Lines()->Text()); }

  TFormDANFE form_{nullptr};
};

TEST_F(FormDANFETest, TheWatermarkFollowsTheEnvironmentThenTheContingency) {
  struct Case {
    TAmbiente ambiente;
    TContingencia contingencia;
    const char16_t* primeiro;  // nullptr: hidden
    const char16_t* terceiro;
  } cases[] = {
      {abHomologacao, ctNormal, u"VERSÃO DE TESTE", u"jurídica"},
      {abHomologacao, ctFSDA, u"VERSÃO DE TESTE", u"jurídica"},
      {abProducao, ctDPEC, u"DANFE IMPRESSO EM CONTINGÊNCIA", u"FEDERAL DO BRASIL"},
      {abProducao, ctFS, u"DANFE EM CONTINGÊNCIA", u"TÉCNICOS"},
      {abProducao, ctFSDA, u"DANFE EM CONTINGÊNCIA", u"TÉCNICOS"},
      {abProducao, ctSCAN, nullptr, nullptr},
      {abProducao, ctNormal, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ambiente) * 10 + static_cast<int>(c.contingencia));
    TDANFE d;
    d.Ambiente = c.ambiente;
    d.Contingencia = c.contingencia;
    form_.AjustaMarcaDagua(&d);
    EXPECT_EQ(form_.lbMarca[0]->Visible(), c.primeiro != nullptr);
    EXPECT_EQ(form_.lbMarca[2]->Visible(), c.primeiro != nullptr);
    if (!c.primeiro) continue;
    EXPECT_EQ(form_.lbMarca[0]->Caption(), c.primeiro);
    EXPECT_EQ(form_.lbMarca[2]->Caption(), c.terceiro);
  }
  // No record at all: as a test printout.
  form_.AjustaMarcaDagua(nullptr);
  EXPECT_EQ(form_.lbMarca[0]->Caption(), u"VERSÃO DE TESTE");
}

TEST_F(FormDANFETest, TheWatermarkIsCentredOnThePageWithinItsMargins) {
  TDANFE dpec;  // the longest texts
  dpec.Ambiente = abProducao;
  dpec.Contingencia = ctDPEC;
  for (bool paisagem : {false, true}) {
    SCOPED_TRACE(paisagem ? "landscape" : "portrait");
    if (paisagem) form_.ModoPaisagem();
    form_.AjustaMarcaDagua(&dpec);
    EXPECT_EQ(form_.rpDANFE->Width(), paisagem ? 1123 : 794);
    // The group centred on the page's width, the second label halfway between the others.
    const int esquerda = form_.lbMarca[0]->Left();
    const int direita = form_.lbMarca[2]->Left() + form_.lbMarca[2]->Width();
    EXPECT_LE(std::abs(esquerda - (form_.rpDANFE->Width() - direita)), 1);
    EXPECT_EQ(form_.lbMarca[1]->Left(), (form_.lbMarca[0]->Left() + form_.lbMarca[2]->Left()) / 2);
    // Each label between the top and bottom margins, its turned text no longer than the label.
    const TRect area = form_.rpDANFE->ClientRect();
    for (TRpAngleLabel* l : form_.lbMarca) {
      SCOPED_TRACE(StringToUtf8(l->Caption()));
      EXPECT_GE(l->Top(), area.Top);
      EXPECT_LE(l->Top() + l->Height(), area.Bottom);
      EXPECT_LE(MeasureTextExtent(StringToWin1252(l->Caption() + u" "), *l->Font()).cx, l->Height());
    }
  }
  // The page's height leaves the portrait texts their designed size.
  form_.ModoRetrato();
  form_.AjustaMarcaDagua(&dpec);
  EXPECT_EQ(form_.lbMarca[1]->Font()->Height(), -37);
}

// The landscape titles: 8 pixels high when every text fits along its block, else all at 5
// points (7 pixels), a text still too long split after a blank or "/"; the lines share the
// block's 21-pixel column from the left, each inside its share and fitting along the block, and
// their pictures stand clear of each other and of the cells' rule at the column's right edge.
TEST_F(FormDANFETest, LandscapeTitlesTakeOneSizeAndSplitAfterABlankOrASlash) {
  using Linhas = std::vector<String>;
  struct Case {
    const char* nome;
    int altura;  // of every row; 0: as designed
    int fonte;
    std::vector<Linhas> blocos;  // recipient, tax, transport, ISSQN, additional data
  } cases[] = {
      {"designed rows", 0, 7,
       {{u"DESTINATÁRIO /", u"REMETENTE"},
        {u"CÁLCULO DO", u"IMPOSTO"},
        {u"TRANSPORTADOR/", u"VOLS", u"TRANSPORTADOS"},
        {u"CÁLC.", u"ISSQN"},
        {u"DADOS", u"ADICIONAIS"}}},
      {"rows of 100 pixels", 100, 8,
       {{u"DESTINATÁRIO /", u"REMETENTE"},
        {u"CÁLCULO DO", u"IMPOSTO"},
        {u"TRANSPORTADOR/VOLS", u"TRANSPORTADOS"},
        {u"CÁLC.", u"ISSQN"},
        {u"DADOS", u"ADICIONAIS"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nome);
    TFormDANFE form(nullptr);
    TBlocoDanfe* blocos[] = {&form.Destinatario, &form.Imposto, &form.Transporte, &form.ISSQN, &form.Adicionais};
    if (c.altura)
      for (TBlocoDanfe* b : blocos) std::fill(b->Alturas.begin(), b->Alturas.end(), c.altura);
    form.ModoPaisagem();
    for (std::size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      Linhas linhas;
      const int coluna = blocos[i]->TituloEsq[0]->Left(), n = static_cast<int>(c.blocos[i].size());
      int livre = coluna;  // where the next picture may start
      for (TRpAngleLabel* t : blocos[i]->TituloEsq) {
        if (!t->Visible()) continue;
        const int k = static_cast<int>(linhas.size());
        linhas.push_back(t->Caption());
        EXPECT_EQ(t->Font()->Height(), -c.fonte);
        EXPECT_LE(t->PictureSize().cy, t->Height());
        EXPECT_EQ(t->Left(), coluna + 21 * k / n);
        EXPECT_LE(t->Left() + t->Width(), coluna + 21 * (k + 1) / n);
        ASSERT_TRUE(t->CheckPrintable());  // as printing finds it: the label takes its caption again
        const TRect figura = t->PrintedPictureRect();
        EXPECT_GE(figura.Left, livre);
        livre = figura.Right + 1;
      }
      EXPECT_EQ(linhas, c.blocos[i]);
      EXPECT_LE(livre, coluna + 21);
    }
  }
}

TEST_F(FormDANFETest, TheReceiptStubsSpellTheIssuerInCapitalsAccentsIncluded) {
  TDANFE& d = Registro();
  d.EmitRazao = u"Indústria de Papéis Araucária e Comércio São João Ltda";
  const String esperado = u"RECEBEMOS DE INDÚSTRIA DE PAPÉIS ARAUCÁRIA E COMÉRCIO SÃO JOÃO LTDA OS PRODUTOS/SERVIÇOS "
                          u"CONSTANTES DA NOTA FISCAL INDICADA AO LADO";
  bool printIt = true;
  form_.bdEmitBeforePrint(nullptr, printIt);
  EXPECT_EQ(Texto(form_.meRecebemos), esperado);
  form_.pnDocEsqBeforePrint(nullptr, printIt);
  EXPECT_EQ(form_.lbRecebemosEsq->Caption(), esperado);
}

TEST_F(FormDANFETest, TheOrderReferenceFollowsTheDescription) {
  TDANFE& d = Registro({u"1", u"2", u"3", u"4", u"5"});
  struct Case {
    const char16_t* xped;
    const char16_t* item;
    String linha;
  } cases[] = {
      {u"P-9", u"3", u"\r\nNº Ped / Item: P-9 / 3"},
      {u"P-9", u"0", u"\r\nNº Ped: P-9"},
      {u"0", u"5", u"\r\nNº Item: 5"},
      {u"", u"", u""},
      {u"0", u"", u""},
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    d.Produtos().GetProdutos(i)->XPed = cases[i].xped;
    d.Produtos().GetProdutos(i)->ItemPed = cases[i].item;
    Linha(i + 1);
    EXPECT_EQ(Texto(form_.meDescricao), u"Produto" + cases[i].linha);
  }
}

TEST_F(FormDANFETest, EmptyTaxValuesShowZeroOnRealRowsOnly) {
  TDANFE& d = Registro();
  d.Produtos().GetProdutos(0)->VICMS = u"";
  d.Produtos().GetProdutos(0)->IPI = u"7,00";
  Linha(1);
  String texto;
  bool printIt = true;
  form_.TratarValoresImpostosVazios(nullptr, texto, printIt);
  EXPECT_EQ(texto, u"0,00");
  texto = u"7,00";
  form_.TratarValoresImpostosVazios(nullptr, texto, printIt);
  EXPECT_EQ(texto, u"7,00");
  Linha(2);  // filler
  EXPECT_EQ(form_.lbColuna[TFormDANFE::cCod]->Caption(), u"");
  texto.clear();
  form_.TratarValoresImpostosVazios(nullptr, texto, printIt);
  EXPECT_EQ(texto, u"");
}

TEST_F(FormDANFETest, ARecipientNameOfEightyCharactersPrintsItsFirstSeventyThree) {
  TDANFE& d = Registro();
  d.DestRazao = String(70, u'A') + u"BCDEFGHIJK";
  bool printIt = true;
  form_.bdDestBeforePrint(nullptr, printIt);
  EXPECT_EQ(form_.Destinatario.Linhas[0][0].Valor->Caption(), String(70, u'A') + u"BCD");
}

TEST_F(FormDANFETest, ColumnsWidenForLongCodesAndSeparatorsGoWithAnObservation) {
  TDANFE& d = Registro({u"123456", u"1"});
  bool printIt = true;
  form_.sdProdutosBeforePrint(nullptr, printIt);
  const TFont& fonte = *form_.lbColuna[TFormDANFE::cCod]->Font();
  // A code shorter than the minimum of nine characters: eleven zeros wide.
  const int minimo = CurrentTextMetrics().TextWidth(fonte, std::string(11, '0'));
  EXPECT_EQ(form_.CelColuna[TFormDANFE::cCod]->Width(), 1 + minimo + 2);
  EXPECT_TRUE(form_.CelColuna[TFormDANFE::cNCM]->Borders()->DrawLeft());
  const int descricao = form_.CelDescricao->Width();

  d.Produtos().GetProdutos(0)->Cod = u"123456789012345";
  d.Produtos().GetProdutos(1)->Obs = u"Lote 7";
  form_.sdProdutosBeforePrint(nullptr, printIt);
  // The code widens its column beyond its minimum; the description gives way by as much, down to its
  // design width of 119 pixels.
  const int largo = CurrentTextMetrics().TextWidth(fonte, std::string(17, '0'));
  EXPECT_EQ(form_.CelDescricao->Width(), std::max(119, descricao - (largo - minimo)));
  EXPECT_EQ(form_.CelColuna[TFormDANFE::cCod]->Width(), 1 + minimo + 2 + descricao - form_.CelDescricao->Width());
  for (int c = TFormDANFE::cNCM; c < TFormDANFE::NumColunas; ++c) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(form_.CelColuna[c]->Borders()->DrawLeft());
  }
  EXPECT_FALSE(form_.CelDescricao->Borders()->DrawLeft());
}

// The two rate columns keep their design width of 30 pixels while their values fit there at the
// rows' size; a column whose widest value does not fit takes just the width that value's line
// needs, a pixel less and it would not fit.
TEST_F(FormDANFETest, RateColumnsKeepTheirDesignWidthUnlessAValueDoesNotFit) {
  struct Case {
    const char* nome;
    const char16_t* icms[2];
    const char16_t* ipi[2];
    bool largas[2];  // ICMS, IPI wider than designed
  } cases[] = {{"short rates", {u"12,00", u"18,00"}, {u"5,00", u""}, {false, false}},
               {"four decimals", {u"18,0000", u"7,0000"}, {u"5,0000", u"0,00"}, {true, true}},
               {"the largest ICMS rate, a short IPI rate", {u"300,0000", u"18,00"}, {u"", u"10,00"}, {true, false}},
               {"the largest rates", {u"999,9999", u"1,00"}, {u"999,9999", u"999,9999"}, {true, true}}};
  const int cols[2] = {TFormDANFE::cAICMS, TFormDANFE::cAIPI};
  const int desenho = form_.lbColuna[TFormDANFE::cAICMS]->Font()->Size();
  TDANFE& d = Registro({u"1", u"2"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nome);
    for (int p = 0; p < 2; ++p) {
      d.Produtos().GetProdutos(p)->AICMS = c.icms[p];
      d.Produtos().GetProdutos(p)->AIPI = c.ipi[p];
    }
    bool printIt = true;
    form_.sdProdutosBeforePrint(nullptr, printIt);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i == 0 ? "ICMS" : "IPI");
      TRpLabel* rotulo = form_.lbColuna[cols[i]];
      const int largura = form_.CelColuna[cols[i]]->Width();
      EXPECT_EQ(largura > 30, c.largas[i]);
      EXPECT_GE(largura, 30);
      for (int p = 1; p <= 2; ++p) {
        Linha(p);
        const String valor = i == 0 ? c.icms[p - 1] : c.ipi[p - 1];
        EXPECT_EQ(rotulo->Caption(), valor);
        EXPECT_EQ(rotulo->Font()->Size(), desenho);
        EXPECT_TRUE(LineFits(*rotulo, valor));
      }
      if (!c.largas[i]) continue;
      // A pixel narrower and one of the values would not fit.
      rotulo->SetWidth(rotulo->Width() - 1);
      const auto* valores = i == 0 ? c.icms : c.ipi;
      EXPECT_FALSE(LineFits(*rotulo, valores[0]) && LineFits(*rotulo, valores[1]));
      rotulo->SetWidth(rotulo->Width() + 1);
    }
  }
}

// A code wider than what the other columns leave takes only that and, too wide for it even at 5
// points, breaks inside its cell, in lines the row grows with; the description keeps its design
// width (the table's width less the design widths of the other columns: 119 pixels in portrait)
// and the table the page's width.
TEST_F(FormDANFETest, ACodeWiderThanTheRoomLeftBreaksInsideItsCell) {
  const String codigo = u"CX-PAPELAO-ONDULADO-KRAFT-480X320X290MM-CX-PAPELAO-ONDULADO-";
  TDANFE& d = Registro({codigo.c_str(), u"1"});
  d.Produtos().GetProdutos(1)->Quant = u"1.234.567.890,1234";  // a column past its design width
  struct Case {
    bool paisagem;
    int largura, descricao;
  } cases[] = {{false, 718, 119}, {true, 1047 - 66, 1047 - 66 - 599}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paisagem ? "landscape" : "portrait");
    if (c.paisagem) form_.ModoPaisagem();
    bool printIt = true;
    form_.sdProdutosBeforePrint(nullptr, printIt);
    int total = form_.CelDescricao->Width();
    for (TRpPanel* celula : form_.CelColuna) total += celula->Width();
    EXPECT_EQ(total, c.largura);
    EXPECT_EQ(form_.CelDescricao->Width(), c.descricao);
    EXPECT_EQ(form_.CelColuna[TFormDANFE::cCod]->Left() + form_.CelColuna[TFormDANFE::cCod]->Width(),
              form_.CelDescricao->Left());
    const int linha = form_.CelDescricao->Height();
    Linha(1);
    TRpMemo* quebrado = form_.meColuna[TFormDANFE::cCod];
    EXPECT_FALSE(form_.lbColuna[TFormDANFE::cCod]->Visible());
    EXPECT_TRUE(quebrado->Visible());
    EXPECT_EQ(StringReplace(Texto(quebrado), u"\r\n", u"", rfReplaceAll), codigo);
    EXPECT_GE(quebrado->Lines()->Count(), 2);
    EXPECT_LE(quebrado->Left() + quebrado->Width(), form_.CelColuna[TFormDANFE::cNCM]->Left());
    EXPECT_GT(form_.CelDescricao->Height(), linha);
    EXPECT_EQ(form_.CelColuna[TFormDANFE::cIPI]->Height(), form_.CelDescricao->Height());
    // The quantity keeps its figures, in a smaller font when its column gave way.
    Linha(2);
    EXPECT_FALSE(quebrado->Visible());
    EXPECT_TRUE(form_.lbColuna[TFormDANFE::cCod]->Visible());
    EXPECT_EQ(form_.lbColuna[TFormDANFE::cCod]->Caption(), u"1");
    EXPECT_EQ(form_.lbColuna[TFormDANFE::cQuant]->Caption(), u"1.234.567.890,1234");
  }
}

// Values too wide for their cells take a smaller font, down to 5 points; a text still too wide is
// cut with "…", a number or an identifier never: it breaks in lines inside its cell, and its row
// grows with them (the cells of the row and the band with it); the next record's short values
// print at the designed size on rows as designed.
TEST_F(FormDANFETest, CellValuesShrinkTextsAreCutAndIdentifiersBreakInRowsThatGrow) {
  TDANFE& d = Registro();
  d.DestBairro = u"JARDIM DAS PALMEIRAS IMPERIAIS DO ALTO DA BOA VISTA E ADJACÊNCIA";
  d.DestCEP = u"78245-000";
  d.DestFone = u"(65) 99323-4567 / (65) 3234-5678";
  d.DestIE = u"13123456789";
  bool printIt = true;
  const int banda = form_.bdDest->Height();
  form_.bdDestBeforePrint(nullptr, printIt);
  const TCelulaDanfe& bairro = form_.Destinatario.Linhas[1][1];
  const String impresso = bairro.Valor->Caption();
  EXPECT_EQ(bairro.Valor->Font()->Size(), 5);
  EXPECT_EQ(impresso.back(), u'\u2026');
  EXPECT_EQ(d.DestBairro.rfind(impresso.substr(0, impresso.size() - 1), 0), 0u);
  const TCelulaDanfe& cep = form_.Destinatario.Linhas[1][2];
  EXPECT_EQ(cep.Valor->Caption(), u"78245-000");
  EXPECT_EQ(cep.Valor->Font()->Size(), 8);
  EXPECT_EQ(cep.Caixa->Height(), 22);
  // The phones do not fit even at 5 points: in lines over the hidden label, the row as high as
  // they take, every cell of it, the band by as much.
  const TCelulaDanfe& fone = form_.Destinatario.Linhas[2][1];
  EXPECT_FALSE(fone.Valor->Visible());
  ASSERT_TRUE(fone.Quebra->Visible());
  EXPECT_EQ(StringReplace(Texto(fone.Quebra), u"\r\n", u"", rfReplaceAll), d.DestFone);
  EXPECT_GE(fone.Quebra->Lines()->Count(), 2);
  // A pixel clear between the last line and the rule.
  const int linha = fone.Caixa->Height();
  EXPECT_GT(linha, 22);
  EXPECT_GE(linha, fone.Quebra->Top() + fone.Quebra->ComputeSize().Y + 2);
  for (const TCelulaDanfe& c : form_.Destinatario.Linhas[2]) EXPECT_EQ(c.Caixa->Height(), linha);
  EXPECT_EQ(form_.bdDest->Height(), banda + linha - 22);
  const TCelulaDanfe& ie = form_.Destinatario.Linhas[2][3];
  EXPECT_TRUE(ie.Valor->Visible());
  EXPECT_EQ(ie.Valor->Caption(), u"13123456789");
  // The next record's short values print at the designed size, on rows as designed.
  d.DestBairro = u"Centro";
  d.DestFone = u"(65) 3234-5678";
  form_.bdDestBeforePrint(nullptr, printIt);
  EXPECT_EQ(bairro.Valor->Caption(), u"Centro");
  EXPECT_EQ(bairro.Valor->Font()->Size(), 8);
  EXPECT_TRUE(fone.Valor->Visible());
  EXPECT_FALSE(fone.Quebra->Visible());
  EXPECT_EQ(fone.Valor->Caption(), d.DestFone);
  EXPECT_EQ(fone.Valor->Font()->Size(), 8);
  for (const TCelulaDanfe& c : form_.Destinatario.Linhas[2]) EXPECT_EQ(c.Caixa->Height(), 22);
  EXPECT_EQ(form_.bdDest->Height(), banda);
}

TEST_F(FormDANFETest, TheAdditionalDataRowGrowsWithItsTextAndIsCutOnlyWhenTallerThanAPage) {
  TDANFE& d = Registro();
  const int linha = CurrentTextMetrics().TextHeight(*form_.meDados->Font());
  struct Case {
    int linhas;
    bool inteira;  // kept whole on one page
  } cases[] = {{1, true}, {40, true}, {200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linhas);
    d.Dados.clear();
    for (int i = 1; i <= c.linhas; ++i) d.Dados += u"Linha " + IntToStr(i) + u"\r\n";
    bool printIt = true;
    form_.bdISS1BeforePrint(nullptr, printIt);
    EXPECT_GE(form_.meDados->Height(), c.linhas * linha);
    // Both cells of the row hold the whole memo, never below their designed 90 pixels; the band
    // holds the row.
    const TRpPanel* informacoes = form_.Adicionais.Linhas[0][0].Caixa;
    const TRpPanel* fisco = form_.Adicionais.Linhas[0][1].Caixa;
    EXPECT_GE(informacoes->Top() + informacoes->Height(), form_.meDados->Top() + form_.meDados->Height());
    if (c.linhas == 1) { EXPECT_EQ(informacoes->Height(), 90); }
    EXPECT_EQ(fisco->Height(), informacoes->Height());
    EXPECT_GE(form_.bdISS1->Height(), informacoes->Top() + informacoes->Height());
    EXPECT_EQ(form_.bdISS1->IntegralHeight(), c.inteira);
  }
}

TEST_F(FormDANFETest, ThePageCounterNamesTheRecordsMacro) {
  TDANFE& d = Registro();
  d.NrDoc = u"4512";
  d.NrSerie = u"1";
  bool printIt = true;
  form_.bdEmitBeforePrint(nullptr, printIt);
  form_.bdEmitBeforePrint(nullptr, printIt);
  EXPECT_EQ(form_.Folha, 2);
  EXPECT_EQ(form_.lbFolha->Caption(), u"2/{FOL45121}");
}

}  // namespace
