/*
 * Keeps a receivable's product items as cached rows of ICR and writes an audit entry for each row
 * saved or removed. Appending, opening and finding are left to the shared child base, which
 * supplies the link to the receivable; this class adds the column list, the audit text and typed
 * access to columns. The host appends or finds a row, sets its columns and calls Post, which
 * reaches the cache only. The receivable's own save later stores the cached rows and calls
 * ConfirmaCache.
 */
#include "receivables/VtItensaReceber.h"

#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"

TdmdVtItensaReceber::TdmdVtItensaReceber(TComponent* AOwner) : TFilhoDe(AOwner) {
  // The second argument is the row key: company, receivable and item number. The accessors below
  // reach columns by these names, so a renamed entry must be changed there too.
  qryICR = DeclaraQueryPrincipal(u"ICR", u"EMP_CODIGO;CRE_CODIGO;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CRE_CODIGO", TNqFieldType::ftString, 11},
                                  {u"PRO_CODIGO", TNqFieldType::ftString, 20},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"QUANTIDADE", TNqFieldType::ftFloat},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"CFOP_CODIGO", TNqFieldType::ftString, 20},
                                  {u"STA_CODIGO", TNqFieldType::ftString, 20},
                                  {u"STB_CODIGO", TNqFieldType::ftString, 20},
                                  {u"STBSN_CODIGO", TNqFieldType::ftString, 20},
                                  {u"ALIQUOTAICMS", TNqFieldType::ftFloat},
                                  {u"ALIQUOTAIPI", TNqFieldType::ftFloat},
                                  {u"UNIDADE", TNqFieldType::ftString, 6},
                                  {u"COMPDESCRICAO", TNqFieldType::ftBlob},
                                  {u"ALIQICMSSUBST", TNqFieldType::ftFloat},
                                  {u"BASEICMSSUBST", TNqFieldType::ftFloat},
                                  {u"VALORICMSSUBST", TNqFieldType::ftFloat},
                                  {u"FRETE", TNqFieldType::ftFloat},
                                  {u"COMPRIMENTO", TNqFieldType::ftFloat},
                                  {u"ALTURA", TNqFieldType::ftFloat},
                                  {u"LARGURA", TNqFieldType::ftFloat}});
}


// Observacao is the free line that tells a save from a removal; the key block and product code are
// read from the row current at the time of the call.
String TdmdVtItensaReceber::TextoAuditoria(const String& Observacao) const {
  return ChaveDaLinha()
      .Linha(u"[DADOS]")
      .Campo(u"PRO_CODIGO", LeTexto(u"PRO_CODIGO"))
      .Linha(Observacao)
      .Texto();
}

// ---- editing

void TdmdVtItensaReceber::Append() { AcrescentaLinha(true); }

void TdmdVtItensaReceber::Post() {
  SalvaProtegido(qryICR, TRecuperacaoSalvar::rsNada, [this] {
    // Only a new row is numbered; an edited one keeps its key. The number must be set before
    // PostaComAuditoria, because the audit text reads SEQUENCIAL from the row.
    if (qryICR->State() == TDataSetState::dsInsert) GravaInteiro(u"SEQUENCIAL", ProximoSequencialDaLinha);
    Linhas().PostaComAuditoria([this] {
      GravaAuditoria(u"ICR", Intencao, LeTexto(u"CRE_CODIGO"),
                     TextoAuditoria(u"Inclusão/Edição de Itens a Receber a partir da DARuz.dll"), 6);
    });
  });
}

void TdmdVtItensaReceber::Delete() {
  // Text and receivable code are copied while the row to be removed is still current. The lambda
  // uses only these copies, so the audit entry does not depend on which row is current when it
  // runs.
  Intencao = u"E";
  const String texto = TextoAuditoria(u"Exclusão de Itens a Receber a partir da DARuz.dll");
  const String receber = LeTexto(u"CRE_CODIGO");
  VerificaSelecionado(qryICR);
  Linhas().ExcluiComAuditoria([&] { GravaAuditoria(u"ICR", u"E", receber, texto, 6); });
}

void TdmdVtItensaReceber::ApplyUpdatesICR() { ConfirmaCache(); }

// The qualified name is needed: this class's own ConfirmaCache hides others of that name, so a
// plain call with qryICR would not compile.
void TdmdVtItensaReceber::ConfirmaCache() { TGravacaoDoRegistro::ConfirmaCache(qryICR); }

// ---- navigation and finding

bool TdmdVtItensaReceber::Find(const String& Codigo, std::int32_t Sequencial) { return AchaLinha(Codigo, Sequencial); }

bool TdmdVtItensaReceber::Open() { return AbreDoReceber(); }

// ---- columns

String TdmdVtItensaReceber::GetCodigo() { return LeTexto(u"CRE_CODIGO"); }
std::int32_t TdmdVtItensaReceber::GetSequencial() { return LeInteiro(u"SEQUENCIAL"); }
// Lasts only on an edited row, since Post replaces the number of a new one.
void TdmdVtItensaReceber::SetSequencial(std::int32_t Value) { GravaInteiro(u"SEQUENCIAL", Value); }
String TdmdVtItensaReceber::GetItem() { return LeTexto(u"PRO_CODIGO"); }
void TdmdVtItensaReceber::SetItem(const String& Value) { GravaCodigo(u"PRO_CODIGO", Value); }
double TdmdVtItensaReceber::GetQuantidade() { return LeReal(u"QUANTIDADE"); }
void TdmdVtItensaReceber::SetQuantidade(double Value) { GravaReal(u"QUANTIDADE", Value); }
double TdmdVtItensaReceber::GetValor() { return LeReal(u"VALOR"); }
void TdmdVtItensaReceber::SetValor(double Value) { GravaReal(u"VALOR", Value); }
String TdmdVtItensaReceber::GetCFOP_Codigo() { return LeTexto(u"CFOP_CODIGO"); }
void TdmdVtItensaReceber::SetCFOP_Codigo(const String& Value) { GravaCodigoOuNulo(u"CFOP_CODIGO", Value); }
String TdmdVtItensaReceber::GetSTA_Codigo() { return LeTexto(u"STA_CODIGO"); }
void TdmdVtItensaReceber::SetSTA_Codigo(const String& Value) { GravaCodigoOuNulo(u"STA_CODIGO", Value); }
String TdmdVtItensaReceber::GetSTB_Codigo() { return LeTexto(u"STB_CODIGO"); }
void TdmdVtItensaReceber::SetSTB_Codigo(const String& Value) { GravaCodigoOuNulo(u"STB_CODIGO", Value); }
