/*
 * Edits the apportionment rows of the master's current posting. Post here numbers and audits a row
 * but leaves it in the dataset's cache; the master's Post writes the cached rows along with the
 * posting and checks their balance against its value. New numbers therefore come from both the
 * stored maximum and MaxSeqRateio, which covers rows not written yet and which the master resets.
 */
#include "receivables/VtRateioLancamentos.h"

#include <memory>

#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqUtils.h"
#include "receivables/VtLancamentosDLL.h"

TdmdVtRateioLancamentos::TdmdVtRateioLancamentos(TComponent* AOwner) : TFilhoDe(AOwner) {
  TabelaDoMestre = u"LAN";
  // SEQUENCIAL completes the key, so a number has to be unique only within its posting.
  qryRDL = DeclaraQueryPrincipal(u"RDL", u"EMP_CODIGO;LAN_CODIGO;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"LAN_CODIGO", TNqFieldType::ftString, 11},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"CRS_CODIGO", TNqFieldType::ftString, 20},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 20},
                                  {u"NATUREZA", TNqFieldType::ftString, 1},
                                  {u"CRD_CODIGO", TNqFieldType::ftString, 20},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"CONTACONTABIL", TNqFieldType::ftString, 30},
                                  {u"HISTORICO", TNqFieldType::ftBlob}});
}

TdmdVtLancamentos& TdmdVtRateioLancamentos::Lancamento() const { return MestreDe<TdmdVtLancamentos>(*this); }

// ---- finding and navigation

bool TdmdVtRateioLancamentos::Find(const String& Codigo, std::int32_t Sequencial) {
  // The code is the caller's, so this can bring in a row of a posting other than the master's; the
  // master's Post skips such rows when it sums the balance.
  return Linhas().Acha({{u"LAN_CODIGO", Codigo}, {u"SEQUENCIAL", Sequencial}});
}

bool TdmdVtRateioLancamentos::Open() { return Linhas().Abre({{u"LAN_CODIGO", Lancamento().GetCodigo()}}); }

// The master calls this after its own Open, Find and Delete, to replace the rows of the posting
// shown before.
bool TdmdVtRateioLancamentos::LeLinhasDoRegistroAtual() {
  return AbreComCondicao(qryRDL,
                         CondicaoEmpresa(EmpresaGlobal()) + u" and LAN_Codigo=" + StrToSQL(Lancamento().GetCodigo()));
}

// ---- editing

void TdmdVtRateioLancamentos::Audita(const String& Operacao, const String& Observacao) {
  // Takes key and data from the current row, so the row must already be numbered and still be
  // present. The entry is filed under the posting's code, with the row number only in the text.
  GravaAuditoria(u"RDL", Operacao, LeTexto(u"LAN_CODIGO"),
                 TTextoAuditoria()
                     .Linha(u"[CHAVE]")
                     .Campo(u"EMP_CODIGO", LeTexto(u"EMP_CODIGO"))
                     .Campo(u"LAN_CODIGO", LeTexto(u"LAN_CODIGO"))
                     .Campo(u"SEQUENCIAL", LeTexto(u"SEQUENCIAL"))
                     .Linha(u"[DADOS]")
                     .Campo(u"EST_CODIGO", LeTexto(u"EST_CODIGO"))
                     .Campo(u"CRS_CODIGO", LeTexto(u"CRS_CODIGO"))
                     .Campo(u"CRD_CODIGO", LeTexto(u"CRD_CODIGO"))
                     .Linha(Observacao)
                     .Texto(),
                 6);
}

// The row needs the posting's code even when the posting is not saved yet; the master's
// CodigoParaFilho exists to draw one in that case.
void TdmdVtRateioLancamentos::Append() { AcrescentaFilho(Lancamento(), u"LAN_CODIGO"); }

void TdmdVtRateioLancamentos::Post() {
  SalvaProtegido(qryRDL, TRecuperacaoSalvar::rsNada, [this] {
    // Only a new row gets a number; an edited one keeps its own, which is part of its key.
    if (Campo(u"SEQUENCIAL")->IsNull()) {
      TdmdVtLancamentos& lancamento = Lancamento();
      const std::unique_ptr<TNqQuery> temporaria =
          QueryNaConexao(u"select Max(Sequencial) from RDL where EMP_Codigo = " + StrToSQL(EmpresaGlobal()) +
                         u" and LAN_Codigo = " + StrToSQL(lancamento.GetCodigo()));
      temporaria->Open();
      // Rows numbered in the cache since the master's last save are not stored yet.
      const std::int32_t maior = IntMax(temporaria->Fields()->GetField(0)->AsInteger(), MaxSeqRateio);
      // With 3 stored and 5 given out in the cache, the row gets 6. A posting without rows has a
      // null maximum, read as 0, so its first row gets 1.
      GravaInteiro(u"SEQUENCIAL", maior + 1);
      // Without this, a second row added before the master's save would read the same stored
      // maximum and repeat the number.
      MaxSeqRateio = maior + 1;
    }
    // Numbering has to be finished by now, because the audit text includes SEQUENCIAL.
    Linhas().PostaComAuditoria(
        [this] { Audita(Intencao, u"Inclusão/Edição de Rateio de Lançamento a partir da DARuz.dll"); });
  });
}

void TdmdVtRateioLancamentos::Delete() {
  Intencao = u"E";
  VerificaSelecionado(qryRDL);
  // The audit describes the row before it goes.
  Audita(u"E", u"Exclusão de Rateio de Lançamento a partir da DARuz.dll");
  // Takes the row out of the dataset; the deletion reaches the table when the master's save
  // applies the cached changes.
  qryRDL->Delete();
}

// ---- columns

String TdmdVtRateioLancamentos::GetCodigo() { return LeTexto(u"LAN_CODIGO"); }
std::int32_t TdmdVtRateioLancamentos::GetSequencial() { return LeInteiro(u"SEQUENCIAL"); }
String TdmdVtRateioLancamentos::GetEstabelecimento() { return LeTexto(u"EST_CODIGO"); }
void TdmdVtRateioLancamentos::SetEstabelecimento(const String& Value) { GravaCodigoOuNulo(u"EST_CODIGO", Value); }
String TdmdVtRateioLancamentos::GetCentroResultados() { return LeTexto(u"CRS_CODIGO"); }
void TdmdVtRateioLancamentos::SetCentroResultados(const String& Value) { GravaCodigoOuNulo(u"CRS_CODIGO", Value); }
String TdmdVtRateioLancamentos::GetReceitaDespesa() { return LeTexto(u"CRD_CODIGO"); }
void TdmdVtRateioLancamentos::SetReceitaDespesa(const String& Value) { GravaCodigoOuNulo(u"CRD_CODIGO", Value); }
String TdmdVtRateioLancamentos::GetNatureza() { return LeTexto(u"NATUREZA"); }
// "E" makes the row add to the posting's balance; anything else, an empty nature included, makes
// it subtract.
void TdmdVtRateioLancamentos::SetNatureza(const String& Value) { GravaTexto(u"NATUREZA", Value); }
double TdmdVtRateioLancamentos::GetValor() { return LeReal(u"VALOR"); }
// The amount is not compared with the posting here; the sum is checked once, when the master
// saves.
void TdmdVtRateioLancamentos::SetValor(double Value) { GravaReal(u"VALOR", Value); }
String TdmdVtRateioLancamentos::GetHistorico() { return LeTexto(u"HISTORICO"); }
void TdmdVtRateioLancamentos::SetHistorico(const String& Value) { GravaTexto(u"HISTORICO", Value); }
