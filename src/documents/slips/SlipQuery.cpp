/*
 * Selects the open instalments of a period, or of a stored selection, and works out for each row
 * the slip's number, amounts, bar code and instruction text. The constructor declares the fields
 * of dqrMain and the temporary tables. OpenQuery then runs the SQL and walks the rows once,
 * leaving an entry per instalment in dltNumeraBoletos. The calculated fields depend on that table:
 * dqrMainCalcFields finds the row's entry by receivable and sequence, and without one it fills in
 * only amounts and dates. MontarInstrucoes and MontarReajustes read the current row of dqrMain, so
 * the caller positions it first.
 */
#include "documents/slips/SlipQuery.h"

#include <array>
#include <memory>
#include <utility>

#include "documents/slips/SlipCalculation.h"
#include "documents/slips/SlipNumberDraw.h"
#include "documents/slips/SlipNumbering.h"
#include "facade/VtConversoes.h"
#include "facade/VtModulos.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqSQLDialect.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/NqTempTable.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/Variant.h"

namespace {

// The select list and joins of dqrMain; "@CLIENTE@" becomes the customer's name column,
// "@INNERJOINMVDR@" the selection's join and "@WHERE@" the filter.
constexpr StringView kSqlBoletos =
    u"select VDR.CRE_CODIGO, VDR.SEQUENCIAL, CLI1.CNPJCPF, CRE.DTEMISSAO, VDR.DTVENC, VDR.VALOR,\r\n"
    u"  CRE.VALOR as CRE_VALOR, CRE.ISS, CRE.IRRF, VDR.COB_CODIGO, VDR.NRBOLETO, VDR.IDBLOQUETE as VDR_IDBLOQUETE,\r\n"
    u"  CLI1.Codigo as CLI_CODIGO, @CLIENTE@, CLI1.ENDLOGRADOURO, CLI1.ENDNUMERO, CLI1.ENDCOMPLEMENTO,\r\n"
    u"  CLI1.ENDBAIRRO, CLI1.ENDCEP, EST.DDD, EST.FONE, MUN1.NOME as CIDADE, CLI1.MUN_UFD_SIGLA,\r\n"
    u"  COB.NOME as COB_NOME, COB.CONTA, COB.DVCONTA, COB.CARTEIRA, BAN.NUMERO as BAN_NUMERO, BAN.DV as BAN_DV,\r\n"
    u"  COB.PREFAG, COB.DVPREFAG, COB.CONVENIO, EST.CNPJCPF as EST_CNPJCPF, COB.BLOQINI, COB.BLOQFIM,\r\n"
    u"  COB.IdBloquete, EMP.Logotipo, EST.Nome as EST_NOME, CRE.PIS, CRE.COFINS, CRE.CSL, CRE.DOCUMENTO,\r\n"
    u"  CLI1.DebAutomatico, CRE.MesAnoComp,\r\n"
    u"  (select Max(NFS.NUMERO) from nfs where nfs.emp_codigo = vdr.emp_codigo and nfs.cre_codigo = vdr.cre_codigo\r\n"
    u"     and nfs.cancelada = 0) as NFS_CODIGO,\r\n"
    u"  (select Max(NFS.NFe_Numero) from nfs where nfs.emp_codigo = vdr.emp_codigo and nfs.cre_codigo = "
    u"vdr.cre_codigo\r\n"
    u"     and nfs.cancelada = 0) as NFSe_Codigo,\r\n"
    u"  (select Max(NFS.NFe_CodVeri) from nfs where nfs.emp_codigo = vdr.emp_codigo and nfs.cre_codigo = "
    u"vdr.cre_codigo\r\n"
    u"     and nfs.cancelada = 0) as NFe_CodVeri,\r\n"
    u"  CLI1.cli_pagador as CLI_PAGADOR, CLI_PAG.Codigo as PAG_CODIGO, CLI_PAG.CNPJCPF as PAG_CNPJCPF,\r\n"
    u"  CLI_PAG.NOME as PAG_NOME, CLI_PAG.ENDLOGRADOURO as PAG_ENDLOGRADOURO, CLI_PAG.ENDNUMERO as PAG_ENDNUMERO,\r\n"
    u"  CLI_PAG.ENDCOMPLEMENTO as PAG_ENDCOMPLEMENTO, CLI_PAG.ENDBAIRRO as PAG_ENDBAIRRO, CLI_PAG.ENDCEP as PAG_CEP,\r\n"
    u"  CLI_PAG.MUN_UFD_SIGLA as PAG_MUN_UFD_SIGLA, MUN_PAG.NOME as PAG_CIDADE, VDR.DESCONTO as DESCPREV,\r\n"
    u"  CRE.TIPOGERACAO, CLI1.Email as CLI_EMAIL, CLI_PAG.Email as CLI_PAG_Email, CRE.OBS, CLI1.RG, CRE.INSS,\r\n"
    u"  CRE.PISCOFINSCSL, CLI1.CRS_Codigo, CLI1.REFERENCIA, CRS.Nome as CRS_Nome, COB.CodigoOperacao,\r\n"
    u"  CRE.FAT_Codigo, VDR.Titulo as VDR_Titulo, COB.NaoUtilizarCodConvenio as COB_NaoUtilizarCodConvenio,\r\n"
    u"  EST.Codigo as EST_Codigo, EMP.NOME as EMP_NOME, CLI1.Identificador as CLI_IDENTIFICADOR, COB.MODALIDADE,\r\n"
    u"  VDR.DTCONCESSAODESC\r\n"
    u"from VDR\r\n"
    u"left join CRE on CRE.EMP_CODIGO = VDR.EMP_CODIGO and CRE.CODIGO = VDR.CRE_CODIGO\r\n"
    u"left join EST on EST.EMP_CODIGO = CRE.EMP_CODIGO and EST.CODIGO = CRE.EST_CODIGO\r\n"
    u"left join COB on VDR.EMP_CODIGO = COB.EMP_CODIGO and VDR.COB_CODIGO = COB.CODIGO\r\n"
    u"left join BAN on COB.EMP_CODIGO = BAN.EMP_CODIGO and COB.BAN_CODIGO = BAN.CODIGO\r\n"
    u"left join CLI CLI1 on CLI1.EMP_CODIGO = CRE.EMP_CODIGO and CLI1.CODIGO = CRE.CLI_CODIGO\r\n"
    u"left join CLI CLI_PAG on CLI_PAG.EMP_CODIGO = CRE.EMP_CODIGO and CLI_PAG.CODIGO = CLI1.cli_pagador\r\n"
    u"left join MUN MUN1 on MUN1.UFD_SIGLA  = CLI1.MUN_UFD_SIGLA and MUN1.CODIGO = CLI1.MUN_CODIGO\r\n"
    u"left join MUN MUN_PAG on MUN_PAG.UFD_SIGLA  = CLI_PAG.MUN_UFD_SIGLA and MUN_PAG.CODIGO = CLI_PAG.MUN_CODIGO\r\n"
    u"left join EMP on VDR.EMP_CODIGO = EMP.CODIGO\r\n"
    u"left join CRS on CRS.EMP_CODIGO = EMP.CODIGO and CRS.CODIGO = CLI1.CRS_CODIGO\r\n"
    u"@INNERJOINMVDR@ \r\n"
    u"@WHERE@";

// The due dates of the same instalments as kSqlBoletos. It carries the same two markers, so
// MontaSql serves both texts, and it joins CRE because kWhere tests columns of that table.
constexpr StringView kSqlVencimentos =
    u"select VDR.DtVenc, VDR.Valor, CRE.Codigo as CRE_Codigo, VDR.Sequencial\r\n"
    u"from VDR left join CRE on VDR.EMP_Codigo = CRE.EMP_Codigo and VDR.CRE_Codigo = CRE.Codigo\r\n"
    u"@INNERJOINMVDR@ \r\n"
    u"@WHERE@";

// Open, uncancelled instalments of the company's receivables issued in the period.
constexpr StringView kWhere =
    u"where cre.emp_codigo = :EMP_Codigo and cre.dtemissao between :DtIni and :DtFim   and vdr.dtcancel is null "
    u"and vdr.quitado = 0";

// The same conditions again as filters of VDR alone, so the engine drops an instalment before
// it joins the other tables to it (the joins and the filter above stay as they are: same rows,
// same order, VDR read first).
constexpr StringView kFiltroPeriodo =
    u" and exists (select 1 from CRE SEL_CRE where SEL_CRE.EMP_CODIGO = VDR.EMP_CODIGO and SEL_CRE.CODIGO = "
    u"VDR.CRE_CODIGO and SEL_CRE.EMP_CODIGO = :EMP_Codigo and SEL_CRE.DTEMISSAO between :DtIni and :DtFim)";
// Takes the place of kFiltroPeriodo when a selection is given. The period test in kWhere still
// applies then, so a selected instalment issued outside DtIni to DtFim is not returned.
constexpr StringView kFiltroSelecao =
    u" and exists (select 1 from MVDR SEL_MVDR where SEL_MVDR.ID = :MVDR_Selector and SEL_MVDR.EMP_CODIGO = "
    u"VDR.EMP_CODIGO and SEL_MVDR.CRE_CODIGO = VDR.CRE_CODIGO and SEL_MVDR.VDR_SEQUENCIAL = VDR.SEQUENCIAL)";

// Being an inner join, it returns an instalment once per matching MVDR row: two rows with the same
// ID and instalment would give two slips. The exists in kFiltroSelecao never multiplies rows.
constexpr StringView kJoinSelecao =
    u"inner join MVDR on MVDR.EMP_CODIGO = VDR.EMP_CODIGO AND MVDR.CRE_CODIGO = VDR.CRE_CODIGO AND "
    u"MVDR.VDR_SEQUENCIAL = VDR.SEQUENCIAL AND MVDR.ID = :MVDR_Selector";

// Printed in place of the whole instruction text when the customer pays by automatic debit; no
// placeholder is replaced in it.
constexpr StringView kDebitoAutomatico =
    u"Prezado Cliente:\r\nO valor desta fatura foi informado ao seu banco para débito em conta corrente na data do "
    u"vencimento. Confirme se o débito foi efetivado. Não ocorrendo, procure o seu banco.";

// The kind of field object DeclaraCampo creates. A new value needs its own case there, or the
// field pointer stays null and is used all the same.
enum class TTipo { Texto, Inteiro, Real, Data, Blob };

// One declared field of dqrMain. Nome has to agree with the column name or alias in kSqlBoletos,
// and with the name TCampos looks up.
struct TCampo {
  StringView Nome;
  TTipo Tipo;
  int Tamanho;  // texts: the declared width; 0: the framework's default
  // Read for TTipo::Real alone; on the other kinds it has no effect.
  bool Valor;   // shown ",0.00"
};

// The stored fields of dqrMain in the order of the select list.
constexpr TCampo kCampos[] = {
    {u"CRE_CODIGO", TTipo::Texto, 11, false},      {u"SEQUENCIAL", TTipo::Inteiro, 0, false},
    {u"CNPJCPF", TTipo::Texto, 14, false},         {u"DTEMISSAO", TTipo::Data, 0, false},
    {u"DTVENC", TTipo::Data, 0, false},            {u"VALOR", TTipo::Real, 0, true},
    {u"CRE_VALOR", TTipo::Real, 0, true},          {u"ISS", TTipo::Real, 0, true},
    {u"IRRF", TTipo::Real, 0, true},               {u"COB_CODIGO", TTipo::Texto, 4, false},
    {u"NRBOLETO", TTipo::Texto, 0, false},         {u"VDR_IDBLOQUETE", TTipo::Inteiro, 0, false},
    {u"CLI_CODIGO", TTipo::Texto, 6, false},       {u"CLI_NOME", TTipo::Texto, 40, false},
    {u"ENDLOGRADOURO", TTipo::Texto, 60, false},   {u"ENDNUMERO", TTipo::Texto, 10, false},
    {u"ENDCOMPLEMENTO", TTipo::Texto, 0, false},   {u"ENDBAIRRO", TTipo::Texto, 30, false},
    {u"ENDCEP", TTipo::Texto, 8, false},           {u"DDD", TTipo::Texto, 4, false},
    {u"FONE", TTipo::Texto, 8, false},             {u"CIDADE", TTipo::Texto, 30, false},
    {u"MUN_UFD_SIGLA", TTipo::Texto, 2, false},    {u"COB_NOME", TTipo::Texto, 40, false},
    {u"CONTA", TTipo::Texto, 8, false},            {u"DVCONTA", TTipo::Texto, 2, false},
    {u"CARTEIRA", TTipo::Inteiro, 0, false},       {u"BAN_NUMERO", TTipo::Texto, 3, false},
    {u"BAN_DV", TTipo::Texto, 1, false},           {u"PREFAG", TTipo::Texto, 4, false},
    {u"DVPREFAG", TTipo::Texto, 1, false},         {u"CONVENIO", TTipo::Texto, 0, false},
    {u"EST_CNPJCPF", TTipo::Texto, 14, false},     {u"BLOQINI", TTipo::Texto, 0, false},
    {u"BLOQFIM", TTipo::Texto, 0, false},          {u"IDBLOQUETE", TTipo::Inteiro, 0, false},
    {u"LOGOTIPO", TTipo::Blob, 0, false},          {u"EST_NOME", TTipo::Texto, 80, false},
    {u"PIS", TTipo::Real, 0, false},               {u"COFINS", TTipo::Real, 0, false},
    {u"CSL", TTipo::Real, 0, false},               {u"DOCUMENTO", TTipo::Texto, 0, false},
    {u"DEBAUTOMATICO", TTipo::Inteiro, 0, false},  {u"MesAnoComp", TTipo::Texto, 6, false},
    {u"NFS_CODIGO", TTipo::Texto, 10, false},      {u"NFSe_Codigo", TTipo::Texto, 47, false},
    {u"NFe_CodVeri", TTipo::Texto, 40, false},     {u"CLI_PAGADOR", TTipo::Texto, 6, false},
    {u"PAG_CODIGO", TTipo::Texto, 6, false},       {u"PAG_CNPJCPF", TTipo::Texto, 14, false},
    {u"PAG_NOME", TTipo::Texto, 80, false},        {u"PAG_ENDLOGRADOURO", TTipo::Texto, 60, false},
    {u"PAG_ENDNUMERO", TTipo::Texto, 10, false},   {u"PAG_ENDCOMPLEMENTO", TTipo::Texto, 0, false},
    {u"PAG_ENDBAIRRO", TTipo::Texto, 30, false},   {u"PAG_CEP", TTipo::Texto, 8, false},
    {u"PAG_MUN_UFD_SIGLA", TTipo::Texto, 2, false}, {u"PAG_CIDADE", TTipo::Texto, 30, false},
    {u"DESCPREV", TTipo::Real, 0, false},          {u"TIPOGERACAO", TTipo::Texto, 1, false},
    {u"CLI_EMAIL", TTipo::Texto, 254, false},      {u"CLI_PAG_Email", TTipo::Texto, 80, false},
    {u"OBS", TTipo::Blob, 0, false},               {u"RG", TTipo::Texto, 0, false},
    {u"INSS", TTipo::Real, 0, true},               {u"PISCOFINSCSL", TTipo::Real, 0, true},
    {u"CRS_CODIGO", TTipo::Texto, 11, false},      {u"REFERENCIA", TTipo::Texto, 100, false},
    {u"CRS_Nome", TTipo::Texto, 40, false},        {u"CodigoOperacao", TTipo::Texto, 3, false},
    {u"FAT_Codigo", TTipo::Inteiro, 0, false},     {u"VDR_Titulo", TTipo::Texto, 0, false},
    {u"COB_NaoUtilizarCodConvenio", TTipo::Inteiro, 0, false}, {u"EST_Codigo", TTipo::Texto, 4, false},
    {u"EMP_NOME", TTipo::Texto, 60, false},        {u"CLI_IDENTIFICADOR", TTipo::Texto, 0, false},
    {u"MODALIDADE", TTipo::Inteiro, 0, false},     {u"DTCONCESSAODESC", TTipo::Data, 0, false},
};

// The calculated fields, filled by dqrMainCalcFields.
constexpr TCampo kCalculados[] = {
    {u"DtVencCalc", TTipo::Data, 0, false},      {u"ValorCalc", TTipo::Real, 0, true},
    {u"NovoValorJuros", TTipo::Real, 0, true},   {u"NovoValorMulta", TTipo::Real, 0, true},
    {u"numbanco", TTipo::Texto, 5, false},       {u"agencedente", TTipo::Texto, 50, false},
    {u"nossnumero", TTipo::Texto, 0, false},     {u"linhadigitavel", TTipo::Texto, 60, false},
    {u"cbarra", TTipo::Texto, 44, false},        {u"campolivre", TTipo::Texto, 55, false},
    {u"Bloquete", TTipo::Texto, 0, false},
};

// Creates the field object that fits the kind and hands it to `owner`; nothing here deletes it.
// The field joins the dataset last, when its name and size are already set.
TNqField* DeclaraCampo(TComponent* owner, TNqDataSet* dataSet, const TCampo& campo) {
  TNqField* field = nullptr;
  switch (campo.Tipo) {
    case TTipo::Texto: field = new TNqStringField(owner); break;
    case TTipo::Inteiro: field = new TNqIntegerField(owner); break;
    case TTipo::Real: {
      auto* real = new TNqFloatField(owner);
      if (campo.Valor) real->SetDisplayFormat(u",0.00");
      field = real;
      break;
    }
    case TTipo::Data: field = new TNqDateTimeField(owner); break;
    case TTipo::Blob: field = new TNqBlobField(owner); break;
  }
  field->SetFieldName(String(campo.Nome));
  if (campo.Tamanho > 0) field->SetSize(campo.Tamanho);
  field->SetDataSet(dataSet);
  return field;
}

TNqTempTable* NovaTabela(TComponent* owner, const String& nome) {
  auto* table = new TNqTempTable(owner);
  table->SetName(nome);
  return table;
}

// The selection join and the filter put into a stored text, then the text rewritten for the
// current database and the customer's name column chosen.
String MontaSql(StringView texto, bool comSelecao) {
  // Without a selection the marker is replaced by nothing, so the text keeps no trace of MVDR and
  // has no :MVDR_Selector parameter.
  String sql = StringReplace(texto, u"@INNERJOINMVDR@", comSelecao ? kJoinSelecao : StringView(),
                             rfReplaceAll | rfIgnoreCase);
  // kWhere has to come first: both added filters start with " and" and would not stand alone after
  // the joins.
  sql = StringReplace(sql, u"@WHERE@", String(kWhere) + String(comSelecao ? kFiltroSelecao : kFiltroPeriodo),
                      rfReplaceAll | rfIgnoreCase);
  // Translated after the markers are filled, so the join and the filter are rewritten for the
  // database too. "@CLIENTE@" is still in the slip text at this point; OpenQuery replaces it
  // afterwards.
  return TranslateSQL(sql);
}

// Fills the parameters of a text built by MontaSql, so it must run after the text is set.
// `selecao` has to agree with the comSelecao given to MontaSql, because the selector parameter is
// in the text only with a selection.
void AtribuiFiltro(TNqQuery* query, TDateTime dtIni, TDateTime dtFim, int selecao) {
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaSessao());
  // Whole days, as the period's date literals were.
  query->ParamByName(u"DtIni")->SetAsDateTime(DateOf(dtIni));
  // The upper bound is the start of the last day: an issue date stored without a time matches on
  // that day, one stored with a later hour does not.
  query->ParamByName(u"DtFim")->SetAsDateTime(DateOf(dtFim));
  if (selecao != 0) query->ParamByName(u"MVDR_Selector")->SetAsInteger(selecao);
}

String Texto(const TNqDataSet* dataSet, const Char* campo) { return dataSet->FieldByName(campo)->AsString(); }

}  // namespace

// The fields of dqrMain, found by name once and kept as pointers, so that calculating a row does
// not search for each name again. The pointers hold only as long as those field objects do, and a
// field has to be declared before this is built.
struct TSlipQuery::TCampos {
  explicit TCampos(const TNqQuery* query) : query_(query) {}
  TNqField* operator()(const Char* nome) const { return query_->FieldByName(nome); }

  // Has to stay ahead of the field members: members are initialised in the order of declaration,
  // and each initialiser below searches through this pointer.
  const TNqQuery* query_;
  // Stored.
  TNqField* CRE_CODIGO = (*this)(u"CRE_CODIGO");
  TNqField* SEQUENCIAL = (*this)(u"SEQUENCIAL");
  TNqField* DTEMISSAO = (*this)(u"DTEMISSAO");
  TNqField* DTVENC = (*this)(u"DTVENC");
  TNqField* VALOR = (*this)(u"VALOR");
  TNqField* COB_CODIGO = (*this)(u"COB_CODIGO");
  TNqField* NRBOLETO = (*this)(u"NRBOLETO");
  TNqField* CLI_CODIGO = (*this)(u"CLI_CODIGO");
  TNqField* DDD = (*this)(u"DDD");
  TNqField* FONE = (*this)(u"FONE");
  TNqField* CONTA = (*this)(u"CONTA");
  TNqField* DVCONTA = (*this)(u"DVCONTA");
  TNqField* CARTEIRA = (*this)(u"CARTEIRA");
  TNqField* BAN_NUMERO = (*this)(u"BAN_NUMERO");
  TNqField* BAN_DV = (*this)(u"BAN_DV");
  TNqField* PREFAG = (*this)(u"PREFAG");
  TNqField* DVPREFAG = (*this)(u"DVPREFAG");
  TNqField* CONVENIO = (*this)(u"CONVENIO");
  // The agent's COB.IdBloquete. The instalment's own one is selected as VDR_IDBLOQUETE.
  TNqField* IDBLOQUETE = (*this)(u"IDBLOQUETE");
  TNqField* DOCUMENTO = (*this)(u"DOCUMENTO");
  TNqField* DEBAUTOMATICO = (*this)(u"DEBAUTOMATICO");
  // The highest NFe_Numero among the receivable's uncancelled NFS rows. The highest NUMERO is a
  // separate column, NFS_CODIGO.
  TNqField* NFSe_Codigo = (*this)(u"NFSe_Codigo");
  TNqField* NFe_CodVeri = (*this)(u"NFe_CodVeri");
  // The instalment's VDR.DESCONTO under its alias; it feeds [DescontoPrevisto].
  TNqField* DESCPREV = (*this)(u"DESCPREV");
  TNqField* TIPOGERACAO = (*this)(u"TIPOGERACAO");
  TNqField* OBS = (*this)(u"OBS");
  TNqField* CodigoOperacao = (*this)(u"CodigoOperacao");
  TNqField* COB_NaoUtilizarCodConvenio = (*this)(u"COB_NaoUtilizarCodConvenio");
  TNqField* MODALIDADE = (*this)(u"MODALIDADE");
  TNqField* DTCONCESSAODESC = (*this)(u"DTCONCESSAODESC");
  // Calculated.
  TNqField* DtVencCalc = (*this)(u"DtVencCalc");
  TNqField* ValorCalc = (*this)(u"ValorCalc");
  TNqField* NovoValorJuros = (*this)(u"NovoValorJuros");
  TNqField* NovoValorMulta = (*this)(u"NovoValorMulta");
  TNqField* numbanco = (*this)(u"numbanco");
  TNqField* agencedente = (*this)(u"agencedente");
  TNqField* nossnumero = (*this)(u"nossnumero");
  TNqField* linhadigitavel = (*this)(u"linhadigitavel");
  TNqField* cbarra = (*this)(u"cbarra");
  TNqField* campolivre = (*this)(u"campolivre");
  TNqField* Bloquete = (*this)(u"Bloquete");
};

// Sets up everything but opens nothing. The order counts: fields first, then the handlers and the
// pointers that look those fields up.
TSlipQuery::TSlipQuery(TComponent* owner) : TComponent(owner) {
  dqrMain = new TNqQuery(this);
  dqrMain->SetName(u"dqrMain");
  for (const TCampo& campo : kCampos) DeclaraCampo(this, dqrMain, campo);
  // These have no column in the select list; marked as calculated, they get their values from
  // dqrMainCalcFields.
  for (const TCampo& campo : kCalculados)
    DeclaraCampo(this, dqrMain, campo)->SetFieldKind(TNqFieldKind::fkCalculated);
  // Changes only the text shown; code that reads the field through AsString still gets the stored
  // year and month.
  dqrMain->FieldByName(u"MesAnoComp")->OnGetText = [](TNqField* sender, String& text, bool) {
    text = FormataAnoMes(sender->AsString());
  };
  dqrMain->OnCalcFields = [this](TNqDataSet* dataSet) { dqrMainCalcFields(dataSet); };
  // Only after both loops, since TCampos looks up stored and calculated fields alike.
  FCampos = std::make_unique<TCampos>(dqrMain);

  // The number each instalment uses in this printing, filled by OpenQuery and read by
  // dqrMainCalcFields, which builds its key in the order of this index.
  dltNumeraBoletos = NovaTabela(this, u"dltNumeraBoletos");
  dltNumeraBoletos->AddField(u"CRE_CODIGO", TNqFieldType::ftString, 11, false);
  dltNumeraBoletos->AddField(u"SEQUENCIAL", TNqFieldType::ftInteger, 0, false);
  dltNumeraBoletos->AddField(u"NUMEROBOLETO", TNqFieldType::ftString, 50, false);
  dltNumeraBoletos->AddField(u"IDBLOQUETE", TNqFieldType::ftInteger, 0, false);
  dltNumeraBoletos->AddIndex(u"PK", u"CRE_CODIGO;SEQUENCIAL", TNqIndexOptions{TNqIndexOption::ixPrimary});

  // The due dates for CarregarVencimentos. With DATA ahead of Sequencial in the key, a
  // receivable's instalments come in order of due date, and two due on the same day remain
  // separate entries.
  dltVenc = NovaTabela(this, u"dltVenc");
  dltVenc->AddField(u"CRE_CODIGO", TNqFieldType::ftString, 11, false);
  dltVenc->AddField(u"DATA", TNqFieldType::ftDateTime, 0, false);
  dltVenc->AddField(u"SEQUENCIAL", TNqFieldType::ftInteger, 0, false);
  dltVenc->AddField(u"VALOR", TNqFieldType::ftFloat, 0, false);
  dltVenc->AddIndex(u"PK", u"CRE_Codigo;DATA;Sequencial", TNqIndexOptions{TNqIndexOption::ixPrimary});

  // The price adjustments that MontarReajustes turns into lines, one entry per customer, index,
  // service and sequence within a month.
  dltSCL = NovaTabela(this, u"dltSCL");
  for (const Char* campo : {u"CLI_Codigo", u"IND_Codigo", u"IND_Nome"})
    dltSCL->AddField(campo, TNqFieldType::ftString, 60, false);
  dltSCL->AddField(u"Percentual", TNqFieldType::ftFloat, 0, false);
  dltSCL->AddField(u"SER_Codigo", TNqFieldType::ftString, 20, false);
  dltSCL->AddField(u"AnoMesReajusteAnterior", TNqFieldType::ftString, 6, false);
  dltSCL->AddField(u"SER_NOME", TNqFieldType::ftString, 60, false);
  dltSCL->AddField(u"Sequencial", TNqFieldType::ftInteger, 0, false);
  // MontarReajustes sets a range on the first two key fields, month and customer, so these must
  // remain in front and in this order.
  dltSCL->AddIndex(u"PK", u"AnoMesReajusteAnterior;CLI_Codigo;IND_Codigo;SER_Codigo;Sequencial",
                   TNqIndexOptions{TNqIndexOption::ixPrimary});

  // Optional new due date and rates for single instalments. Left closed or empty, it means that no
  // row has any; dqrMainCalcFields looks entries up by this key.
  dttDadosExtras = NovaTabela(this, u"dttDadosExtras");
  dttDadosExtras->AddField(u"CRE_CODIGO", TNqFieldType::ftString, 11, false);
  dttDadosExtras->AddField(u"SEQUENCIAL", TNqFieldType::ftInteger, 0, false);
  dttDadosExtras->AddField(u"NOVADATAVENCIMENTO", TNqFieldType::ftDateTime, 0, false);
  dttDadosExtras->AddField(u"NOVOPERCENTUALJUROS", TNqFieldType::ftFloat, 0, false);
  dttDadosExtras->AddField(u"NOVOPERCENTUALMULTA", TNqFieldType::ftFloat, 0, false);
  dttDadosExtras->AddIndex(u"PK", u"CRE_CODIGO;SEQUENCIAL", TNqIndexOptions{TNqIndexOption::ixPrimary});
}

// Defined here because destroying FCampos needs the complete TCampos, which only this source file
// has.
TSlipQuery::~TSlipQuery() = default;

// Opens the slips of the period or selection and settles the number of each before any is printed.
// DtIni, DtFim, FMVDR_Selector and NaoEhSegundaVia must be set beforehand. Drawing numbers is part
// of opening, so a second call goes through the draw again for rows that qualify.
void TSlipQuery::OpenQuery() {
  dqrMain->Close();
  dqrMain->SetServer(DefaultServerConnection());
  // A selector of 0 stands for no selection; the period alone then decides.
  const bool comSelecao = FMVDR_Selector != 0;
  String sql = MontaSql(kSqlBoletos, comSelecao);
  // Any setting other than "N" prints CLI1.Nome. Both choices carry the alias CLI_NOME, the name
  // the field is declared under.
  sql = StringReplace(sql, u"@CLIENTE@",
                      ConfiguracaoEmpresaTexto(u"CLI_Identificacao") == u"N" ? u"CLI1.NomeFantasia as CLI_NOME "
                                                                              : u"CLI1.Nome as CLI_NOME ",
                      rfReplaceAll);
  dqrMain->SQL()->SetText(sql);
  AtribuiFiltro(dqrMain, DtIni, DtFim, FMVDR_Selector);
  // Read once per opening, so that the loop below and dqrMainCalcFields judge a row by the same
  // setting.
  FBloqRenumBoleto = ConfiguracaoEmpresaLigada(u"BloqRenumBoleto");
  dqrMain->Open();

  dltNumeraBoletos->Close();
  dltNumeraBoletos->Open();
  const String empresa = EmpresaSessao();
  for (dqrMain->First(); !dqrMain->Eof(); dqrMain->Next()) {
    const String receber = FCampos->CRE_CODIGO->AsString();
    const int sequencial = FCampos->SEQUENCIAL->AsInteger();
    String numero;
    int idBloquete = 0;
    // With NaoEhSegundaVia on and renumbering blocked, a row whose NRBOLETO is empty gets a new
    // number, while one that holds "123" keeps it. With NaoEhSegundaVia off nothing is drawn.
    if (DeveNumerarBoleto(FBloqRenumBoleto, NaoEhSegundaVia, FCampos->NRBOLETO->AsString())) {
      AgenteCobrador = FCampos->COB_CODIGO->AsString();
      // Hands back the number and its range id through the last two arguments, which start as an
      // empty text and 0.
      ProximoNumeroBoleto(empresa, AgenteCobrador, receber, sequencial, numero, idBloquete);
    } else {
      numero = FCampos->Bloquete->AsString();
      idBloquete = FCampos->IDBLOQUETE->AsInteger();
    }
    // Rows that draw no number are entered too: dqrMainCalcFields stops before the bar code for a
    // row it does not find in this table.
    dltNumeraBoletos->Append();
    dltNumeraBoletos->FieldByName(u"CRE_CODIGO")->SetAsString(receber);
    dltNumeraBoletos->FieldByName(u"SEQUENCIAL")->SetAsInteger(sequencial);
    dltNumeraBoletos->FieldByName(u"NUMEROBOLETO")->SetAsString(numero);
    dltNumeraBoletos->FieldByName(u"IDBLOQUETE")->SetAsInteger(idBloquete);
    dltNumeraBoletos->Post();
  }
}

// Fills dltVenc by a query of its own, with the same period and selection as OpenQuery, so the
// current row of dqrMain does not move.
void TSlipQuery::CarregarVencimentos() {
  dltVenc->Close();
  dltVenc->Open();
  // Has no owner, so the unique_ptr alone frees it, also when opening or copying raises.
  auto query = std::make_unique<TNqQuery>(nullptr);
  query->SetServer(DefaultServerConnection());
  query->SQL()->SetText(MontaSql(kSqlVencimentos, FMVDR_Selector != 0));
  AtribuiFiltro(query.get(), DtIni, DtFim, FMVDR_Selector);
  query->Open();
  for (; !query->Eof(); query->Next()) {
    dltVenc->Append();
    dltVenc->FieldByName(u"CRE_CODIGO")->SetAsString(Texto(query.get(), u"CRE_Codigo"));
    dltVenc->FieldByName(u"DATA")->SetAsDateTime(query->FieldByName(u"DtVenc")->AsDateTime());
    dltVenc->FieldByName(u"SEQUENCIAL")->SetAsInteger(query->FieldByName(u"Sequencial")->AsInteger());
    dltVenc->FieldByName(u"VALOR")->SetAsFloat(query->FieldByName(u"VALOR")->AsFloat());
    dltVenc->Post();
  }
}

// Adds one line per price adjustment of the current row's customer in the month the receivable was
// issued. Receivables with a TIPOGERACAO other than "A" add nothing. dltSCL has to be open
// already, as it is not opened here.
void TSlipQuery::MontarReajustes(TStrings* linhas) {
  if (FCampos->TIPOGERACAO->AsString() != u"A") return;
  // Month first, then customer, as in the index of dltSCL. Used as both start and end, this
  // partial key takes in every index, service and sequence under the pair.
  const TKeyValues chave = {Variant(DateToYearMonth(FCampos->DTEMISSAO->AsDateTime())), Variant(FCampos->CLI_CODIGO->AsString())};
  // The range of the previous row is still set when the next one is handled, as nothing removes it
  // after the loop.
  dltSCL->CancelRange();
  dltSCL->SetRange(chave, chave);
  for (dltSCL->First(); !dltSCL->Eof(); dltSCL->Next())
    linhas->Add(u"Serviço(" + Texto(dltSCL, u"SER_Nome") + u") com indexador \"" + Texto(dltSCL, u"IND_Nome") +
                u"\" foi reajustado em " + FormatFloat(u",0.00", dltSCL->FieldByName(u"Percentual")->AsFloat()) +
                u"%");
}

// Turns monthly interest and fine percentages into amounts, each rounded to two decimals. A Valor
// of 1000 with Juros 1 and Multa 2 gives 10.00 a month, 0.33 a day and 20.00 as fine. The three
// results are spread over the argument list, with the daily one first.
void TSlipQuery::CalcularJurosMulta(double& JurosDiario, double& JurosMensal, double Juros, double Multa,
                                    double Valor, double& MultaReais) {
  JurosMensal = RoundFloat(2, Valor * Juros / 100);
  // Taken from the monthly amount after rounding, and always over 30 days. Small amounts vanish:
  // 0.14 a month is 0.00 a day.
  JurosDiario = RoundFloat(2, JurosMensal / 30);
  MultaReais = RoundFloat(2, Valor * Multa / 100);
}

// Fills the placeholders of an instruction text with the current row's values. The amounts come
// from ValorCalc and the dates from DtVencCalc, so a changed due date or added fee shows up in the
// text.
void TSlipQuery::MontarInstrucoes(const String& Text, String& Result) {
  double jurosDiario = 0, jurosMensal = 0, multaReais = 0;
  CalcularJurosMulta(jurosDiario, jurosMensal, Juros, Multa, FCampos->ValorCalc->AsFloat(), multaReais);
  TDateTime prazoDesconto = FCampos->DTCONCESSAODESC->AsDateTime();
  // A date of 0 means that no discount limit is stored. The stored due date then serves, not the
  // recalculated one.
  if (prazoDesconto == 0) prazoDesconto = FCampos->DTVENC->AsDateTime();

  // Automatic debit discards Text altogether and leaves before any replacement.
  if (FCampos->DEBAUTOMATICO->AsInteger() != 0) {
    Result = String(kDebitoAutomatico);
    return;
  }

  const TDateTime vencimento = FCampos->DtVencCalc->AsDateTime();
  // The size must match the number of entries. A spare slot would hold an empty mark, which
  // matches at any "[" without moving forward, and the loop below would not end.
  const std::array<std::pair<StringView, String>, 14> trocas = {{
      {u"[Telefone]", FormataDDDTelefone(FCampos->DDD->AsString(), FCampos->FONE->AsString())},
      {u"[JurosDiario]", FormatNumber(2, jurosDiario)},
      {u"[JurosMensal]", FormatNumber(2, jurosMensal)},
      {u"[MultaReais]", FormatNumber(2, multaReais)},
      {u"[Multa]", FormatNumber(2, Multa)},
      {u"[DescontoPrevisto]", FormatNumber(2, FCampos->DESCPREV->AsFloat())},
      // A stored note's lines end in CR LF, LF or CR alike; the instructions break at CR LF.
      {u"[Obs_CRE]", AdjustLineBreaks(FCampos->OBS->AsString())},
      {u"[Vencimento]", DateToStr(vencimento)},
      {u"[VencimentoMais1Dia]", DateToStr(vencimento + 1)},
      {u"[VencimentoMais10Dias]", DateToStr(vencimento + 10)},
      {u"[NFe_Numero]", FCampos->NFSe_Codigo->AsString()},
      {u"[NFe_CodigoVerificador]", FCampos->NFe_CodVeri->AsString()},
      {u"[DataLimiteConcessaoDesconto]", DataOuTexto(String(), prazoDesconto)},
      {u"[Numero_Documento_CRE]", FCampos->DOCUMENTO->AsString()},
  }};
  // One pass from left to right: a row's value that contains a placeholder stays as it is.
  const String maiusculas = UpperCase(Text);
  String out;
  std::size_t i = 0;
  while (i < Text.size()) {
    bool trocado = false;
    if (Text[i] == u'[') {
      // The order of the marks does not matter: each includes its closing bracket, so "[Multa]"
      // cannot match the start of "[MultaReais]".
      for (const auto& [marca, valor] : trocas) {
        // Compares upper-case text with upper-case mark, so "[multa]" works as well. Positions
        // found in `maiusculas` are used in Text, which relies on UpperCase keeping the length.
        if (maiusculas.compare(i, marca.size(), UpperCase(marca)) == 0) {
          out += valor;
          i += marca.size();
          trocado = true;
          break;
        }
      }
    }
    // An unknown mark is copied as it stands, one character at a time. In "[[Multa]" the first
    // bracket is copied and the mark after it is still replaced.
    if (!trocado) out += Text[i++];
  }
  // Assigned only at the end, so the caller may pass the same string as Text and Result.
  Result = std::move(out);
}

// Copies the current record of dqrMain into a plain structure, so that the numbering and
// calculation functions need no dataset. Carteira and Modalidade are integer fields passed on as
// text.
TLinhaBoleto TSlipQuery::LinhaAtual() const {
  TLinhaBoleto linha;
  linha.Valor = FCampos->VALOR->AsFloat();
  linha.DtVenc = FCampos->DTVENC->AsDateTime();
  linha.NrBoleto = FCampos->NRBOLETO->AsString();
  linha.Convenio = FCampos->CONVENIO->AsString();
  linha.Carteira = FCampos->CARTEIRA->AsString();
  linha.Modalidade = FCampos->MODALIDADE->AsString();
  linha.PrefixoAgencia = FCampos->PREFAG->AsString();
  linha.DVPrefixoAgencia = FCampos->DVPREFAG->AsString();
  linha.Conta = FCampos->CONTA->AsString();
  linha.DVConta = FCampos->DVCONTA->AsString();
  linha.NumeroBanco = FCampos->BAN_NUMERO->AsString();
  linha.DVBanco = FCampos->BAN_DV->AsString();
  linha.AgenteCobrador = FCampos->COB_CODIGO->AsString();
  linha.CodigoOperacao = FCampos->CodigoOperacao->AsString();
  linha.NaoUtilizarCodConvenio = FCampos->COB_NaoUtilizarCodConvenio->AsInteger();
  return linha;
}

// Works in two stages. Amounts and due date are set for any row; the number, bar code and typed
// line follow only when dltNumeraBoletos has an entry for the instalment. Dados and AgenteCobrador
// are left holding the data of the row calculated last, not necessarily the one being printed.
void TSlipQuery::dqrMainCalcFields(TNqDataSet* DataSet) {
  // The fields found once serve dqrMain; another dataset is searched by name.
  auto campo = [&](TNqField* TCampos::*membro, const Char* nome) {
    return DataSet == dqrMain ? FCampos.get()->*membro : DataSet->FieldByName(nome);
  };
  const TLinhaBoleto linha = LinhaAtual();
  const String receber = campo(&TCampos::CRE_CODIGO, u"CRE_CODIGO")->AsString();
  const Variant sequencial(campo(&TCampos::SEQUENCIAL, u"SEQUENCIAL")->AsInteger());

  TDadosExtras extras;
  // The tests run from left to right, so the search is made only in an open table that has
  // entries.
  const bool temExtras = dttDadosExtras->Active() && !dttDadosExtras->IsEmpty() &&
                         dttDadosExtras->FindKey({Variant(receber), sequencial});
  if (temExtras) {
    extras.NovaDataVencimento = dttDadosExtras->FieldByName(u"NOVADATAVENCIMENTO")->AsDateTime();
    extras.NovoPercentualJuros = dttDadosExtras->FieldByName(u"NOVOPERCENTUALJUROS")->AsFloat();
    extras.NovoPercentualMulta = dttDadosExtras->FieldByName(u"NOVOPERCENTUALMULTA")->AsFloat();
  }
  // A null pointer says that the instalment has no changes of its own, which is different from
  // passing extras full of zeros.
  const TValoresBoleto valores = CalculaValores(linha.Valor, linha.DtVenc, Taxa_Boleto, temExtras ? &extras : nullptr);
  campo(&TCampos::ValorCalc, u"ValorCalc")->SetAsFloat(valores.ValorCalc);
  campo(&TCampos::DtVencCalc, u"DtVencCalc")->SetAsDateTime(valores.DtVencCalc);
  campo(&TCampos::NovoValorJuros, u"NovoValorJuros")->SetAsFloat(valores.NovoValorJuros);
  campo(&TCampos::NovoValorMulta, u"NovoValorMulta")->SetAsFloat(valores.NovoValorMulta);

  // OpenQuery reads rows before it has entered their numbers. Such a row leaves here or at the
  // next test, with amounts and dates set and the codes untouched.
  if (!dltNumeraBoletos->Active() || dltNumeraBoletos->IsEmpty()) return;
  const TKeyValues chave = {Variant(receber), sequencial};
  dltNumeraBoletos->CancelRange();
  // Start and end are the same full primary key, so the range holds one entry or none.
  dltNumeraBoletos->SetRange(chave, chave);
  if (dltNumeraBoletos->IsEmpty()) return;

  const String numero = Texto(dltNumeraBoletos, u"NUMEROBOLETO");
  Dados = CarregaDadosAgente(linha, CorrespondenteBancario, Correspondente, linha.NaoUtilizarCodConvenio, numero);
  AgenteCobrador = Dados.AgenteCobrador;
  // Has to be the same test as in OpenQuery. If the two differed, a number just drawn would be
  // passed over for the stored one, or the reverse.
  if (DeveNumerarBoleto(FBloqRenumBoleto, NaoEhSegundaVia, linha.NrBoleto))
    FormataBloqueteNumerado(Dados, numero, linha.NaoUtilizarCodConvenio);
  else
    FormataBloqueteReimpresso(Dados, linha.NrBoleto);
  // Stored before the codes are calculated, so the field already has its value if that calculation
  // raises.
  campo(&TCampos::Bloquete, u"Bloquete")->SetAsString(Dados.Bloquete);

  TOpcoesBoleto opcoes;
  opcoes.NaoEhSegundaVia = NaoEhSegundaVia;
  opcoes.NaoInformarValor = NaoInformarValor;
  opcoes.VencContraApres = VencContraApres;
  TCamposCalculados campos;
  // Adds the receivable and the instalment to an expected error, so the user can tell which of
  // many slips it concerns. The bare throw passes on the same exception with its type; other
  // exceptions go through unchanged.
  try {
    campos = CalculaCodigosBoleto(Dados, linha, valores, opcoes);
  } catch (EExpected& e) {
    e.SetMessage(e.Message() + u" Contas a Receber: " + receber + u" Parcela: " + VarToStr(sequencial));
    throw;
  }
  // The codes are gathered in `campos` first, so a failed calculation leaves none of these six
  // fields half updated.
  campo(&TCampos::numbanco, u"numbanco")->SetAsString(campos.NumBanco);
  campo(&TCampos::campolivre, u"campolivre")->SetAsString(campos.CampoLivre);
  campo(&TCampos::nossnumero, u"nossnumero")->SetAsString(campos.NossoNumero);
  campo(&TCampos::agencedente, u"agencedente")->SetAsString(campos.AgenciaCedente);
  campo(&TCampos::cbarra, u"cbarra")->SetAsString(campos.CodigoBarras);
  campo(&TCampos::linhadigitavel, u"linhadigitavel")->SetAsString(campos.LinhaDigitavel);
}
