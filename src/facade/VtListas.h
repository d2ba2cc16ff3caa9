#pragma once
// The facade's lists: "|"-joined rows of the companies and of a company's registries, JSON
// arrays (compact UTF-8 carried one byte per character) of the CFOP codes, the tax-situation
// tables, the customers (with their contacts and contracted services) and the suppliers, and
// the ";"-separated text of the open receivable instalments.
//
// The company list and the row lists run on the current connection (DefaultServerConnection);
// the JSON lists and the open instalments on the facade's connection, given as Conexao.
// Database errors propagate; the queries are freed in every case.
#include <vector>

#include "facade/IntfFinanceiro.h"

class TNqServerConnection;

// Every company as "CODIGO|NOME", whatever company is selected.
IListaEmpresas ListaEmpresas();
// The rows of Tabela for the company: the Campos joined by "|" (see IAutoLista::GetListagem).
TLista ListaTabela(const String& EMP_Codigo, const String& Tabela, const std::vector<String>& Campos);

// "[...]" of one object per row of the table (CFOP, STA, STB, STBSN), not filtered by company.
String ListaCFOP(TNqServerConnection* Conexao);
String ListaSituacaoTributaria(TNqServerConnection* Conexao, const String& Tabela);
// The company's suppliers.
String ListaFornecedores(TNqServerConnection* Conexao, const String& Empresa);
// The company's customers: only those with a contracted service not cancelled unless
// ConsiderarCancelados; only CPFCNPJ's when it is given; with the arrays "Contatos" and
// "Servicos" when DetalhaContatosEServicos.
String ListaClientes(TNqServerConnection* Conexao, const String& Empresa, bool ConsiderarCancelados,
                     const String& CPFCNPJ, bool DetalhaContatosEServicos);

// The company's open plain, cheque and card instalments (not cancelled, not settled), one line
// each ending in CR LF: [customer code; name; e-mail;] due date; issue date; amount; amount
// received; balance, the amounts with two decimals and thousands grouping. Only instalments due
// before Data when it is not 0; only the customer with CNPJCPF when it is given. With
// EscreveCabecalho a header line comes first.
String VencimentosEmAbertoCRE(TNqServerConnection* Conexao, const String& Empresa, const String& CNPJCPF,
                              TDateTime Data, bool RetornaDadosCliente, bool EscreveCabecalho);
