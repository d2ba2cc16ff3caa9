/*
 * Reads one establishment with its municipality and state in a single query and copies the row
 * into a plain record for the invoice code. The values are copied column by column through two
 * small readers, one for texts and one for flags, with a few columns converted on their own. A
 * failure is turned into an EExpected whose message has the certificate password masked, except
 * when the connection has dropped, where the original error goes on. On both failure paths the
 * password is wiped from the record.
 */
#include "commercial/VtEst.h"

#include "facade/VtModulos.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "platform/Strings.h"

namespace {

// The left joins keep the establishment when its municipality or state has no match; only the
// joined columns come back null then. MUN is matched by state and code together, because the code
// alone does not identify a municipality here. The aliases keep UFD.CODIGO and MUN.NOME apart from
// the establishment's own columns.
constexpr const Char* kSelectEstabelecimento =
    u"SELECT EST.NOME, EST.CNPJCPF, EST.ENDLOGRADOURO, EST.ENDNUMERO, EST.ENDCOMPLEMENTO, EST.BAIRRO, EST.CEP,\r\n"
    u"  UFD.CODIGO AS UFD_CODIGO, EST.MUN_UFD_SIGLA, EST.MUN_CODIGO, MUN.NOME AS MUN_NOME, MUN.PWS_CODIGO,\r\n"
    u"  EST.DDD, EST.FONE, EST.MNEMONICO, EST.IM, EST.IE, EST.CNAE, EST.OPTANTESIMPLES, EST.REGIMEESPECIAL,\r\n"
    u"  EST.REGIMEESPECIALICMSSUBST, EST.AMBIENTEENVIONFSE, EST.AMBIENTEENVIONF, EST.INCENTIVOFISCAL,\r\n"
    u"  EST.RETEMIRRF, EST.TIPOCERTIFICADO, EST.TSLOCALCERTIFICADO, EST.TSSENHACERTIFICADO,\r\n"
    u"  EST.TSTIPOCONSULTAAUTORIZACAONFSE, EST.TSTIPOCONSULTAIMPRESSAONFSE, EST.TSDESCRICAOSERVICONFSE,\r\n"
    u"  EST.TSDESCRICAOSERVICORPSNFSE, EST.TSDESCRICAOSERVICOCUSTOMIZADA, EST.TSUNICADESCRICAOSERVICO,\r\n"
    u"  EST.TSUNICADESCRICAOSERVICORPS, EST.VERSAONFE, EST.MODALIDADEENVIO, EST.TSUTILIZARCOMPDESCPROD,\r\n"
    u"  EST.UTILIZAQUEBRALINHANFSE, EST.TSAPAGARNUMEROSERIENFSE, EST.TSUTILIZARDATAENVIO,\r\n"
    u"  EST.TSOMITIRIMTOMADORFORA, EST.TSCPROCODESTFISCAL, EST.OMITIRMSGLEITRANSP, EST.REGIMECOFINS,\r\n"
    u"  EST.TOKENIBPT, EST.ORIENTACAODANFE, EST.EXIBIRRETENCOES\r\n"
    u"FROM EST\r\n"
    u"  LEFT JOIN MUN ON EST.MUN_UFD_SIGLA = MUN.UFD_SIGLA AND EST.MUN_CODIGO = MUN.CODIGO\r\n"
    u"  LEFT JOIN UFD ON EST.MUN_UFD_SIGLA = UFD.SIGLA\r\n"
    u"WHERE EST.EMP_CODIGO = :EMP_CODIGO AND EST.CODIGO = :EST_CODIGO";

String Texto(TNqQuery& Q, const Char* Coluna) { return Q.FieldByName(Coluna)->AsString(); }
// Only 1 counts as on: 0, null and any other number, such as 2, give false.
bool Ligado(TNqQuery& Q, const Char* Coluna) { return Q.FieldByName(Coluna)->AsInteger() == 1; }

}  // namespace

// There is no test for an empty result: reading the columns of an empty set yields blanks and
// zeros, which is how an unknown establishment comes out. A record used before is overwritten
// except for ModalidadeEnvio, which keeps the caller's value. After a failure partway, the fields
// already copied stay filled, apart from the password.
void TVtEstabelecimento::GetESTInfo(const String& EMP_Codigo, const String& EST_Codigo,
                                    TDadosEstabelecimento& Dados) {
  // Taken before the try block so that the handler can ask the same connection whether it is still
  // up.
  TNqServerConnection* const conexao = DefaultServerConnection();
  try {
    // The query is never freed here, so the holder must stay in scope for as long as q is read.
    const IPtr<IAutoQuery> holder = NewAutoQuery();
    TNqQuery& q = *holder->NewQuery(kSelectEstabelecimento);
    q.ParamByName(u"EMP_CODIGO")->SetAsString(EMP_Codigo);
    q.ParamByName(u"EST_CODIGO")->SetAsString(EST_Codigo);
    q.Open();

    // Identification and tax regime.
    Dados.Codigo = EST_Codigo;
    Dados.Nome = Texto(q, u"NOME");
    Dados.CNPJ = Texto(q, u"CNPJCPF");
    Dados.DDD = Texto(q, u"DDD");
    Dados.Fone = Texto(q, u"FONE");
    Dados.Mnemonico = Texto(q, u"MNEMONICO");
    Dados.IM = Texto(q, u"IM");
    Dados.InscricaoEstadual = Texto(q, u"IE");
    Dados.CNAE = Texto(q, u"CNAE");
    Dados.OptanteSimples = Ligado(q, u"OPTANTESIMPLES");
    Dados.RegimeEspecial = Texto(q, u"REGIMEESPECIAL");
    Dados.RegimeEspecialICMSSubst = Ligado(q, u"REGIMEESPECIALICMSSUBST");
    Dados.IncentivoFiscal = Ligado(q, u"INCENTIVOFISCAL");
    // Kept as the number stored, not reduced to a flag, so values other than 0 and 1 reach the
    // caller.
    Dados.RetemIRRF = q.FieldByName(u"RETEMIRRF")->AsInteger();
    Dados.RegimeCOFINS = Texto(q, u"REGIMECOFINS");

    // Address.
    Dados.EndLogradouro = Texto(q, u"ENDLOGRADOURO");
    Dados.EndNumero = Texto(q, u"ENDNUMERO");
    Dados.EndComplemento = Texto(q, u"ENDCOMPLEMENTO");
    Dados.Bairro = Texto(q, u"BAIRRO");
    Dados.CEP = Texto(q, u"CEP");
    Dados.EST_CodigoUf = Texto(q, u"UFD_CODIGO");
    Dados.MUN_UFD_Sigla = Texto(q, u"MUN_UFD_SIGLA");
    // Copies the field filled just above, so it must stay after that assignment.
    Dados.MUN_UFD_Codigo = Dados.EST_CodigoUf;
    Dados.MUN_Codigo = Texto(q, u"MUN_CODIGO");
    Dados.MUN_Nome = Texto(q, u"MUN_NOME");
    Dados.pws_codigo = Texto(q, u"PWS_CODIGO");

    // NF-e and NFS-e issue options.
    Dados.AmbienteNFSe = Texto(q, u"AMBIENTEENVIONFSE");
    Dados.AmbienteNFe = Texto(q, u"AMBIENTEENVIONF");
    Dados.TipoInstalacaoCertificado = Texto(q, u"TIPOCERTIFICADO");
    Dados.CaminhoCertificado = Texto(q, u"TSLOCALCERTIFICADO");
    Dados.SenhaCertificado = Texto(q, u"TSSENHACERTIFICADO");
    Dados.TipoConsultaAutorizacao = Texto(q, u"TSTIPOCONSULTAAUTORIZACAONFSE");
    Dados.TipoConsultaImpressao = Texto(q, u"TSTIPOCONSULTAIMPRESSAONFSE");
    Dados.DescricaoServico = Texto(q, u"TSDESCRICAOSERVICONFSE");
    Dados.DescricaoRPS = Texto(q, u"TSDESCRICAOSERVICORPSNFSE");
    Dados.UsarDescServCustomizada = Ligado(q, u"TSDESCRICAOSERVICOCUSTOMIZADA");
    Dados.UnicaDescricaoServico = Ligado(q, u"TSUNICADESCRICAOSERVICO");
    Dados.UnicaDescricaoServicoRPS = Ligado(q, u"TSUNICADESCRICAOSERVICORPS");
    Dados.VersaoNFE = Texto(q, u"VERSAONFE");
    // A column of blanks counts as missing too. The trim serves only this test: a version that is
    // present is kept exactly as read.
    if (Trim(Dados.VersaoNFE).empty()) Dados.VersaoNFE = u"2.00";
    Dados.UtilizarCompDescricaoProduto = Ligado(q, u"TSUTILIZARCOMPDESCPROD");
    Dados.UtilizarQuebraDeLinhaNFSe = Ligado(q, u"UTILIZAQUEBRALINHANFSE");
    Dados.ApagarNumeroSerieNFSe = Ligado(q, u"TSAPAGARNUMEROSERIENFSE");
    Dados.UtilizarDataEnvio = Ligado(q, u"TSUTILIZARDATAENVIO");
    Dados.OmitirIMTomadorForaMunicipio = Ligado(q, u"TSOMITIRIMTOMADORFORA");
    Dados.UtilizarCodProdEmpresaXWFiscal = Ligado(q, u"TSCPROCODESTFISCAL");
    Dados.OmitirMsgLeiTransp = Ligado(q, u"OMITIRMSGLEITRANSP");
    Dados.TokenIBPT = Texto(q, u"TOKENIBPT");
    Dados.OrientacaoDanfe = Texto(q, u"ORIENTACAODANFE");
    // Any non-zero value turns this on, so 2 is true here while Ligado would give false.
    Dados.ExibirRetencoesDadosAdicionais = q.FieldByName(u"EXIBIRRETENCOES")->AsInteger() != 0;
  } catch (const Exception& e) {
    // A dropped connection is the cause itself, as at every other call: its error passes as it came.
    if (conexao != nullptr && !conexao->Connected()) {
      // The bare throw below keeps the original exception type, so callers can still recognise a
      // lost connection.
      Dados.SenhaCertificado.clear();
      throw;
    }
    // The message is built and masked while the password is still in the record; clearing it first
    // would leave nothing to search for.
    String mensagem = MensagemErroExcecao(e, u"VtEst", u"GetESTInfo");
    // When the failure came before the password was read into a fresh record, there is nothing to
    // mask.
    if (!Dados.SenhaCertificado.empty())
      mensagem = StringReplace(mensagem, Dados.SenhaCertificado, u"***", rfReplaceAll);
    Dados.SenhaCertificado.clear();
    throw EExpected(mensagem);
  }
}
