/*
 * Keeps the VDR instalments of a receivable: edits them in the cache with an audit row for each
 * change, and refuses to edit, delete or cancel one whose active settlements in BVD do not sum to
 * zero. The settled total is read afresh from the database for the current row at each check.
 * Cancellation passes its two columns and its audit to AlteraColunas. Removing all settlements
 * works by direct SQL commands instead, which also delete the linked LAN entries and reset the
 * paid flag. The rules resemble those of the card and cheque instalments but are written out here,
 * so a change to one may be needed in the other.
 */
#include "receivables/VtVencimentosaReceber.h"

#include "facade/VtAuditLight.h"
#include "facade/VtModulos.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqStrUtils.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

TdmdVtVencimentosaReceber::TdmdVtVencimentosaReceber(TComponent* AOwner) : TFilhoDe(AOwner) {
  IntencaoAoCancelar = TIntencaoAoCancelar::icZero;
  // The field names are used as text throughout the class, and the key columns are the ones the
  // settlement queries match on.
  qryVDR = DeclaraQueryPrincipal(u"VDR", u"EMP_CODIGO;CRE_CODIGO;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CRE_CODIGO", TNqFieldType::ftString, 11},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"DTVENC", TNqFieldType::ftDateTime},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"VALORORIGINAL", TNqFieldType::ftFloat},
                                  {u"TITULO", TNqFieldType::ftString, 30},
                                  {u"TDC_CODIGO", TNqFieldType::ftString, 20},
                                  {u"COB_CODIGO", TNqFieldType::ftString, 20},
                                  {u"DTCANCEL", TNqFieldType::ftDateTime},
                                  {u"MOTCANCEL", TNqFieldType::ftBlob},
                                  {u"NRBOLETO", TNqFieldType::ftString, 30},
                                  {u"IDBLOQUETE", TNqFieldType::ftInteger},
                                  {u"QUITADO", TNqFieldType::ftInteger},
                                  {u"IND_CODIGO", TNqFieldType::ftString, 20},
                                  {u"QTDINDICE", TNqFieldType::ftFloat},
                                  {u"REFERENCIATELEMAR", TNqFieldType::ftString, 30},
                                  {u"DESCONTO", TNqFieldType::ftFloat}});
  // Cancelled settlements are left out, so an instalment with nothing but cancelled ones can be
  // changed again.
  qryBVD = DeclaraQuery(u"qryBVD",
                        u"select Sum(BVD.Valor) as SomaBaixas\r\nfrom BVD\r\n"
                        u"where BVD.EMP_Codigo = :EMP_Codigo and BVD.VDR_CRE_Codigo = :CRE_Codigo and\r\n"
                        u"BVD.VDR_Sequencial = :VDR_Sequencial and BVD.DtCancel is null");
  // Declared without text because ValorEmAberto sets its SQL on each call.
  qryVDRAux = DeclaraQuery(u"qryVDRAux", String());
  // LAN entries are found through ORL, which links an entry to the settled instalment. Both the
  // outer delete and the subquery filter by company, since the codes are matched within one
  // company.
  qryLANDel = DeclaraQuery(u"qryLANDel",
                           u"delete from LAN\r\nwhere LAN.EMP_Codigo = :EMP_Codigo and\r\n"
                           u"LAN.Codigo in (select ORL.LAN_Codigo\r\nfrom ORL\r\n"
                           u"where ORL.EMP_Codigo = :EMP_Codigo and CRE_Codigo = :CRE_Codigo and "
                           u"BVD_VDR_Sequencial = :VDR_Sequencial)");
  qryVDRUpd = DeclaraQuery(u"qryVDRUpd",
                           u"update VDR set Quitado = :Quitado\r\n"
                           u"where EMP_Codigo = :EMP_Codigo and CRE_Codigo = :CRE_Codigo and Sequencial = :Sequencial");
  // Unlike qryBVD this has no test on DtCancel, so cancelled settlements are deleted along with
  // the active ones.
  qryBVDDelete = DeclaraQuery(u"qryBVDDelete",
                              u"delete from BVD where BVD.EMP_Codigo =:EMP_Codigo and BVD.VDR_CRE_Codigo =:CRE_Codigo "
                              u"and BVD.VDR_Sequencial =:VDR_Sequencial ");
}


// Needs a current row, whose key it uses. The Sum returns one row even without settlements, so the
// field can be read without an Eof test, and closing the query makes the next call run it again
// with new parameters.
double TdmdVtVencimentosaReceber::TotalBaixas() {
  qryBVD->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
  qryBVD->ParamByName(u"CRE_Codigo")->SetAsString(LeTexto(u"CRE_CODIGO"));
  qryBVD->ParamByName(u"VDR_Sequencial")->SetAsInteger(LeInteiro(u"SEQUENCIAL"));
  qryBVD->Open();
  const double soma = qryBVD->FieldByName(u"SomaBaixas")->AsFloat();
  qryBVD->Close();
  return soma;
}

// Names and values pair up by position. Both VALOR and VALORORIGINAL are recorded, as the current
// row holds them at the time of the call.
void TdmdVtVencimentosaReceber::Audita(const String& Operacao) {
  GravaAuditoriaLight(u"VDR", Operacao, LeTexto(u"CRE_CODIGO"), ObservacaoAuditoria(Operacao),
                      {u"TITULO", u"SEQUENCIAL", u"VALOR", u"VALORORIGINAL", u"DTVENC"},
                      {Variant(LeTexto(u"TITULO")), Variant(LeTexto(u"SEQUENCIAL")), Variant(LeReal(u"VALOR")),
                       Variant(LeReal(u"VALORORIGINAL")), Variant::FromDate(LeData(u"DTVENC"))});
}

// ---- editing

void TdmdVtVencimentosaReceber::Append() { AcrescentaLinha(true); }

void TdmdVtVencimentosaReceber::VerificaEdicao() {
  // The test is for a sum other than zero, so a negative total blocks the edit as well.
  if (TotalBaixas() != 0) throw Exception(u"Vencimento já possui baixas. Não pode ser editado.");
}

void TdmdVtVencimentosaReceber::Post() {
  // A number of 1 or more set by the host stands, unlike in the card and cheque instalments, where
  // a new row is always renumbered. With 7 the row stays 7; with 0 it takes the next number.
  if (qryVDR->State() == TDataSetState::dsInsert && LeInteiro(u"SEQUENCIAL") < 1)
    GravaInteiro(u"SEQUENCIAL", ProximoSequencialDaLinha);
  // Built after the numbering, so that an error on a new row names its final number.
  const String chave = u" - CRE: " + EscapeControlCharacters(LeTexto(u"CRE_CODIGO"), u"|") + u" EMP: " +
                       LeTexto(u"EMP_CODIGO") + u" Seq: " + LeTexto(u"SEQUENCIAL");
  // The audit is handed over as a callback, so it reads Intencao and the row's fields when the row
  // is being posted, after the number was set.
  SalvaProtegido(
      qryVDR, TRecuperacaoSalvar::rsNada,
      [this] { Linhas().PostaComAuditoria([this] { Audita(Intencao); }); },
      chave);
}

void TdmdVtVencimentosaReceber::Delete() {
  Intencao = u"E";
  VerificaSelecionado(qryVDR);
  if (TotalBaixas() != 0) throw Exception(u"Vencimento já possui baixas. Não pode ser excluído.");
  // Must come before the Delete, since the audit reads the fields of the row about to go.
  Audita(u"E");
  qryVDR->Delete();
}

void TdmdVtVencimentosaReceber::CancelarVencimento(TDateTime aData, const String& aMotivo) {
  Intencao = u"C";
  // Checked before the row is put in edit state, so a refusal leaves its columns as they were.
  if (TotalBaixas() != 0) throw Exception(u"Vencimento já possui baixas. Não pode ser cancelado.");
  const auto cancela = [&] {
    qryVDR->Edit();
    GravaData(u"DTCANCEL", aData);
    GravaTexto(u"MOTCANCEL", aMotivo);
    qryVDR->Post();
  };
  // The column list must match what cancela writes. The audit takes its date and value as
  // formatted text: a due date of 15 March 2024 goes in as 15032024 and a value of 1234.5 with two
  // decimals. The card and cheque audit passes a date and a number instead.
  Linhas().AlteraColunas(u"DTCANCEL;MOTCANCEL", cancela, [this] {
    GravaAuditoriaLight(u"CANCELVDR", u"C", LeTexto(u"CRE_CODIGO"), u"Cancelado através da DARuz.dll;",
                        {u"VENCIMENTO", u"TITULO", u"VALOR"},
                        {Variant(FormatDateTime(u"ddmmyyyy", LeData(u"DTVENC"))), Variant(LeTexto(u"TITULO")),
                         Variant(FormatFloat(u"0.00", LeReal(u"VALOR")))});
  });
}

// Takes the receivable and number from the arguments and the company from EmpresaGlobal, so it
// needs no current row and leaves the module's rows alone.
double TdmdVtVencimentosaReceber::ValorEmAberto(const String& aCRE_Codigo, std::int32_t aSequencial) {
  qryVDRAux->Close();
  // The test on BVD.DtCancel belongs to the join: in the "where" it would drop an instalment whose
  // settlements are all cancelled, and the result would be 0 instead of its full value. VDR.Valor
  // is grouped because it is selected beside a Sum.
  qryVDRAux->SQL()->SetText(
      u"select VDR.Valor, Sum(BVD.Valor) as ValorPago from VDR left join BVD on VDR.EMP_Codigo = BVD.EMP_Codigo and "
      u"VDR.CRE_Codigo = BVD.VDR_CRE_Codigo and VDR.Sequencial = BVD.VDR_Sequencial and BVD.DtCancel is null where "
      u"VDR.EMP_Codigo = :EMP_Codigo and VDR.CRE_Codigo = :CRE_Codigo and VDR.Sequencial = :Sequencial group by "
      u"VDR.Valor");
  qryVDRAux->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaGlobal());
  qryVDRAux->ParamByName(u"CRE_Codigo")->SetAsString(aCRE_Codigo);
  qryVDRAux->ParamByName(u"Sequencial")->SetAsInteger(aSequencial);
  qryVDRAux->Open();
  // An unknown instalment gives no row and so 0, the same answer as a fully settled one. A value
  // of 200 with active settlements of 50 and 30 gives 120.
  const double aberto = qryVDRAux->Eof() ? 0
                                         : qryVDRAux->FieldByName(u"Valor")->AsFloat() -
                                               qryVDRAux->FieldByName(u"ValorPago")->AsFloat();
  qryVDRAux->Close();
  return aberto;
}

// Does not ask for the settled total first, so it runs with or without settlements. It has no
// other result than true; a missing selection is left to VerificaSelecionado.
bool TdmdVtVencimentosaReceber::ExluirTodasBaixas() {
  VerificaSelecionado(qryVDR);
  // The key is copied before the commands run, so all three work on the same instalment even if
  // the current row changes meanwhile.
  const String empresa = EmpresaGlobal();
  const String receber = LeTexto(u"CRE_CODIGO");
  const std::int32_t sequencial = LeInteiro(u"SEQUENCIAL");
  // The module then lists the instalment as stored, QUITADO 0.
  GravaPorComando([&] {
    // The LAN entries go first, because the subquery that finds them needs the ORL rows of these
    // settlements to be there still.
    qryLANDel->ParamByName(u"EMP_Codigo")->SetAsString(empresa);
    qryLANDel->ParamByName(u"CRE_Codigo")->SetAsString(receber);
    qryLANDel->ParamByName(u"VDR_Sequencial")->SetAsInteger(sequencial);
    qryLANDel->ExecSQL();
    // Clears the paid flag in the table itself, as the instalment is about to have no settlement
    // left.
    qryVDRUpd->ParamByName(u"Quitado")->SetAsInteger(0);
    qryVDRUpd->ParamByName(u"EMP_Codigo")->SetAsString(empresa);
    qryVDRUpd->ParamByName(u"CRE_Codigo")->SetAsString(receber);
    qryVDRUpd->ParamByName(u"Sequencial")->SetAsInteger(sequencial);
    qryVDRUpd->ExecSQL();
    qryBVDDelete->ParamByName(u"EMP_Codigo")->SetAsString(empresa);
    qryBVDDelete->ParamByName(u"CRE_Codigo")->SetAsString(receber);
    qryBVDDelete->ParamByName(u"VDR_Sequencial")->SetAsInteger(sequencial);
    qryBVDDelete->ExecSQL();
  });
  return true;
}

// ---- navigation and finding

bool TdmdVtVencimentosaReceber::Open() { return AbreDoReceber(); }

bool TdmdVtVencimentosaReceber::Find(const String& Codigo, std::int32_t Sequencial) {
  return AchaLinha(Codigo, Sequencial);
}

// ---- columns

String TdmdVtVencimentosaReceber::GetCodigo() { return LeTexto(u"CRE_CODIGO"); }
std::int32_t TdmdVtVencimentosaReceber::GetSequencial() { return LeInteiro(u"SEQUENCIAL"); }
// A value below 1 on a row being inserted is replaced by the next number at Post.
void TdmdVtVencimentosaReceber::SetSequencial(std::int32_t Value) { GravaInteiro(u"SEQUENCIAL", Value); }
TDateTime TdmdVtVencimentosaReceber::GetVencimento() { return LeData(u"DTVENC"); }
// Drops the time of day, so that due dates compare as whole days.
void TdmdVtVencimentosaReceber::SetVencimento(TDateTime Value) { GravaData(u"DTVENC", DateOnly(Value)); }
double TdmdVtVencimentosaReceber::GetValor() { return LeReal(u"VALOR"); }

// Each call also overwrites the original value: setting 100 and later 120 leaves both columns at
// 120. Code that must keep VALORORIGINAL cannot change VALOR through this setter.
void TdmdVtVencimentosaReceber::SetValor(double Value) {
  GravaReal(u"VALOR", Value);
  GravaReal(u"VALORORIGINAL", Value);
}

String TdmdVtVencimentosaReceber::GetTipoDocumento() { return LeTexto(u"TDC_CODIGO"); }
void TdmdVtVencimentosaReceber::SetTipoDocumento(const String& Value) { GravaCodigoOuNulo(u"TDC_CODIGO", Value); }
String TdmdVtVencimentosaReceber::GetTitulo() { return LeTexto(u"TITULO"); }
void TdmdVtVencimentosaReceber::SetTitulo(const String& Value) { GravaTexto(u"TITULO", Value); }
String TdmdVtVencimentosaReceber::GetAgenteCobrador() { return LeTexto(u"COB_CODIGO"); }
void TdmdVtVencimentosaReceber::SetAgenteCobrador(const String& Value) { GravaCodigoOuNulo(u"COB_CODIGO", Value); }
String TdmdVtVencimentosaReceber::GetNrBoleto() { return LeTexto(u"NRBOLETO"); }
void TdmdVtVencimentosaReceber::SetNrBoleto(const String& Value) { GravaTexto(u"NRBOLETO", Value); }
std::int32_t TdmdVtVencimentosaReceber::GetIdBloquete() { return LeInteiro(u"IDBLOQUETE"); }
void TdmdVtVencimentosaReceber::SetIdBloquete(std::int32_t Value) { GravaInteiro(u"IDBLOQUETE", Value); }
// Has no setter, because the date is written by CancelarVencimento together with the motive.
TDateTime TdmdVtVencimentosaReceber::GetDtCancel() { return LeData(u"DTCANCEL"); }
double TdmdVtVencimentosaReceber::GetDescontoPrevisto() { return LeReal(u"DESCONTO"); }
// Only stores the expected discount; ValorEmAberto does not subtract it.
void TdmdVtVencimentosaReceber::SetDescontoPrevisto(double Value) { GravaReal(u"DESCONTO", Value); }
std::int32_t TdmdVtVencimentosaReceber::GetQuitado() { return LeInteiro(u"QUITADO"); }
// Stores the flag as given, without looking at the settlements; ExluirTodasBaixas is the one place
// here that resets it by itself.
void TdmdVtVencimentosaReceber::SetQuitado(std::int32_t Value) { GravaInteiro(u"QUITADO", Value); }
