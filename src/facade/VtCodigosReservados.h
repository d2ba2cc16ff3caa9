#pragma once
// The codes drawn for records not yet stored, process-wide. A record module that draws its
// record's code before the save that stores it (at its first child row's Append, or in a save
// then refused) holds that code while its record is new and carries it: it gives the code up
// itself, on its own thread, once the record is stored or given up, and when it goes. Every draw
// of the process passes over the codes held (GeraSequencial, GeraSequenciais,
// ProximoCodigoAnoMes), so no two modules hold one code, plain draws and counter-table draws
// alike. Locked, and reading nothing but its own entries: safe from any thread.
#include "platform/Types.h"

class TNqServerConnection;

// One holder of a code, known by its address: a record module's (TEntityDataModule).
struct TDonoDeCodigo {};

// The codes of one table for one company (the data keys' values, as the draw is given them) in
// the database of one connection (its URL).
struct TSerieDeCodigos {
  String Banco;
  String Tabela;  // upper case
  String Empresa;

  TSerieDeCodigos(const TNqServerConnection* Conexao, const String& Tabela, const String& Empresa);
  bool operator==(const TSerieDeCodigos&) const = default;
};

// Whether a holder holds Codigo of Serie.
bool CodigoReservado(const TSerieDeCodigos& Serie, const String& Codigo);
// Dono holds Codigo of Serie from now on, in place of what it held; false, with nothing held,
// when another holder holds it (a draw made beside this one: draw again).
bool ReservaCodigo(const TDonoDeCodigo& Dono, const TSerieDeCodigos& Serie, const String& Codigo);
// Dono holds nothing.
void LiberaCodigo(const TDonoDeCodigo& Dono) noexcept;
