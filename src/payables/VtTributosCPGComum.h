#pragma once
// Helpers shared by the files of the withheld-tax unit (not for other units).
#include "platform/Types.h"

class TNqServerConnection;

struct TDestinoTributo;

namespace tributos_cpg {

// The settings suffix of a tax letter ("IRRF", "ISS", ...; "" for an unknown letter).
String SufixoTributo(const String& Tributo);

// The settings that place one summed amount of a tax: its CRD_, CRS_ and EST_ settings (ISS has
// no EST_) and RETEMESTCPG.
struct TRegraDestino {
  String CRD, CRS, EST;
  bool RetemEstCPG = false;
};
TRegraDestino RegraDestino(const String& Tributo);
// The settings when filled, else the row's class, centre and establishment; with RETEMESTCPG the
// origin payable's establishment (EST_CPG).
TDestinoTributo AplicaRegraDestino(const TRegraDestino& Regra, const String& CRD_CODIGO, const String& CRS_CODIGO,
                                   const String& EST_CODIGO, const String& EST_CPG);

// The establishment of the company's payable ("" when it does not exist).
String EstabelecimentoContaPagar(const String& Empresa, const String& Codigo);
// Removes the payable's exported postings from the accounting service, handed Conexao (the saving
// module's); a failure is appended to
// Falhas ("Não foi possível excluir o Contas a Pagar "<code>" da contabilidade através do
// WebService." + its message + the separator line) instead of being raised.
void RemoveDaContabilidade(TNqServerConnection& Conexao, const String& Empresa, const String& Codigo, const String& EST,
                           String& Falhas);

// The source queries of the tax runs: kind P rows (payables classified directly) and kind D rows
// (apportionment lines of the payables with neither class nor centre), ordered by the issue
// date. Parameters EMP_Codigo, DtInicial, DtFinal, TipoNone, TipoFrota (TipoComissao for IRRF)
// and, with PorCodigo, CPG_Codigo.
String SQLFonteIRRFPorEmissao(bool PorCodigo);
String SQLFonteIRRFPorVencimento(bool PorCodigo);
String SQLFonteISS(bool PorCodigo);
String SQLFonteINSS(bool PorCodigo);
String SQLFontePIS(bool PorBaixa, bool PorCodigo);
String SQLFonteICMS(bool PorCodigo);

}  // namespace tributos_cpg
