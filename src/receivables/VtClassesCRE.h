#pragma once
// A receivable held in memory as plain objects: instalments, service lines with their
// commissions and ISS calculator, product items with their commissions, and revenue
// apportionments. The renegotiation loads an existing receivable into them, changes them and
// writes a new receivable from them.
//
// Every object carries an error log. The writers (Persiste + table code) validate the object,
// insert its row through the row-insert helpers (VtInclusoes.h) on the current connection, and
// return the log ("" when all went well); database errors pass to the caller.
//
// Ownership: the arrays own their objects; a service or item owns its commissions, a service
// its ISS calculator. Objects are used by one thread at a time.
#include <memory>
#include <vector>

#include "facade/VtDadosNFSe.h"
#include "platform/Object.h"
#include "platform/StringList.h"
#include "platform/Types.h"

class TClassePadrao : public TObject {
 public:
  DARUZ_CLASS_NAME(TClassePadrao)
  // The log's lines, each followed by CR LF ("" for an empty log).
  String LogErro() const;
  // Adds Texto as a new line; a blank text (empty after trimming) changes nothing.
  void SetLogErro(const String& Texto);

 private:
  TStringList fLogErro;
};

class TComissionadosSCR : public TClassePadrao {
 public:
  DARUZ_CLASS_NAME(TComissionadosSCR)
  String EMP_Codigo, CRE_Codigo, SER_Codigo;
  int SCR_Sequencial = 0;
  String VRP_Codigo;
  int Sequencial = 0;
  double Percentual = 0;

  // Percentual 0: the seller's message, nothing written. Otherwise IncluirCSR.
  String PersisteCSR();
};

class TComissionadosICR : public TClassePadrao {
 public:
  DARUZ_CLASS_NAME(TComissionadosICR)
  String EMP_Codigo, CRE_Codigo, PRO_Codigo;
  int ICR_Sequencial = 0;
  String VRP_Codigo;
  int Sequencial = 0;
  double Percentual = 0;

  // As PersisteCSR, through IncluirCIR.
  String PersisteCIR();
};

using TArrayComissionadosSCR = std::vector<std::unique_ptr<TComissionadosSCR>>;
using TArrayComissionadosICR = std::vector<std::unique_ptr<TComissionadosICR>>;

// The ISS of one service line from the company settings "INFOISSSERVICOCRE" (the rate entered
// on the line instead of the registries' rate) and "DeducaoISSServico" (the line's own
// deduction instead of its share of the receivable's). Amounts in currency, rates in percent;
// nothing is rounded.
class TISSServico : public TObject {
 public:
  DARUZ_CLASS_NAME(TISSServico)
  bool Reprocessar = false;
  String EST_CODIGO, CLI_CODIGO;
  int CLI_ISS = 0;
  String SCR_SER_CODIGO, SER_NOME;
  int SCR_SER_ISS = 0;
  String SCR_MDS_CODIGO;
  int SCR_MDS_ISS = 0;
  double SCR_VALOR = 0, SCR_ALIQUOTAISS = 0, SCR_DeducaoISS = 0, CRE_DeducaoBaseISS = 0;
  TDateTime CRE_DTEMISSAO = 0;
  double CRE_TotalServicos = 0, CRE_ValorTotalISS = 0;

  // Results of the last calculation (0 before the first).
  double BaseCalculoISSServico() const { return fBase; }
  double DeducaoISSServico() const { return fDeducao; }
  double AliquotaIssServico() const { return fAliquota; }
  // Runs the calculation and answers its value. Without Reprocessar: rate 0 when the
  // receivable has no ISS, else the line's rate when not 0, else the rate by setting. With
  // Reprocessar: the rate by setting, and deduction and value change only for a positive base
  // above the receivable's base deduction with customer, service and modality all subject to
  // ISS. Reads the session's company settings and, for the registries' rate, BuscaAliquotaISS
  // (database errors pass to the caller).
  double ValorISSServico();

 private:
  double fBase = 0, fDeducao = 0, fAliquota = 0, fValor = 0;
};

class TServicosCRE : public TClassePadrao {
 public:
  DARUZ_CLASS_NAME(TServicosCRE)
  TServicosCRE();

  String EMP_Codigo, CRE_Codigo;
  int Sequencial = 0;
  String SER_Codigo, SER_Nome;
  int SER_ISS = 0, SER_IRRF = 0, SER_PIS = 0, SER_INSS = 0;
  double SER_ALIQINSS = 0, SER_ALIQIRRF = 0;
  String MDS_Codigo;
  TDadosModalidade DadosModalidade;
  double Valor = 0, QtdServicos = 0;
  String Observacao;
  double ValorBruto = 0, DescontoIncondicional = 0;
  String NomeApresentar;
  double ALIQISS = 0, ALIQINSS = 0;
  int ICMS = 0;
  double ALIQICMS = 0;
  int DEDUCAOICMS = 0;
  double ValorTotal = 0;
  std::unique_ptr<TISSServico> ISSServico;
  TArrayComissionadosSCR Comissionados;

  // MDS_Codigo empty: the modality message, nothing written. Otherwise IncluirSCR (ISS flag on
  // exactly when ALIQISS is not 0). Then each commission: an invalid one adds its message; a
  // valid one is written only when the line itself was.
  String PersisteSCR();
};

class TItensCRE : public TClassePadrao {
 public:
  DARUZ_CLASS_NAME(TItensCRE)
  String EMP_Codigo, CRE_Codigo;
  int Sequencial = 0;
  String PRO_Codigo, PRO_Nome;
  double Quantidade = 0, Valor = 0;
  String CFOP_Codigo, STA_Codigo, STB_Codigo, STBSN_Codigo;
  double AliquotaICMS = 0, AliquotaIPI = 0;
  String Unidade, CompDescricao;
  double AliqICMSSubst = 0, BaseICMSSubst = 0, ValorICMSSubst = 0, Desconto = 0, Frete = 0;
  String TVI_Codigo, CRD_Codigo;
  int PRO_CSL = 0, PRO_ICMS = 0, PRO_IRRF = 0, PRO_PIS = 0, PRO_COFINS = 0, PRO_DeducaoICMS = 0;
  String PRO_STI_Codigo, PRO_STF_Codigo, PRO_STS_Codigo;
  double Comprimento = 0, Altura = 0, Largura = 0, Peso = 0, PesoLiquido = 0, ValorTotal = 0;
  TArrayComissionadosICR Comissionados;

  // CFOP_Codigo empty: the product message, nothing written. Otherwise IncluirICR (rates and
  // tax amounts 0). Commissions as in TServicosCRE::PersisteSCR.
  String PersisteICR();
};

// One instalment; TipoVencimento "D" plain (VDR), "H" cheque (VHR), "C" card (VCR).
class TVencimentosCRE : public TClassePadrao {
 public:
  DARUZ_CLASS_NAME(TVencimentosCRE)
  String EMP_Codigo, CRE_Codigo;
  int SequencialVencimento = 0;
  String TipoVencimento;
  double Valor = 0, JurosRenegociacao = 0, MultaRenegociacao = 0, DescontoRenegociacao = 0, DescontoPrevisto = 0;
  TDateTime DataVencimento = 0;
  String COB_Codigo, COB_Nome, TDC_Codigo, TDC_Nome, NrBoleto, Titulo;
  double ValorOriginal = 0;
  String TPP_Codigo, TPP_Nome;
  int PPP_Prazo = 0;

  // Valor 0: the instalment message, nothing written. Otherwise IncluirVDR.
  String PersisteVDR();
};

class TRateiosReceitasCRE : public TClassePadrao {
 public:
  DARUZ_CLASS_NAME(TRateiosReceitasCRE)
  String CRE_Codigo, EST_Codigo, EST_Nome, CRS_Codigo, CRS_Nome, CRD_Codigo, CRD_Nome;
  double Valor = 0;
  String Obs;
};

using TArrayVencimentosCRE = std::vector<std::unique_ptr<TVencimentosCRE>>;
using TArrayServicosCRE = std::vector<std::unique_ptr<TServicosCRE>>;
using TArrayItensCRE = std::vector<std::unique_ptr<TItensCRE>>;
using TArrayRateiosReceitasCRE = std::vector<std::unique_ptr<TRateiosReceitasCRE>>;
