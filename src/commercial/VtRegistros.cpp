#include "commercial/VtRegistros.h"

#include "facade/VtModulos.h"
#include "framework/data/NqField.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

bool AbreComValores(TNqQuery* Query, const String& Condicao, const std::vector<TValorCondicao>& Valores) {
  for (const TValorCondicao& valor : Valores) {
    if (valor.Valor.Kind() == VarKind::String && valor.Valor.TextView().find(u'\0') != StringView::npos) {
      PoeWhere(Query, u"1=0");
      Query->Open();
      return false;
    }
  }
  PoeWhere(Query, Condicao);
  for (const TValorCondicao& valor : Valores) {
    TNqParam* parametro = Query->ParamByName(String(valor.Parametro));
    if (valor.Valor.Kind() == VarKind::Int32 || valor.Valor.Kind() == VarKind::Int64)
      parametro->SetAsInteger(valor.Valor.ToInt32());
    else
      parametro->SetAsString(valor.Valor.ToString());
  }
  Query->Open();
  return !Query->Eof();
}

std::vector<String> LinhasDosCampos(TNqQuery* Query, bool ComEmpresa) {
  std::vector<String> linhas;
  for (Query->First(); !Query->Eof(); Query->Next()) {
    String linha;
    for (int i = 0; i < Query->Fields()->Count(); ++i) {
      TNqField* campo = Query->Fields()->GetField(i);
      if (!ComEmpresa && SameText(campo->FieldName(), u"EMP_CODIGO")) continue;
      linha += campo->AsString();
      linha += u'|';
    }
    linhas.push_back(linha);
  }
  return linhas;
}
