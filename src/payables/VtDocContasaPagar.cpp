/*
 * Holds the documents attached to a payable in the cached query qryCPD and numbers them within it.
 * Appending secures the payable's code, Post then gives a missing number and puts the row into the
 * cache, and the master's save writes it. No method here looks at settlements or touches the
 * payable's totals.
 */
#include "payables/VtDocContasaPagar.h"

#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "payables/VtContasaPagar.h"

TdmdVtDocContasaPagar::TdmdVtDocContasaPagar(TComponent* AOwner) : TFilhoDe(AOwner) {
  TabelaDoMestre = u"CPG";
  // SEQUENCIAL repeats from one payable to the next, so it identifies a document only together
  // with the company and the payable.
  qryCPD = DeclaraQueryPrincipal(u"CPD", u"EMP_CODIGO;CPG_CODIGO;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CPG_CODIGO", TNqFieldType::ftString, 11},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"TDC_CODIGO", TNqFieldType::ftString, 3},
                                  {u"PATH", TNqFieldType::ftString, 255},
                                  {u"OBSERVACAO", TNqFieldType::ftBlob}});
}

TdmdVtContasaPagar& TdmdVtDocContasaPagar::ContasaPagar() const { return MestreDe<TdmdVtContasaPagar>(*this); }

// The payable's code has to be on the row before Post, because the numbering groups rows by
// CPG_CODIGO.
void TdmdVtDocContasaPagar::Append() { AcrescentaFilho(ContasaPagar(), u"CPG_CODIGO"); }

void TdmdVtDocContasaPagar::Post() {
  SalvaProtegido(qryCPD, TRecuperacaoSalvar::rsNada, [this] {
    // Numbering already posts the row once, so both steps share one undo: if the second Post
    // raises, the row returns to its state before the call, without the number.
    Linhas().PostaOuVolta([this] {
      // An edited document keeps its number. With 1, 2 and 3 stored and the deletion of 3 still
      // pending, a new one gets 4. The row comes back in edit state, hence the Post that follows.
      if (Campo(u"SEQUENCIAL")->IsNull()) NumeraLinhaContaPagar(qryCPD, u"CPG_CODIGO");
      qryCPD->Post();
    });
  });
}

// Documents carry no amount, so no totals or tax payables need rebuilding.
void TdmdVtDocContasaPagar::Delete() { Linhas().ExcluiLinha(nullptr); }

bool TdmdVtDocContasaPagar::Find(const String& Codigo, std::int32_t Seq) {
  return Linhas().Acha({{u"CPG_CODIGO", Codigo}, {u"SEQUENCIAL", Seq}});
}

bool TdmdVtDocContasaPagar::Open() { return Linhas().Abre({{u"CPG_CODIGO", ContasaPagar().GetCodigo()}}); }

bool TdmdVtDocContasaPagar::LeLinhasDoRegistroAtual() {
  return AbreComCondicao(qryCPD, CondicaoEmpresa(EmpresaGlobal()) + u" and CPG_Codigo=" +
                                     StrToSQL(ContasaPagar().GetCodigo()));
}

String TdmdVtDocContasaPagar::GetCodigo() { return LeTexto(u"CPG_CODIGO"); }
std::int32_t TdmdVtDocContasaPagar::GetSequencial() { return LeInteiro(u"SEQUENCIAL"); }
TDateTime TdmdVtDocContasaPagar::GetData() { return LeData(u"DATA"); }
void TdmdVtDocContasaPagar::SetData(TDateTime Value) { GravaData(u"DATA", Value); }
String TdmdVtDocContasaPagar::GetTipoDocumento() { return LeTexto(u"TDC_CODIGO"); }
// The code must exist in the company's registry by the time the payable is saved, as its Post
// refuses an unknown one (VerificaCadastros).
void TdmdVtDocContasaPagar::SetTipoDocumento(const String& Value) { GravaCodigoOuNulo(u"TDC_CODIGO", Value); }
String TdmdVtDocContasaPagar::GetPath() { return LeTexto(u"PATH"); }
void TdmdVtDocContasaPagar::SetPath(const String& Value) { GravaTexto(u"PATH", Value); }
String TdmdVtDocContasaPagar::GetObservacao() { return LeTexto(u"OBSERVACAO"); }
void TdmdVtDocContasaPagar::SetObservacao(const String& Value) { GravaTexto(u"OBSERVACAO", Value); }
