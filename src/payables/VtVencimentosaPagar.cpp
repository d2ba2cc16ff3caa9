/*
 * Keeps the instalments (VCP) of payables: adding, editing, deleting, cancelling and finding them,
 * and recording who authorised their payment. The current row of qryVCP is the shared state: the
 * column accessors, the audit and the settlement sum work on it, so a row must be selected first.
 * TotalBaixas guards edits, deletions and cancellations, which are refused when the uncancelled
 * settlements add up to anything but 0. The object works either under a payable's module, whose
 * edit a deletion then joins, or alone. The authorisation methods take the instalment's key as
 * arguments instead and write inside a unit of work.
 */
#include "payables/VtVencimentosaPagar.h"

#include <functional>
#include <memory>

#include "facade/VtAuditLight.h"
#include "facade/VtConsultas.h"
#include "facade/VtFactories.h"
#include "facade/VtFinanceiro.h"
#include "facade/VtModulos.h"
#include "facade/VtUnidadeTrabalho.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/VtQuery.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "payables/VtAPG.h"
#include "payables/VtContasaPagar.h"
#include "payables/VtTributosCPG.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"

namespace {

// The amount FindByValue looks for: Valor as its 15 significant digits give it, as a host writes
// it. The library reads an instalment's amount (VCP.VALOR, a decimal of two places) as a Currency:
// a finite amount beyond that range is no instalment's, and is refused as EExpected "Valor do
// vencimento inválido para a procura.|..." before anything is read.
double ValorProcurado(double Valor) {
  // Receives the converted amount, which is not used; only the success of the conversion matters.
  Currency moeda;
  // Checked first as given: the 15 digits of the greatest doubles are no double.
  const double valor = Currency::TryFromDouble(Valor, moeda) ? StrToFloatDot(FloatToStrDot(Valor)) : Valor;
  // Checked again, because the 15 digits can round a value out of the range: 922337203685477.58
  // becomes 922337203685478, which is above the maximum. In the usual case they only remove binary
  // noise, as when 0.30000000000000004 becomes 0.3.
  if (!Currency::TryFromDouble(valor, moeda))
    throw EExpected(u"Valor do vencimento inválido para a procura.|TdmdVtVencimentosaPagar.FindByValue: " +
                    FloatToStrDot(Valor) + u" is beyond the amounts an instalment holds (a currency value, " +
                    u"-922337203685477.5808 to 922337203685477.5807)");
  return valor;
}

}  // namespace

// Declares the main query with its four-part key, in which the payable's code alone does not
// identify an instalment, and the query that sums settlements. BVP refers to an instalment by the
// same parts, so date and sequence both have to match; cancelled settlements are not summed.
TdmdVtVencimentosaPagar::TdmdVtVencimentosaPagar(TComponent* AOwner) : TFilhoDe(AOwner) {
  TabelaDoMestre = u"CPG";
  IntencaoAoCancelar = TIntencaoAoCancelar::icZero;
  qryVCP = DeclaraQueryPrincipal(u"VCP", u"EMP_CODIGO;CPG_CODIGO;DATA;SEQUENCIAL",
                                 {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                                  {u"CPG_CODIGO", TNqFieldType::ftString, 11},
                                  {u"DATA", TNqFieldType::ftDateTime},
                                  {u"SEQUENCIAL", TNqFieldType::ftInteger},
                                  {u"NUMTIT", TNqFieldType::ftString, 20, 30},
                                  {u"QUITADO", TNqFieldType::ftInteger},
                                  {u"VALOR", TNqFieldType::ftFloat},
                                  {u"DTCANCEL", TNqFieldType::ftDateTime},
                                  {u"MOTCANCEL", TNqFieldType::ftBlob},
                                  {u"BAN_CODIGO", TNqFieldType::ftString, 4},
                                  {u"AGENCIA", TNqFieldType::ftString, 5},
                                  {u"CC", TNqFieldType::ftString, 10},
                                  {u"DVAG", TNqFieldType::ftString, 1},
                                  {u"DVCONTA", TNqFieldType::ftString, 1}});
  qryBVP = DeclaraQuery(u"qryBVP",
                        u"select Sum(BVP.Valor) as SomaBaixas\r\nfrom BVP\r\n"
                        u"where BVP.EMP_Codigo = :EMP_Codigo and BVP.VCP_CPG_Codigo = :CPG_Codigo and\r\n"
                        u"BVP.VCP_Sequencial = :Sequencial and BVP.VCP_Data = :Data and BVP.DtCancel is null");
}

TdmdVtContasaPagar& TdmdVtVencimentosaPagar::ContasaPagar() const { return MestreDe<TdmdVtContasaPagar>(*this); }

// Sums the settlements of the current row, taking the key from its columns. An aggregate without
// grouping returns one row even when nothing matches, so there is no end-of-data test. The query
// is closed before the parameters change, so that each call reads the database again.
double TdmdVtVencimentosaPagar::TotalBaixas() {
  qryBVP->Close();
  qryBVP->ParamByName(u"EMP_Codigo")->SetAsString(LeTexto(u"EMP_CODIGO"));
  qryBVP->ParamByName(u"CPG_Codigo")->SetAsString(LeTexto(u"CPG_CODIGO"));
  qryBVP->ParamByName(u"Sequencial")->SetAsInteger(LeInteiro(u"SEQUENCIAL"));
  qryBVP->ParamByName(u"Data")->SetAsDateTime(LeData(u"DATA"));
  qryBVP->Open();
  const double soma = qryBVP->FieldByName(u"SomaBaixas")->AsFloat();
  qryBVP->Close();
  return soma;
}

// Date and amount arrive as text because the callers format them differently: Post writes the date
// as ddmmyyyy, while Delete and CancelarVencimento use the general date and time format. The other
// columns come from the current row, so it must still be readable when this runs.
void TdmdVtVencimentosaPagar::Audita(const String& Modulo, const String& Operacao, const String& DataTexto,
                                     const String& ValorTexto) {
  GravaAuditoriaLight(Modulo, Operacao, LeTexto(u"CPG_CODIGO"), ObservacaoAuditoria(Operacao),
                      {u"CPG_CODIGO", u"DATA", u"SEQUENCIAL", u"NUMTIT", u"VALOR"},
                      {Variant(LeTexto(u"CPG_CODIGO")), Variant(DataTexto), Variant(IntToStr(LeInteiro(u"SEQUENCIAL"))),
                       Variant(LeTexto(u"NUMTIT")), Variant(ValorTexto)});
}

// ---- editing

void TdmdVtVencimentosaPagar::Append() {
  TdmdVtContasaPagar& pagar = ContasaPagar();
  AcrescentaFilho(pagar, u"CPG_CODIGO");
  // A new instalment is open until its settlements reach its amount.
  GravaInteiro(u"QUITADO", 0);
  // Remembered for Post, which loads this supplier's bank details into the new instalment.
  FRN_Codigo = pagar.GetCodigoFornecedor();
}

// Any sum other than exactly 0 blocks the edit; the comparison is not rounded, unlike the one in
// ExisteBaixas.
void TdmdVtVencimentosaPagar::VerificaEdicao() {
  if (TotalBaixas() != 0) throw Exception(u"Vencimento já possui baixas. Não pode ser editado.");
}

void TdmdVtVencimentosaPagar::Post() {
  SalvaProtegido(qryVCP, TRecuperacaoSalvar::rsNada, [this] {
    // Numbered before its audit row, which carries the number: a later refusal takes it back.
    Linhas().PostaOuVolta([this] {
      // Only a row without a number gets one, so an edited instalment keeps its sequence, which is
      // part of its key and is how its settlements refer to it.
      if (Campo(u"SEQUENCIAL")->IsNull()) NumeraLinhaContaPagar(qryVCP, u"DATA");
      // Bank details are copied only on insertion; a later edit does not overwrite what the
      // instalment holds. A blank bank code leaves BAN_CODIGO untouched, whereas the other four
      // columns are written even when blank.
      if (Intencao == u"I") {
        TRegDadosFRN banco;
        CarregaDadosBancariosFRN(LeTexto(u"EMP_CODIGO"), FRN_Codigo, banco);
        if (!IsBlank(banco.BAN_Codigo)) GravaTexto(u"BAN_CODIGO", banco.BAN_Codigo);
        GravaTexto(u"AGENCIA", banco.Agencia);
        GravaTexto(u"DVAG", banco.DvAg);
        GravaTexto(u"CC", banco.CC);
        GravaTexto(u"DVCONTA", banco.DvConta);
      }
      Linhas().PostaComAuditoria([this] {
        Audita(u"VCP", Intencao, DateToStrFmt(u"ddmmyyyy", LeData(u"DATA")), FormatNumber(2, LeReal(u"VALOR")));
      });
    });
  });
}

// Checks first, then deletes by one of two ways: inside the payable's edit when there is a master,
// otherwise as a single row whose taxes are recalculated at once. Both are given the due date
// being removed, since that is the date whose tax payables are affected.
void TdmdVtVencimentosaPagar::Delete() {
  Intencao = u"E";
  // The row and its settlements are checked before anything goes: a refused deletion keeps the
  // payable's tax payables.
  VerificaSelecionado(qryVCP);
  if (TotalBaixas() != 0) throw Exception(u"Vencimento já possui baixas. Não pode ser excluído.");
  const auto audita = [this] {
    Audita(u"VCP", u"E", DateTimeToStr(LeData(u"DATA")), FormatNumber(2, LeReal(u"VALOR")));
  };
  // The due date the deletion removes: the row's as stored, whatever its cache holds.
  const Variant armazenada = Campo(u"DATA")->OldValue();
  const TDateTime excluido = armazenada.IsNull() || armazenada.IsEmpty() ? 0 : armazenada.ToDate();
  // Frees after the unit, which sends the tax payables it created to the accounting export.
  std::unique_ptr<TDataModuleTributosCPG> tributos;
  try {
    if (Linhas().PossuiMestre()) {
      // In the payable's edit its Post rebuilds the tax payables.
      Linhas().ExcluiComOMestre(audita, [&] { ContasaPagar().GravaTotaisDasLinhas(excluido, tributos); });
    } else {
      // Copied while the row is still current, because the recalculation needs the payable's code
      // for a row that is being deleted.
      const String codigo = LeTexto(u"CPG_CODIGO");
      Linhas().ExcluiLinha(audita, [&] { tributos = RefazImpostosDaExclusao(*this, codigo, excluido); });
    }
  } catch (...) {
    // The tax payables the runs wrote went with the unit: none of them is exported.
    if (tributos) tributos->DescartaExportacao();
    throw;
  }
}

// Cancelling keeps the row and only fills in the date and the reason. The settlement check comes
// first, so a refused cancellation has not touched either column.
void TdmdVtVencimentosaPagar::CancelarVencimento(TDateTime aData, const String& aMotivo) {
  Intencao = u"C";
  SalvaProtegido(qryVCP, TRecuperacaoSalvar::rsNada, [&] {
    if (TotalBaixas() != 0) throw Exception(u"Vencimento já possui baixas. Não pode ser cancelado.");
    const auto cancela = [&] {
      qryVCP->Edit();
      GravaData(u"DTCANCEL", aData);
      GravaTexto(u"MOTCANCEL", aMotivo);
      qryVCP->Post();
    };
    // The two columns named here are the ones cancela writes; a further column set there has to be
    // added to this list too.
    Linhas().AlteraColunas(u"DTCANCEL;MOTCANCEL", cancela, [this] {
      Audita(u"CANCELVCP", u"C", DateTimeToStr(LeData(u"DATA")), FormatFloat(u"0.00", LeReal(u"VALOR")));
    });
  });
}

// Compares to two decimals: a sum of 0.004 counts as no settlement here, although the checks
// before editing, deleting and cancelling would still refuse it.
bool TdmdVtVencimentosaPagar::ExisteBaixas() {
  VerificaSelecionado(qryVCP);
  return CompareRounded(2, TotalBaixas(), 0) != 0;
}

// Tells only whether a matching instalment exists; it does not leave that row selected. The search
// borrows qryVCP by replacing its SQL, so the previous text must come back on every way out, and
// under a master the payable's rows must be read again. The CNPJ/CPF is compared as given, so it
// has to be written the way FRN stores it.
bool TdmdVtVencimentosaPagar::FindByValue(const String& CNPJForn, TDateTime Data, double Valor) {
  ExigeData(Data, u"Data do vencimento inválida para a procura.", u"FindByValue", u"Data");
  ExigeFinito(Valor, u"Valor do vencimento inválido para a procura.", u"FindByValue", u"Valor");
  return Linhas().Seleciona(u"FindByValue", [&] {
    const double valor = ValorProcurado(Valor);
    // Saved before the first change; both the failing and the normal way out put it back.
    const String salvo = qryVCP->SQL()->Text();
    bool achou = false;
    try {
      qryVCP->Close();
      // No supplier's CNPJ/CPF holds NUL, which not every driver binds: nothing to read.
      if (CNPJForn.find(u'\0') == String::npos) {
        // The payable's module answers for its current payable alone.
        qryVCP->SQL()->SetText(
            u"select VCP.* from VCP\r\n"
            u"join CPG on CPG.EMP_Codigo = VCP.EMP_Codigo and CPG.Codigo = VCP.CPG_Codigo\r\n"
            u"join FRN on FRN.EMP_Codigo = CPG.EMP_Codigo and FRN.Codigo = CPG.FRN_Codigo\r\n"
            u"where VCP.EMP_Codigo = :EMP_CODIGO and VCP.Valor = :VALOR and VCP.Data = :DATA"
            u" and FRN.cnpjcpf = :CNPJCPF" +
            String(Linhas().PossuiMestre() ? u" and VCP.CPG_Codigo = :CPG_CODIGO" : u""));
        qryVCP->ParamByName(u"EMP_CODIGO")->SetAsString(EmpresaGlobal());
        qryVCP->ParamByName(u"VALOR")->SetAsFloat(valor);
        // The time is removed, matching SetVencimento, which stores due dates without one.
        qryVCP->ParamByName(u"DATA")->SetAsDateTime(DateOnly(Data));
        qryVCP->ParamByName(u"CNPJCPF")->SetAsString(CNPJForn);
        if (Linhas().PossuiMestre()) qryVCP->ParamByName(u"CPG_CODIGO")->SetAsString(ContasaPagar().GetCodigo());
        qryVCP->Open();
        // Has to be read before the query is closed below.
        achou = !qryVCP->Eof();
      }
    } catch (...) {
      qryVCP->Close();
      qryVCP->SQL()->SetText(salvo);
      // The list is restored before the error goes on, so the caller still finds the payable's
      // instalments after a failed search.
      if (Linhas().PossuiMestre()) LeLinhasDoRegistroAtual();
      throw;
    }
    qryVCP->Close();
    qryVCP->SQL()->SetText(salvo);
    // The payable's instalments are listed again, as its Post needs them.
    if (Linhas().PossuiMestre()) LeLinhasDoRegistroAtual();
    return achou;
  });
}

// ---- navigation and finding

bool TdmdVtVencimentosaPagar::Open() { return Linhas().Abre({{u"CPG_CODIGO", ContasaPagar().GetCodigo()}}); }

// Lists the instalments of the payable that is current in the master's module. The code goes
// through StrToSQL because this condition is built as text, not with parameters.
bool TdmdVtVencimentosaPagar::LeLinhasDoRegistroAtual() {
  return AbreComCondicao(qryVCP, CondicaoEmpresa(EmpresaGlobal()) + u" and CPG_Codigo=" +
                                     StrToSQL(ContasaPagar().GetCodigo()));
}

// The full key is needed, as one payable may have several instalments on the same date that differ
// only in sequence.
bool TdmdVtVencimentosaPagar::Find(const String& Codigo, TDateTime Data, std::int32_t Seq) {
  ExigeData(Data, u"Data do vencimento inválida para a procura.", u"Find", u"Data");
  return Linhas().Acha({{u"CPG_CODIGO", Codigo}, {u"DATA", Variant::FromDate(Data)}, {u"SEQUENCIAL", Seq}});
}

// ---- payment authorisation

namespace {

// Runs Passo as one unit on Conexao, the module's (joining the host's transaction); any failure
// but a lost transaction's refusal and a dropped connection's error comes back as Exception
// MensagemErroExcecao(failure, "VtVencimentosaPagar", Metodo).
void AutorizacaoProtegida(TNqServerConnection* Conexao, const String& Metodo, const std::function<void()>& Passo) {
  try {
    TUnidadeTrabalho unidade(Conexao, u"Autorização de pagamento Server is Missing");
    Passo();
    // Confirmed only once Passo has returned; an exception skips this line and the unit ends
    // without confirmation.
    unidade.Confirma();
  } catch (const Exception& e) {
    // A dropped connection is the cause itself, as at every other call.
    if (RecusaPorTransacaoPerdida(e) || (Conexao != nullptr && !Conexao->Connected())) throw;
    throw Exception(MensagemErroExcecao(e, u"VtVencimentosaPagar", Metodo));
  }
}

}  // namespace

// Records one user's approval, then updates the instalment from the number of approvals given and
// needed. The checks run in the same unit as the writes, and any of them ends the method before
// something is written.
void TdmdVtVencimentosaPagar::AutorizaPagamento(const String& CPG_Codigo, const String& USU_Codigo,
                                                TDateTime DataVencimento, TDateTime DataAutorizacao,
                                                std::int32_t Sequencial) {
  const String empresa = EmpresaGlobal();
  GravaPorComando([&] {
    AutorizacaoProtegida(Conexao(), u"AutorizaPagamento", [&] {
      const double limite = BuscaLimiteAutorizacaoPagamento(empresa, USU_Codigo);
      const std::unique_ptr<TNqQuery> query = QueryNaConexao(
          u"select Valor from VCP where EMP_Codigo = :EMP and CPG_Codigo = :CPG and Data = :Data and "
          u"Sequencial = :Seq");
      query->ParamByName(u"EMP")->SetAsString(empresa);
      query->ParamByName(u"CPG")->SetAsString(CPG_Codigo);
      query->ParamByName(u"Data")->SetAsDateTime(DataVencimento);
      query->ParamByName(u"Seq")->SetAsInteger(Sequencial);
      query->Open();
      const double valor = query->Eof() ? 0 : query->Fields()->GetField(0)->AsFloat();
      // The limit itself is allowed: with a limit of 1000.00, an instalment of 1000.00 passes and
      // one of 1000.01 is refused. Rounding to cents keeps binary noise from deciding.
      if (CompareRounded(2, valor, limite) > 0)
        throw Exception(u"Usuário não autorizado. Valor do vencimento superior ao limite (" +
                        FormatNumber(2, limite) + u").");
      if (BuscaAutorizadoVencimento(empresa, CPG_Codigo, Sequencial, DataVencimento))
        throw Exception(u"Esse vencimento já está autorizado.");
      // One user's approvals count once.
      if (UsuarioAutorizouVencimento(empresa, CPG_Codigo, Sequencial, USU_Codigo, DataVencimento))
        throw Exception(u"Esse vencimento já foi autorizado por este usuário.");
      // Inserted before the count below, so that QtdAutorizacoesEfetuadas already includes this
      // approval. In the reverse order the last approval needed would not be counted.
      InsereAutorizacaoPagamento(empresa, CPG_Codigo, Sequencial, DataAutorizacao, USU_Codigo, DataVencimento);
      AtualizaAutorizacaoVencimento(empresa, CPG_Codigo, Sequencial, false,
                                    QtdAutorizacoesEfetuadas(empresa, CPG_Codigo, Sequencial, DataVencimento),
                                    QtdAutorizacoesNecessarias(empresa), USU_Codigo, DataVencimento);
    });
  });
}

void TdmdVtVencimentosaPagar::AutorizaCPGRetroativos(const String& USU_Codigo, TDateTime Data) {
  const String empresa = EmpresaGlobal();
  GravaPorComando([&] {
    // Both steps share one unit, so neither is confirmed without the other.
    AutorizacaoProtegida(Conexao(), u"AutorizaCPGRetroativos", [&] {
      AutorizaVencimentosRetroativos(empresa, USU_Codigo, Data);
      InsereAutorizacoesRetroativas(empresa, USU_Codigo, Data);
    });
  });
}

// Reverses an approval. A master user skips both checks; another user must have an approval of
// their own on this instalment. Unlike the two methods above, errors are not rewrapped here and
// reach the caller with their original message.
void TdmdVtVencimentosaPagar::DesautorizaPagamento(const String& CPG_Codigo, const String& USU_Codigo,
                                                   TDateTime DataVencimento, std::int32_t Sequencial) {
  const String empresa = EmpresaGlobal();
  GravaPorComando([&] {
    TUnidadeTrabalho unidade(Conexao(), u"Autorização de pagamento Server is Missing");
    const bool master = VerificaUsuarioAutorizacaoMaster(empresa, USU_Codigo);
    if (!master && ExisteAutorizacaoOutrosUsuarios(empresa, CPG_Codigo, Sequencial, DataVencimento))
      throw Exception(
          u"Autorização feita por um usuário \"Master\" só pode ser desfeita por outro usuário \"Master\".");
    if (!master && !UsuarioAutorizouVencimento(empresa, CPG_Codigo, Sequencial, USU_Codigo, DataVencimento))
      throw Exception(u"Não há autorização feita por este usuário.");
    ExcluiAutorizacaoPagamento(empresa, CPG_Codigo, Sequencial, master ? String() : USU_Codigo, DataVencimento);
    // Counts after the deletion, so the withdrawn approval no longer weighs. The true marks a
    // withdrawal, where AutorizaPagamento passes false.
    AtualizaAutorizacaoVencimento(empresa, CPG_Codigo, Sequencial, true,
                                  QtdAutorizacoesEfetuadas(empresa, CPG_Codigo, Sequencial, DataVencimento),
                                  QtdAutorizacoesNecessarias(empresa), USU_Codigo, DataVencimento);
    unidade.Confirma();
  });
}

std::int32_t TdmdVtVencimentosaPagar::GetQtdAutorizacoesNecessarias() {
  return QtdAutorizacoesNecessarias(EmpresaGlobal());
}
std::int32_t TdmdVtVencimentosaPagar::GetQtdAutorizacoesEfetuadas(const String& VCP_CPG_Codigo, TDateTime VCP_Data,
                                                                  std::int32_t VCP_Sequencial) {
  // Mind the order: the public methods take date and then sequence, while the functions they call
  // take sequence and then date.
  return QtdAutorizacoesEfetuadas(EmpresaGlobal(), VCP_CPG_Codigo, VCP_Sequencial, VCP_Data);
}
TLista TdmdVtVencimentosaPagar::GetAutorizantes(const String& VCP_CPG_Codigo, TDateTime VCP_Data,
                                                std::int32_t VCP_Sequencial) {
  return AutorizantesVencimento(EmpresaGlobal(), VCP_CPG_Codigo, VCP_Sequencial, VCP_Data);
}
bool TdmdVtVencimentosaPagar::VencimentoAutorizado(const String& CPG_Codigo, TDateTime Data,
                                                   std::int32_t Sequencial) {
  return BuscaAutorizadoVencimento(EmpresaGlobal(), CPG_Codigo, Sequencial, Data);
}
bool TdmdVtVencimentosaPagar::UtilizaAutorizacaoPagamento() { return UtilizaAutorizacao(EmpresaGlobal()); }

// ---- columns

String TdmdVtVencimentosaPagar::GetCodigo() { return LeTexto(u"CPG_CODIGO"); }
std::int32_t TdmdVtVencimentosaPagar::GetSequencial() { return LeInteiro(u"SEQUENCIAL"); }
TDateTime TdmdVtVencimentosaPagar::GetVencimento() { return LeData(u"DATA"); }
// DATA is part of the key and is compared for equality, so the time is cut off: 10/03 15:30 is
// stored as 10/03.
void TdmdVtVencimentosaPagar::SetVencimento(TDateTime Value) { GravaData(u"DATA", DateOnly(Value)); }
double TdmdVtVencimentosaPagar::GetValor() { return LeReal(u"VALOR"); }
void TdmdVtVencimentosaPagar::SetValor(double Value) { GravaReal(u"VALOR", Value); }
String TdmdVtVencimentosaPagar::GetTitulo() { return LeTexto(u"NUMTIT"); }
void TdmdVtVencimentosaPagar::SetTitulo(const String& Value) { GravaTexto(u"NUMTIT", Value); }
TDateTime TdmdVtVencimentosaPagar::GetDtCancel() { return LeData(u"DTCANCEL"); }
