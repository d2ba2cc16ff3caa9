#pragma once
// Code routines of the settlement unit: the next receivable and payable codes
// and the test whether a receivable still has an active instalment. Both run on the current
// connection (DefaultServerConnection); database errors pass to the caller.
#include "platform/Types.h"

// The next receivable code of the company: 11 characters with a 5-digit sequence part, drawn
// through the counter "KCRE_Codigo" per company, or per company and the year-month of Data
// (which then begins the code) when AnoMes is on. The counter's transaction nests in the
// caller's. EGeracaoSequenciais passes to the caller; Codigo is unchanged then.
void ProximoCodigoCRE(const String& Empresa, bool AnoMes, String& Codigo, TDateTime Data);
// The same for the payables: table CPG, counter "KCPG_Codigo".
void GeraCodigoContaPagar(const String& Empresa, bool AnoMes, String& Codigo, TDateTime Data);

// True when the company's receivable has no plain, cheque or card instalment without a
// cancellation date (also when the receivable does not exist).
bool SemVencimentosAtivos(const String& Empresa, const String& CRE_Codigo);
