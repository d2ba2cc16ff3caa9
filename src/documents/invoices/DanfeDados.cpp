/*
 * Reads an NF-e XML into a TDANFE record whose fields are mostly texts ready to print.
 * RecriaDanfeXml finds the root, then copies identification, issuer, recipient, totals, transport,
 * remarks, instalments and products in turn, looking elements up with BuscaNo and LeValor and
 * shaping them with the Formata functions. Elements fetched through Requer stop the reading when
 * absent, while LeValor gives an empty text for a missing one. The totals must be read before the
 * remarks, which quote them. Step labels recorded on the way tell a failure's trace how far the
 * reading got.
 */
#include "documents/invoices/DanfeDados.h"

#include "documents/invoices/DANFS.h"
#include "documents/invoices/DanfeTrace.h"
#include "documents/invoices/NfseUtils.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"
#include "platform/ui/Graphics.h"

namespace {

const String kQuebra = u"\r\n";

void Passo(StringView label) { RegistraPassoDanfe(label); }

// A required element: its absence fails the reading with its path.
const TFiscalXmlNode* Requer(const TFiscalXmlNode* node, StringView caminho, StringView nome) {
  const TFiscalXmlNode* found = BuscaNo(node, caminho);
  // The name serves only the message and may be longer than the path searched: LeProduto looks for
  // "prod" under det but reports "infNFe.det.prod".
  if (found == nullptr) throw Exception(u"Elemento obrigatório ausente no XML da NF-e: " + String(nome));
  return found;
}

// Zero-filled to width digits.
String Digitos(int valor, int largura) {
  String texto = IntToStr(valor);
  // Only short texts are padded: 5 at width 2 becomes "05", while 2024 at width 4 stays as it is.
  if (static_cast<int>(texto.size()) < largura) texto.insert(0, static_cast<std::size_t>(largura) - texto.size(), u'0');
  return texto;
}

// The date of a version other than 3.10: the element of version 2.00 when present, else the
// first 10 characters of the version 3.10 element.
String DataDaVersao(const TFiscalXmlNode* ide, bool versao310, StringView elemento200, StringView elemento310) {
  // The second form carries a time and zone, so it is cut: "2014-05-10T08:00:00-03:00" gives
  // "2014-05-10" and prints as "10/05/2014". When both elements are missing the result is empty.
  if (!versao310 && BuscaNo(ide, elemento200) != nullptr) return FormataData(LeValor(ide, elemento200));
  return FormataData(LeValor(ide, elemento310).substr(0, 10));
}

// Fills one product from its det element. Only prod is required; when a tax group is missing its
// node stays null, and LeValor turns that into empty columns.
void LeProduto(const TFiscalXmlNode* det, TProduto& p) {
  Passo(u"RecriaDanfeXml: Prod");
  const TFiscalXmlNode* prod = Requer(det, u"prod", u"infNFe.det.prod");
  Passo(u"RecriaDanfeXml: Prod Cod");
  String cod = LeValor(prod, u"cProd");
  // Leading zeros go but the last character is kept: "000120" becomes "120" and "0000" becomes
  // "0". The zeros + 1 test also keeps an empty code from being indexed.
  std::size_t zeros = 0;
  while (zeros + 1 < cod.size() && cod[zeros] == u'0') ++zeros;
  p.Cod = cod.substr(zeros);
  p.Desc = AdjustLineBreaks(LeValor(prod, u"xProd"));
  p.NCM = LeValor(prod, u"NCM");
  Passo(u"RecriaDanfeXml: ICMSs");
  // The element under ICMS has a name that varies with the tax situation, so the first element
  // child is taken whatever it is called; text and comment nodes are passed over.
  const TFiscalXmlNode* grupoICMS = BuscaNo(det, u"imposto.ICMS");
  const TFiscalXmlNode* icms = nullptr;
  if (grupoICMS != nullptr)
    for (const auto& child : grupoICMS->ChildNodes())
      if (child->NodeType() == TFiscalXmlNodeType::Element) {
        icms = child.get();
        break;
      }
  Passo(u"RecriaDanfeXml: IPI");
  const TFiscalXmlNode* ipi = nullptr;
  // The IPI group can hold plain values beside the tax element, so the child wanted is recognised
  // by having a CST of its own.
  if (const TFiscalXmlNode* grupoIPI = BuscaNo(det, u"imposto.IPI"))
    for (const auto& child : grupoIPI->ChildNodes())
      if (child->NodeType() == TFiscalXmlNodeType::Element && child->FindChild(u"CST") != nullptr) {
        ipi = child.get();
        break;
      }
  p.CST = LeValor(icms, u"CST");
  p.CFOP = LeValor(prod, u"CFOP");
  p.Unid = LeValor(prod, u"uCom");
  // Decimals are completed before formatting, as CompletaDecimais leaves a text with a comma
  // alone: "1234.5" becomes "1234.5000" and then "1.234,5000". In the other order it would stay
  // "1.234,5".
  p.Quant = FormataNumero(CompletaDecimais(LeValor(prod, u"qCom")));
  p.Valor = FormataNumero(CompletaDecimais(LeValor(prod, u"vUnCom")));
  p.vDesc = FormataNumero(LeValor(prod, u"vDesc"));
  p.Total = FormataNumero(LeValor(prod, u"vProd"));
  p.BICMS = FormataNumero(LeValor(icms, u"vBC"));
  p.VICMS = FormataNumero(LeValor(icms, u"vICMS"));
  p.IPI = FormataNumero(LeValor(ipi, u"vIPI"));
  p.AICMS = FormataNumero(LeValor(icms, u"pICMS"));
  p.AIPI = FormataNumero(LeValor(ipi, u"pIPI"));
  p.Orig = LeValor(icms, u"orig");
  p.CSOSN = LeValor(icms, u"CSOSN");
  p.Obs = AdjustLineBreaks(LeValor(det, u"infAdProd"));
  p.XPed = LeValor(prod, u"xPed");
  p.ItemPed = LeValor(prod, u"nItemPed");
  const TFiscalXmlNode* imposto = BuscaNo(det, u"imposto");
  if (imposto != nullptr && !imposto->ChildNodes().empty()) p.vTotTrib = FormataNumero(LeValor(imposto, u"vTotTrib"));
  // Comes after vTotTrib is set, since the description repeats that value on a line of its own
  // below the product's name.
  p.Desc += kQuebra + u"Valor aproximado dos Tributos: R$" + p.vTotTrib;
}

}  // namespace

// ---------------------------------------------------------------- enumerations

TOrientacao StrToOrientacaoDanfe(StringView texto) { return texto == u"2" ? orPaisagem : orRetrato; }

// Codes not listed here, an empty text included, count as normal issue.
TContingencia StrToContingenciaDanfe(StringView texto) {
  if (texto == u"2") return ctFS;
  if (texto == u"3") return ctSCAN;
  if (texto == u"4") return ctDPEC;
  if (texto == u"5") return ctFSDA;
  return ctNormal;
}

// Only "1" means production, so a missing or unknown code is taken as homologation.
TAmbiente StrToAmbienteDanfe(StringView texto) { return texto == u"1" ? abProducao : abHomologacao; }

// ---------------------------------------------------------------- records

String TProduto::ColunaCST() const { return Orig + (Trim(CSOSN).empty() ? CST : CSOSN); }

// The picture exists from the start, empty, so Logo and CopiaLogo can use logo_ without testing
// for null.
TDANFE::TDANFE() : logo_(std::make_unique<TPicture>()) {}

TDANFE::~TDANFE() = default;

// Null means no logo was set. The graphic stays with the record: callers must not free it or keep
// it beyond the record's life.
const TGraphic* TDANFE::Logo() const { return logo_->Empty() ? nullptr : logo_->Graphic(); }

void TDANFE::CopiaLogo(const TGraphic* ALogoOrigem) { logo_->SetGraphic(ALogoOrigem); }

// ---------------------------------------------------------------- lookups

const TFiscalXmlNode* BuscaNo(const TFiscalXmlNode* node, StringView caminho) {
  // Goes down one name per turn. For "enderEmit.CEP" the point is at 9: the first turn finds
  // enderEmit and drops 10 characters, the second finds CEP and, with no point left, stops. A name
  // not found makes node null, which ends the loop and is the result; a null starting node is
  // therefore accepted too.
  while (node != nullptr) {
    const std::size_t ponto = caminho.find(u'.');
    node = node->FindChild(caminho.substr(0, ponto));
    if (ponto == StringView::npos) break;
    caminho.remove_prefix(ponto + 1);
  }
  return node;
}

String LeValor(const TFiscalXmlNode* node, StringView caminho, StringView atributo) {
  const TFiscalXmlNode* elemento = BuscaNo(node, caminho);
  // A missing element and an empty one look the same to the caller; code that must tell them apart
  // asks BuscaNo.
  if (elemento == nullptr) return String();
  return atributo.empty() ? elemento->Text() : elemento->GetAttribute(atributo);
}

// ---------------------------------------------------------------- conversions

String FormataChave(StringView texto) {
  const StringView chave = texto.substr(0, 3) == u"NFe" ? texto.substr(3) : texto;
  // A blank before positions 5, 10, 15 ... of the growing text: one after every four characters
  // that more characters follow. Built in one pass, as the key comes from outside.
  String formatada;
  formatada.reserve(chave.size() + chave.size() / 4);
  for (std::size_t i = 0; i < chave.size(); ++i) {
    // "123456789" becomes "1234 5678 9", and "12345678" becomes "1234 5678" with no blank at the
    // end. A key of 44 characters gains 10 blanks.
    if (i > 0 && i % 4 == 0) formatada += u' ';
    formatada += chave[i];
  }
  return formatada;
}

String FormataCNPJ(StringView texto) { return FormataCNPJCPF(texto); }

// Only a text of 11 characters is formatted; other lengths, an empty text among them, come back
// unchanged.
String FormataCPF(StringView texto) { return texto.size() == 11 ? FormataCNPJCPF(texto) : String(texto); }

// Turns year-month-day into day/month/year, so "2024-3-7" gives "07/03/2024". A text without a
// hyphen comes back as it is, which keeps an absent date empty instead of failing the reading.
String FormataData(StringView texto) {
  const std::size_t primeiro = texto.find(u'-');
  if (primeiro == StringView::npos) return String(texto);
  const StringView resto = texto.substr(primeiro + 1);
  const std::size_t segundo = resto.find(u'-');
  const int ano = StrToInt(texto.substr(0, primeiro));
  const int mes = StrToInt(resto.substr(0, segundo));
  const int dia = StrToInt(segundo == StringView::npos ? StringView() : resto.substr(segundo + 1));
  (void)EncodeDate(ano, mes, dia);  // refuses what is not a date
  return Digitos(dia, 2) + u"/" + Digitos(mes, 2) + u"/" + Digitos(ano, 4);
}

String FormataNumero(StringView texto) {
  const std::size_t ponto = texto.find(u'.');
  // A text without a point gets no grouping either, so "1234" stays "1234"; one that has a comma
  // is taken as already formatted.
  if (ponto == StringView::npos || texto.find(u',') != StringView::npos) return String(texto);
  // A "." before every third character leftwards from the point, never before the first.
  String numero;
  numero.reserve(texto.size() + ponto / 3);
  for (std::size_t i = 0; i < ponto; ++i) {
    // The digits still to come before the point decide the separator: in "1234567.89" the point is
    // at 7, so dots go in at i = 1 and i = 4, giving "1.234.567,89".
    if (i > 0 && (ponto - i) % 3 == 0) numero += u'.';
    numero += texto[i];
  }
  numero += u',';
  numero.append(texto.substr(ponto + 1));
  return numero;
}

// Brings a number with a decimal point to at least four decimals: "5" gives "5.0000", "1.5" gives
// "1.5000", and "0.123456" keeps its six. An empty text stays empty, so a missing value is not
// printed as zero.
String CompletaDecimais(StringView texto) {
  String numero = Trim(texto);
  if (numero.empty() || numero.find(u',') != String::npos) return numero;
  const std::size_t ponto = numero.find(u'.');
  if (ponto == String::npos) return numero + u".0000";
  const std::size_t decimais = numero.size() - ponto - 1;
  if (decimais < 4) numero.append(4 - decimais, u'0');
  return numero;
}

// Expects texts as FormataNumero leaves them, with "." for thousands and "," for decimals. The
// dots are removed before parsing, so "1.234,56" is read as 1234.56.
String FormataPercentual(StringView parte, StringView todo) {
  TFormatSettings formato;
  formato.DecimalSeparator = u',';
  formato.ThousandSeparator = u'.';
  auto valor = [&](StringView texto) {
    double v = 0;
    if (!TryStrToFloat(StringReplace(texto, u".", u"", rfReplaceAll), v, formato)) v = 0;
    return v;
  };
  const double p = valor(parte), t = valor(todo);
  // An empty or unreadable text counts as 0, and this test keeps a zero total out of the division.
  // "25,00" of "200,00" gives "12,50%".
  if (p == 0 || t == 0) return u"0,00%";
  return FormatFloat(u"#,##0.00", p / t * 100, formato) + u"%";
}

String TrocaQuebras(StringView texto) {
  // The marker is sought in its escaped form, in either letter case. A pair of semicolons also
  // breaks the line, while a single one stays in the text.
  return StringReplace(StringReplace(texto, u"&lt;BR&gt;", kQuebra, rfReplaceAll | rfIgnoreCase), u";;", kQuebra,
                       rfReplaceAll);
}

// ---------------------------------------------------------------- reader

std::unique_ptr<TDANFE> RecriaDanfeXml(StringView xml) {
  Passo(u"RecriaDanfeXml");
  const String texto = PreparaXmlDANFS(xml);
  Passo(u"RecriaDanfeXml: LoadXMLData");
  TFiscalXmlDocument documento;
  documento.LoadFromText(texto);
  Passo(u"RecriaDanfeXml: TDANFE.Create");
  auto danfe = std::make_unique<TDANFE>();
  TDANFE& d = *danfe;

  Passo(u"RecriaDanfeXml: nfeProc");
  const TFiscalXmlNode* raiz = documento.DocumentElement();
  const TFiscalXmlNode* nfe = nullptr;
  const TFiscalXmlNode* protNFe = nullptr;
  // Two roots are accepted: nfeProc, which wraps the note together with its protocol, and a bare
  // NFe, for which protNFe stays null and no protocol is filled in. With other roots nfe stays
  // null and the reading fails below.
  if (raiz != nullptr && raiz->NodeName() == u"nfeProc") {
    Passo(u"RecriaDanfeXml: nfeProc<>nil");
    nfe = raiz->FindChild(u"NFe");
    protNFe = raiz->FindChild(u"protNFe");
  } else {
    Passo(u"RecriaDanfeXml: nfeProc=nil");
    if (raiz != nullptr && raiz->NodeName() == u"NFe") nfe = raiz;
  }
  if (nfe == nullptr) throw Exception(u"Elemento obrigatório ausente no XML da NF-e: NFe");
  if (protNFe != nullptr)
    d.Protocolo = LeValor(protNFe, u"infProt.nProt") + u" " + LeValor(protNFe, u"infProt.dhRecbto");

  Passo(u"RecriaDanfeXml: DANFE.Chave");
  d.Chave = LeValor(nfe, u"infNFe", u"Id");
  // The Id attribute carries the prefix "NFe" before the key; Chave is kept without it.
  if (d.Chave.substr(0, 3) == u"NFe") d.Chave.erase(0, 3);
  d.ChaveFmt = FormataChave(d.Chave);

  Passo(u"RecriaDanfeXml: Ide");
  const TFiscalXmlNode* ide = Requer(nfe, u"infNFe.ide", u"infNFe.ide");
  d.Orientacao = StrToOrientacaoDanfe(LeValor(ide, u"tpImp"));
  d.Contingencia = StrToContingenciaDanfe(LeValor(ide, u"tpEmis"));
  d.Ambiente = StrToAmbienteDanfe(LeValor(ide, u"tpAmb"));
  d.NrDoc = LeValor(ide, u"nNF");
  d.NrSerie = LeValor(ide, u"serie");
  // Only the exact text "3.10" counts. Other versions try the older date elements first and fall
  // back on dhEmi and dhSaiEnt, so a later layout without dEmi still gets its dates.
  const bool versao310 = LeValor(nfe, u"infNFe", u"versao") == u"3.10";
  d.Emissao = DataDaVersao(ide, versao310, u"dEmi", u"dhEmi");
  d.DataSaida = DataDaVersao(ide, versao310, u"dSaiEnt", u"dhSaiEnt");
  d.HoraSaida.clear();
  d.ES = LeValor(ide, u"tpNF");
  d.NatOp = LeValor(ide, u"natOp");
  d.VerProc = LeValor(ide, u"verProc");

  Passo(u"RecriaDanfeXml: Emit");
  const TFiscalXmlNode* emit = Requer(nfe, u"infNFe.emit", u"infNFe.emit");
  d.EmitRazao = LeValor(emit, u"xNome");
  const String emitNro = LeValor(emit, u"enderEmit.nro");
  // The comma belongs to the number and is left out with it, so an address without a number does
  // not show a stray ", ".
  d.EmitEnd = LeValor(emit, u"enderEmit.xLgr") + (emitNro.empty() ? String() : u", " + emitNro) + u" " +
              LeValor(emit, u"enderEmit.xCpl") + u" " + LeValor(emit, u"enderEmit.xBairro") + u" CEP:" +
              FormataCEP(LeValor(emit, u"enderEmit.CEP"));
  d.EmitCidUF = LeValor(emit, u"enderEmit.xMun") + u"-" + LeValor(emit, u"enderEmit.UF");
  d.EmitFoneFax = LeValor(emit, u"enderEmit.fone");
  d.EmitIE = LeValor(emit, u"IE");
  d.EmitIEST = LeValor(emit, u"IEST");
  // The choice goes by the presence of the CNPJ element, not by its content; CPF is read only when
  // there is no such element.
  d.EmitCNPJ = FormataCNPJ(BuscaNo(emit, u"CNPJ") ? LeValor(emit, u"CNPJ") : LeValor(emit, u"CPF"));
  d.InscMun = LeValor(emit, u"IM");

  Passo(u"RecriaDanfeXml: Dest");
  const TFiscalXmlNode* dest = Requer(nfe, u"infNFe.dest", u"infNFe.dest");
  d.DestRazao = LeValor(dest, u"xNome");
  d.DestCNPJ = FormataCNPJ(BuscaNo(dest, u"CNPJ") ? LeValor(dest, u"CNPJ") : LeValor(dest, u"CPF"));
  const String destNro = LeValor(dest, u"enderDest.nro");
  d.DestEnd = LeValor(dest, u"enderDest.xLgr") + (destNro.empty() ? String() : u", " + destNro) + u" " +
              LeValor(dest, u"enderDest.xCpl");
  d.DestBairro = LeValor(dest, u"enderDest.xBairro");
  d.DestCEP = FormataCEP(LeValor(dest, u"enderDest.CEP"));
  d.DestCid = LeValor(dest, u"enderDest.xMun");
  d.DestFone = LeValor(dest, u"enderDest.fone");
  d.DestUF = LeValor(dest, u"enderDest.UF");
  d.DestIE = LeValor(dest, u"IE");

  Passo(u"RecriaDanfeXml: ICMSTot");
  // The totals are optional: without the group these fields keep their initial values. TotalTrib
  // and TotalNF are used again for the percentage in the remarks.
  if (const TFiscalXmlNode* tot = BuscaNo(nfe, u"infNFe.total.ICMSTot")) {
    d.BaseICMS = FormataNumero(LeValor(tot, u"vBC"));
    d.ValorICMS = FormataNumero(LeValor(tot, u"vICMS"));
    d.BaseICMSST = FormataNumero(LeValor(tot, u"vBCST"));
    d.ValorICMSST = FormataNumero(LeValor(tot, u"vST"));
    d.TotalProdutos = FormataNumero(LeValor(tot, u"vProd"));
    d.ValorFrete = FormataNumero(LeValor(tot, u"vFrete"));
    d.ValorSeguro = FormataNumero(LeValor(tot, u"vSeg"));
    d.Desconto = FormataNumero(LeValor(tot, u"vDesc"));
    d.OutrasDesp = FormataNumero(LeValor(tot, u"vOutro"));
    d.ValorIPI = FormataNumero(LeValor(tot, u"vIPI"));
    d.TotalNF = FormataNumero(LeValor(tot, u"vNF"));
    d.TotalTrib = FormataNumero(LeValor(tot, u"vTotTrib"));
  }
  Passo(u"RecriaDanfeXml: ISSQNtot");
  if (const TFiscalXmlNode* iss = BuscaNo(nfe, u"infNFe.total.ISSQNtot")) {
    d.TotalServ = FormataNumero(LeValor(iss, u"vServ"));
    d.BaseISS = FormataNumero(LeValor(iss, u"vBC"));
    d.TotalISS = FormataNumero(LeValor(iss, u"vISS"));
  }
  Passo(u"RecriaDanfeXml: Transp");
  if (const TFiscalXmlNode* transp = BuscaNo(nfe, u"infNFe.transp")) {
    d.TraRazao = LeValor(transp, u"transporta.xNome");
    d.CIF = LeValor(transp, u"modFrete");
    d.TraANTT = LeValor(transp, u"veicTransp.RNTC");
    d.VeicPlaca = LeValor(transp, u"veicTransp.placa");
    d.VeicUF = LeValor(transp, u"veicTransp.UF");
    d.TraCNPJ = FormataCNPJ(LeValor(transp, u"transporta.CNPJ"));
    d.TraCPF = FormataCPF(LeValor(transp, u"transporta.CPF"));
    d.TraEnd = LeValor(transp, u"transporta.xEnder");
    d.TraCid = LeValor(transp, u"transporta.xMun");
    d.TraUF = LeValor(transp, u"transporta.UF");
    d.TraIE = LeValor(transp, u"transporta.IE");
    Passo(u"RecriaDanfeXml: Vols");
    // One volume element is read, as the record has a single set of volume fields.
    if (const TFiscalXmlNode* vol = transp->FindChild(u"vol")) {
      d.VolQtd = LeValor(vol, u"qVol");
      d.VolEsp = LeValor(vol, u"esp");
      d.VolMarca = LeValor(vol, u"marca");
      d.VolNum = LeValor(vol, u"nVol");
      d.PesoBruto = FormataNumero(LeValor(vol, u"pesoB"));
      d.PesoLiq = FormataNumero(LeValor(vol, u"pesoL"));
    }
  }
  Passo(u"RecriaDanfeXml: infAdic");
  if (const TFiscalXmlNode* infAdic = BuscaNo(nfe, u"infNFe.infAdic")) {
    d.Dados.clear();
    Passo(u"RecriaDanfeXml: obsConts");
    if (const TFiscalXmlNode* obsCont = infAdic->FindChild(u"obsCont"))
      for (const auto& campo : obsCont->ChildNodes())
        d.Dados += TrocaQuebras(LeValor(campo.get(), u"xCampo")) + u": " + TrocaQuebras(LeValor(campo.get(), u"xValor")) +
                   kQuebra;
    Passo(u"RecriaDanfeXml: infCpl");
    d.Dados += TrocaQuebras(LeValor(infAdic, u"infCpl"));
    // A line ends at CR LF, LF or CR alike.
    d.Dados = AdjustLineBreaks(d.Dados);
  }
  // Must follow the block above, which clears Dados, and the reading of the totals. With "25,00"
  // of taxes on "200,00" it adds "R$25,00(12,50%)".
  d.Dados += kQuebra + u"Valor aproximado dos tributos: R$" + d.TotalTrib + u"(" +
             FormataPercentual(d.TotalTrib, d.TotalNF) + u")" + u" Fonte: IBPT";

  Passo(u"RecriaDanfeXml: Dups");
  if (const TFiscalXmlNode* cobr = BuscaNo(nfe, u"infNFe.cobr"))
    for (const auto& dup : cobr->ChildNodes()) {
      // The billing group may hold other elements beside the instalments; only those named dup
      // become entries, in document order.
      if (dup->NodeType() != TFiscalXmlNodeType::Element || dup->NodeName() != u"dup") continue;
      Passo(u"RecriaDanfeXml: Dup");
      auto duplicata = std::make_unique<TDuplicata>();
      duplicata->Venc = FormataData(LeValor(dup.get(), u"dVenc"));
      duplicata->Doc = LeValor(dup.get(), u"nDup");
      duplicata->Valor = FormataNumero(LeValor(dup.get(), u"vDup"));
      d.Duplicatas().Add(std::move(duplicata));
    }

  Passo(u"RecriaDanfeXml: Dets");
  // infNFe cannot be null here: Requer has already found ide, emit and dest beneath it.
  for (const auto& det : BuscaNo(nfe, u"infNFe")->ChildNodes()) {
    if (det->NodeType() != TFiscalXmlNodeType::Element || det->NodeName() != u"det") continue;
    Passo(u"RecriaDanfeXml: Det");
    // The product joins the list before it is filled. If LeProduto raises, the half-filled record
    // is destroyed with danfe, so callers do not see it.
    LeProduto(det.get(), *d.Produtos().Add(std::make_unique<TProduto>()));
  }
  Passo(u"RecriaDanfeXml: finally");
  Passo(u"RecriaDanfeXml ok");
  return danfe;
}
