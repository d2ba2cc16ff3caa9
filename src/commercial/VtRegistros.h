#pragma once
// What the commercial registries' modules share beyond the entity frame: opening a main query
// on a condition whose values are bound as parameters (AbreComValores, never pasted into the SQL
// text), and the text rows of the registries' lists.
#include <vector>

#include "facade/VtModulos.h"
#include "platform/Types.h"

class TNqQuery;

// Every row of Query from the first, in the order it holds them: the text of each field
// (numbers in the process's format), EMP_CODIGO only when ComEmpresa, each followed by "|".
// Query stays at its end.
std::vector<String> LinhasDosCampos(TNqQuery* Query, bool ComEmpresa = false);
