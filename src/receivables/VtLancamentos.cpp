/*
 * Writes and removes cash postings (LAN), links them to the settlement they came from (ORL) and
 * splits them into apportionment rows (RDL). A posting's code is drawn by ProximoCodigoLAN inside
 * IncluirLAN and returned to the caller, who passes it to IncluirORL and to the RDL routines.
 * GeraRateiosBaixaCartao builds its RDL rows by taking the receivable's own shares from
 * RateiaPeloReceber and feeding them to one TInclusaoRDL. No transaction is started here, so
 * undoing a posting whose later rows fail rests with the caller.
 */
#include "receivables/VtLancamentos.h"

#include <memory>

#include "facade/VtClasses.h"
#include "facade/VtModulos.h"
#include "facade/VtSequencial.h"
#include "framework/data/NqDBRoutines.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/Strings.h"

namespace {

// The tables whose records point at a posting through LAN_Codigo and are unlinked by callers.
constexpr StringView kTabelasVinculadas[] = {u"ACL"};

// One value per shape of the ORL insert; origins of the same group fill the same link columns.
enum class TGrupoOrigem { Nenhum, Pagar, Cartao, Baixa, Cheque };

// Letters A and M, and the null letter of an unknown origin, fall to Nenhum and so have no link
// statement.
TGrupoOrigem GrupoOrigem(char16_t Letra) {
  switch (Letra) {
    case u'B':
    case u'G':
    case u'O':
    case u'P':
      return TGrupoOrigem::Pagar;
    case u'C':
    case u'T':
      return TGrupoOrigem::Cartao;
    case u'D':
    case u'I':
    case u'L':
    case u'S':
    case u'U':
    case u'V':
      return TGrupoOrigem::Baixa;
    case u'H':
    case u'Q':
    case u'R':
      return TGrupoOrigem::Cheque;
    default:
      return TGrupoOrigem::Nenhum;
  }
}

// The statement of a link group; empty for none (its first parameter lookup then fails).
String SQLOrigem(TGrupoOrigem Grupo) {
  // The parameter names are the same across the groups, which lets IncluirORL bind them in one
  // pass. Registro goes to CPG_Codigo for Pagar and to CRE_Codigo for the others; only Cartao and
  // Cheque have :DataBaixa.
  switch (Grupo) {
    case TGrupoOrigem::Pagar:
      return u"insert into ORL (EMP_Codigo, LAN_Codigo, LAN_Origem, CPG_Codigo, BVP_VCP_Sequencial, BVP_Sequencial, "
             u"BVP_VCP_Data)\r\nvalues (:EMP, :LAN, :Origem, :Registro, :Parcela, :Baixa, :DataParcela)";
    case TGrupoOrigem::Cartao:
      return u"insert into ORL (EMP_Codigo, LAN_Codigo, LAN_Origem, CRE_Codigo, BVC_VCR_Sequencial, BVC_Data, "
             u"BVC_Sequencial, BVP_VCP_Data)\r\nvalues (:EMP, :LAN, :Origem, :Registro, :Parcela, :DataBaixa, :Baixa, "
             u":DataParcela)";
    case TGrupoOrigem::Baixa:
      return u"insert into ORL (EMP_Codigo, LAN_Codigo, LAN_Origem, CRE_Codigo, BVD_VDR_Sequencial, BVD_Sequencial, "
             u"BVP_VCP_Data)\r\nvalues (:EMP, :LAN, :Origem, :Registro, :Parcela, :Baixa, :DataParcela)";
    case TGrupoOrigem::Cheque:
      return u"insert into ORL (EMP_Codigo, LAN_Codigo, LAN_Origem, CRE_Codigo, BVH_VHR_Sequencial, BVH_Data, "
             u"BVH_Sequencial, BVP_VCP_Data)\r\nvalues (:EMP, :LAN, :Origem, :Registro, :Parcela, :DataBaixa, :Baixa, "
             u":DataParcela)";
    case TGrupoOrigem::Nenhum:
      break;
  }
  return String();
}

// Origins whose link carries no settlement date: the instalment and payable settlements.
bool SemDataDaBaixa(std::uint8_t Origem) {
  // Must agree with the statements of SQLOrigem. Origins 2 to 5, 15 and 16 give letters of the
  // Baixa group, and 10 to 13 those of Pagar, the two without :DataBaixa. A new origin needs its
  // letter, its group and this test changed together.
  return (Origem >= 2 && Origem <= 5) || (Origem >= 10 && Origem <= 13) || Origem == 15 || Origem == 16;
}

}  // namespace

// Codigo is an output: whatever the caller had in it is replaced by the newly drawn code. Valor is
// rounded to two decimals before it is stored.
void IncluirLAN(const String& Empresa, const String& Estabelecimento, const String& Conta,
                const String& CentroResultado, const String& ReceitaDespesa, const String& Historico,
                const String& Origem, TDateTime Data, std::int32_t Sequencial, std::int32_t ExportaXW, double Valor,
                const String& Natureza, bool UtilizaAnoMes, String& Codigo) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(
      u"insert into LAN (EMP_Codigo, Codigo, EST_Codigo, CON_Codigo, Data, Sequencial, CRS_Codigo, CRD_Codigo, "
      u"Valor, Origem, Historico, ExportaXW, Natureza) values (:EMP, :Codigo, :EST, :CON, :Data, :Seq, :CRS, :CRD, "
      u":Valor, :Origem, :Hist, :ExpXW, :Natureza)");
  // Drawn before the parameters are bound, since :Codigo needs it. The draw uses a query of its
  // own, so the insert prepared above stays intact.
  ProximoCodigoLAN(Empresa, UtilizaAnoMes, Codigo, Data);
  query->ParamByName(u"EMP")->SetAsString(Empresa);
  query->ParamByName(u"Codigo")->SetAsString(Codigo);
  SetParamCodeOrNull(query->ParamByName(u"EST"), Estabelecimento);
  SetParamCodeOrNull(query->ParamByName(u"CON"), Conta);
  query->ParamByName(u"Data")->SetAsDateTime(Data);
  query->ParamByName(u"Seq")->SetAsInteger(Sequencial);
  SetParamCodeOrNull(query->ParamByName(u"CRD"), ReceitaDespesa);
  SetParamCodeOrNull(query->ParamByName(u"CRS"), CentroResultado);
  SetParamFromVariant(query->ParamByName(u"Natureza"), Variant(Natureza), TNqFieldType::ftString);
  query->ParamByName(u"Valor")->SetAsFloat(RoundFloat(2, Valor));
  query->ParamByName(u"Origem")->SetAsString(Origem);
  query->ParamByName(u"Hist")->SetAsMemo(Historico);
  query->ParamByName(u"ExpXW")->SetAsInteger(ExportaXW);
  query->ExecSQL();
}

// The statement names LAN alone; rows of RDL and ORL that carry the code are not addressed here.
void ExcluirLAN(const String& Empresa, const String& Codigo) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query =
      holder->NewQuery(u"delete from LAN where LAN.EMP_Codigo = :EMP_Codigo and LAN.Codigo = :LAN_Codigo");
  query->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  query->ParamByName(u"LAN_Codigo")->SetAsString(Codigo);
  query->ExecSQL();
}

// Codigo is the code of the record in Tabela, not of the posting: the update finds that record and
// empties its LAN_Codigo.
void DesvinculaLAN(const String& Empresa, const String& Codigo, const String& Tabela) {
  // The table name is pasted into the statement: only the known ones are taken.
  bool conhecida = false;
  // SameText ignores case, so "acl" is accepted as well as "ACL". A further table must be added to
  // kTabelasVinculadas, and needs the columns EMP_Codigo, Codigo and LAN_Codigo.
  for (StringView tabela : kTabelasVinculadas) conhecida = conhecida || SameText(tabela, Tabela);
  if (!conhecida)
    throw Exception(u"Tabela sem vínculo com lançamentos: " + EscapeControlCharacters(Tabela, u"|") + u".");
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(u"update " + Tabela +
                                     u" set LAN_Codigo = null where EMP_Codigo = :EMP_Codigo and Codigo = :Codigo");
  query->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  query->ParamByName(u"Codigo")->SetAsString(Codigo);
  query->ExecSQL();
}

// A posting whose greatest number is 4 gives 5. The number is only read, not reserved, so two
// callers asking before either inserts get the same one.
std::int32_t ProximoSequencialRDL(const String& Empresa, const String& Lancamento) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // Bound, not pasted: the one text stays prepared on the connection for every posting.
  TNqQuery* query =
      holder->NewQuery(u"select (max(Sequencial)+1) from RDL where EMP_Codigo = :EMP and LAN_Codigo = :LAN");
  query->ParamByName(u"EMP")->SetAsString(Empresa);
  query->ParamByName(u"LAN")->SetAsString(Lancamento);
  query->Open();
  // A posting without rows gives null: its first row is numbered 0.
  return query->Fields()->GetField(0)->AsInteger();
}

namespace {

// Single and multiple draws both come through here, so they share one numbering scheme. With
// UtilizaAnoMes the key handed on is company and year-month, otherwise the company alone; the list
// of key columns and the list of values must keep the same order.
void CodigosLAN(TNqQuery* Query, const String& Empresa, bool UtilizaAnoMes, int Quantidade, TDateTime Data,
                std::vector<String>& Codigos) {
  // Data matters only for the year-month; without UtilizaAnoMes it has no effect on the code.
  const String anoMes = UtilizaAnoMes ? DateToYearMonth(Data) : String();
  GeraSequenciais(Query, UtilizaAnoMes, anoMes, u"KLAN_Codigo", u"LAN", u"Codigo", u"Codigo",
                  UtilizaAnoMes ? String(u"EMP_Codigo;AnoMes") : String(u"EMP_Codigo"),
                  UtilizaAnoMes ? Empresa + u";" + anoMes : Empresa, u"EMP_Codigo", Empresa, 11, 5, 12, String(), true,
                  Quantidade, Codigos);
}

}  // namespace

void ProximoCodigoLAN(TNqQuery* Query, const String& Empresa, bool UtilizaAnoMes, String& Codigo, TDateTime Data) {
  // Emptied first, so a draw that throws does not leave an old code in the caller's variable.
  Codigo.clear();
  std::vector<String> codigos;
  CodigosLAN(Query, Empresa, UtilizaAnoMes, 1, Data, codigos);
  Codigo = codigos.front();
}

void ProximoCodigoLAN(const String& Empresa, bool UtilizaAnoMes, String& Codigo, TDateTime Data) {
  TAutoQuery query(nullptr, String(), false);
  ProximoCodigoLAN(&query, Empresa, UtilizaAnoMes, Codigo, Data);
}

// Draws all the codes in a single request to the generator, instead of one request per posting.
std::vector<String> ProximoCodigosLAN(const String& Empresa, bool UtilizaAnoMes, int Quantidade, TDateTime Data) {
  TAutoQuery query(nullptr, String(), false);
  std::vector<String> codigos;
  CodigosLAN(&query, Empresa, UtilizaAnoMes, Quantidade, Data, codigos);
  return codigos;
}

// Counts within company, establishment and day. Unlike the RDL numbering, the 1 is added after the
// read: a day without postings gives null, read as 0, so its first number is 1.
std::int32_t ProximoSequencialLAN(const String& Empresa, const String& Estabelecimento, TDateTime Data) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(
      u"select max(sequencial) from LAN where EMP_Codigo = :EMP  and EST_Codigo = :EST  and Data = :Dt");
  query->ParamByName(u"EMP")->SetAsString(Empresa);
  query->ParamByName(u"EST")->SetAsString(Estabelecimento);
  query->ParamByName(u"Dt")->SetAsDateTime(Data);
  query->Open();
  return query->Fields()->GetField(0)->AsInteger() + 1;
}

// The position in the string is the origin number: 0 gives A, 1 gives C, 10 gives P and 16 gives
// V. The bound must follow the length of the string; above it the null character comes back.
char16_t LetraOrigemLAN(std::uint8_t Origem) {
  static constexpr char16_t kLetras[] = u"ACDSULHQRMPGOBTIV";
  return Origem <= 16 ? kLetras[Origem] : u'\0';
}

// Origem selects everything else: 1 gives letter C, group Cartao and an insert into the BVC
// columns with the settlement date, while 10 gives P, group Pagar and the BVP columns without it.
void IncluirORL(const String& Empresa, const String& Lancamento, std::uint8_t Origem, const String& Registro,
                std::int32_t Parcela, std::int32_t Baixa, TDateTime DataBaixa, TDateTime DataParcelaPagar) {
  const char16_t letra = LetraOrigemLAN(Origem);
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(SQLOrigem(GrupoOrigem(letra)));
  query->ParamByName(u"EMP")->SetAsString(Empresa);
  query->ParamByName(u"LAN")->SetAsString(Lancamento);
  query->ParamByName(u"Origem")->SetAsString(String(1, letra));
  query->ParamByName(u"Registro")->SetAsString(Registro);
  query->ParamByName(u"Parcela")->SetAsInteger(Parcela);
  SetParamFromVariant(query->ParamByName(u"Baixa"), Variant(Baixa), TNqFieldType::ftInteger);
  // Binding DataBaixa unconditionally would fail for the groups whose statement lacks that
  // parameter.
  if (!SemDataDaBaixa(Origem))
    SetParamFromVariant(query->ParamByName(u"DataBaixa"), Variant::FromDate(DataBaixa), TNqFieldType::ftDateTime);
  SetParamFromVariant(query->ParamByName(u"DataParcela"), Variant::FromDate(DataParcelaPagar),
                      TNqFieldType::ftDateTime);
  query->ExecSQL();
}

void ValidaRateioLancamento(const String& ReceitaDespesa, const String& CentroResultado, const String& Unidade,
                            const String& Metodo) {
  // The result centre is tested first, so when both codes are blank this is the message raised.
  // Unidade and Metodo serve only the other message.
  if (IsBlank(CentroResultado)) throw EExpected(u"Será necessário reiniciar o procedimento, pois ele será encerrado.");
  if (IsBlank(ReceitaDespesa)) throw EExpected(MensagemErro(u"Receita/Despesa não encontrada.", Unidade, Metodo));
}

// For a single row: the temporary object reads the next number anew on each call. Several rows of
// one posting are better written through one TInclusaoRDL, which reads it once.
void IncluirRDL(const String& Empresa, const String& Lancamento, const String& Estabelecimento,
                const String& CentroResultado, const String& ReceitaDespesa, const String& Historico, double Valor,
                const String& Natureza, const String& ContaContabil) {
  TInclusaoRDL(Empresa, Lancamento)
      .Inclui(Estabelecimento, CentroResultado, ReceitaDespesa, Historico, Valor, Natureza, ContaContabil);
}

TInclusaoRDL::TInclusaoRDL(const String& Empresa, const String& Lancamento)
    : fEmpresa(Empresa), fLancamento(Lancamento) {}

TInclusaoRDL::~TInclusaoRDL() = default;

// Writes one row per call, numbering them on from the greatest stored number. The next number is
// kept in the object, so no other code should add rows to the same posting while it is in use.
void TInclusaoRDL::Inclui(const String& Estabelecimento, const String& CentroResultado, const String& ReceitaDespesa,
                          const String& Historico, double Valor, const String& Natureza,
                          const String& ContaContabil) {
  try {
    ValidaRateioLancamento(ReceitaDespesa, CentroResultado, u"VtLancamentos", u"IncluirRDL");
    // The first call prepares the statement and the later ones only rebind it. fQuery is assigned
    // after the number was read, so if that read fails the next call starts over.
    if (!fQuery) {
      const std::int32_t primeiro = ProximoSequencialRDL(fEmpresa, fLancamento);
      fHolder = NewAutoQuery();
      fQuery = fHolder->NewQuery(
          u"insert into RDL (EMP_Codigo, LAN_Codigo, Sequencial, EST_Codigo, CRS_Codigo, CRD_Codigo, Valor, "
          u"Historico, Natureza, ContaContabil) values (:EMP, :LAN, :Seq, :EST, :CRS, :CRD, :Valor, :Hist, :Natureza, "
          u":Conta)");
      fProximo = primeiro;
    }
    fQuery->ParamByName(u"EMP")->SetAsString(fEmpresa);
    fQuery->ParamByName(u"LAN")->SetAsString(fLancamento);
    fQuery->ParamByName(u"Seq")->SetAsInteger(fProximo);
    SetParamCodeOrNull(fQuery->ParamByName(u"EST"), Estabelecimento);
    fQuery->ParamByName(u"CRS")->SetAsString(CentroResultado);
    fQuery->ParamByName(u"CRD")->SetAsString(ReceitaDespesa);
    SetParamFromVariant(fQuery->ParamByName(u"Natureza"), Variant(Natureza), TNqFieldType::ftString);
    fQuery->ParamByName(u"Valor")->SetAsFloat(RoundFloat(2, Valor));
    fQuery->ParamByName(u"Hist")->SetAsMemo(Historico);
    fQuery->ParamByName(u"Conta")->SetAsString(ContaContabil);
    fQuery->ExecSQL();
    // Reached only when the insert succeeded, so a failed row does not use up its number.
    ++fProximo;
  } catch (const Exception& e) {
    // A dropped connection is the cause itself, as at every other call.
    TNqServerConnection* conexao = DefaultServerConnection();
    // Rethrown unchanged, so callers still see the original exception type. Other errors, the
    // validation above included, are wrapped in an EExpected that ends with their own message.
    if (conexao != nullptr && !conexao->Connected()) throw;
    throw EExpected(u"Erro na inclusão no rateio do lançamento.|\r" + e.Message());
  }
}

// Splits Valor in the proportions of the receivable's RRR rows and hands each share to Parte in a
// fixed order. A receivable without such rows causes no call and no error.
void RateiaPeloReceber(const String& Empresa, const String& Receber, double Valor,
                       const std::function<void(const TParteRateio& Parte)>& Parte) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = holder->NewQuery(
      u"select RRR.EST_Codigo, RRR.CRS_Codigo, RRR.CRD_Codigo, RRR.Valor as RRR_Valor, CRE.Valor as CRE_Valor\r\n"
      u"from RRR\r\nleft join CRE on CRE.EMP_Codigo = RRR.EMP_Codigo and CRE.Codigo = RRR.CRE_Codigo\r\n"
      u"where RRR.EMP_Codigo = :EMP_Codigo and RRR.CRE_Codigo = :CRE_Codigo\r\n"
      u"order by RRR.EST_Codigo, RRR.CRS_Codigo, RRR.CRD_Codigo");
  query->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  query->ParamByName(u"CRE_Codigo")->SetAsString(Receber);
  query->Open();
  // Needed before the walk, so that the last row can be recognised when it is reached.
  const int linhas = query->RecordCount();
  double soma = 0;
  int numero = 0;
  for (query->First(); !query->Eof(); query->Next()) {
    const double total = query->FieldByName(u"CRE_Valor")->AsFloat();
    // Guards the division below. A missing receivable also lands here, since the left join then
    // gives null, read as 0. The total is the same on all rows, so the exception comes before the
    // first call to Parte.
    if (total == 0)
      throw Exception(u"Contas a Receber " + EscapeControlCharacters(Receber, u"|") +
                      u" sem valor para ratear o lançamento.");
    const double parte = Valor * query->FieldByName(u"RRR_Valor")->AsFloat() / total;
    TParteRateio p;
    p.Numero = ++numero;
    p.Ultima = numero == linhas;
    p.Estabelecimento = query->FieldByName(u"EST_Codigo")->AsString();
    p.CentroResultado = query->FieldByName(u"CRS_Codigo")->AsString();
    p.ReceitaDespesa = query->FieldByName(u"CRD_Codigo")->AsString();
    // The last share is what remains, not its own proportion, so the shares add up to Valor even
    // when the RRR rows do not add up to the receivable. With Valor 10, a receivable of 100 and
    // rows of 50 and 40, the shares are 5 and 5, not 5 and 4.
    p.Valor = p.Ultima ? Valor - soma : parte;
    soma += parte;
    Parte(p);
  }
}

// An alternative that is not blank replaces that field on every row, but the split itself is
// unchanged: there is still one row per share. A blank NaturezaAlternativa gives "E".
void GeraRateiosBaixaCartao(const String& Empresa, const String& Lancamento, const String& Receber, double Valor,
                            const String& ReceitaDespesaAlternativa, const String& CentroResultadoAlternativo,
                            const String& EstabelecimentoAlternativo, const String& NaturezaAlternativa,
                            const String& ContaContabil, const String& Historico) {
  const auto ou = [](const String& alternativa, const String& valor) {
    return IsBlank(alternativa) ? valor : alternativa;
  };
  // Each share rounded to cents; the last takes what the written ones left, so the rows add up
  // to Valor.
  double escrito = 0;
  // Shared by all shares, so their numbers run on and the statement is prepared once.
  TInclusaoRDL rateio(Empresa, Lancamento);
  RateiaPeloReceber(Empresa, Receber, Valor, [&](const TParteRateio& parte) {
    // The last share is recomputed from the rounded amounts in escrito, because the one received
    // was worked out from unrounded shares. For 100 split in three equal parts the rows are 33.33,
    // 33.33 and 33.34.
    const double valor = parte.Ultima ? RoundFloat(2, Valor - escrito) : RoundFloat(2, parte.Valor);
    escrito += valor;
    rateio.Inclui(ou(EstabelecimentoAlternativo, parte.Estabelecimento),
                  ou(CentroResultadoAlternativo, parte.CentroResultado),
                  ou(ReceitaDespesaAlternativa, parte.ReceitaDespesa), Historico, valor, ou(NaturezaAlternativa, u"E"),
                  ContaContabil);
  });
}
