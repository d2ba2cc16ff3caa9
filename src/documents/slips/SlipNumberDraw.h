#pragma once
// Drawing slip numbers. A collecting agent (COB) hands out its numbers one after another: the
// last one is stored in COB.BloqIni, the range ends at COB.BloqFim and COB.IdBloquete tells the
// ranges apart. A draw writes the new number to the instalment (VDR) and to the agent in one
// short transaction that first locks the agent's row of KNumeraBoletos, so two connections (or
// processes) never hand out the same number.
//
// Everything runs on the calling thread's current connection (DefaultServerConnection) with
// the values bound as parameters. One connection per thread.
#include "platform/Types.h"

// The most tries of one draw. Only a lock conflict (the agent's lock row, the instalment or the
// agent held or changed by a concurrent transaction) is tried again, each try in a fresh
// transaction after a short random pause.
inline constexpr int MaxTentativasNumeracao = 100;

// Draws the next number of agent COB_Codigo of company EMP_Codigo for instalment
// (CRE_Codigo, Sequencial) and commits it: NrBoleto := the number, IdBloquete := its range.
//
// The lock row of the agent is created first when missing (committed at once, or with the
// caller's transaction when one is open). The next number is the number part of BloqIni
// (after the agreement code, unless the bank leaves the code out: see NaoUtilizaCodigoConvenio)
// plus one; past the number part of BloqFim it restarts at 1 in the next range (IdBloquete + 1).
// It has the length of BloqIni: the agreement code followed by the number zero-padded to the
// rest, or the number zero-padded to the whole length when the code is left out. The
// instalment stores it ("9" in front for bank "104" with wallet 1) with IdBloquete, and the
// agent stores it as its new BloqIni with IdBloquete.
//
// When the caller holds a transaction on the connection, the draw runs inside it under a
// savepoint and becomes permanent with the caller's commit.
//
// Raises EExpected "O processo de numeração dos boletos não foi concluído com sucesso." CR LF
// and the reason; nothing of the failed try stays in VDR or COB:
// - "Agente Cobrador(<agent>) não encontrado para geração do próximo sequencial." (no such
//   agent, or one without a last number);
// - "Sugestão para resolução do problema:" ... with the list of the open instalments of the
//   agent that already hold the number in that range (their customer, due date and value: the
//   text goes to the caller only, never to the session log);
// - the texts of the three updates below with "Detalhamento:" and the database's message;
// - fixed texts for a missing table or column;
// - any other database error's message, at once; a lock conflict's after
//   MaxTentativasNumeracao tries.
// A failure before the first try (reading or creating the lock row) gives the first line alone.
void ProximoNumeroBoleto(const String& EMP_Codigo, const String& COB_Codigo, const String& CRE_Codigo,
                         int Sequencial, String& NrBoleto, int& IdBloquete);

// The flag COB.NaoUtilizarCodConvenio of agent COB_Codigo in the session's current company: 1
// leaves the agreement code out of the numbers of some banks. 0 when null or when there is no
// such agent.
int NaoUtilizarCodConvenioAgente(const String& COB_Codigo);
// NaoUtilizaCodigoConvenio and TamanhoCodigoConvenio (SlipNumbering.h) with the flag of the
// agent read from the database as above.
bool NaoUtilizaCodigoConvenio(StringView numeroBanco, StringView convenio, const String& COB_Codigo);
int TamanhoCodigoConvenio(StringView numeroBanco, StringView convenio, const String& COB_Codigo);

// The three writes of a draw, one statement each on the current connection (inside whatever
// transaction is open there). A failure raises the operation's own class with its text, CR,
// "Detalhamento:" and the database's message — except a lock conflict, which passes unchanged
// so that the draw can try again:
// EUpdateVencimentoDiversos "Não foi possível alterar o número do boleto na tabela de
// vencimentos." (VDR.NrBoleto and VDR.IdBloquete of the instalment);
void AtualizaVencimentoBoleto(const String& EMP_Codigo, const String& CRE_Codigo, int Sequencial,
                              const String& NrBoleto, int IdBloquete);
// EUpdateBloqueteIniAgenteCobrador "Não foi possível alterar o Bloquete Inicial na tabela de
// Agente Cobrador." (COB.BloqIni);
void AtualizaBloqIniAgente(const String& EMP_Codigo, const String& COB_Codigo, const String& Boleto);
// EUpdateBloqueteAgenteCobrador "Não foi possível alterar o Bloquete na tabela de Agente
// Cobrador." (COB.IdBloquete).
void AtualizaIdBloqueteAgente(const String& EMP_Codigo, const String& COB_Codigo, int IdBloquete);
