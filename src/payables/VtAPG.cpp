/*
 * Records who approved an instalment for payment and whether the instalment counts as authorised.
 * The two facts live apart: approvals are rows of APG, the mark is a pair of columns in VCP, and a
 * routine that writes one leaves the other alone. A caller therefore adds or deletes an approval,
 * counts the approvals, reads the number required and passes both counts to
 * AtualizaAutorizacaoVencimento. For older payables, AutorizaVencimentosRetroativos sets the marks
 * first and InsereAutorizacoesRetroativas then derives the missing approvals from them.
 */
#include "payables/VtAPG.h"

#include "framework/data/NqDBRoutines.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

// The instalment's key in APG.
constexpr StringView kDoVencimento =
    u"EMP_Codigo = :EMP and VCP_CPG_Codigo = :CPG and VCP_Data = :Data and VCP_Sequencial = :Seq";

// Binds the instalment's key by parameter name, so it serves statements on APG and on VCP although
// their columns are named differently. The statement must contain :EMP, :CPG, :Data and :Seq. Data
// is bound as received, without dropping a time of day.
void ChaveVencimento(TNqQuery* Query, const String& EMP, const String& CPG, std::int32_t Seq, TDateTime Data) {
  Query->ParamByName(u"EMP")->SetAsString(EMP);
  Query->ParamByName(u"CPG")->SetAsString(CPG);
  Query->ParamByName(u"Data")->SetAsDateTime(Data);
  Query->ParamByName(u"Seq")->SetAsInteger(Seq);
}

// The first column of the statement's first row as an integer (0 for none or null).
std::int32_t Inteiro(TNqQuery* Query) {
  // Opens the statement, so the parameters must be bound before the call. A count(*) gives one row
  // even when nothing matches; the Eof test is for the single-row lookups on ACE and VCP.
  Query->Open();
  return Query->Eof() ? 0 : Query->Fields()->GetField(0)->AsInteger();
}

// Called first in both retroactive operations, so a refusal comes before any of their writes.
void ExigeMaster(const String& EMP, const String& USU) {
  if (!VerificaUsuarioAutorizacaoMaster(EMP, USU)) throw Exception(u"Não autorizado, o usuário deve ser Master.");
}

// Reads one setting of the company by its code. The value is trimmed, so one stored with padding
// still compares equal to its plain text, and a missing row gives an empty string.
String ValorConfiguracao(const String& EMP, StringView Chave) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(u"select VALOR from CFE where EMP_Codigo = :EMP and CODIGO = :Codigo");
  query->ParamByName(u"EMP")->SetAsString(EMP);
  query->ParamByName(u"Codigo")->SetAsString(String(Chave));
  query->Open();
  return query->Eof() ? String() : Trim(query->Fields()->GetField(0)->AsString());
}

}  // namespace

// Only the exact value 1 makes a master: a user without an ACE row for this company, or with a
// null flag, reads as 0 and is refused.
bool VerificaUsuarioAutorizacaoMaster(const String& EMP, const String& USU) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(u"select USU_Master from ACE where EMP_Codigo = :EMP and USU_Codigo = :USU");
  query->ParamByName(u"EMP")->SetAsString(EMP);
  query->ParamByName(u"USU")->SetAsString(USU);
  return Inteiro(query) == 1;
}

// No user is passed in and none is excluded: an approval by the user now working counts too, if
// that user is a master.
bool ExisteAutorizacaoOutrosUsuarios(const String& EMP, const String& CPG, std::int32_t Seq, TDateTime Data) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // APG and ACE both have EMP_Codigo and USU_Codigo, so the columns are qualified here and the
  // shared, unqualified key condition is not used.
  TNqQuery* query = holder->NewQuery(
      u"select count(*) from APG\r\n"
      u"join ACE on ACE.EMP_Codigo = APG.EMP_Codigo and ACE.USU_Codigo = APG.USU_Codigo and ACE.USU_Master = 1\r\n"
      u"where APG.EMP_Codigo = :EMP and APG.VCP_CPG_Codigo = :CPG and APG.VCP_Data = :Data and "
      u"APG.VCP_Sequencial = :Seq");
  ChaveVencimento(query, EMP, CPG, Seq, Data);
  return Inteiro(query) > 0;
}

bool UsuarioAutorizouVencimento(const String& EMP, const String& CPG, std::int32_t Seq, const String& USU,
                                TDateTime Data) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query =
      holder->NewQuery(u"select count(*) from APG where " + String(kDoVencimento) + u" and USU_Codigo = :USU");
  ChaveVencimento(query, EMP, CPG, Seq, Data);
  query->ParamByName(u"USU")->SetAsString(USU);
  return Inteiro(query) > 0;
}

// Does not look for an earlier approval by the same user; UsuarioAutorizouVencimento answers that
// beforehand. Take care with the two dates of the same type: DataAut is when the approval was
// given, Data is the due date that belongs to the key.
void InsereAutorizacaoPagamento(const String& EMP, const String& CPG, std::int32_t Seq, TDateTime DataAut,
                                const String& USU, TDateTime Data) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(
      u"insert into APG (EMP_Codigo, VCP_CPG_Codigo, VCP_Data, VCP_Sequencial, USU_Codigo, DataAut)\r\n"
      u"values (:EMP, :CPG, :Data, :Seq, :USU, :DataAut)");
  ChaveVencimento(query, EMP, CPG, Seq, Data);
  query->ParamByName(u"USU")->SetAsString(USU);
  query->ParamByName(u"DataAut")->SetAsDateTime(DataAut);
  query->ExecSQL();
}

void ExcluiAutorizacaoPagamento(const String& EMP, const String& CPG, std::int32_t Seq, const String& USU,
                                TDateTime Data) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // The user condition and the binding of :USU below depend on the same test and must change
  // together, since the parameter exists only when the condition is in the text. The mark in VCP
  // is not touched, so withdrawing it takes a separate call.
  TNqQuery* query = holder->NewQuery(u"delete from APG where " + String(kDoVencimento) +
                                     (USU.empty() ? String() : String(u" and USU_Codigo = :USU")));
  ChaveVencimento(query, EMP, CPG, Seq, Data);
  if (!USU.empty()) query->ParamByName(u"USU")->SetAsString(USU);
  query->ExecSQL();
}

bool BuscaAutorizadoVencimento(const String& EMP, const String& CPG, std::int32_t Seq, TDateTime Data) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // VCP names its key columns without the VCP_ prefix that APG uses, so the condition is written
  // out while the parameter names stay those ChaveVencimento binds.
  TNqQuery* query = holder->NewQuery(
      u"select Autorizado from VCP where EMP_Codigo = :EMP and CPG_Codigo = :CPG and Data = :Data and "
      u"Sequencial = :Seq");
  ChaveVencimento(query, EMP, CPG, Seq, Data);
  return Inteiro(query) == 1;
}

void AtualizaAutorizacaoVencimento(const String& EMP, const String& CPG, std::int32_t Seq, bool Desautorizar,
                                   std::int32_t Efetuadas, std::int32_t Necessarias, const String& USU,
                                   TDateTime Data) {
  // With 2 approvals required, 2 given authorise without reading ACE, while 1 given leaves the
  // decision to the master check. The test for at least 1 matters when the setting is missing: 0
  // required would otherwise be met by 0 approvals.
  const bool autoriza =
      !Desautorizar && ((Necessarias >= 1 && Efetuadas >= Necessarias) || VerificaUsuarioAutorizacaoMaster(EMP, USU));
  // Too few approvals write nothing, so a mark set earlier stays; only Desautorizar takes it away.
  if (!Desautorizar && !autoriza) return;
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(
      u"update VCP set Autorizado = :Autorizado, USU_Autorizou = :USU\r\n"
      u"where EMP_Codigo = :EMP and CPG_Codigo = :CPG and Data = :Data and Sequencial = :Seq");
  ChaveVencimento(query, EMP, CPG, Seq, Data);
  query->ParamByName(u"Autorizado")->SetAsInteger(autoriza ? 1 : 0);
  // Withdrawing the mark passes an empty user, so the instalment no longer names who authorised
  // it.
  SetParamFromVariant(query->ParamByName(u"USU"), Variant(autoriza ? USU : String()), TNqFieldType::ftString);
  query->ExecSQL();
}

double BuscaLimiteAutorizacaoPagamento(const String& EMP, const String& USU) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query =
      holder->NewQuery(u"select LimiteAutoPgto from ACE where EMP_Codigo = :EMP and USU_Codigo = :USU");
  query->ParamByName(u"EMP")->SetAsString(EMP);
  query->ParamByName(u"USU")->SetAsString(USU);
  query->Open();
  // A missing user, a null limit and a stored limit of 0 all give 0, and the caller cannot tell
  // them apart.
  return query->Eof() ? 0 : query->Fields()->GetField(0)->AsFloat();
}

// A result of 0 means that no number of approvals is enough in AtualizaAutorizacaoVencimento; only
// a master user can then authorise.
std::int32_t QtdAutorizacoesNecessarias(const String& EMP) {
  return SafeStrToInt(ValorConfiguracao(EMP, u"QTDAUTPAG"));
}

// Counts the approvals of all users, master or not; this is the figure to pass as Efetuadas.
std::int32_t QtdAutorizacoesEfetuadas(const String& EMP, const String& CPG, std::int32_t Seq, TDateTime Data) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(u"select count(*) from APG where " + String(kDoVencimento));
  ChaveVencimento(query, EMP, CPG, Seq, Data);
  return Inteiro(query);
}

// The statement has no order by, so callers must not rely on the sequence of the entries. In the
// format, nn is the minutes, since mm is the month.
std::vector<String> AutorizantesVencimento(const String& EMP, const String& CPG, std::int32_t Seq, TDateTime Data) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(u"select USU_Codigo, DataAut from APG where " + String(kDoVencimento));
  ChaveVencimento(query, EMP, CPG, Seq, Data);
  query->Open();
  std::vector<String> autorizantes;
  for (; !query->Eof(); query->Next())
    autorizantes.push_back(query->Fields()->GetField(0)->AsString() + u"|" +
                           FormatDateTime(u"dd/mm/yyyy hh:nn:ss", query->Fields()->GetField(1)->AsDateTime()));
  return autorizantes;
}

// Compares text, not a number: "1" surrounded by blanks counts, "01" does not.
bool UtilizaAutorizacao(const String& EMP) { return ValorConfiguracao(EMP, u"AUTOPGTO") == u"1"; }

void AutorizaVencimentosRetroativos(const String& EMP, const String& USU, TDateTime Data) {
  ExigeMaster(EMP, USU);
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // The inner exists only picks the payables; the update then covers all their unauthorised
  // instalments, settled ones included. A payable with one settled and two open instalments, none
  // authorised, gets three marks. Null is tested separately because a null never equals 0 in SQL.
  // A payable entered exactly at Data is left out.
  TNqQuery* query = holder->NewQuery(
      u"update VCP set USU_Autorizou = :USU, Autorizado = 1\r\n"
      u"where EMP_Codigo = :EMP and (Autorizado = 0 or Autorizado is null) and CPG_Codigo in (\r\n"
      u"  select CPG.Codigo from CPG where CPG.EMP_Codigo = :EMP_CPG and CPG.DTENTRADA < :Data and exists (\r\n"
      u"    select 1 from VCP Aberto where Aberto.EMP_Codigo = CPG.EMP_Codigo and Aberto.CPG_Codigo = CPG.Codigo\r\n"
      u"    and Aberto.Quitado = 0))");
  query->ParamByName(u"USU")->SetAsString(USU);
  query->ParamByName(u"EMP")->SetAsString(EMP);
  query->ParamByName(u"EMP_CPG")->SetAsString(EMP);
  query->ParamByName(u"Data")->SetAsDateTime(Data);
  query->ExecSQL();
}

void InsereAutorizacoesRetroativas(const String& EMP, const String& USU, TDateTime Data) {
  ExigeMaster(EMP, USU);
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // Takes the instalments marked with USU, whether by the retroactive update or by an ordinary
  // authorisation. The not exists condition makes a second run add nothing. The cast gives the
  // parameter a type, as it stands in the select list with no column to take one from.
  TNqQuery* query = holder->NewQuery(
      u"insert into APG (EMP_Codigo, VCP_CPG_Codigo, VCP_Data, VCP_Sequencial, USU_Codigo, DataAut)\r\n"
      u"select VCP.EMP_Codigo, VCP.CPG_Codigo, VCP.Data, VCP.Sequencial, VCP.USU_Autorizou, "
      u"cast(:DataAut as timestamp)\r\n"
      u"from VCP join CPG on CPG.EMP_Codigo = VCP.EMP_Codigo and CPG.Codigo = VCP.CPG_Codigo\r\n"
      u"where VCP.EMP_Codigo = :EMP and CPG.DTENTRADA < :Data and VCP.USU_Autorizou = :USU and "
      u"VCP.Autorizado = 1\r\n"
      u"and not exists (select 1 from APG where APG.EMP_Codigo = VCP.EMP_Codigo and "
      u"APG.VCP_CPG_Codigo = VCP.CPG_Codigo and\r\n"
      u"  APG.VCP_Data = VCP.Data and APG.VCP_Sequencial = VCP.Sequencial and APG.USU_Codigo = VCP.USU_Autorizou)");
  // Data is used twice: as the date of the new approvals and, below, as the limit for the
  // payables' entry date.
  query->ParamByName(u"DataAut")->SetAsDateTime(Data);
  query->ParamByName(u"EMP")->SetAsString(EMP);
  query->ParamByName(u"Data")->SetAsDateTime(Data);
  query->ParamByName(u"USU")->SetAsString(USU);
  query->ExecSQL();
}
