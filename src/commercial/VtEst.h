#pragma once
// The establishment data an order item and the invoice documents read: one row of EST with its
// municipality (MUN) and state (UFD), filled by TVtEstabelecimento::GetESTInfo.
#include "facade/VtConst.h"
#include "platform/Types.h"

struct TDadosEstabelecimento {
  String Codigo, Nome, CNPJ;
  String EndLogradouro, EndNumero, EndComplemento, Bairro, CEP;
  // The state's two-digit code (UFD.Codigo), its abbreviation, and the same code again.
  String EST_CodigoUf, MUN_UFD_Sigla, MUN_UFD_Codigo;
  String MUN_Codigo, MUN_Nome;
  String DDD, Fone, Mnemonico, IM, InscricaoEstadual, CNAE;
  bool OptanteSimples = false;
  String RegimeEspecial;
  bool RegimeEspecialICMSSubst = false;
  String AmbienteNFSe, AmbienteNFe;
  bool IncentivoFiscal = false;
  String pws_codigo;
  int RetemIRRF = 0;
  String TipoInstalacaoCertificado, CaminhoCertificado;
  // The certificate's password: never written to a log, a message or an audit text.
  String SenhaCertificado;
  String TipoConsultaAutorizacao, TipoConsultaImpressao, DescricaoServico, DescricaoRPS;
  bool UsarDescServCustomizada = false, UnicaDescricaoServico = false, UnicaDescricaoServicoRPS = false;
  // "2.00" when the establishment has none.
  String VersaoNFE;
  // Not filled by GetESTInfo.
  TModalidadeEnvio ModalidadeEnvio = mdNormal;
  bool UtilizarCompDescricaoProduto = false, UtilizarQuebraDeLinhaNFSe = false, ApagarNumeroSerieNFSe = false,
       UtilizarDataEnvio = false, OmitirIMTomadorForaMunicipio = false, UtilizarCodProdEmpresaXWFiscal = false,
       OmitirMsgLeiTransp = false;
  String RegimeCOFINS, TokenIBPT, OrientacaoDanfe;
  bool ExibirRetencoesDadosAdicionais = false;
};

// Unit "VtEst": class routines only.
class TVtEstabelecimento {
 public:
  TVtEstabelecimento() = delete;

  // Fills Dados from establishment EST_Codigo of company EMP_Codigo, read on the current
  // connection (DefaultServerConnection) with the values bound. Codigo is the code asked for;
  // flags are true when their column is 1 (ExibirRetencoesDadosAdicionais: non-zero); an unknown
  // establishment leaves the other fields "" and false, VersaoNFE "2.00". Any failure raises
  // EExpected "Erro: " + its message + " Unidade: VtEst Metodo: GetESTInfo", with the password
  // of the establishment, where the message repeats it, shown as "***" and SenhaCertificado
  // cleared; but a dropped connection's error passes as it came (SenhaCertificado cleared too).
  static void GetESTInfo(const String& EMP_Codigo, const String& EST_Codigo, TDadosEstabelecimento& Dados);
};
