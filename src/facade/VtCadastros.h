#pragma once
// Checks on the rows of hierarchical registries (result centres and their kin), run on the
// current connection (DefaultServerConnection) before a module accepts a code. aTabela must be
// a plain table name ([A-Za-z0-9_]+); any other raises Exception before a query runs.
#include "platform/Types.h"

// True when aTabela holds, for the company, another code that begins with aCodigo (LikeCodePrefix:
// its wildcards match only themselves, and a code longer than the column begins none). For the
// table "LAF" only rows with APF_Sequencial = aSequencial count. An empty code, or blanks alone,
// gives false without a query. The company and the code are bound as parameters.
bool PossuiFilhos(const String& aEmpresa, const String& aCodigo, const String& aTabela, int aSequencial);
// The Inativo column of the company's row with that code as an integer; 0 when there is no
// row or the column is null. The company and the code are bound as parameters.
int RegistroInativo(const String& aEmpresa, const String& aCodigo, const String& aTabela);
