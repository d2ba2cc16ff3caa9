/*
 * Loads CLT records of a company as a tree: each record receives its ICL items, and each item its
 * FIC supplier rows. CarregaColetas runs the filtered query and, for every row, calls
 * BuscaRequisicoesColeta and CarregaItensColeta, which in turn calls SaldoEstoqueItemColeta and
 * CarregaFornecedoresColeta for every item. The loaders take their keys from the object they fill,
 * so its codes must be set before the call. Each level opens its own query, so the number of
 * statements grows with the records and items found.
 */
#include "facade/VtColetas.h"

#include "facade/VtDadosColeta.h"
#include "facade/VtFactories.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"

namespace {

// These readers find a column of the current row by its name in the SELECT, so an alias changed in
// the SQL must change in the calls too.
String Texto(const TNqQuery& q, const Char* campo) { return q.FieldByName(campo)->AsString(); }
double Numero(const TNqQuery& q, const Char* campo) { return q.FieldByName(campo)->AsFloat(); }
std::int32_t Inteiro(const TNqQuery& q, const Char* campo) { return q.FieldByName(campo)->AsInteger(); }
TDateTime Data(const TNqQuery& q, const Char* campo) { return q.FieldByName(campo)->AsDateTime(); }

}  // namespace

// Binds the value only if the statement has a parameter of that name, which lets a caller offer
// every value and leave the choice to the SQL text. The Variant's kind picks the setter; kinds
// without a case of their own, text among them, are bound as text.
void DefineParametro(TNqQuery& Query, const String& Nome, const Variant& Valor) {
  TNqParam* parametro = Query.Params()->FindParam(Nome);
  if (parametro == nullptr) return;
  switch (Valor.Kind()) {
    case VarKind::Int32:
    case VarKind::Int64:
      parametro->SetAsInteger(Valor.ToInt32());
      break;
    case VarKind::Double:
    case VarKind::Currency:
      parametro->SetAsFloat(Valor.ToDouble());
      break;
    case VarKind::Date:
      parametro->SetAsDateTime(Valor.ToDate());
      break;
    default:
      parametro->SetAsString(VarToStr(Valor));
      break;
  }
}

// Each filter argument adds its condition only when it is given, and the conditions are joined by
// AND. With no filter, all the company's records are loaded; with no match, the result is empty.
TArrayDadosColeta CarregaColetas(const String& Emp_Codigo, const String& Est_Codigo, TDateTime DataInicial,
                                 TDateTime DataFinal, const String& Ces_Codigo, const String& Rit_Codigo,
                                 const String& Pro_Codigo, const String& Frn_Codigo) {
  TArrayDadosColeta coletas;
  String filtro;
  // The period counts only when both dates are above 0; with just one given, no date condition is
  // added. BETWEEN includes both ends.
  if (DataInicial > 0 && DataFinal > 0) filtro += u" AND (CLT.DATA BETWEEN :DATAINICIAL AND :DATAFINAL) ";
  if (!Est_Codigo.empty()) filtro += u" AND (CLT.EST_CODIGO=:EST_CODIGO) ";
  if (!Ces_Codigo.empty()) filtro += u" AND (CLT.CES_CODIGO=:CES_CODIGO) ";
  // This chooses records, not items: a record with at least one ICL row of the product passes, and
  // CarregaItensColeta still loads all its items.
  if (!Pro_Codigo.empty())
    filtro +=
        u" AND (CLT.CODIGO IN (SELECT DISTINCT CLT_CODIGO FROM ICL WHERE ICL.EMP_CODIGO=:EMP_CODIGO AND  "
        u"ICL.PRO_CODIGO = :PRO_CODIGO)) ";
  if (!Rit_Codigo.empty())
    filtro +=
        u" AND (CLT.CODIGO IN (SELECT DISTINCT IRE.CLT_CODIGO FROM IRE WHERE IRE.EMP_CODIGO=:EMP_CODIGO AND "
        u"IRE.RIT_CODIGO = :RIT_CODIGO)) ";
  // Independent of the product filter: a record passes both when one item has the product and a
  // supplier row of another item has the supplier.
  if (!Frn_Codigo.empty())
    filtro +=
        u" AND CLT.CODIGO IN (SELECT DISTINCT FIC.CLT_CODIGO FROM FIC WHERE FIC.EMP_CODIGO=:EMP_CODIGO AND "
        u"FIC.FRN_CODIGO = :FRN_CODIGO) ";

  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // The left joins keep a record whose EST or CES row is missing; its name columns are then null.
  TNqQuery& q = *holder->NewQuery(
      u" SELECT  CLT.EMP_CODIGO,CLT.CODIGO,CLT.EST_CODIGO,CLT.DATA,CLT.USU_CODIGO,  CLT.CRITERIO,CLT.OBS,"
      u"CLT.CES_CODIGO,EST.NOME AS EST_NOME,CES.NOME AS CES_NOME  FROM CLT  LEFT JOIN EST ON EST.EMP_CODIGO = "
      u"CLT.EMP_CODIGO AND EST.CODIGO = CLT.EST_CODIGO  LEFT JOIN CES ON CES.EMP_CODIGO = CLT.EMP_CODIGO AND "
      u"CES.CODIGO = CLT.CES_CODIGO  WHERE CLT.EMP_CODIGO=:EMP_CODIGO " +
      filtro + u" ORDER BY CLT.EMP_CODIGO,CLT.CODIGO,CLT.EST_CODIGO");
  // All eight values are offered whatever the filters are. With only Est_Codigo given, EMP_CODIGO
  // and EST_CODIGO are bound, and DefineParametro drops the other six because the text does not
  // contain them.
  DefineParametro(q, u"EMP_CODIGO", Emp_Codigo);
  DefineParametro(q, u"DATAINICIAL", Variant::FromDate(DataInicial));
  DefineParametro(q, u"DATAFINAL", Variant::FromDate(DataFinal));
  DefineParametro(q, u"EST_CODIGO", Est_Codigo);
  DefineParametro(q, u"CES_CODIGO", Ces_Codigo);
  DefineParametro(q, u"PRO_CODIGO", Pro_Codigo);
  DefineParametro(q, u"RIT_CODIGO", Rit_Codigo);
  DefineParametro(q, u"FRN_CODIGO", Frn_Codigo);
  q.Open();
  if (q.Eof()) return coletas;

  coletas.reserve(static_cast<std::size_t>(q.RecordCount()));
  for (; !q.Eof(); q.Next()) {
    IPtr<IDadosColeta> coleta(new TDadosColeta);
    coleta->SetEmp_Codigo(Texto(q, u"EMP_CODIGO"));
    coleta->SetCodigo(Texto(q, u"CODIGO"));
    coleta->SetEst_Codigo(Texto(q, u"EST_CODIGO"));
    coleta->SetEst_Nome(Texto(q, u"EST_NOME"));
    coleta->SetData(Data(q, u"DATA"));
    coleta->SetCriterio(Inteiro(q, u"CRITERIO"));
    coleta->SetObs(Texto(q, u"OBS"));
    coleta->SetUsu_Codigo(Texto(q, u"USU_CODIGO"));
    coleta->SetCes_Codigo(Texto(q, u"CES_CODIGO"));
    coleta->SetCes_Nome(Texto(q, u"CES_NOME"));
    // Reads back the company and code set above, as does the next call, so both must stay after
    // those setters.
    coleta->SetRequisicoes(BuscaRequisicoesColeta(coleta->GetEmp_Codigo(), coleta->GetCodigo()));
    CarregaItensColeta(*coleta);
    coletas.push_back(std::move(coleta));
  }
  return coletas;
}

// Reads the record's items in product order and gives them to the record as one array. The record
// needs its company and code for the query, and its CES_CODIGO for the stock balance of each item.
void CarregaItensColeta(IDadosColeta& Coleta) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // PRO is joined from the left, so an item whose product row is missing is still listed, with the
  // product columns null.
  TNqQuery& q = *holder->NewQuery(
      u" SELECT ICL.EMP_CODIGO,ICL.CLT_CODIGO,ICL.PRO_CODIGO,PRO.NOME AS PRO_NOME,  ICL.QUANTIDADE,"
      u"PRO.UNIDADEENTRADA AS UNDENTRADA,PRO.UNIDADE AS UNDSAIDA,  PRO.COMPDESCRICAO AS PRO_COMPDESCRICAO,"
      u"ICL.DATAVALIDADE,PRO.VALIDADEMINIMA,  ICL.DTLIMITEENTREGA, PRO.CODIGOINTERNO AS PRO_CODIGOINTERNO,  "
      u"PRO.FATORCONVERSAO AS PRO_FATORCONVERSAO  FROM ICL  LEFT JOIN CLT ON ICL.EMP_CODIGO=CLT.EMP_CODIGO AND "
      u"ICL.CLT_CODIGO=CLT.CODIGO  LEFT JOIN PRO ON PRO.EMP_CODIGO=ICL.EMP_CODIGO AND PRO.CODIGO=ICL.PRO_CODIGO  "
      u"WHERE ICL.EMP_CODIGO=:EMP_CODIGO AND ICL.CLT_CODIGO=:CLT_CODIGO  ORDER BY ICL.EMP_CODIGO,ICL.CLT_CODIGO,"
      u"ICL.PRO_CODIGO");
  q.ParamByName(u"EMP_CODIGO")->SetAsString(Coleta.GetEmp_Codigo());
  q.ParamByName(u"CLT_CODIGO")->SetAsString(Coleta.GetCodigo());
  q.Open();

  TArrayDadosColetaItem itens;
  itens.reserve(static_cast<std::size_t>(q.RecordCount()));
  for (; !q.Eof(); q.Next()) {
    IPtr<IDadosColetaItem> item(new TDadosColetaItem);
    item->SetEmp_Codigo(Texto(q, u"EMP_CODIGO"));
    item->SetClt_Codigo(Texto(q, u"CLT_CODIGO"));
    item->SetPro_Codigo(Texto(q, u"PRO_CODIGO"));
    item->SetPro_Nome(Texto(q, u"PRO_NOME"));
    item->SetQuantidade(Numero(q, u"QUANTIDADE"));
    item->SetUndEntrada(Texto(q, u"UNDENTRADA"));
    item->SetUndSaida(Texto(q, u"UNDSAIDA"));
    item->SetPro_Compdescricao(Texto(q, u"PRO_COMPDESCRICAO"));
    item->SetDataValidade(Data(q, u"DATAVALIDADE"));
    item->SetValidadeMinima(Inteiro(q, u"VALIDADEMINIMA"));
    item->SetDtlimiteEntrega(Data(q, u"DTLIMITEENTREGA"));
    item->SetPro_Codigointerno(Texto(q, u"PRO_CODIGOINTERNO"));
    item->SetPro_FatorConversao(Numero(q, u"PRO_FATORCONVERSAO"));
    // The balance needs the item's product code, and the supplier rows need its company, record
    // and product codes, so both steps follow the setters.
    item->SetSaldo(SaldoEstoqueItemColeta(Coleta, *item));
    CarregaFornecedoresColeta(*item);
    itens.push_back(std::move(item));
  }
  // Set only after the loop ends, so an error on the way leaves the array the record had before.
  Coleta.SetArrayDadosColetaItem(itens);
}

// Asks the registered warehouse service for the balance of the item's product at the record's
// CES_CODIGO. The moment asked for comes from DataHoraServidor, not from the record's own date, so
// loading the same record later can give another balance.
double SaldoEstoqueItemColeta(IDadosColeta& Coleta, IDadosColetaItem& Item) {
  const TAlmoxarifadoFactory factory = FacadeService(&TFacadeServices::Almoxarifado);
  // The factory is an optional registration, so it is tested before the call below needs it.
  if (!factory) RaiseNotAvailable(u"GetSaldoEstoque");
  const IPtr<IAlmoxarifado> almoxarifado = factory(Coleta.GetEmp_Codigo());
  return almoxarifado->GetSaldoEstoque(Coleta.GetCes_Codigo(), Item.GetPro_Codigo(), DataHoraServidor(true), 0);
}

// Reads the item's supplier rows ordered by supplier name. The item's three codes form the whole
// key, so rows of the same product in another record stay out.
void CarregaFornecedoresColeta(IDadosColetaItem& Item) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery& q = *holder->NewQuery(
      u" SELECT FIC.EMP_CODIGO,FIC.CLT_CODIGO,FIC.PRO_CODIGO,  FIC.FRN_CODIGO,FIC.SEQUENCIAL,FRN.NOME AS FRN_NOME,"
      u"FIC.SITUACAO,  FIC.DATAULTIMASITUACAO,FIC.QUANTIDADE,FIC.VALOR,FIC.MAR_CODIGO,  MAR.NOME AS MAR_NOME,"
      u"FIC.OBS,FIC.CONDICAOPAGAMENTO,FIC.FRETE,  FIC.PREVISAO,FIC.TIPOFRETE,FIC.DESCONTO,FIC.DATAVALIDADE,  "
      u"FIC.VALORORIGINAL,FIC.ACRESCIMO, FIC.DTLIMITEENTREGA, FIC.FATORCONVERSAO  FROM FIC  LEFT JOIN FRN ON "
      u"FRN.EMP_CODIGO=FIC.EMP_CODIGO AND FRN.CODIGO=FIC.FRN_CODIGO  LEFT JOIN MAR ON MAR.EMP_CODIGO=FIC.EMP_CODIGO "
      u"AND MAR.CODIGO=FIC.MAR_CODIGO  WHERE FIC.EMP_CODIGO=:EMP_CODIGO AND FIC.CLT_CODIGO=:CLT_CODIGO AND  "
      u"FIC.PRO_CODIGO=:PRO_CODIGO  ORDER BY FIC.EMP_CODIGO,FIC.CLT_CODIGO,FIC.PRO_CODIGO,FRN.NOME");
  q.ParamByName(u"EMP_CODIGO")->SetAsString(Item.GetEmp_Codigo());
  q.ParamByName(u"CLT_CODIGO")->SetAsString(Item.GetClt_Codigo());
  q.ParamByName(u"PRO_CODIGO")->SetAsString(Item.GetPro_Codigo());
  q.Open();

  TArrayDadosColetaFornecedor fornecedores;
  fornecedores.reserve(static_cast<std::size_t>(q.RecordCount()));
  for (; !q.Eof(); q.Next()) {
    IPtr<IDadosColetaFornecedor> f(new TDadosColetaFornecedor);
    f->SetEmp_Codigo(Texto(q, u"EMP_CODIGO"));
    f->SetClt_Codigo(Texto(q, u"CLT_CODIGO"));
    f->SetPro_Codigo(Texto(q, u"PRO_CODIGO"));
    f->SetFrn_Codigo(Texto(q, u"FRN_CODIGO"));
    f->SetSequencial(Inteiro(q, u"SEQUENCIAL"));
    f->SetFrn_Nome(Texto(q, u"FRN_NOME"));
    f->SetSituacao(Inteiro(q, u"SITUACAO"));
    f->SetDataUltimaSituacao(Data(q, u"DATAULTIMASITUACAO"));
    f->SetQuantidade(Numero(q, u"QUANTIDADE"));
    f->SetValor(Numero(q, u"VALOR"));
    const double valor = Numero(q, u"VALOR");
    const double desconto = Numero(q, u"DESCONTO");
    const double quantidade = Numero(q, u"QUANTIDADE");
    // The discount is taken from each unit, the surcharge is added once for the row: value 10,
    // discount 1, quantity 5 and surcharge 3 give (10 - 1) * 5 + 3 = 48. Freight is kept apart and
    // not added.
    f->SetValortotal((valor - desconto) * quantidade + Numero(q, u"ACRESCIMO"));
    f->SetMar_Codigo(Texto(q, u"MAR_CODIGO"));
    f->SetMar_Nome(Texto(q, u"MAR_NOME"));
    f->SetObs(Texto(q, u"OBS"));
    f->SetCondicaopagamento(Texto(q, u"CONDICAOPAGAMENTO"));
    f->SetFrete(Numero(q, u"FRETE"));
    f->SetPrevisao(Data(q, u"PREVISAO"));
    f->SetTipofrete(Texto(q, u"TIPOFRETE"));
    f->SetDesconto(desconto);
    // The row's whole discount; discount 1 and quantity 5 give 5.
    f->SetDescontoTotal(desconto * quantidade);
    f->SetDataValidade(Data(q, u"DATAVALIDADE"));
    f->SetValorOriginal(Numero(q, u"VALORORIGINAL"));
    f->SetAcrescimo(Numero(q, u"ACRESCIMO"));
    f->SetDtlimiteEntrega(Data(q, u"DTLIMITEENTREGA"));
    f->SetFatorConversao(Numero(q, u"FATORCONVERSAO"));
    fornecedores.push_back(std::move(f));
  }
  Item.SetArrayDadosColetaFornecedor(fornecedores);
}

// Returns the distinct RIT_CODIGO values of the record's IRE rows joined by ";", or an empty text
// when there are none. The query has no ORDER BY, so callers cannot count on an order.
String BuscaRequisicoesColeta(const String& EMP_CODIGO, const String& CLT_CODIGO) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery& q = *holder->NewQuery(
      u"SELECT IRE.RIT_CODIGO \r\n  FROM IRE \r\n WHERE IRE.EMP_CODIGO =:EMP_CODIGO AND IRE.CLT_CODIGO =:CLT_CODIGO");
  q.ParamByName(u"EMP_CODIGO")->SetAsString(EMP_CODIGO);
  q.ParamByName(u"CLT_CODIGO")->SetAsString(CLT_CODIGO);
  q.Open();
  String requisicoes;
  // Whole codes compared: ";" around both sides, so "12" is not found inside "123".
  String vistos = u";";
  for (; !q.Eof(); q.Next()) {
    const String codigo = Texto(q, u"RIT_CODIGO");
    // Skips empty and repeated codes: rows 12, 123, 12 give "12;123", while vistos grows from ";"
    // to ";12;123;". The ";" closing one code also opens the next.
    if (codigo.empty() || vistos.find(u";" + codigo + u";") != String::npos) continue;
    if (!requisicoes.empty()) requisicoes += u';';
    requisicoes += codigo;
    vistos += codigo + u";";
  }
  return requisicoes;
}
