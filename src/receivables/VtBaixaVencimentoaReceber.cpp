#include "receivables/VtBaixaVencimentoaReceber.h"

#include <memory>

#include "facade/VtAccountingExport.h"
#include "facade/VtAuditLight.h"
#include "facade/VtFinanceiro.h"
#include "facade/VtModulos.h"
#include "framework/data/NqDBRoutines.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "receivables/VtLancamentos.h"

namespace {

// The origins of a settlement's postings, in the order they are written and removed.
constexpr StringView kOrigens[] = {u"D", u"S", u"U", u"L"};

String OuReceber(const String& Alternativa, const String& DoReceber) {
  return Alternativa.empty() ? DoReceber : Alternativa;
}

}  // namespace

TdmdVtBaixaVencimentoaReceber::TdmdVtBaixaVencimentoaReceber(TComponent* AOwner) : TRegistroDe(AOwner) {
  IntencaoAoCancelar = TIntencaoAoCancelar::icZero;
  // A failed save (or the host's rollback) leaves the record in the cache: Cancel and Append
  // give it up, so it is never written unchecked with a later save.
  DescartaAoCancelar = true;
  DescartaAoAcrescentar = true;
  qryBVD = DeclaraQueryPrincipal(u"BVD", u"EMP_CODIGO;VDR_CRE_CODIGO;VDR_SEQUENCIAL;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"VDR_CRE_CODIGO", TNqFieldType::ftString, 11},
                                  {u"VDR_SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"DESCONTO", TNqFieldType::ftFloat},
                                  {u"JUROS", TNqFieldType::ftFloat},
                                  {u"MULTA", TNqFieldType::ftFloat},
                                  {u"DTCANCEL", TNqFieldType::ftDateTime},
                                  {u"OBSCANCEL", TNqFieldType::ftBlob},
                                  {u"EXPORTAXW", TNqFieldType::ftInteger}});
  qryVDR = DeclaraQuery(
      u"qryVDR",
      u"select CRE.Codigo as CRE_Codigo, CRE.EST_Codigo, CRE.CRS_Codigo, CRE.CRD_Codigo, CRE.ExportaXW,\r\n"
      u"VDR.Sequencial, VDR.Valor, sum(BVD.Valor) as SomaBaixas\r\n"
      u"from CRE\r\n"
      u"left join VDR on VDR.EMP_Codigo = CRE.EMP_Codigo and VDR.CRE_Codigo = CRE.Codigo\r\n"
      u"left join BVD on BVD.EMP_Codigo = VDR.EMP_Codigo and BVD.VDR_CRE_Codigo = VDR.CRE_Codigo and\r\n"
      u"BVD.VDR_Sequencial = VDR.Sequencial and BVD.DtCancel is null\r\n"
      u"where CRE.EMP_Codigo = :EMP_Codigo and CRE.Codigo = :CRE_Codigo and VDR.Sequencial = :VDR_Sequencial\r\n"
      u"group by CRE.Codigo, CRE.EST_Codigo, CRE.CRS_Codigo, CRE.CRD_Codigo, CRE.ExportaXW, VDR.Sequencial, "
      u"VDR.Valor");
  qryVDRUpd = DeclaraQuery(u"qryVDRUpd",
                           u"update VDR set Quitado = :Quitado\r\n"
                           u"where EMP_Codigo = :EMP_Codigo and CRE_Codigo = :CRE_Codigo and Sequencial = :Sequencial");
  qryLAN = DeclaraQuery(u"qryLAN",
                        u"insert into LAN (EMP_Codigo, Codigo, EST_Codigo, CON_Codigo, Data, CRD_Codigo, CRS_Codigo, "
                        u"Valor, Origem, Historico, ExportaXW, Natureza, Sequencial)\r\n"
                        u"values (:EMP_Codigo, :Codigo, :EST_Codigo, :CON_Codigo, :Data, :CRD_Codigo, :CRS_Codigo, "
                        u":Valor, :Origem, :Historico, :ExportaXW, :Natureza, :Sequencial)");
  qryORL =
      DeclaraQuery(u"qryORL",
                   u"insert into ORL(EMP_Codigo,LAN_Codigo,LAN_Origem,CRE_Codigo,BVD_VDR_Sequencial,BVD_Sequencial)\r\n"
                   u"values (:EMP_Codigo, :LAN_Codigo, :LAN_Origem, :CRE_Codigo, :BVD_VDR_Sequencial, "
                   u":BVD_Sequencial)");
  const String daBaixa =
      u"ORL.EMP_Codigo = :EMP_Codigo and ORL.CRE_Codigo = :CRE_Codigo and ORL.LAN_Origem = :LAN_ORIGEM and\r\n"
      u"ORL.BVD_VDR_Sequencial = :BVD_VDR_Sequencial and ORL.BVD_Sequencial = :BVD_Sequencial";
  qryLANDel = DeclaraQuery(u"qryLANDel",
                           u"delete from LAN\r\nwhere LAN.EMP_Codigo = :EMP_Codigo and\r\n"
                           u"LAN.Codigo in (select ORL.LAN_Codigo from ORL where " +
                               daBaixa + u")");
  qryORLDel = DeclaraQuery(u"qryORLDel", u"delete from ORL where " + daBaixa);
  qryBVDAux = DeclaraQuery(u"qryBVDAux",
                           u"select Max(Sequencial) as Sequencial\r\nfrom BVD\r\n"
                           u"where EMP_Codigo = :EMP_Codigo and VDR_CRE_Codigo = :VDR_CRE_Codigo and\r\n"
                           u"VDR_Sequencial = :VDR_Sequencial");
  qryRDL = DeclaraQuery(u"qryRDL",
                        u"insert into RDL (EMP_Codigo, LAN_Codigo, Sequencial, EST_Codigo, CRS_Codigo, CRD_Codigo, "
                        u"Natureza, Valor)\r\n"
                        u"values (:EMP_Codigo, :LAN_Codigo, :Sequencial, :EST_Codigo, :CRS_Codigo, :CRD_Codigo, "
                        u":Natureza, :Valor)");
}

// ---- finding

void TdmdVtBaixaVencimentoaReceber::Open() { AbreComCondicao(qryBVD, u"EMP_Codigo is null"); }

bool TdmdVtBaixaVencimentoaReceber::Find(const String& CRE_Codigo, std::int32_t SequencialVencimento,
                                         std::int32_t Sequencial) {
  return AbreComCondicao(qryBVD, CondicaoEmpresa(EmpresaFinanceiro()) + u" and VDR_CRE_Codigo=" + StrToSQL(CRE_Codigo) +
                                     u" and VDR_Sequencial=" + IntToSQL(SequencialVencimento) + u" and Sequencial=" +
                                     IntToSQL(Sequencial));
}

// ---- editing

void TdmdVtBaixaVencimentoaReceber::Edit() { throw Exception(u"Method not implemented."); }

void TdmdVtBaixaVencimentoaReceber::SequencialNeeded() {
  if (LeInteiro(u"SEQUENCIAL") != 0) return;
  qryBVDAux->Close();
  qryBVDAux->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
  qryBVDAux->ParamByName(u"VDR_CRE_Codigo")->SetAsString(GetCRE_Codigo());
  qryBVDAux->ParamByName(u"VDR_Sequencial")->SetAsInteger(GetSequencialVencimento());
  qryBVDAux->Open();
  GravaInteiro(u"SEQUENCIAL", qryBVDAux->FieldByName(u"Sequencial")->AsInteger() + 1);
  qryBVDAux->Close();
}

TdmdVtBaixaVencimentoaReceber::TVencimento TdmdVtBaixaVencimentoaReceber::Vencimento() const {
  return {LeTexto(u"EMP_CODIGO"), LeTexto(u"VDR_CRE_CODIGO"), LeInteiro(u"VDR_SEQUENCIAL")};
}

void TdmdVtBaixaVencimentoaReceber::AbreVencimento(const TVencimento& Vencimento) {
  qryVDR->Close();
  qryVDR->ParamByName(u"EMP_Codigo")->SetAsString(Vencimento.Empresa);
  qryVDR->ParamByName(u"CRE_Codigo")->SetAsString(Vencimento.Receber);
  qryVDR->ParamByName(u"VDR_Sequencial")->SetAsInteger(Vencimento.Sequencial);
  qryVDR->Open();
}

void TdmdVtBaixaVencimentoaReceber::GravaQuitado(const TVencimento& Vencimento, std::int32_t Quitado) {
  qryVDRUpd->ParamByName(u"Quitado")->SetAsInteger(Quitado);
  qryVDRUpd->ParamByName(u"EMP_Codigo")->SetAsString(Vencimento.Empresa);
  qryVDRUpd->ParamByName(u"CRE_Codigo")->SetAsString(Vencimento.Receber);
  qryVDRUpd->ParamByName(u"Sequencial")->SetAsInteger(Vencimento.Sequencial);
  qryVDRUpd->ExecSQL();
}

void TdmdVtBaixaVencimentoaReceber::RecalculaQuitado(const TVencimento& Vencimento) {
  AbreVencimento(Vencimento);
  TNqField* soma = qryVDR->FieldByName(u"SomaBaixas");
  const bool quitado = !qryVDR->Eof() && !soma->IsNull() &&
                       RoundFloat(2, soma->AsFloat()) >= RoundFloat(2, qryVDR->FieldByName(u"Valor")->AsFloat());
  GravaQuitado(Vencimento, quitado ? 1 : 0);
}

void TdmdVtBaixaVencimentoaReceber::Post() {
  // A stored settlement is never saved again: its postings would be written twice.
  const TDataSetState estado = qryBVD->Active() ? qryBVD->State() : TDataSetState::dsInactive;
  if (estado != TDataSetState::dsInsert && estado != TDataSetState::dsEdit) return;
  try {
    ComoUmaUnidade(qryBVD, [this] {
      SalvaProtegido(qryBVD, TRecuperacaoSalvar::rsNada, [this] {
        SequencialNeeded();
        AbreVencimento(Vencimento());
        // Only the principal counts; an unknown instalment has no row and reads as 0.
        const double vencimento = RoundFloat(2, qryVDR->FieldByName(u"Valor")->AsFloat());
        const double baixas = RoundFloat(2, GetValor() + qryVDR->FieldByName(u"SomaBaixas")->AsFloat());
        if (vencimento < baixas) throw Exception(u"Soma das baixas superior ao valor do vencimento.");
        if (vencimento == baixas) GravaQuitado(Vencimento(), 1);
        qryBVD->Post();
        AplicaEConfirma({qryBVD});
        GeraLancamentos();
        TAuditoriaLight::GeraAuditoria(u"BVDMANUAL", Intencao, GetCRE_Codigo(), ObservacaoAuditoria(Intencao),
                                       {u"VDR_CRE_CODIGO", u"VDR_SEQUENCIAL", u"VALOR", u"DATA", u"SEQUENCIAL"},
                                       {Variant(GetCRE_Codigo()), Variant(GetSequencialVencimento()),
                                        Variant(GetValor()), Variant::FromDate(GetData()), Variant(GetSequencial())});
      });
    });
  } catch (...) {
    // Outside the host's transaction nothing of the unit is stored and the settlement is a
    // pending insert again: it goes back to editing, to be corrected and posted or cancelled.
    // Inside it, what was written waits for the host's rollback.
    if (qryBVD->State() == TDataSetState::dsBrowse && !qryBVD->IsEmpty() &&
        qryBVD->UpdateStatus() == TUpdateStatus::usInserted)
      qryBVD->Edit();
    throw;
  }
  SendPostingsToAccounting(ChaveExportacao(), qryVDR->FieldByName(u"EST_Codigo")->AsString(), tolBVD);
}

std::vector<Variant> TdmdVtBaixaVencimentoaReceber::ChaveExportacao() const {
  return {Variant(LeTexto(u"EMP_CODIGO")), Variant(LeTexto(u"VDR_CRE_CODIGO")), Variant(LeInteiro(u"VDR_SEQUENCIAL")),
          Variant(LeInteiro(u"SEQUENCIAL"))};
}

// ---- postings

void TdmdVtBaixaVencimentoaReceber::GeraLancamentos() {
  try {
    const String crd = qryVDR->FieldByName(u"CRD_Codigo")->AsString();
    const String crs = qryVDR->FieldByName(u"CRS_Codigo")->AsString();
    const bool classificado = !crd.empty() && !crs.empty();
    // An unclassified receivable's postings carry no class or centre; its apportionment splits
    // them instead where the rules below say so.
    const auto classe = [&](const String& alternativa) {
      return classificado ? OuReceber(alternativa, crd) : String();
    };
    const auto centro = [&](const String& alternativa) {
      return classificado ? OuReceber(alternativa, crs) : String();
    };

    String lancamento = GeraLancamento(u"D", u"E", GetValor(), classe(String()), centro(String()));
    if (!classificado) GeraRateiosBaixa(lancamento, GetValor(), String(), String(), String(), u"E");

    if (GetDesconto() != 0) {
      lancamento = GeraLancamento(u"S", u"S", GetDesconto(), classe(LAN_CRD_Desconto), centro(LAN_CRS_Desconto));
      if (crd.empty() && crs.empty())
        GeraRateiosBaixa(lancamento, GetDesconto(), LAN_CRD_Desconto, LAN_CRS_Desconto, String(), u"S");
    }
    if (GetJuros() != 0) {
      lancamento = GeraLancamento(u"U", u"E", GetJuros(), classe(LAN_CRD_Juros), centro(LAN_CRS_Juros));
      if (!classificado && LAN_CRS_Juros.empty())
        GeraRateiosBaixa(lancamento, GetJuros(), LAN_CRD_Juros, String(), String(), u"E");
    }
    if (GetMulta() != 0) {
      lancamento = GeraLancamento(u"L", u"E", GetMulta(), classe(LAN_CRD_Multa), centro(LAN_CRS_Multa));
      if (!classificado && LAN_CRS_Multa.empty())
        GeraRateiosBaixa(lancamento, GetMulta(), LAN_CRD_Multa, String(), String(), u"E");
    }
  } catch (const Exception& e) {
    throw Exception(u"Erro gerando lançamento referente a baixa do contas a receber.\r\n" + e.Message());
  }
}

String TdmdVtBaixaVencimentoaReceber::GeraLancamento(const String& Origem, const String& Natureza, double Valor,
                                                     const String& ReceitaDespesa, const String& CentroResultado) {
  String codigo;
  {
    // Drawn on the facade's connection by name, as every code of the modules.
    const std::unique_ptr<TNqQuery> temporaria = QueryNaConexao(Financeiro(), String());
    ProximoCodigoLAN(temporaria.get(), EmpresaFinanceiro(), ConfiguracaoEmpresaLigada(u"UTILIZARMESANO"), codigo,
                     GetData());
  }
  qryLAN->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
  qryLAN->ParamByName(u"Codigo")->SetAsString(codigo);
  qryLAN->ParamByName(u"EST_Codigo")->SetAsString(qryVDR->FieldByName(u"EST_Codigo")->AsString());
  qryLAN->ParamByName(u"CON_Codigo")->SetAsString(LAN_ContaFinanceira);
  qryLAN->ParamByName(u"Data")->SetAsDateTime(GetData());
  SetParamFromVariant(qryLAN->ParamByName(u"CRD_Codigo"), Variant(ReceitaDespesa), TNqFieldType::ftString);
  SetParamFromVariant(qryLAN->ParamByName(u"CRS_Codigo"), Variant(CentroResultado), TNqFieldType::ftString);
  qryLAN->ParamByName(u"Valor")->SetAsFloat(Valor);
  qryLAN->ParamByName(u"Origem")->SetAsString(Origem);
  qryLAN->ParamByName(u"Historico")->SetAsMemo(LAN_Historico);
  qryLAN->ParamByName(u"ExportaXW")->SetAsInteger(GetExportaXW());
  qryLAN->ParamByName(u"Natureza")->SetAsString(Natureza);
  qryLAN->ParamByName(u"Sequencial")->SetAsInteger(GetSequencial());
  qryLAN->ExecSQL();

  qryORL->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
  qryORL->ParamByName(u"LAN_Codigo")->SetAsString(codigo);
  qryORL->ParamByName(u"LAN_Origem")->SetAsString(Origem);
  qryORL->ParamByName(u"CRE_Codigo")->SetAsString(GetCRE_Codigo());
  qryORL->ParamByName(u"BVD_VDR_Sequencial")->SetAsInteger(GetSequencialVencimento());
  qryORL->ParamByName(u"BVD_Sequencial")->SetAsInteger(GetSequencial());
  qryORL->ExecSQL();
  return codigo;
}

void TdmdVtBaixaVencimentoaReceber::GeraRateiosBaixa(const String& Lancamento, double Valor,
                                                     const String& ReceitaDespesa, const String& CentroResultado,
                                                     const String& Estabelecimento, const String& Natureza) {
  RateiaPeloReceber(LeTexto(u"EMP_CODIGO"), GetCRE_Codigo(), Valor, [&](const TParteRateio& parte) {
    qryRDL->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
    qryRDL->ParamByName(u"LAN_Codigo")->SetAsString(Lancamento);
    qryRDL->ParamByName(u"Sequencial")->SetAsInteger(parte.Numero);
    qryRDL->ParamByName(u"EST_Codigo")->SetAsString(OuReceber(Estabelecimento, parte.Estabelecimento));
    qryRDL->ParamByName(u"CRS_Codigo")->SetAsString(OuReceber(CentroResultado, parte.CentroResultado));
    qryRDL->ParamByName(u"CRD_Codigo")->SetAsString(OuReceber(ReceitaDespesa, parte.ReceitaDespesa));
    qryRDL->ParamByName(u"Natureza")->SetAsString(OuReceber(Natureza, u"E"));
    qryRDL->ParamByName(u"Valor")->SetAsFloat(parte.Valor);
    qryRDL->ExecSQL();
  });
}

void TdmdVtBaixaVencimentoaReceber::ExcluiLancamentos() {
  for (TNqQuery* query : {qryLANDel, qryORLDel}) {
    query->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
    query->ParamByName(u"CRE_Codigo")->SetAsString(GetCRE_Codigo());
    query->ParamByName(u"BVD_VDR_Sequencial")->SetAsInteger(GetSequencialVencimento());
    query->ParamByName(u"BVD_Sequencial")->SetAsInteger(GetSequencial());
  }
  for (StringView origem : kOrigens) {
    // The links go with their postings: a link left behind would point at whatever posting
    // later takes the freed code.
    for (TNqQuery* query : {qryLANDel, qryORLDel}) {
      query->ParamByName(u"LAN_ORIGEM")->SetAsString(String(origem));
      query->ExecSQL();
    }
  }
}

// ---- cancelling and deleting

void TdmdVtBaixaVencimentoaReceber::CancelarBaixa(TDateTime aData, const String& aMotivo) {
  Intencao = u"C";
  VerificaSelecionado(qryBVD);
  const TVencimento vencimento = Vencimento();
  AbreVencimento(vencimento);
  RemovePostingsFromAccounting(ChaveExportacao(), qryVDR->FieldByName(u"EST_Codigo")->AsString(), tolBVD);
  try {
    ComoUmaUnidade(qryBVD, [&] {
      ExcluiLancamentos();
      qryBVD->Edit();
      GravaData(u"DTCANCEL", aData);
      GravaTexto(u"OBSCANCEL", aMotivo);
      qryBVD->Post();
      AplicaEConfirma({qryBVD});
      RecalculaQuitado(vencimento);
      TAuditoriaLight::GeraAuditoria(u"CANCELBVD", u"C", GetCRE_Codigo(), ObservacaoAuditoria(u"C"),
                                     {u"VDR_CRE_CODIGO", u"DATA", u"SEQUENCIAL", u"VALOR", u"OBS do Cancelamento"},
                                     {Variant(GetCRE_Codigo()), Variant(Campo(u"DATA")->AsString()),
                                      Variant(GetSequencial()), Variant(GetValor()), Variant(GetMotivoCancel())});
    });
  } catch (...) {
    // The settlement stays active: the module shows it so.
    qryBVD->Cancel();
    qryBVD->CancelUpdates();
    throw;
  }
}

void TdmdVtBaixaVencimentoaReceber::Delete() {
  Intencao = u"E";
  VerificaSelecionado(qryBVD);
  const TVencimento vencimento = Vencimento();
  AbreVencimento(vencimento);
  RemovePostingsFromAccounting(ChaveExportacao(), qryVDR->FieldByName(u"EST_Codigo")->AsString(), tolBVD);
  ComoUmaUnidade(qryBVD, [&] {
    ExcluiLancamentos();
    TAuditoriaLight::GeraAuditoria(
        u"BVDMANUAL", u"E", GetCRE_Codigo(), ObservacaoAuditoria(u"E"),
        {u"VDR_CRE_CODIGO", u"VDR_SEQUENCIAL", u"SEQUENCIAL"},
        {Variant(GetCRE_Codigo()), Variant(GetSequencialVencimento()), Variant(GetSequencial())});
    qryBVD->Delete();
    AplicaExclusao(qryBVD);
    RecalculaQuitado(vencimento);
  });
}

// ---- columns

String TdmdVtBaixaVencimentoaReceber::GetCRE_Codigo() { return LeTexto(u"VDR_CRE_CODIGO"); }
void TdmdVtBaixaVencimentoaReceber::SetCRE_Codigo(const String& Value) { GravaTexto(u"VDR_CRE_CODIGO", Value); }
std::int32_t TdmdVtBaixaVencimentoaReceber::GetSequencialVencimento() { return LeInteiro(u"VDR_SEQUENCIAL"); }
void TdmdVtBaixaVencimentoaReceber::SetSequencialVencimento(std::int32_t Value) {
  GravaInteiro(u"VDR_SEQUENCIAL", Value);
}
std::int32_t TdmdVtBaixaVencimentoaReceber::GetSequencial() { return LeInteiro(u"SEQUENCIAL"); }
void TdmdVtBaixaVencimentoaReceber::SetSequencial(std::int32_t Value) { GravaInteiro(u"SEQUENCIAL", Value); }
TDateTime TdmdVtBaixaVencimentoaReceber::GetData() { return LeData(u"DATA"); }
void TdmdVtBaixaVencimentoaReceber::SetData(TDateTime Value) { GravaData(u"DATA", DateOnly(Value)); }
double TdmdVtBaixaVencimentoaReceber::GetValor() { return LeReal(u"VALOR"); }
void TdmdVtBaixaVencimentoaReceber::SetValor(double Value) { GravaReal(u"VALOR", Value); }
double TdmdVtBaixaVencimentoaReceber::GetDesconto() { return LeReal(u"DESCONTO"); }
void TdmdVtBaixaVencimentoaReceber::SetDesconto(double Value) { GravaReal(u"DESCONTO", Value); }
double TdmdVtBaixaVencimentoaReceber::GetJuros() { return LeReal(u"JUROS"); }
void TdmdVtBaixaVencimentoaReceber::SetJuros(double Value) { GravaReal(u"JUROS", Value); }
double TdmdVtBaixaVencimentoaReceber::GetMulta() { return LeReal(u"MULTA"); }
void TdmdVtBaixaVencimentoaReceber::SetMulta(double Value) { GravaReal(u"MULTA", Value); }
TDateTime TdmdVtBaixaVencimentoaReceber::GetDtCancel() { return LeData(u"DTCANCEL"); }
String TdmdVtBaixaVencimentoaReceber::GetMotivoCancel() { return LeTexto(u"OBSCANCEL"); }
std::int32_t TdmdVtBaixaVencimentoaReceber::GetExportaXW() { return LeInteiro(u"EXPORTAXW"); }
void TdmdVtBaixaVencimentoaReceber::SetExportaXW(std::int32_t Value) { GravaInteiro(u"EXPORTAXW", Value); }

void TdmdVtBaixaVencimentoaReceber::SetLAN_ContaFinanceira(const String& Value) { LAN_ContaFinanceira = Value; }
void TdmdVtBaixaVencimentoaReceber::SetLAN_Historico(const String& Value) { LAN_Historico = Value; }
void TdmdVtBaixaVencimentoaReceber::SetLAN_CRD_Desconto(const String& Value) { LAN_CRD_Desconto = Value; }
void TdmdVtBaixaVencimentoaReceber::SetLAN_CRD_Juros(const String& Value) { LAN_CRD_Juros = Value; }
void TdmdVtBaixaVencimentoaReceber::SetLAN_CRD_Multa(const String& Value) { LAN_CRD_Multa = Value; }
void TdmdVtBaixaVencimentoaReceber::SetLAN_CRS_Desconto(const String& Value) { LAN_CRS_Desconto = Value; }
void TdmdVtBaixaVencimentoaReceber::SetLAN_CRS_Juros(const String& Value) { LAN_CRS_Juros = Value; }
void TdmdVtBaixaVencimentoaReceber::SetLAN_CRS_Multa(const String& Value) { LAN_CRS_Multa = Value; }
