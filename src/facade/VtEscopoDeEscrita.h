#pragma once
// Each writing kind's entries write through the one routine the table of kinds names for it
// (cmake/EntryKinds.cmake, RotinaDe): a record's save and deletion through the save path, a
// child's own row through the child-rows object's one-row write, a statement through
// GravaPorComando, a write beside the rows held through its own routine. Two refusals hold it, an
// EErroDeProgramacao each, raised in every build, naming the routine and the entry:
// - a routine (TEscopoDeEscrita) called inside an entry whose kind names another, or none;
// - a write reaching the database (the connection's BeforeWrite: VerificaEscritaNoEscopo) inside an
//   entry of a writing kind, outside every routine's scope.
// Inside a routine's scope every write and every routine passes (a save writes its audit rows and
// calls its children's routines); outside every entry nothing is refused (the facade's own steps,
// library code and tests calling the routines directly). The record of the entry in course and of
// the routine open is the calling thread's own, as entries are (a module is used by one thread).
#include <cstdint>

#include "facade/VtTiposDeEntrada.h"
#include "platform/Exceptions.h"
#include "platform/Types.h"

class TComponent;

// A programming error of the library's own: code that breaks a rule the library holds itself to,
// never met by a host's input. Not an EExpected: no host is told to correct anything.
DARUZ_DECLARE_EXCEPTION(EErroDeProgramacao, Exception);

// The outermost entry in course on the calling thread that runs a check or names a routine: its
// kind, its name and the module, or the facade, whose entry it is. An entry made inside another
// keeps the outer's record (a module's code calling a child's entry). An entry that does neither
// (a getter, a setter, a Cancel, a Close: all Consulta) records nothing, so that a getter pays no
// access to the thread's storage (a call, in a library the host loads): inside one alone, a
// routine and a write are as outside every entry.
struct TEntradaEmCurso {
  TTipoDeEntrada Tipo;
  const Char* Nome;
  const TComponent* Dono;
};

// __thread, not thread_local: no wrapper call to pay.
extern __thread const TEntradaEmCurso* EntradaDaThread;
// The routine whose scope is open on the calling thread, Nenhuma when none.
extern __thread TRotinaDeEscrita RotinaDaThread;

// Records Entrada as the thread's entry in course unless another is (the outer's holds); gives
// the one it found, which RetiraEntrada puts back when Entrada ends.
const TEntradaEmCurso* RegistraEntrada(const TEntradaEmCurso& Entrada) noexcept;
void RetiraEntrada(const TEntradaEmCurso* Anterior) noexcept;

// Records an entry of the facade's own (EntradasDaFachada) while it runs; nests as entries do.
class TEntradaDaFachada {
 public:
  TEntradaDaFachada(TTipoDeEntrada Tipo, const Char* Nome, const TComponent* Fachada) noexcept
      : fEntrada{Tipo, Nome, Fachada}, fAnterior(RegistraEntrada(fEntrada)) {}
  ~TEntradaDaFachada() { RetiraEntrada(fAnterior); }
  TEntradaDaFachada(const TEntradaDaFachada&) = delete;
  TEntradaDaFachada& operator=(const TEntradaDaFachada&) = delete;

 private:
  TEntradaEmCurso fEntrada;
  const TEntradaEmCurso* fAnterior;
};

// The scope of Rotina, open until it goes. Opened where no routine's scope is open, inside an
// entry whose kind does not name Rotina (and Rotina is not one every entry may call,
// RotinaDeTodas), it raises EErroDeProgramacao "<Rotina> chamada fora de
// uma entrada que a nomeia.|..." naming the entry and its kind before anything runs. Nests: a
// scope opened inside another's is the outer's.
class TEscopoDeEscrita {
 public:
  explicit TEscopoDeEscrita(TRotinaDeEscrita Rotina) : fAnterior(RotinaDaThread) {
    if (fAnterior != TRotinaDeEscrita::Nenhuma) return;
    if (const TEntradaEmCurso* entrada = EntradaDaThread;
        entrada != nullptr && RotinaDe(entrada->Tipo) != Rotina && !RotinaDeTodas(Rotina)) [[unlikely]]
      RecusaRotina(Rotina, *entrada);
    RotinaDaThread = Rotina;
  }
  ~TEscopoDeEscrita() { RotinaDaThread = fAnterior; }
  TEscopoDeEscrita(const TEscopoDeEscrita&) = delete;
  TEscopoDeEscrita& operator=(const TEscopoDeEscrita&) = delete;

 private:
  [[noreturn]] static void RecusaRotina(TRotinaDeEscrita Rotina, const TEntradaEmCurso& Entrada);
  TRotinaDeEscrita fAnterior;
};

// A write about to reach the database on the calling thread: raises EErroDeProgramacao "Escrita
// fora da rotina de gravação da entrada.|..." naming the entry, its kind and the routine it names
// when an entry of a writing kind is in course and no routine's scope is open. What the
// connection's BeforeWrite runs.
void VerificaEscritaNoEscopo();
