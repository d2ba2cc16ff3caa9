/*
 * Binds the shared instalment rules to the cheque tables VHR and BVH and adds the bank details of
 * a cheque. Editing, deletion, cancellation and the open amount are passed on to the base class,
 * while the accessors read and write the current row. The bank is stored by its code alone; its
 * number is translated to and from that code by lookups within the row's company.
 */
#include "receivables/VtVencimentosChequesaReceber.h"

#include "facade/VtConsultas.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"

// A returned cheque frees its instalment: if the only settlement of a 500 cheque has a return
// date, the settled total has nothing to add up, so the guards let the row be changed and
// ValorAberto counts the 500 as open. The last two arguments make the cancellation audit show
// BAN_CODIGO under the name BANCO.
TdmdVtVencimentosChequesaReceber::TdmdVtVencimentosChequesaReceber(TComponent* AOwner)
    : TFilhoDe(AOwner, u"VHR", u"BVH", u"BVH.DtCancel is null and BVH.DtDevolucao is null",
                                    u"BAN_CODIGO", u"BANCO") {
  // The field names here are the ones the accessors and the base class use as text, so renaming
  // one means changing it there too.
  qryVHR = DeclaraQueryPrincipal(u"VHR", u"EMP_CODIGO;CRE_CODIGO;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CRE_CODIGO", TNqFieldType::ftString, 11},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"DTVENC", TNqFieldType::ftDateTime},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"BAN_CODIGO", TNqFieldType::ftString, 20},
                                  {u"AGENCIA", TNqFieldType::ftString, 10},
                                  {u"CC", TNqFieldType::ftString, 20},
                                  {u"NUMERO", TNqFieldType::ftString, 30},
                                  {u"TITULAR", TNqFieldType::ftString, 60},
                                  {u"QUITADO", TNqFieldType::ftInteger},
                                  {u"DTCANCEL", TNqFieldType::ftDateTime},
                                  {u"MOTCANCEL", TNqFieldType::ftBlob}});
}

void TdmdVtVencimentosChequesaReceber::Append() { AcrescentaLinha(true); }
// The base class numbers a new row, then audits it with the cheque number in full, as
// NumeroAuditado is not overridden here.
void TdmdVtVencimentosChequesaReceber::Post() { PostaVencimento(); }
void TdmdVtVencimentosChequesaReceber::Delete() { ExcluiVencimento(); }

bool TdmdVtVencimentosChequesaReceber::Find(const String& Codigo, std::int32_t Sequencial) {
  return AchaLinha(Codigo, Sequencial);
}
bool TdmdVtVencimentosChequesaReceber::Open() { return AbreDoReceber(); }
void TdmdVtVencimentosChequesaReceber::CancelarVencimento(TDateTime aData, const String& aMotivo) {
  CancelaVencimento(aData, aMotivo);
}
// Reads the stored value and settlements of the given key, whatever row is current.
double TdmdVtVencimentosChequesaReceber::ValorEmAberto(const String& aCRE_Codigo, std::int32_t aSequencial) {
  return ValorAberto(aCRE_Codigo, aSequencial);
}

String TdmdVtVencimentosChequesaReceber::GetCodigo() { return LeTexto(u"CRE_CODIGO"); }
std::int32_t TdmdVtVencimentosChequesaReceber::GetSequencial() { return LeInteiro(u"SEQUENCIAL"); }
// On a row being inserted this value does not last: PostaVencimento replaces it with the next
// number.
void TdmdVtVencimentosChequesaReceber::SetSequencial(std::int32_t Value) { GravaInteiro(u"SEQUENCIAL", Value); }
String TdmdVtVencimentosChequesaReceber::GetBanco() { return LeTexto(u"BAN_CODIGO"); }
void TdmdVtVencimentosChequesaReceber::SetBanco(const String& Value) { GravaCodigoOuNulo(u"BAN_CODIGO", Value); }
// Looked up on each call from the code in the row, so it follows a change made by SetBanco.
String TdmdVtVencimentosChequesaReceber::GetBancoNumero() {
  return NumeroBancoPorCodigo(LeTexto(u"EMP_CODIGO"), GetBanco());
}
void TdmdVtVencimentosChequesaReceber::SetBancoNumero(const String& Value) {
  // A code already present wins over the number, so the order of calls matters: after SetBanco
  // with a code, this call changes nothing. To choose another bank by number, the code must be
  // blanked first.
  if (!IsBlank(GetBanco())) return;
  // The company comes from the row, so the row must have its EMP_CODIGO before this is called.
  SetBanco(CodigoBancoPorNumero(LeTexto(u"EMP_CODIGO"), Value));
}
String TdmdVtVencimentosChequesaReceber::GetAgencia() { return LeTexto(u"AGENCIA"); }
void TdmdVtVencimentosChequesaReceber::SetAgencia(const String& Value) { GravaTexto(u"AGENCIA", Value); }
String TdmdVtVencimentosChequesaReceber::GetCC() { return LeTexto(u"CC"); }
void TdmdVtVencimentosChequesaReceber::SetCC(const String& Value) { GravaTexto(u"CC", Value); }
String TdmdVtVencimentosChequesaReceber::GetNumero() { return LeTexto(u"NUMERO"); }
void TdmdVtVencimentosChequesaReceber::SetNumero(const String& Value) { GravaTexto(u"NUMERO", Value); }
String TdmdVtVencimentosChequesaReceber::GetTitular() { return LeTexto(u"TITULAR"); }
void TdmdVtVencimentosChequesaReceber::SetTitular(const String& Value) { GravaTexto(u"TITULAR", Value); }
TDateTime TdmdVtVencimentosChequesaReceber::GetVencimento() { return LeData(u"DTVENC"); }
// Drops the time of day, so that due dates compare as whole days.
void TdmdVtVencimentosChequesaReceber::SetVencimento(TDateTime Value) { GravaData(u"DTVENC", DateOnly(Value)); }
double TdmdVtVencimentosChequesaReceber::GetValor() { return LeReal(u"VALOR"); }
void TdmdVtVencimentosChequesaReceber::SetValor(double Value) { GravaReal(u"VALOR", Value); }
// Has no setter, because the date is written by CancelarVencimento together with the motive.
TDateTime TdmdVtVencimentosChequesaReceber::GetDtCancel() { return LeData(u"DTCANCEL"); }
std::int32_t TdmdVtVencimentosChequesaReceber::GetQuitado() { return LeInteiro(u"QUITADO"); }
void TdmdVtVencimentosChequesaReceber::SetQuitado(std::int32_t Value) { GravaInteiro(u"QUITADO", Value); }
