#include "documents/invoices/FormDANFS.h"

#include "documents/invoices/DanfsTextos.h"
#include "documents/invoices/NfseUtils.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "platform/ui/Graphics.h"
#include "reports/engine/RpImages.h"
#include "reports/engine/RpLabels.h"
#include "reports/engine/RpMemos.h"

namespace {

constexpr TRpTextAlignment kEsquerda = TRpTextAlignment::taLeftJustify;
constexpr TRpTextAlignment kCentro = TRpTextAlignment::taCenter;
constexpr TRpTextAlignment kDireita = TRpTextAlignment::taRightJustify;

// Arial of that character height in pixels.
void Fonte(TRpCustomControl* control, int altura, bool negrito) {
  control->Font()->SetName(u"Arial");
  control->Font()->SetHeight(-altura);
  control->Font()->SetStyle(negrito ? fsBold : 0);
}

template <class T>
T* Controle(TFormDANFS* form, const char16_t* nome, int altura, bool negrito, TRpTextAlignment alinhamento) {
  T* control = new T(form);  // owned by the form
  if (nome && *nome) control->SetName(nome);
  Fonte(control, altura, negrito);
  control->SetAlignment(alinhamento);
  return control;
}

// The fixed captions: text, height, bold, alignment.
struct Titulo {
  const char16_t* Texto;
  int Altura;
  bool Negrito;
  TRpTextAlignment Alinhamento;
};
const Titulo kTitulos[] = {
    {u"SECRETARIA DE FINANÇAS", 13, true, kCentro},
    {u"NOTA FISCAL ELETRÔNICA DE SERVIÇO - NFS-e", 13, true, kCentro},
    {u"Número da Nota", 8, true, kCentro},
    {u"Data e Hora Emissão", 8, true, kCentro},
    {u"Número RPS", 8, true, kCentro},
    {u"Código de Verificação", 8, true, kCentro},
    {u"DADOS DO PRESTADOR DE SERVIÇO", 11, true, kCentro},
    {u"CNPJ/CPF:", 8, false, kEsquerda},
    {u"Inscrição Municipal:", 8, false, kEsquerda},
    {u"Razão Social/Nome:", 8, false, kEsquerda},
    {u"Endereço:", 8, false, kEsquerda},
    {u"Telefone:", 8, false, kEsquerda},
    {u"Município:", 8, false, kEsquerda},
    {u"UF:", 8, false, kEsquerda},
    {u"DADOS DO TOMADOR DE SERVIÇO", 11, true, kCentro},
    {u"CNPJ/CPF:", 8, false, kEsquerda},
    {u"Inscrição Municipal:", 8, false, kEsquerda},
    {u"Razão Social/Nome:", 8, false, kEsquerda},
    {u"Endereço:", 8, false, kEsquerda},
    {u"Email:", 8, false, kEsquerda},
    {u"Município:", 8, false, kEsquerda},
    {u"UF:", 8, false, kEsquerda},
    {u"Telefone:", 8, false, kEsquerda},
    {u"CODIGO DO SERVIÇO / ATIVIDADE", 11, true, kCentro},
    {u"DISCRIMINAÇÃO DOS SERVIÇOS", 11, true, kCentro},
    {u"Ref. Competência: ", 8, false, kDireita},
    {u"DETALHAMENTO ESPECÍFICO DA CONSTRUÇÃO CIVIL", 11, true, kCentro},
    {u"DETALHAMENTO DE VALORES", 11, true, kCentro},
    {u"PIS(R$)", 8, true, kCentro},
    {u"COFINS(R$)", 8, true, kCentro},
    {u"IR(R$)", 8, true, kCentro},
    {u"INSS(R$)", 8, true, kCentro},
    {u"CSSLL(R$)", 8, true, kCentro},
    {u"Valor da Deduções(R$)", 8, true, kCentro},
    {u"Descontos Incondicionados(R$)", 8, true, kCentro},
    {u"Descontos Condicionados(R$)", 8, true, kCentro},
    {u"Outras Retenções(R$)", 8, true, kCentro},
    {u"VALOR TOTAL DA NOTA", 11, true, kCentro},
    {u"Valor Líquido da Nota(R$)", 8, true, kCentro},
    {u"Base de Cálculo(R$)", 8, true, kCentro},
    {u"Alíquota(%)", 8, true, kCentro},
    {u"Valor do ISS(R$)", 8, true, kCentro},
    {u"ISS a Reter", 8, true, kCentro},
    {u"VALOR DO CRÉDITO GERADO", 11, true, kCentro},
};

void Linhas(TRpMemo* memo, const String& texto) {
  TStringList linhas;
  linhas.Add(texto);
  memo->SetLines(&linhas);
}

}  // namespace

TFormDANFS::TFormDANFS(TComponent* AOwner) : TForm(AOwner) {
  SetName(u"FormDANFS");
  lbDadosDaPrefeitura = Controle<TRpLabel>(this, u"lbDadosDaPrefeitura", 13, true, kCentro);
  lbNumeroNota = Controle<TRpLabel>(this, u"lbNumeroNota", 8, false, kCentro);
  lbDataHoraEmissao = Controle<TRpLabel>(this, u"lbDataHoraEmissao", 8, false, kCentro);
  lbNumeroRSP = Controle<TRpLabel>(this, u"lbNumeroRSP", 8, false, kCentro);
  lbCodigoVerificacao = Controle<TRpLabel>(this, u"lbCodigoVerificacao", 8, false, kCentro);

  imLogo = new TRpImage(this);
  imLogo->SetName(u"imLogo");
  imLogo->SetBounds(0, 0, 144, 83);
  imLogo->SetCenter(true);
  imLogo->SetScaled(true);
  lbCNPJCPFPestador = Controle<TRpLabel>(this, u"lbCNPJCPFPestador", 8, false, kEsquerda);
  lbInscMunPrestador = Controle<TRpLabel>(this, u"lbInscMunPrestador", 8, false, kEsquerda);
  lbRazaoSocialNomePrestador = Controle<TRpLabel>(this, u"lbRazaoSocialNomePrestador", 8, false, kEsquerda);
  meEnderecoPrestador = Controle<TRpMemo>(this, u"meEnderecoPrestador", 8, false, kEsquerda);
  meEnderecoPrestador->SetWordWrap(true);
  meEnderecoPrestador->SetBehavior(beSiteExpander);
  lbTelefonePrestador = Controle<TRpLabel>(this, u"lbTelefonePrestador", 8, false, kEsquerda);
  lbMunicipioPrestador = Controle<TRpLabel>(this, u"lbMunicipioPrestador", 8, false, kEsquerda);
  lbUFPrestador = Controle<TRpLabel>(this, u"lbUFPrestador", 8, false, kEsquerda);

  lbCNPJCPFTomador = Controle<TRpLabel>(this, u"lbCNPJCPFTomador", 8, false, kEsquerda);
  lbInscMunTomador = Controle<TRpLabel>(this, u"lbInscMunTomador", 8, false, kEsquerda);
  lbRazaoSocialNomeTomador = Controle<TRpLabel>(this, u"lbRazaoSocialNomeTomador", 8, false, kEsquerda);
  meEnderecoTomador = Controle<TRpMemo>(this, u"meEnderecoTomador", 8, false, kEsquerda);
  meEnderecoTomador->SetWordWrap(true);
  meEnderecoTomador->SetBehavior(beSiteExpander);
  lbEmailTomador = Controle<TRpLabel>(this, u"lbEmailTomador", 8, false, kEsquerda);
  lbMunicipioTomador = Controle<TRpLabel>(this, u"lbMunicipioTomador", 8, false, kEsquerda);
  lbUFTomador = Controle<TRpLabel>(this, u"lbUFTomador", 8, false, kEsquerda);
  lbTelefoneTomador = Controle<TRpLabel>(this, u"lbTelefoneTomador", 8, false, kEsquerda);

  meServicos = Controle<TRpMemo>(this, u"meServicos", 11, false, kCentro);
  meServicos->SetWordWrap(true);
  meServicos->SetBehavior(beSiteExpander);
  lbCompetencia = Controle<TRpLabel>(this, u"lbCompetencia", 8, false, kEsquerda);
  DiscriminacaoSer = Controle<TRpMemo>(this, u"DiscriminacaoSer", 11, false, kEsquerda);
  DiscriminacaoSer->SetWordWrap(true);
  DiscriminacaoSer->SetBehavior(beSiteExpander);
  RpLabel47 = Controle<TRpLabel>(this, u"RpLabel47", 8, false, kDireita);
  RpLabel47->SetCaption(u"Continua na próxima página...");
  RpLabel47->BeforePrint = [this](TObject* sender, String& text, bool& printIt) { RpLabel47BeforePrint(sender, text, printIt); };

  lbConstrucaoCivil = Controle<TRpLabel>(this, u"lbConstrucaoCivil", 11, false, kCentro);
  lbPIS = Controle<TRpLabel>(this, u"lbPIS", 11, false, kCentro);
  lbCOFINS = Controle<TRpLabel>(this, u"lbCOFINS", 11, false, kCentro);
  lbIR = Controle<TRpLabel>(this, u"lbIR", 11, false, kCentro);
  lbINSS = Controle<TRpLabel>(this, u"lbINSS", 11, false, kCentro);
  lbCSSLL = Controle<TRpLabel>(this, u"lbCSSLL", 11, false, kCentro);
  lbValorDeducoes = Controle<TRpLabel>(this, u"lbValorDeducoes", 11, false, kCentro);
  lbDescontosIncondicionados = Controle<TRpLabel>(this, u"lbDescontosIncondicionados", 11, false, kCentro);
  lbDescontosCondicionados = Controle<TRpLabel>(this, u"lbDescontosCondicionados", 11, false, kCentro);
  lbOutrasRetencoes = Controle<TRpLabel>(this, u"lbOutrasRetencoes", 11, false, kCentro);
  lbTotalServicos = Controle<TRpLabel>(this, u"lbTotalServicos", 11, true, kCentro);
  lbValorLiquidoNota = Controle<TRpLabel>(this, u"lbValorLiquidoNota", 11, false, kCentro);
  lbBaseCalculo = Controle<TRpLabel>(this, u"lbBaseCalculo", 11, false, kCentro);
  lbAliquota = Controle<TRpLabel>(this, u"lbAliquota", 11, false, kCentro);
  lbValorISS = Controle<TRpLabel>(this, u"lbValorISS", 11, false, kCentro);
  lbISSReter = Controle<TRpLabel>(this, u"lbISSReter", 11, false, kCentro);
  lbValorCreditoGerado = Controle<TRpLabel>(this, u"lbValorCreditoGerado", 11, true, kCentro);

  for (const Titulo& t : kTitulos) {
    TRpLabel* label = Controle<TRpLabel>(this, nullptr, t.Altura, t.Negrito, t.Alinhamento);
    label->SetCaption(t.Texto);
    Titulos.push_back(label);
  }
}

TFormDANFS::~TFormDANFS() = default;

void TFormDANFS::Carrega(TNotaDeServico* ANotaDeServico) {
  FNotaDeServico = ANotaDeServico;
  FDiscriminacaoAux = QuebraDiscriminacao(ANotaDeServico->Servicos.Discriminacao);
  if (FDiscriminacaoAux.empty()) FDiscriminacaoAux.emplace_back();
  FIndice = 0;
}

void TFormDANFS::rpDANFSNeedData(TObject*, bool& MoreData) {
  ++FIndice;
  MoreData = FIndice <= static_cast<int>(FDiscriminacaoAux.size());
  if (MoreData) Linhas(DiscriminacaoSer, FDiscriminacaoAux[static_cast<std::size_t>(FIndice - 1)]);
}

void TFormDANFS::ImprimirDadosDaCabeca(TObject*, bool&) {
  const TNotaDeServico& n = *FNotaDeServico;
  lbDadosDaPrefeitura->SetCaption(TextoPrefeitura(n));
  lbNumeroNota->SetCaption(n.Numero);
  lbCodigoVerificacao->SetCaption(n.CodigoVerficacao);
  lbDataHoraEmissao->SetCaption(FormatDateTime(u"dd/mm/yyyy hh:nn:ss", n.DataEmissao));
  lbNumeroRSP->SetCaption(n.IndetificaoRSP.NumeroRSP);
}

void TFormDANFS::ImprimirDadosDoPrestador(TObject*, bool&) {
  const TNotaDeServico& n = *FNotaDeServico;
  const TPrestador& p = n.Prestador;
  lbCNPJCPFPestador->SetCaption(FormataCNPJCPF(p.CPFCNPJ));
  lbInscMunPrestador->SetCaption(p.InscricaoMunicipal);
  lbRazaoSocialNomePrestador->SetCaption(p.RazaoSocial);
  lbCompetencia->SetCaption(FormatDateTime(u"yyyy/mm", n.Competencia));
  Linhas(meEnderecoPrestador, TextoEndereco(p.Endereco));
  lbTelefonePrestador->SetCaption(FormataTelefone(p.Contato.Telefone));
  lbUFPrestador->SetCaption(p.Endereco.UF);
  lbMunicipioPrestador->SetCaption(p.NomeDoMunicipio);
  imLogo->SetPicture(n.Logomarca.get());
}

void TFormDANFS::ImprimirDadosDoTomador(TObject*, bool&) {
  const TTomador& t = FNotaDeServico->Tomador;
  lbCNPJCPFTomador->SetCaption(t.CPFCNPJ);
  lbInscMunTomador->SetCaption(t.InscricaoMunicipal);
  lbRazaoSocialNomeTomador->SetCaption(t.RazaoSocial);
  Linhas(meEnderecoTomador, TextoEndereco(t.Endereco));
  lbEmailTomador->SetCaption(t.Contato.Email);
  lbMunicipioTomador->SetCaption(t.NomeDoMunicipio);
  lbUFTomador->SetCaption(t.Endereco.UF);
  lbTelefoneTomador->SetCaption(FormataTelefone(t.Contato.Telefone));
}

void TFormDANFS::ImprimirDadosConstrucaoCivil(TObject*, bool&) {
  lbConstrucaoCivil->SetCaption(TextoConstrucaoCivil(FNotaDeServico->ConstrucaoCivil));
}

void TFormDANFS::RpBand1BeforePrint(TObject*, bool&) { ImprimirDadosDoServico(); }

void TFormDANFS::ImprimirDadosDoServico() {
  const TServico& s = FNotaDeServico->Servicos;
  const TValores& v = s.Valores;
  Linhas(meServicos, TextoServico(s));
  lbPIS->SetCaption(FormataValorDanfs(v.ValorPis));
  lbCOFINS->SetCaption(FormataValorDanfs(v.ValorCofins));
  lbIR->SetCaption(FormataValorDanfs(v.ValorIr));
  lbINSS->SetCaption(FormataValorDanfs(v.ValorInss));
  lbCSSLL->SetCaption(FormataValorDanfs(v.ValorCsll));
  lbValorDeducoes->SetCaption(FormataValorDanfs(v.ValorDeducoes));
  lbDescontosIncondicionados->SetCaption(FormataValorDanfs(v.DescontoIncondicionado));
  lbDescontosCondicionados->SetCaption(FormataValorDanfs(v.DescontoCondicionado));
  lbOutrasRetencoes->SetCaption(FormataValorDanfs(v.OutrasRetencoes));
  lbTotalServicos->SetCaption(FormataValorDanfs(v.ValorServicos));
  lbValorLiquidoNota->SetCaption(FormataValorDanfs(v.ValorLiquido));
  lbBaseCalculo->SetCaption(FormataValorDanfs(v.BaseCalculo));
  lbAliquota->SetCaption(FormataAliquota(v.Aliquota));
  lbValorISS->SetCaption(FormataValorDanfs(v.ValorIss));
  lbISSReter->SetCaption(TextoISSReter(v.IssRetido));
  lbValorCreditoGerado->SetCaption(FormataValorDanfs(FNotaDeServico->ValorCredito));
}

void TFormDANFS::RpLabel47BeforePrint(TObject*, String&, bool& PrintIt) {
  PrintIt = FIndice <= static_cast<int>(FDiscriminacaoAux.size());
}
