#pragma once
// The purchase quotations of a company as the tree of VtDadosColeta.h: each quotation (CLT)
// with its establishment and stock-centre names and its requisition codes, each item (ICL)
// with the product's data and its stock balance today, each supplier quote (FIC) with its
// totals. Queries run on the current connection (DefaultServerConnection) of the calling
// thread; database errors propagate (the objects built so far are freed with their last
// reference).
#include "facade/IntfFinanceiro.h"
#include "platform/Variant.h"

class TNqQuery;

// The quotations of Emp_Codigo ordered by code and establishment; an empty array when none.
// Optional filters (each only when given): the date range (only when both dates are above 0),
// the establishment, the stock centre, a requisition the quotation serves (Rit_Codigo), a
// product among its items and a supplier asked.
TArrayDadosColeta CarregaColetas(const String& Emp_Codigo, const String& Est_Codigo, TDateTime DataInicial,
                                 TDateTime DataFinal, const String& Ces_Codigo, const String& Rit_Codigo,
                                 const String& Pro_Codigo, const String& Frn_Codigo);
// Loads the quotation's items (with their balances and supplier quotes) into it.
void CarregaItensColeta(IDadosColeta& Coleta);
// Loads the item's supplier quotes into it; Valortotal = (VALOR - DESCONTO) * QUANTIDADE +
// ACRESCIMO and DescontoTotal = DESCONTO * QUANTIDADE.
void CarregaFornecedoresColeta(IDadosColetaItem& Item);
// The item's product balance in the quotation's stock centre at the server's date, all lots,
// from the stock object the stock subsystem registers (TFacadeServices::Almoxarifado). Without
// one it raises EExpected "Operação não disponível nesta versão da biblioteca: GetSaldoEstoque.".
double SaldoEstoqueItemColeta(IDadosColeta& Coleta, IDadosColetaItem& Item);
// The quotation's requisition codes joined by ";" in the order read, each code once (whole
// codes are compared: "12" after "123" is kept).
String BuscaRequisicoesColeta(const String& EMP_CODIGO, const String& CLT_CODIGO);
// Sets the query's parameter Nome by the value's kind: integers as integer, floats and
// currency as float, a date as date-time, anything else as its text. Nothing when the query
// has no such parameter.
void DefineParametro(TNqQuery& Query, const String& Nome, const Variant& Valor);
