/*
 * Keeps a customer's contracted services as rows of one cached query on table SCL, within the
 * current company. Reading takes the customer's code from the owning module, while the column
 * accessors and the audit text work on whichever row is current, so Open, Find or Append has to
 * put a row in place first. Post and Delete hand the shared line helper a callback that writes the
 * audit row, which keeps the audit tied to the change of the cache. Nothing here sends the cached
 * rows to the database; that is left to the customer's own save.
 */
#include "receivables/VtServicosCliente.h"

#include <memory>

#include "facade/VtFinanceiro.h"
#include "facade/VtModulos.h"
#include "facade/VtSequencial.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "receivables/VtCliente.h"

// The second argument names the key: company, customer, service and number together, so one
// customer can hold the same service more than once under different numbers. The accessors at the
// end reach the columns by these same names, so a renamed column has to change in both places.
TdmdVtServicosCliente::TdmdVtServicosCliente(TComponent* AOwner) : TFilhoDe(AOwner) {
  IntencaoAoCancelar = TIntencaoAoCancelar::icZero;
  qrySCL = DeclaraQueryPrincipal(u"SCL", u"EMP_CODIGO;CLI_CODIGO;SER_CODIGO;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CLI_CODIGO", TNqFieldType::ftString, 6},
                                  {u"SER_CODIGO", TNqFieldType::ftString, 4},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"MDS_CODIGO", TNqFieldType::ftString, 2},
                                  {u"IND_CODIGO", TNqFieldType::ftString, 4},
                                  {u"QTDINDICE", TNqFieldType::ftFloat},
                                  {u"MESANOPRIORCOB", TNqFieldType::ftString, 6},
                                  {u"AQUISICAO", TNqFieldType::ftDateTime},
                                  {u"REAJUSTE", TNqFieldType::ftString, 6},
                                  {u"MCS_CODIGO", TNqFieldType::ftString, 4},
                                  {u"DTCANCEL", TNqFieldType::ftDateTime},
                                  {u"OBS", TNqFieldType::ftBlob},
                                  {u"EST_CODIGO", TNqFieldType::ftString, 4},
                                  {u"OBSCANCEL", TNqFieldType::ftBlob},
                                  {u"COMPDESCNOTA", TNqFieldType::ftBlob},
                                  {u"DESCNOTA", TNqFieldType::ftString, 60},
                                  {u"CONTRATO", TNqFieldType::ftString, 20},
                                  {u"CRS_CODIGO", TNqFieldType::ftString, 10},
                                  {u"DESCPREVISTO", TNqFieldType::ftFloat}});
}

// The owner is looked up at each call and not kept, so an owner of the wrong class shows up at the
// first use of this method and not in the constructor.
TdmdVtCliente& TdmdVtServicosCliente::Cliente() const { return MestreDe<TdmdVtCliente>(*this); }

// ---- editing

void TdmdVtServicosCliente::Append() { AcrescentaFilho(Cliente(), u"CLI_CODIGO"); }

// The number is settled before the row is posted because SEQUENCIAL is part of the key and is also
// written in the audit text. A number set beforehand is kept; only a null becomes 1.
void TdmdVtServicosCliente::Post() {
  SalvaProtegido(qrySCL, TRecuperacaoSalvar::rsNada, [this] {
    TNqField* sequencial = Campo(u"SEQUENCIAL");
    if (sequencial->IsNull()) sequencial->SetAsInteger(1);
    // The callback reads the customer's code and the key when it runs, so it sees the number
    // filled in just above.
    Linhas().PostaComAuditoria(
        [this] { GravaAuditoria(u"SCL", Intencao, LeTexto(u"CLI_CODIGO"), TextoAuditoria(Intencao)); });
  });
}

// The selection is checked before any column is read for the audit, and the intention is set to
// "E" first, matching the operation recorded.
void TdmdVtServicosCliente::Delete() {
  Intencao = u"E";
  VerificaSelecionado(qrySCL);
  // Read before the row goes: the audit describes the deleted row.
  const String texto = TextoAuditoria(u"E");
  // Held in a local, like the text, so that the callback does not need the deleted row to be
  // current.
  const String cliente = LeTexto(u"CLI_CODIGO");
  Linhas().ExcluiComAuditoria([&] { GravaAuditoria(u"SCL", u"E", cliente, texto); });
}

// Operacao only chooses the remark at the end; the four key values come from the current row. A
// caller that is about to remove the row must therefore build the text first.
String TdmdVtServicosCliente::TextoAuditoria(const String& Operacao) const {
  return TTextoAuditoria()
      .Linha(u"[CHAVE]")
      .Campo(u"EMP_CODIGO", LeTexto(u"EMP_CODIGO"))
      .Campo(u"CLI_CODIGO", LeTexto(u"CLI_CODIGO"))
      .Campo(u"SER_CODIGO", LeTexto(u"SER_CODIGO"))
      .Campo(u"SEQUENCIAL", LeTexto(u"SEQUENCIAL"))
      .Linha(ObservacaoAuditoria(Operacao))
      .Texto();
}

// ---- navigation

// ---- finding

bool TdmdVtServicosCliente::Find(const String& Codigo, const String& SER_Codigo, std::int32_t Sequencial) {
  // The three values must identify the line together: the number alone is not enough, since it is
  // only one part of the key. The company is not passed here.
  return Linhas().Acha({{u"CLI_CODIGO", Codigo}, {u"SER_CODIGO", SER_Codigo}, {u"SEQUENCIAL", Sequencial}});
}

// Takes no code from the caller: the customer is the one the owning module stands on, so that
// module has to be positioned first.
bool TdmdVtServicosCliente::Open() { return Linhas().Abre({{u"CLI_CODIGO", Cliente().GetCodigo()}}); }

// Goes straight to the database, without the regard for pending lines that Open has. The
// customer's code is joined into the condition as text, not bound as a parameter, so it must pass
// through StrToSQL to become a literal.
bool TdmdVtServicosCliente::LeLinhasDoRegistroAtual() {
  return AbreComCondicao(qrySCL,
                         CondicaoEmpresa(EmpresaGlobal()) + u" and CLI_Codigo=" + StrToSQL(Cliente().GetCodigo()));
}

// The maximum runs over all services of the customer, not over one service: with lines numbered 1
// and 2 for one service and 5 for another, the result is 6. Only stored rows count, so a line
// still waiting in the cache does not raise it.
std::int32_t TdmdVtServicosCliente::GetProximoSequencial() {
  const std::unique_ptr<TNqQuery> query = QueryNaConexao(
      u"select (max(sequencial) + 1) as NewSequencial from SCL where EMP_Codigo = :EMP_Codigo and CLI_Codigo "
      u"=:CLI_Codigo");
  query->ParamByName(u"EMP_Codigo")->SetAsString(EmpresaGlobal());
  // The customer comes from the current row, not from the owning module, so a row must be current,
  // for instance one just appended.
  query->ParamByName(u"CLI_Codigo")->SetAsString(LeTexto(u"CLI_CODIGO"));
  query->Open();
  // No line: the maximum reads null, as 0.
  return query->FieldByName(u"NewSequencial")->AsInteger();
}

// ---- columns

String TdmdVtServicosCliente::GetServico() { return LeTexto(u"SER_CODIGO"); }
void TdmdVtServicosCliente::SetServico(const String& Value) { GravaTexto(u"SER_CODIGO", Value); }
void TdmdVtServicosCliente::SetSequencial(std::int32_t Value) { GravaInteiro(u"SEQUENCIAL", Value); }
std::int32_t TdmdVtServicosCliente::GetSequencial() { return LeInteiro(u"SEQUENCIAL"); }
String TdmdVtServicosCliente::GetEstabelecimento() { return LeTexto(u"EST_CODIGO"); }
// Written through GravaCodigoOuNulo, as are the modality, the index and CRS_CODIGO, so what an
// empty code becomes is decided there. The service's code, being part of the key, is written as
// plain text.
void TdmdVtServicosCliente::SetEstabelecimento(const String& Value) { GravaCodigoOuNulo(u"EST_CODIGO", Value); }
String TdmdVtServicosCliente::GetModalidade() { return LeTexto(u"MDS_CODIGO"); }
void TdmdVtServicosCliente::SetModalidade(const String& Value) { GravaCodigoOuNulo(u"MDS_CODIGO", Value); }
String TdmdVtServicosCliente::GetIndexador() { return LeTexto(u"IND_CODIGO"); }
void TdmdVtServicosCliente::SetIndexador(const String& Value) { GravaCodigoOuNulo(u"IND_CODIGO", Value); }
double TdmdVtServicosCliente::GetQtdIndexador() { return LeReal(u"QTDINDICE"); }
// What is read back can differ from what was set: 1.236 is stored as 1.24.
void TdmdVtServicosCliente::SetQtdIndexador(double Value) { GravaReal(u"QTDINDICE", Arredonda(2, false, Value)); }
String TdmdVtServicosCliente::GetAnoMesPrimeiraCobranca() { return LeTexto(u"MESANOPRIORCOB"); }
void TdmdVtServicosCliente::SetAnoMesPrimeiraCobranca(const String& Value) { GravaTexto(u"MESANOPRIORCOB", Value); }
TDateTime TdmdVtServicosCliente::GetAquisicao() { return LeData(u"AQUISICAO"); }
void TdmdVtServicosCliente::SetAquisicao(TDateTime Value) { GravaData(u"AQUISICAO", Value); }
String TdmdVtServicosCliente::GetAnoMesReajuste() { return LeTexto(u"REAJUSTE"); }
void TdmdVtServicosCliente::SetAnoMesReajuste(const String& Value) { GravaTexto(u"REAJUSTE", Value); }
String TdmdVtServicosCliente::GetObservacao() { return LeTexto(u"OBS"); }
void TdmdVtServicosCliente::SetObservacao(const String& Value) { GravaTexto(u"OBS", Value); }
String TdmdVtServicosCliente::GetDescricaoNota() { return LeTexto(u"DESCNOTA"); }
void TdmdVtServicosCliente::SetDescricaoNota(const String& Value) { GravaTexto(u"DESCNOTA", Value); }
String TdmdVtServicosCliente::GetComplementoDescricaoNota() { return LeTexto(u"COMPDESCNOTA"); }
void TdmdVtServicosCliente::SetComplementoDescricaoNota(const String& Value) { GravaTexto(u"COMPDESCNOTA", Value); }
String TdmdVtServicosCliente::GetContrato() { return LeTexto(u"CONTRATO"); }
void TdmdVtServicosCliente::SetContrato(const String& Value) { GravaTexto(u"CONTRATO", Value); }
TDateTime TdmdVtServicosCliente::GetDtCancelamento() { return LeData(u"DTCANCEL"); }
// Sets the date alone. The remark in OBSCANCEL has its own setter, and the row stays in the table,
// unlike after Delete.
void TdmdVtServicosCliente::SetDtCancelamento(TDateTime Value) { GravaData(u"DTCANCEL", Value); }
String TdmdVtServicosCliente::GetObsCancelamento() { return LeTexto(u"OBSCANCEL"); }
void TdmdVtServicosCliente::SetObsCancelamento(const String& Value) { GravaTexto(u"OBSCANCEL", Value); }
String TdmdVtServicosCliente::GetCRS_Codigo() { return LeTexto(u"CRS_CODIGO"); }
void TdmdVtServicosCliente::SetCRS_Codigo(const String& Value) { GravaCodigoOuNulo(u"CRS_CODIGO", Value); }
double TdmdVtServicosCliente::GetDescPrevisto() { return LeReal(u"DESCPREVISTO"); }
// Stored as given, without the rounding that SetQtdIndexador applies.
void TdmdVtServicosCliente::SetDescPrevisto(double Value) { GravaReal(u"DESCPREVISTO", Value); }
