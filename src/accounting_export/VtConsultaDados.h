#pragma once
// The reader base of the export's origins and the first-value lookup of the account mapping.
//
// A reader owns its origin's filter, runs the filter's selects on auto-queries of the current
// connection and turns each row into a provision appended to a list its caller owns. Database
// errors pass to the caller; provisions already appended stay in the list.
#include <functional>
#include <vector>

#include "accounting_export/VtConsultasPreparadas.h"
#include "platform/Object.h"
#include "platform/Types.h"

class TFiltroProvisoes;
class TLANHistBaixas;
class TNqQuery;
class TProvisao;
class TProvisaoBaixasCRE;

class TConsultaDados : public TObject {
 public:
  DARUZ_CLASS_NAME(TConsultaDados)

 protected:
  // Opens SQL (Parametros bound) on the current connection through PercorreConsulta and calls
  // Registro with the query on each row, first to last. Columns read by name; a null column
  // reads as "", 0 or a zero date.
  static void PercorreRegistros(const String& SQL, const std::function<void(TNqQuery& Registro)>& Registro);
  static void PercorreRegistros(const String& SQL, const TParametrosConsulta& Parametros,
                                const std::function<void(TNqQuery& Registro)>& Registro);
  // The current row's column as text or number; null reads as "" or 0.
  static String Texto(TNqQuery& Registro, const String& Campo);
  static double Numero(TNqQuery& Registro, const String& Campo);
  // The base fields of a receivable or payable row: EST_Codigo, Codigo, DtEmissao, Valor,
  // Documento, ExpLanUnico, OBS and HIS_Codigo.
  static void LeCamposProvisao(TNqQuery& Registro, TProvisao& Provisao);
  // The first row of a settlement's financial postings (SQL with Parametros) into LANHist: the
  // posting through PopulaDados, then the parent code, instalment and settlement columns named.
  // With no row every field reads empty or 0. CampoData, when given, goes to DataVenc.
  static void LeLANHist(const String& SQL, const TParametrosConsulta& Parametros, TLANHistBaixas& LANHist,
                        const String& CampoPai, const String& CampoVencimento, const String& CampoSequencial,
                        const String& CampoData = {});

  // ---- receivable settlements: Baixa "BVD", "BVC" or "BVH", its instalments Venc "VDR", "VCR"
  // or "VHR"

  // The columns their selects share: the receivable (<Venc>_CRE_Codigo), instalment, date,
  // number, value, title, customer, cost centre ("CRS_PADRAO" when blank), document, history
  // code, class, the receivable's value, its eight taxes, observation and single-posting mark;
  // ValorLancamento = Valor.
  static void LeCamposBaixaCRE(TNqQuery& Registro, TProvisaoBaixasCRE& Provisao, const String& Venc);
  // Discount and interest of the settlement, those a renegotiation carried in, and the
  // renegotiated mark (non-zero is true): money and cheque settlements.
  static void LeEncargosBaixaCRE(TNqQuery& Registro, TProvisaoBaixasCRE& Provisao);
  // ---- card and cheque settlements
  // Whether a customer advance (rows of table Adiantamentos) paid the settlement.
  static void VerificaAdiantamentoBaixaData(TProvisaoBaixasCRE& Provisao, const String& Adiantamentos,
                                            const String& Baixa, const String& Venc);
  // The settlement's accounts (PopulaContasContabeisBaixasCRE), then its financial posting,
  // found through ORL, into LANHist.
  static void MapeiaBaixaData(const TFiltroProvisoes& Filtro, TProvisaoBaixasCRE& Provisao, const String& Baixa,
                              const String& Venc);
};

// Reads CamposResultado of the first row of Tabela whose CamposChave equal ValoresChave, as
// "SELECT r1, r2\rFROM Tabela\rWHERE (k1 = 'v1') AND (k2 = 'v2')" on a fresh auto-query.
// Resultado is the first value that is not blank, else the last column's (blank); with no row
// every column reads "". Values go in through the quoting formatter. Table and column names
// must be identifiers, the key lists equally long and not empty, the result list not empty; otherwise
// Exception, before any query. Database errors pass.
void BuscaPrimeiroValor(const String& Tabela, const std::vector<String>& CamposChave, String& Resultado,
                        const std::vector<String>& CamposResultado, const std::vector<String>& ValoresChave);
