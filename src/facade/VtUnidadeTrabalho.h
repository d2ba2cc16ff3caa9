#pragma once
// TUnidadeTrabalho: one unit of work on a connection, the one way business code groups writes.
// Outside a transaction it starts one, which Confirma commits. Inside the caller's (the host's)
// the connection only counts the nesting, and the unit either marks where its work begins with
// a savepoint, so a failure takes back that work and leaves the caller's, or joins the caller's
// transaction, whose end then decides the unit's work too. A unit not confirmed is taken back
// whatever ends it: an error of any kind, or a return.
#include "platform/Types.h"

class TNqServerConnection;

class TUnidadeTrabalho {
 public:
  // What a unit started inside the caller's transaction does.
  enum class TAninhada {
    // A savepoint: a failure takes back the unit's work only. Every save and deletion.
    PontoDeSalvamento,
    // No savepoint: the work done stays with the caller's transaction; a failure only ends this
    // level of it. Only the code drawer joins: its counters stand or fall with the work that
    // draws the code.
    Junta,
  };

  // Starts the unit on Conexao (opening it when closed). A failure to start raises and leaves
  // no level open; so does another facade's open transaction, when the unit works for a facade
  // (VerificaEscritaDaFachadaAtuante).
  explicit TUnidadeTrabalho(TNqServerConnection& Conexao, TAninhada Aninhada = TAninhada::PontoDeSalvamento);
  // The same; ENqServerMissing with SemConexao as its message without a connection.
  TUnidadeTrabalho(TNqServerConnection* Conexao, const String& SemConexao,
                   TAninhada Aninhada = TAninhada::PontoDeSalvamento);
  TUnidadeTrabalho(const TUnidadeTrabalho&) = delete;
  TUnidadeTrabalho& operator=(const TUnidadeTrabalho&) = delete;
  // An unfinished unit is taken back.
  ~TUnidadeTrabalho();

  // Keeps the unit's work (commits when the unit started the transaction). A failing commit
  // leaves the unit open: the destructor then takes it back.
  void Confirma();
  // Takes the unit's work back now; the destructor then does nothing. Failures are swallowed:
  // the error that ended the unit is the one its caller reports, and the level ends either way.
  void Desfaz() noexcept;

 private:
  TNqServerConnection& fConexao;
  String fSavepoint;  // empty when the unit set none
  bool fAberta = true;
};
