#pragma once
// Renegotiation of open instalments: a receivable's open balance is loaded into the in-memory
// model (VtClassesCRE.h), changed, and written as a new receivable whose instalments replace
// the old ones, which are cancelled and linked to the new ones (CRR) under one "RENCRE" audit
// row.
//
// Every routine runs its statements on the current connection (DefaultServerConnection) inside
// whatever transaction is open there; only RenegociaCRE opens one of its own. Database errors
// pass to the caller. One thread at a time per connection.
#include "platform/Types.h"
#include "receivables/VtClassesCRE.h"

class TStringList;

// Fills the arrays from the company's receivable: its open instalments (Quitado = 0, not
// cancelled; Sequencial 0 = every one, else only that one) with their open balance as Valor,
// plain, then cheque, then card, each by due date; its services, apportionments and items, each
// carried as its share of the loaded balance or replaced by the standard service and item of
// the settings ("ESPECSERPRORENEG"). Commissions are carried only when RegimeComissao is "P".
// Aviso receives the warning about sellers with several percentages ("" when none). Raises
// EExpected for a missing standard service, modality or product, before anything is written.
void CarregaCRERenegociacao(const String& Empresa, const String& CRE_Codigo, int SequencialVencimento,
                            const String& RegimeComissao, TArrayVencimentosCRE& Vencimentos,
                            TArrayServicosCRE& Servicos, TArrayItensCRE& Itens, TArrayRateiosReceitasCRE& Rateios,
                            String& Aviso);

// Writes the new receivable of the company from the loaded arrays: its record (renegotiated,
// generated "M", the old issue date, the list of renegotiated instalments as OBS), items,
// apportionment (when it differs from the old receivable's own class and centre), services
// with their commissions and one plain instalment per distinct due date and kind. NovoCodigo
// receives the new code (drawn with ProximoCodigoCRE), NovosVencimentos the new instalments;
// Mensagens gains the "more than one instalment" text when several result.
void GravaCRERenegociacao(const String& Empresa, const String& Estabelecimento, const String& Cliente, bool AnoMes,
                          TDateTime DataEmissao, const TArrayVencimentosCRE& Vencimentos,
                          const TArrayRateiosReceitasCRE& Rateios, const TArrayItensCRE& Itens,
                          const TArrayServicosCRE& Servicos, const String& Documento, const String& Receita,
                          const String& CentroResultado, TStringList& Mensagens, TArrayVencimentosCRE& NovosVencimentos,
                          String& NovoCodigo);

// Cancels each renegotiated instalment of the company on Data with the remark Observacao
// (a partly settled one through its remainder), links it to every new instalment (CRR,
// numbered 1, 2, ... over all pairs) and writes the audit row "RENCRE" (system 6, operation
// "I", key = the new receivable).
void AuditaRenegociacao(const String& Empresa, const TArrayVencimentosCRE& Renegociados,
                        const TArrayVencimentosCRE& Novos, const String& Observacao, TDateTime Data);

// True when the company's receivable may be renegotiated at that instalment (0 = every open
// one); otherwise false with the refusal in Motivo. Database errors pass to the caller.
bool PodeRenegociarCRE(const String& Empresa, const String& CRE_Codigo, int SequencialVencimento, String& Motivo);

// The facade's renegotiation: checks, loads, spreads Juros + Multa - Desconto over the items and
// services in proportion to the first loaded instalment's balance, moves that instalment to
// DataVencimento with the new value, and writes and records the new receivable as one unit (a
// failure leaves nothing of it and no instalment cancelled, and is raised again). The result is
// the new receivable's code, or the messages (each followed by CR LF): a refusal, a sharing
// error (then nothing is written) or the warnings of the writing.
String RenegociaCRE(const String& Empresa, const String& CRE_Codigo, TDateTime DataVencimento,
                    int SequencialVencimento, double Juros, double Multa, double Desconto);
