/*
 * Turns the library's codes into accounting codes through one rule table: kRegras names, for each
 * kind of account, the tables and columns to query and when a miss goes unreported.
 * GetMapeamentoContabil applies the rule; the Popula methods that take an object reach it through
 * small helpers and write the results into that object, so its codes must be filled before the
 * call. The class keeps no state: the company comes from the session, switches and default codes
 * from the company settings. The two tax methods only read a setting chosen by the tax's first
 * letter.
 */
#include "accounting_export/VtMapeamentoContabil.h"

#include <iterator>

#include "facade/VtConsultas.h"
#include "facade/VtConversoes.h"
#include "facade/VtModulos.h"
#include "accounting_export/VtConsultasPreparadas.h"
#include "accounting_export/VtErrosIntegracaoXW.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "framework/system/NqException.h"
#include "framework/system/NqUtils.h"

namespace {

// When a code that stays untranslated is not reported.
enum class Silencio { Nunca, ConfiguracaoDesligada, Sempre };

// An empty table name makes GetMapeamentoContabil skip that query, so a kind may have both
// sources, one or none. The views point at string literals, which live as long as the program.
struct RegraConta {
  StringView descricao;
  // Mapping table, its key column and result column ("" when the kind has none).
  StringView tabelaMapeamento, chaveMapeamento, colunaMapeamento;
  // Registry table and its accounting column ("" when none).
  StringView tabelaCadastro, colunaCadastro;
  // Governs only the line in the error collector; the queries run and the result is returned
  // either way.
  Silencio silencio;
  StringView configuracao;  // the switch of ConfiguracaoDesligada
};

// In the order of TTipoContaContabil.
constexpr RegraConta kRegras[] = {
    {u"Conta Contábil da Receita/Despesa", u"MCCCRD", u"CRD_CODIGO", u"CONTACONTABIL", u"CRD", u"CONTACONTABIL",
     Silencio::Nunca, u""},
    {u"Conta Contábil da Conta Financeira", u"MCCCON", u"CON_CODIGO", u"CONTACONTABIL", u"CON", u"CONTACONTABIL",
     Silencio::Nunca, u""},
    {u"Conta Contábil do Cliente", u"MCCCLI", u"CLI_CODIGO", u"CONTACONTABIL", u"CLI", u"CONTACONTABIL",
     Silencio::Nunca, u""},
    {u"Conta Contábil do Fornecedor", u"MCCFRN", u"FRN_CODIGO", u"CONTACONTABIL", u"FRN", u"CONTACONTABIL",
     Silencio::Nunca, u""},
    {u"Estabelecimento Contábil do Estabelecimento", u"", u"", u"", u"EST", u"ESTCONTABIL", Silencio::Nunca, u""},
    {u"Centro De Resultados Contábil do Centro de Resultados", u"MCRCCRS", u"CRS_CODIGO", u"CRS_CONTABIL", u"CRS",
     u"CRS_CONTABIL", Silencio::Nunca, u""},
    {u"Conta Contábil do Serviço", u"", u"", u"", u"", u"", Silencio::Nunca, u""},
    {u"Conta Contábil do Centro de Resultados", u"MCCCRS", u"CRS_CODIGO", u"CONTACONTABIL", u"CRS", u"CONTACONTABIL",
     Silencio::ConfiguracaoDesligada, u"CONTACONTABILCRS"},
    {u"Conta Contábil da Receita/Despesa de Estoque", u"", u"", u"", u"CRD", u"CONTACONTABILESTOQUE",
     Silencio::Nunca, u""},
    {u"Conta Contábil de Adiantamento do Fornecedor", u"MCCFRN", u"FRN_CODIGO", u"CONTACONTABILAFR", u"FRN",
     u"CONTACONTABILAFR", Silencio::ConfiguracaoDesligada, u"SPUTILIZARAFR"},
    {u"Conta Contábil do Adiantamento do Cliente", u"MCCCLI", u"CLI_Codigo", u"CONTACONTABILACL", u"CLI",
     u"CONTACONTABILACL", Silencio::ConfiguracaoDesligada, u"SPUTILIZARACL"},
    {u"Conta Contábil do Cliente no Contas a Receber", u"", u"", u"", u"CRE", u"CONTACONTABILCLIENTE",
     Silencio::Sempre, u""},
};
// Ties the number of rules to the last enumerator, so a kind appended without its rule does not
// compile. It checks the length only: two rules in swapped places would still compile and send
// each kind to the other's tables.
static_assert(std::size(kRegras) == tccCLICRE + 1);

// The enumerator's value is the index: tccCRD is 0 and takes the first rule, tccCLICRE is 11 and
// takes the twelfth. There is no range check, so only declared kinds may be passed.
const RegraConta& Regra(TTipoContaContabil conta) { return kRegras[static_cast<int>(conta)]; }

bool Silenciado(const RegraConta& regra) {
  switch (regra.silencio) {
    case Silencio::Nunca:
      return false;
    case Silencio::Sempre:
      return true;
    case Silencio::ConfiguracaoDesligada:
      // Read at each call, so a miss is reported only while the feature's switch is on.
      return !ConfiguracaoEmpresaLigada(regra.configuracao);
  }
  return false;
}

// The mapping table's account of the code for the establishment; "" without a row.
String ContaMapeada(const RegraConta& regra, const String& codigo, const String& estabelecimento,
                    const String& empresa) {
  const String coluna(regra.colunaMapeamento);
  // Table and column names cannot be bound as parameters, so they are joined into the text; they
  // come from kRegras alone. The three codes vary by call and are bound.
  return BuscaValor(u"select " + coluna + u"\rfrom " + String(regra.tabelaMapeamento) +
                        u"\rwhere (EMP_CODIGO = :EMP_Codigo) and (" + String(regra.chaveMapeamento) +
                        u" = :Codigo) and (EST_CODIGO = :EST_Codigo)",
                    {{u"EMP_Codigo", empresa}, {u"Codigo", codigo}, {u"EST_Codigo", estabelecimento}}, coluna);
}

// The registry row's own accounting column.
String ContaDoCadastro(const RegraConta& regra, const String& codigo, const String& empresa) {
  const String tabela(regra.tabelaCadastro);
  // The alias gives each kind's column, be it ESTCONTABIL or CONTACONTABILAFR, the one name under
  // which the value is read back. The establishment takes no part here: the registry's account
  // holds for the whole company.
  return BuscaValor(u"select " + tabela + u"." + String(regra.colunaCadastro) + u" as ContaContabil \r\n"
                    u"  from " + tabela + u" \r\n"
                    u" where " + tabela + u".EMP_Codigo = :EMP_Codigo \r\n"
                    u"   and " + tabela + u".Codigo = :Codigo",
                    {{u"EMP_Codigo", empresa}, {u"Codigo", codigo}}, u"CONTACONTABIL");
}

// One letter per tax, in the order of the settings below.
constexpr Char kLetrasImposto[] = {u'I', u'N', u'P', u'R', u'S'};
// Matched to kLetrasImposto by position, as is the next array: a new tax needs its letter and both
// settings at the same index, and the array size in ConfiguracaoDoImposto raised.
constexpr StringView kDespesasImposto[] = {u"CRD_ICMS", u"CRD_INSS", u"CRD_PIS", u"CRD_IRRF", u"CRD_ISS"};
constexpr StringView kFornecedoresImposto[] = {u"FRN_ICMS", u"FRN_INSS", u"FRN_PIS", u"FRN_IRRF", u"FRN_ISS"};

String ConfiguracaoDoImposto(const String& tipoImposto, const StringView (&chaves)[5]) {
  // Only the first character counts, and its case matters: "PIS" stops at index 2 and reads
  // "CRD_PIS" or "FRN_PIS", while "pis" matches nothing. An empty type fails the test on every
  // pass and ends in the exception.
  for (std::size_t i = 0; i < std::size(kLetrasImposto); ++i)
    if (!tipoImposto.empty() && tipoImposto[0] == kLetrasImposto[i]) return ConfiguracaoEmpresaTexto(chaves[i]);
  throw EExpected(u"O tipo de imposto não é válido.");
}

}  // namespace

String TMapeamentoContabil::DescricaoConta(TTipoContaContabil Conta) { return String(Regra(Conta).descricao); }

// Tries the sources from the most specific to the most general and stops at the first that gives a
// non-blank account. For tccCLI that means MCCCLI for the establishment, then the customer's CLI
// row, then a line in the collector. A miss does not raise, so callers must expect a blank result.
String TMapeamentoContabil::GetMapeamentoContabil(const String& Codigo, const String& EST_Codigo,
                                                  TTipoContaContabil Conta) {
  const RegraConta& regra = Regra(Conta);
  const String empresa = EmpresaSessao();
  String result;
  if (!regra.tabelaMapeamento.empty()) result = ContaMapeada(regra, Codigo, EST_Codigo, empresa);
  // Testing the text rather than the presence of a row lets a mapping row with a blank account
  // fall through to the registry too.
  if (IsBlank(result) && !regra.tabelaCadastro.empty()) result = ContaDoCadastro(regra, Codigo, empresa);
  // Applies to the supplier's ordinary account only; the advance account, tccFRNAFR, has no
  // default. The code is not tested here, so a blank supplier code can also receive the default
  // account.
  if (IsBlank(result) && Conta == tccFRN) result = ConfiguracaoEmpresaTexto(u"CONTAPADRAOFRN");
  // A blank code means there was nothing to translate, so it adds no line even for kinds whose
  // misses are otherwise reported.
  if (IsBlank(result) && !IsBlank(Codigo) && !Silenciado(regra))
    ErrosIntegracaoXW().Add(String(regra.descricao) + u" \"" + Codigo + u"\" Não foi encontrado(a).");
  return result;
}

// ---- provisions and allocations

namespace {

String Mapeia(const String& codigo, const String& estabelecimento, TTipoContaContabil conta) {
  return TMapeamentoContabil::GetMapeamentoContabil(codigo, estabelecimento, conta);
}

// The establishment fills both arguments, though the second goes unused: tccEST has no mapping
// table, and only that query looks at it.
String MapeiaEstabelecimento(const String& estabelecimento) { return Mapeia(estabelecimento, estabelecimento, tccEST); }

// The receivable's own account when it has one, else the customer's.
String ContaDoCliente(const String& cre, const String& cli, const String& est) {
  // The rule of tccCLICRE is silent, so a receivable without an account of its own leaves no line;
  // only a miss on the customer, looked up next, can be reported.
  const String propria = Mapeia(cre, est, tccCLICRE);
  return IsBlank(propria) ? Mapeia(cli, est, tccCLI) : propria;
}

}  // namespace

void TMapeamentoContabil::PopulaContasContabeisProvisao(TProvisao& aProvisao) {
  aProvisao.EST_Contabil = MapeiaEstabelecimento(aProvisao.EST_Codigo);
}

void TMapeamentoContabil::PopulaContasContabeisCRE(TProvisaoCRE& aProvisao) {
  PopulaContasContabeisProvisao(aProvisao);
  const String& est = aProvisao.EST_Codigo;
  aProvisao.CLI_ContaContabil = ContaDoCliente(aProvisao.Codigo, aProvisao.CLI_Codigo, est);
  // This setting holds a revenue/expense class, which still has to be translated. The five
  // settings read below already hold accounts, so they are copied without a lookup and a blank one
  // leaves no line in the collector.
  aProvisao.CRD_ContaContabilDesconto = Mapeia(ConfiguracaoEmpresaTexto(u"DESCCONCEDIDO"), est, tccCRD);
  aProvisao.CRD_ContaContabilDescontoIncondicional = ConfiguracaoEmpresaTexto(u"CNTCONTABDESCINCOND");
  aProvisao.ContaContabilICMSSubst = ConfiguracaoEmpresaTexto(u"ICMSEXPORTACONT");
  aProvisao.ContaContabilICMSSubstRecolher = ConfiguracaoEmpresaTexto(u"ICMSRECEXPORTACONT");
  aProvisao.ContaContabilIPI = ConfiguracaoEmpresaTexto(u"IPIEXPORTACONT");
  aProvisao.ContaContabilIPIRecolher = ConfiguracaoEmpresaTexto(u"IPIRECEXPORTACONT");
}

void TMapeamentoContabil::PopulaContasContabeisCPG(TProvisaoCPG& aProvisao) {
  PopulaContasContabeisProvisao(aProvisao);
  aProvisao.FRN_ContaContabil = Mapeia(aProvisao.FRN_Codigo, aProvisao.EST_Codigo, tccFRN);
}

void TMapeamentoContabil::PopulaContasContabeisRateio(TRateio& aRateio) {
  const String& est = aRateio.EST_Codigo;
  aRateio.CRS_Contabil = Mapeia(aRateio.CRS_Codigo, est, tccCRS);
  // The same switch decides whether a miss of tccCRScc is reported. With it off the field keeps
  // what it held before.
  if (ConfiguracaoEmpresaLigada(u"CONTACONTABILCRS")) aRateio.CRS_ContaContabil = Mapeia(aRateio.CRS_Codigo, est, tccCRScc);
  aRateio.EST_Contabil = MapeiaEstabelecimento(est);
  // Keeps an account set earlier, such as the stock account from PopulaContaContabilEstoqueCRDCPG.
  // If that method ran first and found nothing, the class's ordinary account is taken here.
  if (IsBlank(aRateio.CRD_ContaContabil)) aRateio.CRD_ContaContabil = Mapeia(aRateio.CRD_Codigo, est, tccCRD);
}

// Overwrites the account without looking at the old value, so when it runs after
// PopulaContasContabeisRateio a miss leaves the field blank.
void TMapeamentoContabil::PopulaContaContabilEstoqueCRDCPG(TRateioCPG& aRateio) {
  aRateio.CRD_ContaContabil = Mapeia(aRateio.CRD_Codigo, aRateio.EST_Codigo, tccCRDEstoque);
}

void TMapeamentoContabil::PopulaContasContabeisBVP(TProvisaoBVP& aProvisao) {
  const String& est = aProvisao.EST_Codigo;
  // ExisteVBA must be set before the call. Without the test, a supplier with no advance account
  // would be reported for payments that used no advance whenever "SPUTILIZARAFR" is on.
  if (aProvisao.ExisteVBA) aProvisao.FRN_ContaContabilAFR = Mapeia(aProvisao.FRN_Codigo, est, tccFRNAFR);
  aProvisao.FRN_ContaContabil = Mapeia(aProvisao.FRN_Codigo, est, tccFRN);
  aProvisao.EST_Contabil = MapeiaEstabelecimento(est);
}

// Works in place, so the library's codes are gone afterwards. Run it once per object: a second
// call would look up accounting codes as if they were the library's.
void TMapeamentoContabil::PopulaContasContabeisTCF(TProvisaoTCF& aProvisao) {
  aProvisao.EST_Origem = MapeiaEstabelecimento(aProvisao.EST_Origem);
  aProvisao.EST_Destino = MapeiaEstabelecimento(aProvisao.EST_Destino);
  aProvisao.CON_Origem = Mapeia(aProvisao.CON_Origem, aProvisao.EST_Origem, tccCON);
  aProvisao.CON_Destino = Mapeia(aProvisao.CON_Destino, aProvisao.EST_Destino, tccCON);
}

// Supplier and customer are both looked up whichever side the advance belongs to; the side whose
// code is blank adds no line to the collector.
void TMapeamentoContabil::PopulaContasContabeisAdiantDevol(TProvisaoAdiantDevol& aProvisao) {
  const String& est = aProvisao.EST_Codigo;
  aProvisao.CON_ContaContabil = Mapeia(aProvisao.CON_Codigo, est, tccCON);
  aProvisao.FRN_ContaContabil = Mapeia(aProvisao.FRN_Codigo, est, tccFRNAFR);
  aProvisao.CLI_ContaContabil = Mapeia(aProvisao.CLI_Codigo, est, tccCLIACL);
  aProvisao.EST_Contabil = MapeiaEstabelecimento(est);
  aProvisao.CRS_Contabil = Mapeia(aProvisao.CRS_Codigo, est, tccCRS);
}

void TMapeamentoContabil::PopulaContasContabeisBaixasCRE(TProvisaoBaixasCRE& aProvisao) {
  const String& est = aProvisao.EST_Codigo;
  aProvisao.CLI_ContaContabil = ContaDoCliente(aProvisao.CRE_Codigo, aProvisao.CLI_Codigo, est);
  aProvisao.CLI_ContaContabilACL = Mapeia(aProvisao.CLI_Codigo, est, tccCLIACL);
  aProvisao.CRD_ContaContabil = Mapeia(aProvisao.CRD_Codigo, est, tccCRD);
  // Looked up whatever "CONTACONTABILCRS" says, unlike in PopulaContasContabeisRateio; with the
  // switch off a miss merely goes unreported.
  aProvisao.CRS_ContaContabil = Mapeia(aProvisao.CRS_Codigo, est, tccCRScc);
  // Goes to the EST_Contabil declared in TProvisaoBaixasCRE. Calling PopulaContasContabeisProvisao
  // instead would fill the base's hidden field and leave this one empty.
  aProvisao.EST_Contabil = MapeiaEstabelecimento(est);
  aProvisao.CRS_Contabil = Mapeia(aProvisao.CRS_Codigo, est, tccCRS);
}

void TMapeamentoContabil::PopulaContasContabeisECH(TProvisaoECH& aProvisao) {
  const String& est = aProvisao.EST_Codigo;
  aProvisao.CON_ContaContabil = Mapeia(aProvisao.CON_Codigo, est, tccCON);
  aProvisao.CRS_Contabil = Mapeia(ConfiguracaoEmpresaTexto(u"CRS_PADRAO"), est, tccCRS);
  aProvisao.EST_Contabil = MapeiaEstabelecimento(est);
}

void TMapeamentoContabil::PopulaContasContabeisFilhosECH(TFilhoECH& aFilho) {
  const String& est = aFilho.EST_Codigo;
  aFilho.CON_ContaContabil = Mapeia(aFilho.CON_Codigo, est, tccCON);
  aFilho.FRN_ContaContabil = Mapeia(aFilho.FRN_Codigo, est, tccFRN);
  aFilho.FRN_ContaContabilAFR = Mapeia(aFilho.FRN_Codigo, est, tccFRNAFR);
  aFilho.CRD_ContaContabil = Mapeia(aFilho.CRD_Codigo, est, tccCRD);
  // Set for every child, since the class comes from the company setting and not from the child's
  // own codes.
  aFilho.Desc_ContaContabil = Mapeia(ConfiguracaoEmpresaTexto(u"DESCRECEBIDO"), est, tccCRD);
  // The default is stored in the child, not just used for the lookup, so later readers of
  // CRS_Codigo see it too. It has to come before the mapping on the next line.
  if (IsBlank(aFilho.CRS_Codigo)) aFilho.CRS_Codigo = ConfiguracaoEmpresaTexto(u"CRS_PADRAO");
  aFilho.CRS_Contabil = Mapeia(aFilho.CRS_Codigo, est, tccCRS);
  aFilho.EST_Contabil = MapeiaEstabelecimento(est);
}

// Returns the setting's text as it stands: a class code, not yet an accounting account. A blank
// setting comes back blank with no line in the collector.
String TMapeamentoContabil::PopulaContaDespesaImpostoRateioCPG(const String& TipoImposto) {
  return ConfiguracaoDoImposto(TipoImposto, kDespesasImposto);
}

String TMapeamentoContabil::GetCodigoFornecedorImposto(const String& TipoImposto) {
  return ConfiguracaoDoImposto(TipoImposto, kFornecedoresImposto);
}
