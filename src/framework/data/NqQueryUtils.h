#pragma once
// SQL text helpers of the query layer: the literal formatters, the one-shot queries that run
// one statement on the current connection, and the clause builders with which a query or a
// lookup composes its own SELECT.
#include "framework/data/NqOneShotQueries.h"
#include "framework/data/NqSQLClauses.h"
#include "framework/system/NqSqlLiterals.h"
