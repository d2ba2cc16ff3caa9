/*
 * Turns registry rows into text lines whose fields are joined by "|". GetListagem checks the
 * names, composes the SELECT for one company and opens it, then passes the open query to
 * MontaListaQuery of a new factory instance. The caller's list is replaced, not extended.
 */
#include "facade/VtAutoLista.h"

#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "platform/Strings.h"

namespace {

// Table and column names are pasted into the statement.
const String& Identificador(const String& nome) {
  if (!IsIdentifierText(nome)) throw Exception(u"Identificador inválido: " + EscapeControlCharacters(nome, u"|"));
  return nome;
}

}  // namespace

TStringList* TAutoLista::GetLista() {
  if (!fLista) fLista = std::make_unique<TStringList>();
  return fLista.get();
}

void TAutoLista::MontaListaQuery(TNqDataSet* q, TLista& l) {
  // The loop below runs over the list's elements, not until Eof, so the size set here decides how
  // many rows are read; no rows leave an empty list.
  l.assign(static_cast<std::size_t>(q->RecordCount()), String());
  q->First();
  for (String& linha : l) {
    const int campos = q->FieldCount();
    for (int i = 0; i < campos; ++i) {
      if (i > 0) linha += u'|';
      linha += q->Fields()->GetField(i)->Text();
    }
    q->Next();
  }
}

void TAutoLista::GetListagem(const String& EMP_Codigo, const String& Tabela, const std::vector<String>& ArrayCampos,
                             TLista& Lista) {
  const String& tabela = Identificador(Tabela);
  String campos;
  for (const String& campo : ArrayCampos) {
    // The comma goes before each column but the first: table PRO with CODIGO and NOME gives
    // "PRO.CODIGO,PRO.NOME".
    if (!campos.empty()) campos += u',';
    campos += tabela + u'.' + Identificador(campo);
  }
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query =
      holder->NewQuery(u"SELECT " + campos + u" FROM " + tabela + u" WHERE " + tabela + u".EMP_CODIGO = :EMP_CODIGO ");
  query->ParamByName(u"EMP_CODIGO")->SetAsString(EMP_Codigo);
  query->Open();
  TAutoListaFactory::AutoListaInstancia()->MontaListaQuery(query, Lista);
}

IPtr<IAutoLista> TAutoListaFactory::AutoListaInstancia() { return IPtr<IAutoLista>(new TAutoLista); }
