#pragma once
// The host's whole interface to the library: IFinanceiro, handed out by GetFinanceiro, and the
// interfaces of the objects it creates. Self-contained: a host includes this header and
// nothing else of the project. DARUZ_VERSION (daruz/Version.h) is the version of the library
// these headers belong to, the text GetVersion answers.
//
// Calling order: GetFinanceiro; SetDriverNameBanco, SetUsuarioBanco, SetSenhaBanco; Open;
// SetEmpresa; then anything else.
//
// One session per process: the current database connection, the selected company, the company
// and local settings, the session object that business code reads them from, the date and
// number formats and the application's exception handler are process-wide. Each GetFinanceiro
// makes its new facade the session, its connection included, for every thread: a facade made
// only to read GetVersion, or left open or closed, does not hinder the one made after it. Keep
// one facade per process. After a newer GetFinanceiro:
// - an earlier facade acts on the newest facade's session and connection: SetEmpresa selects the
//   company there, loading its settings from the newest facade's database, and GetEmpresa
//   answers it; StartTransaction starts the transaction on the newest facade's connection, and
//   its Commit or Rollback ends it there; the lists, JSON texts, look-ups and documents answer
//   from the newest facade's database. Only Open, IsOpen, Close and the connection's driver,
//   user and password stay its own, on its own connection, which nothing else uses any more. A
//   transaction it started before runs on to its outermost Commit or Rollback on the connection
//   it started on, and the modules it makes meanwhile (which work on the newest facade's
//   connection, below) raise EExpected "A transação desta fachada está aberta em outra conexão;
//   termine-a com Commit ou Rollback antes.|..." at each Post, Delete or other write until that
//   Commit or Rollback, instead of writing apart from that transaction and waiting on its locks
//   (a refused Post leaves its record to be posted again);
// - one facade's transaction at a time in the process: while one facade's transaction is open
//   (from its StartTransaction to its outermost Commit or Rollback, or until a Close or Open of
//   the connection it runs on rolls it back: another facade's StartTransaction on that connection
//   stays refused until that Commit or Rollback, which is owed there), the other facades' work
//   that would write is refused, whichever connection it would run on, so that none of it joins,
//   or waits on, that transaction. Another facade's StartTransaction, and a Post or Delete
//   through an entity module that another facade made (with its GetXxx: the module belongs to
//   that facade), raise EExpected "Outra fachada tem uma transação aberta neste processo;
//   termine-a com Commit ou Rollback antes.|..." at once: nothing is written and nothing changes
//   on either facade (a refused Post leaves its record in its insert or edit state, to be posted
//   again, and the owner's Commit or Rollback leaves it so). Any other write of such a module or
//   facade (a child row's Append that draws its record's code, a cancellation, RenegociarCRE,
//   ...) raises before it writes: that EExpected, or the operation's own failure text where it
//   words its failures itself. Reads (finds, look-ups, lists) stay allowed, and work through the
//   facade that owns the transaction nests in it as before. A facade released (or its plugin
//   unloaded) with its transaction open holds it, and keeps refusing the others, until the
//   process ends: end a facade's transaction with Commit or Rollback before letting it go;
// - an entity module made before it (and every module that one hands out) belongs to the
//   replaced session: every call of it afterwards but AddRef, Release and QueryInterface (its
//   getters, setters, moves and end tests as much as Find, Open, Append, Edit, Post, Delete and
//   the like) raises EExpected "Este módulo pertence a uma sessão substituída por um
//   GetFinanceiro mais novo.|..." before anything of it runs; get the module again from a
//   facade;
// - an entity module made after it, through any facade, does all its work on the newest
//   facade's connection: its records, the codes it draws, its audit rows, its look-ups and the
//   rows written beside it. Its company is the newest session's, and the company of child rows
//   (instalments, services, items, apportionments and their kin) is the company last given to
//   SetEmpresa on any facade.
//
// Threads: every call runs on the caller's thread, and the library locks none of that
// process-wide state. The only threads it starts are GetBoletoPDFStream's: it writes the PDF's
// pages on one helper thread while it lays out the slips (and fills a PDF of 128 MB or more into
// the result on up to three more), and joins them before it returns; the embedded Firebird
// engine runs threads of its own. Calls from several threads, GetFinanceiro included,
// must be serialised by the host, process-wide (not only per facade): one call into the library
// at a time. A host that works on several threads takes one lock around each call, or around
// each group of calls that belong together: SetEmpresa and the saves that follow it, and a
// transaction, from StartTransaction to its outermost Commit or Rollback. Threads that each have
// a facade of their own and lock each call alone are kept apart by the refusal above: a thread
// whose StartTransaction or save is refused tries it again once the other's transaction ended
// (the refused record waits in its module). One facade shared by two threads whose transactions
// interleave merges them (either thread's Commit or Rollback ends both): a host error that the
// library does not detect.
//
// Ownership: the facade and the entity modules it creates are components of the library; their
// AddRef and Release count nothing and releasing the last reference frees nothing. Facades are
// never freed: each lives, with its connection and what it created, until the process ends. Each
// call of an entity-module GetXxx (GetCliente, GetContasaReceber, ...) makes a new module, with its
// queries and child modules, that also lives until the process ends: a host that asks for a module
// per request grows by one module each time. A long-running host gets each module it uses once from
// the newest facade and keeps it, and gets them once more after a newer GetFinanceiro. A kept
// record module (ICliente, IContasaReceber, ...) keeps in memory every record saved through it
// since it was last opened (by Open, Find, or its first Append after Close), its child modules only
// the current record's rows, so its memory grows with each save: about 4 kB a save of a customer
// and a receivable with one service and one instalment (the heap grew by 42.5 MiB over 10,000 such
// saves, where closing the customer module and opening the receivable module every 100 saves held
// it at 3.4 MiB; the CPU time a save, 29 to 45 ms against 31 to 42 ms, rose alike with the
// database's size). Close or Open such a module every hundred saves or so: it lets those records
// go. Nothing else stays in a kept module from one save to the next: a refused Post is given up by
// Cancel (see IDBEditActions), and the host's Rollback leaves every module clean (see IFinanceiro).
// IAlmoxarifado, IDanfe and the collection data count references and free themselves with the last
// one, so hold every interface in an IPtr.
//
// Errors: failures are raised as C++ exceptions, daruz::Exception or a descendant of it
// (daruz/Exceptions.h; the library's own descendants are caught as daruz::Exception). A
// message's text before the first "|" is for the user; the rest is technical detail: a database
// error that a saving operation translates reads "<Portuguese message>|<the database's own
// message>". These refusals arrive as EExpected, before anything is written:
// - the text checks of every write (a save, an update, a procedure call): a text longer than its
//   column, or holding a character the column cannot hold, names the field or parameter and
//   its limit: "O campo NOME aceita até 80 caracteres; o texto tem 300.|..." on a module's
//   save, "O parâmetro NewNrBoleto aceita até 30 caracteres; o texto tem 40.|..." where the
//   library writes directly, or "O campo NOME contém o caractere ...|..." (a Post checks every
//   text of its row so, naming the field the host set, before its look-ups and audit row read
//   it; the character shows escaped, see below). A look-up given a code longer than its
//   column, at any length, is no error: it finds nothing, or answers an empty list, and
//   SetEmpresa selects it as any company without rows. No statement carries
//   NUL (U+0000): a value that a write sends holding it is refused, "O campo CODIGO contém o
//   caractere de controle U+0000.|..." on a module's save ("O parâmetro ..." where the library
//   writes directly), so SetCodigo and the other setters of a code take it and Post refuses it,
//   storing nothing; a look-up given a code, CNPJ/CPF or parent holding it finds nothing, or
//   answers an empty list, without an error; and a row that another program stored with NUL is
//   saved again as before, and deleted, where the host does not change that value (its audit
//   row shows each NUL, in its data and in its key alike, as the text "<U+0000>", every other
//   character as it is; on SQL Server only where that value is no part of the record's key: no
//   text holding NUL is bound there, and such a save or deletion is refused);
// - a code saved without its row (an establishment, result centre, customer, service, modality and
//   the like), naming the field and the code: "Serviço 9999 não cadastrado.|..."; a code longer
//   than its column has no row, and shows cut to the column's length and "…". Every code a save
//   writes that names a registry's row is checked so, where the database keeps a foreign key too
//   (its refusal never comes first): a record's and its rows' codes, and a settlement's financial
//   account and the classes and result centres of the amounts it has, which its postings take. A
//   municipality is looked up in the state its record names beside it ("Município 99999 não
//   cadastrado."); CFOP, the tax situations, the states and the users are one list for every
//   company. Revenue and expense classes refused by their nature are not among these: a
//   receivable's revenue, a payable's class and an expense line's class, refused as plain
//   daruz::Exception, "Receita 9.99 não possui natureza de entrada.", "Natureza não encontrada."
//   and "Despesa não encontrada.", and an advance's revenue at its setter ("É necessário atribuir
//   uma receita ..."); every other class is, a posting's and its apportionments' among them
//   ("Receita 9.99 não cadastrada.").
//   Nor are the codes of registries the schema keeps no table of (a supplier's or result centre's
//   group, a seller's sales table, a product's classifications and PIS, COFINS and IPI situations),
//   nor a record's links to other records (a posting, payable, invoice or order it names), nor the
//   supplier and document type the withheld-tax payables take from the company's settings: they are
//   stored as given. Blanks at a code's end are no part of it, as for the registries' own codes:
//   the setters of the codes a document names (its customer, products, services and stock centres
//   on stock documents, requisitions, sales orders, outgoing invoices and receivables, and a
//   receivable's establishment, result centre and revenue) drop them, so a code of blanks alone is
//   taken as the empty one. A code a record may leave out (each but those it needs, below, and
//   those a row's key holds: a customer service's service, an expense line's establishment and
//   result centre), left empty or given as blanks alone, is stored as null, no code, as a
//   customer's seller is (so the foreign key of a customer's collection agent never meets an empty
//   one); the library's reads of such a column take an empty text another program stored and null
//   alike.
//   A save checks the codes of its record and of the rows it inserts or
//   changes (a row stored unchanged is not read again), a registry's codes read in batches of at
//   most 10 per statement, each looked up on the registry's key;
// - a code the record needs left empty or given as blanks alone, naming the field: "O campo
//   Centro de Estoque é obrigatório.|<module>: <table>.<column> is empty". A record needs: on
//   stock entries, issues and purchase and sales returns the stock centre, on transfers the
//   origin ("Centro de Estoque de origem") and the destination ("Centro de Estoque de destino"),
//   and on these and on requisitions each item's product ("Item"); on sales orders each item's
//   product and each service row's service ("Serviço"); on outgoing invoices each line's
//   product; on receivables the customer ("Cliente") and the establishment ("Estabelecimento"),
//   each service row's service and modality ("Modalidade"), each item's product and each
//   apportionment row's establishment, result centre and revenue ("Estabelecimento do rateio",
//   "Centro de Resultados do rateio", "Receita do rateio"). A requisition's stock centre, a sales
//   order's and an outgoing invoice's customer, and a receivable's revenue and result centre may
//   be left empty (a receivable without apportionment rows is then refused by its other checks,
//   see IContasaReceber). As the registry check, this one reads only what the save writes: a row
//   it inserts, or a code it changes, so a record that another program stored without such a
//   code is saved again in its other columns;
// - a date or value that is no finite number (NaN, an infinity; -0 is taken as 0), a date that
//   the connected database's date columns cannot hold (on the embedded engine one before
//   01/01/0001 or after 31/12/9999 23:59:59.9999; on SQL Server, whose datetime the library
//   writes, one before 01/01/1753 or after 31/12/9999 23:59:59.998), or a number its column cannot
//   hold (a decimal column's beyond the currency range, 922337203685477.5807 in absolute value, a
//   smallint's beyond -32768 to 32767) given to a setter, naming the field, before anything of the
//   row changes: "Valor inválido para o campo Vencimento.|..." (no row holds such a value, so none
//   keys a search or fills a column, and none is stored as another date or number); such a date
//   that an entry writes (an instalment's or a settlement's cancellation date), naming its column:
//   "Valor inválido para o campo DTCANCEL.|..."; such a date, or a number that is no finite one,
//   given to a search, a payable instalment's Find or FindByValue, a payable settlement's Find, a
//   payable's FindContasaPagarEmAberto or a requisition's FindRequisicoes: "Data do vencimento
//   inválida para a procura.|...", "Valor do vencimento inválido para a procura.|...", "Data de
//   emissão inválida para a procura.|..." or "Data da requisição inválida para a procura.|...";
//   and a total that a Post derives and its column cannot hold (a receivable's value from its
//   services and items, its discount, taxes and gross value, a receivable service's value, a
//   payable's gross value, a posting's value from its apportionments), naming the total's field:
//   "Valor inválido para o campo Valor.|...", nothing stored;
// - a module of a replaced session (see above): "Este módulo pertence a uma sessão substituída
//   por um GetFinanceiro mais novo.|...";
// - a child row's Append while its master holds no record for the row to carry the code of (the
//   master closed, its Open that selects nothing, the Cancel of its new record, its Find that
//   found nothing; a commission's master is the services module's current row): "Não há registro
//   de <the description of the master's table> para a linha de <the description of the child's
//   table>: procure-o (Find) ou inclua-o (Append) antes.|...", nothing changed;
// - another facade's open transaction (see above): "Outra fachada tem uma transação aberta neste
//   processo; termine-a com Commit ou Rollback antes.|...", and a write of a module working on
//   another connection than its own facade's open transaction: "A transação desta fachada está
//   aberta em outra conexão; termine-a com Commit ou Rollback antes.|...";
// - a facade's transaction lost to a dropped connection or to another facade's Close or Open
//   (see IFinanceiro::StartTransaction): "A transação desta fachada foi desfeita porque ...; nada
//   é gravado até o seu Commit ou Rollback.|...";
// - the refusals that the operations below name as EExpected (a database schema older than the
//   library's, a slip request of no line or of more than 60,000, ...);
// - and, taken back with its unit rather than before anything is written, an update of a record or
//   row that is no longer stored (another user deleted it, or changed its key, since the module
//   read it): a save, an own-row entry, or the totals a payable's instalment or expense line
//   deleted from its browse state writes, refuses its whole unit, nothing of it stored, "O
//   registro <its key after the company, the values separated by " / "> da tabela <the table's
//   description> não está mais gravado: outro usuário o excluiu ou alterou sua chave. Nada foi
//   gravado.|..."; a registry then gives the record up as after any refused save (see
//   IDBEditActions; its module holds none when the record is gone), any other module keeps it in
//   its insert or edit state, to be given up (Cancel). A deletion of a row no longer stored stays
//   done: the row is gone, as asked.
// The other refusals of the business rules arrive as plain daruz::Exception with their own
// texts, such as "Soma dos serviços/itens difere da soma dos vencimentos (descontado os
// impostos)." or "Totalização dos valores das receitas não corresponde ao valor do documento.",
// each followed by the totals. Results that carry binary data (PDF streams, GetDanfe) report
// failure instead as text beginning "@ERRO:" followed by the message.
// A refusal that repeats the host's text (a code, an identifier, a refused character, a code or name
// stored from it; a refused renegotiation's answer too) shows it escaped, so that
// the text before the first "|" is the whole sentence on one line and two texts never show alike:
// a backslash as "\\", "|" as "\x7C", CR, LF and tab as "\r", "\n" and "\t", the other control
// characters (U+0000-U+001F, U+007F-U+009F) as "\x" and two hexadecimal digits, and characters
// that move or hide text where it is shown (the line separators U+2028 and U+2029, the direction
// and zero-width controls such as U+202E and U+200B) as "\u" and four: the code ZZ|X shows as
// "ZZ\x7CX", the text ZZ\x7CX as "ZZ\\x7CX". The session log writes each line's text the same way.
//
// C++ ABI: the interface passes std::u16string, std::vector and exceptions by value, so the host
// must be built with the same standard library and string ABI as the library (libstdc++ with
// the _GLIBCXX_USE_CXX11_ABI value of DARUZ_GLIBCXX_USE_CXX11_ABI) and as C++17 or later. A
// host built otherwise fails to compile here, with a message naming the cause.
#if !defined(__cplusplus) || __cplusplus < 201703L
#error "daruz: the library's interface needs C++17 or later (-std=c++17); this host is compiled with an older C++ standard"
#endif

#include "daruz/Version.h"

#include <string>

#if !defined(__GLIBCXX__)
#error "daruz: libdaruz is built with libstdc++; this host uses another C++ standard library, whose std::u16string and std::vector cannot cross the library's interface"
#elif DARUZ_GLIBCXX_USE_CXX11_ABI && !_GLIBCXX_USE_CXX11_ABI
#error "daruz: libdaruz is built with the C++11 string ABI (_GLIBCXX_USE_CXX11_ABI=1); this host is compiled with _GLIBCXX_USE_CXX11_ABI=0, whose std::u16string cannot cross the library's interface"
#elif !DARUZ_GLIBCXX_USE_CXX11_ABI && _GLIBCXX_USE_CXX11_ABI
#error "daruz: libdaruz is built with the old string ABI (_GLIBCXX_USE_CXX11_ABI=0); this host is compiled with _GLIBCXX_USE_CXX11_ABI=1, whose std::u16string cannot cross the library's interface"
#endif

#include <cstdint>
#include <vector>

#include "daruz/Exceptions.h"
#include "daruz/Interfaces.h"

namespace daruz {

// Rows of a list: one element per row, the row's fields joined by "|".
using TLista = std::vector<String>;
using IListaEmpresas = std::vector<String>;
using IListaCRD = std::vector<String>;
using IListaCES = std::vector<String>;
using IListaItens = std::vector<String>;
using IListaRequisitantes = std::vector<String>;
using IListaEstoquesPRO_CES_LOTE = std::vector<String>;
using IListaEstoqueAtivoComLote = std::vector<String>;

// Every interface below, so that any of them may name any other.
class IAdiantamentoCliente;
class IAgenteCobrador;
class IAlmoxarifado;
class IBaixaVencimentoCartaoaReceber;
class IBaixaVencimentoChequeaReceber;
class IBaixaVencimentoaPagar;
class IBaixaVencimentoaReceber;
class ICentroDeResultado;
class ICentroEstoque;
class ICliente;
class IComissionadosServicosaReceber;
class IContasaPagar;
class IContasaReceber;
class IDadosColeta;
class IDadosColetaFornecedor;
class IDadosColetaItem;
class IDanfe;
class IDespesasaPagar;
class IDevolucoesEntrada;
class IDevolucoesSaida;
class IDocContasaPagar;
class IEntradas;
class IFinanceiro;
class IFornecedor;
class IItens;
class IItensDevolucoesEntrada;
class IItensDevolucoesSaida;
class IItensEntrada;
class IItensNotaFiscalSaida;
class IItensPedidoDeVenda;
class IItensRequisicao;
class IItensSaida;
class IItensTransferenciaEstoque;
class IItensaReceber;
class ILancamentos;
class IMunicipio;
class INotasFiscaisEntrada;
class INotasFiscaisSaida;
class IParcelasDoPrazoDePagamento;
class IPedidoDeVenda;
class IPrazoDePagamento;
class IRateioLancamentos;
class IRateiosaReceber;
class IReceitasDespesas;
class IRequisicoes;
class ISaidas;
class IServicos;
class IServicosCliente;
class IServicosPedidoDeVenda;
class IServicosaReceber;
class ITransferenciaEstoque;
class ITransportadora;
class IVencimentosCartoesaReceber;
class IVencimentosChequesaReceber;
class IVencimentosaPagar;
class IVencimentosaReceber;
class IVendedorRepresentante;

using TArrayDadosColeta = std::vector<IPtr<IDadosColeta>>;
using TArrayDadosColetaItem = std::vector<IPtr<IDadosColetaItem>>;
using TArrayDadosColetaFornecedor = std::vector<IPtr<IDadosColetaFornecedor>>;

// ICliente and IContasaPagar add an own Post or Edit with an argument whose default makes Post()
// or Edit() on them call the usable one; the base's operation keeps its slot (reached through
// IDBEditActions) and always raises. The hiding is intended; compilers report it at the base's
// declaration, hence the span of the pragma.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
#endif

// Editing one record. A Post stores the row of an Append or an Edit (a child's Post its own row):
// with none in insert or edit state (a module closed, or emptied by the host's Rollback, or its
// row in browse state) it raises EExpected "Não há registro em inclusão ou alteração para
// gravar.|..." before any check and changes nothing; child rows pending for a master in browse
// state wait for the Post that follows its Edit. A settlement's Post with nothing appended writes
// nothing and raises nothing.
// A Post that raises leaves the record in its insert or edit state with its
// child rows, to be corrected and posted again, but for the registries (customers, suppliers,
// products, services, carriers, payment terms, result centres, sellers, collection agents), whose
// modules give up a record the database refuses at once (a customer's duplicate CNPJ/CPF too, a
// Post that meets a dropped connection, and one that updates a record or row no longer stored),
// while the library's own checks (a text, a code without its row, a value it needs) leave it in
// its insert or edit state as in every other module: the module is then on the record current before its
// Append, or on the record edited, or holds none when the rows it reads again do not hold that
// record, never on another record; its child modules list that record's stored rows (a payment
// term's or customer's new record given up over a dropped connection leaves none); its next Edit
// edits that record or is refused. A Post stores its record whole or not at
// all, its audit row included (a refused audit row refuses the save), inside the host's transaction
// too: one refused there takes back its own rows alone, the host's earlier work stays, and the
// host's Commit stores no row of the refused record. A Delete that raises has deleted nothing: the
// record is current again (an unsaved row too) and nothing of the deletion goes with the module's
// next save, while the other rows pending in the module, and a master's child rows, stay for the
// master's save; a master's Delete that stands takes its stored child rows with it and writes none
// of those still pending.
// A child row is stored only through its own Post (what reaches the database when: see the entity
// interfaces' notes): a row whose Post is refused at its audit row stays in its insert or edit
// state, and the master's Post is refused until that row is posted or cancelled; a row whose Delete
// is refused stays, and nothing of the deletion goes with the master's save. While a row of a child
// module is in insert or edit state, the master's Post, Delete, Open and finds (Find and its kin,
// of any record) raise EExpected "Há uma linha de <the description of the child's table> não
// gravada: grave-a (Post) ou cancele-a (Cancel) antes.|<module, table, state>" and change nothing,
// the row kept to be posted, and so do that child's First, Last, Prior, Next, Append, Edit, Find
// and Open (an instalment's CancelarVencimento too, and its ApplyUpdates<table>); a row of a
// child's own child (a service's commission) refuses the same, and that child's Post and Delete
// too. A move of any module (a requisition's First, Last, Prior
// and Next too), a settlement's CancelarBaixa and an instalment's CancelarVencimento raise the
// same while the module's own row is in insert or edit state, and post nothing: no record is stored
// past its own Post. A child row whose Post raises is the row it was before it (an instalment's
// number drawn then is taken back), and its Cancel gives it up. Cancel of a record
// leaves the module as if the record had never been appended, its child rows (an invoice's lines,
// an order's items) included, on the record current before its Append (a registry whose refused
// save reads its rows again may hold none then, never another record); Cancel of a child row
// gives up that row alone. Append gives up a
// record left unsaved the same way. A code drawn within a save that the host rolls back, or within
// a Post that is refused, is drawn again by the next save; a receivable or a sales order with
// year-month codes draws its code from its counter table when its first child row is appended, and
// given up outside a transaction of the host that code stays consumed. A code drawn before the
// record's Post (at its first child row's Append, or kept through a refused Post) is that record's
// alone in the process while the record is new: no module of any facade or thread draws it. It is
// final when the Post stores the record: when another program or connection stored a record under
// it meanwhile, the Post draws the code again and stores the record, its child rows and the audit
// rows they wrote under the new one, which GetCodigo and the children answer. The audit rows that a
// refused record's child rows wrote at their own Post stay, under its code.
class DARUZ_PUBLIC IDBEditActions : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{193505EA-78DD-437C-B98E-3797DEBB038E}");
  virtual void Append() = 0;
  virtual void Edit() = 0;
  virtual void Post() = 0;
  virtual void Cancel() = 0;
  virtual void Delete() = 0;
};

// Editing and walking a list of child rows.
class DARUZ_PUBLIC IDBEditAndNavigateActions : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{DD5743DF-80CA-41C3-85DE-17F1AB914B63}");
  virtual void First() = 0;
  virtual void Last() = 0;
  virtual void Prior() = 0;
  virtual void Next() = 0;
  virtual bool Eof() = 0;
  virtual bool Bof() = 0;
};

// Entity interfaces. Each declares its own operations after its base's, in slot order.
// - Open of a record selects nothing (ready for Append); Open of a child selects the rows of
//   its master's current record and answers whether there are any. Find and its kin select by
//   their arguments and answer whether a row was found, but for a child handed out by its
//   master (below).
// - A getter reads one column of the current row (null reads as "" or 0); a setter writes it and
//   needs the record in insert or edit state: without one (a module closed, holding no record, or
//   its row in browse state) it raises EExpected "Não há registro em inclusão ou alteração para
//   receber o campo <column>.|..." and changes nothing. Where the name does not say which column, a
//   comment does.
// - A child handed out by its master (GetVencimentosaReceber, ...) is the instance the master
//   saves. The rule of its rows, said here alone (an entry's comment names only its own exception):
//   - Through the master's Post: every row inserted, changed or deleted in the child (or in its own
//     child) reaches the database with the master's Post and its checks, as one unit with the
//     record, or goes with the master's Cancel.
//   - At once, before that Post, only at these entries, each as one unit (when it raises nothing
//     of it is stored, and nothing of it goes with a later save); what one stored stays through
//     the master's Cancel, and no later save writes it again:
//     - a row's Post and Delete write the row's audit row where its module writes one, the row
//       itself waiting for the master's Post; an Append that draws its record's code writes what
//       the draw writes (see IDBEditActions);
//     - the own-row entries write the change of that one stored row alone, with what their
//       comment names: an instalment's CancelarVencimento (plain, cheque, card, payable), the
//       Delete of a payable's document and of a payment term's instalment, and the Delete of a
//       payable's instalment or expense line from the payable's browse state. Every other pending
//       change, the row's other columns too, waits for the master's Post. Of a row not yet stored
//       they store nothing of the row itself: a Delete takes it out of the module, a cancellation
//       waits with it for the master's Post, its audit row (module CANCEL<the row's table>)
//       written at once;
//     - the statement entries write stored rows of a child's table by a statement of their own,
//       with no audit row, beside the rows the module holds: IContasaReceber's
//       CancelaVencimentosDiversosEmAberto and AlteraVencimentoDiversoEmAberto (its plain
//       instalments), ICliente's CancelamentoTodosServicosAtivos (its services),
//       IVencimentosaReceber's ExluirTodasBaixas (the current instalment) and IVencimentosaPagar's
//       AutorizaPagamento, DesautorizaPagamento and AutorizaCPGRetroativos (instalments'
//       authorisations). While the module, or its master, holds a record with a row in insert or
//       edit state, each is refused with the refusal of an unposted row (see IDBEditActions), and
//       while a change of that record is pending (its master's or a child's) with EExpected "As
//       linhas de <the description of the child's table that holds it> são gravadas pelo Post de
//       <its master's>: grave-o ou cancele-o antes.|..." (the instalments the facade hands out
//       alone: "Nenhuma gravação deste módulo armazena as linhas de ...|..."), the authorisations
//       whichever payable their arguments name: nothing is written, and the pending work stays, to
//       be posted or cancelled first. Once they ran, and when they raise too, the module lists
//       what is stored: the rows of that record are read again (a child's over its master's
//       current record, the instalments the facade hands out alone by their last Find), the
//       current row the one it was on while that row is stored, else the first; where a dropped
//       connection (at a statement or at that read) leaves them unread, the child is read again as
//       one whose read met the drop (see IFinanceiro::StartTransaction), and the instalments handed
//       out alone hold none until their next Find.
//     A settlement's CancelarBaixa, a record module's entry, writes at once too, as one unit: the
//     settlement's DTCANCEL and OBSCANCEL with the module's pending rows, the deletion of its
//     postings, its instalment's QUITADO and its audit row; when it raises, the settlement stays
//     active and the module's other pending rows as they were, nothing of it for a later save.
//     Two entries of the facade write stored rows at once too, beside the rows every module holds
//     and with no check of them: IFinanceiro's RenegociarCRE (the new receivable with its
//     instalments, services, items and apportionments, and the renegotiated instalments
//     cancelled) and GetBoletoPDFStream (the numbers of the slips it draws, NRBOLETO and IDBLOQUETE
//     of the receivables' instalments, and the audit of their printing).
//   - A child the facade hands out alone (GetItensSaida, GetItensEntrada,
//     GetItensTransferenciaEstoque, GetItensDevolucao, GetItensDevolucaoSaida, GetItensRequisicao,
//     GetRateioLancamento, GetVencimentosaPagar, GetDespesasaPagar, GetDocContasaPagar,
//     GetParcelasDoPrazoDePagamento) has no master: its rows no master's Post stores, and its
//     Append and Open, which work over a master's current record, raise EInvalidCast (the
//     platform's class for a module used as what it is not) "Este módulo de <the description of
//     its table> foi obtido sozinho da fachada, sem <the description of its master's table>: não
//     inclui (Append) nem abre (Open) linhas; use o módulo entregue pelo registro de <the
//     same>.|...", changing nothing. Those of a payable and of a payment term write at their
//     own-row entries their whole cache, every change posted into it, with what the entry writes.
//   - Inside the host's transaction all these writes join it: its Commit stores them and its
//     Rollback takes them back (IFinanceiro::StartTransaction says what the modules then hold);
//     outside one each is stored when its entry returns.
//   - What it holds and reads: only the rows of the master's current record: the master's Open, its
//     finds, Append (no rows yet), Post, Cancel and Delete leave it over the record then current,
//     so an edit through it reaches that record alone; the master's Open and finds give up the
//     changes posted into it (but not a row of it in insert or edit state, which refuses them: see
//     IDBEditActions). Its own Find and Open never give up a row pending for the master's Post
//     (inserted, changed or deleted in it, or in its own child). A kept module's look-up, a Find
//     given every key of one row of the master's current record, answers what is stored while
//     nothing waits for the master's Post (the master, and each master above it, in browse state,
//     no row of the record's modules in insert or edit state and none of their changes pending): it
//     reads that one row from the database, which the rows it holds take as stored (added when
//     stored since, taken out when no longer stored; no other row is read), and answers whether it
//     is stored, on it. A row it found among the rows not read yet (they are read 60 at a time, as
//     the moves reach them) waits for them: read, they list it at its own place as then stored;
//     one they do not bring (another user deleted it or gave it another key, or stored it after
//     they began to be read, which no read under way brings) is read again once they are all read,
//     and listed after them while still stored; a key it found no row of among the rows held is
//     read again then too, and a row stored with it since that no read brought is listed after
//     them. So the moves, and the sums the master's Post takes, meet each row once, in the order a
//     module that made no look-up reads them beside it, the rows of keys looked up stored after
//     that reading began after them. While something
//     waits it goes to that row among the rows it holds, the
//     host's work in progress, and answers whether there is one. Moves and getters show the rows as
//     last read. A key of another record has the master read that record as its own Find does (its
//     children follow it; a commission's of another service has the services module find that row,
//     and the receivable's read it when it is another receivable's) and the child go to the row,
//     answering true when it is stored, so a later Post of the master saves that record. While the
//     master (or a master above it that would read) is in insert or edit state, or a change of it
//     or of its children is pending, such a Find raises EExpected "As linhas de <the description of
//     the child's table> são gravadas pelo Post de <the description of the master's table>: grave-o
//     ou cancele-o antes.|..." and changes nothing (so does the refusal of an unposted row, see
//     IDBEditActions, while a row of another of its children is in insert or edit state). A Find
//     that selects a set (an apportionment's with a code left empty, a requisition item's, whose
//     code of another requisition has the requisition read first, as above) and a payable
//     instalment's FindByValue read again within the master's current record (the apportionments
//     keep every row and show those selected: see IRateiosaReceber), and while rows are pending
//     raise that EExpected (so does an invoice's lines' Close); Open reads the master's current
//     rows again while none is pending, and else keeps them and answers whether it holds one (rows
//     deleted not counted), on the first. While a row of it is in insert or edit state, its Find
//     and Open are refused as its moves are (see IDBEditActions). A child the facade hands out
//     alone (GetItensSaida, GetVencimentosaPagar, ...) finds by its arguments, each bound as a
//     parameter: a code no stored one equals (a quote, any length, a NUL in it) finds nothing.
// - The ApplyUpdates<table> of a child is the confirmation of its rows that its master's Post
//   makes itself: a host's call is refused as a move while a row of it is in insert or edit
//   state, and with that EExpected while any change of it is pending (on a child the facade hands
//   out alone, whose rows no save of its own stores: "Nenhuma gravação deste módulo armazena as
//   linhas de <the description of its table>.|..."), nothing dropped or written; with nothing
//   pending it does nothing.

// ---- Receivables, settlements, postings, customers and collection agents.

// A receivable (table CRE). Post derives the totals and withheld taxes from the services and
// items, checks them against the instalments and apportionments, and saves every child. It
// refuses a receivable that lacks any of these, leaving it unsaved in its insert or edit state:
// - without apportionment rows (GetRateiosaReceber): a revenue (SetReceita) whose CRD row has
//   NATUREZA "E" and a result centre (SetCentroResultados) without sub-centres; with them, the
//   rows' values adding up to the document's total (the receivable's revenue and centre are
//   then cleared);
// - service rows (their values after discount) and item rows (quantity times value) adding up
//   to more than 0: that sum is the document's total (GetValor);
// - plain, cheque and card instalments adding up, to the cent, to that total less the withheld
//   taxes (ISS, IRRF, PIS, INSS, COFINS and CSLL as Post leaves them);
// - a customer, an establishment, and on each service row a service and a modality, on each item
//   row a product, on each apportionment row an establishment, a result centre and a revenue,
//   refused when left empty as EExpected "O campo <field> é obrigatório.|..." (see Errors);
// - a row for each code it names, refused as EExpected "<registry> <code> não cadastrado.|...": the
//   customer (CLI; SetCliente finds it by CNPJ/CPF), the establishment (EST), result centre (CRS),
//   each service (SER) and modality (MDS); its revenue (CRD) is refused by its nature, as above,
//   with plain Exception "Receita <code> não possui natureza de entrada.". The withheld taxes are
//   computed from those rows: PIS, COFINS and CSLL when the customer's CNPJ/CPF has 14 characters
//   and the PISCOFINSCSLL of the first service row's service and modality are 1 (at the customer's
//   rates when its PISDIFERENCIADO is 1, else at those of table SLE); ISS when the ISS flags of the
//   customer and of that service and modality are 1, at the Simples rate of an establishment that
//   opts for it (OPTANTESIMPLES), else at the first rate set among the customer's, the service's,
//   the establishment's for the modality (AES) and the establishment's.
class DARUZ_PUBLIC IContasaReceber : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{EAB3087A-52F6-434B-92C1-BBC65B643A2B}");
  virtual void Open() = 0;
  virtual bool Find(const String& Codigo) = 0;
  // Codes of the company's receivables with that document (any letter case), joined by ";".
  virtual String GetCodigoWithDocumento(const String& aDocumento) = 0;
  // Codes of the receivables with an instalment carrying that slip, joined by ";".
  virtual String GetCodigoWithBoleto(const String& aBoleto, std::int32_t aIdBloquete) = 0;
  // A statement entry (see the entity interfaces' notes): cancels the receivable's plain
  // instalments without settlements (DTCANCEL, MOTCANCEL); the slips it left out, or "".
  virtual String CancelaVencimentosDiversosEmAberto(TDateTime aDtCancel, const String& aMotCancel) = 0;
  // A statement entry (see the entity interfaces' notes): moves one slip of the receivable to a
  // new due date and number (DTVENC, NRBOLETO, IDBLOQUETE); "" when done, else the refusal.
  virtual String AlteraVencimentoDiversoEmAberto(TDateTime aNewDtVenc, const String& aOldNrBoleto,
                                                 const String& aNewNrBoleto, std::int32_t aOldIdBloquete,
                                                 std::int32_t aNewIdBloquete) = 0;
  // The company's overdue open instalments: a line of column names, then one line per
  // instalment, fields joined by ";".
  virtual std::vector<String> GetListaVencimentosEmAberto() = 0;
  virtual String GetCodigo() = 0;
  // EST_CODIGO
  virtual String GetEstabelecimento() = 0;
  virtual void SetEstabelecimento(const String& Value) = 0;
  // CRS_CODIGO
  virtual String GetCentroResultados() = 0;
  virtual void SetCentroResultados(const String& Value) = 0;
  // The customer's CNPJ/CPF; the setter finds the customer by it (raises when there is none).
  virtual String GetCliente() = 0;
  virtual void SetCliente(const String& CNPJCPF) = 0;
  // CLI_CODIGO
  virtual String GetCodigoCliente() = 0;
  virtual void SetCodigoCliente(const String& Value) = 0;
  // CRD_CODIGO
  virtual String GetReceita() = 0;
  virtual void SetReceita(const String& Value) = 0;
  virtual String GetDocumento() = 0;
  virtual void SetDocumento(const String& Value) = 0;
  virtual String GetTipoGeracao() = 0;
  virtual void SetTipoGeracao(const String& Value) = 0;
  // DTEMISSAO; the setter drops the time of day and fills a blank MesAnoComp.
  virtual TDateTime GetEmissao() = 0;
  virtual void SetEmissao(TDateTime Value) = 0;
  // Services plus items; set by Post.
  virtual double GetValor() = 0;
  virtual double GetISS() = 0;
  virtual void SetISS(double Value) = 0;
  virtual double GetIRRF() = 0;
  virtual void SetIRRF(double Value) = 0;
  virtual double GetINSS() = 0;
  virtual void SetINSS(double Value) = 0;
  virtual double GetPIS() = 0;
  virtual void SetPIS(double Value) = 0;
  virtual double GetCOFINS() = 0;
  virtual void SetCOFINS(double Value) = 0;
  // CSL
  virtual double GetCSLL() = 0;
  virtual void SetCSLL(double Value) = 0;
  // The services' discounts; set by Post.
  virtual double GetDescontoIncondicional() = 0;
  virtual std::int32_t GetExportaXW() = 0;
  virtual void SetExportaXW(std::int32_t Value) = 0;
  virtual String GetOBS() = 0;
  virtual void SetOBS(const String& Value) = 0;
  // MesAnoComp, "YYYYMM"
  virtual String GetMesAno() = 0;
  virtual void SetMesAno(const String& Value) = 0;
  virtual IPtr<IVencimentosaReceber> GetVencimentosaReceber() = 0;
  virtual IPtr<IVencimentosChequesaReceber> GetVencimentosChequesaReceber() = 0;
  virtual IPtr<IVencimentosCartoesaReceber> GetVencimentosCartoesaReceber() = 0;
  virtual IPtr<IServicosaReceber> GetServicosaReceber() = 0;
  virtual IPtr<IItensaReceber> GetItensaReceber() = 0;
  virtual IPtr<IRateiosaReceber> GetRateiosaReceber() = 0;
};

// Plain instalments of a receivable (table VDR).
class DARUZ_PUBLIC IVencimentosaReceber : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{1E58976D-0E8E-4373-BBF3-D51CC328A3A7}");
  // Find and Open work among the rows held for the master's Post (see the entity
  // interfaces' notes).
  virtual bool Open() = 0;
  virtual bool Find(const String& Codigo, std::int32_t Sequencial) = 0;
  // An own-row entry (see the entity interfaces' notes): cancels the current instalment, its
  // DTCANCEL and MOTCANCEL, with an audit row (module CANCELVDR); refused with Exception
  // "Vencimento já possui baixas. Não pode ser cancelado." while it has active settlements.
  virtual void CancelarVencimento(TDateTime aData, const String& aMotivo) = 0;
  // A statement entry (see the entity interfaces' notes): deletes the postings of the current
  // instalment's settlements, reopens it (QUITADO 0) and deletes its settlements, cancelled ones
  // too, by three statements in that order that are no unit of their own: outside the host's
  // transaction, those before a refused one stay stored. True when done.
  virtual bool ExluirTodasBaixas() = 0;
  // Value less active settlements, read from the database (0 for an unknown instalment). A
  // cancelled instalment takes no settlement, whatever this answers.
  virtual double ValorEmAberto(const String& aCRE_Codigo, std::int32_t aSequencial) = 0;
  // CRE_CODIGO
  virtual String GetCodigo() = 0;
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  // DTVENC; the setter drops the time of day.
  virtual TDateTime GetVencimento() = 0;
  virtual void SetVencimento(TDateTime Value) = 0;
  // VALOR; the setter also writes VALORORIGINAL.
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  // TDC_CODIGO
  virtual String GetTipoDocumento() = 0;
  virtual void SetTipoDocumento(const String& Value) = 0;
  virtual String GetTitulo() = 0;
  virtual void SetTitulo(const String& Value) = 0;
  // COB_CODIGO
  virtual String GetAgenteCobrador() = 0;
  virtual void SetAgenteCobrador(const String& Value) = 0;
  virtual String GetNrBoleto() = 0;
  virtual void SetNrBoleto(const String& Value) = 0;
  virtual std::int32_t GetIdBloquete() = 0;
  virtual void SetIdBloquete(std::int32_t Value) = 0;
  virtual TDateTime GetDtCancel() = 0;
  // DESCONTO
  virtual double GetDescontoPrevisto() = 0;
  virtual void SetDescontoPrevisto(double Value) = 0;
  virtual std::int32_t GetQuitado() = 0;
  virtual void SetQuitado(std::int32_t Value) = 0;
};

// Cheque instalments of a receivable (table VHR).
class DARUZ_PUBLIC IVencimentosChequesaReceber : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{2B5857CD-E3EE-4DA1-8C87-0BC53DB16161}");
  // Find and Open work among the rows held for the master's Post (see the entity
  // interfaces' notes).
  virtual bool Find(const String& Codigo, std::int32_t Sequencial) = 0;
  virtual bool Open() = 0;
  // An own-row entry (see the entity interfaces' notes): cancels the current instalment, its
  // DTCANCEL and MOTCANCEL, with an audit row (module CANCELVHR); refused with Exception
  // "Vencimento já possui baixas. Não pode ser cancelado." while it has active settlements.
  virtual void CancelarVencimento(TDateTime aData, const String& aMotivo) = 0;
  // Value less active settlements of cheques not returned, read from the database. A cancelled
  // instalment takes no settlement, whatever this answers.
  virtual double ValorEmAberto(const String& aCRE_Codigo, std::int32_t aSequencial) = 0;
  // CRE_CODIGO
  virtual String GetCodigo() = 0;
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  // BAN_CODIGO
  virtual String GetBanco() = 0;
  virtual void SetBanco(const String& Value) = 0;
  // The bank's number, through BAN_CODIGO.
  virtual String GetBancoNumero() = 0;
  virtual void SetBancoNumero(const String& Value) = 0;
  virtual String GetAgencia() = 0;
  virtual void SetAgencia(const String& Value) = 0;
  virtual String GetCC() = 0;
  virtual void SetCC(const String& Value) = 0;
  virtual String GetNumero() = 0;
  virtual void SetNumero(const String& Value) = 0;
  virtual String GetTitular() = 0;
  virtual void SetTitular(const String& Value) = 0;
  // DTVENC; the setter drops the time of day.
  virtual TDateTime GetVencimento() = 0;
  virtual void SetVencimento(TDateTime Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  virtual TDateTime GetDtCancel() = 0;
  virtual std::int32_t GetQuitado() = 0;
  virtual void SetQuitado(std::int32_t Value) = 0;
};

// Card instalments of a receivable (table VCR).
class DARUZ_PUBLIC IVencimentosCartoesaReceber : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{EC9A4EDF-BFDE-4B8F-8B33-127D15F4FE6B}");
  // Find and Open work among the rows held for the master's Post (see the entity
  // interfaces' notes).
  virtual bool Find(const String& Codigo, std::int32_t Sequencial) = 0;
  virtual bool Open() = 0;
  // An own-row entry (see the entity interfaces' notes): cancels the current instalment, its
  // DTCANCEL and MOTCANCEL, with an audit row (module CANCELVCR); refused with Exception
  // "Vencimento já possui baixas. Não pode ser cancelado." while it has active settlements.
  virtual void CancelarVencimento(TDateTime aData, const String& aMotivo) = 0;
  // Value less active settlements, read from the database. A cancelled instalment takes no
  // settlement, whatever this answers.
  virtual double ValorEmAberto(const String& aCRE_Codigo, std::int32_t aSequencial) = 0;
  // CRE_CODIGO
  virtual String GetCodigo() = 0;
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  // DTVENC; the setter drops the time of day.
  virtual TDateTime GetVencimento() = 0;
  virtual void SetVencimento(TDateTime Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  // ADC_CODIGO
  virtual String GetAdministradora() = 0;
  virtual void SetAdministradora(const String& Value) = 0;
  virtual TDateTime GetDtCancel() = 0;
  virtual double GetTAD_Valor() = 0;
  virtual void SetTAD_Valor(double Value) = 0;
  virtual std::int32_t GetQuitado() = 0;
  virtual void SetQuitado(std::int32_t Value) = 0;
};

// Commissioned sellers of one service row of a receivable (table CSR).
class DARUZ_PUBLIC IComissionadosServicosaReceber : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{832C9750-95F8-427B-A19E-247521979B37}");
  // Find and Open work among the rows held for the master's Post (see the entity
  // interfaces' notes).
  virtual bool Find(const String& CRE_Codigo, std::int32_t SCR_Sequencial, const String& VRP_Codigo,
                    std::int32_t Sequencial) = 0;
  // The commissions of the service module's current row.
  virtual bool Open() = 0;
  // CRE_CODIGO
  virtual String GetCodigoContasAReceber() = 0;
  // SCR_SEQUENCIAL
  virtual std::int32_t GetSequencialServicoContasAReceber() = 0;
  // VRP_CODIGO
  virtual String GetVendedorRepresentante() = 0;
  virtual void SetVendedorRepresentante(const String& Value) = 0;
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  // PERCENTUAL
  virtual double GetPercentualComissao() = 0;
  virtual void SetPercentualComissao(double Value) = 0;
};

// Service rows of a receivable (table SCR). A row's Delete, and the Cancel of a row never posted,
// undo every change of its commissions pending for the receivable's Post (the stored ones go with
// the row, deleted by the database).
class DARUZ_PUBLIC IServicosaReceber : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{FF652AFD-2181-4420-945F-7BE5E87ED461}");
  // Find and Open work among the rows held for the master's Post (see the entity
  // interfaces' notes).
  virtual bool Find(const String& Codigo, std::int32_t Sequencial) = 0;
  // Reading the rows again, also opens the commissions of the first row.
  virtual bool Open() = 0;
  // CRE_CODIGO
  virtual String GetCodigo() = 0;
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  // SER_CODIGO
  virtual String GetServico() = 0;
  virtual void SetServico(const String& Value) = 0;
  // MDS_CODIGO
  virtual String GetModalidade() = 0;
  virtual void SetModalidade(const String& Value) = 0;
  // VALORBRUTO, the gross value; the setter also writes VALOR.
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  // Moving the service rows does not reopen it: call its Open for the row wanted.
  virtual IPtr<IComissionadosServicosaReceber> GetComissionadosServicosaReceber() = 0;
  // The receivable's Post calls it after applying the service rows: clears their cache and
  // writes the commissions. A host's call is refused while a service or commission row is
  // unposted or pending (see the entity interfaces' notes).
  virtual void ApplyUpdatesSCR() = 0;
  virtual double GetDescontoIncondicional() = 0;
  virtual void SetDescontoIncondicional(double Value) = 0;
  // VALOR, the value after the unconditional discount.
  virtual double GetValorLiquido() = 0;
};

// Product items of a receivable (table ICR).
class DARUZ_PUBLIC IItensaReceber : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{62EF9A1B-15A3-4349-BDF7-93972223538F}");
  // Find and Open work among the rows held for the master's Post (see the entity
  // interfaces' notes).
  virtual bool Find(const String& Codigo, std::int32_t Sequencial) = 0;
  virtual bool Open() = 0;
  // CRE_CODIGO
  virtual String GetCodigo() = 0;
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  // PRO_CODIGO
  virtual String GetItem() = 0;
  virtual void SetItem(const String& Value) = 0;
  virtual double GetQuantidade() = 0;
  virtual void SetQuantidade(double Value) = 0;
  // VALOR, the unit value.
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  virtual String GetCFOP_Codigo() = 0;
  virtual void SetCFOP_Codigo(const String& Value) = 0;
  virtual String GetSTA_Codigo() = 0;
  virtual void SetSTA_Codigo(const String& Value) = 0;
  virtual String GetSTB_Codigo() = 0;
  virtual void SetSTB_Codigo(const String& Value) = 0;
  // Clears the cache after the receivable's Post has applied it. A host's call is refused while a
  // row is unposted or pending (see the entity interfaces' notes).
  virtual void ApplyUpdatesICR() = 0;
};

// Revenue apportionments of a receivable (table RRR).
class DARUZ_PUBLIC IRateiosaReceber : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{FAD9FBEC-5683-4648-B6B2-DA9426965D72}");
  // Find and Open work among the rows held for the receivable's Post (see the entity
  // interfaces' notes). A Find with a code left empty reads the receivable's rows again and shows
  // those with each code given (true when there is one); the others stay, and the receivable's
  // Post sums, checks and stores every row, shown or not. A row appended after it is shown too,
  // whatever its codes (edited since or not). That Post, the next Find or Open, and the
  // receivable's own reads show them all again.
  virtual bool Find(const String& CodEstabelecimento, const String& CodReceita, const String& CodCentroResultados) = 0;
  virtual bool Open() = 0;
  // CRE_CODIGO
  virtual String GetCodigo() = 0;
  // EST_CODIGO
  virtual String GetEstabelecimento() = 0;
  virtual void SetEstabelecimento(const String& Value) = 0;
  // CRS_CODIGO
  virtual String GetCentroDeResultados() = 0;
  virtual void SetCentroDeResultados(const String& Value) = 0;
  // CRD_CODIGO
  virtual String GetReceita() = 0;
  virtual void SetReceita(const String& Value) = 0;
  // OBS
  virtual String GetObservacao() = 0;
  virtual void SetObservacao(const String& Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  // Clears the cache after the receivable's Post has applied it. A host's call is refused while a
  // row is unposted or pending (see the entity interfaces' notes).
  virtual void ApplyUpdatesRRR() = 0;
};

// Settlement of a plain instalment in money (table BVD). Post checks the instalment's balance,
// marks it paid when settled in full and writes the postings; it refuses a cancelled instalment
// (a renegotiated one included) with EExpected "Vencimento cancelado não pode ser baixado.",
// storing nothing. Edit always raises (a settlement is cancelled or deleted, never edited). The
// SetLAN_ values steer the postings of the next Post.
class DARUZ_PUBLIC IBaixaVencimentoaReceber : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{0C04DB06-B83F-4FF8-BC74-FDA06F93C818}");
  virtual void Open() = 0;
  virtual bool Find(const String& CRE_Codigo, std::int32_t SequencialVencimento, std::int32_t Sequencial) = 0;
  virtual void CancelarBaixa(TDateTime aData, const String& aMotivo) = 0;
  // VDR_CRE_CODIGO
  virtual String GetCRE_Codigo() = 0;
  virtual void SetCRE_Codigo(const String& Value) = 0;
  // VDR_SEQUENCIAL
  virtual std::int32_t GetSequencialVencimento() = 0;
  virtual void SetSequencialVencimento(std::int32_t Value) = 0;
  // SEQUENCIAL, the settlement's number within its instalment. Left 0 (the host sets none), Post
  // draws it: one more than the greatest number of the instalment's stored settlements. The
  // cheque and card settlements below draw theirs the same way.
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  // DATA; the setter drops the time of day.
  virtual TDateTime GetData() = 0;
  virtual void SetData(TDateTime Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  virtual double GetDesconto() = 0;
  virtual void SetDesconto(double Value) = 0;
  virtual double GetJuros() = 0;
  virtual void SetJuros(double Value) = 0;
  virtual double GetMulta() = 0;
  virtual void SetMulta(double Value) = 0;
  virtual TDateTime GetDtCancel() = 0;
  // OBSCANCEL
  virtual String GetMotivoCancel() = 0;
  virtual std::int32_t GetExportaXW() = 0;
  virtual void SetExportaXW(std::int32_t Value) = 0;
  virtual void SetLAN_ContaFinanceira(const String& Value) = 0;
  virtual void SetLAN_Historico(const String& Value) = 0;
  virtual void SetLAN_CRD_Desconto(const String& Value) = 0;
  virtual void SetLAN_CRD_Juros(const String& Value) = 0;
  virtual void SetLAN_CRD_Multa(const String& Value) = 0;
  virtual void SetLAN_CRS_Desconto(const String& Value) = 0;
  virtual void SetLAN_CRS_Juros(const String& Value) = 0;
  virtual void SetLAN_CRS_Multa(const String& Value) = 0;
};

// Settlement of a cheque instalment (table BVH); as IBaixaVencimentoaReceber.
class DARUZ_PUBLIC IBaixaVencimentoChequeaReceber : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{A87DD286-FE23-4885-B468-C6577102B183}");
  virtual void Open() = 0;
  virtual bool Find(const String& CRE_Codigo, std::int32_t SequencialVencimento, std::int32_t Sequencial) = 0;
  virtual void CancelarBaixa(TDateTime aData, const String& aMotivo) = 0;
  // VHR_CRE_CODIGO
  virtual String GetCRE_Codigo() = 0;
  virtual void SetCRE_Codigo(const String& Value) = 0;
  // VHR_SEQUENCIAL
  virtual std::int32_t GetSequencialVencimento() = 0;
  virtual void SetSequencialVencimento(std::int32_t Value) = 0;
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  // DATA, time of day kept.
  virtual TDateTime GetData() = 0;
  virtual void SetData(TDateTime Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  virtual double GetDesconto() = 0;
  virtual void SetDesconto(double Value) = 0;
  virtual double GetJuros() = 0;
  virtual void SetJuros(double Value) = 0;
  virtual TDateTime GetDtCancel() = 0;
  // OBSCANCEL
  virtual String GetMotivoCancel() = 0;
  virtual std::int32_t GetExportaXW() = 0;
  virtual void SetExportaXW(std::int32_t Value) = 0;
  virtual void SetLAN_ContaFinanceira(const String& Value) = 0;
  virtual void SetLAN_Historico(const String& Value) = 0;
  virtual void SetLAN_CRD_Desconto(const String& Value) = 0;
  virtual void SetLAN_CRD_Juros(const String& Value) = 0;
};

// Settlement of a card instalment (table BVC); as IBaixaVencimentoaReceber.
class DARUZ_PUBLIC IBaixaVencimentoCartaoaReceber : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{7F98BBE9-4E59-48F5-AECA-32731C566330}");
  virtual void Open() = 0;
  virtual bool Find(const String& CRE_Codigo, std::int32_t SequencialVencimento, std::int32_t Sequencial) = 0;
  virtual void CancelarBaixa(TDateTime aData, const String& aMotivo) = 0;
  // VCR_CRE_CODIGO
  virtual String GetCRE_Codigo() = 0;
  virtual void SetCRE_Codigo(const String& Value) = 0;
  // VCR_SEQUENCIAL
  virtual std::int32_t GetSequencialVencimento() = 0;
  virtual void SetSequencialVencimento(std::int32_t Value) = 0;
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  // DATA, time of day kept.
  virtual TDateTime GetData() = 0;
  virtual void SetData(TDateTime Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  virtual double GetTaxa() = 0;
  virtual void SetTaxa(double Value) = 0;
  virtual TDateTime GetDtCancel() = 0;
  // OBSCANCEL
  virtual String GetMotivoCancel() = 0;
  virtual std::int32_t GetExportaXW() = 0;
  virtual void SetExportaXW(std::int32_t Value) = 0;
  virtual void SetLAN_ContaFinanceira(const String& Value) = 0;
  virtual void SetLAN_Historico(const String& Value) = 0;
  virtual void SetLAN_CRD_Taxa(const String& Value) = 0;
};

// A customer (table CLI) with its services.
class DARUZ_PUBLIC ICliente : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{D264BE57-F398-4646-B553-4F6E3F1ECDC4}");
  virtual bool Find(const String& CNPJCPF) = 0;
  // The code is filled as SetCodigo fills it and never cut. Blanks at its end are no part of a
  // code: the look-up compares without them, as the database does; any other longer code finds
  // only a record stored with that very code.
  virtual bool FindCodigo(const String& Codigo) = 0;
  virtual bool FindIdentificador(const String& Identificador) = 0;
  // The three lists of instalments below raise the error of a read that fails (the database's own
  // over a dropped connection), never answering a list cut short or empty for it.
  // The current customer's open instalments: "CRE_Codigo;Sequencial" lines.
  virtual String VencimentosEmAberto() = 0;
  // The current customer's open instalments with a slip: ";"-separated fields per line.
  virtual String VencimentosBoletosEmAberto() = 0;
  // Every instalment of the current customer: "type;CRE_Codigo;Sequencial;state" lines.
  virtual String VencimentosGeral(bool ConsideraCancelados) = 0;
  // A statement entry (see the entity interfaces' notes): cancels every service of the current
  // customer, one cancelled before included (DTCANCEL, OBSCANCEL), once its IDENTIFICADOR names
  // it alone among the company's customers: none, nothing is written; more than one, Exception
  // "Mais de um cliente cadastrado com o mesmo identificador (<IDENTIFICADOR>)."; a database's
  // refusal as Exception "Erro ao efetuar cancelamento de todos os serviços do cliente (<code>)",
  // but a dropped connection's as the database's own error.
  virtual void CancelamentoTodosServicosAtivos(TDateTime DtCancelamento, const String& ObsCancel) = 0;
  // Saves the customer and its services; with CriticaCPFCNPJ an insertion is refused when
  // another customer has the same CNPJ/CPF.
  virtual void Post(bool CriticaCPFCNPJ = true) = 0;
  virtual void Close() = 0;
  // CODIGO; the setter drops the blanks at the code's end, fills a code shorter than 6
  // characters on the left with "0" and keeps a longer one whole: Post refuses a code longer
  // than 6.
  virtual String GetCodigo() = 0;
  virtual void SetCodigo(const String& Value) = 0;
  virtual String GetNome() = 0;
  virtual void SetNome(const String& Value) = 0;
  virtual String GetNomeFantasia() = 0;
  virtual void SetNomeFantasia(const String& Value) = 0;
  // Setter first.
  virtual void SetSenhaPortal(const String& Value) = 0;
  virtual String GetSenhaPortal() = 0;
  virtual String GetCNPJCPF() = 0;
  virtual void SetCNPJCPF(const String& Value) = 0;
  // ENDCEP
  virtual String GetCEP() = 0;
  virtual void SetCEP(const String& Value) = 0;
  // ENDLOGRADOURO
  virtual String GetLogradouro() = 0;
  virtual void SetLogradouro(const String& Value) = 0;
  // ENDBAIRRO
  virtual String GetBairro() = 0;
  virtual void SetBairro(const String& Value) = 0;
  // ENDNUMERO
  virtual String GetNumero() = 0;
  virtual void SetNumero(const String& Value) = 0;
  // ENDCOMPLEMENTO
  virtual String GetComplemento() = 0;
  virtual void SetComplemento(const String& Value) = 0;
  // MUN_UFD_SIGLA; "" stores null.
  virtual String GetUF() = 0;
  virtual void SetUF(const String& Value) = 0;
  // MUN_CODIGO; "" stores null.
  virtual String GetCidade() = 0;
  virtual void SetCidade(const String& Value) = 0;
  virtual String GetDDD() = 0;
  virtual void SetDDD(const String& Value) = 0;
  virtual String GetFone() = 0;
  virtual void SetFone(const String& Value) = 0;
  virtual String GetFax() = 0;
  virtual void SetFax(const String& Value) = 0;
  virtual String GetEmail() = 0;
  virtual void SetEmail(const String& Value) = 0;
  virtual String GetContato() = 0;
  virtual void SetContato(const String& Value) = 0;
  virtual String GetSite() = 0;
  virtual void SetSite(const String& Value) = 0;
  virtual String GetRG() = 0;
  virtual void SetRG(const String& Value) = 0;
  virtual String GetIE() = 0;
  virtual void SetIE(const String& Value) = 0;
  // GCL_CODIGO
  virtual String GetGrupo() = 0;
  virtual void SetGrupo(const String& Value) = 0;
  // COB_CODIGO
  virtual String GetAgenteCobrador() = 0;
  virtual void SetAgenteCobrador(const String& Value) = 0;
  // CRD_CODIGO
  virtual String GetReceita() = 0;
  virtual void SetReceita(const String& Value) = 0;
  virtual String GetContaContabil() = 0;
  virtual void SetContaContabil(const String& Value) = 0;
  virtual std::int32_t GetExterior() = 0;
  virtual void SetExterior(std::int32_t Value) = 0;
  virtual String GetReferencia() = 0;
  virtual void SetReferencia(const String& Value) = 0;
  // VRP_CODIGO
  virtual String GetVendedorRepresentante() = 0;
  virtual void SetVendedorRepresentante(const String& Value) = 0;
  // VENCIMENTO
  virtual std::int32_t GetDiaVencimento() = 0;
  virtual void SetDiaVencimento(std::int32_t Value) = 0;
  virtual std::int32_t GetEtiqueta() = 0;
  virtual void SetEtiqueta(std::int32_t Value) = 0;
  virtual std::int32_t GetGeraNFAuto() = 0;
  virtual void SetGeraNFAuto(std::int32_t Value) = 0;
  // ISS
  virtual std::int32_t GetRetemISS() = 0;
  virtual void SetRetemISS(std::int32_t Value) = 0;
  virtual std::int32_t GetRetemINSS() = 0;
  virtual void SetRetemINSS(std::int32_t Value) = 0;
  virtual String GetIM() = 0;
  virtual void SetIM(const String& Value) = 0;
  // ALIQISS
  virtual double GetAliquotaISS() = 0;
  virtual void SetAliquotaISS(double Value) = 0;
  // CRS_CODIGO
  virtual String GetCentroResultado() = 0;
  virtual void SetCentroResultado(const String& Value) = 0;
  virtual String GetIdentificador() = 0;
  virtual void SetIdentificador(const String& Value) = 0;
  virtual String GetCelular() = 0;
  virtual void SetCelular(const String& Value) = 0;
  virtual TDateTime GetDtNascimento() = 0;
  virtual void SetDtNascimento(TDateTime Value) = 0;
  virtual String GetSexo() = 0;
  virtual void SetSexo(const String& Value) = 0;
  // VRP_CODIGO, as GetVendedorRepresentante.
  virtual String GetRepresentante() = 0;
  virtual void SetRepresentante(const String& Value) = 0;
  virtual String GetCampoExtra1() = 0;
  virtual void SetCampoExtra1(const String& Value) = 0;
  virtual String GetCampoExtra2() = 0;
  virtual void SetCampoExtra2(const String& Value) = 0;
  virtual String GetCampoExtra3() = 0;
  virtual void SetCampoExtra3(const String& Value) = 0;
  virtual String GetCampoExtra4() = 0;
  virtual void SetCampoExtra4(const String& Value) = 0;
  virtual String GetCampoExtra5() = 0;
  virtual void SetCampoExtra5(const String& Value) = 0;
  virtual String GetCampoExtra6() = 0;
  virtual void SetCampoExtra6(const String& Value) = 0;
  virtual String GetCampoExtra7() = 0;
  virtual void SetCampoExtra7(const String& Value) = 0;
  virtual String GetCampoExtra8() = 0;
  virtual void SetCampoExtra8(const String& Value) = 0;
  virtual String GetCampoExtra9() = 0;
  virtual void SetCampoExtra9(const String& Value) = 0;
  virtual String GetCampoExtra10() = 0;
  virtual void SetCampoExtra10(const String& Value) = 0;
  virtual IPtr<IServicosCliente> GetServicosCliente() = 0;
};

// Services contracted by a customer (table SCL).
class DARUZ_PUBLIC IServicosCliente : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{340E99A9-7853-42A4-8D9A-5A94E4E6B308}");
  // Find and Open work among the rows held for the master's Post (see the entity
  // interfaces' notes).
  virtual bool Find(const String& Codigo, const String& SER_Codigo, std::int32_t Sequencial) = 0;
  virtual bool Open() = 0;
  // The next line number for the customer: one more than its greatest stored line, 0 with none; a
  // read that fails raises its error (the database's own over a dropped connection).
  virtual std::int32_t GetProximoSequencial() = 0;
  // SER_CODIGO
  virtual String GetServico() = 0;
  virtual void SetServico(const String& Value) = 0;
  // Setter first.
  virtual void SetSequencial(std::int32_t Value) = 0;
  virtual std::int32_t GetSequencial() = 0;
  // EST_CODIGO
  virtual String GetEstabelecimento() = 0;
  virtual void SetEstabelecimento(const String& Value) = 0;
  // MDS_CODIGO
  virtual String GetModalidade() = 0;
  virtual void SetModalidade(const String& Value) = 0;
  // IND_CODIGO
  virtual String GetIndexador() = 0;
  virtual void SetIndexador(const String& Value) = 0;
  // QTDINDICE; the setter rounds to 2 decimals.
  virtual double GetQtdIndexador() = 0;
  virtual void SetQtdIndexador(double Value) = 0;
  // MESANOPRIORCOB
  virtual String GetAnoMesPrimeiraCobranca() = 0;
  virtual void SetAnoMesPrimeiraCobranca(const String& Value) = 0;
  virtual TDateTime GetAquisicao() = 0;
  virtual void SetAquisicao(TDateTime Value) = 0;
  // REAJUSTE
  virtual String GetAnoMesReajuste() = 0;
  virtual void SetAnoMesReajuste(const String& Value) = 0;
  // OBS
  virtual String GetObservacao() = 0;
  virtual void SetObservacao(const String& Value) = 0;
  // DESCNOTA
  virtual String GetDescricaoNota() = 0;
  virtual void SetDescricaoNota(const String& Value) = 0;
  // COMPDESCNOTA
  virtual String GetComplementoDescricaoNota() = 0;
  virtual void SetComplementoDescricaoNota(const String& Value) = 0;
  virtual String GetContrato() = 0;
  virtual void SetContrato(const String& Value) = 0;
  // DTCANCEL
  virtual TDateTime GetDtCancelamento() = 0;
  virtual void SetDtCancelamento(TDateTime Value) = 0;
  // OBSCANCEL
  virtual String GetObsCancelamento() = 0;
  virtual void SetObsCancelamento(const String& Value) = 0;
  virtual String GetCRS_Codigo() = 0;
  virtual void SetCRS_Codigo(const String& Value) = 0;
  virtual double GetDescPrevisto() = 0;
  virtual void SetDescPrevisto(double Value) = 0;
};

// A collection agent (table COB); the code is always drawn.
class DARUZ_PUBLIC IAgenteCobrador : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{B75A8CF0-810A-4EE9-A675-5B7FC5334011}");
  virtual bool Find(const String& Codigo) = 0;
  virtual String GetCodigo() = 0;
  virtual String GetNome() = 0;
  virtual void SetNome(const String& Value) = 0;
};

// A posting to a financial account (table LAN) with its apportionments.
class DARUZ_PUBLIC ILancamentos : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{0DAEC335-0E0B-4EA1-BD6E-A818245B13DF}");
  virtual void Open() = 0;
  virtual bool Find(const String& Codigo) = 0;
  virtual String GetCodigo() = 0;
  // EST_CODIGO
  virtual String GetEstabelecimento() = 0;
  virtual void SetEstabelecimento(const String& Value) = 0;
  // CON_CODIGO
  virtual String GetConta() = 0;
  virtual void SetConta(const String& Value) = 0;
  // DATA; the setter drops the time of day.
  virtual TDateTime GetData() = 0;
  virtual void SetData(TDateTime Value) = 0;
  // Numbered per day and establishment when the code is drawn.
  virtual std::int32_t GetSequencial() = 0;
  // CRS_CODIGO
  virtual String GetCentroResultados() = 0;
  virtual void SetCentroResultados(const String& Value) = 0;
  // CRD_CODIGO
  virtual String GetReceitaDespesa() = 0;
  virtual void SetReceitaDespesa(const String& Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  virtual String GetNatureza() = 0;
  virtual void SetNatureza(const String& Value) = 0;
  virtual std::int32_t GetExportaXW() = 0;
  virtual void SetExportaXW(std::int32_t Value) = 0;
  virtual String GetHistorico() = 0;
  virtual void SetHistorico(const String& Value) = 0;
  virtual IPtr<IRateioLancamentos> GetRateioLancamentos() = 0;
  virtual String GetOrigem() = 0;
  virtual void SetOrigem(const String& Value) = 0;
};

// Apportionments of a posting (table RDL).
class DARUZ_PUBLIC IRateioLancamentos : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{E797B3AE-8A3C-45FE-8A75-6E8421BCA76C}");
  // Find and Open: the master's child works among the rows held for the master's Post (see the
  // entity interfaces' notes); the one the facade hands out alone selects by the arguments.
  virtual bool Find(const String& Codigo, std::int32_t Sequencial) = 0;
  virtual bool Open() = 0;
  // LAN_CODIGO
  virtual String GetCodigo() = 0;
  virtual std::int32_t GetSequencial() = 0;
  // EST_CODIGO
  virtual String GetEstabelecimento() = 0;
  virtual void SetEstabelecimento(const String& Value) = 0;
  // CRS_CODIGO
  virtual String GetCentroResultados() = 0;
  virtual void SetCentroResultados(const String& Value) = 0;
  // CRD_CODIGO
  virtual String GetReceitaDespesa() = 0;
  virtual void SetReceitaDespesa(const String& Value) = 0;
  // "E" adds to the posting's balance, anything else subtracts.
  virtual String GetNatureza() = 0;
  virtual void SetNatureza(const String& Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  virtual String GetHistorico() = 0;
  virtual void SetHistorico(const String& Value) = 0;
};

// ---- Payables.

// A payable (table CPG) with its instalments, expenses and documents. Post checks and saves
// every child and, with the company setting "TRIBUTOSONLINE", rebuilds the withheld-tax
// payables.
class DARUZ_PUBLIC IContasaPagar : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{007780F7-E710-4374-965F-52537B1C734C}");
  virtual void Open() = 0;
  virtual bool Find(const String& Codigo) = 0;
  // The supplier's one open payable of that issue date (then selected, its children with it): its
  // code; "" when none, a message text when there are several.
  virtual String FindContasaPagarEmAberto(const String& aFRN_Codigo, TDateTime aDtEmissao) = 0;
  // Refuses a payable with settlements unless PermiteMesmoComBaixas.
  virtual void Edit(bool PermiteMesmoComBaixas = false) = 0;
  virtual String GetCodigo() = 0;
  // EST_CODIGO
  virtual String GetEstabelecimento() = 0;
  virtual void SetEstabelecimento(const String& Value) = 0;
  // CRS_CODIGO
  virtual String GetCentroResultados() = 0;
  virtual void SetCentroResultados(const String& Value) = 0;
  // The supplier's CNPJ/CPF; the setter finds the supplier by it (raises when there is none).
  virtual String GetFornecedor() = 0;
  virtual void SetFornecedor(const String& Value) = 0;
  // FRN_CODIGO
  virtual String GetCodigoFornecedor() = 0;
  virtual void SetCodigoFornecedor(const String& Value) = 0;
  // CRD_CODIGO. Post clears it when the payable has expense lines, which must then add up to the
  // instalments ("Soma dos vencimentos difere da soma das despesas …" otherwise).
  virtual String GetDespesa() = 0;
  virtual void SetDespesa(const String& Value) = 0;
  virtual String GetDocumento() = 0;
  virtual void SetDocumento(const String& Value) = 0;
  // TDC_CODIGO
  virtual String GetTipoDocumento() = 0;
  virtual void SetTipoDocumento(const String& Value) = 0;
  // DTEMISSAO; the setter drops the time of day and fills a blank MESANOCOMP.
  virtual TDateTime GetEmissao() = 0;
  virtual void SetEmissao(TDateTime Value) = 0;
  virtual String GetMesAnoComp() = 0;
  virtual void SetMesAnoComp(const String& Value) = 0;
  // DTENTRADA; the setter drops the time of day.
  virtual TDateTime GetDtEntrada() = 0;
  virtual void SetDtEntrada(TDateTime Value) = 0;
  // The instalments' total; set by Post.
  virtual double GetValor() = 0;
  // VALOR plus the withheld taxes; set by Post.
  virtual double GetValorBruto() = 0;
  // CON_CODIGO
  virtual String GetContaFinanceira() = 0;
  virtual void SetContaFinanceira(const String& Value) = 0;
  virtual std::int32_t GetExportaXW() = 0;
  virtual void SetExportaXW(std::int32_t Value) = 0;
  virtual String GetOBS() = 0;
  virtual void SetOBS(const String& Value) = 0;
  virtual double GetISSValor() = 0;
  virtual void SetISSValor(double Value) = 0;
  virtual double GetISSBase() = 0;
  virtual void SetISSBase(double Value) = 0;
  virtual double GetIRRFBase() = 0;
  virtual void SetIRRFBase(double Value) = 0;
  // IRRFCPF
  virtual double GetIRRFValorCPF() = 0;
  virtual void SetIRRFValorCPF(double Value) = 0;
  // IRRFCNPJ
  virtual double GetIRRFValorCNPJ() = 0;
  virtual void SetIRRFValorCNPJ(double Value) = 0;
  // INSSCPF
  virtual double GetINSSValorCPF() = 0;
  virtual void SetINSSValorCPF(double Value) = 0;
  // INSSCNPJ
  virtual double GetINSSValorCNPJ() = 0;
  virtual void SetINSSValorCNPJ(double Value) = 0;
  virtual double GetINSSBase() = 0;
  virtual void SetINSSBase(double Value) = 0;
  // PISVALOR
  virtual double GetPISCOFINSCSLLValor() = 0;
  virtual void SetPISCOFINSCSLLValor(double Value) = 0;
  // PISBASE
  virtual double GetPISCOFINSCSLLBase() = 0;
  virtual void SetPISCOFINSCSLLBase(double Value) = 0;
  // ORIGEMCPG
  virtual String GetOrigem() = 0;
  virtual void SetOrigem(const String& Value) = 0;
  virtual IPtr<IVencimentosaPagar> GetVencimentosaPagar() = 0;
  virtual IPtr<IDespesasaPagar> GetDespesasaPagar() = 0;
  // Column Campo of the tax-parameter row valid at dData (0 when none or null).
  virtual double GetSituacaoLegislacao(const String& Campo, TDateTime dData) = 0;
  virtual IPtr<IDocContasaPagar> GetDocContasaPagar() = 0;
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Instalments of a payable (table VCP) and their payment authorisations. The authorisation
// operations work on the instalment named by their arguments, not on the current row. Delete
// refuses an instalment with active settlements ("Vencimento já possui baixas. Não pode ser
// excluído.") and writes the audit row at once; of the payable's child:
// - with the payable in insert or edit state (or of an instalment not yet stored), the deletion
//   is a change of that edit: the row leaves the module, and the payable's Post stores the
//   deletion with its checks, its VALOR and its withheld-tax payables rebuilt, or its Cancel
//   brings the row back;
// - with the payable in browse state, it writes at once, as one unit, the deletion of that
//   stored instalment alone, the payable's VALOR (the sum of its stored instalments that stay)
//   and VALORBRUTO (with the withheld taxes, as its Post adds them) and, with the company setting
//   TRIBUTOSONLINE, the withheld-tax payables of its months rebuilt from the stored payables as
//   the payable's Delete rebuilds them, so that every payable of those months (this one too) has
//   the tax payables and links its Post would store, a settled one left as it is. It is refused,
//   nothing changed and the row still
//   listed, with the EExpected of pending rows (see the entity interfaces' notes) while another
//   change of the payable or of its rows is pending, and with its Post's messages where the
//   stored rows would then fail its sums ("Soma dos vencimentos difere da soma das despesas do
//   Contas a Pagar. …" for a payable with expense lines, whose instalment a host takes out within
//   the payable's Edit, beside its expense lines; "Valor dos vencimentos do Contas a Pagar está
//   zerado." for its last instalment).
// Handed out alone, it also rebuilds so the withheld-tax payables of the payable's months, with
// the company setting TRIBUTOSONLINE.
class DARUZ_PUBLIC IVencimentosaPagar : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{719EC176-1997-4926-ACD1-F2CD63606513}");
  // Find, FindByValue and Open: the payable's child works among the rows held for the payable's
  // Post, FindByValue answering for the current payable (see the entity interfaces' notes);
  // the one the facade hands out alone selects by the arguments.
  virtual bool Find(const String& Codigo, TDateTime Data, std::int32_t Seq) = 0;
  // Whether the supplier has an instalment of that due date (its day) and value (to 15
  // significant digits); keeps no row selected (the payable's child lists the payable's rows
  // again). The three are bound as parameters (a CNPJ/CPF finds only its equal, whatever it
  // holds); a NaN or infinite value, or one no instalment holds (beyond the currency range,
  // 922337203685477.5807 in absolute value, at those digits: 922337203685478 is refused,
  // 922337203685477 searched), raises EExpected "Valor do vencimento inválido para a procura.",
  // such a date "Data do vencimento inválida para a procura." (so does Find's).
  virtual bool FindByValue(const String& CNPJForn, TDateTime Data, double Valor) = 0;
  virtual bool Open() = 0;
  // An own-row entry (see the entity interfaces' notes): cancels the current instalment, its
  // DTCANCEL and MOTCANCEL, with an audit row (module CANCELVCP); refused with Exception
  // "Vencimento já possui baixas. Não pode ser cancelado." while it has active settlements.
  virtual void CancelarVencimento(TDateTime aData, const String& aMotivo) = 0;
  // Whether the current instalment has active settlements.
  virtual bool ExisteBaixas() = 0;
  // The authorisations are statement entries (see the entity interfaces' notes), each one unit:
  // they write APG rows and the instalments' AUTORIZADO and USU_AUTORIZOU. AutorizaPagamento adds
  // the user's approval of the instalment.
  virtual void AutorizaPagamento(const String& CPG_Codigo, const String& USU_Codigo, TDateTime DataVencimento,
                                 TDateTime DataAutorizacao, std::int32_t Sequencial) = 0;
  // A master user authorises every pending instalment of the payables entered before Data.
  virtual void AutorizaCPGRetroativos(const String& USU_Codigo, TDateTime Data) = 0;
  // Withdraws the user's approval (a master user's: every approval) and leaves the instalment
  // pending.
  virtual void DesautorizaPagamento(const String& CPG_Codigo, const String& USU_Codigo, TDateTime DataVencimento,
                                    std::int32_t Sequencial) = 0;
  // The company setting "QTDAUTPAG".
  virtual std::int32_t GetQtdAutorizacoesNecessarias() = 0;
  virtual std::int32_t GetQtdAutorizacoesEfetuadas(const String& VCP_CPG_Codigo, TDateTime VCP_Data,
                                                   std::int32_t VCP_Sequencial) = 0;
  // The instalment's approvals: one row each, USU_Codigo and DataAut joined by "|".
  virtual TLista GetAutorizantes(const String& VCP_CPG_Codigo, TDateTime VCP_Data, std::int32_t VCP_Sequencial) = 0;
  virtual bool VencimentoAutorizado(const String& CPG_Codigo, TDateTime Data, std::int32_t Sequencial) = 0;
  // The company setting "AUTOPGTO" is 1.
  virtual bool UtilizaAutorizacaoPagamento() = 0;
  // CPG_CODIGO
  virtual String GetCodigo() = 0;
  virtual std::int32_t GetSequencial() = 0;
  // DATA; the setter drops the time of day.
  virtual TDateTime GetVencimento() = 0;
  virtual void SetVencimento(TDateTime Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  // NUMTIT
  virtual String GetTitulo() = 0;
  virtual void SetTitulo(const String& Value) = 0;
  virtual TDateTime GetDtCancel() = 0;
};

// Expense apportionments of a payable (table DCP). Delete refuses a line of a payable with active
// settlements ("Contas a Pagar já possui baixas. Não pode excluir o rateio das despesas."); of the
// payable's child, with the payable in insert or edit state (or of a line not yet stored), the
// deletion is a change of that edit, stored by the payable's Post with its checks or given up by
// its Cancel; with the payable in browse state, it writes at once the deletion of that stored
// line with the payable's VALOR and VALORBRUTO taken from its stored rows and its months'
// withheld-tax payables rebuilt as an instalment's deletion rebuilds them, and is refused as an
// instalment's (see IVencimentosaPagar) while another change of the payable is pending and where
// its stored rows would then fail its Post's sums ("Soma dos vencimentos difere da soma das
// despesas do Contas a Pagar. …"): a host takes a line of any value out within the payable's
// Edit, beside the instalments or lines that balance it.
class DARUZ_PUBLIC IDespesasaPagar : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{C7497A82-545D-49E0-A7B6-002CB9DFFC55}");
  // Find and Open: the master's child works among the rows held for the master's Post (see the
  // entity interfaces' notes); the one the facade hands out alone selects by the arguments.
  virtual bool Find(const String& Codigo, const String& Despesa, const String& Estabelecimento,
                    const String& CentroResultados) = 0;
  virtual bool Open() = 0;
  // CPG_CODIGO
  virtual String GetCodigo() = 0;
  // EST_CODIGO
  virtual String GetEstabelecimento() = 0;
  virtual void SetEstabelecimento(const String& Value) = 0;
  // CRS_CODIGO
  virtual String GetCentroResultados() = 0;
  virtual void SetCentroResultados(const String& Value) = 0;
  // CRD_CODIGO
  virtual String GetDespesa() = 0;
  virtual void SetDespesa(const String& Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  virtual String GetObs() = 0;
  virtual void SetObs(const String& Value) = 0;
};

// Documents of a payable (table CPD). Delete is an own-row entry (see the entity interfaces'
// notes), with no audit row.
class DARUZ_PUBLIC IDocContasaPagar : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{F262C71B-0E26-4862-A99D-B55FC51D2548}");
  // Find and Open: the master's child works among the rows held for the master's Post (see the
  // entity interfaces' notes); the one the facade hands out alone selects by the arguments.
  virtual bool Find(const String& Codigo, std::int32_t Seq) = 0;
  virtual bool Open() = 0;
  // CPG_Codigo
  virtual String GetCodigo() = 0;
  virtual std::int32_t GetSequencial() = 0;
  // Data, time of day kept.
  virtual TDateTime GetData() = 0;
  virtual void SetData(TDateTime Value) = 0;
  // TDC_Codigo
  virtual String GetTipoDocumento() = 0;
  virtual void SetTipoDocumento(const String& Value) = 0;
  virtual String GetPath() = 0;
  virtual void SetPath(const String& Value) = 0;
  virtual String GetObservacao() = 0;
  virtual void SetObservacao(const String& Value) = 0;
};

// Settlement of a payable instalment (table BVP). Post runs in a facade transaction, marks the
// instalment paid when settled in full and writes the postings; it refuses a cancelled
// instalment with EExpected "Vencimento cancelado não pode ser baixado.", storing nothing. Edit
// and Delete always raise.
// The SetLAN_ values and the history steer the postings of the next Post.
class DARUZ_PUBLIC IBaixaVencimentoaPagar : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{13E0230C-9F5A-47EE-912B-C19ED8850B0E}");
  virtual void Open() = 0;
  virtual bool Find(const String& CPG_Codigo, std::int32_t VCP_Sequencial, TDateTime DataVencimento,
                    std::int32_t Sequencial) = 0;
  virtual void CancelarBaixa(TDateTime aData, const String& aMotivo) = 0;
  // VCP_CPG_CODIGO
  virtual String GetCPG_Codigo() = 0;
  virtual void SetCPG_Codigo(const String& Value) = 0;
  // VCP_DATA; the setter drops the time of day.
  virtual TDateTime GetDataVencimento() = 0;
  virtual void SetDataVencimento(TDateTime Value) = 0;
  // VCP_SEQUENCIAL
  virtual std::int32_t GetSequencialVencimento() = 0;
  virtual void SetSequencialVencimento(std::int32_t Value) = 0;
  // Post replaces it with the next number.
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  // DATA; the setter drops the time of day.
  virtual TDateTime GetData() = 0;
  virtual void SetData(TDateTime Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  virtual double GetDesconto() = 0;
  virtual void SetDesconto(double Value) = 0;
  virtual double GetJuros() = 0;
  virtual void SetJuros(double Value) = 0;
  virtual TDateTime GetDtCancel() = 0;
  // OBSCANCEL
  virtual String GetMotivoCancel() = 0;
  // The postings' history, held by the module.
  virtual String GetHistorico() = 0;
  virtual void SetHistorico(const String& Value) = 0;
  virtual void SetLAN_ContaFinanceira(const String& Value) = 0;
  virtual void SetLAN_Historico(const String& Value) = 0;
  virtual void SetLAN_CRD_Desconto(const String& Value) = 0;
  virtual void SetLAN_CRD_Juros(const String& Value) = 0;
};

// ---- Commercial registries, invoices, stock and sales orders.

// A stock issue (table SIT) with its items; Post refuses a stock centre or an item's product left
// empty or without its row (see Errors) and rebuilds the stock balances.
class DARUZ_PUBLIC ISaidas : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{46D7010C-D5DE-4435-BEA7-25E0D6528C4A}");
  virtual void Open() = 0;
  virtual bool Find(const String& Codigo) = 0;
  virtual String GetCodigo() = 0;
  // EST_CODIGO
  virtual String GetEstabelecimento() = 0;
  virtual void SetEstabelecimento(const String& Value) = 0;
  // CRS_CODIGO
  virtual String GetCentroDeResultados() = 0;
  virtual void SetCentroDeResultados(const String& Value) = 0;
  // CRS_CODIGOORIGEM
  virtual String GetCentroDeResultadosOrigem() = 0;
  virtual void SetCentroDeResultadosOrigem(const String& Value) = 0;
  // REQ_CODIGO
  virtual String GetRequisitante() = 0;
  virtual void SetRequisitante(const String& Value) = 0;
  // CES_CODIGO
  virtual String GetCentroDeEstoque() = 0;
  virtual void SetCentroDeEstoque(const String& Value) = 0;
  // DATA; the setter keeps the date only.
  virtual TDateTime GetData() = 0;
  virtual void SetData(TDateTime Value) = 0;
  // HORA; the setter keeps the time of day only.
  virtual TDateTime GetHora() = 0;
  virtual void SetHora(TDateTime Value) = 0;
  // OBSERVACAO
  virtual String GetOBS() = 0;
  virtual void SetOBS(const String& Value) = 0;
  virtual String GetDocumento() = 0;
  virtual void SetDocumento(const String& Value) = 0;
  virtual IPtr<IItensSaida> GetItensSaida() = 0;
};

// Items of a stock issue (table ISI).
class DARUZ_PUBLIC IItensSaida : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{7222018E-1139-4940-90FC-AD3DC525A32F}");
  // Find and Open: the master's child works among the rows held for the master's Post (see the
  // entity interfaces' notes); the one the facade hands out alone selects by the arguments.
  virtual bool Find(const String& Codigo, std::int32_t Sequencial) = 0;
  virtual bool Open() = 0;
  // SIT_CODIGO
  virtual String GetCodigo() = 0;
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  // PRO_CODIGO
  virtual String GetItem() = 0;
  virtual void SetItem(const String& Value) = 0;
  // QTDE
  virtual double GetQuantidade() = 0;
  virtual void SetQuantidade(double Value) = 0;
  virtual std::int32_t GetLOT_Sequencial() = 0;
  virtual void SetLOT_Sequencial(std::int32_t Value) = 0;
  // Clears the cache without writing it, after the master's Post has written it. A host's call is
  // refused while a row is unposted or pending (see the entity interfaces' notes).
  virtual void ApplyUpdatesISI() = 0;
};

// A stock transfer between two stock centres (table TES) with its items; Post rebuilds the
// balances of both, refusing an origin, a destination or an item's product left empty or without
// its row (see Errors) with nothing stored.
class DARUZ_PUBLIC ITransferenciaEstoque : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{C9FC7FA1-1457-4BB5-99F0-46952C773934}");
  virtual void Open() = 0;
  virtual bool Find(const String& Codigo) = 0;
  virtual String GetCodigo() = 0;
  // EST_CODIGO
  virtual String GetEstabelecimento() = 0;
  virtual void SetEstabelecimento(const String& Value) = 0;
  // DATA; the setter keeps the date only.
  virtual TDateTime GetData() = 0;
  virtual void SetData(TDateTime Value) = 0;
  // CES_ORIGEM
  virtual String GetCentroDeEstoqueOrigem() = 0;
  virtual void SetCentroDeEstoqueOrigem(const String& Value) = 0;
  // CES_DESTINO
  virtual String GetCentroDeEstoqueDestino() = 0;
  virtual void SetCentroDeEstoqueDestino(const String& Value) = 0;
  virtual String GetDescricao() = 0;
  virtual void SetDescricao(const String& Value) = 0;
  // HORA; the setter keeps the time of day only.
  virtual TDateTime GetHora() = 0;
  virtual void SetHora(TDateTime Value) = 0;
  virtual IPtr<IItensTransferenciaEstoque> GetItensTransferenciaEstoque() = 0;
};

// Items of a stock transfer (table ITE).
class DARUZ_PUBLIC IItensTransferenciaEstoque : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{E8A8817A-55F5-434E-93B0-6E5F11D98CED}");
  // Find and Open: the master's child works among the rows held for the master's Post (see the
  // entity interfaces' notes); the one the facade hands out alone selects by the arguments.
  virtual bool Find(const String& Codigo, std::int32_t Sequencial) = 0;
  virtual bool Open() = 0;
  // TES_CODIGO
  virtual String GetCodigo() = 0;
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  // PRO_CODIGO
  virtual String GetItem() = 0;
  virtual void SetItem(const String& Value) = 0;
  virtual double GetQuantidade() = 0;
  virtual void SetQuantidade(double Value) = 0;
  virtual std::int32_t GetLOT_Sequencial() = 0;
  virtual void SetLOT_Sequencial(std::int32_t Value) = 0;
  // Clears the cache without writing it, after the master's Post has written it. A host's call is
  // refused while a row is unposted or pending (see the entity interfaces' notes).
  virtual void ApplyUpdatesITE() = 0;
};

// A stock entry (table ENT) with its items; Post refuses a stock centre or an item's product left
// empty or without its row (see Errors) and rebuilds the stock balances.
class DARUZ_PUBLIC IEntradas : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{0B934D58-CFBE-4AC0-BE49-822AE3F51819}");
  virtual void Open() = 0;
  virtual bool Find(const String& Codigo) = 0;
  virtual String GetCodigo() = 0;
  // EST_CODIGO
  virtual String GetEstabelecimento() = 0;
  virtual void SetEstabelecimento(const String& Value) = 0;
  // CRS_CODIGO
  virtual String GetCentroDeResultados() = 0;
  virtual void SetCentroDeResultados(const String& Value) = 0;
  // CES_CODIGO
  virtual String GetCentroDeEstoque() = 0;
  virtual void SetCentroDeEstoque(const String& Value) = 0;
  // FRN_CODIGO
  virtual String GetFornecedor() = 0;
  virtual void SetFornecedor(const String& Value) = 0;
  // PED_CODIGO; a blank value stores null.
  virtual String GetPedido() = 0;
  virtual void SetPedido(const String& Value) = 0;
  // TRA_CODIGO; a blank value stores null.
  virtual String GetTransportadora() = 0;
  virtual void SetTransportadora(const String& Value) = 0;
  // DATA; the setter keeps the date only.
  virtual TDateTime GetData() = 0;
  virtual void SetData(TDateTime Value) = 0;
  // HORA; the setter keeps the time of day only.
  virtual TDateTime GetHora() = 0;
  virtual void SetHora(TDateTime Value) = 0;
  // OBSERVACAO
  virtual String GetOBS() = 0;
  virtual void SetOBS(const String& Value) = 0;
  virtual String GetDocumento() = 0;
  virtual void SetDocumento(const String& Value) = 0;
  // Setter first, as in the two pairs below.
  virtual void SetValor(double Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetFrete(double Value) = 0;
  virtual double GetFrete() = 0;
  virtual IPtr<IItensEntrada> GetItensEntrada() = 0;
};

// Items of a stock entry (table IEN); amounts and rates are stored as given.
class DARUZ_PUBLIC IItensEntrada : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{B50B25EA-CFC6-4B4E-AEF3-A67386471D76}");
  // Find and Open: the master's child works among the rows held for the master's Post (see the
  // entity interfaces' notes); the one the facade hands out alone selects by the arguments.
  virtual bool Find(const String& Codigo, std::int32_t Sequencial) = 0;
  virtual bool Open() = 0;
  // ENT_CODIGO
  virtual String GetCodigo() = 0;
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  // PRO_CODIGO
  virtual String GetItem() = 0;
  virtual void SetItem(const String& Value) = 0;
  virtual double GetQuantidade() = 0;
  virtual void SetQuantidade(double Value) = 0;
  virtual std::int32_t GetLOT_Sequencial() = 0;
  virtual void SetLOT_Sequencial(std::int32_t Value) = 0;
  // From here on each pair has its setter first. ALQIPI
  virtual void SetAliquotaIPI(double Value) = 0;
  virtual double GetAliquotaIPI() = 0;
  // ALQICMSSUBST
  virtual void SetAliquotaICMSSUBST(double Value) = 0;
  virtual double GetAliquotaICMSSUBST() = 0;
  virtual void SetFrete(double Value) = 0;
  virtual double GetFrete() = 0;
  virtual void SetICMSSobreIPI(std::int32_t Value) = 0;
  virtual std::int32_t GetICMSSobreIPI() = 0;
  // ALQICMSDIF
  virtual void SetAliqICMSDiferenciada(double Value) = 0;
  virtual double GetAliqICMSDiferenciada() = 0;
  virtual void SetICMSNaoDeduzTotal(std::int32_t Value) = 0;
  virtual std::int32_t GetICMSNaoDeduzTotal() = 0;
  virtual void SetICMSBase(double Value) = 0;
  virtual double GetICMSBase() = 0;
  // ICMSALIQ
  virtual void SetAliquotaICMS(double Value) = 0;
  virtual double GetAliquotaICMS() = 0;
  virtual void SetFreteCompoeBaseICMSSubst(std::int32_t Value) = 0;
  virtual std::int32_t GetFreteCompoeBaseICMSSubst() = 0;
  virtual void SetUnidadeEntrada(const String& Value) = 0;
  virtual String GetUnidadeEntrada() = 0;
  virtual void SetFatorConversao(double Value) = 0;
  virtual double GetFatorConversao() = 0;
  virtual void SetAcrescimo(double Value) = 0;
  virtual double GetAcrescimo() = 0;
  virtual void SetDesconto(double Value) = 0;
  virtual double GetDesconto() = 0;
  virtual void SetValor(double Value) = 0;
  virtual double GetValor() = 0;
  // Clears the cache without writing it, after the master's Post has written it. A host's call is
  // refused while a row is unposted or pending (see the entity interfaces' notes).
  virtual void ApplyUpdatesIEN() = 0;
};

// A purchase return (table DIF) with its items; Post rebuilds the stock balances, refusing a
// stock centre or an item's product left empty or without its row (see Errors) with nothing
// stored.
class DARUZ_PUBLIC IDevolucoesEntrada : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{1975A8B9-65BA-4F33-A17A-ACCB83C27251}");
  virtual void Open() = 0;
  virtual bool Find(const String& Codigo) = 0;
  virtual String GetCodigo() = 0;
  // EST_CODIGO
  virtual String GetEstabelecimento() = 0;
  virtual void SetEstabelecimento(const String& Value) = 0;
  // CES_CODIGO
  virtual String GetCentroDeEstoque() = 0;
  virtual void SetCentroDeEstoque(const String& Value) = 0;
  // FRN_CODIGO
  virtual String GetFornecedor() = 0;
  virtual void SetFornecedor(const String& Value) = 0;
  // NFS_CODIGO
  virtual String GetNotaFiscal() = 0;
  virtual void SetNotaFiscal(const String& Value) = 0;
  virtual TDateTime GetData() = 0;
  virtual void SetData(TDateTime Value) = 0;
  virtual TDateTime GetHora() = 0;
  virtual void SetHora(TDateTime Value) = 0;
  // OBSERVACAO
  virtual String GetOBS() = 0;
  virtual void SetOBS(const String& Value) = 0;
  virtual IPtr<IItensDevolucoesEntrada> GetItensDevolucao() = 0;
};

// Items of a purchase return (table IDF).
class DARUZ_PUBLIC IItensDevolucoesEntrada : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{BA25DAF1-9BA3-4715-84AF-8CB0C21AEA90}");
  // Find and Open: the master's child works among the rows held for the master's Post (see the
  // entity interfaces' notes); the one the facade hands out alone selects by the arguments.
  virtual bool Find(const String& Codigo, std::int32_t Sequencial) = 0;
  virtual bool Open() = 0;
  // DIF_CODIGO
  virtual String GetCodigo() = 0;
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  // PRO_CODIGO
  virtual String GetItem() = 0;
  virtual void SetItem(const String& Value) = 0;
  // QTDE
  virtual double GetQuantidade() = 0;
  virtual void SetQuantidade(double Value) = 0;
  virtual std::int32_t GetLOT_Sequencial() = 0;
  virtual void SetLOT_Sequencial(std::int32_t Value) = 0;
  // Clears the cache without writing it, after the master's Post has written it. A host's call is
  // refused while a row is unposted or pending (see the entity interfaces' notes).
  virtual void ApplyUpdatesIDF() = 0;
};

// A sales return (table DIC) with its items; Post rebuilds the stock balances, refusing a stock
// centre or an item's product left empty or without its row (see Errors) with nothing stored.
class DARUZ_PUBLIC IDevolucoesSaida : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{BFCEAC76-2988-409A-8A70-D66BC5DC07B3}");
  virtual void Open() = 0;
  virtual bool Find(const String& Codigo) = 0;
  virtual String GetCodigo() = 0;
  // EST_CODIGO
  virtual String GetEstabelecimento() = 0;
  virtual void SetEstabelecimento(const String& Value) = 0;
  // CES_CODIGO
  virtual String GetCentroDeEstoque() = 0;
  virtual void SetCentroDeEstoque(const String& Value) = 0;
  // CRS_CODIGO
  virtual String GetCentroDeResultados() = 0;
  virtual void SetCentroDeResultados(const String& Value) = 0;
  // CRS_CODIGODESTINO
  virtual String GetCentroDeResultadosDestino() = 0;
  virtual void SetCentroDeResultadosDestino(const String& Value) = 0;
  // NFE_NUMERO
  virtual String GetNumeroNotaFiscal() = 0;
  virtual void SetNumeroNotaFiscal(const String& Value) = 0;
  virtual String GetEspecie() = 0;
  virtual void SetEspecie(const String& Value) = 0;
  virtual TDateTime GetData() = 0;
  virtual void SetData(TDateTime Value) = 0;
  virtual TDateTime GetHora() = 0;
  virtual void SetHora(TDateTime Value) = 0;
  // OBSERVACAO
  virtual String GetOBS() = 0;
  virtual void SetOBS(const String& Value) = 0;
  virtual IPtr<IItensDevolucoesSaida> GetItensDevolucoesSaida() = 0;
};

// Items of a sales return (table IDI).
class DARUZ_PUBLIC IItensDevolucoesSaida : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{FDBDD4C4-12D1-4116-B363-4CDDD229C9C7}");
  // Find and Open: the master's child works among the rows held for the master's Post (see the
  // entity interfaces' notes); the one the facade hands out alone selects by the arguments.
  virtual bool Find(const String& Codigo, std::int32_t Sequencial) = 0;
  virtual bool Open() = 0;
  // DIC_CODIGO
  virtual String GetCodigo() = 0;
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  // PRO_CODIGO
  virtual String GetItem() = 0;
  virtual void SetItem(const String& Value) = 0;
  // QTDE
  virtual double GetQuantidade() = 0;
  virtual void SetQuantidade(double Value) = 0;
  virtual std::int32_t GetLOT_Sequencial() = 0;
  virtual void SetLOT_Sequencial(std::int32_t Value) = 0;
  // Clears the cache without writing it, after the master's Post has written it. A host's call is
  // refused while a row is unposted or pending (see the entity interfaces' notes).
  virtual void ApplyUpdatesIDI() = 0;
};

// IRequisicoes and ICentroEstoque carry one and the same id; hosts built against these values
// rely on both as they stand.

// Stock requisitions (table RIT) with their items; moving to another requisition reopens its
// items. A move while the requisition is appended or edited, or while an item row is, raises
// EExpected "Há uma linha de <table> não gravada: grave-a (Post) ou cancele-a (Cancel)
// antes.|..." and posts nothing: Post or Cancel it first. Post refuses an item's product left
// empty or without its row, and a stock centre given without its row (see Errors).
class DARUZ_PUBLIC IRequisicoes : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{4D348269-AEF2-4D9D-B219-6614AF4CBD4C}");
  virtual void Open() = 0;
  virtual bool Find(const String& Codigo) = 0;
  // The company's requisitions, narrowed by each argument given (empty or 0: not narrowed): of
  // that result centre, with a product of that item group, of that day.
  virtual bool FindRequisicoes(const String& CodCentroDeResultados, const String& CodGrupoItem, TDateTime Data) = 0;
  virtual String GetCodigo() = 0;
  // EST_CODIGO
  virtual String GetEstabelecimento() = 0;
  virtual void SetEstabelecimento(const String& Value) = 0;
  // CRS_CODIGO
  virtual String GetCentroDeResultados() = 0;
  virtual void SetCentroDeResultados(const String& Value) = 0;
  // REQ_CODIGO
  virtual String GetRequisitante() = 0;
  virtual void SetRequisitante(const String& Value) = 0;
  // USU_RESPONSAVEL
  virtual String GetUsuarioResponsavel() = 0;
  virtual void SetUsuarioResponsavel(const String& Value) = 0;
  // CES_CODIGO; "" stores null.
  virtual String GetCentroDeEstoque() = 0;
  virtual void SetCentroDeEstoque(const String& Value) = 0;
  virtual TDateTime GetData() = 0;
  virtual void SetData(TDateTime Value) = 0;
  // OBSERVACAO
  virtual String GetOBS() = 0;
  virtual void SetOBS(const String& Value) = 0;
  virtual String GetDocumento() = 0;
  virtual void SetDocumento(const String& Value) = 0;
  virtual IPtr<IItensRequisicao> GetItensRequisicao() = 0;
};

// Items of a stock requisition (table IRE).
class DARUZ_PUBLIC IItensRequisicao : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{4153501E-5361-42F3-AE56-60738BF6F1C3}");
  // Find and Open: the requisition's child works among the rows held for its Post, Find (whose
  // Sequencial the database compares) selecting a set of them (see the entity interfaces'
  // notes); the one the facade hands out alone selects by the arguments.
  virtual bool Find(const String& Codigo, std::int32_t Sequencial) = 0;
  virtual bool Open() = 0;
  // RIT_CODIGO
  virtual String GetCodigo() = 0;
  // PRO_CODIGO
  virtual String GetItem() = 0;
  virtual void SetItem(const String& Value) = 0;
  virtual double GetQuantidade() = 0;
  virtual void SetQuantidade(double Value) = 0;
  // OBSERVACAO
  virtual String GetOBS() = 0;
  virtual void SetOBS(const String& Value) = 0;
  // Clears the cache without writing it, after the master's Post has written it. A host's call is
  // refused while a row is unposted or pending (see the entity interfaces' notes).
  virtual void ApplyUpdatesIRE() = 0;
};

// Stock centres (table CES). A new centre's code is drawn below its parent's by the company's
// stock-centre mask unless the host set one: the number after its greatest sibling's, siblings
// whose code holds anything but digits after the parent's passed over. A parent is a stored
// centre: Post refuses with EExpected "Centro de Estoque <código> não cadastrado.|…", storing
// nothing, a parent set or changed that names none (a stored centre whose parent has no row is
// still saved in its other columns).
class DARUZ_PUBLIC ICentroEstoque : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{4D348269-AEF2-4D9D-B219-6614AF4CBD4C}");
  // CES_Mae and every centre below it ("": every centre): "code|name" rows with the code
  // formatted by the mask. A "%" or "_" in CES_Mae is a character of the code, never a
  // wildcard; blanks at its end are no part of it; and a parent longer than the code's column,
  // at any length, lists nothing. Replaces the module's selection.
  virtual IListaCES getListaCES(const String& CES_Mae) = 0;
  virtual void Open() = 0;
  virtual bool Find(const String& Codigo) = 0;
  virtual String GetCodigo() = 0;
  virtual void SetCodigo(const String& Value) = 0;
  virtual String GetCES_Codigo_Mae() = 0;
  // Stored without the blanks at its end; "" or blanks alone: a top-level centre (null).
  virtual void SetCES_Codigo_Mae(const String& Value) = 0;
  virtual String GetNome() = 0;
  virtual void SetNome(const String& Value) = 0;
};

// A customer's advance payment (table ACL), kept in step with its inflow posting: every Post
// replaces the posting by one with the advance's data, which the stored advance names, and
// Delete removes the posting with the advance.
class DARUZ_PUBLIC IAdiantamentoCliente : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{CAFC9079-E3B4-49A8-ADF6-6A7BB6DE9666}");
  virtual void Open() = 0;
  virtual bool Find(const String& Codigo) = 0;
  virtual String GetCodigo() = 0;
  // EST_CODIGO
  virtual String GetEstabelecimento() = 0;
  virtual void SetEstabelecimento(const String& Value) = 0;
  // CON_CODIGO
  virtual String GetContaFinanceira() = 0;
  virtual void SetContaFinanceira(const String& Value) = 0;
  virtual TDateTime GetData() = 0;
  virtual void SetData(TDateTime Value) = 0;
  // CRS_CODIGO; the setter refuses an inactive centre or one with children.
  virtual String GetCentroResultados() = 0;
  virtual void SetCentroResultados(const String& Value) = 0;
  // CRD_CODIGO; the setter accepts only an active analytic inflow class.
  virtual String GetReceitaAdiantamento() = 0;
  virtual void SetReceitaAdiantamento(const String& Value) = 0;
  // CLI_CODIGO
  virtual String GetCliente() = 0;
  virtual void SetCliente(const String& Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  virtual String GetObservacao() = 0;
  virtual void SetObservacao(const String& Value) = 0;
  virtual std::int32_t GetExportaXW() = 0;
  virtual void SetExportaXW(std::int32_t Value) = 0;
};

// An incoming invoice (table NFE); its number is the company's next SEQUENCIAL.
class DARUZ_PUBLIC INotasFiscaisEntrada : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{3CB50095-E6F3-47AA-87AE-BFDED72A1C7F}");
  virtual void Open() = 0;
  virtual bool Find(std::int32_t Sequencial) = 0;
  virtual std::int32_t GetSequencial() = 0;
  // EST_CODIGO
  virtual String GetEstabelecimento() = 0;
  virtual void SetEstabelecimento(const String& Value) = 0;
  virtual TDateTime GetDtEntrada() = 0;
  virtual void SetDtEntrada(TDateTime Value) = 0;
  virtual TDateTime GetDtEmissao() = 0;
  virtual void SetDtEmissao(TDateTime Value) = 0;
  virtual String GetNumero() = 0;
  virtual void SetNumero(const String& Value) = 0;
  virtual String GetEspecie() = 0;
  virtual void SetEspecie(const String& Value) = 0;
  virtual String GetSerieSubserie() = 0;
  virtual void SetSerieSubserie(const String& Value) = 0;
  // "" stores null.
  virtual String GetCFOP_Codigo() = 0;
  virtual void SetCFOP_Codigo(const String& Value) = 0;
  virtual String GetFrete() = 0;
  virtual void SetFrete(const String& Value) = 0;
  virtual double GetICMSBase() = 0;
  virtual void SetICMSBase(double Value) = 0;
  virtual double GetICMSAliq() = 0;
  virtual void SetICMSAliq(double Value) = 0;
  virtual double GetICMSValor() = 0;
  virtual void SetICMSValor(double Value) = 0;
  virtual double GetICMSIsentas() = 0;
  virtual void SetICMSIsentas(double Value) = 0;
  virtual double GetICMSOutras() = 0;
  virtual void SetICMSOutras(double Value) = 0;
  virtual double GetICMSDifAliq() = 0;
  virtual void SetICMSDifAliq(double Value) = 0;
  virtual String GetObs() = 0;
  virtual void SetObs(const String& Value) = 0;
  virtual String GetFRN_Codigo() = 0;
  virtual void SetFRN_Codigo(const String& Value) = 0;
  virtual String GetLAN_Codigo() = 0;
  virtual void SetLAN_Codigo(const String& Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  virtual double GetICMSDifBaseCalculo() = 0;
  virtual void SetICMSDifBaseCalculo(double Value) = 0;
  virtual double GetICMSDifAliqOrig() = 0;
  virtual void SetICMSDifAliqOrig(double Value) = 0;
  virtual double GetICMSDIfAliqInt() = 0;
  virtual void SetICMSDIfAliqInt(double Value) = 0;
  // "" stores null.
  virtual String GetCPG_Codigo() = 0;
  virtual void SetCPG_Codigo(const String& Value) = 0;
  virtual std::int32_t GetFormCont() = 0;
  virtual void SetFormCont(std::int32_t Value) = 0;
  virtual std::int32_t GetConstrucaoCivil() = 0;
  virtual void SetConstrucaoCivil(std::int32_t Value) = 0;
  virtual TDateTime GetDtRetencaoISS() = 0;
  virtual void SetDtRetencaoISS(TDateTime Value) = 0;
  virtual String GetTributacao() = 0;
  virtual void SetTributacao(const String& Value) = 0;
  virtual double GetValorServicos() = 0;
  virtual void SetValorServicos(double Value) = 0;
  virtual double GetAliqISS() = 0;
  virtual void SetAliqISS(double Value) = 0;
  virtual double GetIPIBase() = 0;
  virtual void SetIPIBase(double Value) = 0;
  virtual double GetIPIValor() = 0;
  virtual void SetIPIValor(double Value) = 0;
  virtual double GetIPIIsentas() = 0;
  virtual void SetIPIIsentas(double Value) = 0;
  virtual double GetIPIOutras() = 0;
  virtual void SetIPIOutras(double Value) = 0;
};

// A seller or representative (table VRP).
class DARUZ_PUBLIC IVendedorRepresentante : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{DC0BC1C7-B15E-4F6A-86AD-91DF84AEF96F}");
  virtual bool Find(const String& Codigo) = 0;
  // Stored as given.
  virtual String GetCodigo() = 0;
  virtual void SetCodigo(const String& Value) = 0;
  virtual String GetNome() = 0;
  virtual void SetNome(const String& Value) = 0;
  virtual String GetTVE_Codigo() = 0;
  virtual void SetTVE_Codigo(const String& Value) = 0;
  virtual String GetTipoComiss() = 0;
  virtual void SetTipoComiss(const String& Value) = 0;
  virtual String GetEndCEP() = 0;
  virtual void SetEndCEP(const String& Value) = 0;
  virtual String GetEndLogradouro() = 0;
  virtual void SetEndLogradouro(const String& Value) = 0;
  virtual String GetEndNumero() = 0;
  virtual void SetEndNumero(const String& Value) = 0;
  virtual String GetEndComplemento() = 0;
  virtual void SetEndComplemento(const String& Value) = 0;
  virtual String GetEndBairro() = 0;
  virtual void SetEndBairro(const String& Value) = 0;
  virtual String GetMUN_UFD_Sigla() = 0;
  virtual void SetMUN_UFD_Sigla(const String& Value) = 0;
  virtual String GetMUN_Codigo() = 0;
  virtual void SetMUN_Codigo(const String& Value) = 0;
  virtual String GetDDD() = 0;
  virtual void SetDDD(const String& Value) = 0;
  virtual String GetFone() = 0;
  virtual void SetFone(const String& Value) = 0;
  virtual String GetCelular() = 0;
  virtual void SetCelular(const String& Value) = 0;
  virtual String GetFax() = 0;
  virtual void SetFax(const String& Value) = 0;
  virtual String GetContato() = 0;
  virtual void SetContato(const String& Value) = 0;
  virtual String GetOBS() = 0;
  virtual void SetOBS(const String& Value) = 0;
  virtual String GetCNPJCPF() = 0;
  virtual void SetCNPJCPF(const String& Value) = 0;
  virtual String GetUSU_Codigo() = 0;
  virtual void SetUSU_Codigo(const String& Value) = 0;
  virtual String GetEmail() = 0;
  virtual void SetEmail(const String& Value) = 0;
  virtual String GetFRN_Codigo() = 0;
  virtual void SetFRN_Codigo(const String& Value) = 0;
  // VENCIMENTO, the due day.
  virtual std::int32_t GetVencimento() = 0;
  virtual void SetVencimento(std::int32_t Value) = 0;
  virtual std::int32_t GetRetemIRRF() = 0;
  virtual void SetRetemIRRF(std::int32_t Value) = 0;
  virtual String GetReferencia() = 0;
  virtual void SetReferencia(const String& Value) = 0;
};

// A carrier (table TRA).
class DARUZ_PUBLIC ITransportadora : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{4E54FE1D-D26E-41DA-ADA9-97A648B6A383}");
  virtual bool Find(const String& Codigo) = 0;
  virtual String GetCODIGO() = 0;
  virtual void SetCODIGO(const String& Value) = 0;
  virtual String GetNOME() = 0;
  virtual void SetNOME(const String& Value) = 0;
  virtual String GetCNPJCPF() = 0;
  virtual void SetCNPJCPF(const String& Value) = 0;
  virtual String GetENDERECO() = 0;
  virtual void SetENDERECO(const String& Value) = 0;
  virtual String GetMUN_UFD_SIGLA() = 0;
  virtual void SetMUN_UFD_SIGLA(const String& Value) = 0;
  virtual String GetMUN_CODIGO() = 0;
  virtual void SetMUN_CODIGO(const String& Value) = 0;
  virtual String GetIE() = 0;
  virtual void SetIE(const String& Value) = 0;
  virtual String GetCONTATO() = 0;
  virtual void SetCONTATO(const String& Value) = 0;
  virtual String GetDDD() = 0;
  virtual void SetDDD(const String& Value) = 0;
  virtual String GetFONE() = 0;
  virtual void SetFONE(const String& Value) = 0;
  virtual String GetEMAIL() = 0;
  virtual void SetEMAIL(const String& Value) = 0;
  virtual String GetFRN_CODIGO() = 0;
  virtual void SetFRN_CODIGO(const String& Value) = 0;
  virtual String GetRNTC() = 0;
  virtual void SetRNTC(const String& Value) = 0;
  virtual String GetPLACA() = 0;
  virtual void SetPLACA(const String& Value) = 0;
  virtual String GetUFPLACA() = 0;
  virtual void SetUFPLACA(const String& Value) = 0;
};

// A payment term (table TPP) with its instalments.
class DARUZ_PUBLIC IPrazoDePagamento : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{1F76883E-F75D-43EE-9078-6EDABB184E4D}");
  virtual bool Find(const String& Codigo) = 0;
  // Setter first in each pair.
  virtual void SetCodigo(const String& Value) = 0;
  virtual String GetCodigo() = 0;
  virtual void SetNome(const String& Value) = 0;
  virtual String GetNome() = 0;
  virtual void SetTipoData(std::int32_t Value) = 0;
  virtual std::int32_t GetTipoData() = 0;
  virtual IPtr<IParcelasDoPrazoDePagamento> GetParcelas() = 0;
};

// Instalments of a payment term (table PPP). Delete is an own-row entry (see the entity
// interfaces' notes) that writes an audit row (module PPP) with the deletion it stores.
class DARUZ_PUBLIC IParcelasDoPrazoDePagamento : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{4F277A12-CF59-4F42-9628-F75F8A381905}");
  // Find: the term's child works among the rows held for the term's Post (see the entity
  // interfaces' notes); the one the facade hands out alone selects by the arguments.
  virtual bool Find(const String& Codigo, std::int32_t Prazo) = 0;
  // Setter first in each pair.
  virtual void SetTPP_Codigo(const String& Value) = 0;
  virtual String GetTPP_Codigo() = 0;
  virtual void SetPrazo(std::int32_t Value) = 0;
  virtual std::int32_t GetPrazo() = 0;
};

// Municipalities (table MUN), read only. UF "" means every state.
class DARUZ_PUBLIC IMunicipio : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{B5B6C619-820F-4A89-8A57-4BAE24833B10}");
  // The municipalities' rows: UFD_SIGLA, CODIGO and NOME joined by "|".
  virtual TLista GetListaMunicipios(const String& UF) = 0;
  // The same rows.
  virtual TLista GetListaMunicipiosARRAY(const String& UF) = 0;
  // A JSON array of {"CODIGO","NOME","UF"} objects, as the facade's JSON lists carry it (UTF-8,
  // one byte per character; see GetListaClientes).
  virtual String GetListaMunicipiosJSON(const String& UF) = 0;
};

// Revenue/expense classes (table CRD), read only.
class DARUZ_PUBLIC IReceitasDespesas : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{0F7FBF6A-90C8-4A4B-817B-2B04619B395A}");
  virtual bool Find(const String& Codigo) = 0;
  // "Codigo|Nome|Tipo|Natureza" rows, narrowed by the nature and the mother account when given:
  // the mother account and every class whose code begins with it, as for the parent of
  // ICentroEstoque::getListaCES (its "%" and "_" no wildcards, an account longer than the code's
  // column, at any length, lists nothing).
  virtual IListaCRD GetLista(const String& Natureza, const String& ContaMae) = 0;
  virtual String GetTipo() = 0;
  virtual String GetNatureza() = 0;
};

// A supplier (table FRN).
class DARUZ_PUBLIC IFornecedor : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{3CB20978-5879-4634-93C3-FA1B1783A5BC}");
  virtual bool Find(const String& CNPJCPF) = 0;
  // The code is filled as SetCodigo fills it and never cut. Blanks at its end are no part of a
  // code: the look-up compares without them, as the database does; any other longer code finds
  // only a record stored with that very code.
  virtual bool FindCodigo(const String& Codigo) = 0;
  // CODIGO; the setter drops the blanks at the code's end, fills a code shorter than 6
  // characters on the left with "0" and keeps a longer one whole: Post refuses a code longer
  // than 6.
  virtual String GetCodigo() = 0;
  virtual void SetCodigo(const String& Value) = 0;
  virtual String GetNome() = 0;
  virtual void SetNome(const String& Value) = 0;
  virtual String GetCNPJCPF() = 0;
  virtual void SetCNPJCPF(const String& Value) = 0;
  // ENDCEP
  virtual String GetCEP() = 0;
  virtual void SetCEP(const String& Value) = 0;
  // ENDLOGRADOURO
  virtual String GetLogradouro() = 0;
  virtual void SetLogradouro(const String& Value) = 0;
  // ENDBAIRRO
  virtual String GetBairro() = 0;
  virtual void SetBairro(const String& Value) = 0;
  // ENDNUMERO
  virtual String GetNumero() = 0;
  virtual void SetNumero(const String& Value) = 0;
  // ENDCOMPLEMENTO
  virtual String GetComplemento() = 0;
  virtual void SetComplemento(const String& Value) = 0;
  // MUN_UFD_SIGLA; "" stores null.
  virtual String GetUF() = 0;
  virtual void SetUF(const String& Value) = 0;
  // MUN_CODIGO; "" stores null.
  virtual String GetCidade() = 0;
  virtual void SetCidade(const String& Value) = 0;
  virtual String GetDDD() = 0;
  virtual void SetDDD(const String& Value) = 0;
  virtual String GetFone() = 0;
  virtual void SetFone(const String& Value) = 0;
  virtual String GetFax() = 0;
  virtual void SetFax(const String& Value) = 0;
  virtual String GetEmail() = 0;
  virtual void SetEmail(const String& Value) = 0;
  virtual String GetContato() = 0;
  virtual void SetContato(const String& Value) = 0;
  virtual String GetSite() = 0;
  virtual void SetSite(const String& Value) = 0;
  virtual String GetRG() = 0;
  virtual void SetRG(const String& Value) = 0;
  virtual String GetIE() = 0;
  virtual void SetIE(const String& Value) = 0;
  // GFR_CODIGO; "" stores null.
  virtual String GetGrupo() = 0;
  virtual void SetGrupo(const String& Value) = 0;
  // CRD_CODIGO; "" stores null.
  virtual String GetReceita() = 0;
  virtual void SetReceita(const String& Value) = 0;
  virtual String GetIM() = 0;
  virtual void SetIM(const String& Value) = 0;
  virtual String GetReferencia() = 0;
  virtual void SetReferencia(const String& Value) = 0;
  virtual String GetFinalidadeTED() = 0;
  virtual void SetFinalidadeTED(const String& Value) = 0;
  virtual String GetFinalidadeDOC() = 0;
  virtual void SetFinalidadeDOC(const String& Value) = 0;
  virtual String GetCelular() = 0;
  virtual void SetCelular(const String& Value) = 0;
  virtual std::int32_t GetServicoPublico() = 0;
  virtual void SetServicoPublico(std::int32_t Value) = 0;
  virtual String GetLeiaute() = 0;
  virtual void SetLeiaute(const String& Value) = 0;
  // BAN_CODIGO; "" stores null.
  virtual String GetBanco() = 0;
  virtual void SetBanco(const String& Value) = 0;
  // The bank's number, through BAN_CODIGO; the setter acts only while no bank is set.
  virtual String GetBancoNumero() = 0;
  virtual void SetBancoNumero(const String& Value) = 0;
  // The setter fills a value shorter than 5 characters on the left with "0" and keeps a longer one
  // whole (Post refuses more than 10); a blank value changes nothing.
  virtual String GetAgencia() = 0;
  virtual void SetAgencia(const String& Value) = 0;
  // The setter fills a value shorter than 10 characters on the left with "0" and keeps a longer
  // one whole (Post refuses it); a blank value changes nothing.
  virtual String GetCC() = 0;
  virtual void SetCC(const String& Value) = 0;
  virtual String GetDvAG() = 0;
  virtual void SetDvAg(const String& Value) = 0;
  virtual String GetDvConta() = 0;
  virtual void SetDvConta(const String& Value) = 0;
  virtual std::int32_t GetIPI() = 0;
  virtual void SetIPI(std::int32_t Value) = 0;
  virtual std::int32_t GetICMS() = 0;
  virtual void SetICMS(std::int32_t Value) = 0;
};

// A service (table SER).
class DARUZ_PUBLIC IServicos : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{4920EC4F-0DF4-48B9-B82C-883BC6CDA425}");
  virtual bool FindCodigo(const String& Codigo) = 0;
  // Exact name.
  virtual bool FindNome(const String& Nome) = 0;
  virtual void Open() = 0;
  // Every service of the company: the columns CODIGO to AliqCSL, each followed by "|".
  virtual TLista GetListaCompleta() = 0;
  virtual String GetCODIGO() = 0;
  virtual void SetCODIGO(const String& Value) = 0;
  virtual String GetNOME() = 0;
  virtual void SetNome(const String& Value) = 0;
  virtual String GetNomeApresentar() = 0;
  virtual void SetNomeApresentar(const String& Value) = 0;
  virtual double GetVALOR() = 0;
  virtual void SetVALOR(double Value) = 0;
  virtual std::int32_t GetISS() = 0;
  virtual void SetISS(std::int32_t Value) = 0;
  virtual std::int32_t GetINSS() = 0;
  virtual void SetINSS(std::int32_t Value) = 0;
  virtual std::int32_t GetIRRF() = 0;
  virtual void SetIRRF(std::int32_t Value) = 0;
  virtual std::int32_t GetPISCOFINSCSLL() = 0;
  virtual void SetPISCOFINSCSLL(std::int32_t Value) = 0;
  virtual double GetAliqISS() = 0;
  virtual void SetAliqISS(double Value) = 0;
  virtual double GetAliqINSS() = 0;
  virtual void SetAliqINSS(double Value) = 0;
  virtual double GetAliqIRRF() = 0;
  virtual void SetAliqIRRF(double Value) = 0;
  virtual double GetAliqPIS() = 0;
  virtual void SetAliqPIS(double Value) = 0;
  virtual double GetAliqCOFINS() = 0;
  virtual void SetAliqCOFINS(double Value) = 0;
  virtual double GetAliqCSL() = 0;
  virtual void SetAliqCSL(double Value) = 0;
};

// A product (table PRO). Setters marked "clears" store null for "" (or for 0).
class DARUZ_PUBLIC IItens : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{EB5FF9B1-18A0-4D84-BD94-E080010176E8}");
  virtual void Close() = 0;
  // The code is filled as SetCodigo fills it and never cut. Blanks at its end are no part of a
  // code: the look-up compares without them, as the database does; any other longer code finds
  // only a record stored with that very code.
  virtual bool FindCodigo(const String& Codigo) = 0;
  // The code of the (first) product with that fiscal code, now selected; "" when none.
  virtual String FindCODUTILIZADOESTFISCAL(const String& CODUTILIZADOESTFISCAL) = 0;
  // Every product of the company: the columns CODIGO to STB_CODIGO, each followed by "|".
  virtual IListaItens GetListaItens() = 0;
  // The same, for the products registered in that stock centre.
  virtual IListaItens GetListaItensPorCentroEstoque(const String& CES_Codigo) = 0;
  // CODIGO; the setter drops the blanks at the code's end, fills a code shorter than 10
  // characters on the left with "0" and keeps a longer one whole: Post refuses a code longer
  // than 10.
  virtual String GetCodigo() = 0;
  virtual void SetCodigo(const String& Value) = 0;
  virtual String GetNome() = 0;
  virtual void SetNome(const String& Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  virtual String GetUnidade() = 0;
  virtual void SetUnidade(const String& Value) = 0;
  virtual String GetICMSSUBSTTIPO() = 0;
  virtual void SetICMSSUBSTTIPO(const String& Value) = 0;
  virtual String GetCOMPDESCRICAO() = 0;
  virtual void SetCOMPDESCRICAO(const String& Value) = 0;
  virtual String GetCODUTILIZADOESTFISCAL() = 0;
  virtual void SetCODUTILIZADOESTFISCAL(const String& Value) = 0;
  virtual String GetCODIGONCM() = 0;
  virtual void SetCODIGONCM(const String& Value) = 0;
  virtual String GetCODIGO_BARRA() = 0;
  virtual void SetCODIGO_BARRA(const String& Value) = 0;
  virtual String GetCODIGO_BARRA_UT() = 0;
  virtual void SetCODIGO_BARRA_UT(const String& Value) = 0;
  virtual String GetCODIGONVE() = 0;
  virtual void SetCODIGONVE(const String& Value) = 0;
  virtual String GetANP_CODIGO() = 0;
  virtual void SetANP_CODIGO(const String& Value) = 0;
  virtual std::int32_t GetCODPROFISCAL() = 0;
  virtual void SetCODPROFISCAL(std::int32_t Value) = 0;
  virtual String GetREGISTROANVISA() = 0;
  virtual void SetREGISTROANVISA(const String& Value) = 0;
  // Clears.
  virtual String GetCRD_CODIGO() = 0;
  virtual void SetCRD_CODIGO(const String& Value) = 0;
  virtual String GetREFERENCIA() = 0;
  virtual void SetREFERENCIA(const String& Value) = 0;
  virtual std::int32_t GetUTILIZARALIQUOTANCM() = 0;
  virtual void SetUTILIZARALIQUOTANCM(std::int32_t Value) = 0;
  virtual String GetCLASSIFICACAOFISCAL() = 0;
  virtual void SetCLASSIFICACAOFISCAL(const String& Value) = 0;
  virtual String GetDESCRICAOUNIDADE() = 0;
  virtual void SetDESCRICAOUNIDADE(const String& Value) = 0;
  virtual std::int32_t GetICMS() = 0;
  virtual void SetICMS(std::int32_t Value) = 0;
  virtual std::int32_t GetDEDUCAOICMS() = 0;
  virtual void SetDEDUCAOICMS(std::int32_t Value) = 0;
  virtual std::int32_t GetIRRF() = 0;
  virtual void SetIRRF(std::int32_t Value) = 0;
  virtual std::int32_t GetPIS() = 0;
  virtual void SetPIS(std::int32_t Value) = 0;
  virtual std::int32_t GetCOFINS() = 0;
  virtual void SetCOFINS(std::int32_t Value) = 0;
  virtual std::int32_t GetCSL() = 0;
  virtual void SetCSL(std::int32_t Value) = 0;
  virtual double GetALIQUOTAIPI() = 0;
  virtual void SetALIQUOTAIPI(double Value) = 0;
  // Clears.
  virtual String GetSTI_Codigo() = 0;
  virtual void SetSTI_Codigo(const String& Value) = 0;
  // Clears.
  virtual String GetSTF_Codigo() = 0;
  virtual void SetSTF_Codigo(const String& Value) = 0;
  // Clears.
  virtual String GetSTS_Codigo() = 0;
  virtual void SetSTS_Codigo(const String& Value) = 0;
  // Clears.
  virtual std::int32_t GetNAR_SEQCOFINS() = 0;
  virtual void SetNAR_SEQCOFINS(std::int32_t Value) = 0;
  // Clears.
  virtual std::int32_t GetNAR_SEQPIS() = 0;
  virtual void SetNAR_SEQPIS(std::int32_t Value) = 0;
  virtual std::int32_t GetICMSSUBSTITUICAO() = 0;
  virtual void SetICMSSUBSTITUICAO(std::int32_t Value) = 0;
  virtual double GetICMSSUBSTAGREGACAO() = 0;
  virtual void SetICMSSUBSTAGREGACAO(double Value) = 0;
  virtual double GetICMSSUBSTVALORPAUTA() = 0;
  virtual void SetICMSSUBSTVALORPAUTA(double Value) = 0;
  virtual std::int32_t GetIPIFIXO() = 0;
  virtual void SetIPIFIXO(std::int32_t Value) = 0;
  virtual double GetVALORIPIFIXO() = 0;
  virtual void SetVALORIPIFIXO(double Value) = 0;
  // Clears.
  virtual String GetCIT_CODIGO() = 0;
  virtual void SetCIT_CODIGO(const String& Value) = 0;
  // Clears.
  virtual String GetAIT_CODIGO() = 0;
  virtual void SetAIT_CODIGO(const String& Value) = 0;
  // Clears.
  virtual String GetMIT_CODIGO() = 0;
  virtual void SetMIT_CODIGO(const String& Value) = 0;
  virtual String GetCFOP_CODIGODENTROESTADO() = 0;
  virtual void SetCFOP_CODIGODENTROESTADO(const String& Value) = 0;
  virtual String GetSTA_CODIGO() = 0;
  virtual void SetSTA_CODIGO(const String& Value) = 0;
  virtual String GetSTB_CODIGO() = 0;
  virtual void SetSTB_CODIGO(const String& Value) = 0;
};

// An outgoing invoice (table NFS) with its lines. Post refuses a customer without its row, and a
// line's product left empty or without its row (see Errors).
class DARUZ_PUBLIC INotasFiscaisSaida : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{7E00B463-49D7-401B-8681-DD71674E9DB8}");
  virtual void Open() = 0;
  // Closes the invoice; its lines stay open.
  virtual void Close() = 0;
  virtual bool Find(const String& Codigo) = 0;
  virtual String GetCODIGO() = 0;
  virtual void SetCODIGO(const String& Value) = 0;
  virtual String GetEST_CODIGO() = 0;
  virtual void SetEST_CODIGO(const String& Value) = 0;
  virtual String GetCLI_CODIGO() = 0;
  virtual void SetCLI_CODIGO(const String& Value) = 0;
  virtual String GetFORMULARIO() = 0;
  virtual void SetFORMULARIO(const String& Value) = 0;
  virtual String GetNUMERO() = 0;
  virtual void SetNUMERO(const String& Value) = 0;
  virtual String GetSERIE() = 0;
  virtual void SetSERIE(const String& Value) = 0;
  virtual String GetSUBSERIE() = 0;
  virtual void SetSUBSERIE(const String& Value) = 0;
  virtual String GetAIDF() = 0;
  virtual void SetAIDF(const String& Value) = 0;
  virtual String GetAMIDF() = 0;
  virtual void SetAMIDF(const String& Value) = 0;
  // The setter drops the time of day.
  virtual TDateTime GetDTEMISSAO() = 0;
  virtual void SetDTEMISSAO(TDateTime Value) = 0;
  // The setter drops the time of day.
  virtual TDateTime GetDTSAIDA() = 0;
  virtual void SetDTSAIDA(TDateTime Value) = 0;
  virtual String GetCFOP_CODIGO() = 0;
  virtual void SetCFOP_CODIGO(const String& Value) = 0;
  virtual std::int32_t GetCANCELADA() = 0;
  virtual void SetCANCELADA(std::int32_t Value) = 0;
  virtual double GetVALORFRETE() = 0;
  virtual void SetVALORFRETE(double Value) = 0;
  virtual double GetVALORSEGURO() = 0;
  virtual void SetVALORSEGURO(double Value) = 0;
  virtual double GetVALOROUTRASDESPESAS() = 0;
  virtual void SetVALOROUTRASDESPESAS(double Value) = 0;
  virtual double GetVALORIPI() = 0;
  virtual void SetVALORIPI(double Value) = 0;
  virtual double GetBASEICMS() = 0;
  virtual void SetBASEICMS(double Value) = 0;
  virtual double GetVALORICMS() = 0;
  virtual void SetVALORICMS(double Value) = 0;
  virtual double GetVALORPRODUTOS() = 0;
  virtual void SetVALORPRODUTOS(double Value) = 0;
  virtual double GetVALORTOTAL() = 0;
  virtual void SetVALORTOTAL(double Value) = 0;
  virtual String GetOBSERVACAO() = 0;
  virtual void SetOBSERVACAO(const String& Value) = 0;
  virtual String GetOBSCORPONF() = 0;
  virtual void SetOBSCORPONF(const String& Value) = 0;
  virtual std::int32_t GetICMSSOBREIPI() = 0;
  virtual void SetICMSSOBREIPI(std::int32_t Value) = 0;
  virtual String GetSELONUMERO() = 0;
  virtual void SetSELONUMERO(const String& Value) = 0;
  virtual String GetSELOSERIE() = 0;
  virtual void SetSELOSERIE(const String& Value) = 0;
  virtual String GetESPECIE() = 0;
  virtual void SetESPECIE(const String& Value) = 0;
  virtual double GetBASEICMSSUBST() = 0;
  virtual void SetBASEICMSSUBST(double Value) = 0;
  virtual double GetVALORICMSSUBST() = 0;
  virtual void SetVALORICMSSUBST(double Value) = 0;
  virtual IPtr<IItensNotaFiscalSaida> GetItensNotaFiscalSaida() = 0;
};

// Lines of an outgoing invoice (table PNF).
class DARUZ_PUBLIC IItensNotaFiscalSaida : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{97554B8E-C70E-4881-A8EB-FBDB4B4F3CAC}");
  // Find and Open work among the rows held for the master's Post (see the entity
  // interfaces' notes).
  virtual bool Find(const String& Codigo, std::int32_t Sequencial) = 0;
  virtual bool Open() = 0;
  // Raises EExpected "As linhas de Parcelas das Notas Fiscais são gravadas pelo Post de Notas
  // Fiscais: grave-o ou cancele-o antes.|..." while a line is pending for the invoice's Post (as a
  // move while a line is in insert or edit state), giving up nothing; else closes the lines, and
  // the invoice's Post reads its stored lines again.
  virtual void Close() = 0;
  virtual String GetNFS_Codigo() = 0;
  virtual void SetNFS_Codigo(const String& Value) = 0;
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  // PRO_CODIGO
  virtual String GetItem() = 0;
  virtual void SetItem(const String& Value) = 0;
  virtual String GetCFOP_CODIGO() = 0;
  virtual void SetCFOP_CODIGO(const String& Value) = 0;
  virtual String GetSTA_CODIGO() = 0;
  virtual void SetSTA_CODIGO(const String& Value) = 0;
  virtual String GetSTB_CODIGO() = 0;
  virtual void SetSTB_CODIGO(const String& Value) = 0;
  virtual double GetALIQUOTAICMS() = 0;
  virtual void SetALIQUOTAICMS(double Value) = 0;
  virtual double GetALIQUOTAIPI() = 0;
  virtual void SetALIQUOTAIPI(double Value) = 0;
  virtual String GetUNIDADE() = 0;
  virtual void SetUNIDADE(const String& Value) = 0;
  virtual double GetQUANTIDADE() = 0;
  virtual void SetQUANTIDADE(double Value) = 0;
  // VALOR, the unit value.
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
};

// A sales order (table PEV) with its items and services. Edit and Delete refuse an order that
// was grouped, is in a delivery manifest, is referred to by RPC or has a stock issue. Post
// refuses a customer without its row, and an item's product or a service left empty or without
// its row (see Errors); an item's own Post does not.
class DARUZ_PUBLIC IPedidoDeVenda : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{465C9BBA-6614-438D-B953-DF60C93824C6}");
  virtual void Open() = 0;
  virtual bool Find(const String& Codigo) = 0;
  // CODIGO
  virtual String GetPEV_Codigo() = 0;
  virtual void SetPEV_Codigo(const String& Value) = 0;
  virtual String GetEST_Codigo() = 0;
  virtual void SetEST_Codigo(const String& Value) = 0;
  virtual String GetCLI_Codigo() = 0;
  virtual void SetCLI_Codigo(const String& Value) = 0;
  virtual TDateTime GetData() = 0;
  virtual void SetData(TDateTime Value) = 0;
  virtual TDateTime GetDATAPREVENTREGA() = 0;
  virtual void SetDATAPREVENTREGA(TDateTime Value) = 0;
  virtual String GetCONDICAOPAGAMENTO() = 0;
  virtual void SetCONDICAOPAGAMENTO(const String& Value) = 0;
  virtual String GetOBSERVACAO() = 0;
  virtual void SetOBSERVACAO(const String& Value) = 0;
  virtual std::int32_t GetRejeitado() = 0;
  virtual void SetRejeitado(std::int32_t Value) = 0;
  // A blank value stores null.
  virtual String GetTPP_Codigo() = 0;
  virtual void SetTPP_Codigo(const String& Value) = 0;
  // A blank value stores null.
  virtual String GetTDC_Codigo() = 0;
  virtual void SetTDC_Codigo(const String& Value) = 0;
  // A blank value stores null.
  virtual String GetCOB_Codigo() = 0;
  virtual void SetCOB_Codigo(const String& Value) = 0;
  virtual String GetDocumento() = 0;
  virtual void SetDocumento(const String& Value) = 0;
  virtual double GetBaseICMSSubst() = 0;
  virtual void SetBaseICMSSubst(double Value) = 0;
  virtual double GetValorICMSSubst() = 0;
  virtual void SetValorICMSSubst(double Value) = 0;
  // A blank value stores null.
  virtual String GetUSU_CODIGO() = 0;
  virtual void SetUSU_CODIGO(const String& Value) = 0;
  // 0 stores null.
  virtual std::int32_t GetIAG_CODIGO() = 0;
  virtual void SetIAG_CODIGO(std::int32_t Value) = 0;
  // A blank value stores null.
  virtual String GetHIS_CODIGO() = 0;
  virtual void SetHIS_CODIGO(const String& Value) = 0;
  virtual IPtr<IItensPedidoDeVenda> GetItensPedidoDeVenda() = 0;
  virtual IPtr<IServicosPedidoDeVenda> GetServicosPedidoDeVenda() = 0;
  // Inserts QtdPeriodo copies of the stored order, its items and services, one every
  // Periodicidade days (TipoPeriodo "d") or months, in one transaction: the order's columns as
  // stored, never the row held. While the order is in insert or edit state, or a change of it (its
  // items' and services' too) is pending, it is refused as the statement entries are (see the
  // entity interfaces' notes), nothing written; so is an order no longer stored, with EExpected
  // "Não há pedido de venda gravado com este código para replicar.|...".
  virtual void ReplicaPedidoDeVenda(std::int32_t QtdPeriodo, std::int32_t Periodicidade, const String& TipoPeriodo,
                                    double BaseICMSSubst, double ValorICMSSubst) = 0;
};

// Items of a sales order (table IPV).
class DARUZ_PUBLIC IItensPedidoDeVenda : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{747E57E1-5E65-41A8-9732-3C26CE80CF01}");
  // Find and Open work among the rows held for the master's Post (see the entity
  // interfaces' notes).
  virtual bool Find(const String& Codigo, std::int32_t Sequencial) = 0;
  virtual bool Open() = 0;
  virtual String GetPEV_CODIGO() = 0;
  virtual String GetPRO_Codigo() = 0;
  virtual void SetPRO_Codigo(const String& Value) = 0;
  virtual std::int32_t GetSEQUENCIAL() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  virtual double GetQTDE() = 0;
  virtual void SetQTDE(double Value) = 0;
  virtual double GetVALOR() = 0;
  virtual void SetValor(double Value) = 0;
  virtual double GetAliquotaICMS() = 0;
  virtual void SetAliquotaICMS(double Value) = 0;
  virtual double GetAliquotaIPI() = 0;
  virtual void SetAliquotaIPI(double Value) = 0;
  // A blank value stores null.
  virtual String GetCFOP_Codigo() = 0;
  virtual void SetCFOP_Codigo(const String& Value) = 0;
  // A blank value stores null.
  virtual String GetSTA_Codigo() = 0;
  virtual void SetSTA_Codigo(const String& Value) = 0;
  // A blank value stores null.
  virtual String GetSTB_Codigo() = 0;
  virtual void SetSTB_Codigo(const String& Value) = 0;
  virtual String GetUnidade() = 0;
  virtual void SetUnidade(const String& Value) = 0;
  virtual double GetFrete() = 0;
  virtual void SetFrete(double Value) = 0;
  virtual String GetCOMPDESCRICAO() = 0;
  virtual void SetCOMPDESCRICAO(const String& Value) = 0;
  virtual double GetComprimento() = 0;
  virtual void SetComprimento(double Value) = 0;
  virtual double GetAltura() = 0;
  virtual void SetAltura(double Value) = 0;
  virtual double GetLargura() = 0;
  virtual void SetLargura(double Value) = 0;
  virtual double GetDesconto() = 0;
  virtual void SetDesconto(double Value) = 0;
  // A blank value stores null.
  virtual String GetSTBSN_Codigo() = 0;
  virtual void SetSTBSN_Codigo(const String& Value) = 0;
  virtual double GetAliqICMSSubst() = 0;
  virtual void SetAliqICMSSubst(double Value) = 0;
  virtual double GetBaseICMSSubst() = 0;
  virtual void SetBaseICMSSubst(double Value) = 0;
  virtual double GetValorICMSSubst() = 0;
  virtual void SetValorICMSSubst(double Value) = 0;
};

// Services of a sales order (table SPV).
class DARUZ_PUBLIC IServicosPedidoDeVenda : public IDBEditAndNavigateActions {
 public:
  static constexpr TGUID IID = MakeGUID("{21967E69-B096-48E0-BFFB-CE3D46C0E7D1}");
  // Find and Open work among the rows held for the master's Post (see the entity
  // interfaces' notes).
  virtual bool Find(const String& Codigo, std::int32_t Sequencial) = 0;
  virtual bool Open() = 0;
  virtual String GetPEV_Codigo() = 0;
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  virtual String GetSER_Codigo() = 0;
  virtual void SetSER_Codigo(const String& Value) = 0;
  virtual String GetMDS_Codigo() = 0;
  virtual void SetMDS_Codigo(const String& Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  virtual String GetObservacao() = 0;
  virtual void SetObservacao(const String& Value) = 0;
  virtual double GetQTDSERVICOS() = 0;
  virtual void SetQTDSERVICOS(double Value) = 0;
  virtual double GetDESCONTO() = 0;
  virtual void SetDESCONTO(double Value) = 0;
};

// A result centre (table CRS). A new centre without a code stays at the first level of the tree
// and under no stored centre: it gets the next three-digit number after the greatest of the
// company's codes of one to three digits, passing over every number whose code a stored code
// begins or that begins a stored code (after "01": "002" … "009", then "020"), whatever mother
// centre it names; Post refuses with EExpected, before writing anything, past "999".
class DARUZ_PUBLIC ICentroDeResultado : public IDBEditActions {
 public:
  static constexpr TGUID IID = MakeGUID("{F0C18B2C-ED0D-4947-8FBB-213BEA6FE9CA}");
  virtual bool FindCodigo(const String& Codigo) = 0;
  // Exact name.
  virtual bool FindNome(const String& Nome) = 0;
  virtual void Open() = 0;
  // Every centre of the company: EMP_CODIGO, CODIGO, NOME, CRS_CODIGO_MAE, CONTACONTABIL,
  // INATIVO, GCR_CODIGO, each followed by "|".
  virtual TLista GetListaCompleta() = 0;
  virtual String GetCodigo() = 0;
  virtual void SetCodigo(const String& Value) = 0;
  virtual String GetNome() = 0;
  virtual void SetNome(const String& Value) = 0;
  virtual String GetCRS_Codigo_Mae() = 0;
  virtual void SetCRS_Codigo_Mae(const String& Value) = 0;
  virtual String GetContaContabil() = 0;
  virtual void SetContaContabil(const String& Value) = 0;
  virtual String GetGCR_Codigo() = 0;
  virtual void SetGCR_Codigo(const String& Value) = 0;
  virtual std::int32_t GetInativo() = 0;
  virtual void SetInativo(std::int32_t Value) = 0;
};

// Stock queries of one company, fixed when the object is created. Balances in the lists are
// written "#.##0,00".
class DARUZ_PUBLIC IAlmoxarifado : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{2D39AD12-F01B-4947-840C-371AB3D65F8D}");
  // The balance at the moment aData; an empty centre means every centre, batch 0 every batch.
  virtual double GetSaldoEstoque(const String& ces_codigo, const String& pro_codigo, TDateTime aData,
                                 std::int32_t lot_sequencial) = 0;
  // "Codigo|Nome" of the company's requesters; SQLComplementar continues the condition and is
  // pasted into the statement unchanged: build it in the host's code, never from text a user
  // typed.
  virtual IListaRequisitantes GetListaRequisitantes(const String& SQLComplementar) = 0;
  // "product|centre|batch|balance" rows at the moment aData.
  virtual IListaEstoquesPRO_CES_LOTE GetSaldoEstoqueGeral(const String& CES_Codigo, TDateTime aData) = 0;
  // "product|centre|batch|batch text|expiry|balance" rows of the batches with a positive balance.
  virtual IListaEstoqueAtivoComLote GetSaldoEstoqueAtivoComLote(const String& CES_Codigo, TDateTime aData) = 0;
};

// ---- Invoice printouts.

class DARUZ_PUBLIC IDanfe : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{2079B2D2-766C-4E3F-A108-CBCC377D3C21}");
  // Renders the stored invoice (NF-e or NFS-e) into Retorno: the PDF (result: its size in
  // bytes) or, when rendering fails, "@ERRO:" and the message in UTF-16LE (result: its length
  // in characters). Never writes past Capacidade bytes; when the printout does not fit, returns
  // the size it needs. Failures before rendering are raised.
  virtual std::int32_t GetDanfeStream(const String& EMP_Codigo, const String& NFS_Codigo, std::uint8_t* Retorno,
                                      std::int32_t Capacidade) = 0;
};

// ---- Purchase quotations (GetColetas): a quotation, its items, the suppliers' quotes. Plain
// value holders: each property has a getter and a setter that only read and store it.

class DARUZ_PUBLIC IDadosColeta : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{3D2A85C1-687D-4585-A540-6B43C9BEA3DF}");
  virtual String GetEmp_Codigo() = 0;
  virtual void SetEmp_Codigo(const String& Value) = 0;
  virtual String GetCodigo() = 0;
  virtual void SetCodigo(const String& Value) = 0;
  virtual String GetEst_Codigo() = 0;
  virtual void SetEst_Codigo(const String& Value) = 0;
  virtual String GetEst_Nome() = 0;
  virtual void SetEst_Nome(const String& Value) = 0;
  virtual TDateTime GetData() = 0;
  virtual void SetData(TDateTime Value) = 0;
  virtual std::int32_t GetCriterio() = 0;
  virtual void SetCriterio(std::int32_t Value) = 0;
  virtual String GetObs() = 0;
  virtual void SetObs(const String& Value) = 0;
  virtual String GetUsu_Codigo() = 0;
  virtual void SetUsu_Codigo(const String& Value) = 0;
  virtual String GetCes_Codigo() = 0;
  virtual void SetCes_Codigo(const String& Value) = 0;
  virtual String GetCes_Nome() = 0;
  virtual void SetCes_Nome(const String& Value) = 0;
  virtual TArrayDadosColetaItem GetArrayDadosColetaItem() = 0;
  virtual void SetArrayDadosColetaItem(const TArrayDadosColetaItem& Value) = 0;
  // The quotation's requisition codes joined by ";".
  virtual String GetRequisicoes() = 0;
  virtual void SetRequisicoes(const String& Value) = 0;
};

class DARUZ_PUBLIC IDadosColetaItem : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{03931DBA-62C9-44AB-8FE2-1B1448CD46CC}");
  virtual String GetEmp_Codigo() = 0;
  virtual void SetEmp_Codigo(const String& Value) = 0;
  virtual String GetClt_Codigo() = 0;
  virtual void SetClt_Codigo(const String& Value) = 0;
  virtual String GetPro_Codigo() = 0;
  virtual void SetPro_Codigo(const String& Value) = 0;
  virtual String GetPro_Nome() = 0;
  virtual void SetPro_Nome(const String& Value) = 0;
  virtual double GetQuantidade() = 0;
  virtual void SetQuantidade(double Value) = 0;
  virtual String GetUndEntrada() = 0;
  virtual void SetUndEntrada(const String& Value) = 0;
  virtual String GetUndSaida() = 0;
  virtual void SetUndSaida(const String& Value) = 0;
  // The product's balance in the quotation's stock centre today.
  virtual double GetSaldo() = 0;
  virtual void SetSaldo(double Value) = 0;
  virtual String GetPro_Compdescricao() = 0;
  virtual void SetPro_Compdescricao(const String& Value) = 0;
  virtual TDateTime GetDataValidade() = 0;
  virtual void SetDataValidade(TDateTime Value) = 0;
  virtual std::int32_t GetValidadeMinima() = 0;
  virtual void SetValidadeMinima(std::int32_t Value) = 0;
  virtual TDateTime GetDtlimiteEntrega() = 0;
  virtual void SetDtlimiteEntrega(TDateTime Value) = 0;
  virtual String GetPro_Codigointerno() = 0;
  virtual void SetPro_Codigointerno(const String& Value) = 0;
  virtual double GetPro_FatorConversao() = 0;
  virtual void SetPro_FatorConversao(double Value) = 0;
  virtual TArrayDadosColetaFornecedor GetArrayDadosColetaFornecedor() = 0;
  virtual void SetArrayDadosColetaFornecedor(const TArrayDadosColetaFornecedor& Value) = 0;
};

class DARUZ_PUBLIC IDadosColetaFornecedor : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{B466F8CB-D018-4F84-A454-E5FCAB19D38B}");
  virtual String GetEmp_Codigo() = 0;
  virtual void SetEmp_Codigo(const String& Value) = 0;
  virtual String GetClt_Codigo() = 0;
  virtual void SetClt_Codigo(const String& Value) = 0;
  virtual String GetPro_Codigo() = 0;
  virtual void SetPro_Codigo(const String& Value) = 0;
  virtual String GetFrn_Codigo() = 0;
  virtual void SetFrn_Codigo(const String& Value) = 0;
  virtual std::int32_t GetSequencial() = 0;
  virtual void SetSequencial(std::int32_t Value) = 0;
  virtual String GetFrn_Nome() = 0;
  virtual void SetFrn_Nome(const String& Value) = 0;
  virtual std::int32_t GetSituacao() = 0;
  virtual void SetSituacao(std::int32_t Value) = 0;
  virtual TDateTime GetDataUltimaSituacao() = 0;
  virtual void SetDataUltimaSituacao(TDateTime Value) = 0;
  virtual double GetQuantidade() = 0;
  virtual void SetQuantidade(double Value) = 0;
  virtual double GetValor() = 0;
  virtual void SetValor(double Value) = 0;
  // (Valor - Desconto) * Quantidade + Acrescimo
  virtual double GetValortotal() = 0;
  virtual void SetValortotal(double Value) = 0;
  virtual String GetMar_Codigo() = 0;
  virtual void SetMar_Codigo(const String& Value) = 0;
  virtual String GetMar_Nome() = 0;
  virtual void SetMar_Nome(const String& Value) = 0;
  virtual String GetObs() = 0;
  virtual void SetObs(const String& Value) = 0;
  virtual String GetCondicaopagamento() = 0;
  virtual void SetCondicaopagamento(const String& Value) = 0;
  virtual double GetFrete() = 0;
  virtual void SetFrete(double Value) = 0;
  virtual TDateTime GetPrevisao() = 0;
  virtual void SetPrevisao(TDateTime Value) = 0;
  virtual String GetTipofrete() = 0;
  virtual void SetTipofrete(const String& Value) = 0;
  virtual double GetDesconto() = 0;
  virtual void SetDesconto(double Value) = 0;
  // Desconto * Quantidade
  virtual double GetDescontoTotal() = 0;
  virtual void SetDescontoTotal(double Value) = 0;
  virtual TDateTime GetDataValidade() = 0;
  virtual void SetDataValidade(TDateTime Value) = 0;
  virtual double GetValorOriginal() = 0;
  virtual void SetValorOriginal(double Value) = 0;
  virtual double GetAcrescimo() = 0;
  virtual void SetAcrescimo(double Value) = 0;
  virtual TDateTime GetDtlimiteEntrega() = 0;
  virtual void SetDtlimiteEntrega(TDateTime Value) = 0;
  virtual double GetFatorConversao() = 0;
  virtual void SetFatorConversao(double Value) = 0;
};

// The facade. Operations in slot order; string arguments are read only unless passed by
// non-const reference (then the library writes them). Interface results are new objects on
// every call: nothing is cached or shared between calls, and an entity module lives until the
// process ends (get each once and keep it: see Ownership at the top of this file).
class DARUZ_PUBLIC IFinanceiro : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{A3035B5B-0647-47CB-B82F-EE441BC1C662}");

  // ---- connection
  // Connects to URL (for Firebird a local database path, which the embedded engine opens in
  // this process and nothing else, or host:path for a server, "localhost:path" for one on this
  // machine; for SQL Server "server:database") and checks that the database's schema is recent
  // enough. Any failure raises Exception "Houve uma falha na tentativa de conectar com o banco
  // de dados: <cause>" and leaves the facade closed. Closes first, as Close does. A URL holding
  // a control character (U+0000 to U+001F, U+007F to U+009F) is refused so before anything
  // closes ("... O endereço do banco de dados contém o caractere de controle U+0085.|..."): the
  // open connection stays open, with the host's transaction. Any other character may name a
  // local file, whatever the process's locale (the library never changes it): a name beyond
  // ASCII, which the Firebird client passes only in a locale holding its characters (never in
  // the C locale), is reached through a hard link ".daruz-<random>.fdb" made in the file's
  // folder for the moment of opening and removed then (by a watcher process should the host die
  // meanwhile): that folder must be writable, and its own path ASCII unless the locale holds
  // its characters.
  // The embedded engine gives a local file to this process alone while a facade has it open:
  // isql-fb, a backup or another host fails meanwhile with "Database already opened with engine
  // instance, incompatible with current". Close every facade open on the file for another
  // process to attach, or reach a file that several processes share through a server URL.
  virtual void Open(const String& URL) = 0;
  // False after Close and once the server or the network dropped the connection; the next
  // StartTransaction or query connects again (Open does too).
  virtual bool IsOpen() = 0;
  // Never raises. A transaction still open on this facade's connection is rolled back and the
  // transaction counter reset: that transaction's work is not stored, and its Commit, if sent,
  // raises. (An earlier facade's transaction on the newest facade's connection goes on.)
  virtual void Close() = 0;
  // Nested transactions: only the outermost StartTransaction starts one on the database and only
  // the matching outermost Commit or Rollback ends it; a Commit or Rollback without a pending
  // StartTransaction does nothing. The outermost StartTransaction raises EExpected "Outra fachada
  // tem uma transação aberta neste processo; termine-a com Commit ou Rollback antes.|..." while
  // another facade's transaction is open (see the top of this header), and then starts nothing
  // and counts no level; so does a start that fails. Starting on a closed facade connects it first
  // (and checks the schema, raising EExpected when it is too old). The Commit of a transaction
  // that a Close, an Open or a dropped connection rolled back raises Exception (its work is not
  // stored), never reporting success; a Rollback of it does nothing, and returns without raising
  // also when it is the first to find the connection dropped (a Rollback that fails on a live
  // connection raises). A transaction lost so by a dropped connection (once a call met the drop,
  // which raises the database's error) or by another facade's Close or Open of the connection it
  // runs on stores nothing more: until its outermost Commit (which raises, as above) or Rollback,
  // this facade's StartTransaction (at any level, counting none) and every write made for it (a
  // Post or Delete of its modules, any other write of theirs, RenegociarCRE, ...) raise EExpected
  // "A transação desta fachada foi desfeita porque a conexão com o banco de dados foi perdida;
  // nada é gravado até o seu Commit ou Rollback.|..." or "... porque outra fachada fechou ou
  // reabriu a conexão; ...", and write nothing. This facade's own Close or Open resets its
  // counter instead (see Close). The outermost Rollback (and a Close or Open that rolls a
  // transaction back, or a Commit that finds it gone with a dropped connection) leaves every
  // module that worked in that transaction clean: nothing of the saves it took back, nor a record
  // still being edited, stays in a module to be stored with a later save. So does the end of a
  // lost transaction (its Commit, which raises, or Rollback; or this facade's Close or Open) for
  // the modules that worked after the loss: a record appended or edited meanwhile, whose Post was
  // refused, goes with it. A module that read rows inside a transaction taken back (its finds or
  // Open, or its children's) holds no record after it, its child modules no rows, until the host
  // finds its record again: no edit goes to a row the rollback took away. One that read nothing
  // inside it shows a record it held before the transaction (after an Append there, the one
  // current before it, as Cancel leaves it; a record deleted there is back) with its stored rows,
  // which its child modules read again at the rollback where another record was current; when
  // they cannot be read then (a Close, a dropped connection) it holds no record either: never a
  // record without its rows. A record appended or edited before the outermost StartTransaction
  // stays so through its Commit, and through its Rollback too (the columns set inside included)
  // unless a row of its children was posted inside, which gives it up with the Rollback.
  // Within a transaction or not, a call that meets a dropped connection (a save at any of its steps,
  // its rows, its audit row or its commit, or a read) raises the database's own error ("connection
  // shutdown") or the lost transaction's refusal above, never another cause, and the next call reads
  // the database again: a Find of a stored record finds it. A call that neither reads nor writes (a
  // setter, a Cancel, a move among the rows a child holds) answers as ever. A master's find that
  // meets it leaves the module holding no record, and its child modules no rows. A child module whose
  // read met the drop is read again over its master's record by the master's next Edit, Post or
  // Cancel, or by its own next move or Append, which raise the database's error when it cannot be
  // read.
  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;

  // ---- company and login data
  // The company code last given to SetEmpresa, through this facade or, after a newer
  // GetFinanceiro, through any facade since the newest one ("" before).
  virtual String GetEmpresa() = 0;
  // Selects the company and loads its settings; needs an open facade. Raises what reading the
  // settings raises (the code is stored by then).
  virtual void SetEmpresa(const String& Codigo) = 0;
  // "MSSQL" or "INTRBASE" (the Firebird driver, also the default).
  virtual String GetDriverNameBanco() = 0;
  // Exactly "MSSQL" selects SQL Server; any other text the Firebird driver.
  virtual void SetDriverNameBanco(const String& aDriverNameBanco) = 0;
  // The database user; its rights in the database apply. With none set ("", the default) no user
  // is sent: the Firebird client then takes ISC_USER from the environment, and without it the
  // embedded engine takes the login name of the process's operating-system user in capitals
  // (root is SYSDBA), which needs rights granted to it in the database.
  virtual String GetUsuarioBanco() = 0;
  virtual void SetUsuarioBanco(const String& aUsuarioBanco) = 0;
  virtual String GetSenhaBanco() = 0;
  virtual void SetSenhaBanco(const String& aSenhaBanco) = 0;
  // Looks the user code up ignoring case and writes the stored password text to Senha ("" when
  // there is no such user); true when that text is not empty. Compares no password.
  virtual bool EncontraUsuario(const String& Usuario, String& Senha) = 0;

  // ---- entity modules (slots 16 to 37)
  virtual IPtr<IContasaReceber> GetContasaReceber() = 0;
  virtual IPtr<IBaixaVencimentoaReceber> GetBaixaVencimentoaReceber() = 0;
  virtual IPtr<IBaixaVencimentoChequeaReceber> GetBaixaVencimentoChequeaReceber() = 0;
  virtual IPtr<IBaixaVencimentoCartaoaReceber> GetBaixaVencimentoCartaoaReceber() = 0;
  virtual IPtr<ICliente> GetCliente() = 0;
  virtual IPtr<ILancamentos> GetLancamento() = 0;
  virtual IPtr<IRateioLancamentos> GetRateioLancamento() = 0;
  virtual IPtr<IAgenteCobrador> GetAgenteCobrador() = 0;
  virtual IPtr<IContasaPagar> GetContasaPagar() = 0;
  virtual IPtr<IFornecedor> GetFornecedor() = 0;
  virtual IPtr<IVencimentosaPagar> GetVencimentosaPagar() = 0;
  virtual IPtr<IBaixaVencimentoaPagar> GetBaixaVencimentoaPagar() = 0;
  virtual IPtr<IDespesasaPagar> GetDespesasaPagar() = 0;
  virtual IPtr<IDocContasaPagar> GetDocContasaPagar() = 0;
  virtual IPtr<IReceitasDespesas> GetReceitasDespesas() = 0;
  virtual IPtr<INotasFiscaisEntrada> GetNotasFiscaisEntrada() = 0;
  virtual IPtr<IVendedorRepresentante> GetVendedorRepresentante() = 0;
  virtual IPtr<ITransportadora> GetTransportadora() = 0;
  virtual IPtr<IPrazoDePagamento> GetPrazoDepagamento() = 0;
  virtual IPtr<IParcelasDoPrazoDePagamento> GetParcelasDoPrazoDePagamento() = 0;
  virtual IPtr<IAdiantamentoCliente> GetAdiantamentoCliente() = 0;
  virtual IPtr<IMunicipio> GetMunicipio() = 0;

  // ---- receivables: open instalments as text, renegotiation
  // The selected company's open plain, cheque and card instalments, one line each ending in
  // CR LF: ["codigo;nome;email;"] due date; issue date; amount; received; balance (amounts as
  // 1.234,50). Only those due before Data (0: all) and of the customer with CNPJCPF ("": all);
  // EscreveCabecalho puts the header line first. Database errors are raised.
  virtual String GetVencimentosEmAbertoCRE(const String& CNPJCPF, TDateTime Data, bool RetornaDadosCliente,
                                           bool EscreveCabecalho) = 0;
  // Moves the open balance of the receivable's instalment SequencialVencimento (0: of every open
  // one), with Juros and Multa less Desconto, to a new receivable and cancels what it moved. The
  // result is the new code, or the text of a refusal or of the warnings, each line ending in
  // CR LF; errors while writing are raised. A cancelled instalment (a renegotiated remainder
  // included) is refused as a settled one is: "Vencimento cancelado não pode ser renegociado.
  // CRE: <code>".
  virtual String RenegociarCRE(const String& EMP_Codigo, const String& CRE_Codigo, TDateTime DataVencimento,
                               std::int32_t SequencialVencimento, double Juros, double Multa, double Desconto) = 0;
  // Bank slips of the selected lines (one per line of ListaBOL: "receivable;instalment[;extras]";
  // none: the issue period's open instalments) as one PDF: Retorno := the byte count N, ":" and
  // N characters packed two bytes to a character (character k holds byte 2k in its low half and
  // byte 2k + 1 in its high half, so only the first ceil(N/2) carry the PDF; the rest are 0),
  // result N; a rendering failure gives "@ERRO:"
  // and the message, result its length. Raises Exception when the company setting
  // "BloqRenumBoleto" is off, EExpected for more than 60,000 lines or no slip to print (Retorno
  // unchanged).
  virtual std::int32_t GetBoletoPDFStream(const String& EMP, TDateTime DtInicialEmi, TDateTime DtFinalEmi, double Juros,
                                          double Multa, const std::vector<String>& ListaBOL, String& Retorno) = 0;

  // ---- versions
  // The library's version, DARUZ_VERSION ("1.1.131").
  virtual String GetVersion() = 0;
  // The schema version of the database of system "QP" (0 when none is stored).
  virtual std::int32_t GetVersionDB() = 0;

  // ---- more entity modules and lists (slots 43 to 80)
  virtual IPtr<INotasFiscaisSaida> GetNotasFiscaisSaida() = 0;
  virtual IPtr<ICentroEstoque> GetCentrosEstoque() = 0;
  virtual IPtr<IItens> GetItens() = 0;
  // Bound to the company selected at the time of the call.
  virtual IPtr<IAlmoxarifado> GetAlmoxarifado() = 0;
  virtual IPtr<ISaidas> GetSaidas() = 0;
  virtual IPtr<IItensSaida> GetItensSaida() = 0;
  virtual IPtr<ITransferenciaEstoque> GetTransferenciaEstoque() = 0;
  virtual IPtr<IItensTransferenciaEstoque> GetItensTransferenciaEstoque() = 0;
  virtual IPtr<IDevolucoesEntrada> GetDevolucoesEntrada() = 0;
  virtual IPtr<IItensDevolucoesEntrada> GetItensDevolucao() = 0;
  virtual IPtr<IDevolucoesSaida> GetDevolucoesSaida() = 0;
  virtual IPtr<IItensDevolucoesSaida> GetItensDevolucaoSaida() = 0;
  virtual IPtr<IRequisicoes> GetRequisicoes() = 0;
  virtual IPtr<IItensRequisicao> GetItensRequisicao() = 0;
  virtual IPtr<IEntradas> GetEntradas() = 0;
  virtual IPtr<IItensEntrada> GetItensEntrada() = 0;
  // Every company: "CODIGO|NOME".
  virtual IListaEmpresas GetListaEmpresas() = 0;
  virtual IPtr<IDanfe> GetDanfe() = 0;
  // The rows of one registry of the company EMP_CODIGO: "CODIGO|NOME" (banks:
  // "NUMERO|NOME|CODIGO"); an empty field keeps its separators.
  virtual TLista GetListaEstabelecimentos(const String& EMP_CODIGO) = 0;
  virtual TLista GetListaCentrosDeResultados(const String& EMP_CODIGO) = 0;
  virtual TLista GetListaServicos(const String& EMP_CODIGO) = 0;
  virtual TLista GetListaModalidades(const String& EMP_CODIGO) = 0;
  virtual TLista GetListaBancos(const String& EMP_CODIGO) = 0;
  virtual TLista GetListaAdministradorasDeCartoes(const String& EMP_Codigo) = 0;
  virtual TLista GetListaAgentesCobradores(const String& EMP_CODIGO) = 0;
  virtual TLista GetListaGrupoClientes(const String& EMP_CODIGO) = 0;
  // JSON texts, compact UTF-8 carried one byte per character: arrays of objects whose members
  // are texts. Character k of the result is byte k of the UTF-8 text, as the character
  // Windows-1252 gives that byte (the five bytes it leaves undefined as U+0081, U+008D, U+008F,
  // U+0090, U+009D): turn each character back into its Windows-1252 byte, then decode the bytes
  // as UTF-8. ASCII texts read the same either way. The same holds for GetListaMunicipiosJSON
  // and for GetListaCFOP, GetListaSTA, GetListaSTB and GetListaSTBSN. GetListaClientes: the selected company's customers (only those with a
  // contracted service not cancelled unless ConsiderarCancelados; only CPFCNPJ's when given),
  // with the arrays "Contatos" and "Servicos" when DetalhaContatosEServicos.
  virtual String GetListaClientes(bool ConsiderarCancelados, const String& CPFCNPJ, bool DetalhaContatosEServicos) = 0;
  virtual String GetListaFornecedores() = 0;
  virtual IPtr<IPedidoDeVenda> GetPedidoDeVenda() = 0;
  // The company's purchase quotations with their items and quotes, ordered by code; each filter
  // only when given (the date range only when both dates are above 0). Needs the stock
  // subsystem for the items' balances.
  virtual TArrayDadosColeta GetColetas(const String& Emp_Codigo, const String& Est_Codigo, TDateTime DataInicial,
                                       TDateTime DataFinal, const String& Ces_Codigo, const String& Rit_Codigo,
                                       const String& Pro_Codigo, const String& Frn_Codigo) = 0;
  // Stored invoice PDFs: Retorno := the file's N bytes packed two to a character (N characters;
  // only the first ceil(N/2) carry the document), NumeroNF := the number in the file name,
  // result N. A failure gives Retorno := "@ERRO:" and the reason, NumeroNF := "" and result 0
  // (GetNFPDFStreamDeContasAReceber: 52 for a receivable without invoice). Database errors are
  // raised.
  virtual std::int32_t GetNFPDFStream(const String& Emp_Codigo, const String& Nfs_Codigo, String& Retorno,
                                      String& NumeroNF) = 0;
  virtual std::int32_t GetNFPDFStreamDeContasAReceber(const String& Emp_Codigo, const String& Cre_Codigo,
                                                      String& Retorno, String& NumeroNF) = 0;
  // The CFOP and tax-situation tables as JSON arrays (not per company), UTF-8 one byte per
  // character as GetListaClientes.
  virtual String GetListaCFOP() = 0;
  virtual String GetListaSTA() = 0;
  virtual String GetListaSTB() = 0;
  virtual String GetListaSTBSN() = 0;
  virtual IPtr<IServicos> GetServicos() = 0;
  virtual IPtr<ICentroDeResultado> GetCentroDeResultado() = 0;
};

// Creates a new facade (closed, no company), makes it the session (see the top of this file)
// and returns it. Exported by the library under this name; the facade is not counted and lives
// until the process ends.
using TGetFinanceiro = IFinanceiro* (*)();

}  // namespace daruz

extern "C" DARUZ_PUBLIC daruz::IFinanceiro* GetFinanceiro();
