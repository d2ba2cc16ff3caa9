/*
 * Keeps the service lines of a receivable (table SCR) and, in a child module, the commissions that
 * belong to each line. Commissions refer to their line by company, receivable and number, so the
 * number a new line will get must be known before it is posted, and removing or abandoning a line
 * must discard its commissions too. Post fixes the number and the net value in the cache; the
 * receivable's save stores the lines and their commissions.
 */
#include "receivables/VtServicosaReceber.h"

#include "facade/VtModulos.h"
#include "facade/VtNovoModulo.h"
#include "framework/data/NqQuery.h"
#include "receivables/VtComissionadosServicosaReceber.h"

TdmdVtServicosaReceber::TdmdVtServicosaReceber(TComponent* AOwner) : TFilhoDe(AOwner) {
  qrySCR = DeclaraQueryPrincipal(u"SCR", u"EMP_CODIGO;CRE_CODIGO;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CRE_CODIGO", TNqFieldType::ftString, 11},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"SER_CODIGO", TNqFieldType::ftString, 20},
                                  {u"MDS_CODIGO", TNqFieldType::ftString, 20},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"VALORBRUTO", TNqFieldType::ftFloat},
                                  {u"DESCONTOINCONDICIONAL", TNqFieldType::ftFloat},
                                  {u"DEDUCAOISS", TNqFieldType::ftFloat}});
  // Created with this module as its owner, which frees it as components do; nothing here deletes
  // it.
  fComissionadosServicosaReceber = NovoModulo<TdmdVtComissionadosServicosaReceber>(this);
  fComissionadosServicosaReceber->SetName(u"fComissionadosServicosaReceber");
}


// Reads the current row, so Delete has to call it before the row goes.
String TdmdVtServicosaReceber::TextoAuditoria(const String& Observacao) const {
  return ChaveDaLinha()
      .Linha(u"[DADOS]")
      .Campo(u"SER_CODIGO", LeTexto(u"SER_CODIGO"))
      .Linha(Observacao)
      .Texto();
}

// ---- editing

void TdmdVtServicosaReceber::Append() {
  AcrescentaLinha(true);
  // Starts at 0 so that a line without a discount has a number to subtract in Post.
  GravaReal(u"DESCONTOINCONDICIONAL", 0);
}

void TdmdVtServicosaReceber::Post() {
  SalvaProtegido(qrySCR, TRecuperacaoSalvar::rsNada, [this] {
    // Only an inserted row is numbered, and any number given through SetSequencial meanwhile is
    // overwritten; an edited row keeps its own.
    if (qrySCR->State() == TDataSetState::dsInsert) GravaInteiro(u"SEQUENCIAL", ProximoSequencialDaLinha);
    // The net value is worked out again at each Post: a gross value of 100.00 with a discount of
    // 15.00 gives 85.00. DEDUCAOISS takes no part in it.
    GravaTotal(u"VALOR", LeReal(u"VALORBRUTO") - LeReal(u"DESCONTOINCONDICIONAL"), u"Valor", u"Post",
               u"the gross value less the discount");
    Linhas().PostaComAuditoria([this] {
      GravaAuditoria(u"SCR", Intencao, LeTexto(u"CRE_CODIGO"),
                     TextoAuditoria(u"Inclusão/Edição de Serviços a Receber a partir da DARuz.dll"));
    });
  });
}

void TdmdVtServicosaReceber::Delete() {
  Intencao = String(u"E");  // moved in: GCC 12 takes the inlined copy for an overlapping one
  const String receber = LeTexto(u"CRE_CODIGO");
  VerificaSelecionado(qrySCR);
  // The key is copied while the row still exists, because the commissions are looked up by it
  // after the deletion.
  const String empresa = LeTexto(u"EMP_CODIGO");
  const std::int32_t sequencial = SequencialDoServicoAtual();
  const String texto = TextoAuditoria(u"Exclusão de Serviços a Receber a partir da DARuz.dll");
  Linhas().ExcluiComAuditoria([&] { GravaAuditoria(u"SCR", u"E", receber, texto); });
  // Written, they would go under a row that the same save deletes.
  fComissionadosServicosaReceber->DescartaDoServico(empresa, receber, sequencial);
}

void TdmdVtServicosaReceber::Cancel() {
  // State and key are read before the edit is cancelled, since the new row is gone afterwards.
  // Cancelling the edit of an existing line leaves its commissions alone.
  const bool novo = qrySCR->State() == TDataSetState::dsInsert;
  const String empresa = novo ? LeTexto(u"EMP_CODIGO") : String();
  const String receber = novo ? LeTexto(u"CRE_CODIGO") : String();
  const std::int32_t sequencial = novo ? SequencialDoServicoAtual() : 0;
  CancelaEdicao();
  // The number they name goes to the next row appended.
  if (novo) fComissionadosServicosaReceber->DescartaDoServico(empresa, receber, sequencial);
}

void TdmdVtServicosaReceber::ApplyUpdatesSCR() { ConfirmaCache(); }

void TdmdVtServicosaReceber::ConfirmaCache() {
  TGravacaoDoRegistro::ConfirmaCache(qrySCR);
  // The commissions are stored by the receivable's save, as this step of it (with nothing
  // pending, as the entry requires, it writes and merges nothing).
  TGravacaoDoRegistro::AplicaEConfirma({fComissionadosServicosaReceber->qryCSR});
}

// During an insert SEQUENCIAL is filled only by Post, so the number reserved for the row is
// answered instead. If that is 4, commissions entered before the Post carry 4, and the Post then
// writes 4.
std::int32_t TdmdVtServicosaReceber::SequencialDoServicoAtual() {
  return qrySCR->State() == TDataSetState::dsInsert ? ProximoSequencialDaLinha : LeInteiro(u"SEQUENCIAL");
}

// ---- navigation and finding

bool TdmdVtServicosaReceber::Find(const String& Codigo, std::int32_t Sequencial) {
  // Moves to the line without reading its commissions again; AchaParaFilho does both.
  return AchaLinha(Codigo, Sequencial);
}

bool TdmdVtServicosaReceber::Open() { return AbreDoReceber(); }

// The commissions are read again even when no line was found, so none remain from the previous
// record. The result speaks of the lines only.
bool TdmdVtServicosaReceber::LeLinhasDoRegistroAtual() {
  const bool achou = TdmdVtFilhoContasaReceber::LeLinhasDoRegistroAtual();
  fComissionadosServicosaReceber->LeLinhasDoRegistroAtual();
  return achou;
}

// Chave holds the receivable's code, then the line's number; a shorter key makes at() throw. When
// the line is not found the commissions stay as they were.
bool TdmdVtServicosaReceber::AchaParaFilho(const std::vector<Variant>& Chave) {
  if (!TdmdVtServicosaReceber::Find(Chave.at(0).ToString(), Chave.at(1).ToInt32())) return false;
  fComissionadosServicosaReceber->LeLinhasDoRegistroAtual();
  return true;
}

// ---- columns

String TdmdVtServicosaReceber::GetCodigo() { return LeTexto(u"CRE_CODIGO"); }
std::int32_t TdmdVtServicosaReceber::GetSequencial() { return LeInteiro(u"SEQUENCIAL"); }
void TdmdVtServicosaReceber::SetSequencial(std::int32_t Value) { GravaInteiro(u"SEQUENCIAL", Value); }
String TdmdVtServicosaReceber::GetServico() { return LeTexto(u"SER_CODIGO"); }
void TdmdVtServicosaReceber::SetServico(const String& Value) { GravaCodigo(u"SER_CODIGO", Value); }
String TdmdVtServicosaReceber::GetModalidade() { return LeTexto(u"MDS_CODIGO"); }
void TdmdVtServicosaReceber::SetModalidade(const String& Value) { GravaTexto(u"MDS_CODIGO", Value); }
// Answers the gross value; the net one comes from GetValorLiquido.
double TdmdVtServicosaReceber::GetValor() { return LeReal(u"VALORBRUTO"); }

// Both columns take the gross value for now, and the discount is subtracted only at Post. With a
// discount of 15, SetValor(100) makes GetValorLiquido answer 100 until the Post turns it into 85.
void TdmdVtServicosaReceber::SetValor(double Value) {
  GravaReal(u"VALORBRUTO", Value);
  GravaReal(u"VALOR", Value);
}

IPtr<IComissionadosServicosaReceber> TdmdVtServicosaReceber::GetComissionadosServicosaReceber() {
  return IPtr<IComissionadosServicosaReceber>(fComissionadosServicosaReceber);
}

double TdmdVtServicosaReceber::GetDescontoIncondicional() { return LeReal(u"DESCONTOINCONDICIONAL"); }
// Leaves VALOR untouched, so the net value follows a new discount only at the next Post.
void TdmdVtServicosaReceber::SetDescontoIncondicional(double Value) { GravaReal(u"DESCONTOINCONDICIONAL", Value); }
double TdmdVtServicosaReceber::GetValorLiquido() { return LeReal(u"VALOR"); }
