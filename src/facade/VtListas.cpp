/*
 * Turns database queries into lists held as text: JSON arrays, "|"-joined rows and ";"-separated
 * lines. Each JSON list takes a query from NovaQuery and hands it, with a function that fills one
 * object per row, to GeraListaJSON, which opens the query and joins the objects. ListaClientes can
 * run two further queries for each customer from inside that function. A query from NovaQuery
 * belongs to the function that asked for it and is freed on return or when an error passes
 * through. Parameters are set once the SQL text is complete and before the query opens.
 */
#include "facade/VtListas.h"

#include <functional>
#include <memory>

#include "facade/VtAutoLista.h"
#include "facade/VtClasses.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqJSON.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

namespace {

// A query without owner on the facade's connection (the object itself: two facades give their
// connections the same name).
std::unique_ptr<TNqQuery> NovaQuery(TNqServerConnection* conexao, const String& sql) {
  // The null owner leaves the unique_ptr as the only one to free the query.
  auto q = std::make_unique<TNqQuery>(nullptr);
  q->SetServer(conexao);
  q->SQL()->SetText(sql);
  return q;
}

String Texto(const TNqQuery& q, const Char* campo) { return q.FieldByName(campo)->Text(); }

// Members whose value is the text of the column of the same name.
void AdicionaTextos(const TNqQuery& q, TNqJSONObject& objeto, std::initializer_list<const Char*> campos) {
  // Each name serves twice, as the column read and as the member written, so it must be a column
  // of the select behind q.
  for (const Char* campo : campos) objeto.Add(campo, Texto(q, campo));
}

using TPreencheObjeto = std::function<void(const TNqQuery& q, TNqJSONObject& objeto)>;

// Opens q and writes "[", one object per row (each filled by preenche) separated by ",", "]".
String GeraListaJSON(TNqQuery& q, const TPreencheObjeto& preenche) {
  q.Open();
  q.First();
  // Two rows give "[{...},{...}]"; no row gives "[]", never an empty text.
  String resultado;
  for (; !q.Eof(); q.Next()) {
    TNqJSONObject objeto(true);
    preenche(q, objeto);
    // An object's text has at least its braces, so resultado is empty only before the first row
    // and no comma leads the array.
    if (!resultado.empty()) resultado += u',';
    resultado += TNqJSON::GenerateText(&objeto);
  }
  q.Close();
  return u"[" + resultado + u"]";
}

// A new list added to objeto under nome; the object owns it.
TNqJSONlist& AdicionaLista(TNqJSONObject& objeto, const String& nome) {
  auto lista = TNqJSONlist::Generate();
  // The reference is taken before the move, which leaves lista without the list; it stays usable
  // only as long as objeto keeps the list.
  TNqJSONlist& referencia = *lista;
  objeto.Add(nome, std::move(lista));
  return referencia;
}

// Adds the member named after the date column (its date in the short date format, "" when
// null) and hands the text back for the second member.
String AdicionaDataJson(const TNqQuery& q, const Char* campo, TNqJSONObject& objeto) {
  TNqField* field = q.FieldByName(campo);
  // The null test comes first, so a missing date becomes an empty text and is not converted as if
  // it held a value.
  const String data = field->IsNull() ? String() : DateToStr(field->AsDateTime());
  objeto.Add(campo, data);
  return data;
}

void JsonContatosClientes(TNqServerConnection* conexao, const String& empresa, const String& CLI_CODIGO,
                          TNqJSONObject& JsonCliente) {
  const auto q = NovaQuery(
      conexao,
      u"SELECT CCL.CODIGO, CCL.NOME, CCL.EMAIL, CCL.MUN_UFD_SIGLA, CCL.MUN_CODIGO, CCL.TCC_CODIGO, TCC.NOME as "
      u"TCC_NOME, CCL.ACESSOPORTAL  FROM CCL  LEFT JOIN TCC ON CCL.EMP_CODIGO = TCC.EMP_CODIGO AND CCL.TCC_CODIGO = "
      u"TCC.CODIGO  LEFT JOIN CLI ON CLI.EMP_CODIGO = CCL.EMP_CODIGO AND CLI.CODIGO = CCL.CLI_CODIGO  WHERE "
      u"CCL.EMP_CODIGO = :EMP_CODIGO  AND CLI_CODIGO = :CLI_CODIGO ");
  q->ParamByName(u"EMP_CODIGO")->SetAsString(empresa);
  q->ParamByName(u"CLI_CODIGO")->SetAsString(CLI_CODIGO);
  // The list is added before the query runs, so a customer without contacts still carries
  // "Contatos", with nothing in it.
  TNqJSONlist& contatos = AdicionaLista(JsonCliente, u"Contatos");
  q->Open();
  for (; !q->Eof(); q->Next()) {
    TNqJSONObject& contato = *contatos.AddObject(String());
    contato.Add(u"CODCONTATO", Texto(*q, u"CODIGO"));
    contato.Add(u"NOME", Texto(*q, u"NOME"));
    contato.Add(u"EMAIL", Texto(*q, u"EMAIL"));
    contato.Add(u"ENDUF", Texto(*q, u"MUN_UFD_SIGLA"));
    contato.Add(u"ENDMUNICIPIO", Texto(*q, u"MUN_CODIGO"));
    contato.Add(u"CODTIPOCONTATO", Texto(*q, u"TCC_CODIGO"));
    contato.Add(u"NOMETIPOCONTATO", Texto(*q, u"TCC_NOME"));
    // Added as an integer, so this member is a JSON number while the other members of the contact
    // are texts.
    contato.Add(u"ACESSOPORTAL", static_cast<int>(q->FieldByName(u"ACESSOPORTAL")->AsInteger()));
  }
}

void JsonServicosClientes(TNqServerConnection* conexao, const String& empresa, const String& CLI_CODIGO,
                          TNqJSONObject& JsonCliente) {
  // There is no condition on DTCANCEL: cancelled services are listed too, whatever ListaClientes
  // was told about cancelled ones, and their date tells them apart. The left joins keep a service
  // whose SER or MDS row is missing.
  const auto q = NovaQuery(
      conexao,
      u"SELECT SCL.SER_CODIGO, SER.NOME AS SER_NOME, SCL.MDS_CODIGO, MDS.NOME AS MDS_NOME, SCL.AQUISICAO, "
      u"SCL.DTCANCEL, SCL.DTSUSPENDFIM  FROM SCL  LEFT JOIN SER ON SER.EMP_CODIGO = SCL.EMP_CODIGO AND SER.CODIGO = "
      u"SCL.SER_CODIGO  LEFT JOIN MDS ON MDS.EMP_CODIGO = SCL.EMP_CODIGO and MDS.CODIGO = SCL.MDS_CODIGO  LEFT JOIN "
      u"CLI ON CLI.EMP_CODIGO = SCL.EMP_CODIGO AND CLI.CODIGO = SCL.CLI_CODIGO  WHERE SCL.emp_codigo = :EMP_CODIGO  "
      u"AND CLI_CODIGO = :CLI_CODIGO ");
  q->ParamByName(u"EMP_CODIGO")->SetAsString(empresa);
  q->ParamByName(u"CLI_CODIGO")->SetAsString(CLI_CODIGO);
  TNqJSONlist& servicos = AdicionaLista(JsonCliente, u"Servicos");
  q->Open();
  for (; !q->Eof(); q->Next()) {
    TNqJSONObject& servico = *servicos.AddObject(String());
    servico.Add(u"CODSERVICO", Texto(*q, u"SER_CODIGO"));
    servico.Add(u"NOMESERVICO", Texto(*q, u"SER_NOME"));
    servico.Add(u"CODMODALIDADE", Texto(*q, u"MDS_CODIGO"));
    servico.Add(u"NOMEMODALIDADE", Texto(*q, u"MDS_NOME"));
    // The argument is evaluated before the outer Add runs, so each date gives two members with the
    // same text: first the one named after the column (AQUISICAO), then this one. The two lines
    // below work the same way.
    servico.Add(u"DATAAQUISICAO", AdicionaDataJson(*q, u"AQUISICAO", servico));
    servico.Add(u"DATACANCELAMENTO", AdicionaDataJson(*q, u"DTCANCEL", servico));
    servico.Add(u"DATASUSPENCAO", AdicionaDataJson(*q, u"DTSUSPENDFIM", servico));
  }
}

// The address and contact members that customers and suppliers share, from CNPJ on.
void AdicionaCadastro(const TNqQuery& q, TNqJSONObject& objeto, bool comNomeMunicipio) {
  objeto.Add(u"CODIGO", Texto(q, u"CODIGO"));
  objeto.Add(u"CNPJ", Texto(q, u"CNPJCPF"));
  objeto.Add(u"RAZAO SOCIAL", Texto(q, u"NOME"));
  AdicionaTextos(q, objeto, {u"IM", u"ENDLOGRADOURO", u"ENDCOMPLEMENTO", u"ENDNUMERO", u"ENDBAIRRO", u"ENDCEP"});
  objeto.Add(u"ENDUF", Texto(q, u"MUN_UFD_SIGLA"));
  objeto.Add(u"ENDMUNICIPIO", Texto(q, u"MUN_CODIGO"));
  // Only the customers' select joins MUN and returns MUN_NOME; the suppliers' has no such column,
  // so ListaFornecedores passes false.
  if (comNomeMunicipio) objeto.Add(u"NOMEMUNICIPIO", Texto(q, u"MUN_NOME"));
  // The area code and the number are joined with nothing between them: DDD 11 and FONE 5550100
  // give "115550100".
  objeto.Add(u"TELEFONE", Texto(q, u"DDD") + Texto(q, u"FONE"));
  objeto.Add(u"EMAIL", Texto(q, u"EMAIL"));
}

// The 0 in the format keeps a digit before the decimals: 0.5 shows a leading zero and two
// decimals, and 1234.5 is grouped after the 1.
String ValorTexto(double valor) { return FormatFloat(u"#,0.00", valor); }

}  // namespace

IListaEmpresas ListaEmpresas() {
  TAutoQuery q(nullptr, u"SELECT EMP.CODIGO, EMP.NOME   FROM EMP", false);
  q.Open();
  // The array gets its size from RecordCount and the loop below runs over the array, not up to
  // Eof, so the count must be that of all rows. Three companies give three slots and three calls
  // of Next; with none the loop does not run.
  IListaEmpresas empresas(static_cast<std::size_t>(q.RecordCount()));
  q.First();
  for (String& empresa : empresas) {
    empresa = q.FieldByName(u"CODIGO")->AsString() + u"|" + q.FieldByName(u"NOME")->AsString();
    q.Next();
  }
  return empresas;
}

TLista ListaTabela(const String& EMP_Codigo, const String& Tabela, const std::vector<String>& Campos) {
  TLista lista;
  // The listing is written into lista, passed by reference; the query itself is the list factory's
  // work.
  TAutoListaFactory::AutoListaInstancia()->GetListagem(EMP_Codigo, Tabela, Campos, lista);
  return lista;
}

String ListaCFOP(TNqServerConnection* Conexao) {
  const auto q = NovaQuery(Conexao,
                           u"Select CODIGO,NOME,NOMEAPRESENTAR,IPI,ICMS,ICMSSUBST,TRANSFERENCIA,       CFOPTRANSFENT,"
                           u"DEVOLUCAO,LIVRECOMERCIO from CFOP ");
  return GeraListaJSON(*q, [](const TNqQuery& linha, TNqJSONObject& objeto) {
    // These names and the columns of the select above go together: a new column must be added in
    // both places to reach the JSON.
    AdicionaTextos(linha, objeto,
                   {u"CODIGO", u"NOME", u"NOMEAPRESENTAR", u"IPI", u"ICMS", u"ICMSSUBST", u"TRANSFERENCIA",
                    u"CFOPTRANSFENT", u"DEVOLUCAO", u"LIVRECOMERCIO"});
  });
}

String ListaSituacaoTributaria(TNqServerConnection* Conexao, const String& Tabela) {
  const auto q = NovaQuery(Conexao, u"Select CODIGO,NOME from " + Tabela + u" ");
  return GeraListaJSON(*q, [](const TNqQuery& linha, TNqJSONObject& objeto) {
    AdicionaTextos(linha, objeto, {u"CODIGO", u"NOME"});
  });
}

String ListaFornecedores(TNqServerConnection* Conexao, const String& Empresa) {
  const auto q = NovaQuery(
      Conexao,
      u"SELECT FRN.CODIGO, FRN.NOME, FRN.CNPJCPF, FRN.IM, FRN.ENDLOGRADOURO, FRN.ENDCOMPLEMENTO,  FRN.ENDNUMERO, "
      u"FRN.ENDBAIRRO, FRN.ENDCEP, FRN.MUN_UFD_SIGLA, FRN.MUN_CODIGO,  FRN.DDD, FRN.FONE, FRN.EMAIL FROM FRN  WHERE "
      u"FRN.EMP_CODIGO = :EMP_CODIGO ");
  q->ParamByName(u"EMP_CODIGO")->SetAsString(Empresa);
  return GeraListaJSON(*q,
                       [](const TNqQuery& linha, TNqJSONObject& objeto) { AdicionaCadastro(linha, objeto, false); });
}

String ListaClientes(TNqServerConnection* Conexao, const String& Empresa, bool ConsiderarCancelados,
                     const String& CPFCNPJ, bool DetalhaContatosEServicos) {
  // The left join keeps a customer whose municipality is not in MUN. The text ends inside its
  // WHERE, so each optional condition below can be appended with "and".
  const auto q = NovaQuery(
      Conexao,
      u"SELECT CLI.CODIGO, CLI.NOME, CLI.CNPJCPF, CLI.IM, CLI.ENDLOGRADOURO, CLI.ENDCOMPLEMENTO,  CLI.ENDNUMERO, "
      u"CLI.ENDBAIRRO, CLI.ENDCEP, CLI.MUN_UFD_SIGLA, CLI.MUN_CODIGO, MUN.NOME AS MUN_NOME,  CLI.DDD, CLI.FONE, "
      u"CLI.EMAIL FROM CLI  LEFT JOIN MUN ON CLI.MUN_UFD_Sigla =  MUN.UFD_Sigla AND CLI.MUN_Codigo = MUN.CODIGO  "
      u"WHERE CLI.EMP_CODIGO = :EMP_CODIGO ");
  TStrings* sql = q->SQL();
  // An exists test, not a join, so a customer with several active services still appears once. A
  // customer with no service at all is left out too.
  if (!ConsiderarCancelados)
    sql->SetText(sql->Text() +
                 u" and exists(Select 1 from scl where scl.emp_codigo = cli.emp_codigo and scl.cli_codigo = "
                 u"cli.codigo " +
                 u" and scl.dtcancel is null)");
  if (!CPFCNPJ.empty()) sql->SetText(sql->Text() + u" and CLI.CNPJCPF = :CNPJCPF");
  q->ParamByName(u"EMP_CODIGO")->SetAsString(Empresa);
  // The parameter is in the text only if the condition was added above, so both places make the
  // same test.
  if (!CPFCNPJ.empty()) q->ParamByName(u"CNPJCPF")->SetAsString(CPFCNPJ);
  // The captures by reference are sound because GeraListaJSON calls the function only while it
  // runs itself. With details, each customer costs two more queries while this one is still open:
  // 100 customers make 201 queries.
  return GeraListaJSON(*q, [&](const TNqQuery& linha, TNqJSONObject& cliente) {
    AdicionaCadastro(linha, cliente, true);
    if (!DetalhaContatosEServicos) return;
    const String codigo = Texto(linha, u"CODIGO");
    JsonContatosClientes(Conexao, Empresa, codigo, cliente);
    JsonServicosClientes(Conexao, Empresa, codigo, cliente);
  });
}

String VencimentosEmAbertoCRE(TNqServerConnection* Conexao, const String& Empresa, const String& CNPJCPF,
                              TDateTime Data, bool RetornaDadosCliente, bool EscreveCabecalho) {
  struct Tipo {
    const Char* vencimento;  // instalment table, as the select writes it
    const Char* cabeca;
    const Char* valor;
    const Char* valorFim;
  };
  // One entry per kind of instalment, differing in its table and in the receipts table summed for
  // it. The sum skips cancelled receipts and is null when there are none. The selects must return
  // the same columns in the same order, because they are joined by a union.
  static constexpr Tipo kTipos[] = {
      {u"vdr", u" select vdr.DtVenc as Vencimento, cre.DtEmissao as Emissao, ",
       u" vdr.Valor, (select sum(BVD.Valor) from BVD where BVD.EMP_CODIGO = VDR.EMP_CODIGO and BVD.VDR_CRE_Codigo = "
       u"VDR.CRE_Codigo ",
       u" and BVD.VDR_Sequencial = VDR.Sequencial and BVD.DtCancel is null) as ValorRecebido "},
      {u"vhr", u" select vhr.DtVenc as Vencimento, cre.DtEmissao as Emissao, ",
       u" vhr.Valor, (select sum(bvh.Valor) from bvh where bvh.EMP_CODIGO = vhr.EMP_CODIGO and bvh.vhr_CRE_Codigo = "
       u"vhr.CRE_Codigo ",
       u" and bvh.vhr_Sequencial = vhr.Sequencial and bvh.DtCancel is null) as ValorRecebido "},
      {u"vcr", u" select vcr.DtVenc as Vencimento, cre.DtEmissao as Emissao, ",
       u" vcr.Valor, (select sum(bvc.Valor) from bvc where bvc.EMP_CODIGO = vcr.EMP_CODIGO and bvc.vcr_CRE_Codigo = "
       u"vcr.CRE_Codigo ",
       u" and bvc.vcr_Sequencial = vcr.Sequencial and bvc.DtCancel is null) as ValorRecebido "},
  };
  String sql;
  for (const Tipo& tipo : kTipos) {
    const String t = tipo.vencimento;
    // With "union all" two instalments with equal values stay two lines; a plain union would merge
    // them.
    if (!sql.empty()) sql += u" union all ";
    sql += tipo.cabeca;
    // Added in all three selects or in none, so their column counts stay equal.
    if (RetornaDadosCliente) sql += u" cli.email, cli.nome, cli.codigo, ";
    sql += tipo.valor;
    sql += tipo.valorFim;
    sql += u" from " + t + u" left join cre on " + t + u".emp_codigo = cre.emp_codigo and " + t +
           u".cre_codigo = cre.codigo ";
    sql += u" left join cli on cli.emp_codigo = cre.emp_codigo and cli.codigo = cre.cli_codigo ";
    sql += u" where " + t + u".emp_codigo = :EMP_Codigo ";
    // The comparison is strict: an instalment due exactly at Data is not listed. A Data of 0 adds
    // no condition, and the parameter is then not set below either.
    if (Data != 0) sql += u" and " + t + u".dtvenc < :dtvenc";
    sql += u" and " + t + u".dtcancel is null and " + t + u".quitado = 0 ";
    // This condition also drops instalments whose customer the left join did not find; without it
    // they stay in the list.
    if (!CNPJCPF.empty()) sql += u" and cli.cnpjcpf = :CNPJCPF ";
  }

  const auto q = NovaQuery(Conexao, sql);
  // Each parameter name occurs once per select, yet is set once, by name.
  q->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  if (Data != 0) q->ParamByName(u"dtvenc")->SetAsDateTime(Data);
  if (!CNPJCPF.empty()) q->ParamByName(u"CNPJCPF")->SetAsString(CNPJCPF);
  q->Open();
  q->First();

  String resultado;
  // The header follows the order in which the loop writes the values, not that of the select,
  // which has the e-mail first. The customer's columns appear under the same condition in both.
  if (EscreveCabecalho) {
    if (RetornaDadosCliente) resultado = u"codigo_cliente;nome_cliente;email_cliente;";
    resultado += u"vencimento;emissao;valor;valorrecebido;saldo\r\n";
  }
  for (; !q->Eof(); q->Next()) {
    if (RetornaDadosCliente)
      resultado += Texto(*q, u"codigo") + u";" + Texto(*q, u"nome") + u";" + Texto(*q, u"email") + u";";
    const double valor = q->FieldByName(u"Valor")->AsFloat();
    TNqField* recebido = q->FieldByName(u"ValorRecebido");
    // An instalment with no receipt has a null sum, counted as 0, so its balance is the whole
    // amount; 1500 with 500 received leaves 1000.
    const double valorRecebido = recebido->IsNull() ? 0 : recebido->AsFloat();
    resultado += Texto(*q, u"Vencimento") + u";" + Texto(*q, u"Emissao") + u";" + ValorTexto(valor) + u";" +
                 ValorTexto(valorRecebido) + u";" + ValorTexto(valor - valorRecebido) + u"\r\n";
  }
  return resultado;
}
