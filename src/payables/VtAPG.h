#pragma once
// Statements of the payment authorisation: one user's approval of an instalment (APG), the
// instalment's authorised mark (VCP.Autorizado, USU_Autorizou), the users' master flag and limit
// (ACE) and the company's settings read from CFE. An instalment is named by company, payable,
// due date and sequential.
//
// Each routine runs its statements at once on the calling thread's current connection, inside
// the transaction open there; none starts or ends one (the callers make each operation one
// unit). Values are bound.
#include <cstdint>
#include <vector>

#include "platform/Types.h"

// Whether the user is a master user of the company (ACE.USU_Master = 1). A failed read raises:
// answered as no master, the operation would go on past a dropped connection, its writes over the
// connection made anew, apart from its unit's transaction.
bool VerificaUsuarioAutorizacaoMaster(const String& EMP, const String& USU);
// Whether a master user of the company approved the instalment.
bool ExisteAutorizacaoOutrosUsuarios(const String& EMP, const String& CPG, std::int32_t Seq, TDateTime Data);
// Whether the user approved the instalment.
bool UsuarioAutorizouVencimento(const String& EMP, const String& CPG, std::int32_t Seq, const String& USU,
                                TDateTime Data);
void InsereAutorizacaoPagamento(const String& EMP, const String& CPG, std::int32_t Seq, TDateTime DataAut,
                                const String& USU, TDateTime Data);
// Deletes the instalment's approvals; only the user's when USU is not empty.
void ExcluiAutorizacaoPagamento(const String& EMP, const String& CPG, std::int32_t Seq, const String& USU,
                                TDateTime Data);
// Whether the instalment's Autorizado is 1 (false for 0, null or no instalment).
bool BuscaAutorizadoVencimento(const String& EMP, const String& CPG, std::int32_t Seq, TDateTime Data);
// Desautorizar: Autorizado 0 and no USU_Autorizou, whatever approvals remain. Otherwise, when
// Necessarias is at least 1 and Efetuadas reaches it, or USU is a master user: Autorizado 1 and
// USU_Autorizou = USU; else nothing is written.
void AtualizaAutorizacaoVencimento(const String& EMP, const String& CPG, std::int32_t Seq, bool Desautorizar,
                                   std::int32_t Efetuadas, std::int32_t Necessarias, const String& USU,
                                   TDateTime Data);
// The user's ACE.LimiteAutoPgto; 0 when null or missing.
double BuscaLimiteAutorizacaoPagamento(const String& EMP, const String& USU);
// The company setting "QTDAUTPAG" as an integer; 0 when missing, null or not a number.
std::int32_t QtdAutorizacoesNecessarias(const String& EMP);
// The instalment's number of approvals.
std::int32_t QtdAutorizacoesEfetuadas(const String& EMP, const String& CPG, std::int32_t Seq, TDateTime Data);
// The instalment's approvals: USU_Codigo and DataAut ("dd/mm/yyyy hh:nn:ss") joined by "|".
std::vector<String> AutorizantesVencimento(const String& EMP, const String& CPG, std::int32_t Seq, TDateTime Data);
// Whether the company setting "AUTOPGTO" holds 1.
bool UtilizaAutorizacao(const String& EMP);
// Exception "Não autorizado, o usuário deve ser Master." unless USU is master; else marks
// authorised by USU every unauthorised instalment of the company's payables entered before Data
// that still have an open instalment.
void AutorizaVencimentosRetroativos(const String& EMP, const String& USU, TDateTime Data);
// The same check; then adds USU's approval, dated Data, to every instalment of the payables
// entered before Data that USU authorised and he has not approved yet.
void InsereAutorizacoesRetroativas(const String& EMP, const String& USU, TDateTime Data);
