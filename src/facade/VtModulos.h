#pragma once
// What every entity module of the business subsystems rests on: putting a WHERE text between
// the markers of a module query's SQL, saving cached updates inside the caller's transaction or
// in one of its own, turning database error texts into Portuguese messages, the audit remark of
// each operation, the texts that locate an error, a division that never fails, and the
// session's company and user.
//
// No state; every routine runs on the caller's thread, on the current connection
// (DefaultServerConnection) unless a query is handed to it.
#include <vector>

#include "platform/Types.h"
#include "platform/Variant.h"

class ERegistroNaoGravado;
class TNqQuery;
class TQueryDoModulo;
namespace daruz {
class Exception;
}

// Markers of a module query's SQL: each once, the first before the second.
inline constexpr StringView MarcadorWhereInicio = u"/*wherebegin*/";
inline constexpr StringView MarcadorWhereFim = u"/*whereend*/";

// The SQL text up to and including "/*wherebegin*/", a CR, "where " + Condicao (nothing when
// Condicao is empty), a CR, and the text from "/*whereend*/" on; whatever stood between the
// markers is dropped. A text without both markers in that order raises Exception.
String InsereWhere(const String& SQL, const String& Condicao);
// Closes Query and puts Condicao between the markers of its SQL (InsereWhere). A query whose SQL
// holds that condition already keeps its text, and with it the statement prepared for it: opening
// it again binds its parameters' new values, where a new text is prepared anew.
void PoeWhere(TNqQuery* Query, const String& Condicao);

// One value of a condition, bound to the parameter ":" + Parametro: a text as a string, an
// integer as an integer, a date as a date-time.
struct TValorCondicao {
  StringView Parametro;
  Variant Valor;
};

// Closes Query, puts "where " + Condicao between its markers (PoeWhere), binds each value to its
// parameter and opens it; true when a row was found. The values stay bound, so closing and opening
// the query again reads the same selection. A text value holding NUL finds nothing, on every
// driver (the SQL Server one binds no such text): Query opens empty on "1=0", nothing bound. When
// the read raises, TEntityDataModule::FalhouALeitura.
bool AbreComValores(TNqQuery* Query, const String& Condicao, const std::vector<TValorCondicao>& Valores);

// A code given as an SQL text literal (quoted, inner quotes doubled) without its quotes; any other
// text as it is.
String CodigoSemAspas(const String& Codigo);

// Applies the query's cached updates. Inside a transaction of its connection it only applies
// (the enclosing transaction decides); otherwise it starts one, applies and commits, rolling
// back what it started when anything raises. The change log stays: callers call CommitUpdates.
// An update that meets no stored row is refused as DescreveRegistroNaoGravado words it.
void AplicaAtualizacoes(TNqQuery* Query);
// A module's query writes its cache through its record's save path alone (TGravacaoDoRegistro).
void AplicaAtualizacoes(TQueryDoModulo* Query) = delete;

// The refusal of an update that met no stored row (another user deleted the row or changed its
// key) in the user's words: its part before the first "|" becomes ERegistroNaoGravado::Frase of
// the table's description (DescricaoTabela; the table's code when it has none), the rest stays.
void DescreveRegistroNaoGravado(ERegistroNaoGravado& Erro);

// A Portuguese message for a recognised database error, followed by "|" and the whole
// original text: a primary-key violation, a required field, a foreign key, a unique key.
// Any other text comes back unchanged. Never raises.
String TraduzErroBanco(const String& Mensagem);

// The audit remark of an operation letter: "I", "A", "E", "C"; "" for any other.
String ObservacaoAuditoria(const String& Operacao);

// "Erro: " + Texto + " Unidade: " + Unidade + " Metodo: " + Metodo.
String MensagemErro(const String& Texto, const String& Unidade, const String& Metodo);
// MensagemErro of the exception's message.
String MensagemErroExcecao(const daruz::Exception& E, const String& Unidade, const String& Metodo);

// Dividendo / Divisor; 0 for a zero divisor and for a quotient that is no finite number.
double DivisaoSegura(double Dividendo, double Divisor) noexcept;

// Kind of the current connection's database: 1 Firebird (driver "INTRBASE"), 2 SQL Server
// ("MSSQL"), 0 any other or no connection.
int TipoBancoDados();

// The company code and the user code of the session object (GlobalNqSystem); "" when no
// facade exists.
String EmpresaSessao();
String UsuarioSessao();
// The session's company setting of that key as a Boolean; false when it is not defined or no
// facade exists.
bool ConfiguracaoEmpresaLigada(StringView Chave);
// The session's company setting of that key as the catalogue types it; Null when it is not
// defined or no facade exists.
Variant ConfiguracaoEmpresa(StringView Chave);
// The same as text; "" when absent.
String ConfiguracaoEmpresaTexto(StringView Chave);
