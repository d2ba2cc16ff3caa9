#pragma once
// What the commercial registries' modules share beyond the entity frame: opening a main query
// on a condition whose values are bound as parameters (never pasted into the SQL text), and the
// text rows of the registries' lists.
#include <vector>

#include "platform/Types.h"
#include "platform/Variant.h"

class TNqQuery;

// One value of a condition, bound to the parameter ":" + Parametro: a text as a string, an
// integer as an integer.
struct TValorCondicao {
  StringView Parametro;
  Variant Valor;
};

// Closes Query, puts "where " + Condicao between its markers (InsereWhere), binds each value to
// its parameter and opens it; true when a row was found. The values stay bound, so closing and
// opening the query again reads the same selection. A text value holding NUL finds nothing, on
// every driver (the SQL Server one binds no such text): Query opens empty on "1=0", nothing bound.
bool AbreComValores(TNqQuery* Query, const String& Condicao, const std::vector<TValorCondicao>& Valores);

// Every row of Query from the first, in the order it holds them: the text of each field
// (numbers in the process's format), EMP_CODIGO only when ComEmpresa, each followed by "|".
// Query stays at its end.
std::vector<String> LinhasDosCampos(TNqQuery* Query, bool ComEmpresa = false);
