#pragma once
// The audit trail: one row in AUD per saved, deleted or cancelled record, the row that records a
// bank-slip renumbering in NBL, and the date of an index value in VID. Rows are written at once
// on the current connection (DefaultServerConnection) unless a connection is given, inside
// whatever transaction is open there; nothing here starts or ends one.
//
// The data text of an audit row: the caller's lines (each ended by CR LF), then
// "\r\nVERSÃO: " + VersaoAuditoria() and "\r\nSISTEMA: " + the system name.
#include <vector>

#include "platform/Object.h"
#include "platform/Types.h"
#include "platform/Variant.h"

class TNqServerConnection;

// The system name every audit row of the library carries.
inline constexpr StringView SistemaAuditoria = u"BRUMEL QP";
// What NUL (U+0000) of any text of an audit row becomes; every other character is written as it is.
inline constexpr StringView EscapeNulAuditoria = u"<U+0000>";

// The values of one AUD row as InsereAuditoria wrote them (cut and escaped).
struct TLinhaAuditoria {
  int Sistema = 0;
  String Empresa, Usuario, Maquina, Modulo, Operacao, Chave;
  TDateTime DataHora = 0;
};

class TAuditoriaLight : public TObject {
 public:
  DARUZ_CLASS_NAME(TAuditoriaLight)
  // Writes one audit row (system 1, "BRUMEL QP") for the session's company and user. Data text:
  // "[DADOS]", "EMPRESA=" + company, one "FIELD=value" line per field in order, then Msg. Values
  // by kind: texts unchanged, integers in decimal, dates "ddmmyyyy", doubles with two decimals
  // and the process's decimal separator; a value of any other kind (NULL, Boolean, currency)
  // writes no line. Fields and Values of different lengths raise Exception. Database errors
  // pass to the caller.
  // The row written goes to Gravada when given.
  static void GeraAuditoria(const String& Modulo, const String& Operacao, const String& Chave, const String& Msg,
                            const std::vector<String>& Fields, const std::vector<Variant>& Values,
                            TLinhaAuditoria* Gravada = nullptr);
};

// Writes one AUD row with these values, each NUL of every text as EscapeNulAuditoria (so a
// stored value holding NUL, the record's key included, never refuses the row): the company cut
// to 4 characters, the user to 10, the computer name to 15, the module to 10, the operation to
// 1, the key to 20 (each cut after the escape, which may be cut); an empty company or operation
// is stored as NULL; the server's date and time; Sequencial 1. On Conexao (nullptr: the current
// connection). The row written goes to Gravada when given. Database errors pass to the caller.
void InsereAuditoria(const String& Empresa, const String& Usuario, const String& Modulo, const String& Operacao,
                     const String& Dados, const String& Chave, const String& NomeSistema, int NumeroSistema,
                     TNqServerConnection* Conexao = nullptr, TLinhaAuditoria* Gravada = nullptr);

// The host program's file version without its build number ("5.3.2.100" -> "5.3.2"; leading
// "." and "0" characters dropped first, so "0.9.1.2" -> "9.1"); "" without version information.
String VersaoAuditoria();

// Writes one NBL row for the session's company and user, with a new code (ProximoCodigoNBL)
// and the server's date and time. A failed insert raises EExpected "Nâo foi possivel auditar a
// numeração de boletos", but one that met a dropped connection the database's own error; a failure
// to draw the code passes unchanged.
void AuditaRenumeracaoBoleto(const String& Receber, int Sequencial, const String& BoletoAntigo,
                             const String& BoletoNovo, const String& Observacao);
// The next code of NBL for the session's company: 11 digits through the counter "KNBL_Codigo".
String ProximoCodigoNBL();

// The NBL rows of one run of many slips, with the rows, codes and counter that one
// AuditaRenumeracaoBoleto per slip would leave, at the cost of one code draw and one prepared
// insert. The first code is drawn by ProximoCodigoNBL, which locks the counter table until the
// open transaction ends; while that lock holds and the code just written is the company's
// greatest, the next draw would give that code plus one, so that is the next code. The counter
// keeps the drawn code until Concluir stores the last one. Outside a transaction, or when the
// greatest code is another, every row draws its code. Not shared between threads.
class TAuditoriaBoletos {
 public:
  TAuditoriaBoletos();
  ~TAuditoriaBoletos();
  TAuditoriaBoletos(const TAuditoriaBoletos&) = delete;
  TAuditoriaBoletos& operator=(const TAuditoriaBoletos&) = delete;

  // As AuditaRenumeracaoBoleto (the same errors).
  void Audita(const String& Receber, int Sequencial, const String& BoletoAntigo, const String& BoletoNovo,
              const String& Observacao);
  // Stores the last code handed out in the counter (nothing when every code was drawn) and
  // starts a new run. Call it before the transaction commits; database errors pass.
  void Concluir();
  // Forgets the run without writing (its transaction was rolled back).
  void Descartar();

 private:
  struct TEstado;
  TEstado* estado_;
};

// The date of the company's index value in force on Data (the last at or before it), else
// the first after it; 0 when the index has no value.
TDateTime BuscaDataIndice(const String& Empresa, const String& Indice, TDateTime Data);
