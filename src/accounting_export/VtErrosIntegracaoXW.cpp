/*
 * Appends texts to a list and joins them on request: "A" and "B" give "A\r\nB\r\n".
 */
#include "accounting_export/VtErrosIntegracaoXW.h"

void TErrosIntegracaoXW::Add(const String& Erro) { fErros.push_back(Erro); }

String TErrosIntegracaoXW::GetErros() const {
  String text;
  for (const String& erro : fErros) text += erro + u"\r\n";
  return text;
}

TErrosIntegracaoXW& ErrosIntegracaoXW() {
  thread_local TErrosIntegracaoXW erros;
  return erros;
}
