#pragma once
// History templates: a company setting such as "HPPROVISAOCRE" holds a text with placeholders
// ("Vr. venda a prazo ref. NF.: @Documento@") that THistoricoPadrao fills with the values of
// one provision; THistoricoProvisao also cuts the result into 40-character complements.
#include "platform/Object.h"
#include "platform/Types.h"

class TLancamento;
class TListaCompHist;

class THistoricoPadrao : public TObject {
 public:
  DARUZ_CLASS_NAME(THistoricoPadrao)
  // Every field empty.
  void Clear();

  // With the company setting "EXPORTAROBS" on: Observacao without CR and LF, nothing else.
  // Otherwise TipoHistorico (Observacao without CR and LF when the template is empty) with the
  // placeholders replaced in table order, every occurrence, any letter case; a value holding a
  // placeholder later in the table is expanded by that later replacement.
  String GetHistorico() const;

  String TipoHistorico;  // the template
  String Estabelecimento, Fornecedor, Cliente, ContaFinanceira, CentroResultado, Despesa, Receita,
      Observacao, Historico, Documento, Titulo, TipoDocumento, RecDespLAN, NomeRecDespLAN;
};

class THistoricoProvisao : public THistoricoPadrao {
 public:
  DARUZ_CLASS_NAME(THistoricoProvisao)
  // GetHistorico with each CR, or CR LF, turned into one blank (a lone LF stays), cut into the
  // list.
  void PreparaHistorico(TListaCompHist& ListaCompHist) const;
  // Appends a complement ("1", "0041") for each 40 characters of the text from its start, the
  // last one shorter; an empty text appends nothing.
  static void PreparaHistoricoString(const String& sHistorico, TListaCompHist& ListaCompHist);
  // The same pieces: the first into the posting's CompHist, the others into its
  // ListaCompHistLan.
  static void PreparaHistoricoLancamentoString(const String& sHistorico, TLancamento& aLancamento);
};
