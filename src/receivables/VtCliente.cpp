/*
 * Reads, edits and deletes customers in table CLI, with their service rows (SCL) held by a child
 * module that follows the current customer. The finders go through AbrePor, which opens the
 * matching customers and then reloads the services, so the methods below work on whatever record
 * was opened last. Saving runs in two stages: checks and code drawing first, then a single unit
 * that writes customer, services and audit row. The instalment lists and the mass cancellation use
 * queries of their own, keyed by the company and the current customer's code or identifier. The
 * column accessors at the end map each property to one field of qryCLI.
 */
#include "receivables/VtCliente.h"

#include "facade/VtClasses.h"
#include "facade/VtFeriados.h"
#include "facade/VtFinanceiro.h"
#include "facade/VtModulos.h"
#include "facade/VtNovoModulo.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "receivables/VtServicosCliente.h"

namespace {

// The open instalments of one kind of a customer.
String SelectEmAberto(StringView Tabela) {
  // The table name is both the source and the prefix of each column, so a caller passes the name
  // of an instalment table that has CRE_Codigo, Sequencial, Quitado and DtCancel. The text ends in
  // a space because VencimentosEmAberto appends "union all " straight after it. Although CRE is
  // left joined, the test on CRE.CLI_Codigo drops instalments without a CRE row.
  const String t(Tabela);
  return u"select " + t + u".CRE_Codigo, " + t + u".Sequencial from " + t + u" left join CRE on " + t +
         u".EMP_Codigo = CRE.EMP_Codigo and " + t + u".CRE_Codigo = CRE.Codigo where " + t +
         u".EMP_Codigo = :EMP_Codigo and CRE.CLI_Codigo = :CLI_Codigo and " + t + u".Quitado = 0  and " + t +
         u".DtCancel is null ";
}

// Every instalment of one kind of a customer, with its state's columns.
String SelectGeral(StringView Tabela, StringView Tipo, bool ConsideraCancelados) {
  // The table name also forms a column name in CRR: for VDR the subquery counts rows whose
  // CRE_ORIGEM and VDR_ORIGEM point at the instalment, and a count above 0 makes it renegotiated.
  // The cast gives TipoVenc the same type in each part of the union; 7 characters are just enough
  // for "Diverso", the longest of the three kinds passed in, so a longer name needs a wider cast.
  // Both endings of the text leave a space for the "union all " that follows.
  const String t(Tabela);
  return u"select cast('" + String(Tipo) + u"' as VarChar(7)) as TipoVenc, " + t + u".CRE_Codigo, " + t +
         u".Sequencial, " + t + u".Quitado, " + t + u".DtCancel, (select Count(*) from CRR where CRR.EMP_Codigo = " +
         t + u".EMP_Codigo and CRR.CRE_ORIGEM = CRE.CODIGO and CRR." + t + u"_ORIGEM = " + t +
         u".Sequencial) as Renegociado from " + t + u" left join CRE on " + t + u".EMP_Codigo = CRE.EMP_Codigo and " +
         t + u".CRE_Codigo = CRE.Codigo where " + t + u".EMP_Codigo = :EMP_Codigo and CRE.CLI_Codigo = :CLI_Codigo " +
         (ConsideraCancelados ? String() : u"and " + t + u".DtCancel is null ");
}

// The order of the selected columns is the order of the fields in each line of
// VencimentosBoletosEmAberto, so adding or moving one changes what the host receives. The sum over
// the uncancelled BVD rows forces each other column into the group by, where CMR.EST_CODIGO also
// stands: a customer with CMR rows of two different EST_CODIGO gets two lines for the same
// instalment. Newest issue comes first, then latest due date.
constexpr const Char* kBoletosEmAberto =
    u"select VDR.CRE_CODIGO, VDR.SEQUENCIAL, CRE.DTEMISSAO, VDR.DTVENC, VDR.VALOR, VDR.NRBOLETO, VDR.COB_CODIGO, "
    u"BAN.NUMERO, COB.CARTEIRA, sum(BVD.VALOR) as VALORPAGO, coalesce(CMR.EST_CODIGO, '0000') as CMRESTCODIGO, "
    u"CLI.MUN_UFD_SIGLA, CLI.MUN_CODIGO "
    u"from VDR "
    u"left join CRE on CRE.EMP_CODIGO = VDR.EMP_CODIGO and CRE.CODIGO = VDR.CRE_CODIGO "
    u"left join COB on COB.EMP_CODIGO = VDR.EMP_CODIGO and COB.CODIGO = VDR.COB_CODIGO "
    u"left join BAN on BAN.EMP_CODIGO = COB.EMP_CODIGO and BAN.CODIGO = COB.BAN_CODIGO "
    u"left join BVD on BVD.EMP_CODIGO = VDR.EMP_CODIGO and BVD.VDR_CRE_CODIGO = VDR.CRE_CODIGO "
    u"and BVD.VDR_SEQUENCIAL = VDR.SEQUENCIAL and BVD.DTCANCEL is null "
    u"left join CMR on CMR.EMP_CODIGO = CRE.EMP_CODIGO and CMR.CLI_CODIGO = CRE.CLI_CODIGO "
    u"left join CLI on CLI.EMP_CODIGO = CRE.EMP_CODIGO and CLI.CODIGO = CRE.CLI_CODIGO "
    u"where VDR.EMP_Codigo = :EMP_Codigo and CRE.CLI_Codigo = :CLI_Codigo and VDR.Quitado = 0 "
    u"and VDR.DtCancel is null and CRE.DTEMISSAO <= :DataAtual and VDR.NRBOLETO is not null "
    u"and VDR.NRBOLETO <> '' "
    u"group by VDR.CRE_CODIGO, VDR.SEQUENCIAL, CRE.DTEMISSAO, VDR.DTVENC, VDR.VALOR, VDR.NRBOLETO, VDR.COB_CODIGO, "
    u"BAN.NUMERO, COB.CARTEIRA, CMR.EST_CODIGO, CLI.MUN_UFD_SIGLA, CLI.MUN_CODIGO "
    u"order by CRE.DTEMISSAO desc, VDR.DTVENC desc";

}  // namespace

// Declares the main query and creates the services module. The lengths given here matter beyond
// storage: SetCodigo, FindCodigo and SequencialNeeded take the width of a customer code from the
// size of CODIGO, which is 6.
TdmdVtCliente::TdmdVtCliente(TComponent* AOwner) : TRegistroDe(AOwner) {
  IntencaoAoCancelar = TIntencaoAoCancelar::icLimpa;
  std::initializer_list<TCampoDeclarado> campos = {
      {u"EMP_CODIGO", TNqFieldType::ftString, 4},      {u"CODIGO", TNqFieldType::ftString, 6},
      {u"NOME", TNqFieldType::ftString, 80},           {u"NOMEFANTASIA", TNqFieldType::ftString, 30},
      {u"CNPJCPF", TNqFieldType::ftString, 14},        {u"ENDCEP", TNqFieldType::ftString, 8, 9},
      {u"ENDLOGRADOURO", TNqFieldType::ftString, 60},  {u"ENDNUMERO", TNqFieldType::ftString, 10},
      {u"ENDCOMPLEMENTO", TNqFieldType::ftString, 20}, {u"ENDBAIRRO", TNqFieldType::ftString, 30},
      {u"MUN_UFD_SIGLA", TNqFieldType::ftString, 2},   {u"EMAIL", TNqFieldType::ftString, 40},
      {u"MUN_CODIGO", TNqFieldType::ftString, 5},      {u"DDD", TNqFieldType::ftString, 4},
      {u"FONE", TNqFieldType::ftString, 20},           {u"FAX", TNqFieldType::ftString, 20},
      {u"CONTATO", TNqFieldType::ftString, 30},        {u"GCL_CODIGO", TNqFieldType::ftString, 4},
      {u"COB_CODIGO", TNqFieldType::ftString, 4},      {u"CRD_CODIGO", TNqFieldType::ftString, 10},
      {u"SITE", TNqFieldType::ftString, 60},           {u"RG", TNqFieldType::ftString, 20},
      {u"IE", TNqFieldType::ftString, 20},             {u"CONTACONTABIL", TNqFieldType::ftString, 15, 30},
      {u"EXTERIOR", TNqFieldType::ftInteger},          {u"REFERENCIA", TNqFieldType::ftString, 10},
      {u"VRP_CODIGO", TNqFieldType::ftString, 4},      {u"VENCIMENTO", TNqFieldType::ftInteger},
      {u"CRS_CODIGO", TNqFieldType::ftString, 10},     {u"IDENTIFICADOR", TNqFieldType::ftString, 10},
      {u"CELULAR", TNqFieldType::ftString, 9},         {u"DTNASCIMENTO", TNqFieldType::ftDateTime},
      {u"SEXO", TNqFieldType::ftString, 1},            {u"ETIQUETA", TNqFieldType::ftInteger},
      {u"GERANFAUTO", TNqFieldType::ftInteger},        {u"ISS", TNqFieldType::ftInteger},
      {u"IM", TNqFieldType::ftString, 20},             {u"ALIQISS", TNqFieldType::ftFloat},
      {u"RETEMINSS", TNqFieldType::ftInteger},         {u"SENHAPORTAL", TNqFieldType::ftString, 6},
      {u"CAMPOEXTRA1", TNqFieldType::ftString, 255},   {u"CAMPOEXTRA2", TNqFieldType::ftString, 255},
      {u"CAMPOEXTRA3", TNqFieldType::ftString, 255},   {u"CAMPOEXTRA4", TNqFieldType::ftString, 255},
      {u"CAMPOEXTRA5", TNqFieldType::ftString, 255},   {u"CAMPOEXTRA6", TNqFieldType::ftString, 255},
      {u"CAMPOEXTRA7", TNqFieldType::ftString, 255},   {u"CAMPOEXTRA8", TNqFieldType::ftString, 255},
      {u"CAMPOEXTRA9", TNqFieldType::ftString, 255},   {u"CAMPOEXTRA10", TNqFieldType::ftString, 255}};
  // The key is company plus code, so the same customer code can exist in two companies; for that
  // reason the queries below filter by EMP_Codigo as well.
  qryCLI = DeclaraQueryPrincipal(u"CLI", u"EMP_CODIGO;CODIGO", campos);
  // The module must exist before a record is opened, since AbreFilhos, Post and VerificaCadastros
  // use fServicosCliente without testing it for null.
  fServicosCliente = NovoModulo<TdmdVtServicosCliente>(this);
  fServicosCliente->SetName(u"fServicosCliente");
}

// ---- editing

void TdmdVtCliente::AposAcrescentar() {
  // EXTERIOR gets no starting value here; Post turns it into 0 unless the caller has set it to 1.
  GravaInteiro(u"ETIQUETA", 0);
  GravaInteiro(u"GERANFAUTO", 0);
  GravaInteiro(u"ISS", 0);
}

// Called after each opening through AbrePor and after a deletion. Without it the services module
// would still show the rows of the previous customer.
void TdmdVtCliente::AbreFilhos() { fServicosCliente->LeLinhasDoRegistroAtual(); }

void TdmdVtCliente::Post() {
  throw Exception(u"Method no implemented. You must use the overload method \"Post(CriticaCPFCNPJ: Boolean = True)\".");
}

void TdmdVtCliente::Close() {
  // Forgets the kind of edit in progress, so that a leftover "I" cannot make a later Post run the
  // duplicate check meant for insertions.
  Intencao.clear();
  qryCLI->Close();
}

void TdmdVtCliente::SequencialNeeded() {
  TNqField* codigo = Campo(u"CODIGO");
  // A code already present is kept, which makes repeated calls harmless: a service row may ask for
  // it through CodigoParaFilho, and Post asks again when saving.
  if (!codigo->AsString().empty()) return;
  GeraCodigo(codigo, u"CLI", EmpresaFinanceiro(), codigo->Size(), codigo->Size());
}

void TdmdVtCliente::Post(bool CriticaCPFCNPJ) {
  // Read once, ahead of the checks, and used by the duplicate search below. The test for a missing
  // number comes first of all, so such a save is refused before a query is run or a code is drawn.
  const String cnpjcpf = GetCNPJCPF();
  // Only a customer abroad may have none; any EXTERIOR other than 1 is stored as 0 below.
  if (IsBlank(cnpjcpf) && GetExterior() != 1) throw Exception(u"CNPJ/CPF não informado.");

  AntesDaUnidade(qryCLI, TRecuperacaoSalvar::rsReabre, [&] {
    // A blank number is no duplicate: customers abroad may all have none.
    if (Intencao == u"I" && CriticaCPFCNPJ && !IsBlank(cnpjcpf)) {
      // The search is limited to the current company, so the same CNPJ/CPF may be registered once
      // more under another one.
      const std::unique_ptr<TNqQuery> query =
          QueryNaConexao(u"select Codigo from CLI where EMP_Codigo = :EMP_Codigo and CNPJCPF = :CNPJCPF");
      query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
      query->ParamByName(u"CNPJCPF")->SetAsString(cnpjcpf);
      query->Open();
      // One row is enough to refuse the insertion, so only the first is read. The code is copied
      // into a string because the message needs it after DesisteRelendo has discarded the record
      // being inserted.
      const String existente = query->Eof() ? String() : query->Fields()->GetField(0)->AsString();
      if (!existente.empty()) {
        DesisteRelendo();
        throw Exception(u"Cliente \"" + EscapeControlCharacters(existente, u"|") +
                        u"\" já cadastrado com este CNPJ/CPF.");
      }
    }
    // Runs before a code is drawn for a customer without one. The service rows can still be
    // matched by code at this point, because adding the first of them has already drawn it through
    // CodigoParaFilho.
    VerificaCadastros();
    RenovaCodigoTomado();
    // Comes last because it acts only on an empty CODIGO: it sees the code as the previous step
    // left it.
    SequencialNeeded();
  });

  // What happens in this block is stored together or not at all. The fields are completed first,
  // since they belong to the record that qryCLI->Post() closes for editing; the database is
  // written next and the audit row last.
  SalvaComoUmaUnidade(
      qryCLI,
      [this] {
        MoveAuditoriasDoCodigo();
        // Only an empty account is filled, so one typed by the user is kept. When the revenue
        // class has no row or no account, the field simply stays empty and the save goes on.
        if (GetContaContabil().empty()) {
          const String conta = ContaContabilDaReceita();
          if (!conta.empty()) SetContaContabil(conta);
        }
        if (GetExterior() != 1) SetExterior(0);
        // Stores null instead of an empty text when there is no seller.
        if (GetVendedorRepresentante().empty()) Campo(u"VRP_CODIGO")->Clear();
        // Ends the editing of the record in the dataset, so that the next step has a finished row
        // to send together with the pending service rows.
        qryCLI->Post();
        AplicaEConfirma({qryCLI, fServicosCliente->qrySCL});
        // The same remark for an insertion; no other column (the portal password above all).
        const String texto = TTextoAuditoria()
                                 .Linha(u"[DADOS]")
                                 .Campo(u"EMPRESA", EmpresaDaSessao())
                                 .Campo(u"CODIGO", GetCodigo())
                                 .Campo(u"NOME", GetNome())
                                 .Campo(u"CNPJCPF", GetCNPJCPF())
                                 .Linha(u"Editado através da DARuz.dll")
                                 .Texto();
        // Intencao still tells what kind of save this is and goes into the audit row as it stands.
        // The text is built after the record is complete, so a newly drawn code appears in it.
        GravaAuditoria(u"CLI", Intencao, GetCodigo(), texto);
      },
      TRecuperacaoSalvar::rsReabre);
}

void TdmdVtCliente::VerificaCadastros() {
  // The two calls that follow name the codes to look up, for the customer and for its services,
  // and Verifica then raises for the first without a row. The look-ups live in
  // fConsultasCadastros, a member, so they outlast this local object and serve the next save.
  TCodigosCadastrados codigos(fConsultasCadastros);
  // MUN_CODIGO differs from the other entries: it is marked as optional and also names the state
  // column, because a municipality is identified here by state and code together, as in the call
  // to ProximoDiaUtil. A new column holding a registry code needs an entry in this list to be
  // checked.
  codigos.ExigeDaLinha(qryCLI, {{u"COB_CODIGO", Cadastros::AgenteCobrador},
                                {u"GCL_CODIGO", Cadastros::GrupoClientes},
                                {u"CRD_CODIGO", Cadastros::Receita},
                                {u"VRP_CODIGO", Cadastros::VendedorRepresentante},
                                {u"CRS_CODIGO", Cadastros::CentroResultados},
                                {u"MUN_UFD_SIGLA", Cadastros::Estado},
                                {u"MUN_CODIGO", Cadastros::Municipio, TPresenca::Opcional, {}, u"MUN_UFD_SIGLA"}});
  // Limits the check to service rows whose CLI_CODIGO is the code of the customer being saved.
  codigos.ExigeDasLinhas(fServicosCliente->qrySCL, u"CLI_CODIGO", GetCodigo(),
                         {{u"SER_CODIGO", Cadastros::Servico},
                          {u"MDS_CODIGO", Cadastros::Modalidade},
                          {u"IND_CODIGO", Cadastros::Indexador},
                          {u"EST_CODIGO", Cadastros::Estabelecimento},
                          {u"CRS_CODIGO", Cadastros::CentroResultados}});
  // The company comes from the record itself, not from EmpresaFinanceiro(), so the codes are
  // looked up in the company the row belongs to.
  codigos.Verifica(qryCLI, LeTexto(u"EMP_CODIGO"));
}

String TdmdVtCliente::ContaContabilDaReceita() {
  // Looks the account up by the revenue class the record holds at this moment, saved or not. Post
  // calls it inside the unit, so a failed read stops the whole save.
  const std::unique_ptr<TNqQuery> query =
      QueryNaConexao(u"select ContaContabil\r\nfrom CRD\r\nwhere EMP_Codigo = :EMP_Codigo and Codigo = :Codigo");
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
  query->ParamByName(u"Codigo")->SetAsString(GetReceita());
  query->Open();
  return query->Eof() ? String() : query->FieldByName(u"CONTACONTABIL")->AsString();
}

void TdmdVtCliente::Delete() {
  Intencao = u"E";
  VerificaSelecionado(qryCLI);
  // Code and audit text are taken before the deletion. Afterwards the getters would read whichever
  // customer has become current, and the audit row would describe the wrong one.
  const String codigo = GetCodigo();
  const String texto = TTextoAuditoria()
                           .Linha(u"[DADOS]")
                           .Campo(u"EMPRESA", EmpresaDaSessao())
                           .Campo(u"CODIGO", codigo)
                           .Campo(u"NOME", GetNome())
                           .Campo(u"CNPJCPF", GetCNPJCPF())
                           .Linha(u"Excluído através da DARuz.dll")
                           .Texto();
  ExcluiComoUmaUnidade(qryCLI, {}, [&] { GravaAuditoria(u"CLI", u"E", codigo, texto); });
  // Reached only when the deletion succeeded; an exception leaves the services module as it was.
  AbreFilhos();
}

// ---- finding

bool TdmdVtCliente::AbrePor(StringView Coluna, const String& Valor) {
  // Valor is turned into an SQL literal by StrToSQL, but Coluna enters the condition as it is, so
  // it must be a fixed column name from the code and not text from a caller outside. The company
  // condition keeps customers of other companies out of the result.
  const bool achou =
      AbreComCondicao(qryCLI, CondicaoEmpresa(EmpresaFinanceiro()) + u" and " + String(Coluna) + u"=" + StrToSQL(Valor));
  // Done even when no customer was found, so that the services of the previous one do not stay on
  // view.
  AbreFilhos();
  return achou;
}

// The number is compared exactly as given; no dots, dashes or slashes are removed here.
bool TdmdVtCliente::Find(const String& CNPJCPF) { return AbrePor(u"CNPJCPF", CNPJCPF); }

bool TdmdVtCliente::FindCodigo(const String& Codigo) {
  // Brings the argument to the form SetCodigo stores: "42 " loses its trailing space and is filled
  // to "000042". An unfilled "42" would not equal the stored text.
  return AbrePor(u"CODIGO", FillLeft(TrimTrailingSpaces(Codigo), Campo(u"CODIGO")->Size(), u'0'));
}

// Several customers may share an identifier, and then all of them are opened;
// CancelamentoTodosServicosAtivos refuses to act in that case.
bool TdmdVtCliente::FindIdentificador(const String& Identificador) { return AbrePor(u"Identificador", Identificador); }

// ---- instalment lists

String TdmdVtCliente::Linhas(TNqQuery* Query, const std::function<String(TNqQuery*)>& Linha) {
  String resultado;
  // Starts at the row the query stands on, so it expects one just opened, and gives an empty
  // string when there are no rows. Linha must only read the current row: moving the query itself
  // would skip lines.
  for (; !Query->Eof(); Query->Next()) resultado += Linha(Query);
  return resultado;
}

String TdmdVtCliente::VencimentosEmAberto() {
  // Diverse instalments, cheques and cards come from three tables of like shape. The parts use the
  // same parameter names, so each value is set once below. There is no order by, so callers must
  // not count on the sequence of lines.
  const std::unique_ptr<TNqQuery> query =
      QueryNaConexao(SelectEmAberto(u"VDR") + u"union all " + SelectEmAberto(u"VHR") + u"union all " +
                     SelectEmAberto(u"VCR"));
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
  query->ParamByName(u"CLI_Codigo")->SetAsString(GetCodigo());
  query->Open();
  return Linhas(query.get(), [](TNqQuery* q) {
    return q->FieldByName(u"CRE_Codigo")->AsString() + u";" + q->FieldByName(u"Sequencial")->AsString() + u"\r\n";
  });
}

String TdmdVtCliente::VencimentosBoletosEmAberto() {
  const std::unique_ptr<TNqQuery> query = QueryNaConexao(kBoletosEmAberto);
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
  query->ParamByName(u"CLI_Codigo")->SetAsString(GetCodigo());
  // The limit for the issue date comes from DataHoraServidor rather than from the clock of this
  // machine, so invoices dated later are left out.
  query->ParamByName(u"DataAtual")->SetAsDateTime(DataHoraServidor(true));
  query->Open();
  return Linhas(query.get(), [](TNqQuery* q) {
    String linha;
    // Follows the select list of kBoletosEmAberto without naming its columns. Each value is
    // followed by ";", the last one too, so the adjusted due date can be appended directly as the
    // fourteenth field.
    for (int i = 0; i < q->FieldCount(); ++i) linha += q->Fields()->GetField(i)->AsString() + u";";
    // The holiday calendar depends on the customer's state and municipality, which is why the
    // query selects both. The original DTVENC stays in the fourth field: a due date that falls on
    // a holiday shows the holiday there and the next business day at the end of the line.
    const TDateTime vencimento =
        ProximoDiaUtil(q->FieldByName(u"MUN_UFD_SIGLA")->AsString(), q->FieldByName(u"MUN_CODIGO")->AsString(),
                       q->FieldByName(u"DTVENC")->AsDateTime());
    return linha + DateToStr(vencimento) + u"\r\n";
  });
}

String TdmdVtCliente::VencimentosGeral(bool ConsideraCancelados) {
  // With ConsideraCancelados false the cancelled rows are already left out by the SQL, so the
  // state "Cancelado" cannot occur, and an instalment both renegotiated and cancelled is missing
  // from the list too.
  const std::unique_ptr<TNqQuery> query =
      QueryNaConexao(SelectGeral(u"VDR", u"Diverso", ConsideraCancelados) + u"union all " +
                     SelectGeral(u"VHR", u"Cheque", ConsideraCancelados) + u"union all " +
                     SelectGeral(u"VCR", u"Cartao", ConsideraCancelados));
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
  query->ParamByName(u"CLI_Codigo")->SetAsString(GetCodigo());
  query->Open();
  return Linhas(query.get(), [](TNqQuery* q) {
    String estado = u"Aberto";
    // The first match wins. A row with Renegociado 2, a DtCancel and Quitado 1 is "Renegociado";
    // with a count of 0 it would be "Cancelado", and without the date as well "Quitado". A Quitado
    // other than 1 leaves it "Aberto".
    if (q->FieldByName(u"Renegociado")->AsInteger() > 0)
      estado = u"Renegociado";
    else if (!q->FieldByName(u"DtCancel")->IsNull())
      estado = u"Cancelado";
    else if (q->FieldByName(u"Quitado")->AsInteger() == 1)
      estado = u"Quitado";
    return q->FieldByName(u"TipoVenc")->AsString() + u";" + q->FieldByName(u"CRE_Codigo")->AsString() + u";" +
           q->FieldByName(u"Sequencial")->AsString() + u";" + estado + u"\r\n";
  });
}

void TdmdVtCliente::CancelamentoTodosServicosAtivos(TDateTime DtCancelamento, const String& ObsCancel) {
  // Kept in a local because both the search and the error message use it.
  const String identificador = GetIdentificador();
  const std::unique_ptr<TNqQuery> clientes = QueryNaConexao(
      u"select Codigo from CLI where CLI.EMP_Codigo = :EMP_Codigo and CLI.Identificador = :Identificador");
  clientes->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
  clientes->ParamByName(u"Identificador")->SetAsString(identificador);
  clientes->Open();
  if (clientes->Eof()) return;
  // Stepping to a second row tells one customer from several without counting them: at the end
  // after this step there was exactly one.
  clientes->Next();
  if (!clientes->Eof())
    throw Exception(u"Mais de um cliente cadastrado com o mesmo identificador (" +
                    EscapeControlCharacters(identificador, u"|") + u").");

  // The update goes by the code of the current record; the query above serves only to make sure
  // that the identifier belongs to a single customer.
  const String codigo = GetCodigo();
  // The services' module then lists them as stored.
  fServicosCliente->GravaPorComando([&] {
    try {
      // Writes to SCL directly, past the rows held in qrySCL, which would otherwise go on showing
      // the old cancellation data. That is why the command runs inside GravaPorComando.
      const std::unique_ptr<TNqQuery> query = QueryNaConexao(
          u"update SCL set DtCancel =:DtCancel, ObsCancel =:ObsCancel where SCL.EMP_Codigo =:EMP_Codigo and "
          u"SCL.CLI_Codigo =:CLI_Codigo");
      query->ParamByName(u"DtCancel")->SetAsDateTime(DtCancelamento);
      query->ParamByName(u"ObsCancel")->SetAsMemo(ObsCancel);
      query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
      query->ParamByName(u"CLI_Codigo")->SetAsString(codigo);
      query->ExecSQL();
    } catch (const Exception& e) {
      // A dropped connection is the cause itself, as at every other call.
      if (RecusaPorTransacaoPerdida(e) || ConexaoPerdida()) throw;
      // The new message replaces the one from the database and names only the customer, so the
      // details of the failure do not reach the caller.
      throw Exception(u"Erro ao efetuar cancelamento de todos os serviços do cliente (" +
                      EscapeControlCharacters(codigo, u"|") + u")");
    }
  });
}

// ---- columns

String TdmdVtCliente::GetCodigo() { return LeTexto(u"CODIGO"); }
void TdmdVtCliente::SetCodigo(const String& Value) {
  // Must format the code as FindCodigo does, or a customer saved through here could not be found
  // by the same input: "42" becomes "000042" in both.
  GravaTexto(u"CODIGO", FillLeft(TrimTrailingSpaces(Value), Campo(u"CODIGO")->Size(), u'0'));
}
String TdmdVtCliente::GetNome() { return LeTexto(u"NOME"); }
void TdmdVtCliente::SetNome(const String& Value) { GravaTexto(u"NOME", Value); }
String TdmdVtCliente::GetNomeFantasia() { return LeTexto(u"NOMEFANTASIA"); }
void TdmdVtCliente::SetNomeFantasia(const String& Value) { GravaTexto(u"NOMEFANTASIA", Value); }
void TdmdVtCliente::SetSenhaPortal(const String& Value) { GravaTexto(u"SENHAPORTAL", Value); }
String TdmdVtCliente::GetSenhaPortal() { return LeTexto(u"SENHAPORTAL"); }
String TdmdVtCliente::GetCNPJCPF() { return LeTexto(u"CNPJCPF"); }
void TdmdVtCliente::SetCNPJCPF(const String& Value) { GravaTexto(u"CNPJCPF", Value); }
String TdmdVtCliente::GetCEP() { return LeTexto(u"ENDCEP"); }
void TdmdVtCliente::SetCEP(const String& Value) { GravaTexto(u"ENDCEP", Value); }
String TdmdVtCliente::GetLogradouro() { return LeTexto(u"ENDLOGRADOURO"); }
void TdmdVtCliente::SetLogradouro(const String& Value) { GravaTexto(u"ENDLOGRADOURO", Value); }
String TdmdVtCliente::GetBairro() { return LeTexto(u"ENDBAIRRO"); }
void TdmdVtCliente::SetBairro(const String& Value) { GravaTexto(u"ENDBAIRRO", Value); }
String TdmdVtCliente::GetNumero() { return LeTexto(u"ENDNUMERO"); }
void TdmdVtCliente::SetNumero(const String& Value) { GravaTexto(u"ENDNUMERO", Value); }
String TdmdVtCliente::GetComplemento() { return LeTexto(u"ENDCOMPLEMENTO"); }
void TdmdVtCliente::SetComplemento(const String& Value) { GravaTexto(u"ENDCOMPLEMENTO", Value); }
String TdmdVtCliente::GetUF() { return LeTexto(u"MUN_UFD_SIGLA"); }
// The seven registry codes that VerificaCadastros checks on the customer are written with
// GravaCodigoOuNulo instead of GravaTexto, so that an absent code is held as null and not as an
// empty text. A setter for a further registry code should do the same.
void TdmdVtCliente::SetUF(const String& Value) { GravaCodigoOuNulo(u"MUN_UFD_SIGLA", Value); }
String TdmdVtCliente::GetCidade() { return LeTexto(u"MUN_CODIGO"); }
// The code has a meaning only together with the state in MUN_UFD_SIGLA, so a change of state
// normally calls for setting both.
void TdmdVtCliente::SetCidade(const String& Value) { GravaCodigoOuNulo(u"MUN_CODIGO", Value); }
String TdmdVtCliente::GetDDD() { return LeTexto(u"DDD"); }
void TdmdVtCliente::SetDDD(const String& Value) { GravaTexto(u"DDD", Value); }
String TdmdVtCliente::GetFone() { return LeTexto(u"FONE"); }
void TdmdVtCliente::SetFone(const String& Value) { GravaTexto(u"FONE", Value); }
String TdmdVtCliente::GetFax() { return LeTexto(u"FAX"); }
void TdmdVtCliente::SetFax(const String& Value) { GravaTexto(u"FAX", Value); }
String TdmdVtCliente::GetEmail() { return LeTexto(u"EMAIL"); }
void TdmdVtCliente::SetEmail(const String& Value) { GravaTexto(u"EMAIL", Value); }
String TdmdVtCliente::GetContato() { return LeTexto(u"CONTATO"); }
void TdmdVtCliente::SetContato(const String& Value) { GravaTexto(u"CONTATO", Value); }
String TdmdVtCliente::GetSite() { return LeTexto(u"SITE"); }
void TdmdVtCliente::SetSite(const String& Value) { GravaTexto(u"SITE", Value); }
String TdmdVtCliente::GetRG() { return LeTexto(u"RG"); }
void TdmdVtCliente::SetRG(const String& Value) { GravaTexto(u"RG", Value); }
String TdmdVtCliente::GetIE() { return LeTexto(u"IE"); }
void TdmdVtCliente::SetIE(const String& Value) { GravaTexto(u"IE", Value); }
String TdmdVtCliente::GetGrupo() { return LeTexto(u"GCL_CODIGO"); }
void TdmdVtCliente::SetGrupo(const String& Value) { GravaCodigoOuNulo(u"GCL_CODIGO", Value); }
String TdmdVtCliente::GetAgenteCobrador() { return LeTexto(u"COB_CODIGO"); }
void TdmdVtCliente::SetAgenteCobrador(const String& Value) { GravaCodigoOuNulo(u"COB_CODIGO", Value); }
String TdmdVtCliente::GetReceita() { return LeTexto(u"CRD_CODIGO"); }
// Changing the revenue class leaves CONTACONTABIL alone. Post fetches the account of the new class
// only if that field is empty, so to take it over the caller clears the account first.
void TdmdVtCliente::SetReceita(const String& Value) { GravaCodigoOuNulo(u"CRD_CODIGO", Value); }
String TdmdVtCliente::GetContaContabil() { return LeTexto(u"CONTACONTABIL"); }
void TdmdVtCliente::SetContaContabil(const String& Value) { GravaTexto(u"CONTACONTABIL", Value); }
std::int32_t TdmdVtCliente::GetExterior() { return LeInteiro(u"EXTERIOR"); }
// Only the value 1 means abroad; Post stores any other as 0, so a 2 set here reads back as 0 after
// saving.
void TdmdVtCliente::SetExterior(std::int32_t Value) { GravaInteiro(u"EXTERIOR", Value); }
String TdmdVtCliente::GetReferencia() { return LeTexto(u"REFERENCIA"); }
void TdmdVtCliente::SetReferencia(const String& Value) { GravaTexto(u"REFERENCIA", Value); }
String TdmdVtCliente::GetVendedorRepresentante() { return LeTexto(u"VRP_CODIGO"); }
void TdmdVtCliente::SetVendedorRepresentante(const String& Value) { GravaCodigoOuNulo(u"VRP_CODIGO", Value); }
std::int32_t TdmdVtCliente::GetDiaVencimento() { return LeInteiro(u"VENCIMENTO"); }
// Stored as given; no range of days is enforced here.
void TdmdVtCliente::SetDiaVencimento(std::int32_t Value) { GravaInteiro(u"VENCIMENTO", Value); }
std::int32_t TdmdVtCliente::GetEtiqueta() { return LeInteiro(u"ETIQUETA"); }
void TdmdVtCliente::SetEtiqueta(std::int32_t Value) { GravaInteiro(u"ETIQUETA", Value); }
std::int32_t TdmdVtCliente::GetGeraNFAuto() { return LeInteiro(u"GERANFAUTO"); }
void TdmdVtCliente::SetGeraNFAuto(std::int32_t Value) { GravaInteiro(u"GERANFAUTO", Value); }
// Reads the column ISS, while the rate is kept in ALIQISS and the INSS flag in RETEMINSS, whose
// name is easily mistaken for this property's.
std::int32_t TdmdVtCliente::GetRetemISS() { return LeInteiro(u"ISS"); }
void TdmdVtCliente::SetRetemISS(std::int32_t Value) { GravaInteiro(u"ISS", Value); }
std::int32_t TdmdVtCliente::GetRetemINSS() { return LeInteiro(u"RETEMINSS"); }
void TdmdVtCliente::SetRetemINSS(std::int32_t Value) { GravaInteiro(u"RETEMINSS", Value); }
String TdmdVtCliente::GetIM() { return LeTexto(u"IM"); }
void TdmdVtCliente::SetIM(const String& Value) { GravaTexto(u"IM", Value); }
double TdmdVtCliente::GetAliquotaISS() { return LeReal(u"ALIQISS"); }
void TdmdVtCliente::SetAliquotaISS(double Value) { GravaReal(u"ALIQISS", Value); }
String TdmdVtCliente::GetCentroResultado() { return LeTexto(u"CRS_CODIGO"); }
void TdmdVtCliente::SetCentroResultado(const String& Value) { GravaCodigoOuNulo(u"CRS_CODIGO", Value); }
String TdmdVtCliente::GetIdentificador() { return LeTexto(u"IDENTIFICADOR"); }
// Uniqueness is not tested on writing. It matters later, when the cancellation of all services
// demands that the identifier belong to one customer.
void TdmdVtCliente::SetIdentificador(const String& Value) { GravaTexto(u"IDENTIFICADOR", Value); }
String TdmdVtCliente::GetCelular() { return LeTexto(u"CELULAR"); }
void TdmdVtCliente::SetCelular(const String& Value) { GravaTexto(u"CELULAR", Value); }
TDateTime TdmdVtCliente::GetDtNascimento() { return LeData(u"DTNASCIMENTO"); }
void TdmdVtCliente::SetDtNascimento(TDateTime Value) { GravaData(u"DTNASCIMENTO", Value); }
String TdmdVtCliente::GetSexo() { return LeTexto(u"SEXO"); }
void TdmdVtCliente::SetSexo(const String& Value) { GravaTexto(u"SEXO", Value); }
// A second name for the column behind GetVendedorRepresentante: a value set through either
// property is seen through both.
String TdmdVtCliente::GetRepresentante() { return LeTexto(u"VRP_CODIGO"); }
void TdmdVtCliente::SetRepresentante(const String& Value) { GravaCodigoOuNulo(u"VRP_CODIGO", Value); }
// Ten free texts of up to 255 characters, each property tied to the column with the same number.
// None of them is checked or interpreted in this class.
String TdmdVtCliente::GetCampoExtra1() { return LeTexto(u"CAMPOEXTRA1"); }
void TdmdVtCliente::SetCampoExtra1(const String& Value) { GravaTexto(u"CAMPOEXTRA1", Value); }
String TdmdVtCliente::GetCampoExtra2() { return LeTexto(u"CAMPOEXTRA2"); }
void TdmdVtCliente::SetCampoExtra2(const String& Value) { GravaTexto(u"CAMPOEXTRA2", Value); }
String TdmdVtCliente::GetCampoExtra3() { return LeTexto(u"CAMPOEXTRA3"); }
void TdmdVtCliente::SetCampoExtra3(const String& Value) { GravaTexto(u"CAMPOEXTRA3", Value); }
String TdmdVtCliente::GetCampoExtra4() { return LeTexto(u"CAMPOEXTRA4"); }
void TdmdVtCliente::SetCampoExtra4(const String& Value) { GravaTexto(u"CAMPOEXTRA4", Value); }
String TdmdVtCliente::GetCampoExtra5() { return LeTexto(u"CAMPOEXTRA5"); }
void TdmdVtCliente::SetCampoExtra5(const String& Value) { GravaTexto(u"CAMPOEXTRA5", Value); }
String TdmdVtCliente::GetCampoExtra6() { return LeTexto(u"CAMPOEXTRA6"); }
void TdmdVtCliente::SetCampoExtra6(const String& Value) { GravaTexto(u"CAMPOEXTRA6", Value); }
String TdmdVtCliente::GetCampoExtra7() { return LeTexto(u"CAMPOEXTRA7"); }
void TdmdVtCliente::SetCampoExtra7(const String& Value) { GravaTexto(u"CAMPOEXTRA7", Value); }
String TdmdVtCliente::GetCampoExtra8() { return LeTexto(u"CAMPOEXTRA8"); }
void TdmdVtCliente::SetCampoExtra8(const String& Value) { GravaTexto(u"CAMPOEXTRA8", Value); }
String TdmdVtCliente::GetCampoExtra9() { return LeTexto(u"CAMPOEXTRA9"); }
void TdmdVtCliente::SetCampoExtra9(const String& Value) { GravaTexto(u"CAMPOEXTRA9", Value); }
String TdmdVtCliente::GetCampoExtra10() { return LeTexto(u"CAMPOEXTRA10"); }
void TdmdVtCliente::SetCampoExtra10(const String& Value) { GravaTexto(u"CAMPOEXTRA10", Value); }

// Hands out the one services module created in the constructor, not a copy: its rows change
// whenever another customer is opened, also for a caller that obtained the interface earlier.
IPtr<IServicosCliente> TdmdVtCliente::GetServicosCliente() { return IPtr<IServicosCliente>(fServicosCliente); }
