/*
 * Keeps two records per thread, the outermost entry in course and the routine whose scope is open,
 * and raises EErroDeProgramacao when they disagree. Entries set and restore the first through
 * RegistraEntrada and RetiraEntrada, and TEscopoDeEscrita sets the second. VerificaEscritaNoEscopo
 * reads both just before a write goes out.
 */
#include "facade/VtEscopoDeEscrita.h"

#include "platform/Component.h"

__thread const TEntradaEmCurso* EntradaDaThread = nullptr;
__thread TRotinaDeEscrita RotinaDaThread = TRotinaDeEscrita::Nenhuma;

const TEntradaEmCurso* RegistraEntrada(const TEntradaEmCurso& Entrada) noexcept {
  const TEntradaEmCurso* anterior = EntradaDaThread;
  // A nested entry finds a record and leaves it; its RetiraEntrada puts the same pointer back, so
  // only the outermost entry's end restores null.
  if (anterior == nullptr) EntradaDaThread = &Entrada;
  return anterior;
}

void RetiraEntrada(const TEntradaEmCurso* Anterior) noexcept { EntradaDaThread = Anterior; }

namespace {

// "the entry <owner's class>.<entry> (kind <kind>)".
String DescreveEntrada(const TEntradaEmCurso& Entrada) {
  return u"the entry " + Entrada.Dono->ClassName() + u"." + Entrada.Nome + u" (kind " + NomeDoTipo(Entrada.Tipo) +
         u")";
}

}  // namespace

// Throws from the scope's constructor before RotinaDaThread changes; the destructor does not run
// then, and nothing needs restoring.
void TEscopoDeEscrita::RecusaRotina(TRotinaDeEscrita Rotina, const TEntradaEmCurso& Entrada) {
  const TRotinaDeEscrita propria = RotinaDe(Entrada.Tipo);
  throw EErroDeProgramacao(String(NomeDaRotina(Rotina)) + u" chamada fora de uma entrada que a nomeia.|" +
                           NomeDaRotina(Rotina) + u" called by " + DescreveEntrada(Entrada) + u", " +
                           (propria == TRotinaDeEscrita::Nenhuma
                                ? String(u"whose kind writes through no routine")
                                : u"whose kind writes through " + String(NomeDaRotina(propria))));
}

void VerificaEscritaNoEscopo() {
  const TEntradaEmCurso* entrada = EntradaDaThread;
  if (entrada == nullptr || RotinaDaThread != TRotinaDeEscrita::Nenhuma) return;
  const TRotinaDeEscrita propria = RotinaDe(entrada->Tipo);
  if (propria == TRotinaDeEscrita::Nenhuma) return;
  throw EErroDeProgramacao(u"Escrita fora da rotina de gravação da entrada.|A write to the database by " +
                           DescreveEntrada(*entrada) + u" outside its routine " + NomeDaRotina(propria) +
                           u", through which every write of its kind goes");
}
