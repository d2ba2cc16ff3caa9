/*
 * Inserts the rows of receivables and payables (titles, instalments, service and item lines,
 * commissions, apportionments, links between them) and cancels a receivable's instalment. Nearly
 * every write goes through a short-lived query object that is filled by parameter name and
 * executed once; the VIC insert instead has a class that keeps its statement for repeated use. A
 * receivable's CRE row is written first, because its apportionment rows go back and blank the
 * account and centre on it. Cancelling may first split a partly settled instalment, using the same
 * insert functions. The functions issue their statements one after another and call no commit or
 * rollback, so the caller's transaction has to cover a whole operation.
 */
#include "facade/VtInclusoes.h"

#include <cmath>
#include <vector>

#include "facade/VtAuditLight.h"
#include "facade/VtClasses.h"
#include "facade/VtModulos.h"
#include "framework/data/NqDBRoutines.h"
#include "framework/data/NqDataSet.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

// These lines end in \r because they are put directly in front of the original message, which then
// starts on its own line. Nested inserts stack them: a failing apportionment inside IncluirCRE
// shows this line, then kErroRRR, then the cause.
const Char* const kErroCRE = u"Erro ao incluir título do Contas a Receber!\r";
const Char* const kErroVencimento = u"Erro ao incluir vencimento!\r";
const Char* const kErroSCR = u"Erro ao incluir serviço do contas a receber!\r";
const Char* const kErroCSR = u"Erro ao incluir comissões dos serviços do contas a receber!\r";
const Char* const kErroCIR = u"Erro ao incluir comissões dos itens do contas a receber!\r";
const Char* const kErroICR = u"Erro ao incluir itens do contas a receber!\r";
const Char* const kErroRRR = u"Erro ao incluir rateio de receitas do contas a receber!\r";
const Char* const kRateioIncompleto =
    u"Erro ao incluir título do Contas a Receber (informações para rateio incompletas).\r"
    u"  - Se estiver utilizando a ferramenta \"Gerar\" no cadastro de serviços do cliente,\r"
    u"    isso poderá ter sido causado por conta do(s) campo(s) Receita/Centro de Resultados\r"
    u"    não estarem preenchidos nem no cadastro e nem na tela de geração.";

// Runs passo; an Exception-family failure gets linha in front of its message and goes on with
// its class unchanged.
template <class Passo>
void ComLinhaDeErro(const Char* linha, Passo passo) {
  // Catching by reference and rethrowing with a bare throw keeps the same exception object, so a
  // handler further up can still catch by the derived class. Exceptions outside the Exception
  // family pass through without the extra line.
  try {
    passo();
  } catch (Exception& e) {
    e.SetMessage(linha + e.Message());
    throw;
  }
}

// The sign does not matter and the limit itself is not zero: 0.00005 and -0.00005 count as zero,
// while 0.0001 does not.
bool Zero(double valor) { return std::fabs(valor) < 0.0001; }

// One statement on a short-lived query of the current connection, its parameters set by name.
class TComando {
 public:
  // holder_ supplies the query, so it must stay declared before query_: members are initialised in
  // declaration order, whatever order this list has.
  explicit TComando(const String& sql) : holder_(NewAutoQuery()), query_(holder_->NewQuery(sql)) {}

  TComando& Texto(const Char* nome, const String& valor) {
    Parametro(nome)->SetAsString(valor);
    return *this;
  }
  // A registry's code that may be left out: NULL for the empty text and for blanks alone.
  TComando& TextoOuNulo(const Char* nome, const String& valor) {
    SetParamCodeOrNull(Parametro(nome), valor);
    return *this;
  }
  // For long free text such as notes and descriptions, which goes in as a memo parameter instead
  // of a plain string.
  TComando& Memo(const Char* nome, const String& valor) {
    Parametro(nome)->SetAsMemo(valor);
    return *this;
  }
  TComando& Inteiro(const Char* nome, int valor) {
    Parametro(nome)->SetAsInteger(valor);
    return *this;
  }
  // Zero stands for "no reference" and becomes NULL. The clear has to follow the assignment, since
  // setting the value afterwards would overwrite the null.
  TComando& InteiroOuNulo(const Char* nome, int valor) {
    Inteiro(nome, valor);
    if (valor == 0) Parametro(nome)->Clear();
    return *this;
  }
  // Passes the value on unrounded; amounts that must be held to a fixed number of decimals go
  // through Arredondado.
  TComando& Numero(const Char* nome, double valor) {
    Parametro(nome)->SetAsFloat(valor);
    return *this;
  }
  // Note the swapped order: RoundFloat takes the number of decimals first and the value second.
  TComando& Arredondado(const Char* nome, double valor, int decimais = 2) {
    return Numero(nome, RoundFloat(decimais, valor));
  }
  // NULL below 0.0001 in absolute value.
  TComando& NumeroOuNulo(const Char* nome, double valor) {
    Numero(nome, valor);
    if (Zero(valor)) Parametro(nome)->Clear();
    return *this;
  }
  TComando& Data(const Char* nome, TDateTime valor) {
    Parametro(nome)->SetAsDateTime(valor);
    return *this;
  }
  void Executa() { query_->ExecSQL(); }
  // Lets a caller replace the SQL text or clear a parameter directly. The pointer is usable for as
  // long as this command exists, because the command holds the query's holder.
  TNqQuery* Query() const { return query_; }

 private:
  TNqParam* Parametro(const Char* nome) const { return query_->ParamByName(nome); }

  // Keeps the query's holder for the lifetime of the command; query_ is a plain pointer obtained
  // from it.
  IPtr<IAutoQuery> holder_;
  TNqQuery* query_;
};

// One apportionment row copied out of the caller's dataset. LeRateios fills it by position, and
// four fields share the type String, so reordering them would compile and silently mix up
// establishment, centre and account.
struct TRateio {
  String estabelecimento, centro, receita, observacao;
  double valor;
};

// A null dataset and an empty one both give an empty list, so callers test just for emptiness. The
// rows are copied in dataset order and the caller's cursor is left at the end, not where it stood
// before.
std::vector<TRateio> LeRateios(TNqDataSet* rateios) {
  std::vector<TRateio> linhas;
  if (rateios == nullptr || rateios->IsEmpty()) return linhas;
  for (rateios->First(); !rateios->Eof(); rateios->Next())
    linhas.push_back({rateios->FieldByName(u"EST_Codigo")->AsString(), rateios->FieldByName(u"CRS_Codigo")->AsString(),
                      rateios->FieldByName(u"CRD_Codigo")->AsString(), rateios->FieldByName(u"Obs")->AsString(),
                      rateios->FieldByName(u"Valor")->AsFloat()});
  return linhas;
}

// The instalment table of a kind letter, its settlement table and the columns a split copies.
struct TTipoVencimento {
  const Char* tabela;
  const Char* baixas;
  const Char* colunas;
};

// The match is exact and upper case: "c", " C" and the empty text all end in the exception.
// Control characters in the rejected text are escaped so that they cannot break up the message.
TTipoVencimento TipoVencimento(const String& tipo) {
  if (tipo == u"C") return {u"VCR", u"BVC", u"ADC_Codigo, Numero"};
  if (tipo == u"D") return {u"VDR", u"BVD", u"COB_Codigo, TDC_Codigo"};
  if (tipo == u"H") return {u"VHR", u"BVH", u"BAN_Codigo, Agencia, CC, Numero, Titular"};
  throw Exception(u"Tipo de vencimento inválido: \"" + EscapeControlCharacters(tipo, u"|") +
                  u"\" (esperado C, D ou H).");
}

// Shared body of both public IncluirVDR overloads. The index date lookups also run inside the
// error wrapper, so a failure there is reported as a failed instalment too.
void InsereVDR(const String& Empresa, const String& Receber, const String& AgenteCobrador,
               const String& TipoDocumento, TDateTime Vencimento, TDateTime DataIndexador,
               TDateTime DataIndexadorAjuste, double Valor, double ValorOriginal, int Sequencial,
               const String& Titulo, const String& Indice, double QtdIndice, double Desconto,
               const String& NrBoleto, int IdBloquete, int TipoParcela) {
  ComLinhaDeErro(kErroVencimento, [&] {
    // Index data is written when there is both an index code and a nonzero quantity. With an index
    // code and quantity 0, or a quantity without a code, the shorter statement is used and the
    // index columns are not named at all.
    const bool comIndice = !Indice.empty() && QtdIndice != 0;
    const String colunas =
        u"EMP_Codigo, CRE_CODIGO, SEQUENCIAL, COB_CODIGO, DTVENC, VALOR, VALORORIGINAL, TITULO, TDC_Codigo, "
        u"DESCONTO, NRBOLETO, IDBLOQUETE, ";
    const String valores =
        u":EMP_Codigo, :CRE_CODIGO, :SEQUENCIAL, :COB_CODIGO, :DTVENC, :VALOR, :VALORORIGINAL, :TITULO, "
        u":TDC_Codigo, :DESCONTO, :NRBOLETO, :IDBLOQUETE, ";
    // The two statements differ by the four index parameters, placed before TIPOPARCELA in both
    // the column list and the value list. A column added to one list must be added at the same
    // place in the other.
    TComando comando(comIndice ? u"insert into VDR (" + colunas +
                                     u"IND_Codigo, QTDIndice, DtIndexador, DtIndexadorAjuste, TIPOPARCELA) values (" +
                                     valores + u":IND_Codigo, :QTDIndice, :DtIndexador, :DtIndexadorAjuste, :TIPOPARCELA)"
                               : u"insert into VDR (" + colunas + u"TIPOPARCELA) values (" + valores + u":TIPOPARCELA)");
    comando.Texto(u"EMP_Codigo", Empresa)
        .Texto(u"CRE_CODIGO", Receber)
        .Inteiro(u"SEQUENCIAL", Sequencial)
        .TextoOuNulo(u"COB_CODIGO", AgenteCobrador)
        .Data(u"DTVENC", Vencimento)
        .Arredondado(u"VALOR", Valor)
        .Arredondado(u"VALORORIGINAL", ValorOriginal)
        .Texto(u"TITULO", Titulo)
        .TextoOuNulo(u"TDC_Codigo", TipoDocumento)
        .Arredondado(u"DESCONTO", Desconto)
        .Texto(u"NRBOLETO", NrBoleto)
        .Inteiro(u"IDBLOQUETE", IdBloquete)
        .Inteiro(u"TIPOPARCELA", TipoParcela);
    // Must test the same condition that chose the statement, because these parameters exist in the
    // longer one alone. The quantity goes in unrounded, unlike the amounts above, and both dates
    // are first passed through BuscaDataIndice for this company and index.
    if (comIndice)
      comando.Texto(u"IND_Codigo", Indice)
          .Numero(u"QTDIndice", QtdIndice)
          .Data(u"DtIndexador", BuscaDataIndice(Empresa, Indice, DataIndexador))
          .Data(u"DtIndexadorAjuste", BuscaDataIndice(Empresa, Indice, DataIndexadorAjuste));
    comando.Executa();
  });
}

// A seller's commission on a line of a receivable: table CSR (services) or CIR (items), the
// line's sequence in colunaLinha.
void InsereComissao(const Char* linhaDeErro, const String& tabela, const String& colunaLinha, const String& Empresa,
                    const String& Receber, const String& Vendedor, int SequencialLinha, double Percentual,
                    int Sequencial) {
  // The table and column names are joined into the SQL, so they have to be fixed identifiers from
  // the calling code. colunaLinha serves as column and parameter name alike: with SCR_Sequencial
  // the statement contains :SCR_Sequencial, and the setter below looks up that very name. The
  // percentage keeps four decimals, so 2.34567 is stored as 2.3457.
  ComLinhaDeErro(linhaDeErro, [&] {
    TComando(u"insert into " + tabela + u" (EMP_Codigo, CRE_Codigo, " + colunaLinha +
             u", VRP_Codigo, Sequencial, Percentual) values (:EMP_Codigo, :CRE_Codigo, :" + colunaLinha +
             u", :VRP_Codigo, :Sequencial, :Percentual)")
        .Texto(u"EMP_Codigo", Empresa)
        .Texto(u"CRE_Codigo", Receber)
        .Inteiro(colunaLinha.c_str(), SequencialLinha)
        .TextoOuNulo(u"VRP_Codigo", Vendedor)
        .Inteiro(u"Sequencial", Sequencial)
        .Arredondado(u"Percentual", Percentual, 4)
        .Executa();
  });
}

}  // namespace

// Writes the CRE row, then an audit entry if a remark was given, then the apportionment rows.
// Account and centre may be blank as long as Rateios has rows to supply them. OBS is stored on the
// receivable itself, while Observacao goes to the audit entry and decides whether there is one.
void IncluirCRE(const String& Empresa, const String& Codigo, const String& Estabelecimento, const String& Cliente,
                const String& CentroResultado, const String& Receita, const String& Documento,
                const String& TipoGeracao, const String& OBS, TDateTime DataEmissao, double Valor, double ISS,
                double IRRF, double PISCOFINSCSL, double INSS, double DeducaoBaseINSS, double BaseICMSSubst,
                double ValorICMSSubst, double ValorIPI, int ExportaXW, int Faturamento, double PIS, double COFINS,
                double CSL, int Importacao, int Renegociado, TNqDataSet* Rateios, const String& MesAnoComp,
                const String& Historico, double DescontoIncondicional, int RoyaltyOrigem,
                const String& Observacao, double DeducaoBaseISS) {
  ComLinhaDeErro(kErroCRE, [&] {
    // Read before the first write, so the apportionment is complete in memory and the checks below
    // can rely on it.
    const std::vector<TRateio> rateios = LeRateios(Rateios);
    // Trimmed, to agree with TextoOuNulo below: a code made of blanks counts as missing here and
    // is stored as NULL there.
    const bool semReceita = Trim(Receita).empty();
    const bool semCentro = Trim(CentroResultado).empty();
    // Checked before anything is written: the caller's transaction need not undo a half receivable.
    if ((semReceita || semCentro) && rateios.empty()) throw EContasAReceberInconsistente(kRateioIncompleto);

    // ValorBruto is the sum of the two amounts as stored, each rounded first, so that the columns
    // add up exactly. With 10.004 and a discount of 0.004 it is 10.00 + 0.00 = 10.00, whereas
    // rounding the sum 10.008 would give 10.01. The optional references (FAT, IAD, ROY) turn 0
    // into NULL.
    TComando(
        u"insert into CRE (EMP_Codigo, Codigo, EST_Codigo, CLI_Codigo, CRD_Codigo, DtEmissao, TipoGeracao, Valor, "
        u"ISS, IRRF, PIS, COFINS, CSL, PISCOFINSCSL, INSS, ValorIPI, BaseICMSSubst, ValorICMSSubst, "
        u"DeducaoBaseINSS, DescontoIncondicional, DeducaoBaseISS, ExportaXW, Renegociado, Documento, MesAnoComp, "
        u"CRS_Codigo, OBS, FAT_Codigo, IAD_Codigo, ROY_CODIGO_ORIGEM, HIS_Codigo, ValorBruto) values (:EMP_Codigo, "
        u":Codigo, :EST_Codigo, :CLI_Codigo, :CRD_Codigo, :DtEmissao, :TipoGeracao, :Valor, :ISS, :IRRF, :PIS, "
        u":COFINS, :CSL, :PISCOFINSCSL, :INSS, :ValorIPI, :BaseICMSSubst, :ValorICMSSubst, :DeducaoBaseINSS, "
        u":DescontoIncondicional, :DeducaoBaseISS, :ExportaXW, :Renegociado, :Documento, :MesAnoComp, "
        u":CRS_Codigo, :OBS, :FAT_Codigo, :IAD_Codigo, :ROY_CODIGO_ORIGEM, :HIS_Codigo, :ValorBruto)")
        .Texto(u"EMP_Codigo", Empresa)
        .Texto(u"Codigo", Codigo)
        .Texto(u"EST_Codigo", Estabelecimento)
        .Texto(u"CLI_Codigo", Cliente)
        .TextoOuNulo(u"CRD_Codigo", Receita)
        .Data(u"DtEmissao", DataEmissao)
        .Texto(u"TipoGeracao", TipoGeracao)
        .Arredondado(u"Valor", Valor)
        .Arredondado(u"ISS", ISS)
        .Arredondado(u"IRRF", IRRF)
        .Arredondado(u"PIS", PIS)
        .Arredondado(u"COFINS", COFINS)
        .Arredondado(u"CSL", CSL)
        .Arredondado(u"PISCOFINSCSL", PISCOFINSCSL)
        .Arredondado(u"INSS", INSS)
        .Arredondado(u"ValorIPI", ValorIPI)
        .Arredondado(u"BaseICMSSubst", BaseICMSSubst)
        .Arredondado(u"ValorICMSSubst", ValorICMSSubst)
        .Arredondado(u"DeducaoBaseINSS", DeducaoBaseINSS)
        .Arredondado(u"DescontoIncondicional", DescontoIncondicional)
        .Arredondado(u"DeducaoBaseISS", DeducaoBaseISS)
        .Inteiro(u"ExportaXW", ExportaXW)
        .Inteiro(u"Renegociado", Renegociado)
        .Texto(u"Documento", Documento)
        .Texto(u"MesAnoComp", MesAnoComp)
        .TextoOuNulo(u"CRS_Codigo", CentroResultado)
        .Memo(u"OBS", OBS)
        .InteiroOuNulo(u"FAT_Codigo", Faturamento)
        .InteiroOuNulo(u"IAD_Codigo", Importacao)
        .InteiroOuNulo(u"ROY_CODIGO_ORIGEM", RoyaltyOrigem)
        .TextoOuNulo(u"HIS_Codigo", Historico)
        .Numero(u"ValorBruto", RoundFloat(2, Valor) + RoundFloat(2, DescontoIncondicional))
        .Executa();

    // The audit entry is made for a remark with visible text; blanks alone do not count. The two
    // lists are matched by position, so a field added to the names needs its value at the same
    // place in the values.
    if (!Trim(Observacao).empty())
      TAuditoriaLight::GeraAuditoria(
          u"CRE", u"I", Codigo, Observacao,
          {u"EST_CODIGO", u"CLI_CODIGO", u"CRD_CODIGO", u"CRS_CODIGO", u"VALOR", u"DTEMISSAO", u"TIPOGERACAO"},
          {Estabelecimento, Cliente, Receita, CentroResultado, FormatFloat(u"#,##0.00", Valor), DateToStr(DataEmissao),
           TipoGeracao});

    // A single row that only repeats the receivable's own account and centre needs no
    // apportionment.
    const bool soPropria = rateios.size() == 1 && !semReceita && !semCentro &&
                           rateios[0].estabelecimento == Estabelecimento && rateios[0].receita == Receita &&
                           rateios[0].centro == CentroResultado;
    // Runs after the CRE insert because IncluirRRR also updates that row. Example: a title with
    // account 10 and centre 5 and one row for the same establishment, 10 and 5 writes no RRR and
    // keeps its codes. The same row with centre 6, or a second row, sends every row to RRR and
    // leaves both codes on the title NULL.
    if (!soPropria)
      for (const TRateio& rateio : rateios)
        IncluirRRR(Empresa, Codigo, rateio.estabelecimento, rateio.centro, rateio.receita, rateio.valor,
                   rateio.observacao);
  });
}

// For callers whose original amount differs from the present one; the two are stored separately in
// VALORORIGINAL and VALOR.
void IncluirVDR(const String& Empresa, const String& Receber, const String& AgenteCobrador,
                const String& TipoDocumento, TDateTime Vencimento, TDateTime DataIndexador,
                TDateTime DataIndexadorAjuste, double Valor, double ValorOriginal, int Sequencial,
                const String& Titulo, const String& Indice, double QtdIndice, double Desconto, const String& NrBoleto,
                int IdBloquete, int TipoParcela) {
  InsereVDR(Empresa, Receber, AgenteCobrador, TipoDocumento, Vencimento, DataIndexador, DataIndexadorAjuste, Valor,
            ValorOriginal, Sequencial, Titulo, Indice, QtdIndice, Desconto, NrBoleto, IdBloquete, TipoParcela);
}

// For a new instalment with no earlier amount: Valor is passed twice, so VALOR and VALORORIGINAL
// start out equal. The overloads differ by that one double, so dropping or adding an argument can
// silently select the other one.
void IncluirVDR(const String& Empresa, const String& Receber, const String& AgenteCobrador,
                const String& TipoDocumento, TDateTime Vencimento, TDateTime DataIndexador,
                TDateTime DataIndexadorAjuste, double Valor, int Sequencial, const String& Titulo,
                const String& Indice, double QtdIndice, double Desconto, const String& NrBoleto, int IdBloquete,
                int TipoParcela) {
  InsereVDR(Empresa, Receber, AgenteCobrador, TipoDocumento, Vencimento, DataIndexador, DataIndexadorAjuste, Valor,
            Valor, Sequencial, Titulo, Indice, QtdIndice, Desconto, NrBoleto, IdBloquete, TipoParcela);
}

// The bank code is optional and blank becomes NULL, but agency, account, number and holder are
// stored as given, even when empty. The bank's parameter is called :BAN, not BAN_Codigo like its
// column.
void IncluirVHR(const String& Empresa, const String& Receber, const String& Banco, const String& Agencia,
                const String& Conta, const String& Cheque, const String& Titular, TDateTime Vencimento, double Valor,
                int Sequencial) {
  ComLinhaDeErro(kErroVencimento, [&] {
    TComando(
        u"insert into VHR (EMP_Codigo, CRE_CODIGO, SEQUENCIAL, DTVENC, VALOR, BAN_Codigo, AGENCIA, CC, NUMERO, "
        u"TITULAR) values (:EMP_Codigo, :CRE_CODIGO, :SEQUENCIAL, :DTVENC, :VALOR, :BAN, :AGENCIA, :CC, :NUMERO, "
        u":TITULAR)")
        .Texto(u"EMP_Codigo", Empresa)
        .Texto(u"CRE_CODIGO", Receber)
        .Inteiro(u"SEQUENCIAL", Sequencial)
        .Data(u"DTVENC", Vencimento)
        .Arredondado(u"VALOR", Valor)
        .TextoOuNulo(u"BAN", Banco)
        .Texto(u"AGENCIA", Agencia)
        .Texto(u"CC", Conta)
        .Texto(u"NUMERO", Cheque)
        .Texto(u"TITULAR", Titular)
        .Executa();
  });
}

// Administradora may be blank and is then stored as NULL; the amount is rounded to two decimals
// like those of the other instalment kinds.
void IncluirVCR(const String& Empresa, const String& Receber, const String& Administradora, const String& Numero,
                TDateTime Vencimento, double Valor, int Sequencial) {
  ComLinhaDeErro(kErroVencimento, [&] {
    TComando(
        u"insert into VCR (EMP_Codigo, CRE_CODIGO, ADC_CODIGO, SEQUENCIAL, Numero, DTVENC, VALOR) values "
        u"(:EMP_Codigo, :CRE_CODIGO, :ADC_CODIGO, :SEQUENCIAL, :Numero, :DTVENC, :VALOR)")
        .Texto(u"EMP_Codigo", Empresa)
        .Texto(u"CRE_CODIGO", Receber)
        .TextoOuNulo(u"ADC_CODIGO", Administradora)
        .Inteiro(u"SEQUENCIAL", Sequencial)
        .Texto(u"Numero", Numero)
        .Data(u"DTVENC", Vencimento)
        .Arredondado(u"VALOR", Valor)
        .Executa();
  });
}

// Writes one service line of a receivable. Three value parameters have names unlike their columns:
// STP_AcessoSimultaneo fills QtdeUSULogado, STP_TamanhoEmpresa fills QtdeUSUFinal and
// STP_MODULOSHABILITADOS fills QtdeModulos.
void IncluirSCR(const String& Empresa, const String& Receber, const String& Servico, const String& Modalidade,
                double Valor, int Sequencial, const String& Observacao, double Quantidade,
                double DescontoIncondicional, bool CalculaISS, double AliquotaISS, const String& TabelaPreco,
                double ValorTabelaPreco, int AcessoSimultaneo, int TamanhoEmpresa, int ModulosHabilitados,
                double AliquotaINSS) {
  // AliquotaISS becomes NULL both when CalculaISS is off, whatever rate was passed, and when it is
  // on with a rate of zero; a reader of the table cannot tell the two apart. ValorBruto adds the
  // rounded amount and the rounded discount, so it agrees with the two stored columns.
  ComLinhaDeErro(kErroSCR, [&] {
    TComando(
        u"insert into SCR (EMP_Codigo, CRE_Codigo, Sequencial, SER_Codigo, MDS_Codigo, Valor, Observacao, "
        u"QtdServicos, ValorBruto, DescontoIncondicional, AliquotaISS, AliquotaINSS, TPS_Codigo, STP_Valor, "
        u"QtdeUSULogado, QtdeUSUFinal, QtdeModulos) values (:EMP_Codigo, :CRE_Codigo, :Sequencial, :SER_Codigo, "
        u":MDS_Codigo, :Valor, :Observacao, :QtdServicos, :ValorBruto, :DescontoIncondicional, :AliquotaISS, "
        u":AliquotaINSS, :TPS_Codigo, :STP_Valor, :STP_AcessoSimultaneo, :STP_TamanhoEmpresa, "
        u":STP_MODULOSHABILITADOS)")
        .Texto(u"EMP_Codigo", Empresa)
        .Texto(u"CRE_Codigo", Receber)
        .Inteiro(u"Sequencial", Sequencial)
        .Texto(u"SER_Codigo", Servico)
        .Texto(u"MDS_Codigo", Modalidade)
        .Arredondado(u"Valor", Valor)
        .Memo(u"Observacao", Observacao)
        .Arredondado(u"QtdServicos", Quantidade)
        .Numero(u"ValorBruto", RoundFloat(2, Valor) + RoundFloat(2, DescontoIncondicional))
        .Arredondado(u"DescontoIncondicional", DescontoIncondicional)
        .NumeroOuNulo(u"AliquotaISS", CalculaISS ? AliquotaISS : 0)
        .NumeroOuNulo(u"AliquotaINSS", AliquotaINSS)
        .TextoOuNulo(u"TPS_Codigo", TabelaPreco)
        .NumeroOuNulo(u"STP_Valor", ValorTabelaPreco)
        .InteiroOuNulo(u"STP_AcessoSimultaneo", AcessoSimultaneo)
        .InteiroOuNulo(u"STP_TamanhoEmpresa", TamanhoEmpresa)
        .InteiroOuNulo(u"STP_MODULOSHABILITADOS", ModulosHabilitados)
        .Executa();
  });
}

// Here the percentage comes before the line's sequence, while IncluirCIR takes them the other way
// round. int and double convert into each other implicitly, so a mixed-up call still compiles.
void IncluirCSR(const String& Empresa, const String& Receber, const String& Vendedor, double Percentual,
                int SequencialServico, int Sequencial) {
  InsereComissao(kErroCSR, u"CSR", u"SCR_Sequencial", Empresa, Receber, Vendedor, SequencialServico, Percentual,
                 Sequencial);
}

// SequencialItem must be the Sequencial given to IncluirICR for the same receivable, as it is
// stored in ICR_Sequencial to name the item line.
void IncluirCIR(const String& Empresa, const String& Receber, const String& Vendedor, int SequencialItem,
                double Percentual, int Sequencial) {
  InsereComissao(kErroCIR, u"CIR", u"ICR_Sequencial", Empresa, Receber, Vendedor, SequencialItem, Percentual,
                 Sequencial);
}

// Writes one item line. Quantity, price, rates, freight and discount are stored with the precision
// they arrive in; BaseICMSSubst and ValorICMSSubst alone are rounded to two decimals. The
// classification codes may be blank and then become NULL, but the product code and unit are passed
// as they are.
void IncluirICR(const String& Empresa, const String& Receber, int Sequencial, const String& Produto,
                const String& CFOP, const String& STA, const String& STB, const String& STBSN, const String& Unidade,
                const String& ComplementoDescricao, const String& STI, const String& STF, const String& STS,
                const String& TVI, double Quantidade, double Valor, double AliquotaICMS, double AliquotaIPI,
                double AliquotaICMSSubst, double BaseICMSSubst, double ValorICMSSubst, double ReducaoICMS,
                double Frete, double Desconto) {
  ComLinhaDeErro(kErroICR, [&] {
    TComando(
        u"insert into ICR (EMP_Codigo, CRE_Codigo, Sequencial, PRO_Codigo, Quantidade, Valor, AliquotaICMS, "
        u"AliquotaIPI, AliqICMSSubst, ReducaoICMS, Frete, Desconto, BaseICMSSubst, ValorICMSSubst, CFOP_Codigo, "
        u"STA_Codigo, STB_Codigo, STBSN_Codigo, STI_CODIGO, STF_CODIGO, STS_CODIGO, TVI_Codigo, Unidade, "
        u"CompDescricao) values (:EMP_Codigo, :CRE_Codigo, :Sequencial, :PRO_Codigo, :Quantidade, :Valor, "
        u":AliquotaICMS, :AliquotaIPI, :AliqICMSSubst, :ReducaoICMS, :Frete, :Desconto, :BaseICMSSubst, "
        u":ValorICMSSubst, :CFOP_Codigo, :STA_Codigo, :STB_Codigo, :STBSN_Codigo, :STI_CODIGO, :STF_CODIGO, "
        u":STS_CODIGO, :TVI_Codigo, :Unidade, :CompDescricao)")
        .Texto(u"EMP_Codigo", Empresa)
        .Texto(u"CRE_Codigo", Receber)
        .Inteiro(u"Sequencial", Sequencial)
        .Texto(u"PRO_Codigo", Produto)
        .Numero(u"Quantidade", Quantidade)
        .Numero(u"Valor", Valor)
        .Numero(u"AliquotaICMS", AliquotaICMS)
        .Numero(u"AliquotaIPI", AliquotaIPI)
        .Numero(u"AliqICMSSubst", AliquotaICMSSubst)
        .Numero(u"ReducaoICMS", ReducaoICMS)
        .Numero(u"Frete", Frete)
        .Numero(u"Desconto", Desconto)
        .Arredondado(u"BaseICMSSubst", BaseICMSSubst)
        .Arredondado(u"ValorICMSSubst", ValorICMSSubst)
        .TextoOuNulo(u"CFOP_Codigo", CFOP)
        .TextoOuNulo(u"STA_Codigo", STA)
        .TextoOuNulo(u"STB_Codigo", STB)
        .TextoOuNulo(u"STBSN_Codigo", STBSN)
        .TextoOuNulo(u"STI_CODIGO", STI)
        .TextoOuNulo(u"STF_CODIGO", STF)
        .TextoOuNulo(u"STS_CODIGO", STS)
        .TextoOuNulo(u"TVI_Codigo", TVI)
        .Texto(u"Unidade", Unidade)
        .Memo(u"CompDescricao", ComplementoDescricao)
        .Executa();
  });
}

// Adds one apportionment row and takes the account and centre off the receivable in the same call,
// so a title never carries its own codes next to a split. Called once per row by IncluirCRE;
// repeating the update for later rows changes nothing further.
void IncluirRRR(const String& Empresa, const String& Receber, const String& Estabelecimento,
                const String& CentroResultado, const String& Receita, double Valor, const String& Observacao) {
  ComLinhaDeErro(kErroRRR, [&] {
    // Held in a variable because the same query object runs two statements, one after the other.
    TComando comando(
        u"insert into RRR (EMP_Codigo, CRE_Codigo, EST_Codigo, CRS_Codigo, CRD_Codigo, Valor, OBS) values "
        u"(:EMP_Codigo, :CRE_Codigo, :EST_Codigo, :CRS_Codigo, :CRD_Codigo, :Valor, :OBS)");
    comando.Texto(u"EMP_Codigo", Empresa)
        .Texto(u"CRE_Codigo", Receber)
        .Texto(u"EST_Codigo", Estabelecimento)
        .Texto(u"CRS_Codigo", CentroResultado)
        .Texto(u"CRD_Codigo", Receita)
        .Arredondado(u"Valor", Valor)
        .Memo(u"OBS", Observacao)
        .Executa();
    // Apportioned: the receivable itself names no account or centre any more.
    comando.Query()->SQL()->SetText(
        u"update CRE set CRD_Codigo = null, CRS_Codigo = null  where EMP_Codigo = :EMP_Codigo and Codigo = :Codigo");
    // The second statement calls the receivable :Codigo where the first had :CRE_Codigo, so its
    // parameters are set again by name before it runs.
    comando.Texto(u"EMP_Codigo", Empresa).Texto(u"Codigo", Receber).Executa();
  });
}

// Same link for the company of the current session.
void IncluirCRR(const String& ReceberDestino, const String& ReceberOrigem, int Sequencial, int VencimentoDestino,
                int VencimentoOrigem, const String& TipoDestino, const String& TipoOrigem, double Juros,
                double Desconto, double Multa) {
  IncluirCRR(EmpresaSessao(), ReceberDestino, ReceberOrigem, Sequencial, VencimentoDestino, VencimentoOrigem,
             TipoDestino, TipoOrigem, Juros, Desconto, Multa);
}

// Links an instalment of one receivable to an instalment of another. The kind letters choose the
// columns that hold the two sequences, and an unknown letter throws before anything is inserted.
// No error line is added to failures here.
void IncluirCRR(const String& Empresa, const String& ReceberDestino, const String& ReceberOrigem, int Sequencial,
                int VencimentoDestino, int VencimentoOrigem, const String& TipoDestino, const String& TipoOrigem,
                double Juros, double Desconto, double Multa) {
  // The kind's table name forms the column name, which doubles as parameter name. With TipoDestino
  // D and TipoOrigem C the row fills VDR_Destino and VCR_Origem, and the columns of the other
  // kinds are left out of the insert.
  const String destino = String(TipoVencimento(TipoDestino).tabela) + u"_Destino";
  const String origem = String(TipoVencimento(TipoOrigem).tabela) + u"_Origem";
  TComando comando(u"insert into CRR(EMP_Codigo, CRE_Destino, CRE_Origem, Sequencial, " + destino + u"," + origem +
                   u",  Juros, Desconto, Multa) values (:EMP_Codigo, :CRE_Destino, :CRE_Origem, :Sequencial, :" +
                   destino + u", :" + origem + u", :Juros, :Desconto, :Multa)");
  comando.Texto(u"EMP_Codigo", Empresa)
      .Texto(u"CRE_Destino", ReceberDestino)
      .Texto(u"CRE_Origem", ReceberOrigem)
      .Inteiro(u"Sequencial", Sequencial)
      .Inteiro(destino.c_str(), VencimentoDestino)
      .Inteiro(origem.c_str(), VencimentoOrigem)
      .Numero(u"Juros", Juros)
      .Numero(u"Desconto", Desconto)
      .Numero(u"Multa", Multa)
      .Executa();
}

// The amount is stored unrounded and a failure reaches the caller with its message unchanged,
// unlike the receivable instalments above.
void IncluirVCP(const String& Empresa, const String& Pagar, const String& NumeroTitulo, TDateTime Data,
                int Sequencial, double Valor) {
  TComando(
      u"insert into VCP (EMP_Codigo, CPG_Codigo, Data, Sequencial, NumTit, Valor) values (:EMP_Codigo, :CPG_Codigo, "
      u":Data, :Sequencial, :NumTit, :Valor)")
      .Texto(u"EMP_Codigo", Empresa)
      .Texto(u"CPG_Codigo", Pagar)
      .Data(u"Data", Data)
      .Inteiro(u"Sequencial", Sequencial)
      .Texto(u"NumTit", NumeroTitulo)
      .Numero(u"Valor", Valor)
      .Executa();
}

// Writes one apportionment row of a payable. Unlike IncluirRRR it leaves the parent title alone,
// and the codes are passed as plain text with no conversion of blanks to NULL.
void IncluirDCP(const String& Empresa, const String& Pagar, const String& Estabelecimento,
                const String& CentroResultado, const String& Receita, const String& ContaContabil,
                const String& Observacao, double Valor) {
  TComando(
      u"insert into DCP (EMP_Codigo, CPG_Codigo, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, OBS, Valor, ContaContabil) "
      u"values (:EMP_Codigo, :CPG_Codigo, :EST_CODIGO, :CRS_CODIGO, :CRD_CODIGO, :OBS, :Valor, :ContaContabil)")
      .Texto(u"EMP_Codigo", Empresa)
      .Texto(u"CPG_Codigo", Pagar)
      .Texto(u"EST_CODIGO", Estabelecimento)
      .Texto(u"CRS_CODIGO", CentroResultado)
      .Texto(u"CRD_CODIGO", Receita)
      .Memo(u"OBS", Observacao)
      .Numero(u"Valor", Valor)
      .Texto(u"ContaContabil", ContaContabil)
      .Executa();
}

// Convenience for a single row: each call builds the statement and reads the company setting
// again. A caller with many rows does better to keep one TInclusaoVIC and call Inclui repeatedly.
void IncluirVIC(const String& Empresa, const String& PagarImposto, const String& PagarOrigem, TDateTime Data,
                const String& Origem, double Valor, TDateTime DataVencimento, int SequencialVencimento) {
  TInclusaoVIC().Inclui(Empresa, PagarImposto, PagarOrigem, Data, Origem, Valor, DataVencimento,
                        SequencialVencimento);
}

// Prepares what repeated inserts share: the statement, its parameters looked up once by name, and
// the IRRFBASEDTEMISSAO setting, read once per object, so a later change of the setting is not
// seen by it. Initialisation follows the declaration order in the class, so holder_ and query_
// must be declared before the parameter pointers.
TInclusaoVIC::TInclusaoVIC()
    : holder_(NewAutoQuery()),
      query_(holder_->NewQuery(
          u"insert into VIC (EMP_Codigo, CPG_Origem, CPG_Imposto, Data, Valor, OrigemCPG, VCP_Data, VCP_Sequencial) "
          u"values (:EMP_Codigo, :CPG_Origem, :CPG_Imposto, :Data, :Valor, :OrigemCPG, :VCP_Data, :VCP_Sequencial)")),
      irrfPorEmissao_(ConfiguracaoEmpresaLigada(u"IRRFBASEDTEMISSAO")),
      empresa_(query_->ParamByName(u"EMP_Codigo")),
      origem_(query_->ParamByName(u"CPG_Origem")),
      imposto_(query_->ParamByName(u"CPG_Imposto")),
      data_(query_->ParamByName(u"Data")),
      valor_(query_->ParamByName(u"Valor")),
      origemCPG_(query_->ParamByName(u"OrigemCPG")),
      dataVencimento_(query_->ParamByName(u"VCP_Data")),
      sequencialVencimento_(query_->ParamByName(u"VCP_Sequencial")) {}

TInclusaoVIC::~TInclusaoVIC() = default;

// Every parameter is assigned on each call, so nothing is carried over from the row before,
// including the nulls set further down.
void TInclusaoVIC::Inclui(const String& Empresa, const String& PagarImposto, const String& PagarOrigem,
                          TDateTime Data, const String& Origem, double Valor, TDateTime DataVencimento,
                          int SequencialVencimento) {
  empresa_->SetAsString(Empresa);
  origem_->SetAsString(PagarOrigem);
  imposto_->SetAsString(PagarImposto);
  data_->SetAsDateTime(Data);
  valor_->SetAsFloat(Valor);
  origemCPG_->SetAsString(Origem);
  dataVencimento_->SetAsDateTime(DataVencimento);
  sequencialVencimento_->SetAsInteger(SequencialVencimento);
  // The link to a due date is kept for origin P, and for R while the IRRFBASEDTEMISSAO setting is
  // off. R with the setting on, or any other origin, stores NULL in both VCP columns. The clearing
  // comes after the assignments above because it has to override them.
  const bool comVencimento = Origem == u"P" || (Origem == u"R" && !irrfPorEmissao_);
  if (!comVencimento) {
    dataVencimento_->Clear();
    sequencialVencimento_->Clear();
  }
  query_->ExecSQL();
}

// Same operation for the company of the current session.
void CancelaVencimentoCRE(const String& Receber, int Sequencial, const String& Tipo, TDateTime DataCancelamento,
                          const String& Motivo, int& Cancelado) {
  CancelaVencimentoCRE(EmpresaSessao(), Receber, Sequencial, Tipo, DataCancelamento, Motivo, Cancelado);
}

// Cancels an instalment, or takes a cancellation back when DataCancelamento is 0. Cancelado
// returns the sequence actually marked, which differs from Sequencial after a split, so callers
// must go on with that number. It is assigned last and stays untouched if anything throws.
void CancelaVencimentoCRE(const String& Empresa, const String& Receber, int Sequencial, const String& Tipo,
                          TDateTime DataCancelamento, const String& Motivo, int& Cancelado) {
  // Looked up first, so an invalid kind letter throws before any query runs, also when a
  // cancellation is being taken back.
  const TTipoVencimento tipo = TipoVencimento(Tipo);
  const String tabela = tipo.tabela;
  const String& empresa = Empresa;
  int aCancelar = Sequencial;

  // The settled check and the split apply to a new cancellation; taking one back goes straight to
  // the final update and does not rejoin an instalment split earlier.
  if (DataCancelamento != 0) {
    const IPtr<IAutoQuery> holder = NewAutoQuery();
    // Fetches the instalment together with the sum of its settlements that are still in force and
    // the highest sequence of the receivable within this kind's table. Cancelled settlements are
    // left out, and for kind H those with a return date as well, so such an instalment can be
    // cancelled whole.
    TNqQuery* vencimento = holder->NewQuery(
        u"select T.Quitado, T.Valor, T.DtVenc, " + String(tipo.colunas) +
        u", (select sum(B.Valor) from " + tipo.baixas + u" B where B.EMP_Codigo = T.EMP_Codigo and B." + tabela +
        u"_CRE_Codigo = T.CRE_Codigo and B." + tabela + u"_Sequencial = T.Sequencial and B.DtCancel is null" +
        (Tipo == u"H" ? u" and B.DtDevolucao is null" : u"") +
        u") as SomaBaixas, (select max(T2.Sequencial) from " + tabela +
        u" T2 where T2.EMP_Codigo = T.EMP_Codigo and T2.CRE_Codigo = T.CRE_Codigo) as maxSequencial from " + tabela +
        u" T where T.EMP_Codigo = :EMP_Codigo and T.CRE_Codigo = :CRE_Codigo and T.Sequencial = :Sequencial");
    vencimento->ParamByName(u"EMP_Codigo")->SetAsString(empresa);
    vencimento->ParamByName(u"CRE_Codigo")->SetAsString(Receber);
    vencimento->ParamByName(u"Sequencial")->SetAsInteger(Sequencial);
    vencimento->Open();
    // If no row matches, nothing is thrown: the update at the end finds no row either, and
    // Cancelado still returns Sequencial.
    if (!vencimento->Eof()) {
      if (vencimento->FieldByName(u"Quitado")->AsInteger() != 0)
        throw EExpected(u"Vencimento quitado não pode ser cancelado. CRE: " + EscapeControlCharacters(Receber, u"|") +
                        u" Seq: " + IntToStr(Sequencial));
      const double somaBaixas = vencimento->FieldByName(u"SomaBaixas")->AsFloat();
      // Example: instalment 2 of 100.00 has 30.00 settled and the highest sequence is 3.
      // Instalment 4 is inserted with 70.00, instalment 2 becomes settled with 30.00, and the
      // cancellation goes to 4. The total of the two rows is still 100.00.
      if (somaBaixas != 0) {
        // Partly settled: the open remainder becomes a new instalment, which is the one cancelled.
        const int novo = vencimento->FieldByName(u"maxSequencial")->AsInteger() + 1;
        const double resto = vencimento->FieldByName(u"Valor")->AsFloat() - somaBaixas;
        const TDateTime dataVencimento = vencimento->FieldByName(u"DtVenc")->AsDateTime();
        // Reads from the open query, so it can be used while holder lives and the cursor stays on
        // the fetched row. The column names must be among those TipoVencimento lists for the kind.
        const auto campo = [vencimento](const Char* nome) { return vencimento->FieldByName(nome)->AsString(); };
        // The copy keeps the due date and the kind's own columns. For D the call resolves to the
        // overload without an original amount, so the remainder is also the new row's
        // VALORORIGINAL; with an empty index and quantity 0 the index columns are not written.
        if (Tipo == u"C")
          IncluirVCR(empresa, Receber, campo(u"ADC_Codigo"), campo(u"Numero"), dataVencimento, resto, novo);
        else if (Tipo == u"D")
          IncluirVDR(empresa, Receber, campo(u"COB_Codigo"), campo(u"TDC_Codigo"), dataVencimento, 0, 0, resto, novo,
                     String(), String(), 0, 0, String(), 0, 0);
        else
          IncluirVHR(empresa, Receber, campo(u"BAN_Codigo"), campo(u"Agencia"), campo(u"CC"), campo(u"Numero"),
                     campo(u"Titular"), dataVencimento, resto, novo);
        // Reduces the old instalment to what was really paid and marks it settled, so the
        // settlements pointing at its sequence stay valid. It runs after the insert, and both must
        // succeed together or the receivable's total changes.
        TComando(u"update " + tabela +
                 u" set Quitado = 1 , Valor = :Valor  where EMP_Codigo = :EMP_Codigo and CRE_Codigo = :CRE_Codigo "
                 u"and Sequencial = :Sequencial")
            .Numero(u"Valor", somaBaixas)
            .Texto(u"EMP_Codigo", empresa)
            .Texto(u"CRE_Codigo", Receber)
            .Inteiro(u"Sequencial", Sequencial)
            .Executa();
        // From here on the new remainder is the target; the original row receives no cancellation
        // date.
        aCancelar = novo;
      }
    }
  }

  // One statement serves both directions: it writes date and reason, or with date 0 removes the
  // date. The reason is stored as one line, its line breaks taken out.
  TComando comando(u"update " + tabela +
                   u" set DtCancel = :DtCancel, MotCancel =:MotCancel where EMP_Codigo = :EMP_Codigo and "
                   u"CRE_Codigo = :CRE_Codigo and Sequencial = :Sequencial");
  comando.Data(u"DtCancel", DataCancelamento)
      .Memo(u"MotCancel", RemoveLineBreaks(Motivo))
      .Texto(u"EMP_Codigo", empresa)
      .Texto(u"CRE_Codigo", Receber)
      .Inteiro(u"Sequencial", aCancelar);
  // Date 0 means "not cancelled" and must reach the table as NULL, since the other queries
  // recognise live rows by a null DtCancel. The clear follows the assignment above, which would
  // otherwise win.
  if (DataCancelamento == 0) comando.Query()->ParamByName(u"DtCancel")->Clear();
  // An empty reason is stored as NULL, so taking a cancellation back without a reason also wipes
  // the old one. A reason given in that case is kept.
  if (Motivo.empty()) comando.Query()->ParamByName(u"MotCancel")->Clear();
  comando.Executa();
  Cancelado = aCancelar;
}
