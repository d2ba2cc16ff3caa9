#pragma once
// The data of one DANFE printout and its reader: the XML of an authorised NF-e (layout 3.10,
// with the dates of 2.00 for any other version) read into display texts in the Brazilian
// formats, so that the printout form only copies texts into labels.
//
// The XML is outside data: it goes through the fiscal XML reader and its caps
// (FiscalXml.h). Every step of RecriaDanfeXml first records its label as the calling thread's
// current step (DanfeTrace.h). Records are built by one thread and only read afterwards.
#include <memory>
#include <vector>

#include "framework/system/FiscalXml.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/Types.h"

class TGraphic;
class TPicture;

enum TOrientacao { orRetrato, orPaisagem };
enum TContingencia { ctNormal, ctSCAN, ctFS, ctFSDA, ctDPEC };
enum TAmbiente { abProducao, abHomologacao };

// "2" landscape, anything else portrait.
TOrientacao StrToOrientacaoDanfe(StringView texto);
// "1" normal, "2" FS, "3" SCAN, "4" DPEC, "5" FSDA, anything else normal.
TContingencia StrToContingenciaDanfe(StringView texto);
// "1" production, anything else homologation.
TAmbiente StrToAmbienteDanfe(StringView texto);

// One product row; every member a display text.
class TProduto {
 public:
  String Cod, Desc, NCM, CST, CFOP, Unid, Quant, Valor, vDesc, Total, BICMS, VICMS, IPI, AICMS, AIPI, Orig, CSOSN, Obs,
      XPed, ItemPed, vTotTrib;
  // The CST column: Orig, then CSOSN when it is not blank, else CST.
  String ColunaCST() const;
};

// One duplicate: due date (dd/mm/yyyy), number and amount.
class TDuplicata {
 public:
  String Venc, Doc, Valor;
};

// A list that owns its items, read by index; EListError for an index out of range.
template <class T>
class TDanfeItemList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  T* Get(int index) const {
    if (index < 0 || index >= Count())
      throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
    return items_[static_cast<std::size_t>(index)].get();
  }
  // Takes ownership; returns the item.
  T* Add(std::unique_ptr<T> item) {
    items_.push_back(std::move(item));
    return items_.back().get();
  }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

class TProdutoList : public TDanfeItemList<TProduto> {
 public:
  TProduto* GetProdutos(int index) const { return Get(index); }
};
class TDuplicataList : public TDanfeItemList<TDuplicata> {
 public:
  TDuplicata* GetDuplicatas(int index) const { return Get(index); }
};
class TDANFE;
class TDANFEList : public TDanfeItemList<TDANFE> {
 public:
  TDANFE* GetDANFEs(int index) const { return Get(index); }
};

// One printout. Texts are empty until read; a group or element missing from the XML leaves
// its members empty.
class TDANFE {
 public:
  TDANFE();
  ~TDANFE();
  TDANFE(const TDANFE&) = delete;
  TDANFE& operator=(const TDANFE&) = delete;

  // The logo's graphic, owned by the record; nullptr when there is none.
  const TGraphic* Logo() const;
  // Puts a copy of the graphic into the record's logo (nullptr empties it).
  void CopiaLogo(const TGraphic* ALogoOrigem);

  String NrDoc, NrSerie, EmitRazao, EmitEnd, EmitCidUF, EmitFoneFax, ES, NatOp, Chave, ChaveFmt, EmitIE, EmitIEST,
      EmitCNPJ, DestRazao, DestCNPJ, DestEnd, DestBairro, DestCEP, DestCid, DestFone, DestUF, DestIE, Emissao,
      DataSaida, HoraSaida, BaseICMS, ValorICMS, BaseICMSST, ValorICMSST, TotalProdutos, ValorFrete, ValorSeguro,
      Desconto, OutrasDesp, ValorIPI, TotalNF, TraRazao, CIF, TraANTT, VeicPlaca, VeicUF, TraCNPJ, TraCPF, TraEnd,
      TraCid, TraUF, TraIE, VolQtd, VolEsp, VolMarca, VolNum, PesoBruto, PesoLiq;
  TDuplicataList& Duplicatas() { return duplicatas_; }
  const TDuplicataList& Duplicatas() const { return duplicatas_; }
  TProdutoList& Produtos() { return produtos_; }
  const TProdutoList& Produtos() const { return produtos_; }
  String InscMun, TotalServ, BaseISS, TotalISS, Dados;
  TOrientacao Orientacao = orRetrato;
  TContingencia Contingencia = ctNormal;
  TAmbiente Ambiente = abProducao;
  String Protocolo, VerProc, TotalTrib;

 private:
  TDuplicataList duplicatas_;
  TProdutoList produtos_;
  std::unique_ptr<TPicture> logo_;
};

// ---- path lookups
// The element at a dotted path below node, each step the first direct child element of that
// name; nullptr when a step is missing (or node is nullptr).
const TFiscalXmlNode* BuscaNo(const TFiscalXmlNode* node, StringView caminho);
// The text of the element at the path (its single text, see TFiscalXmlNode::Text) or, with an
// attribute name, that attribute's value; "" when the element or attribute is missing.
String LeValor(const TFiscalXmlNode* node, StringView caminho, StringView atributo = StringView());

// ---- conversions (text to text)
// A leading "NFe" removed, then a blank before positions 5, 10, 15 ... of the growing text
// while the position is within it: 44 digits become 11 groups of four.
String FormataChave(StringView texto);
// 14 characters AA.BBB.CCC/DDDD-EE, 11 characters AAA.BBB.CCC-DD; any other length unchanged.
String FormataCNPJ(StringView texto);
// 11 characters AAA.BBB.CCC-DD; any other length unchanged.
String FormataCPF(StringView texto);
// "yyyy-mm-dd" (pieces at the first and second "-") as "dd/mm/yyyy"; a text without "-"
// unchanged. EConvertError for a piece that is not an integer or an invalid date.
String FormataData(StringView texto);
// A text with a "." and no ",": the "." becomes "," and "." goes before every third digit
// leftwards from it, never first: 1234567.89 gives 1.234.567,89. Anything else unchanged.
String FormataNumero(StringView texto);
// Trimmed; empty or holding ",": unchanged; with "." padded with "0" to four decimals (a longer
// fraction kept); without a point ".0000" appended.
String CompletaDecimais(StringView texto);
// Part / whole x 100 (both in the comma format, "." dropped, 0 when not a number), two
// decimals, "." thousands and "," decimal separators and "%"; "0,00%" when either is 0.
String FormataPercentual(StringView parte, StringView todo);
// Every "&lt;BR&gt;" (any case) and ";;" made a line break (CR LF).
String TrocaQuebras(StringView texto);

// A new record read from the NF-e XML text; the caller owns it. Raises EDOMParseError for a
// text that is not well-formed (or passes the reader's caps), Exception naming the path of a
// missing required element (NFe, infNFe.ide, infNFe.emit, infNFe.dest, a product's prod),
// EConvertError for a date that is not one, EXMLDocError for an element read as text that holds
// elements.
std::unique_ptr<TDANFE> RecriaDanfeXml(StringView xml);
