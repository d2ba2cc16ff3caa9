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
  control->Font()->SetStyle(negrito ? TFontStyles(fsBold) : TFontStyles(0));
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

// The labels that the handlers fill: member, name, height, bold, alignment.
struct Rotulo {
  TRpLabel* TFormDANFS::*Membro;
  const char16_t* Nome;
  int Altura;
  bool Negrito;
  TRpTextAlignment Alinhamento;
};
const Rotulo kRotulos[] = {
    {&TFormDANFS::lbDadosDaPrefeitura, u"lbDadosDaPrefeitura", 13, true, kCentro},
    {&TFormDANFS::lbNumeroNota, u"lbNumeroNota", 8, false, kCentro},
    {&TFormDANFS::lbDataHoraEmissao, u"lbDataHoraEmissao", 8, false, kCentro},
    {&TFormDANFS::lbNumeroRSP, u"lbNumeroRSP", 8, false, kCentro},
    {&TFormDANFS::lbCodigoVerificacao, u"lbCodigoVerificacao", 8, false, kCentro},
    {&TFormDANFS::lbCNPJCPFPestador, u"lbCNPJCPFPestador", 8, false, kEsquerda},
    {&TFormDANFS::lbInscMunPrestador, u"lbInscMunPrestador", 8, false, kEsquerda},
    {&TFormDANFS::lbRazaoSocialNomePrestador, u"lbRazaoSocialNomePrestador", 8, false, kEsquerda},
    {&TFormDANFS::lbTelefonePrestador, u"lbTelefonePrestador", 8, false, kEsquerda},
    {&TFormDANFS::lbMunicipioPrestador, u"lbMunicipioPrestador", 8, false, kEsquerda},
    {&TFormDANFS::lbUFPrestador, u"lbUFPrestador", 8, false, kEsquerda},
    {&TFormDANFS::lbCNPJCPFTomador, u"lbCNPJCPFTomador", 8, false, kEsquerda},
    {&TFormDANFS::lbInscMunTomador, u"lbInscMunTomador", 8, false, kEsquerda},
    {&TFormDANFS::lbRazaoSocialNomeTomador, u"lbRazaoSocialNomeTomador", 8, false, kEsquerda},
    {&TFormDANFS::lbEmailTomador, u"lbEmailTomador", 8, false, kEsquerda},
    {&TFormDANFS::lbMunicipioTomador, u"lbMunicipioTomador", 8, false, kEsquerda},
    {&TFormDANFS::lbUFTomador, u"lbUFTomador", 8, false, kEsquerda},
    {&TFormDANFS::lbTelefoneTomador, u"lbTelefoneTomador", 8, false, kEsquerda},
    {&TFormDANFS::lbCompetencia, u"lbCompetencia", 8, false, kEsquerda},
    {&TFormDANFS::RpLabel47, u"RpLabel47", 8, false, kDireita},
    {&TFormDANFS::lbConstrucaoCivil, u"lbConstrucaoCivil", 11, false, kCentro},
    {&TFormDANFS::lbPIS, u"lbPIS", 11, false, kCentro},
    {&TFormDANFS::lbCOFINS, u"lbCOFINS", 11, false, kCentro},
    {&TFormDANFS::lbIR, u"lbIR", 11, false, kCentro},
    {&TFormDANFS::lbINSS, u"lbINSS", 11, false, kCentro},
    {&TFormDANFS::lbCSSLL, u"lbCSSLL", 11, false, kCentro},
    {&TFormDANFS::lbValorDeducoes, u"lbValorDeducoes", 11, false, kCentro},
    {&TFormDANFS::lbDescontosIncondicionados, u"lbDescontosIncondicionados", 11, false, kCentro},
    {&TFormDANFS::lbDescontosCondicionados, u"lbDescontosCondicionados", 11, false, kCentro},
    {&TFormDANFS::lbOutrasRetencoes, u"lbOutrasRetencoes", 11, false, kCentro},
    {&TFormDANFS::lbTotalServicos, u"lbTotalServicos", 11, true, kCentro},
    {&TFormDANFS::lbValorLiquidoNota, u"lbValorLiquidoNota", 11, false, kCentro},
    {&TFormDANFS::lbBaseCalculo, u"lbBaseCalculo", 11, false, kCentro},
    {&TFormDANFS::lbAliquota, u"lbAliquota", 11, false, kCentro},
    {&TFormDANFS::lbValorISS, u"lbValorISS", 11, false, kCentro},
    {&TFormDANFS::lbISSReter, u"lbISSReter", 11, false, kCentro},
    {&TFormDANFS::lbValorCreditoGerado, u"lbValorCreditoGerado", 11, true, kCentro},
};

void Linhas(TRpMemo* memo, const String& texto) {
  TStringList linhas;
  linhas.Add(texto);
  memo->SetLines(&linhas);
}

}  // namespace

TFormDANFS::TFormDANFS(TComponent* AOwner) : TForm(AOwner) {
  SetName(u"FormDANFS");
  for (const Rotulo& r : kRotulos) this->*r.Membro = Controle<TRpLabel>(this, r.Nome, r.Altura, r.Negrito, r.Alinhamento);

  imLogo = new TRpImage(this);
  imLogo->SetName(u"imLogo");
  imLogo->SetBounds(0, 0, 144, 83);
  imLogo->SetCenter(true);
  imLogo->SetScaled(true);
  // The memos wrap and grow the site that holds them.
  auto memo = [this](const char16_t* nome, int altura, TRpTextAlignment alinhamento) {
    TRpMemo* m = Controle<TRpMemo>(this, nome, altura, false, alinhamento);
    m->SetWordWrap(true);
    m->SetBehavior(beSiteExpander);
    return m;
  };
  meEnderecoPrestador = memo(u"meEnderecoPrestador", 8, kEsquerda);
  meEnderecoTomador = memo(u"meEnderecoTomador", 8, kEsquerda);
  meServicos = memo(u"meServicos", 11, kCentro);
  DiscriminacaoSer = memo(u"DiscriminacaoSer", 11, kEsquerda);
  RpLabel47->SetCaption(u"Continua na próxima página...");
  RpLabel47->BeforePrint = [this](TObject* sender, String& text, bool& printIt) { RpLabel47BeforePrint(sender, text, printIt); };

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
