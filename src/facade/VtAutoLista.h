#pragma once
// IAutoLista: the small builder behind the facade's row lists ("|"-joined rows of a company's
// registry) and the municipality list. Obtained from TAutoListaFactory; counts its references.
// Runs on the current connection (DefaultServerConnection) of the calling thread.
#include <memory>
#include <vector>

#include "facade/IntfFinanceiro.h"
#include "platform/Interfaces.h"
#include "platform/StringList.h"

class TNqDataSet;

class IAutoLista : public virtual IInterface {
 public:
  DARUZ_INTERFACE(IAutoLista, "{958A2CE7-3478-413C-B643-C869D8DD4708}")
  // The object's own list, created on first use and freed with the object.
  virtual TStringList* GetLista() = 0;
  // Sizes l to q's record count and fills it from the first row on: each element is the text
  // of every field of its row, in field order, with exactly one "|" between two fields (an
  // empty field keeps its separators).
  virtual void MontaListaQuery(TNqDataSet* q, TLista& l) = 0;
  // Lista := the rows of "SELECT Tabela.campo,... FROM Tabela WHERE Tabela.EMP_CODIGO =
  // :EMP_CODIGO " for EMP_Codigo, built by MontaListaQuery. Tabela and every name of ArrayCampos
  // must be identifiers (letters, digits, "_"), else Exception "Identificador inválido:
  // <name>" and no statement runs. Database errors propagate.
  virtual void GetListagem(const String& EMP_Codigo, const String& Tabela, const std::vector<String>& ArrayCampos,
                           TLista& Lista) = 0;
};

class TAutoLista : public TInterfacedObject, public IAutoLista {
 public:
  DARUZ_CLASS_NAME(TAutoLista)
  TStringList* GetLista() override;
  void MontaListaQuery(TNqDataSet* q, TLista& l) override;
  void GetListagem(const String& EMP_Codigo, const String& Tabela, const std::vector<String>& ArrayCampos,
                   TLista& Lista) override;

 private:
  std::unique_ptr<TStringList> fLista;
};

class TAutoListaFactory {
 public:
  // A new TAutoLista, its only reference held by the result.
  static IPtr<IAutoLista> AutoListaInstancia();
};
