#pragma once
// Rows written without an entity module: a receivable with its instalments, services, items,
// commissions, revenue apportionment and renegotiation links (the renegotiation), payable
// instalments, expenses and tax links (the withheld-tax payables), and the cancellation of a
// receivable's instalment, which may split it.
//
// Each routine runs one INSERT with bound parameters on the current connection
// (DefaultServerConnection), inside whatever transaction the caller holds; none starts or ends
// one. "Rounded" amounts are rounded to two decimals (four for commission percentages) by
// RoundFloat. Routines with an error line put it and a CR in front of a failure's message and
// raise the same exception again (its class unchanged); callers usually pass the message
// through TraduzErroBanco.
#include "framework/data/VtQuery.h"
#include "platform/Types.h"

class TNqDataSet;
class TNqParam;
class TNqQuery;

// Inserts a receivable (CRE), writes its audit row when Observacao (the audit remark) is not
// blank, and its revenue apportionment (IncluirRRR per row of Rateios, unless Rateios holds
// exactly one row with the receivable's own establishment, account and centre, both of those
// filled). Before writing anything: an empty account or centre with no apportionment rows
// (Rateios missing or empty) raises EContasAReceberInconsistente. Error line
// "Erro ao incluir título do Contas a Receber!\r". Rateios needs the fields EST_Codigo,
// CRS_Codigo, CRD_Codigo, Valor and Obs.
void IncluirCRE(const String& Empresa, const String& Codigo, const String& Estabelecimento, const String& Cliente,
                const String& CentroResultado, const String& Receita, const String& Documento,
                const String& TipoGeracao, const String& OBS, TDateTime DataEmissao, double Valor, double ISS,
                double IRRF, double PISCOFINSCSL, double INSS, double DeducaoBaseINSS, double BaseICMSSubst,
                double ValorICMSSubst, double ValorIPI, int ExportaXW, int Faturamento, double PIS, double COFINS,
                double CSL, int Importacao, int Renegociado, TNqDataSet* Rateios, const String& MesAnoComp,
                const String& Historico, double DescontoIncondicional, int RoyaltyOrigem,
                const String& Observacao, double DeducaoBaseISS);

// Inserts a various instalment (VDR). With an index code and a non-zero index quantity also
// IND_Codigo, QTDIndice and the dates of the index values in force on the two reference dates
// (BuscaDataIndice). Error line "Erro ao incluir vencimento!\r".
void IncluirVDR(const String& Empresa, const String& Receber, const String& AgenteCobrador,
                const String& TipoDocumento, TDateTime Vencimento, TDateTime DataIndexador,
                TDateTime DataIndexadorAjuste, double Valor, double ValorOriginal, int Sequencial,
                const String& Titulo, const String& Indice, double QtdIndice, double Desconto, const String& NrBoleto,
                int IdBloquete, int TipoParcela);
// The same with Valor written as both the value and the value at issue.
void IncluirVDR(const String& Empresa, const String& Receber, const String& AgenteCobrador,
                const String& TipoDocumento, TDateTime Vencimento, TDateTime DataIndexador,
                TDateTime DataIndexadorAjuste, double Valor, int Sequencial, const String& Titulo,
                const String& Indice, double QtdIndice, double Desconto, const String& NrBoleto, int IdBloquete,
                int TipoParcela);
// Inserts a cheque instalment (VHR); an empty bank is NULL. Error line "Erro ao incluir vencimento!\r".
void IncluirVHR(const String& Empresa, const String& Receber, const String& Banco, const String& Agencia,
                const String& Conta, const String& Cheque, const String& Titular, TDateTime Vencimento, double Valor,
                int Sequencial);
// Inserts a card instalment (VCR). Error line "Erro ao incluir vencimento!\r".
void IncluirVCR(const String& Empresa, const String& Receber, const String& Administradora, const String& Numero,
                TDateTime Vencimento, double Valor, int Sequencial);

// Inserts a service of a receivable (SCR): gross value = value + discount; the ISS rate only
// with CalculaISS; zero rates, values and counts and an empty price table are NULL.
// Error line "Erro ao incluir serviço do contas a receber!\r".
void IncluirSCR(const String& Empresa, const String& Receber, const String& Servico, const String& Modalidade,
                double Valor, int Sequencial, const String& Observacao, double Quantidade,
                double DescontoIncondicional, bool CalculaISS, double AliquotaISS, const String& TabelaPreco,
                double ValorTabelaPreco, int AcessoSimultaneo, int TamanhoEmpresa, int ModulosHabilitados,
                double AliquotaINSS);
// Inserts a seller's commission on a service (CSR) / on an item (CIR).
void IncluirCSR(const String& Empresa, const String& Receber, const String& Vendedor, double Percentual,
                int SequencialServico, int Sequencial);
void IncluirCIR(const String& Empresa, const String& Receber, const String& Vendedor, int SequencialItem,
                double Percentual, int Sequencial);
// Inserts a product item of a receivable (ICR); empty tax codes are NULL.
// Error line "Erro ao incluir itens do contas a receber!\r".
void IncluirICR(const String& Empresa, const String& Receber, int Sequencial, const String& Produto,
                const String& CFOP, const String& STA, const String& STB, const String& STBSN, const String& Unidade,
                const String& ComplementoDescricao, const String& STI, const String& STF, const String& STS,
                const String& TVI, double Quantidade, double Valor, double AliquotaICMS, double AliquotaIPI,
                double AliquotaICMSSubst, double BaseICMSSubst, double ValorICMSSubst, double ReducaoICMS,
                double Frete, double Desconto);
// Inserts a revenue apportionment row (RRR), then clears the receivable's own CRD_Codigo and
// CRS_Codigo. Error line "Erro ao incluir rateio de receitas do contas a receber!\r".
void IncluirRRR(const String& Empresa, const String& Receber, const String& Estabelecimento,
                const String& CentroResultado, const String& Receita, double Valor, const String& Observacao);
// Inserts a renegotiation link (CRR) for the session's company. The kind letters "C" (card),
// "D" (various) and "H" (cheque) choose the instalment columns; any other raises Exception.
void IncluirCRR(const String& ReceberDestino, const String& ReceberOrigem, int Sequencial, int VencimentoDestino,
                int VencimentoOrigem, const String& TipoDestino, const String& TipoOrigem, double Juros,
                double Desconto, double Multa);
// The same for the given company.
void IncluirCRR(const String& Empresa, const String& ReceberDestino, const String& ReceberOrigem, int Sequencial,
                int VencimentoDestino, int VencimentoOrigem, const String& TipoDestino, const String& TipoOrigem,
                double Juros, double Desconto, double Multa);

// Inserts a payable instalment (VCP), a payable expense (DCP) and a tax-payable link (VIC). The
// link carries the instalment's date and sequence when the origin is "P", or "R" with the
// company setting "IRRFBASEDTEMISSAO" off; otherwise both are NULL.
void IncluirVCP(const String& Empresa, const String& Pagar, const String& NumeroTitulo, TDateTime Data,
                int Sequencial, double Valor);
void IncluirDCP(const String& Empresa, const String& Pagar, const String& Estabelecimento,
                const String& CentroResultado, const String& Receita, const String& ContaContabil,
                const String& Observacao, double Valor);
void IncluirVIC(const String& Empresa, const String& PagarImposto, const String& PagarOrigem, TDateTime Data,
                const String& Origem, double Valor, TDateTime DataVencimento, int SequencialVencimento);

// The links of IncluirVIC, many on one statement prepared once on the current connection of the
// moment it is created, its parameters looked up once; "IRRFBASEDTEMISSAO" is read then. Errors
// pass to the caller.
class TInclusaoVIC {
 public:
  TInclusaoVIC();
  ~TInclusaoVIC();
  TInclusaoVIC(const TInclusaoVIC&) = delete;
  TInclusaoVIC& operator=(const TInclusaoVIC&) = delete;
  void Inclui(const String& Empresa, const String& PagarImposto, const String& PagarOrigem, TDateTime Data,
              const String& Origem, double Valor, TDateTime DataVencimento, int SequencialVencimento);

 private:
  IPtr<IAutoQuery> holder_;
  TNqQuery* query_;
  bool irrfPorEmissao_;
  TNqParam* empresa_;
  TNqParam* origem_;
  TNqParam* imposto_;
  TNqParam* data_;
  TNqParam* valor_;
  TNqParam* origemCPG_;
  TNqParam* dataVencimento_;
  TNqParam* sequencialVencimento_;
};

// Cancels an instalment of the session company's receivable; Tipo "C" card, "D" various, "H"
// cheque (any other raises Exception). With a cancellation date, an instalment with active
// settlements (cheques: also not returned) is split: a new instalment with the next sequence
// takes the open remainder and is the one cancelled, and the old one is closed as paid at the
// settled sum. An instalment already paid raises EExpected. A date of 0 clears the
// cancellation instead. Line breaks of the reason become blanks; an empty reason is NULL.
// Cancelado receives the sequence actually cancelled.
void CancelaVencimentoCRE(const String& Receber, int Sequencial, const String& Tipo, TDateTime DataCancelamento,
                          const String& Motivo, int& Cancelado);
// The same for the given company's receivable.
void CancelaVencimentoCRE(const String& Empresa, const String& Receber, int Sequencial, const String& Tipo,
                          TDateTime DataCancelamento, const String& Motivo, int& Cancelado);
