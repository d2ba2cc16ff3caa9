/*
 * Holds one payable (CPG) with its instalments (VCP), expense lines (DCP) and documents (CPD) in
 * cached queries, and stores or deletes them as one unit. Open and the finders load the payable
 * and then its children, the setters change the held row, and Post checks the rows, derives the
 * totals VALOR and VALORBRUTO and applies all four queries together. When online taxes are
 * switched on, Post and Delete also rerun the tax calculation inside that unit, from tax data read
 * before the rows changed. Exports to accounting wait until the unit has succeeded.
 */
#include "payables/VtContasaPagar.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "facade/VtAccountingExport.h"
#include "facade/VtConsultas.h"
#include "facade/VtFinanceiro.h"
#include "facade/VtModulos.h"
#include "facade/VtNovoModulo.h"
#include "facade/VtSequencial.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "payables/VtDespesasaPagar.h"
#include "payables/VtDocContasaPagar.h"
#include "payables/VtTributosCPG.h"
#include "payables/VtVencimentosaPagar.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "receivables/VtBaixas.h"
#include "receivables/VtCodigosCadastrados.h"

namespace {

// Calls Linha on each row of a child query that belongs to the payable Codigo (rows a child's own
// Find brought from another payable do not count); the query returns to its row.
void PercorreLinhas(TNqQuery* Query, const String& Codigo, const std::function<void()>& Linha) {
  // With no open query or no row there is nothing to bookmark, so Linha is not called and the
  // totals the callers build stay at 0.
  if (!Query->Active() || Query->IsEmpty()) return;
  const TBytes posicao = Query->Bookmark();
  // Linha reads the row the query stands on and has to leave the cursor there, since the loop
  // steps on from it.
  for (Query->First(); !Query->Eof(); Query->Next())
    if (Query->FieldByName(u"CPG_CODIGO")->AsString() == Codigo) Linha();
  Query->SetBookmark(posicao);
}

// The Post's sums, in its order: the instalments' total against the expense lines' at 4
// decimals, then an instalments' total of 0.
void VerificaSomas(double Vencimentos, double Despesas) {
  // Both sums are rounded first because sums of binary fractions carry noise: 0.1 + 0.2 must still
  // equal expense lines of 0.3.
  if (Arredonda(4, false, Vencimentos) != Arredonda(4, false, Despesas))
    throw Exception(u"Soma dos vencimentos difere da soma das despesas do Contas a Pagar. \rVencimentos: " +
                    Format(u"%15.2n", {Vencimentos}) + u"\rDespesas: " + Format(u"%15.2n", {Despesas}));
  // Comes second, so instalments of 0 against expenses of 50 get the difference message. This one
  // is reached when both sides agree on 0, as for a payable without instalments or class.
  if (Vencimentos == 0) throw Exception(u"Valor dos vencimentos do Contas a Pagar está zerado.");
}

}  // namespace

// Gives the current row the next SEQUENCIAL among the payable's rows with the same value in the
// column Grupo: the highest number found plus 1, so 1 for the first row of a group. With 1 and 2
// held and a stored 3 deleted in the cache, the new row gets 4. The query is left in edit on that
// row, so the caller still has to post it.
void NumeraLinhaContaPagar(TNqQuery* Query, StringView Grupo) {
  const String grupo(Grupo);
  // Group value and payable code are read now because the fields follow the cursor, which the scan
  // below moves.
  const Variant valorGrupo = Query->FieldByName(grupo)->Value();
  const String pagar = Query->FieldByName(u"CPG_CODIGO")->AsString();
  // The row goes to the cache first: the scan has to leave it, and the bookmark has to find it
  // again afterwards.
  Query->Post();
  const TBytes linha = Query->Bookmark();
  std::int32_t maior = 0;
  for (Query->First(); !Query->Eof(); Query->Next()) {
    // The row's own number does not count. A row already numbered 3 beside 1 and 2 keeps 3, where
    // counting itself would push it to 4.
    if (Query->Bookmark() == linha) continue;
    if (Query->FieldByName(u"CPG_CODIGO")->AsString() == pagar && Query->FieldByName(grupo)->Value() == valorGrupo)
      maior = std::max(maior, Query->FieldByName(u"SEQUENCIAL")->AsInteger());
  }
  // A stored row deleted in the cache holds its number in the database until the payable's Post
  // applies the deletion: a new row never takes it.
  for (const std::vector<Variant>& excluida : Query->DeletedRows(u"CPG_CODIGO;" + grupo + u";SEQUENCIAL"))
    if (excluida[0].ToString() == pagar && excluida[1] == valorGrupo) maior = std::max(maior, excluida[2].ToInt32());
  Query->SetBookmark(linha);
  Query->Edit();
  Query->FieldByName(u"SEQUENCIAL")->SetAsInteger(maior + 1);
}

// Declares the queries the methods reuse with new parameters, then creates the three child modules
// whose queries Post stores with the payable.
TdmdVtContasaPagar::TdmdVtContasaPagar(TComponent* AOwner) : TRegistroDe(AOwner) {
  IntencaoAoCancelar = TIntencaoAoCancelar::icZero;
  // Company and code form the key. The list covers the columns that the accessors at the end of
  // the class read and write.
  qryCPG = DeclaraQueryPrincipal(u"CPG", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 11},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 4},
                                  {u"FRN_CODIGO", TNqFieldType::ftString, 6},
                                  {u"TDC_CODIGO", TNqFieldType::ftString, 3},
                                  {u"CRD_CODIGO", TNqFieldType::ftString, 10},
                                  {u"VALORBRUTO", TNqFieldType::ftFloat},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"DTEMISSAO", TNqFieldType::ftDateTime},
                                  {u"DTENTRADA", TNqFieldType::ftDateTime},
                                  {u"DOCUMENTO", TNqFieldType::ftString, 40},
                                  {u"CRS_CODIGO", TNqFieldType::ftString, 10},
                                  {u"EXPORTAXW", TNqFieldType::ftInteger},
                                  {u"CON_CODIGO", TNqFieldType::ftString, 4},
                                  {u"OBS", TNqFieldType::ftBlob},
                                  {u"ISSVALOR", TNqFieldType::ftFloat},
                                  {u"ISSBASE", TNqFieldType::ftFloat},
                                  {u"ORIGEMCPG", TNqFieldType::ftString, 1},
                                  {u"IRRFBASE", TNqFieldType::ftFloat},
                                  {u"IRRFCPF", TNqFieldType::ftFloat},
                                  {u"IRRFCNPJ", TNqFieldType::ftFloat},
                                  {u"INSSBASE", TNqFieldType::ftFloat},
                                  {u"INSSCPF", TNqFieldType::ftFloat},
                                  {u"INSSCNPJ", TNqFieldType::ftFloat},
                                  {u"PISBASE", TNqFieldType::ftFloat},
                                  {u"PISVALOR", TNqFieldType::ftFloat},
                                  {u"MESANOCOMP", TNqFieldType::ftString, 6}});
  // Cancelled settlements are left out, so a payable whose settlements were all cancelled can be
  // edited and deleted again.
  qryBVP = DeclaraQuery(u"qryBVP",
                        u"select Sum(BVP.Valor) as SomaBaixas\r\nfrom BVP\r\n"
                        u"where BVP.EMP_Codigo = :EMP_Codigo and BVP.VCP_CPG_Codigo = :CPG_Codigo and\r\n"
                        u"BVP.DtCancel is null");
  qryCRD = DeclaraQuery(u"qryCRD", SqlNaturezaDaClasse);
  // Declared without text: GetFornecedor, SetFornecedor and GetSituacaoLegislacao each put their
  // own statement in it, and close it when they are done so that the next one starts afresh.
  qryCPGAux = DeclaraQuery(u"qryCPGAux", String());
  // Each sum is a subquery of its own. Joining VCP and DCP in one select would multiply them: with
  // 2 instalments and 3 expense lines, each instalment would count three times. LINHAS tells a
  // payable without lines from one whose lines add up to 0.
  qrySomasGravadas = DeclaraQuery(
      u"qrySomasGravadas",
      u"select CPG.CRD_CODIGO, CPG.VALOR, CPG.VALORBRUTO, CPG.INSSCPF, CPG.INSSCNPJ, CPG.ISSVALOR, CPG.IRRFCPF,\r\n"
      u"CPG.IRRFCNPJ, CPG.PISVALOR,\r\n"
      u"(select sum(VCP.VALOR) from VCP where VCP.EMP_CODIGO = CPG.EMP_CODIGO and VCP.CPG_CODIGO = CPG.CODIGO)"
      u" as VENCIMENTOS,\r\n"
      u"(select sum(DCP.VALOR) from DCP where DCP.EMP_CODIGO = CPG.EMP_CODIGO and DCP.CPG_CODIGO = CPG.CODIGO)"
      u" as DESPESAS,\r\n"
      u"(select count(*) from DCP where DCP.EMP_CODIGO = CPG.EMP_CODIGO and DCP.CPG_CODIGO = CPG.CODIGO) as LINHAS\r\n"
      u"from CPG\r\nwhere CPG.EMP_CODIGO = :EMP_CODIGO and CPG.CODIGO = :CODIGO");
  // The direct way to store the totals, for GravaTotaisDasLinhas when the held row has no change
  // left to apply.
  qryGravaTotais = DeclaraQuery(u"qryGravaTotais",
                                u"update CPG set VALOR = :VALOR, VALORBRUTO = :VALORBRUTO\r\n"
                                u"where EMP_CODIGO = :EMP_CODIGO and CODIGO = :CODIGO");

  fVencimentosaPagar = NovoModulo<TdmdVtVencimentosaPagar>(this);
  fVencimentosaPagar->SetName(u"fVencimentosaPagar");
  fDespesasaPagar = NovoModulo<TdmdVtDespesasaPagar>(this);
  fDespesasaPagar->SetName(u"fDespesasaPagar");
  fDocContasaPagar = NovoModulo<TdmdVtDocContasaPagar>(this);
  fDocContasaPagar->SetName(u"fDocContasaPagar");
}

TdmdVtContasaPagar::~TdmdVtContasaPagar() = default;

// Has to follow each change of the current payable; otherwise the child queries would go on
// showing the rows of the payable held before.
void TdmdVtContasaPagar::AbreFilhos() {
  fVencimentosaPagar->LeLinhasDoRegistroAtual();
  fDespesasaPagar->LeLinhasDoRegistroAtual();
  fDocContasaPagar->LeLinhasDoRegistroAtual();
}

// Needs both switches. In Post it decides whether an edit also removes the linked tax payables and
// rebuilds the old months; the calculation for the current data depends on TRIBUTOSONLINE alone.
bool TdmdVtContasaPagar::RetemImpostosOnline() {
  return ConfiguracaoEmpresaLigada(u"TRIBUTOSONLINE") && ConfiguracaoEmpresaLigada(u"RETEMIMPOSTOS");
}

// ---- finding

void TdmdVtContasaPagar::Open() {
  // The company is part of the key, so no stored row meets this condition: the query opens empty,
  // with its columns ready for an insert.
  AbreComCondicao(qryCPG, u"EMP_Codigo is null");
  AbreFilhos();
}

bool TdmdVtContasaPagar::Find(const String& Codigo) {
  const bool achou =
      AbreComCondicao(qryCPG, CondicaoEmpresa(EmpresaFinanceiro()) + u" and Codigo=" + StrToSQL(Codigo));
  // Also run when nothing was found, so that no child rows of the former payable remain.
  AbreFilhos();
  return achou;
}

// Looks for the supplier's payable of that issue date with at least one instalment neither paid
// nor cancelled. The result has three forms: empty when there is none, the code when there is
// exactly one, and a message text when there are several. A caller has to tell the last two apart.
String TdmdVtContasaPagar::FindContasaPagarEmAberto(const String& aFRN_Codigo, TDateTime aDtEmissao) {
  ExigeData(aDtEmissao, u"Data de emissão inválida para a procura.", u"FindContasaPagarEmAberto", u"aDtEmissao");
  // The issue date is matched by equality, which works because SetEmissao stores it without a time
  // of day.
  AbreComCondicao(qryCPG, u"CPG.EMP_Codigo = " + StrToSQL(EmpresaFinanceiro()) + u" and CPG.FRN_Codigo = " +
                              StrToSQL(aFRN_Codigo) + u" and CPG.DtEmissao = " + DateToSQL(aDtEmissao) +
                              u" and exists (select 1 from VCP where VCP.EMP_Codigo = CPG.EMP_Codigo and "
                              u"VCP.CPG_Codigo = CPG.Codigo and VCP.Quitado = 0 and VCP.DtCancel is null)");
  // Going to the last row makes the query fetch them all, so that RecordCount is the full count.
  // First then returns to the row the children are loaded for.
  qryCPG->Last();
  const int linhas = qryCPG->RecordCount();
  qryCPG->First();
  AbreFilhos();
  if (linhas == 0) return String();
  if (linhas > 1) return u"Existe mais de um contas a pagar em aberto para este fornecedor nesta data de emissão.";
  return GetCodigo();
}

// ---- editing

double TdmdVtContasaPagar::TotalBaixas() {
  // Company and code come from the held row itself, not from the session.
  qryBVP->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
  qryBVP->ParamByName(u"CPG_Codigo")->SetAsString(LeTexto(u"CODIGO"));
  qryBVP->Open();
  // Without settlements SQL's sum is null, not 0. The callers rely on it reading as 0, which is
  // what lets an unsettled payable through.
  const double soma = qryBVP->FieldByName(u"SomaBaixas")->AsFloat();
  qryBVP->Close();
  return soma;
}

// The form without argument raises in every case; the overload below is the one that looks at the
// settlements.
void TdmdVtContasaPagar::Edit() {
  throw Exception(
      u"Method no implemented. You must use the overload method \"Edit(PermiteMesmoComBaixas: Boolean = False)\".");
}

// Opens the held payable for editing. Intencao "A" stays set until Post, which writes it in the
// audit row.
void TdmdVtContasaPagar::Edit(bool PermiteMesmoComBaixas) {
  Intencao = u"A";
  VerificaSelecionado(qryCPG);
  // With PermiteMesmoComBaixas the settlements are not even queried, as the test stops at its
  // first operand.
  if (!PermiteMesmoComBaixas && TotalBaixas() != 0)
    throw Exception(u"Contas a Pagar já possui baixas. Não pode ser editado.");
  qryCPG->Edit();
}

// Draws a code when the row has none and otherwise does nothing, so Post can call it for new and
// stored payables alike. The issue date has to be set by then, because it is handed to the code
// generator together with the year-month switch.
void TdmdVtContasaPagar::SequencialNeeded() {
  TNqField* codigo = Campo(u"CODIGO");
  if (!codigo->IsNull()) return;
  const String empresa = EmpresaFinanceiro();
  const bool anoMes = ConfiguracaoEmpresaLigada(u"UTILIZARMESANO");
  const TDateTime emissao = GetEmissao();
  // The lambda works on copies taken above, so each call draws with the same company, switch and
  // issue date.
  SorteiaCodigo(codigo, u"CPG", empresa, [=] {
    String novo;
    GeraCodigoContaPagar(empresa, anoMes, novo, emissao);
    return novo;
  });
}

String TdmdVtContasaPagar::Natureza(const String& aCRD_Codigo) {
  return NaturezaDaClasse(*qryCRD, EmpresaFinanceiro(), aCRD_Codigo);
}

// Returns true when the document number may be used, else false with the reason in Mensagem. The
// wider switch is tested first: with both on, a number may not repeat within the company, whoever
// the supplier. With the second alone it may not repeat for the same supplier, and with neither
// repeats are accepted.
bool TdmdVtContasaPagar::CriticaContasaPagarMesmoDocumento(const String& Documento, const String& Fornecedor,
                                                           bool Editando, String& Mensagem) {
  Mensagem.clear();
  if (ConfiguracaoEmpresaLigada(u"CPGDocRepetidoTodFRN"))
    return CriticaContasaPagarMesmoDocumentoGenerica(Documento, String(), Editando, Mensagem);
  if (ConfiguracaoEmpresaLigada(u"CPGDOCUMENTOREPETIDO"))
    return CriticaContasaPagarMesmoDocumentoGenerica(Documento, Fornecedor, Editando, Mensagem);
  return true;
}

bool TdmdVtContasaPagar::CriticaContasaPagarMesmoDocumentoGenerica(const String& Documento, const String& Fornecedor,
                                                                   bool Editando, String& Mensagem) {
  Mensagem.clear();
  // A blank document number is not compared, so several payables may go without one.
  if (IsBlank(Documento)) return true;
  // Both sides are put in upper case, so "nf-10" collides with "NF-10". Conditions are added as
  // fixed text and their values bound below under the same tests; the two places have to change
  // together.
  String sql = u"select codigo, documento from CPG where EMP_Codigo = :EMP_Codigo and upper(documento) = :Documento";
  if (!IsBlank(Fornecedor)) sql += u" and FRN_Codigo = :FRN_Codigo";
  // While editing, the payable's own stored row would match its own number, so it is left out.
  if (Editando) sql += u" and codigo <> :Codigo";
  const std::unique_ptr<TNqQuery> query = QueryNaConexao(sql);
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
  query->ParamByName(u"Documento")->SetAsString(AnsiUpperCase(Documento));
  if (!IsBlank(Fornecedor)) query->ParamByName(u"FRN_Codigo")->SetAsString(Fornecedor);
  if (Editando) query->ParamByName(u"Codigo")->SetAsString(GetCodigo());
  query->Open();
  // Only the first match is reported, even when several payables carry the number.
  if (query->Eof()) return true;
  Mensagem = u"Documento \"" + EscapeControlCharacters(query->FieldByName(u"documento")->AsString(), u"|") +
             u"\" já cadastrado no Contas a Pagar \"" +
             EscapeControlCharacters(query->FieldByName(u"codigo")->AsString(), u"|") + u"\".";
  return false;
}

// Describes the row held at the moment of the call. Post therefore builds it once code and totals
// are final, and Delete before the row disappears.
String TdmdVtContasaPagar::TextoAuditoria(const String& Observacao) {
  return TTextoAuditoria()
      .Linha(u"[DADOS]")
      .Campo(u"EMPRESA", EmpresaDaSessao())
      .Campo(u"CODIGO", GetCodigo())
      .Campo(u"DOCUMENTO", GetDocumento())
      .Campo(u"DATAEMISSAO", DateToStr(GetEmissao()))
      .Campo(u"ESTABELECIMENTO", GetEstabelecimento())
      .Campo(u"FORNECEDOR", GetCodigoFornecedor())
      .Campo(u"VALOR", FloatToStr(GetValor()))
      .Linha(Observacao)
      .Texto();
}

// Takes the tax state from the held rows: which taxes are withheld, the issue date and every
// instalment date. ISS and INSS count when above 0, IRRF and PIS/COFINS/CSLL when different from
// 0. ImpostosArmazenados applies the same tests to the stored rows; keep the two alike, since Post
// passes both results to the same calculation.
TImpostosContaPagar TdmdVtContasaPagar::ImpostosAtuais() {
  TImpostosContaPagar impostos;
  impostos.ISS = GetISSValor() > 0;
  impostos.INSS = GetINSSValorCPF() > 0 || GetINSSValorCNPJ() > 0;
  impostos.IRRF = GetIRRFValorCPF() != 0 || GetIRRFValorCNPJ() != 0;
  impostos.PISCOFINSCSL = GetPISCOFINSCSLLValor() != 0;
  impostos.DtEmissao = GetEmissao();
  TNqQuery* vencimentos = fVencimentosaPagar->qryVCP;
  PercorreLinhas(vencimentos, GetCodigo(),
                 [&] { impostos.Vencimentos.push_back(vencimentos->FieldByName(u"DATA")->AsDateTime()); });
  return impostos;
}

// Reads the tax state as the database has it, which during an edit is the state before the
// changes, provided it runs before they are applied. Returns false and leaves Impostos untouched
// when the payable is not stored. The dates are appended, so Vencimentos should come in empty.
bool ImpostosArmazenados(const TEntityDataModule& Modulo, const String& Empresa, const String& Codigo,
                         TImpostosContaPagar& Impostos) {
  const std::unique_ptr<TNqQuery> query = Modulo.QueryNaConexao(
      u"select ISSVALOR, INSSCPF, INSSCNPJ, IRRFCPF, IRRFCNPJ, PISVALOR, DTEMISSAO from CPG "
      u"where EMP_Codigo = :EMP_Codigo and Codigo = :Codigo");
  query->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  query->ParamByName(u"Codigo")->SetAsString(Codigo);
  query->Open();
  if (query->Eof()) return false;
  auto valor = [&](const char16_t* coluna) { return query->FieldByName(coluna)->AsFloat(); };
  Impostos.ISS = valor(u"ISSVALOR") > 0;
  Impostos.INSS = valor(u"INSSCPF") > 0 || valor(u"INSSCNPJ") > 0;
  Impostos.IRRF = valor(u"IRRFCPF") != 0 || valor(u"IRRFCNPJ") != 0;
  Impostos.PISCOFINSCSL = valor(u"PISVALOR") != 0;
  Impostos.DtEmissao = query->FieldByName(u"DTEMISSAO")->AsDateTime();
  query->Close();
  // The same query object takes a second statement, so its parameters are bound again.
  query->SQL()->SetText(u"select DATA from VCP where EMP_Codigo = :EMP_Codigo and CPG_Codigo = :Codigo order by DATA, SEQUENCIAL");
  query->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  query->ParamByName(u"Codigo")->SetAsString(Codigo);
  query->Open();
  for (; !query->Eof(); query->Next()) Impostos.Vencimentos.push_back(query->Fields()->GetField(0)->AsDateTime());
  return true;
}

// Reruns the taxes of a stored payable after one of its instalments was deleted. The result is
// null when online taxes are off or the payable is not stored. Otherwise the caller receives the
// calculation module and should keep it until its transaction is settled, because freeing it sends
// the new tax payables to the accounting export.
std::unique_ptr<TDataModuleTributosCPG> RefazImpostosDaExclusao(const TEntityDataModule& Modulo,
                                                                const String& Codigo, TDateTime Excluido) {
  if (!ConfiguracaoEmpresaLigada(u"TRIBUTOSONLINE")) return nullptr;
  TImpostosContaPagar impostos;
  // Read after the instalment is gone, so its date is missing here and is added back below. With
  // February and March left and April deleted, the run gets all three dates; an Excluido of 0 adds
  // none.
  if (!ImpostosArmazenados(Modulo, EmpresaSessao(), Codigo, impostos)) return nullptr;
  // The deleted instalment's month loses its share of the taxes due by instalment.
  if (Excluido != 0) impostos.Vencimentos.push_back(Excluido);
  // The earlier linked tax payables go first, so the rerun starts without them.
  ExcluiImpostosVinculados(*Modulo.Conexao(), Codigo);
  auto tributos = std::make_unique<TDataModuleTributosCPG>(*Modulo.Conexao());
  tributos->RefazImpostos(impostos.ISS, impostos.INSS, impostos.IRRF, impostos.PISCOFINSCSL, impostos.DtEmissao,
                          impostos.Vencimentos, false, false, String());
  return tributos;
}

// Collects the codes of the payable, its expense lines and its documents and checks them in one go
// at the end. The payable's class is not among them: Post checks it through its nature.
void TdmdVtContasaPagar::VerificaCadastros() {
  const String codigo = GetCodigo();
  TCodigosCadastrados codigos(fConsultasCadastros);
  codigos.ExigeDaLinha(qryCPG, {{u"EST_CODIGO", Cadastros::Estabelecimento},
                                {u"FRN_CODIGO", Cadastros::Fornecedor},
                                {u"CRS_CODIGO", Cadastros::CentroResultados},
                                {u"TDC_CODIGO", Cadastros::TipoDocumento},
                                {u"CON_CODIGO", Cadastros::ContaFinanceira}});
  codigos.ExigeDasLinhas(fDespesasaPagar->qryDCP, u"CPG_CODIGO", codigo,
                         {{u"EST_CODIGO", Cadastros::Estabelecimento}, {u"CRS_CODIGO", Cadastros::CentroResultados}});
  codigos.ExigeDasLinhas(fDocContasaPagar->qryCPD, u"CPG_CODIGO", codigo, {{u"TDC_CODIGO", Cadastros::TipoDocumento}});
  codigos.Verifica(qryCPG, EmpresaFinanceiro());
}

// Checks and derived columns come first, on the held rows; then one unit stores payable, children,
// taxes and audit row; the export follows last. A refusal in the checks therefore leaves the
// stored rows as they were.
void TdmdVtContasaPagar::Post() {
  VerificaCadastros();
  RenovaCodigoTomado();
  // The code has to be settled before the sums, because PercorreLinhas picks the child rows whose
  // CPG_CODIGO equals it.
  SequencialNeeded();
  const String codigo = GetCodigo();

  // Instalments, cancelled ones too.
  TNqQuery* vencimentos = fVencimentosaPagar->qryVCP;
  double totalVencimentos = 0;
  bool antesDaEmissao = false;
  PercorreLinhas(vencimentos, codigo, [&] {
    totalVencimentos += vencimentos->FieldByName(u"VALOR")->AsFloat();
    antesDaEmissao = antesDaEmissao || vencimentos->FieldByName(u"DATA")->AsDateTime() < GetEmissao();
  });
  // Raised after the walk and not inside it, so that the instalment query is back on its row when
  // the caller gets the exception.
  if (antesDaEmissao) throw Exception(u"Existe vencimento com data anterior à data de emissão do Contas a Pagar.");

  String mensagem;
  // The edit state tells the check to leave out the payable's own stored row.
  if (!CriticaContasaPagarMesmoDocumento(GetDocumento(), GetCodigoFornecedor(),
                                         qryCPG->State() == TDataSetState::dsEdit, mensagem))
    throw Exception(mensagem);

  TNqQuery* despesas = fDespesasaPagar->qryDCP;
  bool rateado = false;
  PercorreLinhas(despesas, codigo, [&] { rateado = true; });
  // Expense lines are summed when there are any. A class without lines takes the instalments'
  // total, so it passes the comparison. With neither, the total stays 0 and is refused. For
  // instalments of 100 and 50, lines of 90 and 60 pass, a class alone passes, and no class and no
  // lines gives 150 against 0.
  double totalDespesas = 0;
  if (!GetDespesa().empty()) {
    // The class is tested even when expense lines will replace it: one of nature "E" or without a
    // nature stops the Post.
    const String natureza = Natureza(GetDespesa());
    if (natureza == u"E")
      throw Exception(u"Despesa " + EscapeControlCharacters(GetDespesa(), u"|") + u" não possui natureza de saída.");
    if (natureza.empty()) throw Exception(u"Natureza não encontrada.");
  }
  // Expense lines, once there are any, replace the class (it is cleared below): the record is
  // stored with them, so they must add up to the instalments whatever class was given.
  if (rateado || GetDespesa().empty())
    PercorreLinhas(despesas, codigo, [&] { totalDespesas += despesas->FieldByName(u"VALOR")->AsFloat(); });
  else
    totalDespesas = totalVencimentos;

  // Legal floors and ceiling of the withheld taxes at the issue date.
  const TDateTime emissao = GetEmissao();
  // An amount below the floor is dropped, one equal to it stays: with a floor of 10.00, 9.99 is
  // cleared and 10.00 kept. Without a legal row the floor is 0, so no positive amount is dropped.
  // This has to precede the gross total, which adds the taxes that remain.
  if (CompareRounded(2, GetIRRFValorCNPJ(), GetSituacaoLegislacao(u"VLRMINIRRF", emissao)) < 0)
    Campo(u"IRRFCNPJ")->Clear();
  if (CompareRounded(2, GetINSSValorCNPJ(), GetSituacaoLegislacao(u"PISOINSS", emissao)) < 0)
    Campo(u"INSSCNPJ")->Clear();
  // No ceiling in force (no row, or none given) leaves the INSS withheld as it is.
  const double teto = GetSituacaoLegislacao(u"TETOINSS", emissao);
  // The CPF amount is cut down to the ceiling, not cleared: with a ceiling of 800, a withheld 850
  // becomes 800.
  if (teto > 0 && CompareRounded(2, GetINSSValorCPF(), teto) > 0) SetINSSValorCPF(teto);

  // Checked before the class is cleared and the totals are written, so a refusal leaves those
  // columns as the user gave them.
  VerificaSomas(totalVencimentos, totalDespesas);

  // Each expense line carries its own result centre, so the payable's centre goes together with
  // its class.
  if (rateado) {
    Campo(u"CRS_CODIGO")->Clear();
    Campo(u"CRD_CODIGO")->Clear();
  }
  // VALOR is written first because the gross total reads it back through GetValor. Instalments of
  // 150 with INSS of 20 and ISS of 5 give a VALOR of 150 and a VALORBRUTO of 175.
  GravaTotal(u"VALOR", totalVencimentos, u"Valor", u"Post", u"the instalments");
  GravaTotal(u"VALORBRUTO",
             GetValor() + GetINSSValorCPF() + GetINSSValorCNPJ() + GetISSValor() + GetIRRFValorCPF() +
                 GetIRRFValorCNPJ() + GetPISCOFINSCSLLValor(),
             u"ValorBruto", u"Post", u"the value and the withheld taxes");
  GravaTexto(u"EMP_CODIGO", EmpresaFinanceiro());
  // Null and empty text both read as empty here; clearing the pair makes sure they are stored as
  // null.
  if (Campo(u"CRS_CODIGO")->AsString().empty() && Campo(u"CRD_CODIGO")->AsString().empty()) {
    Campo(u"CRS_CODIGO")->Clear();
    Campo(u"CRD_CODIGO")->Clear();
  }

  const bool online = ConfiguracaoEmpresaLigada(u"TRIBUTOSONLINE");
  // Asked now because qryCPG's Post, inside the unit, ends the edit state.
  const bool editando = qryCPG->State() == TDataSetState::dsEdit;
  // An edit rebuilds the months the payable leaves as well as those it enters.
  TImpostosContaPagar anteriores;
  // The stored taxes have to be read before the unit overwrites them. The tests run from left to
  // right, so an insert does not query them at all.
  const bool refazAnteriores =
      online && editando && RetemImpostosOnline() && ImpostosArmazenados(*this, EmpresaFinanceiro(), codigo, anteriores);
  // Freed (which sends the tax payables it created to the accounting export) after the unit.
  std::unique_ptr<TDataModuleTributosCPG> tributos;
  // Key and establishment are copied for the export, which runs after the unit.
  const std::vector<Variant> chave{Variant(LeTexto(u"EMP_CODIGO")), Variant(codigo)};
  const String estabelecimento = GetEstabelecimento();
  try {
    SalvaComoUmaUnidade(qryCPG, [&] {
      MoveAuditoriasDoCodigo();
      // Fills the year-month from the issue date when it is still empty; a value given by the user
      // stays.
      if (GetMesAnoComp().empty()) SetMesAnoComp(DateToYearMonth(GetEmissao()));
      // Origin "O" goes to new payables that were given none. The state is tested before the Post
      // below, which ends the insert.
      if (qryCPG->State() == TDataSetState::dsInsert && IsBlank(GetOrigem())) SetOrigem(u"O");
      qryCPG->Post();
      if (refazAnteriores) ExcluiImpostosVinculados(*Conexao(), codigo);
      // The Post above reached the cache; this writes to the database. The payable leads the list,
      // ahead of the child rows that carry its code.
      AplicaEConfirma({qryCPG, fVencimentosaPagar->qryVCP, fDespesasaPagar->qryDCP, fDocContasaPagar->qryCPD});
      if (online) {
        // Created on the unit's own connection, so what the calculation writes is undone with the
        // payable if a later step fails.
        tributos = std::make_unique<TDataModuleTributosCPG>(*Conexao());
        const TImpostosContaPagar atuais = ImpostosAtuais();
        // The months left behind are rebuilt first, then those now in use. For an instalment moved
        // from March to April, the first run is given March and the second April.
        if (refazAnteriores)
          tributos->RefazImpostos(anteriores.ISS, anteriores.INSS, anteriores.IRRF, anteriores.PISCOFINSCSL,
                                  anteriores.DtEmissao, anteriores.Vencimentos, false, false, String());
        tributos->RefazImpostos(atuais.ISS, atuais.INSS, atuais.IRRF, atuais.PISCOFINSCSL, atuais.DtEmissao,
                                atuais.Vencimentos, false, false, String());
      }
      // Written inside the unit, so a failed Post leaves no audit row behind.
      GravaAuditoria(u"CPG", Intencao, GetCodigo(), TextoAuditoria(ObservacaoAuditoria(Intencao)));
    });
  } catch (...) {
    // The tax payables the runs wrote went with the unit: none of them is exported.
    if (tributos) tributos->DescartaExportacao();
    throw;
  }
  // Freed before the payable's own export, so the tax payables are sent first.
  tributos.reset();
  ExportaAposSalvar(chave, estabelecimento, tolCPG);
}

// Brings the payable's totals in line with its stored lines after an instalment was deleted, then
// reruns the taxes. The deletion must already be in the database, as the sums are read from there.
// Tributos goes to the caller, which frees it once its unit is settled, or discards its export if
// that fails.
void TdmdVtContasaPagar::GravaTotaisDasLinhas(TDateTime Excluido, std::unique_ptr<TDataModuleTributosCPG>& Tributos) {
  const String empresa = LeTexto(u"EMP_CODIGO");
  const String codigo = GetCodigo();
  qrySomasGravadas->Close();
  qrySomasGravadas->ParamByName(u"EMP_CODIGO")->SetAsString(empresa);
  qrySomasGravadas->ParamByName(u"CODIGO")->SetAsString(codigo);
  qrySomasGravadas->Open();
  // No row means the payable itself is no longer stored; this raises an error naming its key and
  // stops before any total is written.
  if (qrySomasGravadas->Eof()) {
    qrySomasGravadas->Close();
    ERegistroNaoGravado gone(u"CPG", {{u"EMP_CODIGO", Variant(empresa)}, {u"CODIGO", Variant(codigo)}});
    DescreveRegistroNaoGravado(gone);
    throw gone;
  }
  const auto valor = [this](const char16_t* coluna) { return qrySomasGravadas->FieldByName(coluna)->AsFloat(); };
  const double vencimentos = valor(u"VENCIMENTOS");
  // As the Post takes them: expense lines, once there are any, replace the class.
  const bool rateado = qrySomasGravadas->FieldByName(u"LINHAS")->AsInteger() > 0;
  const bool semClasse = qrySomasGravadas->FieldByName(u"CRD_CODIGO")->AsString().empty();
  // The same rule as in Post: a class without lines takes the instalments' total, while neither
  // class nor lines leaves 0 and is refused by VerificaSomas.
  const double despesas = rateado || semClasse ? valor(u"DESPESAS") : vencimentos;
  // The same sum as in Post, but over the stored taxes; their floors and ceiling are not applied
  // again.
  const double bruto = vencimentos + valor(u"INSSCPF") + valor(u"INSSCNPJ") + valor(u"ISSVALOR") + valor(u"IRRFCPF") +
                       valor(u"IRRFCNPJ") + valor(u"PISVALOR");
  // Compares while the query is still open, as its row goes with the Close below. Null is tested
  // apart because it would read as 0.
  const bool gravados = valor(u"VALOR") == vencimentos && valor(u"VALORBRUTO") == bruto &&
                        !qrySomasGravadas->FieldByName(u"VALOR")->IsNull() &&
                        !qrySomasGravadas->FieldByName(u"VALORBRUTO")->IsNull();
  qrySomasGravadas->Close();
  VerificaSomas(vencimentos, despesas);
  // Three cases follow. If the held row differs, it is changed and applied through the cache. If
  // it already shows the new totals but the database does not, as with 70 held, 100 stored and a
  // sum of 70, they are updated directly. If both agree, nothing is written.
  if (LeReal(u"VALOR") != vencimentos || LeReal(u"VALORBRUTO") != bruto || Campo(u"VALOR")->IsNull() ||
      Campo(u"VALORBRUTO")->IsNull()) {
    // The row held takes them and writes them alone, stored for its cache too (the caller refused
    // any other change of the payable): a rollback of the unit, or of the host's transaction,
    // makes them pending again, for the mark or the module to take back.
    const TBytes linha = qryCPG->Bookmark();
    qryCPG->Edit();
    GravaTotal(u"VALOR", vencimentos, u"Valor", u"Delete", u"the instalments");
    GravaTotal(u"VALORBRUTO", bruto, u"ValorBruto", u"Delete", u"the value and the withheld taxes");
    qryCPG->Post();
    TGravacaoDoRegistro::AplicaLinha(qryCPG, linha, u"VALOR;VALORBRUTO");
  } else if (!gravados) {
    // The row held shows them already, read before another module stored other totals.
    qryGravaTotais->ParamByName(u"VALOR")->SetAsFloat(vencimentos);
    qryGravaTotais->ParamByName(u"VALORBRUTO")->SetAsFloat(bruto);
    qryGravaTotais->ParamByName(u"EMP_CODIGO")->SetAsString(empresa);
    qryGravaTotais->ParamByName(u"CODIGO")->SetAsString(codigo);
    qryGravaTotais->ExecSQL();
  }
  // After the totals: the runs share the taxes out by the payables' VALOR.
  Tributos = RefazImpostosDaExclusao(*this, codigo, Excluido);
}

// Refuses a payable with settlements, then removes it with its linked tax payables and accounting
// postings in one unit and reruns the taxes without it.
void TdmdVtContasaPagar::Delete() {
  Intencao = u"E";
  // Audit text, code, establishment and taxes are all taken before the unit, because they come
  // from rows that it removes.
  const String texto = TextoAuditoria(ObservacaoAuditoria(u"E"));
  VerificaSelecionado(qryCPG);
  if (TotalBaixas() != 0) throw Exception(u"Contas a Pagar já possui baixas. Não pode ser excluído.");
  const String codigo = GetCodigo();
  const String estabelecimento = GetEstabelecimento();
  const bool online = ConfiguracaoEmpresaLigada(u"TRIBUTOSONLINE");
  const TImpostosContaPagar impostos = online ? ImpostosAtuais() : TImpostosContaPagar();

  std::unique_ptr<TDataModuleTributosCPG> tributos;
  try {
    ExcluiComoUmaUnidade(qryCPG, [&] {
      // Linked tax payables and accounting postings go while the payable is still stored; its own
      // row is deleted after them.
      if (online) ExcluiImpostosVinculados(*Conexao(), codigo);
      RemovePostingsFromAccounting(*Conexao(), {Variant(EmpresaDaSessao()), Variant(codigo)}, estabelecimento, tolCPG);
      qryCPG->Delete();
      // The line above deletes in the cache; this carries the deletion to the database. The tax
      // run has to come after it, or the payable would still be there to be counted.
      AplicaExclusao(qryCPG);
      if (online) {
        tributos = std::make_unique<TDataModuleTributosCPG>(*Conexao());
        tributos->RefazImpostos(impostos.ISS, impostos.INSS, impostos.IRRF, impostos.PISCOFINSCSL,
                                impostos.DtEmissao, impostos.Vencimentos, false, false, String());
      }
      GravaAuditoria(u"CPG", u"E", codigo, texto);
    });
  } catch (...) {
    // The tax payables the runs wrote went with the unit: none of them is exported.
    if (tributos) tributos->DescartaExportacao();
    throw;
  }
  // Freeing the module exports the recalculated tax payables, so it waits until the unit has
  // succeeded.
  tributos.reset();
  // The children follow the current record.
  AbreFilhos();
}

// ---- columns

String TdmdVtContasaPagar::GetCodigo() { return LeTexto(u"CODIGO"); }
String TdmdVtContasaPagar::GetEstabelecimento() { return LeTexto(u"EST_CODIGO"); }
void TdmdVtContasaPagar::SetEstabelecimento(const String& Value) { GravaCodigoOuNulo(u"EST_CODIGO", Value); }
String TdmdVtContasaPagar::GetCentroResultados() { return LeTexto(u"CRS_CODIGO"); }
void TdmdVtContasaPagar::SetCentroResultados(const String& Value) { GravaCodigoOuNulo(u"CRS_CODIGO", Value); }

// Returns the supplier's CNPJ or CPF, not its code. The lookup goes through the stored payable, so
// it answers for the supplier last stored and is empty for a payable not stored yet.
String TdmdVtContasaPagar::GetFornecedor() {
  qryCPGAux->Close();
  qryCPGAux->SQL()->SetText(
      u"select FRN.CNPJCPF from FRN left join CPG on FRN.EMP_Codigo = CPG.EMP_Codigo and FRN.Codigo = CPG.FRN_Codigo "
      u"where CPG.EMP_Codigo = :EMP_Codigo and CPG.Codigo = :CPG_Codigo");
  qryCPGAux->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
  qryCPGAux->ParamByName(u"CPG_Codigo")->SetAsString(GetCodigo());
  qryCPGAux->Open();
  const String cnpj = qryCPGAux->Eof() ? String() : qryCPGAux->FieldByName(u"CNPJCPF")->AsString();
  qryCPGAux->Close();
  return cnpj;
}

// Takes a CNPJ or CPF and stores the code of the supplier that has it. The number is compared as
// given, so it needs the same form as in FRN. When none is found it raises, and the held supplier
// stays.
void TdmdVtContasaPagar::SetFornecedor(const String& Value) {
  qryCPGAux->Close();
  qryCPGAux->SQL()->SetText(u"select Codigo from FRN where EMP_Codigo = :EMP_Codigo and CNPJCPF = :CNPJCPF");
  qryCPGAux->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
  qryCPGAux->ParamByName(u"CNPJCPF")->SetAsString(Value);
  qryCPGAux->Open();
  if (qryCPGAux->Eof()) {
    qryCPGAux->Close();
    throw Exception(u"Fornecedor não encontrado.");
  }
  // Copied before the Close, which gives up the row it is read from.
  const String fornecedor = qryCPGAux->FieldByName(u"Codigo")->AsString();
  qryCPGAux->Close();
  GravaTexto(u"FRN_CODIGO", fornecedor);
}

// Reads a legal value in force on dData, from the latest SLE row dated on or before it. With rows
// of 1 January and 1 May, 20 March gets January's value. A date before the first row gives 0,
// which Post takes as no floor or no ceiling.
double TdmdVtContasaPagar::GetSituacaoLegislacao(const String& Campo, TDateTime dData) {
  qryCPGAux->Close();
  qryCPGAux->SQL()->SetText(u"select * from SLE where Data = (select max(Data) from SLE where Data <= :Data)");
  qryCPGAux->ParamByName(u"Data")->SetAsDateTime(dData);
  qryCPGAux->Open();
  // The column is looked up among the row's fields, never pasted into the statement; one SLE
  // lacks raises here, also without a row.
  TNqField* campo = qryCPGAux->FieldByName(Campo);
  const double valor = qryCPGAux->Eof() ? 0 : campo->AsFloat();
  qryCPGAux->Close();
  return valor;
}

String TdmdVtContasaPagar::GetCodigoFornecedor() { return LeTexto(u"FRN_CODIGO"); }
void TdmdVtContasaPagar::SetCodigoFornecedor(const String& Value) { GravaTexto(u"FRN_CODIGO", Value); }
String TdmdVtContasaPagar::GetDespesa() { return LeTexto(u"CRD_CODIGO"); }
void TdmdVtContasaPagar::SetDespesa(const String& Value) { GravaCodigoOuNulo(u"CRD_CODIGO", Value); }
String TdmdVtContasaPagar::GetDocumento() { return LeTexto(u"DOCUMENTO"); }
void TdmdVtContasaPagar::SetDocumento(const String& Value) { GravaTexto(u"DOCUMENTO", Value); }
String TdmdVtContasaPagar::GetTipoDocumento() { return LeTexto(u"TDC_CODIGO"); }
void TdmdVtContasaPagar::SetTipoDocumento(const String& Value) { GravaCodigoOuNulo(u"TDC_CODIGO", Value); }
TDateTime TdmdVtContasaPagar::GetEmissao() { return LeData(u"DTEMISSAO"); }

// The time of day is dropped. The year-month is filled only while blank, so changing the issue
// date later does not move it.
void TdmdVtContasaPagar::SetEmissao(TDateTime Value) {
  GravaData(u"DTEMISSAO", DateOnly(Value));
  if (IsBlank(GetMesAnoComp())) SetMesAnoComp(DateToYearMonth(Value));
}

String TdmdVtContasaPagar::GetMesAnoComp() { return LeTexto(u"MESANOCOMP"); }
void TdmdVtContasaPagar::SetMesAnoComp(const String& Value) { GravaTexto(u"MESANOCOMP", Value); }
TDateTime TdmdVtContasaPagar::GetDtEntrada() { return LeData(u"DTENTRADA"); }
void TdmdVtContasaPagar::SetDtEntrada(TDateTime Value) { GravaData(u"DTENTRADA", DateOnly(Value)); }
// There is no setter beside it: the value is derived from the instalments by Post and
// GravaTotaisDasLinhas.
double TdmdVtContasaPagar::GetValor() { return LeReal(u"VALOR"); }
double TdmdVtContasaPagar::GetValorBruto() { return LeReal(u"VALORBRUTO"); }
String TdmdVtContasaPagar::GetContaFinanceira() { return LeTexto(u"CON_CODIGO"); }
void TdmdVtContasaPagar::SetContaFinanceira(const String& Value) { GravaCodigoOuNulo(u"CON_CODIGO", Value); }
std::int32_t TdmdVtContasaPagar::GetExportaXW() { return LeInteiro(u"EXPORTAXW"); }
void TdmdVtContasaPagar::SetExportaXW(std::int32_t Value) { GravaInteiro(u"EXPORTAXW", Value); }
String TdmdVtContasaPagar::GetOBS() { return LeTexto(u"OBS"); }
void TdmdVtContasaPagar::SetOBS(const String& Value) { GravaTexto(u"OBS", Value); }
double TdmdVtContasaPagar::GetISSValor() { return LeReal(u"ISSVALOR"); }
void TdmdVtContasaPagar::SetISSValor(double Value) { GravaReal(u"ISSVALOR", Value); }
double TdmdVtContasaPagar::GetISSBase() { return LeReal(u"ISSBASE"); }
void TdmdVtContasaPagar::SetISSBase(double Value) { GravaReal(u"ISSBASE", Value); }
double TdmdVtContasaPagar::GetIRRFBase() { return LeReal(u"IRRFBASE"); }
void TdmdVtContasaPagar::SetIRRFBase(double Value) { GravaReal(u"IRRFBASE", Value); }
double TdmdVtContasaPagar::GetIRRFValorCPF() { return LeReal(u"IRRFCPF"); }
void TdmdVtContasaPagar::SetIRRFValorCPF(double Value) { GravaReal(u"IRRFCPF", Value); }
double TdmdVtContasaPagar::GetIRRFValorCNPJ() { return LeReal(u"IRRFCNPJ"); }
void TdmdVtContasaPagar::SetIRRFValorCNPJ(double Value) { GravaReal(u"IRRFCNPJ", Value); }
// CPF and CNPJ amounts have separate columns because Post treats them differently: the legal
// ceiling limits the CPF amount, the floor applies to the CNPJ one. Both enter the gross total.
double TdmdVtContasaPagar::GetINSSValorCPF() { return LeReal(u"INSSCPF"); }
void TdmdVtContasaPagar::SetINSSValorCPF(double Value) { GravaReal(u"INSSCPF", Value); }
double TdmdVtContasaPagar::GetINSSValorCNPJ() { return LeReal(u"INSSCNPJ"); }
void TdmdVtContasaPagar::SetINSSValorCNPJ(double Value) { GravaReal(u"INSSCNPJ", Value); }
double TdmdVtContasaPagar::GetINSSBase() { return LeReal(u"INSSBASE"); }
void TdmdVtContasaPagar::SetINSSBase(double Value) { GravaReal(u"INSSBASE", Value); }
// PIS, COFINS and CSLL share one amount and one base, kept in the PIS columns.
double TdmdVtContasaPagar::GetPISCOFINSCSLLValor() { return LeReal(u"PISVALOR"); }
void TdmdVtContasaPagar::SetPISCOFINSCSLLValor(double Value) { GravaReal(u"PISVALOR", Value); }
double TdmdVtContasaPagar::GetPISCOFINSCSLLBase() { return LeReal(u"PISBASE"); }
void TdmdVtContasaPagar::SetPISCOFINSCSLLBase(double Value) { GravaReal(u"PISBASE", Value); }
String TdmdVtContasaPagar::GetOrigem() { return LeTexto(u"ORIGEMCPG"); }
void TdmdVtContasaPagar::SetOrigem(const String& Value) { GravaTexto(u"ORIGEMCPG", Value); }

// ---- children

IPtr<IVencimentosaPagar> TdmdVtContasaPagar::GetVencimentosaPagar() {
  // Hands out the child module itself, so changes made through the interface land in the rows that
  // Post checks and stores. The two getters below work the same way.
  return IPtr<IVencimentosaPagar>(fVencimentosaPagar);
}
IPtr<IDespesasaPagar> TdmdVtContasaPagar::GetDespesasaPagar() { return IPtr<IDespesasaPagar>(fDespesasaPagar); }
IPtr<IDocContasaPagar> TdmdVtContasaPagar::GetDocContasaPagar() { return IPtr<IDocContasaPagar>(fDocContasaPagar); }
