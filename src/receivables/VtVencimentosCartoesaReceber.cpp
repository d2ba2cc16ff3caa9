/*
 * Binds the shared instalment rules to the card tables VCR and BVC and hides most of the card
 * number in audit texts. Editing, deletion, cancellation and the open amount are passed on to the
 * base class, which calls back into NumeroAuditado when it writes an audit row. The accessors work
 * on the current row of the query declared in the constructor.
 */
#include "receivables/VtVencimentosCartoesaReceber.h"

#include "framework/data/NqQuery.h"
#include "framework/system/NqStrUtils.h"

// Masks the positions from inicio up to, but not including, fim. With 16 characters these are 6 to
// 11; with 11 only position 6; with 10 positions 0 to 5, since first six and last four would
// otherwise cover the whole number. The test for more than 4 keeps the unsigned subtraction from
// wrapping round; with 4 or fewer the loop does not run.
String MascaraCartao(const String& Numero) {
  String mascarado = Numero;
  const std::size_t inicio = Numero.size() > 10 ? 6 : 0;
  const std::size_t fim = Numero.size() > 4 ? Numero.size() - 4 : 0;
  for (std::size_t i = inicio; i < fim; ++i) mascarado[i] = u'*';
  return mascarado;
}

// A card settlement counts until it has a cancellation date. The last two arguments make the
// cancellation audit show ADC_CODIGO under the name CARTAO, so the card number does not appear
// there.
TdmdVtVencimentosCartoesaReceber::TdmdVtVencimentosCartoesaReceber(TComponent* AOwner)
    : TFilhoDe(AOwner, u"VCR", u"BVC", u"BVC.DtCancel is null", u"ADC_CODIGO", u"CARTAO") {
  // The three key columns identify an instalment: company, receivable and number within the
  // receivable.
  qryVCR = DeclaraQueryPrincipal(u"VCR", u"EMP_CODIGO;CRE_CODIGO;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CRE_CODIGO", TNqFieldType::ftString, 11},
                                  {u"ADC_CODIGO", TNqFieldType::ftString, 20},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"DTVENC", TNqFieldType::ftDateTime},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"NUMERO", TNqFieldType::ftString, 30},
                                  {u"CNPJCPF", TNqFieldType::ftString, 14},
                                  {u"TITULAR", TNqFieldType::ftString, 60},
                                  {u"VALIDADE", TNqFieldType::ftString, 7},
                                  {u"QUITADO", TNqFieldType::ftInteger},
                                  {u"DTCANCEL", TNqFieldType::ftDateTime},
                                  {u"MOTCANCEL", TNqFieldType::ftBlob},
                                  {u"NSU", TNqFieldType::ftString, 30},
                                  {u"TAD_VALOR", TNqFieldType::ftFloat}});
}

// Masks only the copy that goes to the audit; the NUMERO column keeps its value.
String TdmdVtVencimentosCartoesaReceber::NumeroAuditado() const { return MascaraCartao(LeTexto(u"NUMERO")); }

void TdmdVtVencimentosCartoesaReceber::Append() { AcrescentaLinha(true); }
void TdmdVtVencimentosCartoesaReceber::Post() { PostaVencimento(); }
void TdmdVtVencimentosCartoesaReceber::Delete() { ExcluiVencimento(); }

bool TdmdVtVencimentosCartoesaReceber::Find(const String& Codigo, std::int32_t Sequencial) {
  return AchaLinha(Codigo, Sequencial);
}
bool TdmdVtVencimentosCartoesaReceber::Open() { return AbreDoReceber(); }
void TdmdVtVencimentosCartoesaReceber::CancelarVencimento(TDateTime aData, const String& aMotivo) {
  CancelaVencimento(aData, aMotivo);
}
// Works from the arguments and the database, so changes still pending in the cache are not
// counted.
double TdmdVtVencimentosCartoesaReceber::ValorEmAberto(const String& aCRE_Codigo, std::int32_t aSequencial) {
  return ValorAberto(aCRE_Codigo, aSequencial);
}

String TdmdVtVencimentosCartoesaReceber::GetCodigo() { return LeTexto(u"CRE_CODIGO"); }
std::int32_t TdmdVtVencimentosCartoesaReceber::GetSequencial() { return LeInteiro(u"SEQUENCIAL"); }
// On a row being inserted this value does not last: PostaVencimento replaces it with the next
// number.
void TdmdVtVencimentosCartoesaReceber::SetSequencial(std::int32_t Value) { GravaInteiro(u"SEQUENCIAL", Value); }
TDateTime TdmdVtVencimentosCartoesaReceber::GetVencimento() { return LeData(u"DTVENC"); }
// Drops the time of day, so that due dates compare as whole days.
void TdmdVtVencimentosCartoesaReceber::SetVencimento(TDateTime Value) { GravaData(u"DTVENC", DateOnly(Value)); }
double TdmdVtVencimentosCartoesaReceber::GetValor() { return LeReal(u"VALOR"); }
void TdmdVtVencimentosCartoesaReceber::SetValor(double Value) { GravaReal(u"VALOR", Value); }
String TdmdVtVencimentosCartoesaReceber::GetAdministradora() { return LeTexto(u"ADC_CODIGO"); }
void TdmdVtVencimentosCartoesaReceber::SetAdministradora(const String& Value) {
  GravaCodigoOuNulo(u"ADC_CODIGO", Value);
}
// Has no setter, because the date is written by CancelarVencimento together with the motive.
TDateTime TdmdVtVencimentosCartoesaReceber::GetDtCancel() { return LeData(u"DTCANCEL"); }
double TdmdVtVencimentosCartoesaReceber::GetTAD_Valor() { return LeReal(u"TAD_VALOR"); }
void TdmdVtVencimentosCartoesaReceber::SetTAD_Valor(double Value) { GravaReal(u"TAD_VALOR", Value); }
std::int32_t TdmdVtVencimentosCartoesaReceber::GetQuitado() { return LeInteiro(u"QUITADO"); }
// Stores the flag as given; it is not worked out from the settlements, and the guards look at
// their sum instead.
void TdmdVtVencimentosCartoesaReceber::SetQuitado(std::int32_t Value) { GravaInteiro(u"QUITADO", Value); }
