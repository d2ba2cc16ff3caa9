/*
 * Keeps the current posting in qryLAN and its apportionment rows in the module it owns, and saves
 * both together. Opening, finding or deleting a posting rereads the rows, so the two datasets
 * speak of the same code. Post first secures the code and number, sums the rows into a signed
 * balance and runs its checks. It then derives the columns the rows decide, writes posting, rows
 * and audit as one unit, and exports after that. The row numbering is shared through MaxSeqRateio,
 * which this class resets on append and after a successful save.
 */
#include "receivables/VtLancamentosDLL.h"

#include <cmath>
#include <memory>

#include "facade/VtAccountingExport.h"
#include "facade/VtFinanceiro.h"
#include "facade/VtModulos.h"
#include "facade/VtNovoModulo.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "receivables/VtLancamentos.h"
#include "receivables/VtRateioLancamentos.h"

TdmdVtLancamentos::TdmdVtLancamentos(TComponent* AOwner) : TRegistroDe(AOwner) {
  qryLAN = DeclaraQueryPrincipal(u"LAN", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 11},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 20},
                                  {u"CON_CODIGO", TNqFieldType::ftString, 20},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"CRS_CODIGO", TNqFieldType::ftString, 20},
                                  {u"NATUREZA", TNqFieldType::ftString, 1},
                                  {u"CRD_CODIGO", TNqFieldType::ftString, 20},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"ORIGEM", TNqFieldType::ftString, 1},
                                  {u"HISTORICO", TNqFieldType::ftBlob},
                                  {u"EXPORTAXW", TNqFieldType::ftInteger}});
  // The child is created here, so AbreFilhos, AposAcrescentar and Post use the pointer without a
  // null check.
  fRateioLancamentos = NovoModulo<TdmdVtRateioLancamentos>(this);
  fRateioLancamentos->SetName(u"fRateioLancamentos");
}

// ---- finding

void TdmdVtLancamentos::Open() {
  // EMP_Codigo belongs to the key, so no stored row matches: the dataset opens empty, with its
  // columns ready for an append.
  AbreComCondicao(qryLAN, u"EMP_Codigo is null");
  AbreFilhos();
}

bool TdmdVtLancamentos::Find(const String& Codigo) {
  const bool achou = AbreComCondicao(qryLAN, CondicaoEmpresa(EmpresaFinanceiro()) + u" and CODIGO=" + StrToSQL(Codigo));
  // Runs on a miss too, so the rows of the posting shown before do not stay loaded beside an empty
  // one.
  AbreFilhos();
  return achou;
}

// Rows of a posting shown before would otherwise count in the current one's balance.
void TdmdVtLancamentos::AbreFilhos() { fRateioLancamentos->LeLinhasDoRegistroAtual(); }

// ---- editing

void TdmdVtLancamentos::AposAcrescentar() { fRateioLancamentos->MaxSeqRateio = 0; }

// The null test makes repeated calls harmless: whichever comes first, a row asking through
// CodigoParaFilho or Post itself, draws the code and number, and later calls return at once. Both
// depend on the establishment and date held at that moment, so the host has to set them before the
// first call; changing them afterwards does not renumber the posting.
void TdmdVtLancamentos::SequencialNeeded() {
  if (!Campo(u"CODIGO")->IsNull()) return;
  const String empresa = EmpresaFinanceiro();
  const bool anoMes = ConfiguracaoEmpresaLigada(u"UTILIZARMESANO");
  const TDateTime data = GetData();
  SorteiaCodigo(Campo(u"CODIGO"), u"LAN", empresa, [=, this] {
    // This ProximoCodigoLAN overload works on the connection of the query it gets, here the
    // module's, and replaces its SQL, which is why an empty text is enough.
    const std::unique_ptr<TNqQuery> sorteio = QueryNaConexao(String());
    String codigo;
    ProximoCodigoLAN(sorteio.get(), empresa, anoMes, codigo, data);
    return codigo;
  });
  const std::unique_ptr<TNqQuery> temporaria = QueryNaConexao(String());
  temporaria->SQL()->SetText(u"select max(sequencial) from LAN where EMP_Codigo = " + StrToSQL(EmpresaFinanceiro()) +
                             u"  and EST_Codigo = " + StrToSQL(GetEstabelecimento()) + u"  and Data = :Dt");
  temporaria->ParamByName(u"Dt")->SetAsDateTime(GetData());
  temporaria->Open();
  // On a day without postings the maximum is null and reads as 0, giving number 1; with 7 as the
  // greatest, the posting gets 8.
  GravaInteiro(u"SEQUENCIAL", temporaria->Fields()->GetField(0)->AsInteger() + 1);
}

// Reads the columns of the current row, so it has to be called while the posting is still there;
// Delete builds the text beforehand for that reason.
String TdmdVtLancamentos::TextoAuditoria(const String& Observacao) {
  return TTextoAuditoria()
      .Campo(u"EMPRESA", EmpresaDaSessao())
      .Campo(u"CODIGO", GetCodigo())
      .Campo(u"ESTABELECIMENTO", GetEstabelecimento())
      .Campo(u"CONTAFINANCEIRA", GetConta())
      .Campo(u"DATA", DateTimeToStr(GetData()))
      .Campo(u"VALOR", FloatToStr(GetValor()))
      .Linha(u"---")
      .Linha(Observacao)
      .Texto();
}

void TdmdVtLancamentos::VerificaCadastros(bool Rateado) {
  TCodigosCadastrados codigos(fConsultasCadastros);
  codigos.ExigeDaLinha(qryLAN, {{u"EST_CODIGO", Cadastros::Estabelecimento},
                                {u"CON_CODIGO", Cadastros::ContaFinanceira}});
  // A posting split by its rows is stored without a result centre or class of its own.
  if (!Rateado)
    codigos.ExigeDaLinha(qryLAN, {{u"CRS_CODIGO", Cadastros::CentroResultados}, {u"CRD_CODIGO", Cadastros::Receita}});
  // The posting's code restricts the check to its own rows, as Post's balance loop does, since the
  // dataset may hold rows of another posting.
  codigos.ExigeDasLinhas(fRateioLancamentos->qryRDL, u"LAN_CODIGO", GetCodigo(),
                         {{u"EST_CODIGO", Cadastros::Estabelecimento},
                          {u"CRS_CODIGO", Cadastros::CentroResultados},
                          {u"CRD_CODIGO", Cadastros::Receita}});
  codigos.Verifica(qryLAN, LeTexto(u"EMP_CODIGO"));
}

void TdmdVtLancamentos::Post() {
  RenovaCodigoTomado();
  // Has to come before the loop below, which picks the rows by comparing LAN_CODIGO with the
  // posting's code.
  SequencialNeeded();
  TdmdVtRateioLancamentos& rateio = *fRateioLancamentos;
  TNqQuery* linhas = rateio.qryRDL;
  // Signed sum of the rows: two "E" rows of 100 and 50 and one row of another nature of 30 give
  // 120. With the dataset closed it stays 0 and the posting counts as one without rows.
  double saldo = 0;
  if (linhas->Active())
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
      // Rows the child's own Find brought from another posting do not count.
      if (linhas->FieldByName(u"LAN_CODIGO")->AsString() != GetCodigo()) continue;
      const double valor = linhas->FieldByName(u"VALOR")->AsFloat();
      saldo += linhas->FieldByName(u"NATUREZA")->AsString() == u"E" ? valor : -valor;
    }
  // Remembered here but filled in only inside the unit, so a refusal by the checks in between
  // leaves the origin empty.
  const bool semOrigem = GetOrigem().empty();
  if (!semOrigem && GetOrigem() != u"M" && GetOrigem() != u"E")
    throw Exception(u"A origem do lançamento deve ser \"Manual (M)\" ou \"Brumel - Cargas (E)\".");
  // The value carries no sign: rows of "E" 100 and another nature 130 give a balance of -30 and a
  // total of 30.
  const double total = std::fabs(saldo);
  // A value of 0 is let through when there is a balance, because the save fills it from the rows.
  // Otherwise the two are compared at cents: against a total of 120, a value of 120.004 passes and
  // 120.01 is refused.
  if (CompareRounded(2, GetValor(), total) != 0 && saldo != 0 && GetValor() != 0)
    throw Exception(u"Soma dos rateios das receitas/despesas difere do valor do lançamento.\rTotal do rateio: " +
                    FloatToStr(total) + u"\rValor do lançamento: " + FloatToStr(GetValor()));
  if (GetValor() == 0 && saldo == 0) throw Exception(u"Valor do rateio das despesas/receitas está zerado.");
  // Uses the same test that later clears the result centre and class, so those two are checked
  // exactly when they will be stored.
  VerificaCadastros(saldo != 0);

  // Key and establishment are read before the save, so the export does not depend on the dataset's
  // state after it.
  const std::vector<Variant> chave{Variant(LeTexto(u"EMP_CODIGO")), Variant(GetCodigo())};
  const String estabelecimento = GetEstabelecimento();
  // What the save derives goes with it: a refused save leaves the columns as the host set them.
  static constexpr StringView kDerivadas[] = {u"ORIGEM", u"CRS_CODIGO", u"CRD_CODIGO", u"VALOR"};
  // Holds the old values in the order of kDerivadas, since the restore pairs them by index.
  // Variants keep a null as null, which text or numbers would lose.
  std::vector<Variant> antes;
  for (StringView coluna : kDerivadas) antes.push_back(Campo(coluna)->Value());
  try {
    SalvaComoUmaUnidade(qryLAN, [&] {
      MoveAuditoriasDoCodigo();
      if (semOrigem) SetOrigem(u"M");
      if (saldo != 0) {
        Campo(u"CRS_CODIGO")->Clear();
        Campo(u"CRD_CODIGO")->Clear();
        GravaTotal(u"VALOR", total, u"Valor", u"Post", u"the apportionments");
      }
      qryLAN->Post();
      // The posting goes before its rows, because a new RDL row refers to a LAN row that has to
      // exist first.
      AplicaEConfirma({qryLAN, linhas});
      GravaAuditoria(u"LAN", Intencao, GetCodigo(),
                     TextoAuditoria(u"Inclusão/Edição de Lançamento a partir da DARuz.dll"), 6);
    });
  } catch (...) {
    // Nothing of the unit is stored and the posting is back to editing: as the host left it, to be
    // corrected and saved again or cancelled.
    if (qryLAN->State() == TDataSetState::dsInsert || qryLAN->State() == TDataSetState::dsEdit)
      for (std::size_t i = 0; i < antes.size(); ++i) Campo(kDerivadas[i])->SetValue(antes[i]);
    // Rethrowing skips the two steps below: after a failure the row numbering is kept and nothing
    // is exported.
    throw;
  }
  // The rows are stored: the greatest stored number numbers the next one.
  rateio.MaxSeqRateio = 0;
  ExportaAposSalvar(chave, estabelecimento, tolLAN);
}

void TdmdVtLancamentos::Delete() {
  Intencao = u"E";
  VerificaSelecionado(qryLAN);
  const String codigo = GetCodigo();
  const String texto = TextoAuditoria(u"Exclusão de Lançamento a partir da DARuz.dll");
  RemovePostingsFromAccounting(*Conexao(), {Variant(LeTexto(u"EMP_CODIGO")), Variant(codigo)}, GetEstabelecimento(),
                               tolLAN);
  // The audit uses the code and text copied above, because the row they describe is already being
  // deleted when the lambda runs.
  ExcluiComoUmaUnidade(qryLAN, {}, [&] { GravaAuditoria(u"LAN", u"E", codigo, texto, 6); });
  AbreFilhos();
}

// ---- columns

String TdmdVtLancamentos::GetCodigo() { return LeTexto(u"CODIGO"); }
String TdmdVtLancamentos::GetEstabelecimento() { return LeTexto(u"EST_CODIGO"); }
// The code columns are written through GravaCodigoOuNulo, unlike the plain text ones, because a
// blank code would name no registry row.
void TdmdVtLancamentos::SetEstabelecimento(const String& Value) { GravaCodigoOuNulo(u"EST_CODIGO", Value); }
String TdmdVtLancamentos::GetConta() { return LeTexto(u"CON_CODIGO"); }
void TdmdVtLancamentos::SetConta(const String& Value) { GravaCodigoOuNulo(u"CON_CODIGO", Value); }
TDateTime TdmdVtLancamentos::GetData() { return LeData(u"DATA"); }
// The time is dropped because SequencialNeeded compares Data for equality: a posting stored at
// 10:30 would be left out of its day's maximum.
void TdmdVtLancamentos::SetData(TDateTime Value) { GravaData(u"DATA", DateOnly(Value)); }
// Has no setter: the number comes from SequencialNeeded alone.
std::int32_t TdmdVtLancamentos::GetSequencial() { return LeInteiro(u"SEQUENCIAL"); }
String TdmdVtLancamentos::GetCentroResultados() { return LeTexto(u"CRS_CODIGO"); }
void TdmdVtLancamentos::SetCentroResultados(const String& Value) { GravaCodigoOuNulo(u"CRS_CODIGO", Value); }
String TdmdVtLancamentos::GetReceitaDespesa() { return LeTexto(u"CRD_CODIGO"); }
void TdmdVtLancamentos::SetReceitaDespesa(const String& Value) { GravaCodigoOuNulo(u"CRD_CODIGO", Value); }
double TdmdVtLancamentos::GetValor() { return LeReal(u"VALOR"); }
void TdmdVtLancamentos::SetValor(double Value) { GravaReal(u"VALOR", Value); }
String TdmdVtLancamentos::GetNatureza() { return LeTexto(u"NATUREZA"); }
void TdmdVtLancamentos::SetNatureza(const String& Value) { GravaTexto(u"NATUREZA", Value); }
std::int32_t TdmdVtLancamentos::GetExportaXW() { return LeInteiro(u"EXPORTAXW"); }
void TdmdVtLancamentos::SetExportaXW(std::int32_t Value) { GravaInteiro(u"EXPORTAXW", Value); }
String TdmdVtLancamentos::GetHistorico() { return LeTexto(u"HISTORICO"); }
void TdmdVtLancamentos::SetHistorico(const String& Value) { GravaTexto(u"HISTORICO", Value); }
// Hands out the same child whose rows Post sums and saves, so edits made through this interface
// enter the balance directly.
IPtr<IRateioLancamentos> TdmdVtLancamentos::GetRateioLancamentos() {
  return IPtr<IRateioLancamentos>(fRateioLancamentos);
}
String TdmdVtLancamentos::GetOrigem() { return LeTexto(u"ORIGEM"); }
// Accepts any text; Post is where the origin is checked.
void TdmdVtLancamentos::SetOrigem(const String& Value) { GravaTexto(u"ORIGEM", Value); }
