/*
 * Turns the rows of a query into lines of text, moving the query's own cursor to its end.
 */
#include "commercial/VtRegistros.h"

#include "facade/VtModulos.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

std::vector<String> LinhasDosCampos(TNqQuery* Query, bool ComEmpresa) {
  std::vector<String> linhas;
  for (Query->First(); !Query->Eof(); Query->Next()) {
    String linha;
    for (int i = 0; i < Query->Fields()->Count(); ++i) {
      TNqField* campo = Query->Fields()->GetField(i);
      // For example, EMP_CODIGO 01, CODIGO 5 and NOME X give "5|X|", or "01|5|X|" with ComEmpresa.
      if (!ComEmpresa && SameText(campo->FieldName(), u"EMP_CODIGO")) continue;
      linha += campo->AsString();
      linha += u'|';
    }
    linhas.push_back(linha);
  }
  return linhas;
}
