#pragma once
// Registry lookups of the business code: names and units of services and products, bank codes
// and numbers, a supplier's bank data and the customer services due for readjustment. Each
// runs on the current connection (DefaultServerConnection) with the values bound as
// parameters; a database error reaches the caller, a missing row gives an empty text.
#include "facade/VtConst.h"
#include "platform/Types.h"

class TNqDataSet;
class TNqQuery;

// The company setting "EXPORTAROBS".
bool ExportarObservacao();

// SER.Nome, PRO.Nome and PRO.Unidade of the company's service or product.
String NomeServico(const String& Empresa, const String& Servico);
String NomeProduto(const String& Empresa, const String& Produto);
String UnidadeProduto(const String& Empresa, const String& Produto);
// BAN.CODIGO of the company's bank with that number, and BAN.NUMERO of the bank with that code.
String CodigoBancoPorNumero(const String& Empresa, const String& Numero);
String NumeroBancoPorCodigo(const String& Empresa, const String& Codigo);
// Copies EMP_Codigo, Codigo, BAN_Codigo, Agencia, DVag, CC and DvConta of the supplier's FRN
// row into the record; without a row the record stays as it was.
void CarregaDadosBancariosFRN(const String& Empresa, const String& Fornecedor, TRegDadosFRN& Dados);

// The statement of NaturezaDaClasse's query, which a module declares once and keeps.
inline constexpr const Char* SqlNaturezaDaClasse =
    u"select Natureza\r\nfrom CRD\r\nwhere EMP_Codigo = :EMP_Codigo and Codigo = :Codigo";
// CRD.Natureza of the company's revenue or expense class, read through Consulta (a query of
// SqlNaturezaDaClasse, left closed); "" when there is none, also for a code the database refuses
// to look up (EExpected). Any other failure of the read (a dropped connection, say) is raised: it
// is no answer, and the caller would tell the host that the class has no nature.
String NaturezaDaClasse(TNqQuery& Consulta, const String& Empresa, const String& Codigo);

// Closes and reopens Destino, then appends one row per distinct customer service (SCL) of the
// company whose readjustment index row (AQI) was last readjusted between the period of
// MesmoDiaMesAnterior(DataInicial) and the period of DataFinal (both "YYYYMM", inclusive).
// Destino needs the fields CLI_Codigo, IND_Nome, IND_Codigo, SER_Codigo, SER_NOME,
// AnoMesReajusteAnterior (texts), Percentual (float) and Sequencial (integer).
void CarregaServicosReajuste(const String& Empresa, TNqDataSet* Destino, TDateTime DataInicial, TDateTime DataFinal);
