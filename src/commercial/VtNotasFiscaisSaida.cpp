/*
 * Keeps an outgoing invoice (NFS) and its lines (PNF) as two linked datasets that are saved
 * together. The invoice module creates the line module and reloads it whenever another invoice
 * becomes current; the line module reaches back to its invoice for the code. Edits to lines are
 * posted in their own dataset and stay pending until the invoice's Post checks codes and totals,
 * then applies invoice, lines and audit as one unit. The host must therefore save the invoice
 * after changing lines, with the product total already set to match them.
 */
#include "commercial/VtNotasFiscaisSaida.h"

#include "commercial/VtDocumentoEstoque.h"
#include "commercial/VtRegistros.h"
#include "facade/VtModulos.h"
#include "facade/VtNovoModulo.h"
#include "facade/VtSequencial.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

// ---- invoice

TdmdVtNotasFiscaisSaida::TdmdVtNotasFiscaisSaida(TComponent* AOwner) : TRegistroDe(AOwner) {
  // The key is the company plus a text code of up to 11 characters, which SequencialNeeded draws
  // when the host gives none. VALORBRUTO has no accessor below: Post fills it from VALORTOTAL.
  qryNFS = DeclaraQueryPrincipal(u"NFS", u"EMP_CODIGO;CODIGO",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CODIGO", TNqFieldType::ftString, 11},
                                  {u"CRE_CODIGO", TNqFieldType::ftString, 11},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 20},
                                  {u"CLI_CODIGO", TNqFieldType::ftString, 20},
                                  {u"FORMULARIO", TNqFieldType::ftString, 10},
                                  {u"NUMERO", TNqFieldType::ftString, 20},
                                  {u"SERIE", TNqFieldType::ftString, 5},
                                  {u"SUBSERIE", TNqFieldType::ftString, 5},
                                  {u"AIDF", TNqFieldType::ftString, 20},
                                  {u"AMIDF", TNqFieldType::ftString, 20},
                                  {u"DTEMISSAO", TNqFieldType::ftDateTime},
                                  {u"DTSAIDA", TNqFieldType::ftDateTime},
                                  {u"CFOP_CODIGO", TNqFieldType::ftString, 10},
                                  {u"CANCELADA", TNqFieldType::ftInteger},
                                  {u"VALORFRETE", TNqFieldType::ftFloat},
                                  {u"VALORSEGURO", TNqFieldType::ftFloat},
                                  {u"VALOROUTRASDESPESAS", TNqFieldType::ftFloat},
                                  {u"VALORIPI", TNqFieldType::ftFloat},
                                  {u"BASEICMS", TNqFieldType::ftFloat},
                                  {u"VALORICMS", TNqFieldType::ftFloat},
                                  {u"VALORPRODUTOS", TNqFieldType::ftFloat},
                                  {u"VALORINSS", TNqFieldType::ftFloat},
                                  {u"DEDUCAOBASEISS", TNqFieldType::ftFloat},
                                  {u"MUN_CODIGO", TNqFieldType::ftString, 10},
                                  {u"VALORIRRF", TNqFieldType::ftFloat},
                                  {u"BASEISS", TNqFieldType::ftFloat},
                                  {u"VALORISS", TNqFieldType::ftFloat},
                                  {u"VALORSERVICOS", TNqFieldType::ftFloat},
                                  {u"VALORTOTAL", TNqFieldType::ftFloat},
                                  {u"OBSERVACAO", TNqFieldType::ftBlob},
                                  {u"OBSCORPONF", TNqFieldType::ftBlob},
                                  {u"VALORPIS", TNqFieldType::ftFloat},
                                  {u"VALORCOFINS", TNqFieldType::ftFloat},
                                  {u"VALORCSL", TNqFieldType::ftFloat},
                                  {u"VALORPISCOFINSCSL", TNqFieldType::ftFloat},
                                  {u"ICMSSOBREIPI", TNqFieldType::ftInteger},
                                  {u"SELONUMERO", TNqFieldType::ftString, 20},
                                  {u"SELOSERIE", TNqFieldType::ftString, 10},
                                  {u"ESPECIE", TNqFieldType::ftString, 5},
                                  {u"BASEICMSSUBST", TNqFieldType::ftFloat},
                                  {u"VALORICMSSUBST", TNqFieldType::ftFloat},
                                  {u"MARCA", TNqFieldType::ftString, 30},
                                  {u"PESO_BRUTO", TNqFieldType::ftFloat},
                                  {u"PESO_LIQUIDO", TNqFieldType::ftFloat},
                                  {u"DTCANCEL", TNqFieldType::ftDateTime},
                                  {u"MOTIVOCANCEL", TNqFieldType::ftBlob},
                                  {u"DEDUCAOBASEINSS", TNqFieldType::ftFloat},
                                  {u"MUN_UFD_SIGLA", TNqFieldType::ftString, 2},
                                  {u"VALORBRUTO", TNqFieldType::ftFloat}});
  // Created with this module as its owner, which gives the line module the invoice it later asks
  // for in NotaFiscal.
  fItensNotaFiscalSaida = NovoModulo<TdmdVtItensNotaFiscalSaida>(this);
  fItensNotaFiscalSaida->SetName(u"fItensNotaFiscalSaida");
}

// Leaves the invoice dataset open without a row, since the company is part of the key and is not
// expected to be null. The lines are reread right after it, so those of the invoice shown before
// do not stay behind.
void TdmdVtNotasFiscaisSaida::Open() {
  AbreComCondicao(qryNFS, u"EMP_Codigo is null");
  AbreFilhos();
}

void TdmdVtNotasFiscaisSaida::Close() { qryNFS->Close(); }

// Code and company go in as parameters, so quotes or other characters in the host's code cannot
// alter the condition.
bool TdmdVtNotasFiscaisSaida::Find(const String& Codigo) {
  const bool achou = AbreComValores(qryNFS, u"EMP_Codigo=:EMP_Codigo and Codigo=:Codigo",
                                    {{u"EMP_Codigo", EmpresaFinanceiro()}, {u"Codigo", Codigo}});
  // Runs whether or not the invoice was found: after a miss, the lines of the previous invoice
  // must not remain on view. The result is kept in a variable first because this step comes
  // between the search and the return.
  AbreFilhos();
  return achou;
}

void TdmdVtNotasFiscaisSaida::AbreFilhos() { fItensNotaFiscalSaida->LeLinhasDoRegistroAtual(); }

void TdmdVtNotasFiscaisSaida::Edit() {
  // The letter is handed to GravaAuditoria by Post, to record what kind of change the save was;
  // Delete sets "E" in the same way.
  Intencao = u"A";
  qryNFS->Edit();
}

// Gives the invoice its code if it has none; a code already there, set by the host or by an
// earlier draw, is left alone, so calling it again is harmless to the number. The emission date is
// passed to the generator along with the company setting, so the host should set DTEMISSAO before
// the code is drawn.
void TdmdVtNotasFiscaisSaida::SequencialNeeded() {
  TNqField* codigo = Campo(u"CODIGO");
  if (!codigo->IsNull()) return;
  const String empresa = EmpresaFinanceiro();
  const bool anoMes = ConfiguracaoEmpresaLigada(u"UTILIZARMESANO");
  const TDateTime emissao = LeData(u"DTEMISSAO");
  // The callback computes the candidate code and SorteiaCodigo puts it to use. The capture is by
  // value, so company, setting and date are copies fixed before the draw starts.
  SorteiaCodigo(codigo, u"NFS", empresa, [=] {
    String proximo;
    ProximoCodigoAnoMes(u"NFS", u"Codigo", empresa, proximo, anoMes, emissao);
    return proximo;
  });
}

// Taken from the current row. Post calls it after the code is drawn, so a new invoice is recorded
// under its real code, and Delete calls it before the row is removed.
String TdmdVtNotasFiscaisSaida::TextoAuditoria(StringView Observacao) const {
  TTextoAuditoria texto;
  texto.Linha(u"[DADOS]")
      .Campo(u"EMPRESA", EmpresaDaSessao())
      .Campo(u"CODIGO", LeTexto(u"CODIGO"))
      .Campo(u"CRE_CODIGO", LeTexto(u"CRE_CODIGO"))
      .Campo(u"NUMERO", LeTexto(u"NUMERO"))
      .Linha(u"---")
      .Linha(Observacao);
  return texto.Texto();
}

// The order matters: load the lines, check the codes, settle the invoice's own code, compare the
// totals, and only then open the unit. Each refusal before SalvaProtegido is thrown before the
// invoice or its lines are applied, so the host can correct the data and call Post again.
void TdmdVtNotasFiscaisSaida::Post() {
  TQueryDoModulo* linhas = fItensNotaFiscalSaida->qryPNF;
  // Closed by the host with nothing pending: the invoice's stored lines, read again, are what it
  // counts and saves.
  if (!linhas->Active()) fItensNotaFiscalSaida->LeLinhasDoRegistroAtual();
  TCodigosCadastrados codigos(fConsultasCadastros);
  // Only the codes are gathered here and in the next call; Verifica then checks the invoice's and
  // the lines' codes together, for the company of the invoice row.
  codigos.ExigeDaLinha(qryNFS, {{u"CLI_CODIGO", Cadastros::Cliente},
                                {u"EST_CODIGO", Cadastros::Estabelecimento},
                                {u"CFOP_CODIGO", Cadastros::Cfop}});
  // Looks at the lines whose NFS_CODIGO is this invoice's code. The item is the one code marked as
  // mandatory; the CFOP and the two tax situation codes carry no such mark.
  codigos.ExigeDasLinhas(linhas, u"NFS_CODIGO", GetCODIGO(),
                         {{u"PRO_CODIGO", Cadastros::Item, TPresenca::Obrigatoria},
                          {u"CFOP_CODIGO", Cadastros::Cfop},
                          {u"STA_CODIGO", Cadastros::SituacaoTributariaA},
                          {u"STB_CODIGO", Cadastros::SituacaoTributariaB}});
  codigos.Verifica(qryNFS, LeTexto(u"EMP_CODIGO"));
  // Must come before SequencialNeeded, which draws only when CODIGO is null: what this call leaves
  // in the field decides whether a code is drawn.
  RenovaCodigoTomado();
  SequencialNeeded();

  int quantidade = 0;
  double soma = 0;
  {
    // Only this invoice's lines (a line's own Find may bring another's). Leaves the lines at
    // their end.
    const String empresa = LeTexto(u"EMP_CODIGO");
    // Read after SequencialNeeded, so the lines are compared with the code under which the invoice
    // will be saved.
    const String codigo = GetCODIGO();
    // Walks the dataset and not the database, so line changes that are still pending count in the
    // totals. A skipped line still advances, because continue goes through Next.
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
      if (linhas->FieldByName(u"EMP_CODIGO")->AsString() != empresa ||
          linhas->FieldByName(u"NFS_CODIGO")->AsString() != codigo)
        continue;
      ++quantidade;
      // VALOR is a unit price: 2 units at 10.50 and 3 at 5.00 add 21.00 + 15.00, giving 36.00.
      soma += linhas->FieldByName(u"QUANTIDADE")->AsFloat() * linhas->FieldByName(u"VALOR")->AsFloat();
    }
  }
  // An invoice without lines passes this test, its sum being 0 as well. It then needs a
  // VALORPRODUTOS that rounds to 0.00 to pass the next one.
  if (quantidade > 0 && soma == 0) throw Exception(u"Existem itens, porém o valor total dos itens está zerado.");
  // A sum no VALORPRODUTOS holds (a currency value) differs from it, whatever the rounding.
  Currency somaEmMoeda;
  // The conversion only tests the range, and its result is not used further. It comes first, so a
  // sum too large for a currency value is refused without reaching the comparison. That one works
  // to two decimals: lines adding up to 36.00 agree with a VALORPRODUTOS of 36.00, while 36.01 is
  // refused.
  if (!Currency::TryFromDouble(soma, somaEmMoeda) || CompareRounded(2, soma, GetVALORPRODUTOS()) != 0)
    throw Exception(u"Valor total dos itens difere do somatório dos valores dos itens.");

  SalvaProtegido(qryNFS, TRecuperacaoSalvar::rsNada, [&] {
    // Merged only once the unit holds.
    TGravacaoDoRegistro::SalvaEmUnidade(
        qryNFS,
        [&](TGravacaoDoRegistro& gravacao) {
          // Runs inside the unit, so that what it changes is kept or undone together with the
          // invoice.
          MoveAuditoriasDoCodigo();
          // Done before qryNFS->Post, while the row can still be written. VALORBRUTO is
          // overwritten at each save, so it follows VALORTOTAL.
          GravaReal(u"VALORBRUTO", GetVALORTOTAL());
          qryNFS->Post();
          // The invoice goes before its lines, since they refer to it by NFS_CODIGO and a new
          // invoice must exist when they arrive.
          gravacao.Aplica(qryNFS);
          // Here the pending inserts, changes and deletions of lines reach the database, in the
          // same unit as the invoice: a line that fails takes the invoice back with it.
          gravacao.Aplica(linhas);
          GravaAuditoria(u"NFS", Intencao, GetCODIGO(),
                         TextoAuditoria(u"Inclusão/Edição de Nota Fiscal a partir da DARuz.dll"), 6);
        },
        [&] {
          // Nothing of the unit is stored: the invoice goes back to editing, to be corrected and
          // saved again or cancelled, and the line changes stay pending.
          if (qryNFS->State() == TDataSetState::dsBrowse && !qryNFS->IsEmpty()) qryNFS->Edit();
        });
  });
}

// Removes the invoice at once, without waiting for a Post. Code and audit text are read first
// because the row is no longer current when the audit is written.
void TdmdVtNotasFiscaisSaida::Delete() {
  Intencao = u"E";
  const String codigo = GetCODIGO();
  const String texto = TextoAuditoria(u"Exclusão de Nota Fiscal a partir da DARuz.dll");
  // The schema deletes the stored lines. Unsaved line changes are not applied (they would be
  // written under an invoice that no longer exists): they stay while the deletion can still
  // fail, and go when the lines are opened again. A failure leaves the invoice current again.
  TGravacaoDoRegistro::ExcluiEmUnidade(qryNFS, [&](TGravacaoDoRegistro& gravacao) {
    qryNFS->Delete();
    // Sends the deletion made in the dataset by the line above; the audit row follows in the same
    // unit, so a failure in either undoes both.
    gravacao.Aplica(qryNFS);
    GravaAuditoria(u"NFS", Intencao, codigo, texto, 6);
  });
  // Reached only when the unit succeeded, since a failure leaves by exception. There is no longer
  // the deleted invoice to match, so its lines leave the dataset.
  AbreFilhos();
}

// Wraps the one line module created in the constructor, so each call gives access to the same
// dataset that Post adds up and saves.
IPtr<IItensNotaFiscalSaida> TdmdVtNotasFiscaisSaida::GetItensNotaFiscalSaida() {
  return IPtr<IItensNotaFiscalSaida>(fItensNotaFiscalSaida);
}

String TdmdVtNotasFiscaisSaida::GetCODIGO() { return LeTexto(u"CODIGO"); }
// A code set here makes SequencialNeeded return at once, so it takes the place of the automatic
// one.
void TdmdVtNotasFiscaisSaida::SetCODIGO(const String& Value) { GravaTexto(u"CODIGO", Value); }
String TdmdVtNotasFiscaisSaida::GetEST_CODIGO() { return LeTexto(u"EST_CODIGO"); }
void TdmdVtNotasFiscaisSaida::SetEST_CODIGO(const String& Value) { GravaCodigoOuNulo(u"EST_CODIGO", Value); }
String TdmdVtNotasFiscaisSaida::GetCLI_CODIGO() { return LeTexto(u"CLI_CODIGO"); }
void TdmdVtNotasFiscaisSaida::SetCLI_CODIGO(const String& Value) {
  // Trailing spaces are cut for the client code alone: "C01  " is stored as "C01", which is the
  // form Post then looks up in the registry. The other codes are passed on as given.
  GravaCodigoOuNulo(u"CLI_CODIGO", TrimTrailingSpaces(Value));
}
String TdmdVtNotasFiscaisSaida::GetFORMULARIO() { return LeTexto(u"FORMULARIO"); }
void TdmdVtNotasFiscaisSaida::SetFORMULARIO(const String& Value) { GravaTexto(u"FORMULARIO", Value); }
String TdmdVtNotasFiscaisSaida::GetNUMERO() { return LeTexto(u"NUMERO"); }
void TdmdVtNotasFiscaisSaida::SetNUMERO(const String& Value) { GravaTexto(u"NUMERO", Value); }
String TdmdVtNotasFiscaisSaida::GetSERIE() { return LeTexto(u"SERIE"); }
void TdmdVtNotasFiscaisSaida::SetSERIE(const String& Value) { GravaTexto(u"SERIE", Value); }
String TdmdVtNotasFiscaisSaida::GetSUBSERIE() { return LeTexto(u"SUBSERIE"); }
void TdmdVtNotasFiscaisSaida::SetSUBSERIE(const String& Value) { GravaTexto(u"SUBSERIE", Value); }
String TdmdVtNotasFiscaisSaida::GetAIDF() { return LeTexto(u"AIDF"); }
void TdmdVtNotasFiscaisSaida::SetAIDF(const String& Value) { GravaTexto(u"AIDF", Value); }
String TdmdVtNotasFiscaisSaida::GetAMIDF() { return LeTexto(u"AMIDF"); }
void TdmdVtNotasFiscaisSaida::SetAMIDF(const String& Value) { GravaTexto(u"AMIDF", Value); }
TDateTime TdmdVtNotasFiscaisSaida::GetDTEMISSAO() { return LeData(u"DTEMISSAO"); }
// DateOf drops the time of day, so an emission at 14:30 is kept as midnight of the same day;
// DTSAIDA is treated alike. This date also takes part in drawing the code.
void TdmdVtNotasFiscaisSaida::SetDTEMISSAO(TDateTime Value) { GravaData(u"DTEMISSAO", DateOf(Value)); }
TDateTime TdmdVtNotasFiscaisSaida::GetDTSAIDA() { return LeData(u"DTSAIDA"); }
void TdmdVtNotasFiscaisSaida::SetDTSAIDA(TDateTime Value) { GravaData(u"DTSAIDA", DateOf(Value)); }
String TdmdVtNotasFiscaisSaida::GetCFOP_CODIGO() { return LeTexto(u"CFOP_CODIGO"); }
void TdmdVtNotasFiscaisSaida::SetCFOP_CODIGO(const String& Value) { GravaCodigoOuNulo(u"CFOP_CODIGO", Value); }
std::int32_t TdmdVtNotasFiscaisSaida::GetCANCELADA() { return LeInteiro(u"CANCELADA"); }
void TdmdVtNotasFiscaisSaida::SetCANCELADA(std::int32_t Value) { GravaInteiro(u"CANCELADA", Value); }
double TdmdVtNotasFiscaisSaida::GetVALORFRETE() { return LeReal(u"VALORFRETE"); }
void TdmdVtNotasFiscaisSaida::SetVALORFRETE(double Value) { GravaReal(u"VALORFRETE", Value); }
double TdmdVtNotasFiscaisSaida::GetVALORSEGURO() { return LeReal(u"VALORSEGURO"); }
void TdmdVtNotasFiscaisSaida::SetVALORSEGURO(double Value) { GravaReal(u"VALORSEGURO", Value); }
double TdmdVtNotasFiscaisSaida::GetVALOROUTRASDESPESAS() { return LeReal(u"VALOROUTRASDESPESAS"); }
void TdmdVtNotasFiscaisSaida::SetVALOROUTRASDESPESAS(double Value) { GravaReal(u"VALOROUTRASDESPESAS", Value); }
double TdmdVtNotasFiscaisSaida::GetVALORIPI() { return LeReal(u"VALORIPI"); }
void TdmdVtNotasFiscaisSaida::SetVALORIPI(double Value) { GravaReal(u"VALORIPI", Value); }
double TdmdVtNotasFiscaisSaida::GetBASEICMS() { return LeReal(u"BASEICMS"); }
void TdmdVtNotasFiscaisSaida::SetBASEICMS(double Value) { GravaReal(u"BASEICMS", Value); }
double TdmdVtNotasFiscaisSaida::GetVALORICMS() { return LeReal(u"VALORICMS"); }
void TdmdVtNotasFiscaisSaida::SetVALORICMS(double Value) { GravaReal(u"VALORICMS", Value); }
double TdmdVtNotasFiscaisSaida::GetVALORPRODUTOS() { return LeReal(u"VALORPRODUTOS"); }
// Nothing here computes this total from the lines. The host must keep it equal to their sum, to
// two decimals, or Post refuses the invoice.
void TdmdVtNotasFiscaisSaida::SetVALORPRODUTOS(double Value) { GravaReal(u"VALORPRODUTOS", Value); }
double TdmdVtNotasFiscaisSaida::GetVALORTOTAL() { return LeReal(u"VALORTOTAL"); }
// Not compared with the lines in Post, only copied from there to VALORBRUTO.
void TdmdVtNotasFiscaisSaida::SetVALORTOTAL(double Value) { GravaReal(u"VALORTOTAL", Value); }
String TdmdVtNotasFiscaisSaida::GetOBSERVACAO() { return LeTexto(u"OBSERVACAO"); }
void TdmdVtNotasFiscaisSaida::SetOBSERVACAO(const String& Value) { GravaTexto(u"OBSERVACAO", Value); }
String TdmdVtNotasFiscaisSaida::GetOBSCORPONF() { return LeTexto(u"OBSCORPONF"); }
void TdmdVtNotasFiscaisSaida::SetOBSCORPONF(const String& Value) { GravaTexto(u"OBSCORPONF", Value); }
std::int32_t TdmdVtNotasFiscaisSaida::GetICMSSOBREIPI() { return LeInteiro(u"ICMSSOBREIPI"); }
void TdmdVtNotasFiscaisSaida::SetICMSSOBREIPI(std::int32_t Value) { GravaInteiro(u"ICMSSOBREIPI", Value); }
String TdmdVtNotasFiscaisSaida::GetSELONUMERO() { return LeTexto(u"SELONUMERO"); }
void TdmdVtNotasFiscaisSaida::SetSELONUMERO(const String& Value) { GravaTexto(u"SELONUMERO", Value); }
String TdmdVtNotasFiscaisSaida::GetSELOSERIE() { return LeTexto(u"SELOSERIE"); }
void TdmdVtNotasFiscaisSaida::SetSELOSERIE(const String& Value) { GravaTexto(u"SELOSERIE", Value); }
String TdmdVtNotasFiscaisSaida::GetESPECIE() { return LeTexto(u"ESPECIE"); }
void TdmdVtNotasFiscaisSaida::SetESPECIE(const String& Value) { GravaTexto(u"ESPECIE", Value); }
double TdmdVtNotasFiscaisSaida::GetBASEICMSSUBST() { return LeReal(u"BASEICMSSUBST"); }
void TdmdVtNotasFiscaisSaida::SetBASEICMSSUBST(double Value) { GravaReal(u"BASEICMSSUBST", Value); }
double TdmdVtNotasFiscaisSaida::GetVALORICMSSUBST() { return LeReal(u"VALORICMSSUBST"); }
void TdmdVtNotasFiscaisSaida::SetVALORICMSSUBST(double Value) { GravaReal(u"VALORICMSSUBST", Value); }

// ---- lines

TdmdVtItensNotaFiscalSaida::TdmdVtItensNotaFiscalSaida(TComponent* AOwner) : TFilhoDe(AOwner) {
  // A line is identified by company, invoice code and its number within the invoice, so numbers
  // may repeat from one invoice to another.
  qryPNF = DeclaraQueryPrincipal(u"PNF", u"EMP_CODIGO;NFS_CODIGO;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"NFS_CODIGO", TNqFieldType::ftString, 11},
                                  {u"PRO_CODIGO", TNqFieldType::ftString, 20},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"CFOP_CODIGO", TNqFieldType::ftString, 10},
                                  {u"STA_CODIGO", TNqFieldType::ftString, 5},
                                  {u"STB_CODIGO", TNqFieldType::ftString, 5},
                                  {u"ALIQUOTAICMS", TNqFieldType::ftFloat},
                                  {u"ALIQUOTAIPI", TNqFieldType::ftFloat},
                                  {u"UNIDADE", TNqFieldType::ftString, 6},
                                  {u"QUANTIDADE", TNqFieldType::ftFloat},
                                  {u"VALOR", TNqFieldType::ftFloat}});
}

// Finds the invoice module through this module's place under it, and returns a reference: the line
// module is not meant to work without its invoice.
TdmdVtNotasFiscaisSaida& TdmdVtItensNotaFiscalSaida::NotaFiscal() const {
  return MestreDe<TdmdVtNotasFiscaisSaida>(*this);
}

// Takes the code from the invoice that is current now; the lines do not follow by themselves when
// the invoice changes, which is why the invoice calls LeLinhasDoRegistroAtual.
bool TdmdVtItensNotaFiscalSaida::Open() { return Linhas().Abre({{u"NFS_CODIGO", NotaFiscal().GetCODIGO()}}); }

// Reads the lines of the current invoice from the database. The invoice's Open, Find and Delete
// use it to refresh the lines, and its Post uses it when the host has closed them.
bool TdmdVtItensNotaFiscalSaida::LeLinhasDoRegistroAtual() {
  return AbreComValores(qryPNF, u"EMP_Codigo=:EMP_Codigo and NFS_Codigo=:NFS_Codigo",
                        {{u"EMP_Codigo", EmpresaGlobal()}, {u"NFS_Codigo", NotaFiscal().GetCODIGO()}});
}

void TdmdVtItensNotaFiscalSaida::Close() { qryPNF->Close(); }

// Searches by the code given, not by the current invoice's, so the dataset may end up holding a
// line of another invoice. The invoice's Post skips such lines when adding up.
bool TdmdVtItensNotaFiscalSaida::Find(const String& Codigo, std::int32_t Sequencial) {
  return Linhas().Acha({{u"NFS_CODIGO", Codigo, TComparacao::Codigo}, {u"SEQUENCIAL", Sequencial}});
}

void TdmdVtItensNotaFiscalSaida::Append() {
  // The last argument is evaluated before the call, so it tells the state the lines were in before
  // the new row is started.
  AcrescentaFilho(NotaFiscal(), u"NFS_CODIGO", qryPNF->State() == TDataSetState::dsBrowse);
}

// Prepares the number that Post will give to a new line, using the company and invoice of the line
// that is current. It does so only in browse: once a row is being inserted or edited, the number
// already computed stays.
void TdmdVtItensNotaFiscalSaida::VerificaEdicao() {
  if (qryPNF->State() == TDataSetState::dsBrowse)
    ProximoSequencialDaLinha = ProximoSequencial(
        {{u"EMP_CODIGO", Variant(LeTexto(u"EMP_CODIGO"))}, {u"NFS_CODIGO", Variant(GetNFS_Codigo())}});
}

// Amounts are written with grouped thousands and two decimals, so a quantity of 0.125 does not
// show all its digits in the audit, although the stored value keeps them.
String TdmdVtItensNotaFiscalSaida::TextoAuditoria(StringView Observacao) const {
  TTextoAuditoria texto;
  texto.Linha(u"[CHAVE]")
      .Campo(u"EMP_CODIGO", LeTexto(u"EMP_CODIGO"))
      .Campo(u"NFS_CODIGO", LeTexto(u"NFS_CODIGO"))
      .Campo(u"SEQUENCIAL", IntToStr(LeInteiro(u"SEQUENCIAL")))
      .Linha(u"[DADOS]")
      .Campo(u"PRO_CODIGO", LeTexto(u"PRO_CODIGO"))
      .Campo(u"QUANTIDADE", FormatFloat(u",0.00", LeReal(u"QUANTIDADE")))
      .Campo(u"VALOR", FormatFloat(u",0.00", LeReal(u"VALOR")))
      .Linha(Observacao);
  return texto.Texto();
}

// Ends the edit of one line and audits it. The invoice's totals are not checked here, so lines can
// be entered one after another while they still disagree; the comparison waits for the invoice's
// Post.
void TdmdVtItensNotaFiscalSaida::Post() {
  SalvaProtegido(qryPNF, TRecuperacaoSalvar::rsNada, [this] {
    // A new row never takes the host's number: counted from the rows there, a number could
    // repeat one left by a deletion.
    if (qryPNF->State() == TDataSetState::dsInsert || LeInteiro(u"SEQUENCIAL") == 0)
      GravaInteiro(u"SEQUENCIAL", ProximoSequencialDaLinha);
    // Follows the numbering because the audit text carries SEQUENCIAL, and the callback reads it
    // from the row.
    Linhas().PostaComAuditoria(
        [this] { GravaAuditoria(u"PNF", Intencao, GetNFS_Codigo(), TextoAuditoria(ObservacaoDocumento(false))); });
  });
}

void TdmdVtItensNotaFiscalSaida::Delete() {
  Intencao = u"E";
  // Checked before the reads below, which would otherwise have no line to describe.
  VerificaSelecionado(qryPNF);
  const String nota = GetNFS_Codigo();
  // Built while the line still exists; the callback uses the saved text because by then the row
  // may be gone. The true passed here, against false in Post, is what tells ObservacaoDocumento
  // that this is a deletion.
  const String texto = TextoAuditoria(ObservacaoDocumento(true));
  Linhas().ExcluiComAuditoria([&] { GravaAuditoria(u"PNF", Intencao, nota, texto); });
}

String TdmdVtItensNotaFiscalSaida::GetNFS_Codigo() { return LeTexto(u"NFS_CODIGO"); }
// The code ties the line to its invoice. A line whose code differs from the invoice's is left out
// of the count and the sum in the invoice's Post.
void TdmdVtItensNotaFiscalSaida::SetNFS_Codigo(const String& Value) { GravaTexto(u"NFS_CODIGO", Value); }
std::int32_t TdmdVtItensNotaFiscalSaida::GetSequencial() { return LeInteiro(u"SEQUENCIAL"); }
// On a new line this value does not last, since Post replaces it with the prepared number.
void TdmdVtItensNotaFiscalSaida::SetSequencial(std::int32_t Value) { GravaInteiro(u"SEQUENCIAL", Value); }
String TdmdVtItensNotaFiscalSaida::GetItem() { return LeTexto(u"PRO_CODIGO"); }
// Uses GravaCodigo, where the other codes of the line use GravaCodigoOuNulo; the item is the code
// the invoice's Post requires on each of its lines.
void TdmdVtItensNotaFiscalSaida::SetItem(const String& Value) { GravaCodigo(u"PRO_CODIGO", Value); }
String TdmdVtItensNotaFiscalSaida::GetCFOP_CODIGO() { return LeTexto(u"CFOP_CODIGO"); }
void TdmdVtItensNotaFiscalSaida::SetCFOP_CODIGO(const String& Value) { GravaCodigoOuNulo(u"CFOP_CODIGO", Value); }
String TdmdVtItensNotaFiscalSaida::GetSTA_CODIGO() { return LeTexto(u"STA_CODIGO"); }
void TdmdVtItensNotaFiscalSaida::SetSTA_CODIGO(const String& Value) { GravaCodigoOuNulo(u"STA_CODIGO", Value); }
String TdmdVtItensNotaFiscalSaida::GetSTB_CODIGO() { return LeTexto(u"STB_CODIGO"); }
void TdmdVtItensNotaFiscalSaida::SetSTB_CODIGO(const String& Value) { GravaCodigoOuNulo(u"STB_CODIGO", Value); }
double TdmdVtItensNotaFiscalSaida::GetALIQUOTAICMS() { return LeReal(u"ALIQUOTAICMS"); }
void TdmdVtItensNotaFiscalSaida::SetALIQUOTAICMS(double Value) { GravaReal(u"ALIQUOTAICMS", Value); }
double TdmdVtItensNotaFiscalSaida::GetALIQUOTAIPI() { return LeReal(u"ALIQUOTAIPI"); }
void TdmdVtItensNotaFiscalSaida::SetALIQUOTAIPI(double Value) { GravaReal(u"ALIQUOTAIPI", Value); }
String TdmdVtItensNotaFiscalSaida::GetUNIDADE() { return LeTexto(u"UNIDADE"); }
void TdmdVtItensNotaFiscalSaida::SetUNIDADE(const String& Value) { GravaTexto(u"UNIDADE", Value); }
double TdmdVtItensNotaFiscalSaida::GetQUANTIDADE() { return LeReal(u"QUANTIDADE"); }
void TdmdVtItensNotaFiscalSaida::SetQUANTIDADE(double Value) { GravaReal(u"QUANTIDADE", Value); }
double TdmdVtItensNotaFiscalSaida::GetValor() { return LeReal(u"VALOR"); }
// The price of one unit, not the total of the line: the invoice's Post multiplies it by
// QUANTIDADE.
void TdmdVtItensNotaFiscalSaida::SetValor(double Value) { GravaReal(u"VALOR", Value); }
