#include "receivables/VtBaixaVencimentoCartaoaReceber.h"

#include "facade/VtAuditLight.h"
#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "receivables/VtLancamentos.h"

namespace {
// The origins of a card settlement's postings: amount received, fee.
constexpr StringView kRecebido = u"C";
constexpr StringView kTaxa = u"T";
}  // namespace

TdmdVtBaixaVencimentoCartaoaReceber::TdmdVtBaixaVencimentoCartaoaReceber(TComponent* AOwner)
    : TRegistroDe(AOwner, u"BVC", u"VCR", u"BVC.DtCancel is null", true) {
  qryBVC = DeclaraQueryPrincipal(u"BVC", u"EMP_CODIGO;VCR_CRE_CODIGO;VCR_SEQUENCIAL;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"VCR_CRE_CODIGO", TNqFieldType::ftString, 11},
                                  {u"VCR_SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"TAXA", TNqFieldType::ftFloat},
                                  {u"DTCANCEL", TNqFieldType::ftDateTime},
                                  {u"AUTOMATICA", TNqFieldType::ftInteger},
                                  {u"OBSCANCEL", TNqFieldType::ftBlob},
                                  {u"BCA_CODIGO", TNqFieldType::ftInteger},
                                  {u"IAG_CODIGO", TNqFieldType::ftInteger},
                                  {u"IAD_CODIGO", TNqFieldType::ftInteger},
                                  {u"COM_CODIGO", TNqFieldType::ftString, 20},
                                  {u"EXPORTAXW", TNqFieldType::ftInteger}});
}

void TdmdVtBaixaVencimentoCartaoaReceber::Open() { AbreComCondicao(qryBVC, u"EMP_Codigo is null"); }

bool TdmdVtBaixaVencimentoCartaoaReceber::Find(const String& CRE_Codigo, std::int32_t SequencialVencimento,
                                               std::int32_t Sequencial) {
  return AbreComCondicao(qryBVC, CondicaoEmpresa(EmpresaFinanceiro()) + u" and VCR_CRE_Codigo=" +
                                     StrToSQL(CRE_Codigo) + u" and VCR_Sequencial=" +
                                     IntToSQL(SequencialVencimento) + u" and Sequencial=" + IntToSQL(Sequencial));
}

void TdmdVtBaixaVencimentoCartaoaReceber::Edit() { throw Exception(u"Method not implemented."); }

void TdmdVtBaixaVencimentoCartaoaReceber::Post() {
  PostBaixa([this] { GeraLancamentos(); },
            [this] {
              GravaAuditoria(u"BVCMANUAL", Intencao, Receber(),
                             ChaveAuditoria().Linha(u"Editado através da DARuz.dll").Texto());
            },
            tolBVC);
}

void TdmdVtBaixaVencimentoCartaoaReceber::GeraLancamentos() {
  try {
    const String crd = DoReceber(u"CRD_Codigo");
    const String crs = DoReceber(u"CRS_Codigo");
    const bool classificado = !crd.empty() && !crs.empty();
    const String empresa = LeTexto(u"EMP_CODIGO");
    String lancamento =
        GeraLancamento(String(kRecebido), u"E", GetValor(), classificado ? crd : String(),
                       classificado ? crs : String(), true);
    if (!classificado)
      GeraRateiosBaixaCartao(empresa, lancamento, Receber(), GetValor(), LAN_CRD_Taxa, String(), String(), String(),
                             String(), LAN_Historico);
    if (GetTaxa() != 0) {
      // The fee has a class of its own only with a result centre on the receivable.
      const bool taxaClassificada = !LAN_CRD_Taxa.empty() && !crs.empty();
      lancamento = GeraLancamento(String(kTaxa), u"E", GetTaxa(), taxaClassificada ? LAN_CRD_Taxa : String(),
                                  taxaClassificada ? crs : String(), true);
      if (!taxaClassificada)
        GeraRateiosBaixaCartao(empresa, lancamento, Receber(), GetTaxa(), LAN_CRD_Taxa, String(), String(), String(),
                               String(), LAN_Historico);
    }
  } catch (const Exception& e) {
    throw Exception(u"Erro gerando lançamento referente a baixa do contas a receber de cartões.\r\n" + e.Message());
  }
}

void TdmdVtBaixaVencimentoCartaoaReceber::CancelarBaixa(TDateTime, const String&) {
  Intencao = u"C";
  RemoveBaixa({kRecebido, kTaxa},
              [this] {
                GravaAuditoria(u"CANCELBVC", u"C", Receber(),
                               ChaveAuditoria()
                                   .Linha(u"OBS do Cancelamento =" + LeTexto(u"OBSCANCEL"))
                                   .Linha(u"Cancelado através da DARuz.dll")
                                   .Texto());
              },
              tolBVC);
}

void TdmdVtBaixaVencimentoCartaoaReceber::Delete() {
  Intencao = u"E";
  RemoveBaixa({kRecebido, kTaxa},
              [this] {
                TAuditoriaLight::GeraAuditoria(
                    u"BVCMANUAL", u"E", Receber(), ObservacaoAuditoria(u"E"),
                    {u"VCR_CRE_CODIGO", u"VCR_SEQUENCIAL", u"SEQUENCIAL", u"VALOR"},
                    {Variant(Receber()), Variant(Parcela()), Variant(Numero()), Variant(GetValor())});
              },
              tolBVC);
}

// ---- columns

String TdmdVtBaixaVencimentoCartaoaReceber::GetCRE_Codigo() { return Receber(); }
void TdmdVtBaixaVencimentoCartaoaReceber::SetCRE_Codigo(const String& Value) { GravaTexto(u"VCR_CRE_CODIGO", Value); }
std::int32_t TdmdVtBaixaVencimentoCartaoaReceber::GetSequencialVencimento() { return Parcela(); }
void TdmdVtBaixaVencimentoCartaoaReceber::SetSequencialVencimento(std::int32_t Value) {
  GravaInteiro(u"VCR_SEQUENCIAL", Value);
}
std::int32_t TdmdVtBaixaVencimentoCartaoaReceber::GetSequencial() { return Numero(); }
void TdmdVtBaixaVencimentoCartaoaReceber::SetSequencial(std::int32_t Value) { GravaInteiro(u"SEQUENCIAL", Value); }
TDateTime TdmdVtBaixaVencimentoCartaoaReceber::GetData() { return Data(); }
void TdmdVtBaixaVencimentoCartaoaReceber::SetData(TDateTime Value) { GravaData(u"DATA", Value); }
double TdmdVtBaixaVencimentoCartaoaReceber::GetValor() { return Valor(); }
void TdmdVtBaixaVencimentoCartaoaReceber::SetValor(double Value) { GravaReal(u"VALOR", Value); }
double TdmdVtBaixaVencimentoCartaoaReceber::GetTaxa() { return LeReal(u"TAXA"); }
void TdmdVtBaixaVencimentoCartaoaReceber::SetTaxa(double Value) { GravaReal(u"TAXA", Value); }
TDateTime TdmdVtBaixaVencimentoCartaoaReceber::GetDtCancel() { return LeData(u"DTCANCEL"); }
String TdmdVtBaixaVencimentoCartaoaReceber::GetMotivoCancel() { return LeTexto(u"OBSCANCEL"); }
std::int32_t TdmdVtBaixaVencimentoCartaoaReceber::GetExportaXW() { return LeInteiro(u"EXPORTAXW"); }
void TdmdVtBaixaVencimentoCartaoaReceber::SetExportaXW(std::int32_t Value) { GravaInteiro(u"EXPORTAXW", Value); }
void TdmdVtBaixaVencimentoCartaoaReceber::SetLAN_ContaFinanceira(const String& Value) { LAN_ContaFinanceira = Value; }
void TdmdVtBaixaVencimentoCartaoaReceber::SetLAN_Historico(const String& Value) { LAN_Historico = Value; }
void TdmdVtBaixaVencimentoCartaoaReceber::SetLAN_CRD_Taxa(const String& Value) { LAN_CRD_Taxa = Value; }
