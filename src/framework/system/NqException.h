#pragma once
// Errors that the business rules expect: a refused operation, a missing or wrong setting,
// an inconsistent record, an unusable input. Kept apart by class from platform and database
// failures; the message follows the usual "user text|technical detail" convention. The class
// is the public daruz::EExpected, so a host catches it by class.
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Variant.h"

using daruz::EExpected;

// An update of a row that met no stored row under the key the row was read with: another user
// deleted it, or changed its key, since. Refused, so that a save never answers done with nothing
// stored; the apply that met it stores nothing. Caught as EExpected (its ClassName too).
class ERegistroNaoGravado : public EExpected {
 public:
  // One column of the row's key and the value it was read with.
  struct TColuna {
    String Nome;
    Variant Valor;
  };

  // The message: Frase(Tabela), then "|" and the same in English with the key's columns and values.
  ERegistroNaoGravado(String Tabela, std::vector<TColuna> Chave);

  // The table written (its code, "CPG").
  const String& Tabela() const noexcept { return fTabela; }
  const std::vector<TColuna>& Chave() const noexcept { return fChave; }
  // The user's part for the table described as Descricao: "O registro <values> da tabela <Descricao>
  // não está mais gravado: outro usuário o excluiu ou alterou sua chave. Nada foi gravado.", the
  // values of the key's columns but EMP_CODIGO (the company), in key order, separated by " / ",
  // each as text (a date "dd/mm/yyyy") shown escaped (EscapeControlCharacters, "|" as "\x7C").
  String Frase(StringView Descricao) const;

 private:
  String fTabela;
  std::vector<TColuna> fChave;
};
