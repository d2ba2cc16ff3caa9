/*
 * Loads, saves, deletes and replicates the sales orders of a company: the order row in PEV, its
 * item lines in IPV and its service lines in SPV. The order module is the master of two line
 * modules it creates; it reads their rows again whenever another order becomes current, and their
 * pending changes are written by its own Post. Post first checks the codes the order and its lines
 * refer to, then settles the order's code, then writes order, services, items and audit as one
 * unit. Editing and deleting are refused while other tables refer to the order. Replication
 * bypasses the caches: it copies the stored order and lines into work tables and inserts one new
 * order per calculated date.
 */
#include "commercial/VtPedidoDeVenda.h"

#include "commercial/VtItensPedidoDeVenda.h"
#include "commercial/VtRegistros.h"
#include "commercial/VtUnidadeEstoque.h"
#include "facade/VtAuditLight.h"
#include "facade/VtEscopoDeEscrita.h"
#include "facade/VtModulos.h"
#include "facade/VtNovoModulo.h"
#include "facade/VtSequencial.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/NqTempTable.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

// The full code has room for a six-character "yyyymm" period and the five-digit sequence below: 6
// + 5 = 11, for example "20240300001". It also equals the size declared for PEV's CODIGO, so the
// three must change together.
constexpr std::int32_t kTamanhoCodigo = 11;
constexpr std::int32_t kTamanhoSequencia = 5;

// Sets every parameter of that name (a statement may name one twice).
void DefineTexto(TNqQuery& Query, const String& Nome, const String& Valor) {
  // Names are compared without regard to case, and a name that matches no parameter is passed over
  // without an error. The grouping query below needs the loop, since it uses :FieldValueEntidade
  // twice.
  TNqParams* params = Query.Params();
  for (int i = 0; i < params->Count(); ++i)
    if (SameText(params->Items(i)->Name(), Nome)) params->Items(i)->SetAsString(Valor);
}

// A string parameter that is null when Valor is empty.
void DefineTextoOuNulo(TNqQuery& Query, const String& Nome, const String& Valor) {
  // Keeps a missing code missing: the work tables hand a blank column over as "", and binding that
  // would store an empty text where the source line had no code.
  if (Valor.empty())
    Query.ParamByName(Nome)->Clear();
  else
    Query.ParamByName(Nome)->SetAsString(Valor);
}

// Reading a grouping row: the first row of Tabela where Valor is the origin or the destination.
// Origem and Destino get its trimmed columns ("" without a row). A row whose origin is also its
// destination raises Exception "Agrupamento inconsistente. ...".
bool BuscaRelacionamentoEntidade(const String& Empresa, const String& Tabela, const String& CampoOrigem,
                                 const String& CampoDestino, const String& Valor, String& Origem, String& Destino) {
  // Table and column names cannot be bound as parameters and are spliced into the statement text,
  // so anything that is not a plain identifier stops here. The company and the searched value are
  // bound instead.
  for (const String* nome : {&Tabela, &CampoOrigem, &CampoDestino})
    if (!IsIdentifierText(*nome)) throw Exception(u"Identificador inválido: " + EscapeControlCharacters(*nome, u"|"));
  String sql =
      u"SELECT * FROM @TABLENAME@ WHERE EMP_CODIGO = :EMP_Codigo AND (@FIELDNAMEENTIDADEORIGEM@ = "
      u":FieldValueEntidade OR @FIELDNAMEENTIDADEDESTINO@ = :FieldValueEntidade)";
  sql = StringReplace(sql, u"@TABLENAME@", Tabela, rfReplaceAll);
  sql = StringReplace(sql, u"@FIELDNAMEENTIDADEORIGEM@", CampoOrigem, rfReplaceAll);
  sql = StringReplace(sql, u"@FIELDNAMEENTIDADEDESTINO@", CampoDestino, rfReplaceAll);
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery& q = *holder->NewQuery(sql);
  DefineTexto(q, u"EMP_Codigo", Empresa);
  DefineTexto(q, u"FieldValueEntidade", Valor);
  q.Open();
  // Must be taken before the columns are read, because it alone tells a row with blank columns
  // from no row; the two output texts are "" in both cases.
  const bool achou = !q.Eof();
  Origem = Trim(q.FieldByName(CampoOrigem)->AsString());
  Destino = Trim(q.FieldByName(CampoDestino)->AsString());
  // Two blank columns are equal too, which is why an empty origin is let through. A row with
  // "00000000007" on both sides raises.
  if (achou && !Origem.empty() && Origem == Destino)
    throw Exception(u"Agrupamento inconsistente. Documento \"" + EscapeControlCharacters(Valor, u"|") +
                    u"\" como origem e destino ao mesmo tempo.");
  return achou;
}

// True only when the row found has Valor as its origin; a row holding it only as destination gives
// false. The parameters are ordered origin, value, destination, unlike the function above, and all
// are strings, so the compiler will not notice a swap.
bool ExisteRelacionamentoEntidade(const String& Empresa, const String& Tabela, const String& CampoOrigem,
                                  const String& Valor, const String& CampoDestino) {
  String origem, destino;
  return BuscaRelacionamentoEntidade(Empresa, Tabela, CampoOrigem, CampoDestino, Valor, origem, destino) &&
         origem == Valor;
}

// Whether SQL, its values bound, finds a row on the current connection.
bool ExisteLinha(const String& SQL, std::initializer_list<std::pair<const Char*, String>> Valores) {
  // q is only a reference to the query obtained through holder, so holder has to stay in scope
  // until the last use of q.
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery& q = *holder->NewQuery(SQL);
  // Each name is set once through ParamByName, so a statement passed here should name each
  // parameter a single time; DefineTexto is the one for repeated names.
  for (const auto& [nome, valor] : Valores) q.ParamByName(nome)->SetAsString(valor);
  q.Open();
  return !q.Eof();
}

bool BuscaRomaneioPedido(const String& Empresa, const String& Pedido) {
  return ExisteLinha(u"SELECT * FROM PVR WHERE EMP_CODIGO=:EMP_CODIGO AND PEV_CODIGO=:PEV_CODIGO",
                     {{u"EMP_CODIGO", Empresa}, {u"PEV_CODIGO", Pedido}});
}

bool ExisteRPCPedido(const String& Empresa, const String& Pedido) {
  return ExisteLinha(
      u"select rpc.pev_codigo from rpc where rpc.emp_codigo = :emp_codigo and rpc.pev_codigo = :pev_codigo",
      {{u"emp_codigo", Empresa}, {u"pev_codigo", Pedido}});
}

// Unlike the two checks above, this one also filters by establishment, so the caller must pass the
// one held by the order itself.
bool ExisteSITPedido(const String& Empresa, const String& Estabelecimento, const String& Pedido) {
  return ExisteLinha(
      u"SELECT SIT.DATA FROM SIT WHERE SIT.EMP_CODIGO = :EMP_Codigo  AND SIT.EST_CODIGO = :EST_Codigo AND "
      u"SIT.PEV_CODIGOORIGEM = :PEV_Codigo",
      {{u"EMP_Codigo", Empresa}, {u"EST_Codigo", Estabelecimento}, {u"PEV_Codigo", Pedido}});
}

// Builds an empty work table from (name, type, size) triples, with 0 as the size of types that
// have none. The fields are added before Open because they define the structure being opened. The
// caller owns the result.
std::unique_ptr<TNqTempTable> NovaTabelaDeTrabalho(
    std::initializer_list<std::tuple<const Char*, TNqFieldType, int>> Campos) {
  auto tabela = std::make_unique<TNqTempTable>(nullptr);
  for (const auto& [nome, tipo, tamanho] : Campos) tabela->AddField(nome, tipo, tamanho, false);
  tabela->Open();
  return tabela;
}

// Appends to Tabela one row per row of SQL (the order's stored rows), each column of Tabela from
// the result's column of the same name. A failure gets Prefixo and a CR in front.
void CopiaLinhas(TNqTempTable& Tabela, const String& SQL, const String& Empresa, const String& Pedido,
                 const String& Prefixo) {
  try {
    const IPtr<IAutoQuery> holder = NewAutoQuery();
    TNqQuery& q = *holder->NewQuery(SQL);
    q.ParamByName(u"emp_codigo")->SetAsString(Empresa);
    q.ParamByName(u"pev_codigo")->SetAsString(Pedido);
    q.Open();
    // The columns of Tabela drive the copy, so the order of columns in the select does not matter,
    // but the select must return every one of them. Adding a field to a work table therefore means
    // adding it to its select as well.
    for (; !q.Eof(); q.Next()) {
      Tabela.Append();
      for (int i = 0; i < Tabela.FieldCount(); ++i) {
        TNqField* campo = Tabela.Fields()->GetField(i);
        campo->SetValue(q.FieldByName(campo->FieldName())->Value());
      }
      Tabela.Post();
    }
  } catch (Exception& e) {
    // The message is changed on the caught object itself and the bare throw sends that same object
    // on, so callers still see the original exception class. Throwing a new Exception here would
    // lose it.
    e.SetMessage(Prefixo + u"\r" + e.Message());
    throw;
  }
}

// Runs Passo; a failure gets Prefixo and a CR in front of its message.
template <class F>
void ComPrefixo(const String& Prefixo, F&& Passo) {
  try {
    Passo();
  } catch (Exception& e) {
    e.SetMessage(Prefixo + u"\r" + e.Message());
    throw;
  }
}

}  // namespace

// Each date is counted from Data and not from the previous replica, so month ends do not drift: 31
// January with Quantidade 3 and Periodicidade 1 gives the last day of February, 31 March and 30
// April. With "d" and Periodicidade 10 the steps are 10, 20 and 30 days. Only a lowercase "d"
// means days; any other text counts months. A Quantidade of 0 or less gives no dates.
std::vector<TDateTime> CalculaDatasReplicas(TDateTime Data, std::int32_t Quantidade, std::int32_t Periodicidade,
                                            const String& TipoPeriodo) {
  std::vector<TDateTime> datas;
  for (std::int32_t i = 1; i <= Quantidade; ++i)
    datas.push_back(TipoPeriodo == u"d" ? IncDay(Data, i * Periodicidade) : IncMonth(Data, i * Periodicidade));
  return datas;
}

TdmdVtPedidoDeVenda::TdmdVtPedidoDeVenda(TComponent* AOwner) : TRegistroDe(AOwner) {
  IntencaoAoCancelar = TIntencaoAoCancelar::icZero;
  // The second argument names the key columns. The sizes matter beyond display: Find compares the
  // length of a searched code with the size declared here for CODIGO.
  qryPEV = DeclaraQueryPrincipal(u"PEV", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 11},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 20},
                                  {u"CLI_CODIGO", TNqFieldType::ftString, 20},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"DATAPREVENTREGA", TNqFieldType::ftDateTime},
                                  {u"CONDICAOPAGAMENTO", TNqFieldType::ftString, 100},
                                  {u"OBSERVACAO", TNqFieldType::ftBlob},
                                  {u"REJEITADO", TNqFieldType::ftInteger},
                                  {u"TPP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"TDC_CODIGO", TNqFieldType::ftString, 10},
                                  {u"COB_CODIGO", TNqFieldType::ftString, 6},
                                  {u"DOCUMENTO", TNqFieldType::ftString, 20},
                                  {u"BASEICMSSUBST", TNqFieldType::ftFloat},
                                  {u"VALORICMSSUBST", TNqFieldType::ftFloat},
                                  {u"USU_CODIGO", TNqFieldType::ftString, 20},
                                  {u"IAG_CODIGO", TNqFieldType::ftInteger},
                                  {u"HIS_CODIGO", TNqFieldType::ftString, 10}});
  // Declared without a statement of its own; ReplicaPedidoDeVenda passes it to GeraSequencial when
  // drawing the replicas' codes.
  sqrCodigo = DeclaraQuery(u"sqrCodigo", String());
  // Services first, then items, as the order's save applies them.
  fServicosPedidoDeVenda = NovoModulo<TdmdVtServicosPedidoDeVenda>(this);
  fServicosPedidoDeVenda->SetName(u"fServicosPedidoDeVenda");
  fItensPedidoDeVenda = NovoModulo<TdmdVtItensPedidoDeVenda>(this);
  fItensPedidoDeVenda->SetName(u"fItensPedidoDeVenda");
}

TdmdVtPedidoDeVenda::~TdmdVtPedidoDeVenda() = default;

// Has to follow every change of the current order, as in Open, Find and Delete; otherwise the line
// modules would go on showing the rows of the order selected before.
void TdmdVtPedidoDeVenda::AbreFilhos() {
  fItensPedidoDeVenda->LeLinhasDoRegistroAtual();
  fServicosPedidoDeVenda->LeLinhasDoRegistroAtual();
}

void TdmdVtPedidoDeVenda::Open() {
  // The company is part of the key and so is never null in a stored row: the condition matches
  // nothing and leaves an open, empty set with its columns ready for an append.
  AbreComCondicao(qryPEV, u"EMP_Codigo is null");
  AbreFilhos();
}

// Searches only within the facade's company. The lines are read again whether or not the order is
// found, so a miss leaves an empty order with no lines instead of the previous order's.
bool TdmdVtPedidoDeVenda::Find(const String& Codigo) {
  bool achou = false;
  // Longer than the column, no stored code can equal it (and the database refuses the value).
  if (static_cast<int>(Codigo.size()) > Campo(u"CODIGO")->Size())
    AbreComCondicao(qryPEV, u"EMP_Codigo is null");
  else
    achou = AbreComValores(qryPEV, u"EMP_Codigo=:EMP_Codigo and Codigo=:Codigo",
                           {{u"EMP_Codigo", EmpresaFinanceiro()}, {u"Codigo", Codigo}});
  AbreFilhos();
  return achou;
}

// Does nothing once a code is present, so repeated calls are harmless and a code typed by the user
// is kept. The order's own date, not today's, supplies the period: with the company setting on, an
// order dated 15 March 2024 is numbered under "202403". DATA should therefore be filled before the
// first call.
void TdmdVtPedidoDeVenda::SequencialNeeded() {
  TNqField* codigo = Campo(u"CODIGO");
  if (!codigo->IsNull()) return;
  GeraCodigo(codigo, u"PEV", EmpresaFinanceiro(), kTamanhoSequencia, kTamanhoCodigo,
             ConfiguracaoEmpresaLigada(u"UTILIZARMESANO"), FormatDateTime(u"yyyymm", GetData()));
}

// An order is in use when it is the origin of a grouping in APV or when PVR, RPC or SIT refers to
// it. The tests run as separate queries and stop at the first hit, the grouping test first. That
// one can also raise, on a row whose origin is its own destination, and the exception then reaches
// the caller in place of an answer.
bool TdmdVtPedidoDeVenda::PedidoEmUso() {
  const String empresa = LeTexto(u"EMP_CODIGO");
  const String codigo = GetPEV_Codigo();
  return ExisteRelacionamentoEntidade(empresa, u"APV", u"PEV_ORIGEM", codigo, u"PEV_DESTINO") ||
         BuscaRomaneioPedido(empresa, codigo) || ExisteRPCPedido(empresa, codigo) ||
         ExisteSITPedido(empresa, GetEST_Codigo(), codigo);
}

// Applies the same test as Delete, so an order that cannot be deleted because it is in use cannot
// be edited either.
void TdmdVtPedidoDeVenda::VerificaEdicao() {
  if (PedidoEmUso()) throw Exception(u"Não é possível editar este pedido de venda.");
}

void TdmdVtPedidoDeVenda::Post() {
  TQueryDoModulo* servicos = fServicosPedidoDeVenda->qrySPV;
  TQueryDoModulo* itens = fItensPedidoDeVenda->qryIPV;
  // Read now because qryPEV->Post() inside the unit ends the insert or edit state; by the time the
  // failure handler runs, the query can no longer tell whether the order was being edited.
  const bool editando = qryPEV->State() == TDataSetState::dsInsert || qryPEV->State() == TDataSetState::dsEdit;
  // An item's product may go unfound at the item's own Post: the order checks every code.
  TCodigosCadastrados codigos(fConsultasCadastros);
  // These codes may be left blank, while the item's product and the service's code below are
  // marked as mandatory. All the checks come before a code is drawn and before the unit starts, so
  // a refused order has written nothing.
  codigos.ExigeDaLinha(qryPEV, {{u"CLI_CODIGO", Cadastros::Cliente},
                                {u"EST_CODIGO", Cadastros::Estabelecimento},
                                {u"TPP_CODIGO", Cadastros::PrazoPagamento},
                                {u"TDC_CODIGO", Cadastros::TipoDocumento},
                                {u"COB_CODIGO", Cadastros::AgenteCobrador},
                                {u"USU_CODIGO", Cadastros::Usuario},
                                {u"HIS_CODIGO", Cadastros::Historico}});
  // The lines are picked by the code the order holds at this moment, so this stays ahead of the
  // two calls below that settle the code.
  codigos.ExigeDasLinhas(itens, u"PEV_CODIGO", GetPEV_Codigo(),
                         {{u"PRO_CODIGO", Cadastros::Item, TPresenca::Obrigatoria},
                          {u"CFOP_CODIGO", Cadastros::Cfop},
                          {u"STA_CODIGO", Cadastros::SituacaoTributariaA},
                          {u"STB_CODIGO", Cadastros::SituacaoTributariaB},
                          {u"STBSN_CODIGO", Cadastros::SituacaoTributariaBSimples}});
  codigos.ExigeDasLinhas(servicos, u"PEV_CODIGO", GetPEV_Codigo(),
                         {{u"SER_CODIGO", Cadastros::Servico, TPresenca::Obrigatoria},
                          {u"MDS_CODIGO", Cadastros::Modalidade}});
  codigos.Verifica(qryPEV, LeTexto(u"EMP_CODIGO"));
  RenovaCodigoTomado();
  // Comes after RenovaCodigoTomado so that a code still null at this point is filled before the
  // unit uses it for the rows and the audit.
  SequencialNeeded();
  // The caches are merged only once the unit holds, so a change is never applied twice.
  TGravacaoDoRegistro::SalvaEmUnidade(
      qryPEV,
      [&](TGravacaoDoRegistro& gravacao) {
        MoveAuditoriasDoCodigo();
        qryPEV->Post();
        // The order's row is applied before the lines that carry its code, then services before
        // items. Posting qryPEV first matters, since a row still being edited is not yet a change
        // to apply.
        gravacao.Aplica(qryPEV);
        gravacao.Aplica(servicos);
        gravacao.Aplica(itens);
        // Inside the unit, so that the audit shares the fate of the save. The two lists are paired
        // by position: a column added to the first needs its value at the same place in the
        // second.
        TAuditoriaLight::GeraAuditoria(u"PEV", Intencao, GetPEV_Codigo(), ObservacaoAuditoria(Intencao),
                                       {u"CODIGO", u"DATA", u"EST_CODIGO", u"CLI_CODIGO"},
                                       {Variant(GetPEV_Codigo()), Variant::FromDate(GetData()),
                                        Variant(GetEST_Codigo()), Variant(GetCLI_Codigo())});
      },
      [&] {
        // Nothing of the unit is stored and every change stays pending: the order goes back to the
        // state it was saved from, to be corrected and saved again or cancelled.
        if (editando && qryPEV->State() == TDataSetState::dsBrowse && !qryPEV->IsEmpty()) qryPEV->Edit();
      });
}

void TdmdVtPedidoDeVenda::Delete() {
  Intencao = String(u"E");  // moved in: GCC 12 takes the inlined copy for an overlapping one
  // Copied before the deletion because afterwards the query stands on another row or on none,
  // while the audit still has to name the deleted order.
  const String codigo = GetPEV_Codigo();
  const String cliente = GetCLI_Codigo();
  const String estabelecimento = GetEST_Codigo();
  const TDateTime data = GetData();
  VerificaSelecionado(qryPEV);
  if (PedidoEmUso()) throw Exception(u"Não é possível excluir este pedido de venda.");
  // The deletion, its writing to the database and its audit form one unit, so there is no audit of
  // a deletion that failed and no deletion without its audit.
  ExcluiComoUmaUnidade(qryPEV, [&] {
    qryPEV->Delete();
    AplicaExclusao(qryPEV);
    TAuditoriaLight::GeraAuditoria(u"PEV", u"E", codigo, ObservacaoAuditoria(u"E"),
                                   {u"CODIGO", u"EST_CODIGO", u"CLI_CODIGO", u"DATA"},
                                   {Variant(codigo), Variant(estabelecimento), Variant(cliente),
                                    Variant::FromDate(data)});
  });
  // Reached only when the unit did not raise; after a failure the line modules keep the rows they
  // were showing.
  AbreFilhos();
}

// Creates QtdPeriodo copies of the stored current order, spaced by Periodicidade in days or
// months. The two substitution amounts come from the caller and go unchanged into each copy's
// order row, whatever the source order holds; the item lines keep their own stored amounts. With
// QtdPeriodo 0 everything is read but no order is inserted.
void TdmdVtPedidoDeVenda::ReplicaPedidoDeVenda(std::int32_t QtdPeriodo, std::int32_t Periodicidade,
                                               const String& TipoPeriodo, double BaseICMSSubst,
                                               double ValorICMSSubst) {
  // A negative quantity would otherwise pass unnoticed, since CalculaDatasReplicas simply returns
  // no dates for it.
  if (QtdPeriodo < 0) throw Exception(u"A quantidade de períodos da replicação não pode ser negativa.");
  VerificaSelecionado(qryPEV);
  const String empresa = LeTexto(u"EMP_CODIGO");
  const String codigo = GetPEV_Codigo();
  // The order as stored, which the row held may no longer be (another user's change since it was
  // read); the entry's kind refused a row of it unposted or a change of it pending.
  const std::unique_ptr<TNqQuery> pedido = QueryNaConexao(
      u"select EST_CODIGO, CLI_CODIGO, CONDICAOPAGAMENTO, OBSERVACAO, DOCUMENTO, DATA from PEV "
      u"where EMP_CODIGO = :EMP_CODIGO and CODIGO = :CODIGO");
  pedido->ParamByName(u"EMP_CODIGO")->SetAsString(empresa);
  pedido->ParamByName(u"CODIGO")->SetAsString(codigo);
  pedido->Open();
  if (pedido->Eof())
    throw EExpected(u"Não há pedido de venda gravado com este código para replicar.|" + String(ClassName()) +
                    u".ReplicaPedidoDeVenda: table PEV holds no row of the order's key (" + codigo + u")");
  const auto armazenado = [&](const Char* coluna) { return pedido->FieldByName(coluna)->AsString(); };
  // The values are copied out of the row here because the query is closed before the loop, and
  // each replica is written from these copies.
  const String estabelecimento = armazenado(u"EST_CODIGO");
  const String cliente = armazenado(u"CLI_CODIGO");
  const String condicao = armazenado(u"CONDICAOPAGAMENTO");
  const String observacao = armazenado(u"OBSERVACAO");
  const String documento = armazenado(u"DOCUMENTO");
  const TDateTime data = pedido->FieldByName(u"DATA")->AsDateTime();
  pedido->Close();

  // Emptied by opening them again, so that they hold only this order's rows.
  dltIPV = NovaTabelaDeTrabalho({{u"PRO_CODIGO", TNqFieldType::ftString, 20},
                                 {u"SEQUENCIAL", TNqFieldType::ftInteger, 0},
                                 {u"UNIDADE", TNqFieldType::ftString, 6},
                                 {u"QTDE", TNqFieldType::ftFloat, 0},
                                 {u"VALOR", TNqFieldType::ftFloat, 0},
                                 {u"ALIQUOTAICMS", TNqFieldType::ftFloat, 0},
                                 {u"ALIQUOTAIPI", TNqFieldType::ftFloat, 0},
                                 {u"CFOP_CODIGO", TNqFieldType::ftString, 10},
                                 {u"STA_CODIGO", TNqFieldType::ftString, 5},
                                 {u"Frete", TNqFieldType::ftFloat, 0},
                                 {u"STB_CODIGO", TNqFieldType::ftString, 5},
                                 {u"ALIQICMSSUBST", TNqFieldType::ftFloat, 0},
                                 {u"BASEICMSSUBST", TNqFieldType::ftFloat, 0},
                                 {u"VALORICMSSUBST", TNqFieldType::ftFloat, 0},
                                 {u"STBSN_Codigo", TNqFieldType::ftString, 5}});
  dltSPV = NovaTabelaDeTrabalho({{u"SEQUENCIAL", TNqFieldType::ftInteger, 0},
                                 {u"SER_CODIGO", TNqFieldType::ftString, 20},
                                 {u"MDS_CODIGO", TNqFieldType::ftString, 20},
                                 {u"VALOR", TNqFieldType::ftFloat, 0},
                                 {u"OBSERVACAO", TNqFieldType::ftBlob, 0},
                                 {u"QTDSERVICOS", TNqFieldType::ftFloat, 0}});
  // The lines are read once, before the first insert, so that each replica is made from the same
  // set of rows.
  CopiaLinhas(*dltIPV,
              u" select ipv.pro_codigo, ipv.sequencial, ipv.qtde,ipv.unidade,ipv.valor,ipv.cfop_codigo,"
              u"ipv.aliquotaipi,  ipv.aliquotaicms,ipv.sta_codigo, ipv.stb_codigo, ipv.aliqicmssubst, "
              u"ipv.valoricmssubst, ipv.baseicmssubst, ipv.frete, ipv.STBSN_Codigo  from ipv where ipv.emp_codigo "
              u"=:emp_codigo and ipv.pev_codigo =:pev_codigo",
              empresa, codigo, u"Erro ao replicar itens do pedido!");
  CopiaLinhas(*dltSPV,
              u"select spv.sequencial,spv.ser_codigo,spv.mds_codigo,spv.valor,spv.observacao,spv.qtdservicos from "
              u"spv where spv.emp_codigo =:emp_codigo and spv.pev_codigo =:pev_codigo",
              empresa, codigo, u"Erro ao replicar serviços do pedido!");

  // Every replica takes its code in the source order's period, whatever its own date.
  const String periodo = FormatDateTime(u"yyyymm", data);
  // The replicas start with STATUS 0 when the company setting is on and with 1 when it is off; the
  // source order's status is not consulted.
  const std::int32_t status = ConfiguracaoEmpresaLigada(u"UTILIZARAPROVPEV") ? 0 : 1;
  const TEscopoDeEscrita escopo(TRotinaDeEscrita::CopiaDoArmazenado);
  // Opened before the loop and confirmed after it, so the replicas of one call belong to a single
  // unit and not to one unit each.
  TUnidadeEstoque unidade(Conexao());
  for (const TDateTime dataReplica : CalculaDatasReplicas(data, QtdPeriodo, Periodicidade, TipoPeriodo)) {
    String replica;
    // The drawn code comes back in replica. For a source order of 20 November 2024 repeated
    // monthly, the copies dated December and January are still numbered under "202411". The key
    // names "EMP_Codigo;AnoMes" and the joined values after them must keep the same order.
    GeraSequencial(sqrCodigo, true, periodo, u"KPEV_Codigo", u"PEV", u"Codigo", u"Codigo", u"EMP_Codigo;AnoMes",
                   empresa + u";" + periodo, u"EMP_Codigo", empresa, kTamanhoCodigo, kTamanhoSequencia, 12,
                   String(), true, replica);
    // One holder serves the order insert and then the item insert, whose query is no longer needed
    // by the first step. The services get a second holder because their query is created while the
    // item query is still in scope.
    const IPtr<IAutoQuery> holder = NewAutoQuery();
    const IPtr<IAutoQuery> holderServicos = NewAutoQuery();
    ComPrefixo(u"Erro ao replicar pedido!", [&] {
      // Only the columns listed here are carried over. Others, such as DATAPREVENTREGA, TPP_CODIGO
      // and COB_CODIGO, are not passed to the replica. A new column of PEV that replicas should
      // keep must be added to this insert and to the select above.
      TNqQuery& q = *holder->NewQuery(
          u"insert into PEV(EMP_CODIGO,CODIGO,EST_CODIGO,CLI_CODIGO,DATA,CONDICAOPAGAMENTO,OBSERVACAO,DOCUMENTO,"
          u"VALORICMSSUBST,BASEICMSSUBST,STATUS)  values (:EMP_CODIGO,:CODIGO,:EST_CODIGO,:CLI_CODIGO,:DATA,"
          u":CONDICAOPAGAMENTO,:OBSERVACAO,:DOCUMENTO,:ValorICMSSubst,:BaseICMSSubst,:STATUS)");
      q.ParamByName(u"EMP_CODIGO")->SetAsString(empresa);
      q.ParamByName(u"CODIGO")->SetAsString(replica);
      q.ParamByName(u"EST_CODIGO")->SetAsString(estabelecimento);
      q.ParamByName(u"CLI_CODIGO")->SetAsString(cliente);
      q.ParamByName(u"DATA")->SetAsDateTime(dataReplica);
      q.ParamByName(u"CONDICAOPAGAMENTO")->SetAsString(condicao);
      q.ParamByName(u"OBSERVACAO")->SetAsMemo(observacao);
      q.ParamByName(u"DOCUMENTO")->SetAsString(documento);
      q.ParamByName(u"ValorICMSSubst")->SetAsFloat(ValorICMSSubst);
      q.ParamByName(u"BaseICMSSubst")->SetAsFloat(BaseICMSSubst);
      q.ParamByName(u"STATUS")->SetAsInteger(status);
      q.ExecSQL();
    });
    ComPrefixo(u"Erro ao replicar itens do pedido.", [&] {
      TNqQuery& q = *holder->NewQuery(
          u"insert into IPV(EMP_CODIGO,PEV_CODIGO,PRO_CODIGO,SEQUENCIAl,UNIDADE,QTDE,VALOR,ALIQUOTAICMS,ALIQUOTAIPI,"
          u"CFOP_CODIGO,STA_CODIGO,STB_CODIGO,VALORICMSSUBST, BASEICMSSUBST, ALIQICMSSUBST, FRETE, STBSN_Codigo)     "
          u"values (:EMP_CODIGO,:PEV_CODIGO,:PRO_CODIGO,:SEQUENCIAl,:UNIDADE,:QTDE,:VALOR,:ALIQUOTAICMS,"
          u":ALIQUOTAIPI,:CFOP_CODIGO,         :STA_CODIGO,:STB_CODIGO,:ValorICMSSubst, :BaseICMSSubst, "
          u":AliqICMSSubst, :Frete, :STBSN_Codigo)");
      // First is essential: filling the table, and later each replica's pass, leaves the cursor at
      // the end, and without the rewind the following replica would get no items.
      for (dltIPV->First(); !dltIPV->Eof(); dltIPV->Next()) {
        const auto texto = [&](const Char* coluna) { return dltIPV->FieldByName(coluna)->AsString(); };
        const auto numero = [&](const Char* coluna) { return dltIPV->FieldByName(coluna)->AsFloat(); };
        // One statement is executed for every row, so each pass sets all its parameters; one left
        // out would keep the value of the previous row.
        q.ParamByName(u"EMP_CODIGO")->SetAsString(empresa);
        q.ParamByName(u"PEV_CODIGO")->SetAsString(replica);
        q.ParamByName(u"PRO_CODIGO")->SetAsString(texto(u"PRO_CODIGO"));
        // The line number is copied and not drawn again, so a replica's items carry the same
        // numbers as the source order's.
        q.ParamByName(u"SEQUENCIAl")->SetAsInteger(dltIPV->FieldByName(u"SEQUENCIAL")->AsInteger());
        q.ParamByName(u"UNIDADE")->SetAsString(texto(u"UNIDADE"));
        q.ParamByName(u"QTDE")->SetAsFloat(numero(u"QTDE"));
        q.ParamByName(u"VALOR")->SetAsFloat(numero(u"VALOR"));
        q.ParamByName(u"ALIQUOTAICMS")->SetAsFloat(numero(u"ALIQUOTAICMS"));
        q.ParamByName(u"ALIQUOTAIPI")->SetAsFloat(numero(u"ALIQUOTAIPI"));
        // The tax codes are optional on an item, as the checks in Post show, so blanks go in as
        // null. The product is mandatory there and is bound directly.
        DefineTextoOuNulo(q, u"CFOP_CODIGO", texto(u"CFOP_CODIGO"));
        DefineTextoOuNulo(q, u"STA_CODIGO", texto(u"STA_CODIGO"));
        DefineTextoOuNulo(q, u"STB_CODIGO", texto(u"STB_CODIGO"));
        q.ParamByName(u"ValorICMSSubst")->SetAsFloat(numero(u"VALORICMSSUBST"));
        q.ParamByName(u"BaseICMSSubst")->SetAsFloat(numero(u"BASEICMSSUBST"));
        q.ParamByName(u"AliqICMSSubst")->SetAsFloat(numero(u"ALIQICMSSUBST"));
        q.ParamByName(u"Frete")->SetAsFloat(numero(u"Frete"));
        DefineTextoOuNulo(q, u"STBSN_Codigo", texto(u"STBSN_Codigo"));
        q.ExecSQL();
      }
      TNqQuery& s = *holderServicos->NewQuery(
          u"insert into SPV(EMP_CODIGO,PEV_CODIGO,SEQUENCIAL,SER_CODIGO,MDS_CODIGO,VALOR,OBSERVACAO,QTDSERVICOS) "
          u"values (:EMP_CODIGO,:PEV_CODIGO,:SEQUENCIAL,:SER_CODIGO,:MDS_CODIGO,:VALOR,:OBSERVACAO,:QTDSERVICOS)");
      // Rewound for each replica for the same reason as the items.
      for (dltSPV->First(); !dltSPV->Eof(); dltSPV->Next()) {
        s.ParamByName(u"EMP_CODIGO")->SetAsString(empresa);
        s.ParamByName(u"PEV_CODIGO")->SetAsString(replica);
        s.ParamByName(u"SEQUENCIAL")->SetAsInteger(dltSPV->FieldByName(u"SEQUENCIAL")->AsInteger());
        s.ParamByName(u"SER_CODIGO")->SetAsString(dltSPV->FieldByName(u"SER_CODIGO")->AsString());
        s.ParamByName(u"MDS_CODIGO")->SetAsString(dltSPV->FieldByName(u"MDS_CODIGO")->AsString());
        s.ParamByName(u"VALOR")->SetAsFloat(dltSPV->FieldByName(u"VALOR")->AsFloat());
        s.ParamByName(u"OBSERVACAO")->SetAsMemo(dltSPV->FieldByName(u"OBSERVACAO")->AsString());
        s.ParamByName(u"QTDSERVICOS")->SetAsFloat(dltSPV->FieldByName(u"QTDSERVICOS")->AsFloat());
        s.ExecSQL();
      }
    });
  }
  // Runs only after the last replica is written; an exception in any of them leaves the function
  // before this line, with the unit unconfirmed.
  unidade.Confirma();
}

// ---- columns

String TdmdVtPedidoDeVenda::GetPEV_Codigo() { return LeTexto(u"CODIGO"); }
// A code set here is what SequencialNeeded finds, so no number is drawn for the order.
void TdmdVtPedidoDeVenda::SetPEV_Codigo(const String& Value) { GravaTexto(u"CODIGO", Value); }
String TdmdVtPedidoDeVenda::GetEST_Codigo() { return LeTexto(u"EST_CODIGO"); }
void TdmdVtPedidoDeVenda::SetEST_Codigo(const String& Value) { GravaCodigoOuNulo(u"EST_CODIGO", Value); }
String TdmdVtPedidoDeVenda::GetCLI_Codigo() { return LeTexto(u"CLI_CODIGO"); }
void TdmdVtPedidoDeVenda::SetCLI_Codigo(const String& Value) {
  // Trailing spaces go first, so "123  " is stored as "123" and a code made only of spaces is
  // handled as an empty one. Leading spaces are kept.
  GravaCodigoOuNulo(u"CLI_CODIGO", TrimTrailingSpaces(Value));
}
TDateTime TdmdVtPedidoDeVenda::GetData() { return LeData(u"DATA"); }
// Changing the date after the code has been drawn does not make SequencialNeeded number the order
// again.
void TdmdVtPedidoDeVenda::SetData(TDateTime Value) { GravaData(u"DATA", Value); }
TDateTime TdmdVtPedidoDeVenda::GetDATAPREVENTREGA() { return LeData(u"DATAPREVENTREGA"); }
void TdmdVtPedidoDeVenda::SetDATAPREVENTREGA(TDateTime Value) { GravaData(u"DATAPREVENTREGA", Value); }
String TdmdVtPedidoDeVenda::GetCONDICAOPAGAMENTO() { return LeTexto(u"CONDICAOPAGAMENTO"); }
void TdmdVtPedidoDeVenda::SetCONDICAOPAGAMENTO(const String& Value) { GravaTexto(u"CONDICAOPAGAMENTO", Value); }
String TdmdVtPedidoDeVenda::GetOBSERVACAO() { return LeTexto(u"OBSERVACAO"); }
void TdmdVtPedidoDeVenda::SetOBSERVACAO(const String& Value) { GravaTexto(u"OBSERVACAO", Value); }
std::int32_t TdmdVtPedidoDeVenda::GetRejeitado() { return LeInteiro(u"REJEITADO"); }
void TdmdVtPedidoDeVenda::SetRejeitado(std::int32_t Value) { GravaInteiro(u"REJEITADO", Value); }
String TdmdVtPedidoDeVenda::GetTPP_Codigo() { return LeTexto(u"TPP_CODIGO"); }
void TdmdVtPedidoDeVenda::SetTPP_Codigo(const String& Value) { GravaCodigoOuNulo(u"TPP_CODIGO", Value); }
String TdmdVtPedidoDeVenda::GetTDC_Codigo() { return LeTexto(u"TDC_CODIGO"); }
void TdmdVtPedidoDeVenda::SetTDC_Codigo(const String& Value) { GravaCodigoOuNulo(u"TDC_CODIGO", Value); }
String TdmdVtPedidoDeVenda::GetCOB_Codigo() { return LeTexto(u"COB_CODIGO"); }
void TdmdVtPedidoDeVenda::SetCOB_Codigo(const String& Value) { GravaCodigoOuNulo(u"COB_CODIGO", Value); }
String TdmdVtPedidoDeVenda::GetDocumento() { return LeTexto(u"DOCUMENTO"); }
void TdmdVtPedidoDeVenda::SetDocumento(const String& Value) { GravaTexto(u"DOCUMENTO", Value); }
double TdmdVtPedidoDeVenda::GetBaseICMSSubst() { return LeReal(u"BASEICMSSUBST"); }
void TdmdVtPedidoDeVenda::SetBaseICMSSubst(double Value) { GravaReal(u"BASEICMSSUBST", Value); }
double TdmdVtPedidoDeVenda::GetValorICMSSubst() { return LeReal(u"VALORICMSSUBST"); }
void TdmdVtPedidoDeVenda::SetValorICMSSubst(double Value) { GravaReal(u"VALORICMSSUBST", Value); }
String TdmdVtPedidoDeVenda::GetUSU_CODIGO() { return LeTexto(u"USU_CODIGO"); }
void TdmdVtPedidoDeVenda::SetUSU_CODIGO(const String& Value) { GravaCodigoOuNulo(u"USU_CODIGO", Value); }
std::int32_t TdmdVtPedidoDeVenda::GetIAG_CODIGO() { return LeInteiro(u"IAG_CODIGO"); }
void TdmdVtPedidoDeVenda::SetIAG_CODIGO(std::int32_t Value) {
  // Zero stands for no code and clears the column, so that a 0 is not stored as if it were one;
  // any other number, negative ones included, is written as given.
  if (Value == 0)
    CampoEmEdicao(u"IAG_CODIGO")->Clear();
  else
    GravaInteiro(u"IAG_CODIGO", Value);
}
String TdmdVtPedidoDeVenda::GetHIS_CODIGO() { return LeTexto(u"HIS_CODIGO"); }
void TdmdVtPedidoDeVenda::SetHIS_CODIGO(const String& Value) { GravaCodigoOuNulo(u"HIS_CODIGO", Value); }

// Hands out the module's own lines object, the same on each call, so rows changed through this
// interface are the ones the order's Post checks and applies.
IPtr<IItensPedidoDeVenda> TdmdVtPedidoDeVenda::GetItensPedidoDeVenda() {
  return IPtr<IItensPedidoDeVenda>(fItensPedidoDeVenda);
}
IPtr<IServicosPedidoDeVenda> TdmdVtPedidoDeVenda::GetServicosPedidoDeVenda() {
  return IPtr<IServicosPedidoDeVenda>(fServicosPedidoDeVenda);
}
