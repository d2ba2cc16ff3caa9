# The kind of every entry of the entity modules' interfaces (include/daruz/IntfFinanceiro.h), for
# each role its module plays, and the checks each kind runs. Read by cmake/InterfaceOperations.cmake
# (-DKINDS=<this file>), which writes the kinds and their checks for the frame
# (TEntityDataModule::TOperacao, VerificaOperacao) and tells every entry its kind.
#
# Roles, from the header: a module the facade (entry_facade) hands out that no master hands out is a
# record module (Registro); one a master hands out (an operation of it without arguments that
# answers the interface) is a child (Filho); one both hand out plays both roles, a child when its
# master made it, else one the facade hands out alone (Avulso), whose rows no save of a master
# stores.
#
# Checks, run in this order by TEntityDataModule::VerificaOperacao, each refusing before any of the
# module's code runs:
#   Mestre                   the module has a master, over whose current record the entry works (a
#                            module the facade hands out alone has none: RecusaSemMestre)
#   TransacaoDeOutraFachada  the module's facade is not another's than the one whose transaction is
#                            open on its connection (VerificaTransacaoDeOutraFachada)
#   PendentesDoRegistro      no row of the record the module, or its master, holds is unposted,
#                            its own included, and no change of it is pending
#                            (RecusaPendentesDoRegistro)
#   LinhasNaoGravadas        no row of the module, or of its child modules, is unposted
#   FilhosNaoGravados        no row of its child modules is unposted (a master's finds and Open read
#                            them again and would drop it; its save would leave it out)
#   EmEdicao                 the module's row is in insert or edit state (VerificaRegistroEmEdicao)
#   TextosDoRegistro         every text of the row fits the connection's character set, the refusal
#                            naming the field (VerificaTextosDoRegistro)
#   LeFilhosFechadosEOProprio the rows of the module and of its child modules that a lost read left
#                            closed are read again (LeFilhosFechados(true))
#   LeSoFilhosFechados       those of its child modules alone (LeFilhosFechados(false)): a save
#                            counts and stores its children's rows
#   SemAlteracoes            no change of the module, or of its child modules, is pending
#                            (RecusaAlteracoesPendentes): the master's save stores them, or, on a
#                            module alone, no save does
set(entry_facade IFinanceiro)
set(entry_checks Mestre TransacaoDeOutraFachada PendentesDoRegistro LinhasNaoGravadas FilhosNaoGravados EmEdicao
  TextosDoRegistro LeFilhosFechadosEOProprio LeSoFilhosFechados SemAlteracoes)

# Writing routines: what an entry of a kind that writes stored rows goes through (TEscopoDeEscrita
# names them). The routine refuses a call from an entry whose kind names another, and a write that
# such an entry makes outside its routine raises (the connection's BeforeWrite), each an
# EErroDeProgramacao naming the routine and the entry. Writes outside any entry pass.
#   Salvamento          a record's save path (TGravacaoDoRegistro: Salva, SalvaEmUnidade,
#                       Exclui, ExcluiEmUnidade, Altera) and the steps around its unit
#                       (AntesDaUnidade, ExportaAposSalvar)
#   GravaLinha          the child-rows object's one-row write (TLinhasDoMestre::GravaLinha,
#                       ExcluiComOMestre)
#   GravaPorComando     TEntityDataModule::GravaPorComando
#   CopiaDoArmazenado   the copies a sales order's ReplicaPedidoDeVenda writes as one unit
#   Renegociacao        the renegotiation of a receivable's instalments (RenegociarCRE)
#   NumeracaoDeBoletos  the slips' numbers drawn and their printing audited (GetBoletoPDFStream)
#   SorteioDeCodigo     a code drawn (GeraSequencial and its kin: the counter table), which any
#                       entry may run (SHARED): a record's Append and its save draw one
# entry_routine(<routine> [SHARED]): SHARED, a routine any entry may call, whatever its kind.
entry_routine(Salvamento)
entry_routine(GravaLinha)
entry_routine(GravaPorComando)
entry_routine(CopiaDoArmazenado)
entry_routine(Renegociacao)
entry_routine(NumeracaoDeBoletos)
entry_routine(SorteioDeCodigo SHARED)

# entry_kind(<kind> ROLES <roles it fits> CHECKS <checks it runs> [ROUTINE <routine>]): a kind
# named for what its entries do to the rows a module holds; a kind that writes stored rows names
# the routine its entries write through. A declaration of a kind for a role it does not fit stops
# the build. The role Fachada is the facade's own entries that write (no check, a routine each).
# A read, or a change of the current row's values alone (getters, setters, end tests, look-ups):
# the rows held stay as they are.
entry_kind(Consulta ROLES Registro Filho Avulso)
# New records written at once as copies of the stored record the module holds: none while a row of
# that record is unposted or a change of it pending, which the copy, read from the database, would
# leave out.
entry_kind(CopiaDoArmazenado ROLES Registro CHECKS PendentesDoRegistro ROUTINE CopiaDoArmazenado)
# A write by a statement of its own of stored rows of the record the module, or its master, holds:
# none beside a record in progress, whose save would then store it with rows written apart.
entry_kind(EscritaPorComando ROLES Registro Filho Avulso CHECKS PendentesDoRegistro ROUTINE GravaPorComando)
# The record's current row changed and that change written at once with its audit row, as one
# unit (a cancellation): the row must not be unposted, or the dataset would post it past its own
# Post.
entry_kind(EscritaDoRegistro ROLES Registro CHECKS LinhasNaoGravadas ROUTINE Salvamento)
# A child's current row changed and that change written at once with its audit row (a
# cancellation): of a child its master hands out that row alone, of one the facade hands out alone
# its whole cache; the row must not be unposted.
entry_kind(EscritaDaLinha ROLES Filho Avulso CHECKS LinhasNaoGravadas ROUTINE GravaLinha)
# A move to another row (First, Last, Prior, Next), which would post an unposted row.
entry_kind(Movimento ROLES Registro Filho Avulso CHECKS LinhasNaoGravadas LeFilhosFechadosEOProprio)
# A row taken up, new or for editing, by a record module, or for editing by a module alone (a record
# module's Append gives up a record left unsaved).
entry_kind(Edicao ROLES Registro Avulso CHECKS LeFilhosFechadosEOProprio)
# A row taken up among its master's rows, which leaves the current one.
entry_kind(EdicaoNoMestre ROLES Filho CHECKS LinhasNaoGravadas LeFilhosFechadosEOProprio)
# A row appended to the master's current record, or that record's rows read (Append, Open), by a
# module alone, which has no master: refused.
entry_kind(SobreOMestre ROLES Avulso CHECKS Mestre)
# Rows selected (Open, Find and its kin) by a record module, or by its arguments by a module alone:
# its children read again.
entry_kind(Selecao ROLES Registro Avulso CHECKS FilhosNaoGravados)
# Rows selected among its master's rows, which leaves the current one.
entry_kind(SelecaoNoMestre ROLES Filho CHECKS LinhasNaoGravadas)
# A record's save: its row, its child rows and its audit row, as one unit.
entry_kind(GravacaoDoRegistro ROLES Registro
  CHECKS TransacaoDeOutraFachada FilhosNaoGravados EmEdicao TextosDoRegistro LeSoFilhosFechados ROUTINE Salvamento)
# A record's deletion, with its stored child rows.
entry_kind(ExclusaoDoRegistro ROLES Registro CHECKS TransacaoDeOutraFachada FilhosNaoGravados ROUTINE Salvamento)
# A child row posted into the cache its master's save stores (its audit row, where it writes one,
# at once).
entry_kind(GravacaoNoCache ROLES Filho CHECKS TransacaoDeOutraFachada FilhosNaoGravados EmEdicao TextosDoRegistro LeSoFilhosFechados)
# A child row deleted in the cache its master's save stores.
entry_kind(ExclusaoNoCache ROLES Filho CHECKS TransacaoDeOutraFachada FilhosNaoGravados)
# A child's own row deleted at once with its audit row: of a child its master hands out that row
# alone (a stored one), of one the facade hands out alone its whole cache.
entry_kind(ExclusaoImediata ROLES Filho Avulso CHECKS TransacaoDeOutraFachada FilhosNaoGravados ROUTINE GravaLinha)
# A child's row deleted with its master, which its master's totals follow: while the master is in
# insert or edit state, or the row is not stored, in the cache of the master's save (its audit
# row, where it writes one, at once); else at once with its audit row and the master's totals, as
# one unit.
entry_kind(ExclusaoComOMestre ROLES Filho CHECKS TransacaoDeOutraFachada FilhosNaoGravados ROUTINE GravaLinha)
# A row posted by a module alone into its cache, which no save of its stores (its audit row, where it
# writes one, at once; its entries that write at once take the cache with them).
entry_kind(GravacaoAvulsa ROLES Avulso CHECKS TransacaoDeOutraFachada FilhosNaoGravados EmEdicao TextosDoRegistro LeSoFilhosFechados)
# A row deleted by a module alone in that cache.
entry_kind(ExclusaoAvulsa ROLES Avulso CHECKS TransacaoDeOutraFachada FilhosNaoGravados)
# A child's ApplyUpdates<table>: the confirmation of its cache that its master's save makes itself,
# through the module's own routine, never through this entry.
entry_kind(Confirmacao ROLES Filho Avulso CHECKS LinhasNaoGravadas SemAlteracoes)
# Cancel: the current row's insert or edit given up (a record's with its child rows).
entry_kind(Descarte ROLES Registro Filho Avulso)
# Close of a record module or a module alone: every row held given up.
entry_kind(Fechamento ROLES Registro Avulso)
# Close of a child: the rows it closes are its master's to store.
entry_kind(FechamentoNoMestre ROLES Filho CHECKS LinhasNaoGravadas SemAlteracoes)

# entry_kinds_of(<role> INTERFACES <interfaces> ENTRIES <entry>=<kind>...): the kind of each entry
# (its name; every overload of it) of those interfaces in that role, or "*" for every role the
# interface plays. An interface's entry takes the declaration of the nearest interface up its
# bases; getters and setters (Get..., get..., Set...), which read or change the current row alone,
# are Consulta unless declared. An entry without a kind in a role of its module stops the build: a
# new entry gets its kind here, never one by default.
set(entry_read_prefixes Get get Set)

# ---- What every entity interface's module does.
entry_kinds_of(Registro INTERFACES IDBEditActions
  ENTRIES Append=Edicao Edit=Edicao Post=GravacaoDoRegistro Cancel=Descarte Delete=ExclusaoDoRegistro)
entry_kinds_of(Filho INTERFACES IDBEditActions
  ENTRIES Append=EdicaoNoMestre Edit=EdicaoNoMestre Post=GravacaoNoCache Cancel=Descarte)
entry_kinds_of(Avulso INTERFACES IDBEditActions
  ENTRIES Append=SobreOMestre Edit=Edicao Post=GravacaoAvulsa Cancel=Descarte)
entry_kinds_of(* INTERFACES IDBEditAndNavigateActions
  ENTRIES First=Movimento Last=Movimento Prior=Movimento Next=Movimento Eof=Consulta Bof=Consulta)

# ---- Record modules.
entry_kinds_of(Registro
  INTERFACES IAdiantamentoCliente IBaixaVencimentoCartaoaReceber IBaixaVencimentoChequeaReceber IBaixaVencimentoaPagar
    IBaixaVencimentoaReceber ICentroDeResultado ICentroEstoque IContasaPagar IContasaReceber IDevolucoesEntrada
    IDevolucoesSaida IEntradas ILancamentos INotasFiscaisEntrada INotasFiscaisSaida IPedidoDeVenda IRequisicoes
    ISaidas IServicos ITransferenciaEstoque
  ENTRIES Open=Selecao)
entry_kinds_of(Registro
  INTERFACES IAdiantamentoCliente IAgenteCobrador IBaixaVencimentoCartaoaReceber IBaixaVencimentoChequeaReceber
    IBaixaVencimentoaPagar IBaixaVencimentoaReceber ICentroEstoque ICliente IContasaPagar IContasaReceber
    IDevolucoesEntrada IDevolucoesSaida IEntradas IFornecedor ILancamentos INotasFiscaisEntrada INotasFiscaisSaida
    IPedidoDeVenda IPrazoDePagamento IReceitasDespesas IRequisicoes ISaidas ITransferenciaEstoque ITransportadora
    IVendedorRepresentante
  ENTRIES Find=Selecao)
entry_kinds_of(Registro INTERFACES IBaixaVencimentoCartaoaReceber IBaixaVencimentoChequeaReceber IBaixaVencimentoaPagar
    IBaixaVencimentoaReceber
  ENTRIES CancelarBaixa=EscritaDoRegistro)
entry_kinds_of(Registro INTERFACES ICentroDeResultado IServicos ENTRIES FindCodigo=Selecao FindNome=Selecao)
entry_kinds_of(Registro INTERFACES ICliente
  ENTRIES FindCodigo=Selecao FindIdentificador=Selecao VencimentosEmAberto=Consulta VencimentosBoletosEmAberto=Consulta
    VencimentosGeral=Consulta CancelamentoTodosServicosAtivos=EscritaPorComando Close=Fechamento)
entry_kinds_of(Registro INTERFACES IContasaPagar ENTRIES FindContasaPagarEmAberto=Selecao)
entry_kinds_of(Registro INTERFACES IContasaReceber
  ENTRIES CancelaVencimentosDiversosEmAberto=EscritaPorComando AlteraVencimentoDiversoEmAberto=EscritaPorComando)
entry_kinds_of(Registro INTERFACES IFornecedor ENTRIES FindCodigo=Selecao)
entry_kinds_of(Registro INTERFACES IItens
  ENTRIES Close=Fechamento FindCodigo=Selecao FindCODUTILIZADOESTFISCAL=Selecao)
entry_kinds_of(Registro INTERFACES INotasFiscaisSaida ENTRIES Close=Fechamento)
entry_kinds_of(Registro INTERFACES IPedidoDeVenda ENTRIES ReplicaPedidoDeVenda=CopiaDoArmazenado)
entry_kinds_of(Registro INTERFACES IRequisicoes ENTRIES FindRequisicoes=Selecao)

# ---- Children, in the cache their master's save stores.
entry_kinds_of(Filho
  INTERFACES IComissionadosServicosaReceber IItensDevolucoesEntrada IItensDevolucoesSaida IItensEntrada
    IItensNotaFiscalSaida IItensPedidoDeVenda IItensRequisicao IItensSaida IItensTransferenciaEstoque IItensaReceber
    IRateioLancamentos IRateiosaReceber IServicosCliente IServicosPedidoDeVenda IServicosaReceber
    IVencimentosCartoesaReceber IVencimentosChequesaReceber IVencimentosaReceber
  ENTRIES Find=SelecaoNoMestre Open=SelecaoNoMestre Delete=ExclusaoNoCache)
entry_kinds_of(Filho INTERFACES IDespesasaPagar IVencimentosaPagar
  ENTRIES Find=SelecaoNoMestre Open=SelecaoNoMestre Delete=ExclusaoComOMestre)
entry_kinds_of(Filho INTERFACES IDocContasaPagar ENTRIES Find=SelecaoNoMestre Open=SelecaoNoMestre Delete=ExclusaoImediata)
entry_kinds_of(Filho INTERFACES IParcelasDoPrazoDePagamento ENTRIES Find=SelecaoNoMestre Delete=ExclusaoImediata)
entry_kinds_of(Filho INTERFACES IVencimentosaPagar ENTRIES FindByValue=SelecaoNoMestre)
entry_kinds_of(Filho INTERFACES IItensNotaFiscalSaida ENTRIES Close=FechamentoNoMestre)
entry_kinds_of(* INTERFACES IVencimentosCartoesaReceber IVencimentosChequesaReceber IVencimentosaPagar
    IVencimentosaReceber
  ENTRIES CancelarVencimento=EscritaDaLinha)
entry_kinds_of(* INTERFACES IVencimentosCartoesaReceber IVencimentosChequesaReceber IVencimentosaReceber
  ENTRIES ValorEmAberto=Consulta)
entry_kinds_of(Filho INTERFACES IVencimentosaReceber ENTRIES ExluirTodasBaixas=EscritaPorComando)
entry_kinds_of(* INTERFACES IVencimentosaPagar
  ENTRIES ExisteBaixas=Consulta VencimentoAutorizado=Consulta UtilizaAutorizacaoPagamento=Consulta
    AutorizaPagamento=EscritaPorComando AutorizaCPGRetroativos=EscritaPorComando DesautorizaPagamento=EscritaPorComando)
entry_kinds_of(* INTERFACES IItensaReceber ENTRIES ApplyUpdatesICR=Confirmacao)
entry_kinds_of(* INTERFACES IItensDevolucoesEntrada ENTRIES ApplyUpdatesIDF=Confirmacao)
entry_kinds_of(* INTERFACES IItensDevolucoesSaida ENTRIES ApplyUpdatesIDI=Confirmacao)
entry_kinds_of(* INTERFACES IItensEntrada ENTRIES ApplyUpdatesIEN=Confirmacao)
entry_kinds_of(* INTERFACES IItensRequisicao ENTRIES ApplyUpdatesIRE=Confirmacao)
entry_kinds_of(* INTERFACES IRateiosaReceber ENTRIES ApplyUpdatesRRR=Confirmacao)
entry_kinds_of(* INTERFACES IItensSaida ENTRIES ApplyUpdatesISI=Confirmacao)
entry_kinds_of(* INTERFACES IItensTransferenciaEstoque ENTRIES ApplyUpdatesITE=Confirmacao)
entry_kinds_of(* INTERFACES IServicosaReceber ENTRIES ApplyUpdatesSCR=Confirmacao)

# ---- Children the facade hands out alone.
entry_kinds_of(Avulso
  INTERFACES IItensDevolucoesEntrada IItensDevolucoesSaida IItensEntrada IItensRequisicao IItensSaida
    IItensTransferenciaEstoque IRateioLancamentos
  ENTRIES Find=Selecao Open=SobreOMestre Delete=ExclusaoAvulsa)
entry_kinds_of(Avulso INTERFACES IDespesasaPagar IDocContasaPagar IVencimentosaPagar
  ENTRIES Find=Selecao Open=SobreOMestre Delete=ExclusaoImediata)
entry_kinds_of(Avulso INTERFACES IParcelasDoPrazoDePagamento ENTRIES Find=Selecao Delete=ExclusaoImediata)
entry_kinds_of(Avulso INTERFACES IVencimentosaPagar ENTRIES FindByValue=Selecao)

# ---- The facade's own entries that write stored rows beside every module, each through its
# routine; the facade's other entries are no module's and have no kind.
# New receivables, their instalments, services, items and apportionments written and the
# renegotiated instalments cancelled.
entry_kind(Renegociacao ROLES Fachada ROUTINE Renegociacao)
# The slips' numbers drawn and written in the receivables' instalments (NRBOLETO, IDBLOQUETE), and
# their printing audited.
entry_kind(NumeracaoDeBoletos ROLES Fachada ROUTINE NumeracaoDeBoletos)
entry_kinds_of(Fachada INTERFACES IFinanceiro ENTRIES RenegociarCRE=Renegociacao GetBoletoPDFStream=NumeracaoDeBoletos)
