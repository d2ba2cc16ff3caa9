/*
 * Writes audit rows, general operations to AUD and slip renumberings to NBL, and looks up index
 * dates in VID. GeraAuditoria composes a text from fields and values and passes it to
 * InsereAuditoria, which escapes, cuts and binds. Each NBL row needs a code from a counter:
 * AuditaRenumeracaoBoleto draws one per row, while TAuditoriaBoletos can draw once and count on by
 * itself within a transaction. Such a run must end with Concluir, which brings the counter up to
 * the last code, or with Descartar, which only forgets the run.
 */
#include "facade/VtAuditLight.h"

#include "facade/VtModulos.h"
#include "facade/VtSequencial.h"
#include "framework/data/NqField.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqVCLUtils.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

namespace {

// The audit text of one value; false for the kinds that write no line.
bool TextoDoValor(const Variant& valor, String& texto) {
  switch (valor.Kind()) {
    case VarKind::String: texto = valor.ToString(); return true;
    case VarKind::Int32:
    case VarKind::Int64: texto = IntToStr(valor.ToInt64()); return true;
    // The time of day is dropped: 5 March 2024 at 14:30 becomes 05032024.
    case VarKind::Date: texto = FormatDateTime(u"ddmmyyyy", valor.ToDate()); return true;
    case VarKind::Double: texto = FormatFloat(u"0.00", valor.ToDouble()); return true;
    default: return false;
  }
}

// No statement carries NUL: a text of the row that holds it (a stored value) has each NUL
// written as its escape.
String SemNul(const String& texto) {
  // The explicit length of 1 is needed because a view built from the literal alone would end at
  // the NUL and be empty.
  return StringReplace(texto, StringView(u"\0", 1), EscapeNulAuditoria, rfReplaceAll);
}

// A string parameter; NULL for the empty text.
void TextoOuNulo(TNqParam* parametro, const String& valor) {
  parametro->SetAsString(valor);
  if (valor.empty()) parametro->Clear();
}

}  // namespace

void TAuditoriaLight::GeraAuditoria(const String& Modulo, const String& Operacao, const String& Chave,
                                    const String& Msg, const std::vector<String>& Fields,
                                    const std::vector<Variant>& Values, TLinhaAuditoria* Gravada) {
  // The loop below indexes Values by the position in Fields, so a shorter Values would be read
  // past its end.
  if (Fields.size() != Values.size())
    throw Exception(u"GeraAuditoria: a lista de campos e a de valores têm tamanhos diferentes.");
  const String empresa = EmpresaSessao();
  String dados = u"[DADOS]\r\nEMPRESA=" + empresa + u"\r\n";
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    String texto;
    if (TextoDoValor(Values[i], texto)) dados += Fields[i] + u"=" + texto + u"\r\n";
  }
  dados += Msg + u"\r\n";
  InsereAuditoria(empresa, UsuarioSessao(), Modulo, Operacao, dados, Chave, String(SistemaAuditoria), 1, nullptr,
                  Gravada);
}

void InsereAuditoria(const String& Empresa, const String& Usuario, const String& Modulo, const String& Operacao,
                     const String& Dados, const String& Chave, const String& NomeSistema, int NumeroSistema,
                     TNqServerConnection* Conexao, TLinhaAuditoria* Gravada) {
  if (Conexao == nullptr) Conexao = DefaultServerConnection();
  TNqQuery insercao(nullptr);
  TNqQuery* query = &insercao;
  query->SetServer(Conexao);
  query->SQL()->SetText(
      u"insert into AUD (SIS_Codigo, EMP_Codigo, USU_Codigo, Maquina, Modulo, Operacao, Dados, DATAHORA, "
      u"Sequencial, Chave) values (:SIS_Codigo, :EMP_Codigo, :USU_Codigo, :Maquina, :Modulo, :Operacao, :Dados, "
      u":DataHora, :Sequencial, :Chave)");
  // The cuts apply to the escaped texts (an escape may be cut).
  TLinhaAuditoria linha;
  linha.Sistema = NumeroSistema;
  // Cutting comes last so that a text lengthened by escapes still keeps its limit. The struct
  // holds the values as they are bound, so Gravada reports the row and not the arguments.
  linha.Empresa = Copy(SemNul(Empresa), 1, 4);
  linha.Usuario = Copy(SemNul(Usuario), 1, 10);
  linha.Maquina = Copy(SemNul(GetComputerNameText()), 1, 15);
  linha.Modulo = Copy(SemNul(Modulo), 1, 10);
  linha.Operacao = Copy(SemNul(Operacao), 1, 1);
  linha.DataHora = DataHoraServidor(false, Conexao);
  linha.Chave = Copy(SemNul(Chave), 1, 20);
  query->ParamByName(u"SIS_Codigo")->SetAsInteger(linha.Sistema);
  TextoOuNulo(query->ParamByName(u"EMP_Codigo"), linha.Empresa);
  query->ParamByName(u"USU_Codigo")->SetAsString(linha.Usuario);
  query->ParamByName(u"Maquina")->SetAsString(linha.Maquina);
  query->ParamByName(u"Modulo")->SetAsString(linha.Modulo);
  TextoOuNulo(query->ParamByName(u"Operacao"), linha.Operacao);
  query->ParamByName(u"Dados")->SetAsMemo(
      SemNul(Dados + u"\r\nVERSÃO: " + VersaoAuditoria() + u"\r\nSISTEMA: " + NomeSistema));
  query->ParamByName(u"DataHora")->SetAsDateTime(linha.DataHora);
  query->ParamByName(u"Sequencial")->SetAsInteger(1);
  query->ParamByName(u"Chave")->SetAsString(linha.Chave);
  query->ExecSQL();
  // Filled only after the insert succeeded; on an error the caller's struct is unchanged.
  if (Gravada != nullptr) *Gravada = std::move(linha);
}

String VersaoAuditoria() {
  String versao = GetFileVersionText(u"");
  const std::size_t inicio = versao.find_first_not_of(u".0");
  versao = inicio == String::npos ? String() : versao.substr(inicio);
  const int ultimoPonto = LastDelimiter(u".", versao);
  return ultimoPonto > 0 ? Copy(versao, 1, ultimoPonto - 1) : versao;
}

namespace {

const Char* const kInsereNBL =
    u"INSERT INTO NBL ( EMP_CODIGO, CODIGO, CRE_CODIGO, VDR_SEQUENCIAL, DTNUMERACAO, BOLETOANTIGO, BOLETONOVO, "
    u"OBS, USU_CODIGO ) VALUES ( :EMP_CODIGO, :CODIGO, :CRE_CODIGO, :VDR_SEQUENCIAL, :DTNUMERACAO, "
    u":BOLETOANTIGO, :BOLETONOVO, :OBS, :USU_CODIGO )";

constexpr int kTamanhoCodigoNBL = 11;
constexpr std::int64_t kMaiorCodigoNBL = 99999999999;

// Binds the row's values but the code, executes it, and turns a failure into the audit's error.
void InsereNBL(TNqQuery* query, const String& Empresa, const String& Codigo, const String& Receber, int Sequencial,
               const String& BoletoAntigo, const String& BoletoNovo, const String& Observacao) {
  query->ParamByName(u"EMP_CODIGO")->SetAsString(Empresa);
  query->ParamByName(u"CODIGO")->SetAsString(Codigo);
  query->ParamByName(u"CRE_CODIGO")->SetAsString(Receber);
  query->ParamByName(u"VDR_SEQUENCIAL")->SetAsInteger(Sequencial);
  // Read before the try, so an error of this call is not turned into the audit message.
  query->ParamByName(u"DTNUMERACAO")->SetAsDateTime(DataHoraServidor());
  query->ParamByName(u"BOLETOANTIGO")->SetAsString(BoletoAntigo);
  query->ParamByName(u"BOLETONOVO")->SetAsString(BoletoNovo);
  query->ParamByName(u"OBS")->SetAsString(Observacao);
  query->ParamByName(u"USU_CODIGO")->SetAsString(UsuarioSessao());
  try {
    query->ExecSQL();
  } catch (const Exception&) {
    // A dropped connection is the cause itself, as at every other call; any other refusal of the
    // row is the audit's.
    if (!query->ServerConnected()) throw;
    throw EExpected(u"Nâo foi possivel auditar a numeração de boletos");
  }
}

// Whether Codigo is the company's greatest NBL code.
bool MaiorCodigoNBL(const String& Empresa, const String& Codigo) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(u"select Max(Codigo) from NBL where EMP_Codigo = :EMP_Codigo");
  query->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  query->Open();
  // An aggregate returns one row even when nothing matches, so NULL, not Eof, marks a company
  // without codes.
  TNqField* campo = query->Fields()->GetField(0);
  return !campo->IsNull() && campo->AsString() == Codigo;
}

}  // namespace

void AuditaRenumeracaoBoleto(const String& Receber, int Sequencial, const String& BoletoAntigo,
                             const String& BoletoNovo, const String& Observacao) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(kInsereNBL);
  const String empresa = EmpresaSessao();
  InsereNBL(query, empresa, ProximoCodigoNBL(), Receber, Sequencial, BoletoAntigo, BoletoNovo, Observacao);
}

// The flag seguidos holds only from a successful draw inside a transaction until the next Concluir
// or Descartar; empresa and ultimo have a meaning only while it does.
struct TAuditoriaBoletos::TEstado {
  IPtr<IAutoQuery> insercao;  // the prepared insert, kept for the run
  String empresa;             // the company of the codes that follow
  std::int64_t ultimo = 0;    // the last code handed out
  bool seguidos = false;      // the next code is ultimo + 1, without a draw
  bool contadorAtrasado = false;  // the counter holds less than ultimo
};

TAuditoriaBoletos::TAuditoriaBoletos() : estado_(new TEstado) {}

// Does not write the counter; codes counted on since the draw are recorded there only by Concluir.
TAuditoriaBoletos::~TAuditoriaBoletos() { delete estado_; }

// If the first call draws, say, 00000000120 inside a transaction, the next calls store 00000000121
// and 00000000122 without touching the counter, and Concluir then writes 122.
void TAuditoriaBoletos::Audita(const String& Receber, int Sequencial, const String& BoletoAntigo,
                               const String& BoletoNovo, const String& Observacao) {
  TEstado& e = *estado_;
  if (!e.insercao) {
    e.insercao = NewAutoQuery();
    e.insercao->NewQuery(kInsereNBL);
  }
  TNqQuery* query = e.insercao->GeTNqQuery();
  const String empresa = EmpresaSessao();
  if (e.seguidos && empresa == e.empresa && e.ultimo < kMaiorCodigoNBL) {
    InsereNBL(query, empresa, ZeroPadInt(e.ultimo + 1, kTamanhoCodigoNBL), Receber, Sequencial, BoletoAntigo,
              BoletoNovo, Observacao);
    // Advanced only after the insert, so a refused row leaves ultimo at the last code stored.
    ++e.ultimo;
    e.contadorAtrasado = true;
    return;
  }
  // A draw of its own: the counter first holds what the codes handed out so far would have left.
  Concluir();
  // Concluir has cleared seguidos, so if the draw or the insert fails, the next call draws again.
  const String codigo = ProximoCodigoNBL();
  InsereNBL(query, empresa, codigo, Receber, Sequencial, BoletoAntigo, BoletoNovo, Observacao);
  // The draw's lock on the counter lasts as long as the transaction around it.
  std::int64_t numero = 0;
  query->CheckServer();
  // Counting on needs all of these: a transaction that keeps the counter locked, a code that is a
  // full-width positive number, and no greater code in the table, since ultimo + 1 could otherwise
  // already exist. If one fails, the next row gets its own draw.
  if (query->Server()->InTransaction() && static_cast<int>(codigo.size()) == kTamanhoCodigoNBL &&
      TryStrToInt64(codigo, numero) && numero > 0 && MaiorCodigoNBL(empresa, codigo)) {
    e.seguidos = true;
    e.empresa = empresa;
    e.ultimo = numero;
  }
}

void TAuditoriaBoletos::Concluir() {
  TEstado& e = *estado_;
  if (e.contadorAtrasado) {
    const IPtr<IAutoQuery> holder = NewAutoQuery();
    TNqQuery* query = holder->NewQuery(u"Update KNBL_Codigo set Codigo = :Codigo where EMP_Codigo = :EMP_Codigo");
    // Eleven digits exceed a 32-bit integer, while a double holds whole numbers of this size
    // exactly.
    query->ParamByName(u"Codigo")->SetAsFloat(static_cast<double>(e.ultimo));
    query->ParamByName(u"EMP_Codigo")->SetAsString(e.empresa);
    query->ExecSQL();
  }
  // Reached only when the update went through or was not needed; after an error the state stays
  // and Concluir can be called again.
  Descartar();
}

// Forgets the run without writing the counter, as fits a rolled-back transaction, whose rows and
// draw are undone together. The prepared insert is kept.
void TAuditoriaBoletos::Descartar() {
  TEstado& e = *estado_;
  e.seguidos = false;
  e.contadorAtrasado = false;
  e.ultimo = 0;
  e.empresa.clear();
}

String ProximoCodigoNBL() {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  const String empresa = EmpresaSessao();
  String codigo;
  GeraSequencial(holder->GeTNqQuery(), true, String(), u"KNBL_Codigo", u"NBL", u"Codigo", u"Codigo", u"EMP_Codigo",
                 empresa, u"EMP_Codigo", empresa, 11, 11, 12, String(), true, codigo);
  return codigo;
}

// With dates 1 and 10 March, a Data of 5 March gives 1 March; a Data of 20 February finds nothing
// in the first pass and gives 1 March from the second. An index without dates gives 0.
TDateTime BuscaDataIndice(const String& Empresa, const String& Indice, TDateTime Data) {
  // The greatest date at or before Data, else the smallest after it.
  for (const Char* sql : {u"select max(Data) from VID where EMP_Codigo = :EMP_Codigo and IND_Codigo = :Codigo "
                          u"and Data <= :Data",
                          u"select min(Data) from VID where EMP_Codigo = :EMP_Codigo and IND_Codigo = :Codigo "
                          u"and Data > :Data"}) {
    const IPtr<IAutoQuery> holder = NewAutoQuery();
    TNqQuery* query = holder->NewQuery(sql);
    query->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
    query->ParamByName(u"Codigo")->SetAsString(Indice);
    query->ParamByName(u"Data")->SetAsDateTime(Data);
    query->Open();
    TNqField* campo = query->Fields()->GetField(0);
    if (!campo->IsNull()) return campo->AsDateTime();
  }
  return 0;
}
