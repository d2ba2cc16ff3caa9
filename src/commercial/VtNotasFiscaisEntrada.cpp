/*
 * Keeps one incoming invoice at a time in the NFE dataset and moves it between the host and the
 * database. Open or Find decides which row is current, the getters and setters work on that row's
 * fields, and Post or Delete makes the change lasting together with its audit row. The setters do
 * no checking of their own: the registered codes are verified in Post, before anything is written.
 * The sequence number is also drawn in Post, so a new invoice has none until its first save.
 */
#include "commercial/VtNotasFiscaisEntrada.h"

#include "facade/VtModulos.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "platform/Strings.h"

TdmdVtNotasFiscaisEntrada::TdmdVtNotasFiscaisEntrada(TComponent* AOwner) : TRegistroDe(AOwner) {
  // The second argument names the key: the company plus the sequence number, so a number need only
  // be unique within its company. A column the accessors below read or write must appear in this
  // list, under the same name.
  qryNFE = DeclaraQueryPrincipal(u"NFE", u"EMP_CODIGO;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 20},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"DTENTRADA", TNqFieldType::ftDateTime},
                                  {u"DTEMISSAO", TNqFieldType::ftDateTime},
                                  {u"NUMERO", TNqFieldType::ftString, 20},
                                  {u"ESPECIE", TNqFieldType::ftString, 10},
                                  {u"SERIESUBSERIE", TNqFieldType::ftString, 10},
                                  {u"CFOP_CODIGO", TNqFieldType::ftString, 10},
                                  {u"FRETE", TNqFieldType::ftString, 1},
                                  {u"ICMSBASE", TNqFieldType::ftFloat},
                                  {u"ICMSALIQ", TNqFieldType::ftFloat},
                                  {u"ICMSVALOR", TNqFieldType::ftFloat},
                                  {u"ICMSISENTAS", TNqFieldType::ftFloat},
                                  {u"ICMSOUTRAS", TNqFieldType::ftFloat},
                                  {u"ICMSDIFALIQ", TNqFieldType::ftFloat},
                                  {u"OBS", TNqFieldType::ftBlob},
                                  {u"FRN_CODIGO", TNqFieldType::ftString, 20},
                                  {u"LAN_CODIGO", TNqFieldType::ftString, 11},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"ICMSDIFBASECALCULO", TNqFieldType::ftFloat},
                                  {u"ICMSDIFALIQORIG", TNqFieldType::ftFloat},
                                  {u"ICMSDIFALIQINT", TNqFieldType::ftFloat},
                                  {u"CPG_CODIGO", TNqFieldType::ftString, 11},
                                  {u"FORMCONT", TNqFieldType::ftInteger},
                                  {u"CONSTRUCAOCIVIL", TNqFieldType::ftInteger},
                                  {u"DTRETENCAOISS", TNqFieldType::ftDateTime},
                                  {u"TRIBUTACAO", TNqFieldType::ftString, 2},
                                  {u"VALORSERVICOS", TNqFieldType::ftFloat},
                                  {u"ALIQISS", TNqFieldType::ftFloat},
                                  {u"IPIBASE", TNqFieldType::ftFloat},
                                  {u"IPIVALOR", TNqFieldType::ftFloat},
                                  {u"IPIISENTAS", TNqFieldType::ftFloat},
                                  {u"IPIOUTRAS", TNqFieldType::ftFloat}});
  // Serves only the number draw in Post. Max without a group by returns exactly one row, even for
  // a company that has no invoices, so Post can read the field without testing for an empty
  // result.
  qryNFEAux = DeclaraQuery(u"qryNFEAux",
                           u"select Max(Sequencial) as Sequencial\r\nfrom NFE\r\nwhere EMP_Codigo = :EMP_Codigo ");
}

// The company is part of the key, so this condition is meant to match no stored invoice: the
// dataset opens with its columns but without rows, ready for an insert.
void TdmdVtNotasFiscaisEntrada::Open() { AbreComCondicao(qryNFE, u"EMP_Codigo is null"); }

// Restricts the search to the company of EmpresaFinanceiro, since the same number can exist in
// several companies. Sequencial is an integer, so joining it to the condition adds nothing but
// digits: Find(42) ends it with " and Sequencial=42". The result is that of AbreComCondicao.
bool TdmdVtNotasFiscaisEntrada::Find(std::int32_t Sequencial) {
  return AbreComCondicao(qryNFE, CondicaoEmpresa(EmpresaFinanceiro()) + u" and Sequencial=" + IntToStr(Sequencial));
}

// Reads the invoice fields from the current row, so it must run while the invoice is still
// current: Post calls it after the number is drawn, Delete before the row goes. The company comes
// from the session and not from the row.
String TdmdVtNotasFiscaisEntrada::TextoAuditoria(StringView Observacao) const {
  TTextoAuditoria texto;
  texto.Linha(u"[DADOS]")
      .Campo(u"EMPRESA", EmpresaDaSessao())
      .Campo(u"CPG_CODIGO", LeTexto(u"CPG_CODIGO"))
      .Campo(u"SEQUENCIAL", IntToStr(LeInteiro(u"SEQUENCIAL")))
      .Campo(u"NUMERO", LeTexto(u"NUMERO"))
      .Linha(u"---")
      .Linha(Observacao);
  return texto.Texto();
}

// Works in three stages: check the codes, draw the number if there is none, then write the row and
// its audit row in one unit. The checks stand outside SalvaProtegido and before the draw, so a
// refused code uses up no number and leaves the row as the host was editing it.
void TdmdVtNotasFiscaisEntrada::Post() {
  TCodigosCadastrados codigos(fConsultasCadastros);
  codigos.ExigeDaLinha(qryNFE, {{u"EST_CODIGO", Cadastros::Estabelecimento},
                                {u"CFOP_CODIGO", Cadastros::Cfop},
                                {u"FRN_CODIGO", Cadastros::Fornecedor}});
  // The company passed is the one held by the invoice row, so the codes are checked for the
  // company that owns the invoice.
  codigos.Verifica(qryNFE, LeTexto(u"EMP_CODIGO"));
  SalvaProtegido(qryNFE, TRecuperacaoSalvar::rsNada, [this] {
    // Merged only once the unit holds.
    TGravacaoDoRegistro::SalvaEmUnidade(qryNFE, [this](TGravacaoDoRegistro& gravacao) {
      TNqField* sequencial = Campo(u"SEQUENCIAL");
      // Only a null number is replaced. An invoice being edited, or one saved again after a
      // failure, already has its number and keeps it.
      if (sequencial->IsNull()) {
        // Closed first so that the Open below runs the select again: a result left open would give
        // the maximum of an earlier save.
        qryNFEAux->Close();
        qryNFEAux->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaFinanceiro());
        qryNFEAux->Open();
        // No invoice yet: the maximum reads null, as 0.
        sequencial->SetAsInteger(qryNFEAux->FieldByName(u"Sequencial")->AsInteger() + 1);
        qryNFEAux->Close();
      }
      // Ends the edit in the dataset; the database is only reached by Aplica below, which needs
      // the row already posted.
      qryNFE->Post();
      try {
        gravacao.Aplica(qryNFE);
        // Written inside the same unit, so an invoice is not stored without its audit row, nor the
        // audit row without the invoice. SEQUENCIAL is set by now and therefore appears in the
        // text.
        GravaAuditoria(u"NFE", Intencao, LeTexto(u"CPG_CODIGO"),
                       TextoAuditoria(u"Inclusão/Edição de Nota Fiscal a partir da DARuz.dll"), 6);
      } catch (...) {
        // Nothing of the unit is stored: the row goes back to editing, to be corrected and saved
        // again or cancelled (a new invoice keeps the number drawn for it).
        qryNFE->Edit();
        // The error must go on to SaveEmUnidade and SalvaProtegido: swallowed here, the unit would
        // end as if the save had succeeded.
        throw;
      }
    });
  });
}

// The audit key and text are captured before the deletion because both are read from the row that
// is about to disappear. The audit is then written by the callback, as part of the same unit as
// the deletion.
void TdmdVtNotasFiscaisEntrada::Delete() {
  Intencao = u"E";
  // Comes before the reads below, so that key and text are taken from an invoice that is really
  // selected.
  VerificaSelecionado(qryNFE);
  const String chave = LeTexto(u"CPG_CODIGO");
  const String texto = TextoAuditoria(u"Exclusão de Nota Fiscal a partir da DARuz.dll");
  ExcluiComoUmaUnidade(qryNFE, {}, [&] { GravaAuditoria(u"NFE", Intencao, chave, texto, 6); });
}

// Has no setter: the host can read the number but not choose it, since Post draws it.
std::int32_t TdmdVtNotasFiscaisEntrada::GetSequencial() { return LeInteiro(u"SEQUENCIAL"); }
String TdmdVtNotasFiscaisEntrada::GetEstabelecimento() { return LeTexto(u"EST_CODIGO"); }
// The establishment, the CFOP and the supplier are written through GravaCodigoOuNulo, unlike the
// plain text fields. They are the three codes that Post checks against their registries.
void TdmdVtNotasFiscaisEntrada::SetEstabelecimento(const String& Value) { GravaCodigoOuNulo(u"EST_CODIGO", Value); }
TDateTime TdmdVtNotasFiscaisEntrada::GetDtEntrada() { return LeData(u"DTENTRADA"); }
void TdmdVtNotasFiscaisEntrada::SetDtEntrada(TDateTime Value) { GravaData(u"DTENTRADA", Value); }
TDateTime TdmdVtNotasFiscaisEntrada::GetDtEmissao() { return LeData(u"DTEMISSAO"); }
void TdmdVtNotasFiscaisEntrada::SetDtEmissao(TDateTime Value) { GravaData(u"DTEMISSAO", Value); }
String TdmdVtNotasFiscaisEntrada::GetNumero() { return LeTexto(u"NUMERO"); }
void TdmdVtNotasFiscaisEntrada::SetNumero(const String& Value) { GravaTexto(u"NUMERO", Value); }
String TdmdVtNotasFiscaisEntrada::GetEspecie() { return LeTexto(u"ESPECIE"); }
void TdmdVtNotasFiscaisEntrada::SetEspecie(const String& Value) { GravaTexto(u"ESPECIE", Value); }
String TdmdVtNotasFiscaisEntrada::GetSerieSubserie() { return LeTexto(u"SERIESUBSERIE"); }
void TdmdVtNotasFiscaisEntrada::SetSerieSubserie(const String& Value) { GravaTexto(u"SERIESUBSERIE", Value); }
String TdmdVtNotasFiscaisEntrada::GetCFOP_Codigo() { return LeTexto(u"CFOP_CODIGO"); }
void TdmdVtNotasFiscaisEntrada::SetCFOP_Codigo(const String& Value) { GravaCodigoOuNulo(u"CFOP_CODIGO", Value); }
String TdmdVtNotasFiscaisEntrada::GetFrete() { return LeTexto(u"FRETE"); }
void TdmdVtNotasFiscaisEntrada::SetFrete(const String& Value) { GravaTexto(u"FRETE", Value); }
double TdmdVtNotasFiscaisEntrada::GetICMSBase() { return LeReal(u"ICMSBASE"); }
void TdmdVtNotasFiscaisEntrada::SetICMSBase(double Value) { GravaReal(u"ICMSBASE", Value); }
double TdmdVtNotasFiscaisEntrada::GetICMSAliq() { return LeReal(u"ICMSALIQ"); }
void TdmdVtNotasFiscaisEntrada::SetICMSAliq(double Value) { GravaReal(u"ICMSALIQ", Value); }
double TdmdVtNotasFiscaisEntrada::GetICMSValor() { return LeReal(u"ICMSVALOR"); }
void TdmdVtNotasFiscaisEntrada::SetICMSValor(double Value) { GravaReal(u"ICMSVALOR", Value); }
double TdmdVtNotasFiscaisEntrada::GetICMSIsentas() { return LeReal(u"ICMSISENTAS"); }
void TdmdVtNotasFiscaisEntrada::SetICMSIsentas(double Value) { GravaReal(u"ICMSISENTAS", Value); }
double TdmdVtNotasFiscaisEntrada::GetICMSOutras() { return LeReal(u"ICMSOUTRAS"); }
void TdmdVtNotasFiscaisEntrada::SetICMSOutras(double Value) { GravaReal(u"ICMSOUTRAS", Value); }
double TdmdVtNotasFiscaisEntrada::GetICMSDifAliq() { return LeReal(u"ICMSDIFALIQ"); }
void TdmdVtNotasFiscaisEntrada::SetICMSDifAliq(double Value) { GravaReal(u"ICMSDIFALIQ", Value); }
String TdmdVtNotasFiscaisEntrada::GetObs() { return LeTexto(u"OBS"); }
// OBS is declared as a blob without a size, yet it is read and written with the same text helpers
// as the short columns.
void TdmdVtNotasFiscaisEntrada::SetObs(const String& Value) { GravaTexto(u"OBS", Value); }
String TdmdVtNotasFiscaisEntrada::GetFRN_Codigo() { return LeTexto(u"FRN_CODIGO"); }
void TdmdVtNotasFiscaisEntrada::SetFRN_Codigo(const String& Value) { GravaCodigoOuNulo(u"FRN_CODIGO", Value); }
String TdmdVtNotasFiscaisEntrada::GetLAN_Codigo() { return LeTexto(u"LAN_CODIGO"); }
// Written as plain text and not among the codes that Post checks, so a wrong value here is not
// refused by that check.
void TdmdVtNotasFiscaisEntrada::SetLAN_Codigo(const String& Value) { GravaTexto(u"LAN_CODIGO", Value); }
double TdmdVtNotasFiscaisEntrada::GetValor() { return LeReal(u"VALOR"); }
void TdmdVtNotasFiscaisEntrada::SetValor(double Value) { GravaReal(u"VALOR", Value); }
double TdmdVtNotasFiscaisEntrada::GetICMSDifBaseCalculo() { return LeReal(u"ICMSDIFBASECALCULO"); }
void TdmdVtNotasFiscaisEntrada::SetICMSDifBaseCalculo(double Value) { GravaReal(u"ICMSDIFBASECALCULO", Value); }
double TdmdVtNotasFiscaisEntrada::GetICMSDifAliqOrig() { return LeReal(u"ICMSDIFALIQORIG"); }
void TdmdVtNotasFiscaisEntrada::SetICMSDifAliqOrig(double Value) { GravaReal(u"ICMSDIFALIQORIG", Value); }
double TdmdVtNotasFiscaisEntrada::GetICMSDIfAliqInt() { return LeReal(u"ICMSDIFALIQINT"); }
void TdmdVtNotasFiscaisEntrada::SetICMSDIfAliqInt(double Value) { GravaReal(u"ICMSDIFALIQINT", Value); }
String TdmdVtNotasFiscaisEntrada::GetCPG_Codigo() { return LeTexto(u"CPG_CODIGO"); }
// This code is also the key under which Post and Delete file the audit row, so changing it between
// two saves files their audits under different keys.
void TdmdVtNotasFiscaisEntrada::SetCPG_Codigo(const String& Value) { GravaTextoOuNulo(u"CPG_CODIGO", Value); }
std::int32_t TdmdVtNotasFiscaisEntrada::GetFormCont() { return LeInteiro(u"FORMCONT"); }
void TdmdVtNotasFiscaisEntrada::SetFormCont(std::int32_t Value) { GravaInteiro(u"FORMCONT", Value); }
std::int32_t TdmdVtNotasFiscaisEntrada::GetConstrucaoCivil() { return LeInteiro(u"CONSTRUCAOCIVIL"); }
void TdmdVtNotasFiscaisEntrada::SetConstrucaoCivil(std::int32_t Value) { GravaInteiro(u"CONSTRUCAOCIVIL", Value); }
TDateTime TdmdVtNotasFiscaisEntrada::GetDtRetencaoISS() { return LeData(u"DTRETENCAOISS"); }
void TdmdVtNotasFiscaisEntrada::SetDtRetencaoISS(TDateTime Value) { GravaData(u"DTRETENCAOISS", Value); }
String TdmdVtNotasFiscaisEntrada::GetTributacao() { return LeTexto(u"TRIBUTACAO"); }
void TdmdVtNotasFiscaisEntrada::SetTributacao(const String& Value) { GravaTexto(u"TRIBUTACAO", Value); }
double TdmdVtNotasFiscaisEntrada::GetValorServicos() { return LeReal(u"VALORSERVICOS"); }
void TdmdVtNotasFiscaisEntrada::SetValorServicos(double Value) { GravaReal(u"VALORSERVICOS", Value); }
double TdmdVtNotasFiscaisEntrada::GetAliqISS() { return LeReal(u"ALIQISS"); }
void TdmdVtNotasFiscaisEntrada::SetAliqISS(double Value) { GravaReal(u"ALIQISS", Value); }
double TdmdVtNotasFiscaisEntrada::GetIPIBase() { return LeReal(u"IPIBASE"); }
void TdmdVtNotasFiscaisEntrada::SetIPIBase(double Value) { GravaReal(u"IPIBASE", Value); }
double TdmdVtNotasFiscaisEntrada::GetIPIValor() { return LeReal(u"IPIVALOR"); }
void TdmdVtNotasFiscaisEntrada::SetIPIValor(double Value) { GravaReal(u"IPIVALOR", Value); }
double TdmdVtNotasFiscaisEntrada::GetIPIIsentas() { return LeReal(u"IPIISENTAS"); }
void TdmdVtNotasFiscaisEntrada::SetIPIIsentas(double Value) { GravaReal(u"IPIISENTAS", Value); }
double TdmdVtNotasFiscaisEntrada::GetIPIOutras() { return LeReal(u"IPIOUTRAS"); }
void TdmdVtNotasFiscaisEntrada::SetIPIOutras(double Value) { GravaReal(u"IPIOUTRAS", Value); }
