#pragma once
// NovoModulo<M>(Owner): how every entity module is made, the facade's factories and a master's
// children alike. The module it makes is M with every operation of its entity interface
// (M::Entidade) and of that interface's bases, but QueryInterface, AddRef and Release, entering
// first (TEntityDataModule::Entrada): a module of a replaced session refuses each call, each
// operation runs the checks of its kind, and a setter given a value that is no finite number or a
// date its database cannot hold is refused (ExigeFinitoNoSetter, ExigeDataNoSetter), before any of
// M's code runs, as is one whose column cannot hold its value once the field refused it
// (RecusaForaDaColunaNoSetter); M's code then acts for the
// module's facade. The overrides are written from the public header and the table of kinds at
// build time (VtEntradasVerificadas.h), each told the kind that cmake/EntryKinds.cmake declares for
// the operation in its module's role (a module of an interface a master and the facade both hand
// out is a child when its master made it), so an operation added to the header is checked once it
// has a kind for each role (the build stops until then); a module class made any other way is
// abstract (TEntityDataModule::EntradasVerificadas) and does not compile. A module's own code calls
// its children's internal routines, not these entries, where it must not be refused.
#include <cmath>
#include <utility>

#include "facade/VtDataModule.h"
// The field's refusal of a number beyond its column's range, which the setters' overrides answer
// (before them: a name they do not look up at instantiation).
#include "platform/db/DbError.h"
#include "facade/VtEntradasVerificadas.h"
// The entry in course, which the writing routines ask.
#include "facade/VtEscopoDeEscrita.h"
// The guard the entries hold (TFachadaAtuante).
#include "facade/VtFinanceiro.h"
// TFilhoDe's moves, which the overrides instantiate, run on the main query.
#include "framework/data/NqQuery.h"

// A getter's guard (an entry of kind Consulta): the acting facade, and at its end the record
// module's code check. Records no entry (VtEscopoDeEscrita.h), so a getter pays no access to the
// thread's storage but the acting facade's.
class TEntityDataModule::TEntradaDeConsulta {
 public:
  explicit TEntradaDeConsulta(TEntityDataModule& Modulo) noexcept : fAtuante(Modulo.fFachada), fModulo(Modulo) {}
  // Only the record module draws and holds a code, and only its own entries give its record up.
  ~TEntradaDeConsulta() {
    if (fModulo.fSeguraCodigo) [[unlikely]]
      fModulo.ConfereCodigo();
  }
  TEntradaDeConsulta(const TEntradaDeConsulta&) = delete;
  TEntradaDeConsulta& operator=(const TEntradaDeConsulta&) = delete;

 private:
  TFachadaAtuante fAtuante;
  TEntityDataModule& fModulo;
};

// An entry of a kind given: records it while it runs, unless it is Consulta or an outer entry is
// in course, for the writing routines and the connection's BeforeWrite to ask.
class TEntityDataModule::TEntrada : TEntradaDeConsulta {
 public:
  TEntrada(TEntityDataModule& Modulo, TOperacao Tipo, const Char* Nome) noexcept
      : TEntradaDeConsulta(Modulo),
        fEntrada{Tipo, Nome, &Modulo},
        fAnterior(Tipo != TOperacao::Consulta ? RegistraEntrada(fEntrada) : nullptr) {}
  ~TEntrada() {
    if (fEntrada.Tipo != TOperacao::Consulta) RetiraEntrada(fAnterior);
  }
  TEntrada(const TEntrada&) = delete;
  TEntrada& operator=(const TEntrada&) = delete;

 private:
  TEntradaEmCurso fEntrada;
  const TEntradaEmCurso* fAnterior;
};

inline TEntityDataModule::TEntradaDeConsulta TEntityDataModule::Entrada() {
  if (NumeroDaSessao() != fSessao) VerificaSessao();
  return TEntradaDeConsulta(*this);
}

inline TEntityDataModule::TEntrada TEntityDataModule::Entrada(TOperacao Tipo, const Char* Nome) {
  if (NumeroDaSessao() != fSessao) VerificaSessao();
  if (Tipo != TOperacao::Consulta) VerificaOperacao(Tipo, Nome);
  return TEntrada(*this, Tipo, Nome);
}

inline void TEntityDataModule::ExigeFinitoNoSetter(double Valor, const Char* Setter, const Char* Parametro) const {
  if (!std::isfinite(Valor)) [[unlikely]]
    RecusaNaoFinitoNoSetter(Valor, Setter, Parametro);
}

inline void TEntityDataModule::ExigeDataNoSetter(TDateTime Valor, const Char* Setter, const Char* Parametro) const {
  if (!fDatas->Holds(Valor)) [[unlikely]]
    RecusaDataNoSetter(Valor, Setter, Parametro);
}

template <class M>
class TModuloVerificado final : public TEntradasVerificadas<typename M::Entidade, M> {
 public:
  template <class... Argumentos>
  explicit TModuloVerificado(Argumentos&&... Valores)
      : TEntradasVerificadas<typename M::Entidade, M>(std::forward<Argumentos>(Valores)...) {}

 private:
  void EntradasVerificadas() noexcept override {}
};

// A new module of class M owned by Owner (the facade for a record module, the master for a
// child); Owner frees it.
template <class M, class... Argumentos>
M* NovoModulo(Argumentos&&... Valores) {
  return new TModuloVerificado<M>(std::forward<Argumentos>(Valores)...);
}
