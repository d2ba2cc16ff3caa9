/*
 * Sends one accounting posting to a web service, or deletes one there, and records each sent
 * posting in a link table of the database. Both operations follow the same path: a settings object
 * is built for the establishment, it obtains a credential, the call goes out through a proxy, and
 * the credential is released whether the call succeeded or not. Error texts pass through the
 * settings object's masking before they are raised, so that object has to outlive the failing
 * call. A thread-local map, owned by the outermost scope object, spares repeated reads of an
 * establishment's row.
 */
#include "accounting_export/VtWebServiceXW.h"

#include <map>
#include <optional>

#include "accounting_export/IWSXW.h"
#include "accounting_export/VtClassesExpXW.h"
#include "accounting_export/VtConsultasPreparadas.h"
#include "accounting_export/VtDespachoContabil.h"
#include "facade/VtModulos.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/SecretText.h"
#include "platform/Strings.h"

namespace {

// The establishments' rows read inside the outermost TEscopoEmpresasContabeis of the thread: the
// row's EMPContabil, or nothing when there is no row. Null outside a scope.
thread_local std::map<String, std::optional<String>>* tEmpresasContabeis = nullptr;

}  // namespace

// Only the object that finds no map on this thread creates one and becomes its owner; a nested
// object leaves the pointer as it is.
TEscopoEmpresasContabeis::TEscopoEmpresasContabeis() : fExterno(tEmpresasContabeis == nullptr) {
  if (fExterno) tEmpresasContabeis = new std::map<String, std::optional<String>>();
}

// Only the owner frees the map, so scopes have to end in reverse order of creation, as local
// variables do; an outer one ending first would take the map from the inner one. Resetting the
// pointer lets the next scope start empty and keeps GetEmpresaContabil away from freed memory.
TEscopoEmpresasContabeis::~TEscopoEmpresasContabeis() {
  if (!fExterno) return;
  delete tEmpresasContabeis;
  tEmpresasContabeis = nullptr;
}

// The establishment has to be stored before the settings are loaded, because the company lookup
// queries by it.
TDadosWSXWContabil::TDadosWSXWContabil(const String& EST_Codigo, const String& EMP_Contabil)
    : FEST_Codigo(EST_Codigo), FEMP_Contabil(EMP_Contabil) {
  CarregaConfiguracoes();
}

TDadosWSXWContabil::~TDadosWSXWContabil() {
  // After an explicit LiberaCredencial the credential is empty, so the destructor makes no second
  // call.
  if (IsBlank(FCredencial)) return;
  try {
    LiberaCredencial();
  } catch (const Exception& e) {
    // A destructor cannot raise: the release failure goes to the log only.
    WriteLog(u"TDadosWSXWContabil: falha ao liberar a credencial: " + e.Message());
  } catch (...) {
    WriteLog(u"TDadosWSXWContabil: falha ao liberar a credencial");
  }
}

void TDadosWSXWContabil::CarregaConfiguracoes() {
  FEnderecoWS = ConfiguracaoEmpresaTexto(u"ENDERECOWSXW");
  FUsuarioXW = ConfiguracaoEmpresaTexto(u"USUARIOWSXW");
  FSenhaXW = ConfiguracaoEmpresaTexto(u"PASSWORDWSXW");
  // A company given by the caller wins over both the setting and the establishment's row.
  if (FEMP_Contabil.empty()) FEMP_Contabil = GetEmpresaContabil();
}

// The setting is read on each call, and only the row is remembered. A missing row and an empty
// column differ: with the setting "10", no row gives "10", while a row whose EMPContabil is empty
// gives an empty company.
String TDadosWSXWContabil::GetEmpresaContabil() const {
  const String empresa = ConfiguracaoEmpresaTexto(u"EMPCONTABIL");
  if (tEmpresasContabeis != nullptr) {
    // The map's key is the establishment alone, although the query also filters by the session's
    // company, so one scope has to stay within one session company.
    const auto lida = tEmpresasContabeis->find(FEST_Codigo);
    if (lida != tEmpresasContabeis->end()) return lida->second.value_or(empresa);
  }
  std::optional<String> linha;
  PercorreConsulta(u"Select est.EMPContabil from est where est.emp_codigo = :EMP and est.codigo = :EST",
                   {{u"EMP", EmpresaSessao()}, {u"EST", FEST_Codigo}}, [&](TNqQuery& estabelecimento) {
                     // Only the first row counts; later ones leave the value alone.
                     if (!linha) linha = estabelecimento.FieldByName(u"EMPContabil")->AsString();
                   });
  // A missing row is stored too, as an empty optional, so that it is not queried again within the
  // scope.
  if (tEmpresasContabeis != nullptr) tEmpresasContabeis->emplace(FEST_Codigo, linha);
  return linha.value_or(empresa);
}

void TDadosWSXWContabil::ValidaConfiguracoes() const {
  // The problems are collected first, so one exception lists every missing setting instead of
  // stopping at the first.
  String linhas;
  if (IsBlank(FEMP_Contabil)) linhas += u"O código da Empresa não foi informado.\r\n";
  if (IsBlank(FEnderecoWS)) linhas += u"O endereço do WebService não foi informado.\r\n";
  if (IsBlank(FUsuarioXW)) linhas += u"O usuário do WebService não foi informado.\r\n";
  if (!linhas.empty())
    throw EExpected(u"A integração com o sistema Brumel Contábil não está configurada corretamente:\r\n" + linhas);
}

void TDadosWSXWContabil::CarregaCredencial() {
  FCredencial.clear();
  try {
    ValidaConfiguracoes();
    // An answer other than the echo word does not raise: the credential just stays empty.
    if (TestaConexao(FEnderecoWS)) FCredencial = ObtemCredencialWebService();
  } catch (const Exception& e) {
    throw EExpected(u"Não foi possível obter a Credencial do WebService do Brumel Contábil. Erro: " +
                    Mascara(e.Message()));
  }
}

void TDadosWSXWContabil::LiberaCredencial() {
  if (IsBlank(FCredencial)) return;
  // The credential is moved out before the call, so a release that fails is not tried again by
  // LiberaAposFalha or the destructor, while Mascara can still hide the value in the error text.
  FCredencialLiberada = FCredencial;
  FCredencial.clear();
  try {
    LiberaCredencialWebService(FCredencialLiberada);
  } catch (const Exception& e) {
    throw EExpected(Mascara(e.Message()));
  }
}

bool TDadosWSXWContabil::TestaConexao(const String& Endereco) {
  return ProxyIXW(Endereco)->Eco(String(kPalavraEcoXW)) == kPalavraEcoXW;
}

String TDadosWSXWContabil::ObtemCredencialWebService() const {
  return ProxyIXW(FEnderecoWS)->ObtemCredencial(FUsuarioXW, FSenhaXW, String(kCdSistemaXW), FEMP_Contabil);
}

void TDadosWSXWContabil::LiberaCredencialWebService(const String& Credencial) const {
  ProxyIXW(FEnderecoWS)->LiberaCredencial(Credencial);
}

String TDadosWSXWContabil::Mascara(StringView Texto) const {
  return MaskSecrets(Texto, {FSenhaXW, FCredencial, FCredencialLiberada}, FUsuarioXW);
}

namespace {

// Releases the credential after a failed call: the call's failure is what the caller sees.
void LiberaAposFalha(TDadosWSXWContabil& dados) noexcept {
  // Nothing may leave this function: it is noexcept and runs inside exception handlers, so an
  // escaping exception would end the process.
  try {
    dados.LiberaCredencial();
  } catch (const Exception& e) {
    WriteLog(u"Falha ao liberar a credencial do WebService do Brumel Contábil: " + e.Message());
  } catch (...) {
    WriteLog(u"Falha ao liberar a credencial do WebService do Brumel Contábil");
  }
}

}  // namespace

void EnviaLancamentoWebService(TLancamento& Lancamento, const String& EST_Codigo) {
  // Declared outside the try, as the settings object is, because the handler needs both: the
  // accounts for its message, the object for masking and releasing.
  String contas;
  std::unique_ptr<TDadosWSXWContabil> dados;
  try {
    dados = std::make_unique<TDadosWSXWContabil>(EST_Codigo, u"");
    // CarregaCredencial validates again, but there the message would get the prefix about the
    // credential; checking here first reports missing settings without it.
    dados->ValidaConfiguracoes();
    dados->CarregaCredencial();

    TComplementares complementares;
    String historico;
    // Each leg of the posting becomes one entry owned by the list, and its account is noted for
    // the error text. Legs "101" and "205" leave contas as "101\r\n205\r\n".
    for (int i = 0; i < Lancamento.ListaCompLan.Count(); ++i) {
      const TCompLAN& perna = *Lancamento.ListaCompLan.Items(i);
      auto c = std::make_unique<TComplementar>();
      c->Movimento = TConversorDeDados::ConverteCredDebToInteger(perna.CredDeb);
      c->CdConta = perna.NumeroConta;
      c->CdEstab = perna.Est;
      c->CdCentroRes = perna.CRS;
      c->Valor = TConversorDeDados::ConverteValorToFloat(perna.ValorAbsMovConta);
      complementares.push_back(std::move(c));
      contas += perna.NumeroConta + u"\r\n";
      historico = TConversorDeDados::MontaHistoricoLancamento(Lancamento);
    }
    // Both conversions come before the call, so when one of them raises, nothing has been posted
    // yet.
    const std::int32_t seq = StrToInt(Trim(Lancamento.SeqLanData));
    const TXSDateTime data = TConversorDeDados::ConverteDataToXSDateTime(Lancamento.DtFatoContabil);

    const std::int32_t numero =
        ProxyIXW(dados->EnderecoWS())->IncluiLancamento(dados->Credencial(), data, seq, historico, complementares);
    // The number has to be in the mapping before the link row is written, because that row's
    // columns are built from the posting.
    Lancamento.DadosMapeamento.Sequencial_XW = numero;
    try {
      GravaLancamentoExportado(Lancamento, dados->EMP_Contabil());
    } catch (const Exception& e) {
      // Without its link row no later save could remove the posting: take it back first.
      String mensagem = e.Message();
      try {
        // The credential is still held here, and the same converted date and returned number
        // identify the posting to remove.
        ProxyIXW(dados->EnderecoWS())->ExcluiLancamento(dados->Credencial(), data, numero);
      } catch (const Exception& e2) {
        mensagem += u"\r\nO lançamento " + IntToStr(numero) +
                    u" ficou no WebService do Brumel Contábil sem o registro de vínculo: " + e2.Message();
      }
      // Raised inside the outer try, so this message also gets masked, the credential is released
      // and the usual prefix is added.
      throw EExpected(mensagem);
    }
  } catch (const Exception& e) {
    // The object is null when its constructor raised; then only the general masking is possible
    // and there is no credential to release.
    const String mensagem = dados ? dados->Mascara(e.Message()) : MaskSecrets(e.Message());
    if (dados) LiberaAposFalha(*dados);
    if (Pos(u"FK_SDO_CON", mensagem) > 0)
      throw EExpected(u"Alguma das seguintes Contas Contábeis não existem no XW: \r\n" + contas + u"\r\n" + mensagem);
    throw EExpected(u"\r\n" + mensagem);
  }
  // After a successful send a failed release is the send's failure (the link row stays).
  try {
    // LiberaCredencial has already masked its message, so it is passed on as it comes.
    dados->LiberaCredencial();
  } catch (const Exception& e) {
    throw EExpected(u"\r\n" + e.Message());
  }
}

void ExcluiLancamentoWebService(std::int32_t Seq, const String& EST_Codigo, const String& EMP_Contabil,
                                TDateTime Data) {
  std::unique_ptr<TDadosWSXWContabil> dados;
  try {
    dados = std::make_unique<TDadosWSXWContabil>(EST_Codigo, EMP_Contabil);
    dados->CarregaCredencial();
    // The time of day is dropped before conversion: 45000.75 becomes 45000.
    const TXSDateTime data = TConversorDeDados::ConverteDataToXSDateTime(DateOf(Data));
    ProxyIXW(dados->EnderecoWS())->ExcluiLancamento(dados->Credencial(), data, Seq);
    // Inside the try, so a failed release is reported as a deletion error although the posting is
    // already gone; the error alone does not prove that it still exists.
    dados->LiberaCredencial();
  } catch (const Exception& e) {
    const String mensagem = dados ? dados->Mascara(e.Message()) : MaskSecrets(e.Message());
    if (dados) LiberaAposFalha(*dados);
    throw EExpected(u"Erro ao excluir o lançamento no WebService do Brumel Contábil. " + mensagem);
  }
}

void GravaLancamentoExportado(const TLancamento& Lancamento, const String& EMP_Contabil) {
  // The same column names serve as parameter names, which lets the values be bound instead of
  // written into the SQL. Columns A and B give "(A, B)" and "(:A, :B)".
  const auto colunas = TDespachoContabilWeb::ColunasVinculo(Lancamento, EMP_Contabil);
  String nomes, valores;
  for (const auto& coluna : colunas) {
    nomes += (nomes.empty() ? u"" : u", ") + coluna.first;
    valores += (valores.empty() ? u":" : u", :") + coluna.first;
  }
  ExecutaComando(u" insert into " + TDespachoContabilWeb::GetNomeTabela(Lancamento.Origem) + u" (" + nomes + u") " +
                     u" values " + u" (" + valores + u") ",
                 ParametrosDasColunas(colunas));
}
