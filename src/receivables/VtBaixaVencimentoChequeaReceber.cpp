#include "receivables/VtBaixaVencimentoChequeaReceber.h"

#include "facade/VtAuditLight.h"
#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"

namespace {
// The origins of a cheque settlement's postings: amount received, discount, interest.
constexpr StringView kRecebido = u"H";
constexpr StringView kDesconto = u"Q";
constexpr StringView kJuros = u"R";
}  // namespace

TdmdVtBaixaVencimentoChequeaReceber::TdmdVtBaixaVencimentoChequeaReceber(TComponent* AOwner)
    : TRegistroDe(AOwner, u"BVH", u"VHR", u"BVH.DtCancel is null and BVH.DtDevolucao is null", false) {
  qryBVH = DeclaraQueryPrincipal(u"BVH", u"EMP_CODIGO;VHR_CRE_CODIGO;VHR_SEQUENCIAL;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"VHR_CRE_CODIGO", TNqFieldType::ftString, 11},
                                  {u"VHR_SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"DESCONTO", TNqFieldType::ftFloat},
                                  {u"JUROS", TNqFieldType::ftFloat},
                                  {u"DTCANCEL", TNqFieldType::ftDateTime},
                                  {u"DTDEVOLUCAO", TNqFieldType::ftDateTime},
                                  {u"AUTOMATICA", TNqFieldType::ftInteger},
                                  {u"OBSCANCEL", TNqFieldType::ftBlob},
                                  {u"BHA_CODIGO", TNqFieldType::ftInteger},
                                  {u"IAG_CODIGO", TNqFieldType::ftInteger},
                                  {u"COM_CODIGO", TNqFieldType::ftString, 20},
                                  {u"EXPORTAXW", TNqFieldType::ftInteger}});
}

void TdmdVtBaixaVencimentoChequeaReceber::Open() { AbreComCondicao(qryBVH, u"EMP_Codigo is null"); }

bool TdmdVtBaixaVencimentoChequeaReceber::Find(const String& CRE_Codigo, std::int32_t SequencialVencimento,
                                               std::int32_t Sequencial) {
  return AbreComCondicao(qryBVH, CondicaoEmpresa(EmpresaFinanceiro()) + u" and VHR_CRE_Codigo=" +
                                     StrToSQL(CRE_Codigo) + u" and VHR_Sequencial=" +
                                     IntToSQL(SequencialVencimento) + u" and Sequencial=" + IntToSQL(Sequencial));
}

void TdmdVtBaixaVencimentoChequeaReceber::Edit() { throw Exception(u"Method no implemented."); }

void TdmdVtBaixaVencimentoChequeaReceber::Post() {
  PostBaixa([this] { GeraLancamentos(); },
            [this] {
              GravaAuditoria(u"BVHMANUAL", Intencao, Receber(),
                             ChaveAuditoria().Linha(u"Editado através da DARuz.dll").Texto());
            },
            tolBVH);
}

void TdmdVtBaixaVencimentoChequeaReceber::GeraLancamentos() {
  try {
    // Class and result centre go as they are, empty ones included.
    const String crd = DoReceber(u"CRD_Codigo");
    const String crs = DoReceber(u"CRS_Codigo");
    GeraLancamento(String(kRecebido), u"E", GetValor(), crd, crs, false);
    if (GetDesconto() != 0) GeraLancamento(String(kDesconto), u"S", GetDesconto(), LAN_CRD_Desconto, crs, false);
    if (GetJuros() != 0) GeraLancamento(String(kJuros), u"E", GetJuros(), LAN_CRD_Juros, crs, false);
  } catch (const Exception& e) {
    throw Exception(u"Erro gerando lançamento referente a baixa do contas a receber de cheques.\r\n" + e.Message());
  }
}

void TdmdVtBaixaVencimentoChequeaReceber::CancelarBaixa(TDateTime aData, const String& aMotivo) {
  Intencao = u"C";
  CancelaBaixa(aData, aMotivo, {kRecebido, kDesconto, kJuros},
               [this] {
                 GravaAuditoria(u"CANCELBVH", u"C", Receber(),
                                ChaveAuditoria()
                                    .Linha(u"OBS do Cancelamento =" + LeTexto(u"OBSCANCEL"))
                                    .Linha(u"Editado através da DARuz.dll")
                                    .Texto());
               },
               tolBVH);
}

void TdmdVtBaixaVencimentoChequeaReceber::Delete() {
  Intencao = u"E";
  RemoveBaixa({kRecebido, kDesconto, kJuros},
              [this] {
                TAuditoriaLight::GeraAuditoria(u"BVHMANUAL", u"E", Receber(), ObservacaoAuditoria(u"E"),
                                               {u"VHR_CRE_CODIGO", u"VHR_SEQUENCIAL", u"SEQUENCIAL", u"DATA", u"VALOR"},
                                               {Variant(Receber()), Variant(Parcela()), Variant(Numero()),
                                                Variant::FromDate(Data()), Variant(GetValor())});
              },
              tolBVH);
}

// ---- columns

String TdmdVtBaixaVencimentoChequeaReceber::GetCRE_Codigo() { return Receber(); }
void TdmdVtBaixaVencimentoChequeaReceber::SetCRE_Codigo(const String& Value) { GravaTexto(u"VHR_CRE_CODIGO", Value); }
std::int32_t TdmdVtBaixaVencimentoChequeaReceber::GetSequencialVencimento() { return Parcela(); }
void TdmdVtBaixaVencimentoChequeaReceber::SetSequencialVencimento(std::int32_t Value) {
  GravaInteiro(u"VHR_SEQUENCIAL", Value);
}
std::int32_t TdmdVtBaixaVencimentoChequeaReceber::GetSequencial() { return Numero(); }
void TdmdVtBaixaVencimentoChequeaReceber::SetSequencial(std::int32_t Value) { GravaInteiro(u"SEQUENCIAL", Value); }
TDateTime TdmdVtBaixaVencimentoChequeaReceber::GetData() { return Data(); }
void TdmdVtBaixaVencimentoChequeaReceber::SetData(TDateTime Value) { GravaData(u"DATA", Value); }
double TdmdVtBaixaVencimentoChequeaReceber::GetValor() { return Valor(); }
void TdmdVtBaixaVencimentoChequeaReceber::SetValor(double Value) { GravaReal(u"VALOR", Value); }
double TdmdVtBaixaVencimentoChequeaReceber::GetDesconto() { return LeReal(u"DESCONTO"); }
void TdmdVtBaixaVencimentoChequeaReceber::SetDesconto(double Value) { GravaReal(u"DESCONTO", Value); }
double TdmdVtBaixaVencimentoChequeaReceber::GetJuros() { return LeReal(u"JUROS"); }
void TdmdVtBaixaVencimentoChequeaReceber::SetJuros(double Value) { GravaReal(u"JUROS", Value); }
TDateTime TdmdVtBaixaVencimentoChequeaReceber::GetDtCancel() { return LeData(u"DTCANCEL"); }
String TdmdVtBaixaVencimentoChequeaReceber::GetMotivoCancel() { return LeTexto(u"OBSCANCEL"); }
std::int32_t TdmdVtBaixaVencimentoChequeaReceber::GetExportaXW() { return LeInteiro(u"EXPORTAXW"); }
void TdmdVtBaixaVencimentoChequeaReceber::SetExportaXW(std::int32_t Value) { GravaInteiro(u"EXPORTAXW", Value); }
void TdmdVtBaixaVencimentoChequeaReceber::SetLAN_ContaFinanceira(const String& Value) { LAN_ContaFinanceira = Value; }
void TdmdVtBaixaVencimentoChequeaReceber::SetLAN_Historico(const String& Value) { LAN_Historico = Value; }
void TdmdVtBaixaVencimentoChequeaReceber::SetLAN_CRD_Desconto(const String& Value) { LAN_CRD_Desconto = Value; }
void TdmdVtBaixaVencimentoChequeaReceber::SetLAN_CRD_Juros(const String& Value) { LAN_CRD_Juros = Value; }
