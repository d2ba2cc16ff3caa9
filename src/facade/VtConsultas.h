#pragma once
// Registry lookups of the business code: names and units of services and products, bank codes
// and numbers, a supplier's bank data and the customer services due for readjustment. Each
// runs on the current connection (DefaultServerConnection) with the values bound as
// parameters; a database error reaches the caller, a missing row gives an empty text.
#include "facade/VtConst.h"
#include "platform/Types.h"

class TNqDataSet;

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

// Closes and reopens Destino, then appends one row per distinct customer service (SCL) of the
// company whose readjustment index row (AQI) was last readjusted between the period of
// MesmoDiaMesAnterior(DataInicial) and the period of DataFinal (both "YYYYMM", inclusive).
// Destino needs the fields CLI_Codigo, IND_Nome, IND_Codigo, SER_Codigo, SER_NOME,
// AnoMesReajusteAnterior (texts), Percentual (float) and Sequencial (integer).
void CarregaServicosReajuste(const String& Empresa, TNqDataSet* Destino, TDateTime DataInicial, TDateTime DataFinal);
