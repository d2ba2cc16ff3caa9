#pragma once
// TModuloFilho: the entity module a child module stands on (TFilhoDe<TModuloFilho, ...>), which
// holds the object that reads and writes its rows (TLinhasDoMestre, VtLinhasDoMestre.h).
#include <cstdint>

#include "facade/VtDataModule.h"
#include "facade/VtLinhasDoMestre.h"

// A child module: the rows it holds are its TLinhasDoMestre's (Linhas). Its Append takes a row of
// its master's current record (AcrescentaFilho); a master reads its children's rows over its
// current record through LeLinhasDoRegistroAtual.
class TModuloFilho : public TEntityDataModule {
 public:
  // The child's rows read again over its master's current record, whatever it held: what the
  // master's own reopen runs (AbreFilhos), and the child's Open when nothing is pending; true when
  // there is any.
  bool LeLinhasDoRegistroAtual() override = 0;

  // The number found by the last numbered AcrescentaFilho.
  std::int32_t ProximoSequencialDaLinha = 1;

 protected:
  explicit TModuloFilho(TComponent* AOwner) : TEntityDataModule(AOwner), fLinhas(*this) {}

  TLinhasDoMestre& Linhas() noexcept { return fLinhas; }
  // A child's new row under Mestre: ExigeRegistroDoMestre; Intencao "I"; Mestre's
  // CodigoParaFilho (its code drawn first); with Numerada the number the row will get
  // (ProximoSequencial over EMP_CODIGO and ColunaMestre) into ProximoSequencialDaLinha; Append;
  // EMP_CODIGO := company (b); ColunaMestre := Mestre's code.
  void AcrescentaFilho(TEntityDataModule& Mestre, StringView ColunaMestre, bool Numerada = false);

 private:
  // A child's rows reach the database through its master's save or through its TLinhasDoMestre's
  // one-row writes, never through a whole-cache apply of its own; a child that is a master too
  // names the frame's apply for its children's caches, a step of its master's save.
  using TEntityDataModule::AplicaEConfirma;
  using TEntityDataModule::AplicaExclusao;

  TLinhasDoMestre fLinhas;
};
