/*
 * Builds the two-part message of the error for an update that met no stored row. The constructor
 * keeps the table and key, then composes the message from them; Frase can be called again later to
 * word the user's part with another table description.
 */
#include "framework/system/NqException.h"

#include <utility>

#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

String TextoDoValor(const Variant& Valor) {
  if (Valor.Kind() == VarKind::Date) return FormatDateTime(u"dd/mm/yyyy", Valor.ToDate());
  return VarToStr(Valor);
}

String Detalhe(const String& Tabela, const std::vector<ERegistroNaoGravado::TColuna>& Chave) {
  String chave;
  // Unlike Frase, this lists every key column, EMP_CODIGO included, as in "A = 1, B = 2".
  for (const ERegistroNaoGravado::TColuna& coluna : Chave)
    chave += (chave.empty() ? u"" : u", ") + coluna.Nome + u" = " + EscapeControlCharacters(TextoDoValor(coluna.Valor), u"|");
  return u"Table " + Tabela + u": the update of the row read with " + chave +
         u" met no stored row (another user deleted it or changed its key); nothing of the apply is stored";
}

}  // namespace

ERegistroNaoGravado::ERegistroNaoGravado(String Tabela, std::vector<TColuna> Chave)
    : EExpected(String()), fTabela(std::move(Tabela)), fChave(std::move(Chave)) {
  // Set in the body because Frase reads fChave, which is initialised only after the base class.
  SetMessage(Frase(fTabela) + u"|" + Detalhe(fTabela, fChave));
}

String ERegistroNaoGravado::Frase(StringView Descricao) const {
  String valores;
  for (const TColuna& coluna : fChave) {
    if (SameText(coluna.Nome, u"EMP_CODIGO")) continue;
    // An unescaped "|" in a key value would pass for the separator before the technical detail.
    valores += (valores.empty() ? u"" : u" / ") + EscapeControlCharacters(TextoDoValor(coluna.Valor), u"|");
  }
  return u"O registro " + valores + u" da tabela " + String(Descricao) +
         u" não está mais gravado: outro usuário o excluiu ou alterou sua chave. Nada foi gravado.";
}
