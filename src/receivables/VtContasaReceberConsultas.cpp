// The receivable module's operations on the company's receivables rather than on the record in
// hand: code look-ups by document and by slip, cancelling the open plain instalments, moving a
// slip, and the list of overdue open instalments. Each runs its statement at once on qryCREAux
// (no cache, no audit row, no transaction of its own); values reach the statements as bound
// parameters. The two that write the current receivable's plain instalments are refused while
// anything of the receivable is pending (their entry kind), and the instalments' module then
// lists them as stored (GravaPorComando).
#include <iterator>

#include "facade/VtFinanceiro.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "platform/StringList.h"
#include "receivables/VtContasaReceber.h"
#include "receivables/VtVencimentosaReceber.h"

namespace {

// The overdue-instalment list: its columns, in order, with their sources.
struct TColunaLista {
  // Serves twice, as the column's alias in the select and as its title in the header line, so
  // renaming it changes both.
  StringView Nome;
  // Pasted unquoted into the select list. Its prefix must be a table or alias that the joins in
  // GetListaVencimentosEmAberto bring in.
  StringView Origem;
};
// The order here is the order of the list: the select is built from this table, and the data rows
// are then written by field position under a header built from it too. Inserting an entry in the
// middle shifts every later column for whoever splits the lines by position.
constexpr TColunaLista kColunasEmAberto[] = {
    {u"CRE_CODIGO", u"VDR.CRE_CODIGO"},
    {u"CLI_CNPJCPF", u"CLI.CNPJCPF"},
    {u"CLI_Codigo", u"CLI.Codigo"},
    {u"CLI_NOME", u"CLI.NOME"},
    {u"CLI_RG", u"CLI.RG"},
    {u"CLI_ENDLOGRADOURO", u"CLI.ENDLOGRADOURO"},
    {u"CLI_ENDNUMERO", u"CLI.ENDNUMERO"},
    {u"CLI_ENDCOMPLEMENTO", u"CLI.ENDCOMPLEMENTO"},
    {u"CLI_ENDBAIRRO", u"CLI.ENDBAIRRO"},
    {u"CLI_ENDCEP", u"CLI.ENDCEP"},
    {u"CLI_REFERENCIA", u"CLI.REFERENCIA"},
    {u"CLI_UF", u"CLI.MUN_UFD_SIGLA"},
    {u"CLI_CIDADE", u"MUN.NOME"},
    {u"CLI_EMAIL", u"CLI.Email"},
    {u"cli_pagador", u"CLI.cli_pagador"},
    {u"CLIPAG_Codigo", u"CLIPAG.Codigo"},
    {u"CLIPAG_CNPJCPF", u"CLIPAG.CNPJCPF"},
    {u"CLIPAG_NOME", u"CLIPAG.NOME"},
    {u"CLIPAG_ENDLOGRADOURO", u"CLIPAG.ENDLOGRADOURO"},
    {u"CLIPAG_ENDNUMERO", u"CLIPAG.ENDNUMERO"},
    {u"CLIPAG_ENDCOMPLEMENTO", u"CLIPAG.ENDCOMPLEMENTO"},
    {u"CLIPAG_ENDBAIRRO", u"CLIPAG.ENDBAIRRO"},
    {u"CLIPAG_CEP", u"CLIPAG.ENDCEP"},
    {u"CLIPAG_UF", u"CLIPAG.MUN_UFD_SIGLA"},
    {u"CLIPAG_CIDADE", u"MUNPAG.NOME"},
    {u"CLIPAG_Email", u"CLIPAG.Email"},
    {u"EST_Nome", u"EST.Nome"},
    {u"EST_DDD", u"EST.DDD"},
    {u"EST_Fone", u"EST.Fone"},
    {u"EST_CNPJCPF", u"EST.CNPJCPF"},
    {u"DTEMISSAO", u"CRE.DTEMISSAO"},
    {u"DOCUMENTO", u"CRE.DOCUMENTO"},
    {u"OBS", u"CRE.OBS"},
    {u"DTVENC", u"VDR.DTVENC"},
    {u"VALOR", u"VDR.VALOR"},
    {u"DESCPREV", u"VDR.DESCONTO"},
    {u"AgenteCobrador", u"VDR.COB_CODIGO"},
    {u"NRBOLETO", u"VDR.NRBOLETO"},
    {u"VDR_Titulo", u"VDR.TITULO"},
    {u"VDR_IDBLOQUETE", u"VDR.IDBLOQUETE"},
    {u"BAN_NUMERO", u"BAN.NUMERO"},
    {u"BAN_DV", u"BAN.DV"},
    {u"COB_NOME", u"COB.NOME"},
    {u"CONTA", u"COB.CONTA"},
    {u"DVCONTA", u"COB.DVCONTA"},
    {u"CARTEIRA", u"COB.CARTEIRA"},
    {u"PREFAG", u"COB.PREFAG"},
    {u"DVPREFAG", u"COB.DVPREFAG"},
    {u"CONVENIO", u"COB.CONVENIO"},
    {u"IdBloquete", u"COB.IDBLOQUETE"},
    {u"COB_NaoUtilizarCodConvenio", u"COB.NAOUTILIZARCODCONVENIO"},
};

// The first column of every row of the open query, joined by ";".
String JuntaPrimeiraColuna(TNqQuery* Query) {
  // Starts at the row the query stands on and leaves it at the end, so it needs a freshly opened
  // query. Rows are not made distinct: codes 10, 10 and 12 give "10;10;12". No rows give an empty
  // string.
  String lista;
  for (; !Query->Eof(); Query->Next())
    lista += (lista.empty() ? u"" : u";") + Query->Fields()->GetField(0)->AsString();
  return lista;
}

// The slips of the receivable's plain instalments with a money settlement (one per settlement).
constexpr StringView kBoletosComBaixas =
    u"select VDR.NrBoleto from BVD  left join VDR on VDR.EMP_Codigo = BVD.EMP_Codigo and VDR.CRE_Codigo = "
    u"BVD.VDR_CRE_Codigo and VDR.Sequencial = BVD.VDR_Sequencial  where BVD.EMP_Codigo = :EMP_Codigo and "
    u"BVD.VDR_CRE_Codigo = :CRE_Codigo ";

}  // namespace

// Hands out the one shared query with a new text, closed and not yet opened. Each call ends the
// previous result, so whatever is still wanted from it must be copied out first. Parameters can be
// bound only afterwards, since their names come from the new text.
TNqQuery* TdmdVtContasaReceber::Consulta(const String& SQL) {
  qryCREAux->Close();
  qryCREAux->SQL()->SetText(SQL);
  return qryCREAux;
}

// Both sides are upper-cased, so "nf-1" finds "NF-1". Several receivables may bear the same
// document; all their codes come back joined by ";", and an empty string means none was found.
String TdmdVtContasaReceber::GetCodigoWithDocumento(const String& aDocumento) {
  TNqQuery* query = Consulta(
      u"select CRE.Codigo from CRE where CRE.EMP_Codigo = :EMP_Codigo and upper(CRE.Documento) = "
      u"Upper(:CRE_Documento)");
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
  query->ParamByName(u"CRE_Documento")->SetAsString(aDocumento);
  query->Open();
  return JuntaPrimeiraColuna(query);
}

// The slip number and IdBloquete must both match. The statement reads instalments, not
// receivables, so a receivable with two instalments on the same slip appears twice in the result.
String TdmdVtContasaReceber::GetCodigoWithBoleto(const String& aBoleto, std::int32_t aIdBloquete) {
  TNqQuery* query = Consulta(
      u"select VDR.CRE_Codigo as Codigo  from VDR where VDR.EMP_Codigo = :EMP_Codigo and VDR.NrBoleto = :NrBoleto "
      u"and VDR.IdBloquete = :IdBloquete");
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
  query->ParamByName(u"NrBoleto")->SetAsString(aBoleto);
  query->ParamByName(u"IdBloquete")->SetAsInteger(aIdBloquete);
  query->Open();
  return JuntaPrimeiraColuna(query);
}

// Cancels what has no settlement and reports the rest: the result is a notice for the user, not a
// sign of failure. An empty string means there is no slip number to report.
String TdmdVtContasaReceber::CancelaVencimentosDiversosEmAberto(TDateTime aDtCancel, const String& aMotCancel) {
  TNqQuery* query = Consulta(String(kBoletosComBaixas));
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
  query->ParamByName(u"CRE_Codigo")->SetAsString(GetCodigo());
  query->Open();
  // Taken as text before the update, because the update runs on the same query and would discard
  // these rows.
  const String boletos = JuntaPrimeiraColuna(query);

  // The "not exists" test spares each instalment that has at least one BVD row, matching on
  // company, receivable and number. With instalments 1, 2 and 3 and a settlement on 2, the update
  // marks 1 and 3, while the slip of 2 is the one in boletos.
  fVencimentosaReceber->GravaPorComando([&] {
    query = Consulta(
        u"update VDR set DtCancel =:DtCancel, MotCancel =:MotCancel where VDR.EMP_Codigo =:EMP_Codigo and "
        u"VDR.CRE_Codigo =:CRE_Codigo and   not exists(select BVD.EMP_Codigo from BVD where BVD.EMP_Codigo = "
        u"VDR.EMP_Codigo and   BVD.VDR_CRE_Codigo = VDR.CRE_codigo and BVD.VDR_Sequencial = VDR.Sequencial)");
    query->ParamByName(u"DtCancel")->SetAsDateTime(aDtCancel);
    query->ParamByName(u"MotCancel")->SetAsMemo(aMotCancel);
    // The company comes from the current record here, while the look-up above took it from
    // EmpresaFinanceiro.
    query->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
    query->ParamByName(u"CRE_Codigo")->SetAsString(GetCodigo());
    query->ExecSQL();
  });
  // A slip settled in two parts is listed twice, as the look-up gives one row per settlement.
  return boletos.empty() ? String() : u"Boletos que possuem baixas (Não foram cancelados): " + boletos;
}

// Works by slip, not by instalment number: all of the receivable's instalments that carry the old
// slip get the same new due date, number and IdBloquete, and a settlement on one of them stops the
// change for all. Passing the old number and IdBloquete again as the new ones moves only the due
// date. Returns an empty string when the update ran, otherwise the reason why nothing was changed.
String TdmdVtContasaReceber::AlteraVencimentoDiversoEmAberto(TDateTime aNewDtVenc, const String& aOldNrBoleto,
                                                             const String& aNewNrBoleto, std::int32_t aOldIdBloquete,
                                                             std::int32_t aNewIdBloquete) {
  // Binds the four values that both checks share and opens the query, so either statement must
  // name exactly these parameters. The update binds its own, as it has three more and is executed,
  // not opened.
  const auto parametros = [&](TNqQuery* query) {
    query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
    query->ParamByName(u"CRE_Codigo")->SetAsString(GetCodigo());
    query->ParamByName(u"OldNrBoleto")->SetAsString(aOldNrBoleto);
    query->ParamByName(u"OldIdBloquete")->SetAsInteger(aOldIdBloquete);
    query->Open();
  };
  // Checked first so that an unknown slip gets its own message; without it the update would simply
  // match no row and the caller would be told of success.
  TNqQuery* query = Consulta(
      u"select VDR.NrBoleto from VDR  where VDR.EMP_Codigo = :EMP_Codigo and VDR.CRE_Codigo = :CRE_Codigo and "
      u"VDR.NrBoleto = :OldNrBoleto and VDR.IdBloquete = :OldIdBloquete");
  parametros(query);
  if (query->Eof()) return u"Boleto inexistente.";

  // The condition can be appended directly because kBoletosComBaixas ends inside its where clause,
  // with a trailing blank. Changing that ending breaks this statement.
  query = Consulta(String(kBoletosComBaixas) +
                   u"and VDR.NrBoleto = :OldNrBoleto and VDR.IdBloquete = :OldIdBloquete");
  parametros(query);
  // Testing Eof does not move the cursor, so the join still starts at the first row.
  if (!query->Eof()) return u"Boletos que possuem baixas: " + JuntaPrimeiraColuna(query);

  fVencimentosaReceber->GravaPorComando([&] {
    query = Consulta(
        u"update VDR set DtVenc = :NewDtVenc, NrBoleto =:NewNrBoleto, IdBloquete =:NewIdBloquete  where "
        u"VDR.EMP_Codigo =:EMP_Codigo and VDR.CRE_Codigo =:CRE_Codigo and   VDR.NrBoleto =:OldNrBoleto and "
        u"VDR.IdBloquete =:OldIdBloquete");
    // New and old values have separate parameters, since the same columns are both set and
    // searched: the where clause must still find the rows by the old slip.
    query->ParamByName(u"NewDtVenc")->SetAsDateTime(aNewDtVenc);
    query->ParamByName(u"NewNrBoleto")->SetAsString(aNewNrBoleto);
    query->ParamByName(u"NewIdBloquete")->SetAsInteger(aNewIdBloquete);
    query->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
    query->ParamByName(u"CRE_Codigo")->SetAsString(GetCodigo());
    query->ParamByName(u"OldNrBoleto")->SetAsString(aOldNrBoleto);
    query->ParamByName(u"OldIdBloquete")->SetAsInteger(aOldIdBloquete);
    query->ExecSQL();
  });
  return String();
}

std::vector<String> TdmdVtContasaReceber::GetListaVencimentosEmAberto() {
  // The header comes from the column list, so it reads the same whatever case the database
  // gives the aliases.
  String colunas, cabecalho;
  // Builds select list and header in step. After two entries colunas is "select VDR.CRE_CODIGO as
  // CRE_CODIGO, CLI.CNPJCPF as CLI_CNPJCPF" and cabecalho is "CRE_CODIGO;CLI_CNPJCPF".
  for (const TColunaLista& coluna : kColunasEmAberto) {
    colunas += (colunas.empty() ? u"select " : u", ") + String(coluna.Origem) + u" as " + String(coluna.Nome);
    cabecalho += (cabecalho.empty() ? u"" : u";") + String(coluna.Nome);
  }
  // All joins are left joins, so an instalment without a collector, bank or payer stays in the
  // list with those columns blank. CLI and MUN are joined twice: CLIPAG is the client named in
  // CLI_PAGADOR and MUNPAG is that client's town. The comparison with :Hoje is strict, so an
  // instalment due exactly at that value is left out.
  TNqQuery* query = Consulta(
      colunas +
      u"\r\nfrom VDR\r\n"
      u"left join CRE on CRE.EMP_CODIGO = VDR.EMP_CODIGO and CRE.CODIGO = VDR.CRE_CODIGO\r\n"
      u"left join EST on EST.EMP_CODIGO = CRE.EMP_CODIGO and EST.CODIGO = CRE.EST_CODIGO\r\n"
      u"left join COB on COB.EMP_CODIGO = VDR.EMP_CODIGO and COB.CODIGO = VDR.COB_CODIGO\r\n"
      u"left join BAN on BAN.EMP_CODIGO = COB.EMP_CODIGO and BAN.CODIGO = COB.BAN_CODIGO\r\n"
      u"left join CLI on CLI.EMP_CODIGO = CRE.EMP_CODIGO and CLI.CODIGO = CRE.CLI_CODIGO\r\n"
      u"left join CLI CLIPAG on CLIPAG.EMP_CODIGO = CRE.EMP_CODIGO and CLIPAG.CODIGO = CLI.CLI_PAGADOR\r\n"
      u"left join MUN on MUN.UFD_SIGLA = CLI.MUN_UFD_SIGLA and MUN.CODIGO = CLI.MUN_CODIGO\r\n"
      u"left join MUN MUNPAG on MUNPAG.UFD_SIGLA = CLIPAG.MUN_UFD_SIGLA and MUNPAG.CODIGO = CLIPAG.MUN_CODIGO\r\n"
      u"left join EMP on EMP.CODIGO = VDR.EMP_CODIGO\r\n"
      u"left join CRS on CRS.EMP_CODIGO = CRE.EMP_CODIGO and CRS.CODIGO = CLI.CRS_CODIGO\r\n"
      u"where vdr.emp_codigo = :EMP_Codigo and vdr.dtvenc < :Hoje and vdr.dtcancel is null and Quitado = 0");
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
  query->ParamByName(u"Hoje")->SetAsDateTime(DataHoraServidor(true));
  query->Open();
  // The header is the first element, so a result without overdue instalments still has one line;
  // callers count from the second.
  std::vector<String> lista{cabecalho};
  for (; !query->Eof(); query->Next()) {
    String linha;
    // The separator depends on the index, not on linha being empty, so a blank first column keeps
    // its place: values "", "5" give ";5".
    for (int i = 0; i < query->FieldCount(); ++i)
      linha += (i == 0 ? u"" : u";") + query->Fields()->GetField(i)->AsString();
    lista.push_back(linha);
  }
  query->Close();
  return lista;
}
