#pragma once
// TGeradorDeLancamentos: turns the records of the origins flagged in LancamentosAGerar into
// accounting postings with their debit and credit legs, kept in one list in a fixed order of
// origins: LAN, TCF, CPG, AFR, DAF, CRE, ACL, DAC, BVP, BVD, BVH, BVC, then ECH and SITDIC.
//
// The origin steps form a registry in that order. The constructor registers the steps of
// receivables, payables, financial postings, transfers, the four advance kinds and payable
// settlements, and a step per sub-generator (TGeradorBVD, TGeradorBVH, TGeradorBVC, TGeradorECH,
// TGeradorSITDIC), whose units build on TGeradorPadrao and never on this one. An origin without a registered step adds nothing.
//
// One generator serves one generation on the calling thread, on its current connection. A
// generation runs its selects on the statements its connection keeps prepared, so the next
// generation on that connection compiles none of them again, and keeps its account look-ups in
// memory while it runs (see VtConsultasPreparadas.h).
#include <array>
#include <memory>

#include "accounting_export/VtClassesExpXW.h"
#include "accounting_export/VtConsultaDadosAdiantDevol.h"
#include "accounting_export/VtConsultaDadosBVP.h"
#include "accounting_export/VtConsultaDadosCPG.h"
#include "accounting_export/VtConsultaDadosCRE.h"
#include "accounting_export/VtConsultaDadosLAN.h"
#include "accounting_export/VtFiltroProvisoes.h"
#include "accounting_export/VtGeradorPadrao.h"
#include "accounting_export/VtProvisoesExpXW.h"

// One origin of a generation: copies the master filter into its reader's filter (CopiaFiltro)
// and appends its postings to the list, in the order of its records.
class TEtapaOrigem {
 public:
  virtual ~TEtapaOrigem() = default;
  virtual void Gera(const TFiltroProvisoes& Filtro, TListaLancamentos& Lancamentos) = 0;
};

class TGeradorDeLancamentos : public TGeradorPadrao {
 public:
  DARUZ_CLASS_NAME(TGeradorDeLancamentos)
  // The slots of the registry, in generation order.
  enum TEtapa { etLAN, etTCF, etCPG, etAFR, etDAF, etCRE, etACL, etDAC, etBVP, etBVD, etBVH, etBVC, etECH, etSITDIC };
  static constexpr int kEtapas = etSITDIC + 1;

  // Flags cleared, lists empty, master filter zeroed; the steps of this unit registered.
  explicit TGeradorDeLancamentos(TTipoEnvioContabil aTipoEnvioContabil);
  ~TGeradorDeLancamentos() override;

  // Puts Etapa (owned from now on; nullptr empties the slot) in the slot of its origin.
  void RegistraEtapa(TEtapa Origem, std::unique_ptr<TEtapaOrigem> Etapa);

  // Empties this thread's error collector, runs the step of each flagged origin in registry
  // order (ECH and SITDIC when LancamentosAGerar says so), clears the flags, and raises
  // EExpected with the collector's lines when any configuration error was gathered (the
  // postings stay in the list). Errors of readers and the database pass at once, as does the
  // tax-kind error of GeraLancamentoImpostoCRE.
  void GeraLancamentos();

  TListaLancamentos& Lancamentos() { return FLancamentos; }
  TFiltroProvisoes& Filtro() { return FFiltro; }
  TLancamentosAGerar& LancamentosAGerar() { return FLancamentosAGerar; }
  TTipoEnvioContabil TipoEnvioContabil() const { return FTipoEnvioContabil; }

  // The origins' provision lists as the last generation read them.
  TListaProvisoesCRE& ListaProvisoesCRE() { return FListaProvisoesCRE; }
  TListaProvisoesCPG& ListaProvisoesCPG() { return FListaProvisoesCPG; }
  TListaProvisoesBVP& ListaProvisoesBVP() { return FListaProvisoesBVP; }

  // The posting of a receivable's IPI ("IPI") or ICMS substitution ("ICMS Substituição"),
  // appended to the list; any other kind raises EExpected.
  void GeraLancamentoImpostoCRE(const TProvisaoCRE& aProvisao, const String& TipoImposto, const String& Est,
                                const String& CRS);

 private:
  void GeraCRE();
  void GeraCPG();
  void GeraLAN();
  void GeraTCF();
  void GeraAdiantDevol(bool Cliente, bool Devolucao, TListaProvisoesAdiantDevol& Lista);
  void GeraBVP();

  void LancamentoCRE(TProvisaoCRE& p);
  void LancamentoCPG(TProvisaoCPG& p);
  void LancamentoLAN(TProvisaoLAN& p);
  void LancamentoTCF(TProvisaoTCF& p);
  void LancamentoAdiantDevol(TProvisaoAdiantDevol& p, bool Cliente, bool Devolucao);
  void LancamentoBVP(TProvisaoBVP& p);

  TListaProvisoesCRE FListaProvisoesCRE;
  TListaProvisoesCPG FListaProvisoesCPG;
  TListaProvisoesLAN FListaProvisoesLAN;
  TListaProvisoesTCF FListaProvisoesTCF;
  TListaProvisoesAdiantDevol FListaProvisoesAFR, FListaProvisoesDAF, FListaProvisoesACL, FListaProvisoesDAC;
  TListaProvisoesBVP FListaProvisoesBVP;
  TConsultaDadosCRE FConsultaDadosCRE;
  TConsultaDadosCPG FConsultaDadosCPG;
  TConsultaDadosLAN FConsultaDadosLAN;
  TConsultaDadosTCF FConsultaDadosTCF;
  TConsultaDadosAdiantDevol FConsultaDadosAdiantDevol;
  TConsultaDadosBVP FConsultaDadosBVP;
  std::array<std::unique_ptr<TEtapaOrigem>, kEtapas> FEtapas;
  TListaLancamentos FLancamentos;
  TFiltroProvisoes FFiltro;
  TLancamentosAGerar FLancamentosAGerar;
  TTipoEnvioContabil FTipoEnvioContabil;
};
