#pragma once
// TEntityDataModule: what every entity module of the business libraries (TdmdVtCliente,
// TdmdVtContasaReceber, ...) stands on. A module owns the queries of its table, implements one
// entity interface for the host and carries the table's rules; this class gives the shared
// steps:
// - the main query "qry" + table code over "select * from <table>" with the WHERE markers, in
//   cached-update mode, with the typed fields the module declares ("qry" + table + column);
// - opening it by a condition (InsereWhere), empty for an append, the "no record selected"
//   guard;
// - the owner: a record module is owned by the facade, a child module by its master; the wrong
//   owner raises EInvalidCast at first use;
// - the three company codes: the facade's (a), the process-wide one (b), the session's (c);
// - drawing a code (GeraSequencial on a temporary query bound to the module's connection);
// - by the names the modules call, the record's save path (TGravacaoDoRegistro,
//   VtGravacaoDoRegistro.h: the unit, the applies and merges of the caches in order, the save
//   step's error wording with its recovery variants), the one way the caches of a module's
//   queries (TQueryDoModulo) are written; and the audit text of the rows written to AUD.
// - the editing steps of the entity interface (Append, Edit, Cancel; First to Bof of a child)
//   through TRegistroDe and TFilhoDe below, with hooks for what a module does differently;
// - a child row stored only through its own Post: what would post it otherwise (a master's save
//   or deletion, a move) is refused while it is in insert or edit state (Entrada);
// - what a child module's rows are and how they are read and written is the child's own
//   (TModuloFilho, VtModuloFilho.h, and the TLinhasDoMestre it holds, VtLinhasDoMestre.h), over
//   the narrow part of a module this frame stands on (TModuloDeLinhas, VtModuloDeLinhas.h): its
//   main query, its master, its children, and the checks of pending and unposted rows; the rule
//   of a key that names a child's row is in VtChaveDoFilho.h.
// The export of postings of financial records is in VtAccountingExport.h.
//
// The module's connection is the current one (DefaultServerConnection) when the module is made,
// the session's: its queries, code draws, look-ups (QueryNaConexao), audit rows and the export of
// its postings run there, and so does the business code it calls, which runs on the current
// connection. A module made before a newer facade (or before a facade was freed) belongs to a
// replaced session: every operation of its entity interface refuses (VerificaSessao) before
// anything else runs (modules are made by NovoModulo, VtNovoModulo.h, for that). Below the
// interface, library code that reaches such a module is refused before any database work: by
// Conexao and by its queries before they reach the database.
//
// What a module holds pending follows its connection's transaction: a record module (a master
// for its children too) that changes a row while a transaction it did not start is open there
// is told when that transaction ends, and when its work did not reach the database (a rollback,
// a close, a reconnect, a commit that went with a dropped connection) it gives up what it holds
// (DescartaAlteracoes). So with a transaction its facade lost and still owes (a dropped
// connection, another facade's Close or Open): a change made meanwhile is given up at that
// transaction's end. A module is used by one thread at a time (the facade's).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "facade/VtChaveDoFilho.h"
#include "facade/VtCodigosReservados.h"
#include "facade/VtConst.h"
#include "facade/VtGravacaoDoRegistro.h"
#include "facade/VtModuloDeLinhas.h"
#include "facade/VtQueryDoModulo.h"
// TTipoDeEntrada and its checks, written from cmake/EntryKinds.cmake.
#include "facade/VtTiposDeEntrada.h"
#include "framework/data/NqField.h"
#include "framework/data/NqTransactionListener.h"
#include "platform/Component.h"
#include "platform/DateTimeRange.h"
#include "platform/Exceptions.h"
#include "platform/Types.h"
#include "platform/Variant.h"

class TNqQuery;
struct TLinhaAuditoria;
class TNqServerConnection;
class TdmdVtFinanceiro;

// One column of a module's main query as the module declares it.
struct TCampoDeclarado {
  StringView Nome;
  // ftString, ftInteger, ftFloat, ftDateTime or ftBlob (memo text).
  TNqFieldType Tipo;
  // Characters of a text column as the module writes it (the field's Size: a save refuses a
  // longer text); 0 for the others.
  int Tamanho = 0;
  // Characters the table's column holds where it holds more than Tamanho: what a look-up
  // compares and a read gives. 0: Tamanho.
  int Coluna = 0;
};

// What Cancel does to Intencao.
enum class TIntencaoAoCancelar {
  icMantem,  // keeps it
  icZero,    // sets "0"
  icLimpa,   // clears it
};

// The text of an audit row, one line at a time, each ended by CR LF.
class TTextoAuditoria {
 public:
  TTextoAuditoria& Linha(StringView Texto);
  // "NOME=valor".
  TTextoAuditoria& Campo(StringView Nome, const String& Valor);
  const String& Texto() const { return fTexto; }

 private:
  String fTexto;
};

class TEntityDataModule : public TModuloDeLinhas {
 public:
  DARUZ_CLASS_NAME(TEntityDataModule)
  // Takes the current connection and the session's number (NumeroDaSessao); an entity module
  // as owner notes it as one of its child modules.
  explicit TEntityDataModule(TComponent* AOwner);
  // Leaves the transaction it follows.
  ~TEntityDataModule() override;

  // The owner as the facade; EInvalidCast when the module is owned by anything else.
  TdmdVtFinanceiro& Financeiro() const;

  // Raises EExpected "Este módulo pertence a uma sessão substituída por um GetFinanceiro mais
  // novo.|<module>: ..." when a facade was made or freed since this module was made.
  void VerificaSessao() const;
  // What an operation of the entity interface does to the rows a module holds, declared for each
  // entry and each role of its module (a record module, a child its master hands out, a child the
  // facade hands out alone) in cmake/EntryKinds.cmake, which states the checks each kind runs.
  using TOperacao = TTipoDeEntrada;
  // What each operation of the entity interface runs first (the overrides NovoModulo makes, with
  // the operation's kind and name, which the refusals give): VerificaSessao, and then the checks
  // of its kind (VerificaOperacao), so that nothing is stored past a row's own Post, no row being
  // entered is dropped, and no statement writes beside a record in progress. The answer makes the
  // module's facade the calling thread's acting one until the operation ends, and records the
  // operation's kind and name (the outermost operation's, when one calls another) for the writing
  // routines its kind names (VtEscopoDeEscrita.h). Inline, in VtNovoModulo.h: a getter pays no
  // call for it.
  // The entry's guard: besides the acting facade, the record module's code gives the registry up
  // at the operation's end when the record no longer carries it (ConfereCodigo). An entry of kind
  // Consulta (a getter, a setter: Entrada()) records nothing.
  class TEntradaDeConsulta;
  class TEntrada;
  inline TEntradaDeConsulta Entrada();
  inline TEntrada Entrada(TOperacao Tipo, const Char* Nome);
  // No row holds, and no search is given, a value that is no finite number (NaN, an infinity),
  // which no column of the database stores. A setter's argument Parametro (Setter: its name,
  // "Set" + the field) raises EExpected "Valor inválido para o campo <the field>.|<module>.
  // <Setter>: ..." before the module's own setter runs: the overrides NovoModulo makes call it,
  // after Entrada, for each argument of type double of an operation named Set... (inline, in
  // VtNovoModulo.h). -0 is 0.
  inline void ExigeFinitoNoSetter(double Valor, const Char* Setter, const Char* Parametro) const;
  // The same for an argument Parametro of the operation Nome (a Find): raises EExpected
  // Mensagem + "|<module>.<Nome>: ..." (the user's part naming the field searched).
  void ExigeFinito(double Valor, const String& Mensagem, const Char* Nome, const Char* Parametro) const;
  // No row holds, and no search is given, a date outside the range the module's connection's
  // date columns hold (TNqServerConnection::DateRange: on Firebird 01/01/0001 to 31/12/9999),
  // which a statement could not bind (nor NaN, nor an infinity). A setter's date is refused as
  // ExigeFinitoNoSetter refuses a number, "Valor inválido para o campo <the field>.|...": the
  // overrides NovoModulo makes call it, after Entrada, for each argument of type TDateTime of an
  // operation named Set... (inline, in VtNovoModulo.h).
  inline void ExigeDataNoSetter(TDateTime Valor, const Char* Setter, const Char* Parametro) const;
  // The same for a date Parametro of the operation Nome (a Find): raises EExpected Mensagem +
  // "|<module>.<Nome>: ...".
  void ExigeData(TDateTime Valor, const String& Mensagem, const Char* Nome, const Char* Parametro) const;
  // A setter's number that its column cannot hold (a decimal column's field keeps a currency value,
  // -922337203685477.5808 to 922337203685477.5807, and raises EInvalidOp beyond it; a smallint's
  // field raises EFieldRangeError beyond -32768 to 32767): the overrides NovoModulo makes catch
  // those from a setter of a double or 32-bit integer argument Parametro and raise instead
  // EExpected "Valor inválido para o campo <the field>.|<module>.<Setter>: ...". The field raised
  // before it changed, so the row keeps the value set before.
  [[noreturn]] void RecusaForaDaColunaNoSetter(double Valor, const Char* Setter, const Char* Parametro) const;
  // A Post stores the row its module's main query holds in insert or edit state (after an Append
  // or an Edit), the child rows pending for it with it. With none (a query closed, emptied by a
  // rollback, or in browse state), raises EExpected "Não há registro em inclusão ou alteração para
  // gravar.|<module>.<Nome>: ..." before any check of the row's columns, changing nothing: the
  // child rows pending wait for the Post that follows the master's Edit. A settlement's module,
  // whose stored row is never saved again, answers its Post with nothing written instead
  // (PostSemEdicaoNadaGrava).
  void VerificaRegistroEmEdicao(const Char* Nome) const;
  // The main query of the module (or of a child) read rows while a transaction of its facade that
  // it did not start is open: the record module follows it, and holds no record should it end
  // without reaching the database (EsvaziaComFilhos). Another facade's transaction leaves the
  // module's record as it is (AcompanhaTransacao).
  void LeuNaTransacao(TNqQuery* Query) override;
  // A Gravacao's check after VerificaRegistroEmEdicao: every text of the row the main query holds
  // in insert or edit state is one its connection can carry, else EExpected "O campo <column>
  // contém o caractere ...|..." (TNqServerConnection::CheckFieldText), before the Post's look-ups,
  // audit row and statements bind it under names of their own. Stored texts pass: the database
  // holds no other.
  void VerificaTextosDoRegistro() const;
  // Runs Comandos, an entry's statements that write stored rows of this module's table beside its
  // cache (the entry a Comando: refused before, while anything of the record held was pending),
  // then reads the rows it holds of that record again, so that it lists what is stored: a child
  // handed out by its master its rows over the master's current record (LeLinhasDoRegistroAtual),
  // any other module its own selection (LeMesmaCondicao: a child the facade hands out alone its
  // rows, a record module its record, with its children over it). The cursor goes back to the row
  // it was on, by the row's key, when that row is still stored, else it stays where the read leaves
  // it (the first row). A module that holds nothing (its query, or its master's, closed) reads
  // nothing. When Comandos raise, the rows are read again all the same while the connection is up
  // (a statement may have been stored before the failure), and the error is raised again as it
  // came. Rows that cannot be read again (the connection dropped at a statement or at that read)
  // are read at the module's next call, as a read that met the drop leaves them: a child's main
  // query closed (LeFilhosFechados reads it), any other module holding none (EsvaziaComFilhos).
  void GravaPorComando(const std::function<void()>& Comandos);
  // Given only by the class NovoModulo makes, whose interface operations check the session
  // first: a module made any other way is abstract.
  virtual void EntradasVerificadas() noexcept = 0;
  // The module's connection, after VerificaSessao.
  TNqServerConnection* Conexao() const;
  // The server or the network dropped the module's connection (or it is closed): a failure met
  // then is that loss, which a catch that rewords failures or answers for them lets pass as it came.
  bool ConexaoPerdida() const override;
  // Characters the table's column of Campo holds: its declared Coluna when Campo is a field of
  // the main query declared narrower than its column, else Campo's Size.
  int CaracteresDaColuna(const TNqField& Campo) const;

  // Closes Query, puts "where " + Condicao between its markers (InsereWhere) and opens it;
  // true when a row was found. A text literal that Condicao compares by "=" with a text column of
  // Query longer than the column holds (CaracteresDaColuna of Query's module) finds nothing, at
  // any length: only the part the comparison needs (ComparedPart) goes to the database. A
  // Condicao holding NUL, which no statement carries, finds nothing (the query opens empty). When
  // the read raises, FalhouALeitura.
  static bool AbreComCondicao(TNqQuery* Query, const String& Condicao);
  // After a read of Query that raised: the children of the module whose main query it is hold no
  // rows either (EsvaziaComFilhos), so none of the record read before stays under a module that
  // holds none. Nothing for any other query.
  static void FalhouALeitura(TNqQuery* Query) noexcept;
  // AbrePelaChave (VtChaveDoFilho.h).
  static bool AbreComChave(TNqQuery* Query, const String& Empresa, std::span<const TChavePai> Chave) {
    return AbrePelaChave(Query, Empresa, Chave);
  }
  // Closes Query and opens it again on its last condition. A module's main query emptied after
  // the host's Rollback (EsvaziaComFilhos) and not opened since has no record to read again: it
  // is emptied again instead, as a read of no record leaves it.
  static void LeMesmaCondicao(TNqQuery* Query);
  // When Query is closed: opens it on the condition "EMP_Codigo is null" (no row, ready for an
  // append) and answers true; an open query is left as it is (false).
  static bool AbreSemRegistros(TNqQuery* Query);
  // The condition "EMP_Codigo=" + the quoted company.
  static String CondicaoEmpresa(const String& Empresa);

  // The save path's routines (TGravacaoDoRegistro, VtGravacaoDoRegistro.h), by the names the
  // modules call: SalvaProtegido, ComoUmaUnidade, SalvaComoUmaUnidade (TGravacaoDoRegistro::Salva).
  static void SalvaProtegido(TNqQuery* Query, TRecuperacaoSalvar Recuperacao, const std::function<void()>& Passo,
                             const String& Complemento = String()) {
    TGravacaoDoRegistro::SalvaProtegido(Query, Recuperacao, Passo, Complemento);
  }
  static void ComoUmaUnidade(TNqQuery* Query, const std::function<void()>& Passo) {
    TGravacaoDoRegistro::ComoUmaUnidade(Query, Passo);
  }
  // ComoUmaUnidade on the main query.
  void GravaComoUmaUnidade(const std::function<void()>& Passo) override;
  static void SalvaComoUmaUnidade(TNqQuery* Query, const std::function<void()>& Passo,
                                  TRecuperacaoSalvar Recuperacao = TRecuperacaoSalvar::rsNada) {
    TGravacaoDoRegistro::Salva(Query, Passo, Recuperacao);
  }
  // Runs Passo, the steps of a registry's save before its unit (checks that read the database, the
  // code drawn). When one of them meets a connection that the server or the network dropped, the
  // record is given up as a refused save gives it up (Query recovers as Recuperacao says, as in
  // SalvaProtegido) and the error is raised again; any other refusal keeps the record, to be
  // corrected.
  static void AntesDaUnidade(TNqQuery* Query, TRecuperacaoSalvar Recuperacao, const std::function<void()>& Passo);
  // The same for the deletion (TGravacaoDoRegistro::Exclui) and a change made at once
  // (TGravacaoDoRegistro::Altera).
  static void ExcluiComoUmaUnidade(TNqQuery* Principal, std::initializer_list<TNqQuery*> Filhas,
                                   const std::function<void()>& Auditoria) {
    TGravacaoDoRegistro::Exclui(Principal, Filhas, Auditoria);
  }
  static void ExcluiComoUmaUnidade(TNqQuery* Principal, const std::function<void()>& Passo) {
    TGravacaoDoRegistro::Exclui(Principal, Passo);
  }
  static void AlteraComoUmaUnidade(TNqQuery* Query, const std::function<void()>& Altera,
                                   const std::function<void()>& Passo) {
    TGravacaoDoRegistro::Altera(Query, Altera, Passo);
  }

  // A query without owner bound to the module's connection (Conexao), with its SQL (not
  // opened).
  std::unique_ptr<TNqQuery> QueryNaConexao(const String& SQL) const;

  // After a save's commit, the export of the record's postings (SendPostingsToAccounting: a
  // failure is shown as a warning) for the key values and establishment the save read before its
  // commit, on the module's connection.
  void ExportaAposSalvar(const std::vector<Variant>& ValoresChave, const String& EST_Codigo,
                         TOrigemLancamentoWeb Tipo) const;

  // Writes one audit row (InsereAuditoria) on the module's connection (Conexao) for the
  // session's company and user, system name "BRUMEL QP". A row written under the code its record
  // module holds (SorteiaCodigo) is noted for MoveAuditoriasDoCodigo.
  void GravaAuditoria(const String& Modulo, const String& Operacao, const String& Chave, const String& Texto,
                      int NumeroSistema = 1) const;
  // TAuditoriaLight::GeraAuditoria, the row noted as GravaAuditoria notes it.
  void GravaAuditoriaLight(const String& Modulo, const String& Operacao, const String& Chave, const String& Msg,
                           const std::vector<String>& Fields, const std::vector<Variant>& Values) const;

  // The record's code (CODIGO) that a new child row carries: a child's Append asks its master
  // (AcrescentaFilho). A master that draws codes overrides it to draw the code first when the
  // record has none (its SequencialNeeded); a code drawn so is consumed even when the record's
  // insert is then cancelled.
  virtual String CodigoParaFilho();

  // ---- the record's code
  // Draws the code of the record in progress into Codigo (a field of the main query) with Sorteio,
  // a draw that passes over the codes modules hold (GeraSequencial, ProximoCodigoAnoMes and their
  // kin) for the table Tabela and the company Empresa, its data keys. This module then holds that
  // code, process-wide (VtCodigosReservados.h), while its record is new and carries it: until the
  // record is stored or given up, or the module goes; no other module's draw hands it out. Sorteio
  // is kept for RenovaCodigoTomado. What it raises passes, Codigo as it was.
  void SorteiaCodigo(TNqField* Codigo, StringView Tabela, const String& Empresa, std::function<String()> Sorteio);
  // A save's step before it reads its record's code (a master's Post, before its SequencialNeeded):
  // when the record is new and its code, drawn by SorteiaCodigo before this save (at a child row's
  // Append, or for a save refused since), is stored now (a save of another connection, which no
  // hold reaches), it is drawn again the same way and set in the record and in every row of its
  // child modules (theirs in turn) that carries it, in the second column of their key: GetCodigo and
  // the children answer the new code. The audit rows those rows wrote under the code given up wait
  // for the save's unit (MoveAuditoriasDoCodigo). A draw that raises passes, the record as it was.
  void RenovaCodigoTomado();
  // A save's step inside its unit, before the unit's audit row: the audit rows that the modules of
  // the new record wrote under a code of it given up (RenovaCodigoTomado) are moved to its code, so
  // that the unit stores them with the record or takes them back with it. Database errors pass.
  void MoveAuditoriasDoCodigo();

 protected:
  // ---- declarations (constructors)
  // The main query: named "qry" + Tabela, SQL "select * from " + Tabela, "/*wherebegin*/",
  // "/*whereend*/", TableName Tabela, KeyFields Chaves (";"-separated), cached updates, its
  // fields in the declared order, bound to the module's connection. It becomes QueryPrincipal.
  TQueryDoModulo* DeclaraQueryPrincipal(StringView Tabela, StringView Chaves, std::initializer_list<TCampoDeclarado> Campos);
  // An auxiliary query named Nome with its SQL, bound to the module's connection (its
  // parameters built from the SQL). It refuses as VerificaSessao before it reaches the database.
  // A row inserted, edited, posted or deleted in its cache while a transaction is open on the
  // connection is a change of the module (AcompanhaTransacao).
  TQueryDoModulo* DeclaraQuery(StringView Nome, const String& SQL);

  // The save path's whole-cache applies (TGravacaoDoRegistro::AplicaEConfirma, AplicaExclusao).
  static void AplicaEConfirma(std::initializer_list<TNqQuery*> Queries) { TGravacaoDoRegistro::AplicaEConfirma(Queries); }
  static void AplicaExclusao(TNqQuery* Principal, std::initializer_list<TNqQuery*> Filhas = {}) {
    TGravacaoDoRegistro::AplicaExclusao(Principal, Filhas);
  }

  // The field of that column of the main query (EDatabaseError when it has none).
  TNqField* Campo(StringView Coluna) const;
  // The same for a setter: the main query's row in insert or edit state, else the refusal above.
  TNqField* CampoEmEdicao(StringView Coluna) const;
  // Typed access to a column of the main query's current row; a getter reads null as "" or 0,
  // a setter needs the query in insert or edit state: else (a module closed, holding no record, or
  // its row in browse state) it raises EExpected "Não há registro em inclusão ou alteração para
  // receber o campo <column>.|<module>: ...", changing nothing (CampoEmEdicao).
  String LeTexto(StringView Coluna) const;
  void GravaTexto(StringView Coluna, const String& Valor);
  // The setter that stores null for an empty text.
  void GravaTextoOuNulo(StringView Coluna, const String& Valor);
  // The setter of a registry's code that a record names: stored without the blanks at its end
  // (blanks alone are the empty code).
  void GravaCodigo(StringView Coluna, const String& Valor);
  // The setter of a registry's code that a record may leave out: an empty text or blanks alone
  // (IsBlank) name no code and store null, as a save's check takes them; any other text as given.
  // The library's reads of such a column take a stored empty text and null alike.
  void GravaCodigoOuNulo(StringView Coluna, const String& Valor);
  // A registry's code that a module keeps outside its rows (a settlement's account, classes and
  // result centres, which its postings take): blanks alone are the empty code, no code; any other
  // text as given.
  static String CodigoOuVazio(const String& Valor);
  std::int32_t LeInteiro(StringView Coluna) const;
  void GravaInteiro(StringView Coluna, std::int32_t Valor);
  double LeReal(StringView Coluna) const;
  void GravaReal(StringView Coluna, double Valor);
  // A total the module derives (a sum of rows, a difference) written into Coluna: one that is no
  // finite number, or that the column cannot hold (see RecusaForaDaColunaNoSetter), raises
  // EExpected "Valor inválido para o campo <CampoDoTotal>.|<module>.<Nome>: ..." naming the total's field
  // as the host's getter and setter do, Origem saying what adds up to it ("the services and
  // items"), and changes nothing.
  void GravaTotal(StringView Coluna, double Total, const Char* CampoDoTotal, const Char* Nome, const Char* Origem);
  TDateTime LeData(StringView Coluna) const;
  // A date the connection's columns cannot hold (one an entry is given, a cancellation's, or one a
  // module derives) raises EExpected "Valor inválido para o campo <Coluna>.|..." and changes nothing.
  void GravaData(StringView Coluna, TDateTime Valor);

  // The number of a new child row: one more than the greatest SEQUENCIAL among the main table's
  // stored rows and the main query's rows (cached inserts included) whose columns equal Pai;
  // 1 when there is none. Never a count of rows, which gives a number again after a deletion.
  // The stored rows are read on the main query's connection, the values bound. A closed query
  // counts only the stored rows; an open one must be in browse state and returns to its row.
  std::int32_t ProximoSequencial(std::initializer_list<TChavePai> Pai);

  // ---- company codes
  // (a) the company selected on the owning facade.
  String EmpresaFinanceiro() const;
  // (b) the company last selected on any facade of the process.
  static String EmpresaGlobal();
  // (c) the session object's company, as the audit rows carry it.
  static String EmpresaDaSessao();

  // Draws the next code of Tabela for the company into Codigo: GeraSequencial on a temporary
  // query bound to the module's connection (QueryNaConexao), counter table
  // "K" + Tabela + "_Codigo", code column "Codigo", key "EMP_Codigo" (with the period:
  // "EMP_Codigo;AnoMes"), month step 12, no excluded codes, gaps filled. Without UsaAnoMes the
  // counter table is not used (the greatest code plus one). Through SorteiaCodigo: the module holds
  // the code drawn. EGeracaoSequenciais passes to the caller and Codigo stays as it was.
  void GeraCodigo(TNqField* Codigo, StringView Tabela, const String& Empresa, int TamanhoSequencia,
                  int TamanhoResultado, bool UsaAnoMes = false, const String& AnoMes = String());

  // ---- editing steps (TRegistroDe and TFilhoDe run them for the entity interface)
  // A record's new row: Intencao "I"; a closed main query is opened empty (AbreSemRegistros);
  // on an open one DescartaAlteracoes gives up a record left unsaved or refused; Append;
  // EMP_CODIGO := company (a); AbreFilhos (the children follow the new record: no rows);
  // AposAcrescentar.
  void AcrescentaRegistro();
  // Edit of the current row: Intencao "A"; VerificaSelecionado; VerificaEdicao; Edit.
  void EditaSelecionado();
  // Intencao as IntencaoAoCancelar says, then: a child module (owned by its master) cancels its
  // current row's insert or edit, the master's save or Cancel decides on its other rows; any
  // other module gives up its record (DescartaAlteracoes), as if it had never been appended, and
  // when that record was new (the one before it is current again) AbreFilhos, else
  // LeFilhosFechados.
  void CancelaEdicao();
  // Gives up the record in progress and everything pending with it: the main query's insert or
  // edit is cancelled and its cached changes dropped, the same in every module this one owns
  // (its child modules, theirs in turn), then DescartaPendente. A failed or refused save, or
  // the host's rollback, leaves nothing that a later save would write. Rows already saved stay,
  // and a code drawn for the record stays consumed.
  void DescartaAlteracoes() override;
  // The same for every module this one owns (its child modules, theirs in turn), this module's own
  // main query left as it is: a master whose record went, or was given up, drops what its
  // children held for that record.
  void DescartaFilhos();

  // Made just before a unit of work of Modulo (a save or a deletion) starts on its connection.
  // With a transaction (the host's) open there, the module follows it from now on, ahead of the
  // unit's applies. Without one, the unit starts the module's own transaction, and while this
  // lives the module does not follow it: the step decides what a failure leaves (a refused
  // record stays to be corrected).
  class TTransacaoPropria {
   public:
    explicit TTransacaoPropria(TEntityDataModule& Modulo);
    ~TTransacaoPropria();
    TTransacaoPropria(const TTransacaoPropria&) = delete;
    TTransacaoPropria& operator=(const TTransacaoPropria&) = delete;

   private:
    TEntityDataModule* fRegistro = nullptr;  // when it marks the record module
  };

  // A change of this module (a child's is its master's): when a transaction the module did not
  // start is open on its connection, the record module follows it, told once when it ends; when
  // none is, but its facade owes the end of a lost one (TemTransacaoPerdida), it follows that one
  // through the facade.
  void AcompanhaTransacao();

  // Hooks of the steps, for a module to override; they do nothing here.
  // A master opens each of its child modules over its current record (a new one has no rows
  // yet), a child that is a master its own in turn; opening drops what a child held pending.
  // Invariant: after the master's Open, Find (each way it finds), Append, Post, Cancel and
  // Delete, a child lists the current record's rows and no other, so that an edit through it
  // reaches that record alone. The frame runs it after Append, after a Cancel or a refused save
  // that took a record away (SalvaProtegido's recoveries), the master after whatever else moves
  // its current record. A save keeps its children as they are: they were opened over the record.
  virtual void AbreFilhos() {}
  // DescartaAlteracoes: what the module keeps for the record in progress outside its main query.
  virtual void DescartaPendente() {}
  // A record module's refused save that reads its rows again (rsReabre, a registry's): the record
  // in progress is given up (the main query's insert or edit cancelled), the main query read again
  // on its last condition (LeMesmaCondicao), and the module is on the record that was current, the
  // one before a new record's Append or the one edited (its key as read), when the rows read hold
  // it; else it holds none (EsvaziaComFilhos), never another record, which the host's next Edit
  // would change. The children follow the current record (AbreFilhos).
  void DesisteRelendo();
  // After AcrescentaRegistro's AbreFilhos: the new record's own defaults.
  virtual void AposAcrescentar() {}
  // The module's refusals to edit the current row, each an Exception with its message.
  virtual void VerificaEdicao() {}

  // The operation in progress: "I" insertion, "A" alteration, "E" exclusion, "C" cancellation,
  // "0" after Cancel (modules that keep it so); empty at first.
  String Intencao;
  TIntencaoAoCancelar IntencaoAoCancelar = TIntencaoAoCancelar::icMantem;
  // A Post without a row in insert or edit state writes nothing and raises nothing (a
  // settlement's), instead of VerificaRegistroEmEdicao's refusal.
  bool PostSemEdicaoNadaGrava = false;

 private:
  // The save path recovers a refused save's record (Recupera).
  friend class TGravacaoDoRegistro;
  // The outermost entity module among the owners (this one when its owner is none): the record
  // module that follows the transaction for its children too.
  TEntityDataModule& Registro();
  // The facade that owns the record module; nullptr when none does.
  const TdmdVtFinanceiro* FachadaDona() const { return fFachada; }
  // Entrada's checks of an operation of kind Tipo: those VerificacoesDe(Tipo) names, in the
  // order of cmake/EntryKinds.cmake.
  void VerificaOperacao(TOperacao Tipo, const Char* Nome);
  // The refusals of ExigeFinitoNoSetter and ExigeFinito, out of line: a setter's entry carries the
  // test alone.
  [[noreturn]] void RecusaNaoFinitoNoSetter(double Valor, const Char* Setter, const Char* Parametro) const;
  [[noreturn]] void RecusaNaoFinito(double Valor, const String& Mensagem, const Char* Nome,
                                    const Char* Parametro) const;
  [[noreturn]] void RecusaDataNoSetter(TDateTime Valor, const Char* Setter, const Char* Parametro) const;
  // GravaData's refusal of a date Coluna cannot hold, out of line.
  [[noreturn]] void RecusaDataNaColuna(StringView Coluna, TDateTime Valor) const;
  [[noreturn]] void RecusaData(TDateTime Valor, const String& Mensagem, const Char* Nome, const Char* Parametro) const;
  // CampoEmEdicao's refusal, out of line.
  [[noreturn]] void RecusaCampoSemEdicao(StringView Coluna, TDataSetState Estado) const;
  // The transaction followed ended: without reaching the database, what the module holds goes,
  // and so do the rows its queries read inside it (they may be of saves it took back). A module
  // that read none there is on the record current before its changes (the one before a new
  // record, as Cancel leaves it), whose rows its children read again when another record was
  // current, or holds none when they cannot be read: never a record without its rows.
  void FimDaTransacao(bool committed) noexcept;
  // Its open main query and its children's, theirs in turn, hold no row, in memory alone
  // (TNqQuery::EmptyRows): each keeps its text and prepared statement, and its next read (the
  // host's next Find of the record) reads the database. A closed one stays closed.
  void EsvaziaComFilhos() noexcept override;

  // What the connection tells; a member rather than a base, so that the modules' classes carry
  // no second table of virtual functions.
  class TOuvinte final : public TNqTransactionListener {
   public:
    explicit TOuvinte(TEntityDataModule& Modulo) : fModulo(Modulo) {}
    void TransactionEnded(bool committed) noexcept override { fModulo.FimDaTransacao(committed); }

   private:
    TEntityDataModule& fModulo;
  };

  // The main query's fields declared narrower than their columns, with the columns' characters.
  std::vector<std::pair<const TNqField*, int>> fColunasMaiores;
  // The current connection and NumeroDaSessao when the module was made.
  TNqServerConnection* fConexao;
  // The dates fConexao's columns hold (its DateRange, which lives as long as it), the calendar's
  // without a connection.
  const TDateTimeRange* fDatas;
  std::uint64_t fSessao;
  // Found once, when the module is made: a module keeps its owner, which outlives it.
  const TdmdVtFinanceiro* fFachada = nullptr;
  // On the record module: whose transaction listeners it is on (the connection's, or its facade's
  // for a lost transaction), and how many TTransacaoPropria live.
  enum class TAcompanhamento : std::uint8_t { Nenhum, Conexao, FachadaPerdida };
  TAcompanhamento fAcompanhando = TAcompanhamento::Nenhum;
  int fTransacoesProprias = 0;
  // A new record (being appended, or kept after a refused save) is in the main query.
  bool NovoEmCurso() const;
  // SalvaProtegido's recovery of Query, the main query of Modulo (nullptr: of no module), but for
  // a record module's reading again (DesisteRelendo).
  static void Recupera(TNqQuery* Query, TRecuperacaoSalvar Recuperacao, TEntityDataModule* Modulo);
  // The values of the main query's key columns in its current row; none without a row.
  std::vector<Variant> ChaveDoAtual() const;
  // The same as the row was read (its original values: an edit of a key column is not the stored
  // row's key); none without a row or for a row not stored.
  std::vector<Variant> ChaveLidaDoAtual() const;
  // Back on the record current before the last Append, when the main query still holds it.
  void VoltaAoAnterior();
  // The key of the record current before the record module's last Append, for its Cancel.
  std::vector<Variant> fChaveAntesDoAcrescimo;
  // The code of the new record drawn by SorteiaCodigo (a record module's), and how.
  struct TCodigoSorteado;
  std::unique_ptr<TCodigoSorteado> fSorteio;
  // What holds that code in the process's registry.
  TDonoDeCodigo fDonoDoCodigo;
  // The registry holds a code for this module (a record module's).
  bool fSeguraCodigo = false;
  // Gives the registry's code up when the record no longer carries it as a new record (stored,
  // given up, another one current, its code changed); run on the module's own thread at the end of
  // each of its entries (TEntrada) and of a transaction followed, and so never from another
  // module's draw. A hold left a call longer only makes other draws pass over its code meanwhile.
  void ConfereCodigo() noexcept;
  // Draws with Sorteio until this module holds the code drawn (ReservaCodigo), then sets it; after
  // 100 draws given codes other modules hold (a host's threads drawing beside each other without
  // end) it raises, nothing held and Sorteio's field as it was.
  void SorteiaEReserva(const TCodigoSorteado& Sorteio);
  // An audit row just written by a module of this record module's tree (GravaAuditoria): noted
  // when written under the code the record module holds.
  void NotaAuditoria(const TLinhaAuditoria& Linha) const;
  // Velho becomes Novo in every row of the child modules (theirs in turn) whose key's second column
  // (the record's code) holds it, through the rows' edit (cached changes of rows not stored).
  void TrocaCodigoDasLinhas(const String& Velho, const String& Novo);
  // A main query read in the transaction followed on the connection.
  bool fLeuNaTransacao = false;
  // The main query was emptied by EsvaziaComFilhos and has not been opened since (LeMesmaCondicao).
  bool fEsvaziada = false;
  TOuvinte fOuvinte{*this};
};

// The owner of a child module as its master's class; EInvalidCast when it is anything else.
template <class Mestre>
Mestre& MestreDe(const TComponent& Modulo) {
  auto* mestre = dynamic_cast<Mestre*>(Modulo.Owner());
  if (mestre == nullptr) throw EInvalidCast(u"Invalid class typecast");
  return *mestre;
}

// A record module: the entity interface Interface (on IDBEditActions) over Base (the frame or a
// class derived from it), with Append, Edit and Cancel carried out by the frame's steps. A
// module overrides the hooks, or the operation itself where it does something else.
template <class Base, class Interface>
class TRegistroDe : public Base, public Interface {
 public:
  using Entidade = Interface;
  void Append() override { this->AcrescentaRegistro(); }
  void Edit() override { this->EditaSelecionado(); }
  void Cancel() override { this->CancelaEdicao(); }

 protected:
  using Base::Base;
};

// A child module: the entity interface Interface (on IDBEditAndNavigateActions) over Base, with
// Edit and Cancel carried out by the frame's steps and the moves and end tests on the main
// query. Append names the master and its column (TModuloFilho::AcrescentaFilho), so each child
// gives it.
template <class Base, class Interface>
class TFilhoDe : public Base, public Interface {
 public:
  using Entidade = Interface;
  void Edit() override { this->EditaSelecionado(); }
  void Cancel() override { this->CancelaEdicao(); }
  void First() override { this->QueryPrincipal()->First(); }
  void Last() override { this->QueryPrincipal()->Last(); }
  void Prior() override { this->QueryPrincipal()->Prior(); }
  void Next() override { this->QueryPrincipal()->Next(); }
  bool Eof() override { return this->QueryPrincipal()->Eof(); }
  bool Bof() override { return this->QueryPrincipal()->Bof(); }

 protected:
  using Base::Base;
};
