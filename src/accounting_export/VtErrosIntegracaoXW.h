#pragma once
// The collector of configuration errors of one generation: the account lookups and the tax legs
// add a line for each account they cannot find, and the generator empties it at the start and
// raises what it holds at the end.
//
// One collector per thread: each host thread (on its own connection) generates with its own, so
// one generation never empties or reads another's lines. On a single thread it behaves as one
// process-wide object.
#include <vector>

#include "platform/Object.h"
#include "platform/Types.h"

class TErrosIntegracaoXW : public TObject {
 public:
  DARUZ_CLASS_NAME(TErrosIntegracaoXW)
  // Appends one text; duplicates stay, in the order added.
  void Add(const String& Erro);
  void Limpar() { fErros.clear(); }
  int Count() const { return static_cast<int>(fErros.size()); }
  // Every text followed by CR LF; "" when empty.
  String GetErros() const;

 private:
  std::vector<String> fErros;
};

// The calling thread's collector, created on first use and freed when the thread ends.
TErrosIntegracaoXW& ErrosIntegracaoXW();
