#pragma once
// TGeradorPadrao: the building steps shared by the posting generator and the settlement
// sub-generators: a posting's header from its provision, a leg, the provision's history copied
// into the posting, and the history of a receivable settlement; and the copy of the master
// filter into an origin's filter.
#include "facade/VtConst.h"
#include "platform/Object.h"
#include "platform/Types.h"

class TFiltroProvisoes;
class TLancamento;
class TListaCompLan;
class TProvisao;
class TProvisaoBaixasCRE;

class TGeradorPadrao : public TObject {
 public:
  DARUZ_CLASS_NAME(TGeradorPadrao)

  // Record "1"/"0040", the provision's posting date, its sequence right-aligned in 10 (empty
  // when 0 or less), empty file and batch numbers, total Valor, history code, and the link keys
  // Codigo and Sequencial_QP. The origin stays as it is.
  static void PreparaCabecalho(TLancamento& aLancamento, const TProvisao& aProvisao);
  // Appends a leg: movement "D" or "C", the codes as passed, the leg number right-aligned in 10
  // and the value with 2 decimals and ","; a history text longer than 40 characters also goes,
  // from its 41st character, into the leg's complements (CompHist keeps it whole).
  static void AdicionaPartida(TListaCompLan& Lista, const String& Movimento, const String& Conta,
                              const String& Estabelecimento, const String& CentroResultado,
                              const String& CodHistorico, const String& Historico, int Sequencia, double Valor);
  // With a prepared history: its first complement is the posting's CompHist, copies of the others
  // follow in the posting's complements.
  static void CopiaHistorico(TLancamento& aLancamento, const TProvisao& aProvisao);
  // The template (a company setting's text) filled with the settlement's customer, document,
  // title, document type and observation; "" for an empty template.
  static String MontaHistoricoBaixa(const TProvisaoBaixasCRE& aProvisao, const String& Modelo);
  // The tax legs of a receivable settlement, numbered from 3: debits of the PIS, COFINS and CSL
  // shares with "EXPPISCOFINSCSLLCOMP" on or in provision mode, of the IRRF share with
  // "EXPIMPCAIXACOMP" on or in provision mode; a zero share adds no leg and takes no number.
  // Accounts are the settings' texts as they stand; cost centre the provision's, establishment
  // that of its financial posting.
  static void AdicionaImpostosBaixa(TLancamento& aLancamento, const TProvisaoBaixasCRE& aProvisao);
  // The header of a receivable settlement's posting: PreparaCabecalho, origin Origem, total the
  // provision's ValorLancamento, the history of the template in setting Modelo (customer,
  // document, title, TipoDocumento, observation) into the provision's Historico and copied, and
  // the link keys: Codigo, Codigo_Pai the receivable, Sequencial_QP, Sequencial_Venc.
  static void PreparaLancamentoBaixa(TLancamento& aLancamento, TProvisaoBaixasCRE& aProvisao,
                                     TOrigemLancamentoWeb Origem, StringView Modelo, const String& TipoDocumento);
  // A charge leg of a receivable settlement, number 2: the account of the class in setting Classe
  // (tccCRD under EST_Codigo), establishment EST_Contabil, the provision's cost centre, no history
  // code, the text of the template in setting Modelo (MontaHistoricoBaixa).
  static void AdicionaEncargoBaixa(TLancamento& aLancamento, const TProvisaoBaixasCRE& aProvisao,
                                   const String& Movimento, StringView Classe, StringView Modelo,
                                   const String& EST_Codigo, const String& EST_Contabil, double Valor);
  // Copies the selection of the master filter into an origin's filter: company, selectors,
  // period, options and the record keys. EhDevolucao, EhCliente and the held-only fields stay.
  static void CopiaFiltro(const TFiltroProvisoes& Origem, TFiltroProvisoes& Destino);
};
