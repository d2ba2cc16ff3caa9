/*
 * Holds the codes of records still in progress in one list behind one mutex. CodigoReservado only
 * looks; ReservaCodigo tests and records under a single lock, so its result, not an earlier look,
 * decides between two threads. LiberaCodigo drops the holder's entry.
 */
#include "facade/VtCodigosReservados.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "framework/data/NqServerConnection.h"
#include "platform/Strings.h"

namespace {

struct TReserva {
  // Only the address is compared, so a holder must release its code before it is destroyed, or the
  // entry stays behind.
  const TDonoDeCodigo* Dono;
  TSerieDeCodigos Serie;
  String Codigo;
};

// At most one code per holder: a record module holds one record in progress.
struct TRegistro {
  std::mutex Trava;
  std::vector<TReserva> Reservas;
};

TRegistro& Registro() {
  // Never destroyed: a module freed at the process's end still leaves it.
  static TRegistro* registro = new TRegistro;
  return *registro;
}

}  // namespace

TSerieDeCodigos::TSerieDeCodigos(const TNqServerConnection* Conexao, const String& Tabela, const String& Empresa)
    : Banco(Conexao != nullptr ? Conexao->DatabaseURL() : String()), Tabela(UpperCase(Tabela)), Empresa(Empresa) {}

bool CodigoReservado(const TSerieDeCodigos& Serie, const String& Codigo) {
  TRegistro& registro = Registro();
  const std::lock_guard trava(registro.Trava);
  return std::any_of(registro.Reservas.begin(), registro.Reservas.end(),
                     [&](const TReserva& r) { return r.Codigo == Codigo && r.Serie == Serie; });
}

bool ReservaCodigo(const TDonoDeCodigo& Dono, const TSerieDeCodigos& Serie, const String& Codigo) {
  TRegistro& registro = Registro();
  const std::lock_guard trava(registro.Trava);
  // The holder's own entry goes first: asking again for the same code succeeds, and a refusal
  // leaves it without its former code.
  std::erase_if(registro.Reservas, [&](const TReserva& r) { return r.Dono == &Dono; });
  for (const TReserva& r : registro.Reservas)
    if (r.Codigo == Codigo && r.Serie == Serie) return false;
  registro.Reservas.push_back({&Dono, Serie, Codigo});
  return true;
}

void LiberaCodigo(const TDonoDeCodigo& Dono) noexcept {
  TRegistro& registro = Registro();
  const std::lock_guard trava(registro.Trava);
  std::erase_if(registro.Reservas, [&](const TReserva& r) { return r.Dono == &Dono; });
}
