/*
 * Keeps the item and service rows of a sales order, plus the product, weight and CFOP look-ups
 * that item saving relies on. Both modules work the same way: rows are selected by the order's
 * current code, edited through thin field accessors, then numbered, audited and posted. The item
 * module does more on posting, as it first reads the product, the establishment and the customer
 * and uses them to fill what was left blank. The audit callback of a post reads the live row, so
 * every field must be final before it is handed over, whereas deletion copies its audit values
 * beforehand.
 */
#include "commercial/VtItensPedidoDeVenda.h"

#include "commercial/VtDocumentoEstoque.h"
#include "commercial/VtPedidoDeVenda.h"
#include "commercial/VtRegistros.h"
#include "facade/VtAuditLight.h"
#include "facade/VtModulos.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "platform/Strings.h"

// ---- look-ups

void CarregaDadosProduto(TDadosProduto& Dados, const String& Empresa, const String& Codigo, const String& Nome,
                         const String& CompDescricao) {
  // The LEFT JOIN keeps products that have no group. GIT_NOME is an alias because PRO.* already
  // brings a column called NOME.
  String sql =
      u" SELECT PRO.*, GIT.NOME AS GIT_NOME  FROM PRO  LEFT JOIN GIT ON GIT.EMP_CODIGO = PRO.EMP_CODIGO AND "
      u"GIT.CODIGO = PRO.GIT_CODIGO  WHERE PRO.EMP_CODIGO = :EMP_CODIGO ";
  // A code takes precedence: when it is not blank, the name is not used as a filter at all.
  const bool porCodigo = !Trim(Codigo).empty();
  const bool porNome = !porCodigo && !Trim(Nome).empty();
  // The length test is on Nome as received, untrimmed, and does not depend on which key was
  // chosen. With a code, a 40-character Nome and a CompDescricao of "ABC%", the query filters on
  // both PRO.CODIGO and the LIKE, but not on PRO.NOME.
  const bool porDescricao = !Trim(CompDescricao).empty() && Nome.size() == 40;
  if (porCodigo) sql += u" AND PRO.CODIGO = :CODIGO";
  if (porNome) sql += u" AND PRO.NOME = :NOME";
  if (porDescricao) sql += u" AND PRO.CompDescricao like :COMPDESCRICAO";
  // The holder has to stay in scope as long as q is used, since q is only a reference to a query
  // obtained from it.
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery& q = *holder->NewQuery(sql);
  q.ParamByName(u"EMP_CODIGO")->SetAsString(Empresa);
  // Each optional parameter is set under the same flag that added its clause, because the SQL text
  // names it only in that case. A new filter needs both halves.
  if (porCodigo) q.ParamByName(u"CODIGO")->SetAsString(Codigo);
  if (porNome) q.ParamByName(u"NOME")->SetAsString(Nome);
  if (porDescricao) q.ParamByName(u"COMPDESCRICAO")->SetAsString(CompDescricao);
  q.Open();
  // Nothing has been assigned yet at this point, so a caller reusing a structure must clear it
  // first or it keeps the earlier product's data. The item Post does so.
  if (q.Eof()) return;
  const auto texto = [&](const Char* coluna) { return q.FieldByName(coluna)->AsString(); };
  Dados.Codigo = texto(u"CODIGO");
  Dados.Nome = texto(u"NOME");
  Dados.Valor = q.FieldByName(u"VALOR")->AsFloat();
  Dados.STI_Codigo = texto(u"STI_CODIGO");
  Dados.STF_Codigo = texto(u"STF_CODIGO");
  Dados.STS_Codigo = texto(u"STS_CODIGO");
  Dados.CodigoNCM = texto(u"CODIGONCM");
  Dados.STI_CodigoEntrada = texto(u"STI_CODIGOENTRADA");
  Dados.STF_CodigoEntrada = texto(u"STF_CODIGOENTRADA");
  Dados.STS_CodigoEntrada = texto(u"STS_CODIGOENTRADA");
  Dados.STA_CODIGO = texto(u"STA_CODIGO");
  Dados.STB_CODIGO = texto(u"STB_CODIGO");
  Dados.CFOP_CODIGODENTROESTADO = texto(u"CFOP_CODIGODENTROESTADO");
  Dados.CFOP_CODIGOFORAESTADO = texto(u"CFOP_CODIGOFORAESTADO");
  Dados.STBSN_CODIGO = texto(u"STBSN_CODIGO");
  Dados.ICMSSubstTipo = texto(u"ICMSSUBSTTIPO");
  Dados.GIT_Nome = texto(u"GIT_NOME");
  Dados.CompDescricao = texto(u"COMPDESCRICAO");
  // Only the value 1 marks the product as inactive; any other number counts as active.
  Dados.Inativo = q.FieldByName(u"INATIVO")->AsInteger() == 1;
}

// Field 0 is PESO, the only column selected, so adding columns ahead of it would change the
// result. Zero can therefore mean an absent product as well as one with no weight, and callers
// that divide by it must allow for that.
double PesoProduto(const String& Empresa, const String& Produto) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery& q =
      *holder->NewQuery(u"select PRO.PESO from PRO where PRO.EMP_CODIGO = :EMP_CODIGO and PRO.CODIGO = :CODIGO");
  q.ParamByName(u"EMP_CODIGO")->SetAsString(Empresa);
  q.ParamByName(u"CODIGO")->SetAsString(Produto);
  q.Open();
  return q.Eof() ? 0 : q.Fields()->GetField(0)->AsFloat();
}

// Blanks are trimmed only for the emptiness test, not for the comparison. "SP" with "SP" gives
// CFOPDentro, "SP" with "RJ" gives CFOPFora, and a blank state on either side gives an empty
// result, which leaves the item without a default CFOP.
String BuscaCFOPPorUF(const String& UFEstabelecimento, const String& UFCliente, const String& CFOPDentro,
                      const String& CFOPFora) {
  if (Trim(UFEstabelecimento).empty() || Trim(UFCliente).empty()) return String();
  return UFEstabelecimento == UFCliente ? CFOPDentro : CFOPFora;
}

// ---- items

TdmdVtItensPedidoDeVenda::TdmdVtItensPedidoDeVenda(TComponent* AOwner) : TFilhoDe(AOwner) {
  // A row is identified by company, order and line number together, which is why Post must settle
  // SEQUENCIAL before the row goes into the cache. The string sizes bound the codes, for example
  // 11 characters for the order and 20 for the product.
  qryIPV = DeclaraQueryPrincipal(u"IPV", u"EMP_CODIGO;PEV_CODIGO;SEQUENCIAL",
                                 {{u"VALORPESO", TNqFieldType::ftFloat},
                                  {u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"PEV_CODIGO", TNqFieldType::ftString, 11},
                                  {u"PRO_CODIGO", TNqFieldType::ftString, 20},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"QTDE", TNqFieldType::ftFloat},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"ALIQUOTAICMS", TNqFieldType::ftFloat},
                                  {u"ALIQUOTAIPI", TNqFieldType::ftFloat},
                                  {u"CFOP_CODIGO", TNqFieldType::ftString, 10},
                                  {u"STA_CODIGO", TNqFieldType::ftString, 5},
                                  {u"STB_CODIGO", TNqFieldType::ftString, 5},
                                  {u"UNIDADE", TNqFieldType::ftString, 6},
                                  {u"FRETE", TNqFieldType::ftFloat},
                                  {u"COMPDESCRICAO", TNqFieldType::ftBlob},
                                  {u"COMPRIMENTO", TNqFieldType::ftFloat},
                                  {u"ALTURA", TNqFieldType::ftFloat},
                                  {u"LARGURA", TNqFieldType::ftFloat},
                                  {u"DESCONTO", TNqFieldType::ftFloat},
                                  {u"STBSN_CODIGO", TNqFieldType::ftString, 5},
                                  {u"ALIQICMSSUBST", TNqFieldType::ftFloat},
                                  {u"BASEICMSSUBST", TNqFieldType::ftFloat},
                                  {u"VALORICMSSUBST", TNqFieldType::ftFloat}});
}

// The order is looked up through the owner at each call instead of being stored, so the
// constructor does not touch it.
TdmdVtPedidoDeVenda& TdmdVtItensPedidoDeVenda::Pedido() const { return MestreDe<TdmdVtPedidoDeVenda>(*this); }

bool TdmdVtItensPedidoDeVenda::Open() { return Linhas().Abre({{u"PEV_CODIGO", Pedido().GetPEV_Codigo()}}); }

// The rows are chosen by the process-wide company and the code the order holds at the moment of
// the call, so moving the order to another record changes what the next read returns.
bool TdmdVtItensPedidoDeVenda::LeLinhasDoRegistroAtual() {
  return AbreComValores(qryIPV, u"EMP_Codigo=:EMP_Codigo and PEV_Codigo=:PEV_Codigo",
                        {{u"EMP_Codigo", EmpresaGlobal()}, {u"PEV_Codigo", Pedido().GetPEV_Codigo()}});
}

bool TdmdVtItensPedidoDeVenda::Find(const String& Codigo, std::int32_t Sequencial) {
  return Linhas().Acha({{u"PEV_CODIGO", Codigo, TComparacao::Codigo}, {u"SEQUENCIAL", Sequencial}});
}

void TdmdVtItensPedidoDeVenda::Append() { AcrescentaFilho(Pedido(), u"PEV_CODIGO", true); }

// Takes its values from the current row at the time of the call, so it suits posting but not
// deletion, which passes values saved earlier.
void TdmdVtItensPedidoDeVenda::Audita(const String& Operacao) {
  GravaAuditoriaLight(u"IPV", Operacao, GetPEV_CODIGO(), ObservacaoAuditoria(Operacao),
                      {u"PRO_CODIGO", u"SEQUENCIAL", u"QTDE", u"VALOR"},
                      {Variant(GetPRO_Codigo()), Variant(GetSEQUENCIAL()), Variant(GetQTDE()), Variant(GetVALOR())});
}

// The order of steps matters: look-ups come first, so that a failure there stops the method before
// anything is audited or posted; defaults and line number follow, so that the audit row shows the
// final SEQUENCIAL.
void TdmdVtItensPedidoDeVenda::Post() {
  // The certificate's password is needed by no item: it does not outlive the look-up.
  struct TLimpaSenha {
    // Holds a reference to the member, not a copy, so the destructor empties DadosEstabelecimento
    // itself. Being declared before the look-ups, it also runs when one of them throws.
    String& Senha;
    ~TLimpaSenha() { Senha.clear(); }
  } limpaSenha{DadosEstabelecimento.SenhaCertificado};

  TdmdVtPedidoDeVenda& pedido = Pedido();
  // The look-ups use the company stored in the row, not the process-wide one.
  const String empresa = LeTexto(u"EMP_CODIGO");
  const String produto = GetPRO_Codigo();
  // Recomputed at every post, overwriting the former value, so a change of price or product is
  // reflected. A VALOR of 50 and a PESO of 2.5 give 20.
  GravaReal(u"VALORPESO", DivisaoSegura(GetVALOR(), PesoProduto(empresa, produto)));

  // An unknown product gives no defaults (rather than the previous item's product's).
  const String empresaProduto = DadosProduto.Empresa;
  // Empresa is carried across the reset because CarregaDadosProduto does not fill it.
  DadosProduto = TDadosProduto();
  DadosProduto.Empresa = empresaProduto;
  // Blank name and description leave the code as the only product filter.
  CarregaDadosProduto(DadosProduto, empresa, produto, String(), String());
  TVtEstabelecimento::GetESTInfo(empresa, pedido.GetEST_Codigo(), DadosEstabelecimento);
  CarregaDadosCliente(empresa, pedido.GetCLI_Codigo(), DadosCliente);
  // Needs both the establishment's and the customer's state, so it must come after those two
  // look-ups.
  const String cfop = BuscaCFOPPorUF(DadosEstabelecimento.MUN_UFD_Sigla, DadosCliente.UF,
                                     DadosProduto.CFOP_CODIGODENTROESTADO, DadosProduto.CFOP_CODIGOFORAESTADO);
  // Only blank fields receive a default, so values set by the host survive. This holds for edited
  // rows too: clearing a code and posting brings the product's default back.
  if (Trim(GetCFOP_Codigo()).empty()) GravaCodigoOuNulo(u"CFOP_CODIGO", cfop);
  if (Trim(GetSTA_Codigo()).empty()) GravaCodigoOuNulo(u"STA_CODIGO", DadosProduto.STA_CODIGO);
  if (Trim(GetSTB_Codigo()).empty()) GravaCodigoOuNulo(u"STB_CODIGO", DadosProduto.STB_CODIGO);
  // A number of 1 or more set by the host is kept, and a row being edited is not renumbered.
  if (qryIPV->State() == TDataSetState::dsInsert && GetSEQUENCIAL() < 1)
    GravaInteiro(u"SEQUENCIAL", ProximoSequencialDaLinha);
  Linhas().PostaComAuditoria([this] { Audita(Intencao); });
}

// Does not go through Audita, which would read whichever row is current when the callback runs.
// The order code and the values are copied first, so the audit row describes the deleted item.
void TdmdVtItensPedidoDeVenda::Delete() {
  Intencao = u"E";
  const String pedido = GetPEV_CODIGO();
  const std::vector<Variant> valores = {Variant(GetPRO_Codigo()), Variant(GetSEQUENCIAL()), Variant(GetQTDE()),
                                        Variant(GetVALOR())};
  VerificaSelecionado(qryIPV);
  // The callback captures the local copies by reference, so it must run before this method
  // returns.
  Linhas().ExcluiComAuditoria([&] {
    GravaAuditoriaLight(u"IPV", u"E", pedido, ObservacaoAuditoria(u"E"),
                        {u"PRO_CODIGO", u"SEQUENCIAL", u"QTDE", u"VALOR"}, valores);
  });
}

String TdmdVtItensPedidoDeVenda::GetPEV_CODIGO() { return LeTexto(u"PEV_CODIGO"); }
String TdmdVtItensPedidoDeVenda::GetPRO_Codigo() { return LeTexto(u"PRO_CODIGO"); }
void TdmdVtItensPedidoDeVenda::SetPRO_Codigo(const String& Value) { GravaCodigo(u"PRO_CODIGO", Value); }
std::int32_t TdmdVtItensPedidoDeVenda::GetSEQUENCIAL() { return LeInteiro(u"SEQUENCIAL"); }
// A value below 1 on a new row does not last, as Post replaces it with the next line number.
void TdmdVtItensPedidoDeVenda::SetSequencial(std::int32_t Value) { GravaInteiro(u"SEQUENCIAL", Value); }
double TdmdVtItensPedidoDeVenda::GetQTDE() { return LeReal(u"QTDE"); }
void TdmdVtItensPedidoDeVenda::SetQTDE(double Value) { GravaReal(u"QTDE", Value); }
double TdmdVtItensPedidoDeVenda::GetVALOR() { return LeReal(u"VALOR"); }
// VALORPESO is not touched here and stays out of step with the new price until Post recomputes it.
void TdmdVtItensPedidoDeVenda::SetValor(double Value) { GravaReal(u"VALOR", Value); }
double TdmdVtItensPedidoDeVenda::GetAliquotaICMS() { return LeReal(u"ALIQUOTAICMS"); }
void TdmdVtItensPedidoDeVenda::SetAliquotaICMS(double Value) { GravaReal(u"ALIQUOTAICMS", Value); }
double TdmdVtItensPedidoDeVenda::GetAliquotaIPI() { return LeReal(u"ALIQUOTAIPI"); }
void TdmdVtItensPedidoDeVenda::SetAliquotaIPI(double Value) { GravaReal(u"ALIQUOTAIPI", Value); }
String TdmdVtItensPedidoDeVenda::GetCFOP_Codigo() { return LeTexto(u"CFOP_CODIGO"); }
void TdmdVtItensPedidoDeVenda::SetCFOP_Codigo(const String& Value) { GravaCodigoOuNulo(u"CFOP_CODIGO", Value); }
String TdmdVtItensPedidoDeVenda::GetSTA_Codigo() { return LeTexto(u"STA_CODIGO"); }
void TdmdVtItensPedidoDeVenda::SetSTA_Codigo(const String& Value) { GravaCodigoOuNulo(u"STA_CODIGO", Value); }
String TdmdVtItensPedidoDeVenda::GetSTB_Codigo() { return LeTexto(u"STB_CODIGO"); }
void TdmdVtItensPedidoDeVenda::SetSTB_Codigo(const String& Value) { GravaCodigoOuNulo(u"STB_CODIGO", Value); }
String TdmdVtItensPedidoDeVenda::GetUnidade() { return LeTexto(u"UNIDADE"); }
void TdmdVtItensPedidoDeVenda::SetUnidade(const String& Value) { GravaTexto(u"UNIDADE", Value); }
double TdmdVtItensPedidoDeVenda::GetFrete() { return LeReal(u"FRETE"); }
void TdmdVtItensPedidoDeVenda::SetFrete(double Value) { GravaReal(u"FRETE", Value); }
String TdmdVtItensPedidoDeVenda::GetCOMPDESCRICAO() { return LeTexto(u"COMPDESCRICAO"); }
void TdmdVtItensPedidoDeVenda::SetCOMPDESCRICAO(const String& Value) { GravaTexto(u"COMPDESCRICAO", Value); }
double TdmdVtItensPedidoDeVenda::GetComprimento() { return LeReal(u"COMPRIMENTO"); }
void TdmdVtItensPedidoDeVenda::SetComprimento(double Value) { GravaReal(u"COMPRIMENTO", Value); }
double TdmdVtItensPedidoDeVenda::GetAltura() { return LeReal(u"ALTURA"); }
void TdmdVtItensPedidoDeVenda::SetAltura(double Value) { GravaReal(u"ALTURA", Value); }
double TdmdVtItensPedidoDeVenda::GetLargura() { return LeReal(u"LARGURA"); }
void TdmdVtItensPedidoDeVenda::SetLargura(double Value) { GravaReal(u"LARGURA", Value); }
double TdmdVtItensPedidoDeVenda::GetDesconto() { return LeReal(u"DESCONTO"); }
void TdmdVtItensPedidoDeVenda::SetDesconto(double Value) { GravaReal(u"DESCONTO", Value); }
String TdmdVtItensPedidoDeVenda::GetSTBSN_Codigo() { return LeTexto(u"STBSN_CODIGO"); }
// Unlike CFOP, STA and STB, this code gets no default from the product in Post, so a blank stays
// blank.
void TdmdVtItensPedidoDeVenda::SetSTBSN_Codigo(const String& Value) { GravaCodigoOuNulo(u"STBSN_CODIGO", Value); }
double TdmdVtItensPedidoDeVenda::GetAliqICMSSubst() { return LeReal(u"ALIQICMSSUBST"); }
void TdmdVtItensPedidoDeVenda::SetAliqICMSSubst(double Value) { GravaReal(u"ALIQICMSSUBST", Value); }
double TdmdVtItensPedidoDeVenda::GetBaseICMSSubst() { return LeReal(u"BASEICMSSUBST"); }
void TdmdVtItensPedidoDeVenda::SetBaseICMSSubst(double Value) { GravaReal(u"BASEICMSSUBST", Value); }
double TdmdVtItensPedidoDeVenda::GetValorICMSSubst() { return LeReal(u"VALORICMSSUBST"); }
// The tax substitution rate, base and value are stored independently; neither the setters nor Post
// derive one from another.
void TdmdVtItensPedidoDeVenda::SetValorICMSSubst(double Value) { GravaReal(u"VALORICMSSUBST", Value); }

// ---- services

TdmdVtServicosPedidoDeVenda::TdmdVtServicosPedidoDeVenda(TComponent* AOwner) : TFilhoDe(AOwner) {
  // Uses the same three-part key as the items, with line numbers kept in a separate table.
  qrySPV = DeclaraQueryPrincipal(u"SPV", u"EMP_CODIGO;PEV_CODIGO;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"PEV_CODIGO", TNqFieldType::ftString, 11},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"SER_CODIGO", TNqFieldType::ftString, 20},
                                  {u"MDS_CODIGO", TNqFieldType::ftString, 20},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"OBSERVACAO", TNqFieldType::ftBlob},
                                  {u"QTDSERVICOS", TNqFieldType::ftFloat},
                                  {u"DESCONTO", TNqFieldType::ftFloat}});
}

TdmdVtPedidoDeVenda& TdmdVtServicosPedidoDeVenda::Pedido() const { return MestreDe<TdmdVtPedidoDeVenda>(*this); }

bool TdmdVtServicosPedidoDeVenda::Open() { return Linhas().Abre({{u"PEV_CODIGO", Pedido().GetPEV_Codigo()}}); }

// Same selection as for the items: process-wide company plus the order's current code.
bool TdmdVtServicosPedidoDeVenda::LeLinhasDoRegistroAtual() {
  return AbreComValores(qrySPV, u"EMP_Codigo=:EMP_Codigo and PEV_Codigo=:PEV_Codigo",
                        {{u"EMP_Codigo", EmpresaGlobal()}, {u"PEV_Codigo", Pedido().GetPEV_Codigo()}});
}

bool TdmdVtServicosPedidoDeVenda::Find(const String& Codigo, std::int32_t Sequencial) {
  return Linhas().Acha({{u"PEV_CODIGO", Codigo, TComparacao::Codigo}, {u"SEQUENCIAL", Sequencial}});
}

void TdmdVtServicosPedidoDeVenda::Append() { AcrescentaFilho(Pedido(), u"PEV_CODIGO", true); }

// No look-up takes place here, so the fields are posted as the host set them apart from the line
// number. Numbering precedes the audit so that the audit row carries the final SEQUENCIAL.
void TdmdVtServicosPedidoDeVenda::Post() {
  if (qrySPV->State() == TDataSetState::dsInsert && GetSequencial() < 1)
    GravaInteiro(u"SEQUENCIAL", ProximoSequencialDaLinha);
  Linhas().PostaComAuditoria([this] {
    // Quantity, discount and observation are not part of the audit row, so a change to one of them
    // alone leaves the recorded values the same.
    GravaAuditoriaLight(
        u"SPV", Intencao, GetPEV_Codigo(), ObservacaoAuditoria(Intencao),
        {u"SER_CODIGO", u"SEQUENCIAL", u"MDS_CODIGO", u"VALOR"},
        {Variant(GetSER_Codigo()), Variant(GetSequencial()), Variant(GetMDS_Codigo()), Variant(GetValor())});
  });
}

// As with the items, the values are read before the deletion starts and the callback uses those
// copies rather than the live row.
void TdmdVtServicosPedidoDeVenda::Delete() {
  Intencao = u"E";
  const String pedido = GetPEV_Codigo();
  const std::vector<Variant> valores = {Variant(GetSER_Codigo()), Variant(GetSequencial()),
                                        Variant(GetMDS_Codigo()), Variant(GetValor())};
  VerificaSelecionado(qrySPV);
  Linhas().ExcluiComAuditoria([&] {
    GravaAuditoriaLight(u"SPV", u"E", pedido, ObservacaoAuditoria(u"E"),
                        {u"SER_CODIGO", u"SEQUENCIAL", u"MDS_Codigo", u"VALOR"}, valores);
  });
}

String TdmdVtServicosPedidoDeVenda::GetPEV_Codigo() { return LeTexto(u"PEV_CODIGO"); }
std::int32_t TdmdVtServicosPedidoDeVenda::GetSequencial() { return LeInteiro(u"SEQUENCIAL"); }
void TdmdVtServicosPedidoDeVenda::SetSequencial(std::int32_t Value) { GravaInteiro(u"SEQUENCIAL", Value); }
String TdmdVtServicosPedidoDeVenda::GetSER_Codigo() { return LeTexto(u"SER_CODIGO"); }
void TdmdVtServicosPedidoDeVenda::SetSER_Codigo(const String& Value) { GravaCodigo(u"SER_CODIGO", Value); }
String TdmdVtServicosPedidoDeVenda::GetMDS_Codigo() { return LeTexto(u"MDS_CODIGO"); }
void TdmdVtServicosPedidoDeVenda::SetMDS_Codigo(const String& Value) { GravaCodigoOuNulo(u"MDS_CODIGO", Value); }
double TdmdVtServicosPedidoDeVenda::GetValor() { return LeReal(u"VALOR"); }
void TdmdVtServicosPedidoDeVenda::SetValor(double Value) { GravaReal(u"VALOR", Value); }
String TdmdVtServicosPedidoDeVenda::GetObservacao() { return LeTexto(u"OBSERVACAO"); }
void TdmdVtServicosPedidoDeVenda::SetObservacao(const String& Value) { GravaTexto(u"OBSERVACAO", Value); }
double TdmdVtServicosPedidoDeVenda::GetQTDSERVICOS() { return LeReal(u"QTDSERVICOS"); }
void TdmdVtServicosPedidoDeVenda::SetQTDSERVICOS(double Value) { GravaReal(u"QTDSERVICOS", Value); }
double TdmdVtServicosPedidoDeVenda::GetDESCONTO() { return LeReal(u"DESCONTO"); }
void TdmdVtServicosPedidoDeVenda::SetDESCONTO(double Value) { GravaReal(u"DESCONTO", Value); }
