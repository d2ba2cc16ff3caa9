/*
 * Builds three sets of typed settings (system-wide, per company and per user) and lays stored
 * values over their defaults. A define step clears a set and gives the keys their type and
 * default; a load step reads code and value pairs as text, from the tables CFG and CFE or from the
 * user's ini file, and passes them to LoadText. Defining must come before loading, and the
 * company's code must already be in the system when its rows are read. Loading ends by copying the
 * code masks from the company set into format objects shared with other code.
 */
#include "facade/VtConfiguracoes.h"

#include <initializer_list>
#include <memory>
#include <utility>

#include "facade/VtFormat.h"
#include "framework/data/NqField.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqClasse.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqSystem.h"
#include "platform/Currency.h"
#include "platform/Exceptions.h"
#include "platform/SecretText.h"
#include "platform/FileUtils.h"
#include "platform/IniFiles.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/TextEncoding.h"
#include "framework/ui/NqMessageBox.h"

namespace {

// ---- the catalogue

struct NamedText {
  // Both pointers refer to string literals, which live as long as the program, so the tables own
  // nothing and need no cleanup.
  const Char* name;
  // The default as text, passed on unchanged; marks such as @Documento@ and @Titulo@ are stored
  // literally here, and nothing in this code replaces them.
  const Char* value;
};

// A key paired with its own integer default, for the keys that can't share one value through
// DefineKeys.
struct NamedInteger {
  const Char* name;
  // Plain int, so the Variant built from it in DefineCompanyKeys is of integer kind, which matches
  // the stInteger type given there.
  int value;
};

// Non-zero float defaults are currency amounts (four decimals).
Variant Money(double value) { return Variant(Currency::FromDouble(value)); }

// Placeholder: the maker's support line is configured per installation.
constexpr const Char* kSupportPhone = u"(00) 0000-0000";

// stBoolean, default False (370).
constexpr const Char* kCompanyFalse[] = {
    u"ACESSOEST", u"ACESSOCUS", u"MENSAGEM", u"NAOSOLICITARCRS", u"CODIGOPROALFA",
    u"CRITICARORCAMENTO", u"BLOQUEARORCAMENTO", u"CRITICARCONTAMAE", u"CRITICACONTASUPERIOR",
    u"SUGERENOMINAL", u"SUGEREFAVORECIDONOMI", u"INTERVALOCHEQUES", u"RENUMERACHEQUES",
    u"VarChequesSemTot", u"ECHTELASERVPRESTADOS", u"CNPJFORNECEDOR", u"REPCLIENTE",
    u"BLOQUEARCRSBAIXAS", u"FiltroDataTrfCRD", u"BlValorItem", u"SUGERIRVALORSERVICO",
    u"Sinteticas", u"CHQ_LIQUIDANACOMP", u"EXIBESALDOORCDESP", u"BLOQUEARDIGITACAO",
    u"BLOQUEARDIGNAOALT", u"UNICOLANJUROMULTA", u"LANTELASERVPRESTADOS", u"UTILIZARDESCINCOND",
    u"EXIBIRCOMPALTLARGVOL", u"EXPORTCOMPALTLARGVOL", u"EXIBIRSALDOESTOQIPV", u"USARACEAUTORIZAPAG",
    u"NOTIFICARORCVIAEMAIL", u"CONTAACONTA", u"RESUMODIARIO", u"CRITICAORCPORNIVEL",
    u"APLICARREGRASORCPED", u"NOTIFICAUSANDOCRS", u"UsaDadosExtrasCLI", u"AUTOPGTO",
    u"CODIGOBARRASCPG", u"VARIOSLAN_DCP", u"ENVIAREMAILCPG", u"EMAILREGISTROCPG",
    u"EMAILENVESPELHOCPG", u"EMAILBAIXASCPG", u"CPGDOCUMENTOREPETIDO", u"CPGDocRepetidoTodFRN",
    u"CPGCAMPOFORLISTAGEM", u"CRITICATRIBUTOSCPG", u"COPETENCIACPG", u"DtVencimentoUtil",
    u"REPLICARCPGIMPOSTO", u"VISTORIADORCPG", u"BLOQUEARCPGFROTA", u"EDTDESPCPGCOMBXS",
    u"ASSOCIACPGENT", u"ASSOCIAENTPEDCPG", u"OBRIGARTITULOVCPCPG", u"TITULOUNICOVCPCPG",
    u"INDEXADORCPG", u"BLOQEDITENVCPGDES", u"COBRATEARSER", u"BloqRenumBoleto", u"INDEXADORCRE",
    u"ACRESCIMOACUMULATIVO", u"SEMPREULTIMOINDEX", u"DESVINCULACARGAS", u"GRAVANUMNOTA",
    u"GRAVANUMNOTAELET", u"GRAVANUMNOTATIT", u"SobrescreveTit", u"DEDUCAOINSS", u"DEDUCAOISS",
    u"DeducaoISSServico", u"ALTIMPOSTOSRETIDOS", u"CODIGOBARRASCRE", u"BLOQUEIACRECLIINA",
    u"BLOQUEIACRECLIINAPEV", u"GRAVAOBSCRE", u"GRAVAOBSCREOBSCRPNFS", u"SERCRERapido",
    u"COMPETENCIACRE", u"LIMITECREDITO", u"BLOQCRELIMCLI", u"CREVencAntEmis", u"pfCLIIna",
    u"UtilizaTabPrecoSer", u"BloqValorPrecoSer", u"NAOPERMVALORINFTPS", u"EFETUARSAIDAALMOX",
    u"NAOEXIBIRTELAITENS", u"INFOISSSERVICOCRE", u"GRAVANUMNFEOBSCRE", u"DELCREVINCNFSCANCEL",
    u"SUGERIRDOCCRERENEG", u"NAORENGCREORIGCARGAS", u"SUGERIRVALORSCRCRE", u"BLVALORSERVICO",
    u"CREDOCUMENTOREPETIDO", u"UTILIZADIMOB", u"INFOINSSSERVICOCRE", u"SUGERIRVENCCLIENTE",
    u"BLOQUEIACRECLIABE", u"PERMITECRECLIABE", u"ESPECSERPRORENEG", u"CONSTRIBRENEG",
    u"RATEARJUROSDESCONTOS", u"VARIOSDESCONTOSCPG", u"HISTORICODESCONTOBVP", u"CCODIGO_CPG",
    u"CESTABELECIMENTO_CPG", u"CESTAB_MNEM_CPG", u"CFORNECEDOR_CPG", u"CTIPODOC_CPG",
    u"CDOCUMENTO_CPG", u"CCHEQUE_CPG", u"CNOMINALCHEQUE_CPG", u"CCONTAFINANCEIRA_CPG",
    u"CDTEMISSAOCHEQUE_CPG", u"CCONTAFINANCEIRA_BVP", u"CTITULO_VCP", u"HistoricoAutomCPG",
    u"BaixaAntEmissCPG", u"NABAIXAUSARCCT", u"RATEARDESCJURMULTCRE", u"Utlz9DigitosSICOB240",
    u"CADCHQTERCBAIXAVHR", u"ITITVENCIMENTO_CRE", u"CCODIGO_CRE", u"CESTABELECIMENTO_CRE",
    u"CESTAB_MNEM_CRE", u"CCLIENTE_CRE", u"CTIPODOC_CRE", u"CDOCUMENTO_CRE", u"CCODIGOCLIENTE_CRE",
    u"CNOMEFANTASIA_CRE", u"CCONTAFINANCEIRA_CRE", u"CSERVICOSNOME_CRE", u"CTITVENCIMENTO_CRE",
    u"VARIOSDESCONTOSCRE", u"SUGERIROBSDOVENCBVD", u"SPRJUROSMULTA", u"CONFIRMAGERSPR",
    u"CREBLOQBAIXARETRO", u"CREOBRIJURMULBAVENC", u"PERMITEBXPARCCARTAO", u"COMISSSOBREBRUTO",
    u"VENDRECEBMES", u"UTILIZAOBSSERPARASCR", u"MESANOFINALCOBRANCA", u"PARCELASFAT",
    u"PGTOCOMISPGTOVENC", u"GERARCPGAUTOMATICO", u"CONSIDDESCONTOSCPG", u"UTILIZARCRDFRN",
    u"QUANTIDADESERVICOS", u"UTILSERVCONS", u"BLOQUEARCONTRATO", u"NAGSERVCOMSERVPREST",
    u"UTILIZATVI", u"BloquearValorTVI", u"LEMBRASELCLIFAT", u"FATSERSUSPEND",
    u"EXIBIRNUMFOLHAPEDIDO", u"EXIBIRCALCAO", u"GERACOMFAIXAFAT", u"DTCONCESSAODESC",
    u"SENHAPADRAO", u"EXPORTAROBS", u"ALTERACONTACONTABIL", u"INTEGRACHEQUES", u"NAOEXPORTARAVISTA",
    u"CFGEXPPROVISAO", u"COMPOSICAOIMPOSTOS", u"COMPIMPLANALAN", u"CREAGRUPADOPORDATA",
    u"EXPIMPCAIXACOMP", u"EXPPISCOFINSCSLLCOMP", u"ENVIADESCPREVISTO", u"SEMPREENVIARECH",
    u"BLOQLANJAEXPORTADO", u"CONTACONTABILSER", u"CONTACONTABILCRS", u"UTILIZARCENTROBAIXA",
    u"UTILIZAWSXW", u"UTILIZACADAUTOWSXW", u"ENVIARLANWSCONTABIL", u"CRITICADOCVAZIOCPG",
    u"CRITICADOCVAZIOCRE", u"INTEGRACPGFISCALDOS", u"INTEGRACPGFISCALLAN", u"MOSTRAEXPFISCALNFS",
    u"ExportTodosPRO", u"ENVIACODTRIBMUNSERNF", u"ENVNOTASERVALBRUFIS", u"UTILTELAXWFISCAL",
    u"NAOABRENFE", u"UTILIZACODXWFISCAL", u"INTEGRADOCARGAS", u"BAIXACRECARGAS",
    u"INTEGRADOELETRON", u"INTEGRAELETRONWS", u"NFEHABILITADO", u"DESCPREVFAT",
    u"NAOCRITLOGCLIEXTELE", u"INTEGTECNOSPEED", u"VALESQANTENV", u"NAOENVIAVALORTECSP",
    u"ENVIARNFSEAPOSAOTORI", u"VALESQNFEANTENV", u"NAOCRITLOGCLIEXTTEC", u"UTILIZARHORAEMISSNF",
    u"INTEGSOFTWAREEXPRESS", u"INTEGRADOGEARMAN", u"USARHTTPSGEARMAN", u"NFSEHABILITADO",
    u"ENVIARDATAVENCCRE", u"ENVQTDVLRUNITSERCRE", u"EnviaOBSNFS", u"NAOENVIAVALOR",
    u"UTILIZAELETRONITENS", u"UTILIZAELETRONSERVS", u"INTEGRADOZORVA", u"INTEGRADOPREVIX",
    u"EFETSAIDAALMOXNFS", u"NAOEXIBTELAITEMNFS", u"UsaDadosExtrasNFS", u"BloqRenumNFS",
    u"BloqRepetirNumNFS", u"NaoCriticarCFOP", u"NumerarPorEst", u"NumerarPorSerie",
    u"NaoMostrarObservacao", u"VisuaNotaSemNumerar", u"PNFVALOROUTRASDESP", u"SUGERIRTRANSCLI",
    u"CANCELAVENCCRE", u"RETEMIMPOSTOS", u"RETEMESTCPG", u"NAOAGRCONTPAGTRIB", u"IRRFBASEDTEMISSAO",
    u"PISBASEDTBAIXA", u"UTILIZAOBSCPGORIGEM", u"DOCNOMEFRNCPGORIGEM", u"DOCCPGORIGEM",
    u"NOMEFRNCPGORIGEM", u"SPUTILIZARAFR", u"BAIXAPARCIALAFR", u"BLOQADIANTFORNABERTO",
    u"PERCRATEIOLAN", u"EFETSAIDAALMOXPEV", u"SUGERIRVALORSCRPEV", u"BlValorServicoPEV",
    u"PEVUSUARIOCADASTROU", u"NAOSUGPRAZPAGCAMPTIT", u"BLOQUEIAPEVCLIABE", u"PERMITEPEVCLIABE",
    u"BLOQCREQTDMAIORITENS", u"GERARCREDEPEV", u"EDTPEVCREPARSAIVIN", u"EditarPEVComSIT",
    u"UTILIZARAPROVPEV", u"SPUTILIZARACL", u"ACLCREDCOM", u"CONTABILIZAHORAS", u"SERVICOVISITA",
    u"INTEGRAPABX", u"CONTROLACHM", u"ENCERRACHAMADOAUTO", u"UTILESTSER", u"ALTCOLRETVIS",
    u"ALERTARATENDIMENTO", u"VisitaEmAberto", u"BLOQUEARDATAPREVISAO", u"BloqDtPrevisaoImp",
    u"CRITICAVISITA", u"ALTERADADOSCLIENTE", u"GERARSPR", u"REMOVEROBRIGNUMDOP", u"UTILIZAROPO",
    u"UTILTABPRECOUSU", u"SINCRONIZARCLIPRS", u"BLOQUEARAVE", u"SELECIONARTAV", u"QuantidadeItens",
    u"NaoExibirCdPRO", u"UtilizarDescItemEPR", u"GerarArquivoPRO", u"ClassificarItens",
    u"UTILIZARCODINTERNO", u"FILTRARFRNITENS", u"INCLUIRFRNITENS", u"AplicarFiltro",
    u"CarregarHistorico", u"SUGEROBSIREPARAFIC", u"SUGERCODIGOPARAFIC", u"UTILIZAOBSFRNCOLETA",
    u"MOSTRARITCODCOLETA", u"UTILIZAROBSREQCOL", u"EXIBLOCALENTREGARIT", u"UTILIZACADASTUNIDADE",
    u"UTILIZAFATORCONVFIC", u"QTDESUGERIDA", u"UTILIZACONDPREV", u"EXIBIRQTDDISPONAGRID",
    u"SugerirLoteValItem", u"GRAVACODSAIDAOBSLAN", u"IMPRIMESAIDA", u"UTILIZARCUSTOMEDIONF",
    u"CONCEITOFRNENTALM", u"CADASTRAFRNITENS", u"EntradaEditarCPG", u"SugerirValorTotalCPG",
    u"FretePedidoTotalCPG", u"INFORMAVALORTOTALIEN", u"INFVALORICMSSUBST", u"INFVALORICMSDIF",
    u"INFVALORIPI", u"BLOQUEARENTMAIORPED", u"INFBASEALIQICMS", u"GrArquivoENT", u"GrArquivoDIF",
    u"CONFRONTAPEDXML", u"OBRIGAPED", u"BLOQUEAREDIVALITEM", u"VINCMAISDEUMITE", u"USARCODFORIMPNF",
    u"USARCONTROLELOTEITEM", u"VALIDADEMINIMA", u"DescIENCalcCM", u"UtilizaRPD_REN",
    u"PEDIDOSAPROVADOS", u"SUGERIRPRECOITEM", u"NAOMSGCPGENTRADA", u"BLOQUEAREDICAOPEDAPR",
    u"UTILIZARAPROVPED", u"BLOQUEARPEDDATARETRO", u"RATEARFRETEITEM", u"CPFOBSREQ",
    u"RATEARCPGALMOX", u"CESLocalEntrega", u"CONTROLAVALIDADE", u"EXISTELOTEVALMENOR",
    u"CONTROLAMEDICAO", u"CONCEITOFRN", u"EXIBIRESTOQUEMINRIT", u"NAOPERMAJUSTECOMANT",
    u"GerarNFSdeTES", u"APROVACAOREQUISICAO", u"BLOQUEAREDICAOREQAPR", u"UTILIZAUSUESPONSAVEL",
    u"EXIBIRCUSTMEDIRE", u"EXIBIRVALULTCOMPIRE", u"UTILIZADATALIMITE", u"UTILDATALIMITEREQ",
    u"UTILDTLIMITEITREQ", u"BLOQUEDATAREQUISICAO", u"ENVEMAUSUAPROVRIT", u"ENVEMAUSURESPRIT",
    u"UTILTELAPATRIO", u"EXPORTAINVENTARIO", u"EXPORTARLANSAIDASALM", u"CALCULAPESO", u"ALTERAPESO",
    u"PERMITENOMEITENSREP", u"USARNOVOGERADORNF", u"ATUCTOLOGIN", u"USARESIDUOCTO",
};

// stBoolean, default True (27).
constexpr const Char* kCompanyTrue[] = {
    u"UTILIZARMESANO", u"BLOQCRITCONTANAOORC", u"NAOSUGERENOMINAL", u"ValidadeResetNrSerie",
    u"SUGERIRDTVENCPARATIT", u"NOTIFICAUSANDOAUDIT", u"CREDOCREPETIDOTODCLI", u"COBSERVACAO_CPG",
    u"COBSERVACAO_CRE", u"SUGERIROBSDOCREBVD", u"ALERTACOMISSAO", u"UTILIZAOBSSCLPARACRE",
    u"GERAAUTOCOMSER", u"PERGUNTACOMSER", u"SENHAPADRAOXWP", u"INTEGRAELETRONCLIENT",
    u"DESVINCULACRE", u"TRIBUTOSONLINE", u"NAOCRItICARCFOPPEV", u"GerarNFSdeSIT",
    u"INFFRETECABECALHOENT", u"CONSPESORATEIOFRETE", u"PERGUNTACADASTRACPG", u"AUDITARPROCESTOQUE",
    u"APENASLOTESALDODISP", u"QTDITENESTOQUERIT", u"QTDABERTODISPRIT",
};

// stString, default empty (269).
constexpr const Char* kCompanyEmptyText[] = {
    u"EST_MATRIZ", u"CRS_PADRAO", u"IMAGEMEMAIL", u"LINKIMAGEMEMAIL", u"CRECDUPLEMAIL",
    u"BOLETOEMAIL", u"MAXEMAILSCXM", u"ASSUNTOENVIOEMAIL", u"EMAILREMETENTE",
    u"NOMEAPRESENTARREMET", u"RECEPTORCONFRECBOL", u"ASSENVEMARECDUP", u"ASSENVEMACARTACOB",
    u"ASSENVEMACARTAQUITA", u"CORPOCARTACOBEMAIL", u"CORPOCARTAQUITAEMAIL", u"ASSENVEMACOLETPREC",
    u"CORPOCOLTPRECEMAIL", u"RESPPARACOLTPREEMAIL", u"CON_Apropriacao", u"ANAVERTORCAMENTO",
    u"CNTCONTABDESCINCOND", u"CamposExtrasCLI1", u"CamposExtrasCLI2", u"CamposExtrasCLI3",
    u"CamposExtrasCLI4", u"CamposExtrasCLI5", u"CamposExtrasCLI6", u"CamposExtrasCLI7",
    u"CamposExtrasCLI8", u"CamposExtrasCLI9", u"CamposExtrasCLI10", u"REMETENTEFIN",
    u"EMAILENVARQDADOSBOL", u"CRSDESTINO", u"CESCODIGO", u"REQUISITANTE", u"SER_RENEG",
    u"MDS_RENEG", u"PRO_RENEG", u"DESCRECEBIDO", u"HISTDESCRECEBIDO", u"JUROSPAGOS",
    u"HISTJUROSPAGOS", u"MULTASPAGOS", u"HISTMULTASPAGOS", u"CRS_CPG", u"CRDDEVOLUCAO",
    u"DESCCONCEDIDO", u"TAXAADC", u"TARIFACOBBAN", u"HISTDESCCONCEDIDO", u"HISTJUROSAPLICADOS",
    u"HISTMULTA", u"JUROSAPLICADOS", u"MULTA", u"CRS_CRE", u"SPR_SERJuros", u"SPR_MDSJuros",
    u"SPR_SERMulta", u"SPR_MDSMulta", u"TIPODOCCPGCOMISSAO", u"CRSCPGCOMISSAO", u"CRDCPGCOMISSAO",
    u"TPSUTILIZADA", u"EMPCONTABIL", u"DRIVERNAME", u"USERNAME", u"PATHDBXW", u"PASSWORD",
    u"XWCLIPADRAO", u"PISEXPORTACONT", u"COFINSEXPORTACONT", u"CSLEXPORTACONT", u"ISSEXPORTACONT",
    u"IRRFEXPORTACONT", u"INSSEXPORTACONT", u"IPIEXPORTACONT", u"IPIRECEXPORTACONT",
    u"ICMSEXPORTACONT", u"ICMSRECEXPORTACONT", u"ENDERECOWSXW", u"USUARIOWSXW", u"PASSWORDWSXW",
    u"CONTAMAEFRNWSXW", u"CONTAMAECLIWSXW", u"CONTAMAECONWSXW", u"CONTAMAESERWSXW",
    u"CONTAMAESERWCRS", u"CRSTCFWSXWCONTABIL", u"CONTAPADRAOFRN", u"HPDESCRECEBIDOS",
    u"HPJUROSPAGOS", u"HPDESCCONCEDIDOS", u"HPJUROSRECEBIDOS", u"HPMULTAAPLICADA", u"HPMULTASPAGAS",
    u"HPTAXASADC", u"HPLAN", u"HPAFR", u"HPDAF", u"HPACL", u"HPDAC", u"EXEXWFISCAL", u"USUXWFISCAL",
    u"SENHAXWFISCAL", u"EMPXWFISCAL", u"ENDBANCOCARGAS", u"EMPPESSOAL", u"DRIVERNAMEXWP",
    u"USERNAMEXWP", u"PATHDBXWP", u"PASSWORDXWP", u"ELETRONDOCEMITIR", u"ELETRONDOCANCELAR",
    u"ELETRONDOCRECEBER", u"ELETRONAMBIENTE", u"ELETRONNOE_CODIGO", u"DIRTECSPDRAIZ",
    u"DIRTECSPDTX2NFSE", u"DIRTESPDXMLNFSE", u"DIRTECSPDXMLNFSEASS", u"DIRTECSPDXMLNFSETRAN",
    u"DIRTECSPDXMLNFSECANC", u"DIRTECSPDPDFNFSE", u"DIRTECSPDTX2NFE", u"DIRTESPDXMLNFE",
    u"DIRTECSPDXMLNFEASS", u"DIRTECSPDXMLNFETRAN", u"DIRTECSPDXMLNFECANC", u"DIRTECSPDXMLNFEINU",
    u"DIRTECSPDXMLCCE", u"DIRTECSPDPDFNFE", u"TECSPDNFENOE", u"CRSSOFTWAREEXPRESS",
    u"CRDSOFTWAREEXPRESS", u"CONSOFTWAREEXPRESS", u"SERSOFTWAREEXPRESS", u"MDSSOFTWAREEXPRESS",
    u"CLISOFTWAREEXPRESS", u"ENDCONADMGEARMAN", u"TOKENGEARMAN", u"NFSELETRDOCEMITIR",
    u"NFSEELETRDOCANCELAR", u"NFSEELETRDOCRECEBER", u"ELETRONENDERECOWS", u"CNPJWSELETRON",
    u"USUARIOWSELETRON", u"SENHAWSELETRON", u"ELETROENDERWSNFSe", u"CNPJWSELETRONNFSe",
    u"USUWSELETRONNFSe", u"SENHAWSELETRONNFSe", u"ENDSERVZORVA", u"USUARIOZORVA", u"SENHAZORVA",
    u"ENDSERVPREVIX", u"USUARIOPREVIX", u"SENHAPREVIX", u"CFOP", u"STA", u"STB", u"CRSORIGEM",
    u"CamposExtrasNFS1", u"CamposExtrasNFS2", u"CamposExtrasNFS3", u"CamposExtrasNFS4",
    u"CamposExtrasNFS5", u"CamposExtrasNFS6", u"CamposExtrasNFS7", u"CamposExtrasNFS8",
    u"CamposExtrasNFS9", u"CamposExtrasNFS10", u"CamposExtrasNFS11", u"CamposExtrasNFS12",
    u"CamposExtrasNFS13", u"CamposExtrasNFS14", u"CamposExtrasNFS15", u"STISSNFS", u"MUNUFDSigla",
    u"MUNUFDCodigo", u"MUNCodigo", u"DEFGRPCRD", u"MASKEDTCRD", u"DEFGRPCRS", u"MASKEDTCRS",
    u"DEFGRPAPU", u"MASKEDTAPU", u"EST_IRRF", u"FRN_IRRF", u"TDC_IRRF", u"CON_IRRF", u"CRS_IRRF",
    u"CRD_IRRF", u"FRN_ISS", u"TDC_ISS", u"CRS_ISS", u"CRD_ISS", u"CON_ISS", u"EST_INSS",
    u"FRN_INSS", u"TDC_INSS", u"CRS_INSS", u"CRD_INSS", u"CON_INSS", u"EST_PIS", u"FRN_PIS",
    u"TDC_PIS", u"CRS_PIS", u"CRD_PIS", u"CON_PIS", u"EST_ICMS", u"FRN_ICMS", u"TDC_ICMS",
    u"CRS_ICMS", u"CRD_ICMS", u"CON_ICMS", u"PERIODICVENCIMICMS", u"DIAVENCICMS", u"HISTISSCPG",
    u"HISTIRRFCPG", u"HISTINSSCPG", u"HISTPISCOFINSCSLLCPG", u"HISTICMSCPG", u"CRS_AFR", u"CRD_AFR",
    u"CON_AFR", u"CRSORIGEMPEV", u"CRSDESTINOPEV", u"CESCODIGOPEV", u"REQUISITANTEPEV", u"CRS_ACL",
    u"CRD_ACL", u"CON_ACL", u"HORASALERTA", u"REMETENTEATE", u"SUPORTEEST", u"VISITACRS",
    u"VISITACRD_ATE", u"VISITACRD_VIS", u"VISITATDC", u"VISITASER", u"VISITAMDS", u"STISS",
    u"ATEDIMENTOSER", u"ATENDIMENTOMDS", u"TPAPADRAO", u"PERIODICIDADEVISITA", u"MUNUFDSIGATEND",
    u"MUNUFDCODATEND", u"MUNCODATEND", u"CRD_CUS", u"CRS_CUS", u"MDS_CUS", u"STC_CUS", u"TAVVISITA",
    u"TAVAGENDAMENTO", u"GrArquivoPROtxt", u"GrArquivoPROGLA", u"CON_LanSaida", u"CRS_LanSaida",
    u"GrArquivoENTTXT", u"GrArquivoENTGLA", u"GrArquivoDIFTXT", u"GrArquivoDIFGLA", u"EXEPATRIO",
    u"USUPATRIO", u"SENHAPATRIO", u"EMPPATRIO",
};

// stString with a default (23).
constexpr NamedText kCompanyTexts[] = {
    {u"CLI_Identificacao", u"R"},
    {u"REGIMEPGTOCOMIS", u"P"},
    {u"PADRAOEXPCONTABIL", u"0"},
    {u"HPPROVISAOCRE", u"Vr. venda a prazo ref. NF.: @Documento@"},
    {u"HPBVD", u"Rec. duplicata de nº: @Titulo@"},
    {u"HPBVH", u"Rec. cheque ref. título de nº: @Titulo@"},
    {u"HPBVC", u"Rec. cartão ref. título de nº: @Titulo@"},
    {u"HPPROVISAOCPG", u"Vr. aquisição ref. NF.: @Documento@"},
    {u"HPBVP", u"Pg. duplicata de nº: @Titulo@"},
    {u"TRIBUTACAOISS", u"4"},
    {u"ESPECIEPADRAO", u"NF1"},
    {u"REMETENTE", u"Remetente"},
    {u"DESTINATARIO", u"Destinatário"},
    {u"ENTREGADOR", u"Entregador"},
    {u"RECEBEDOR", u"Recebedor"},
    {u"MASKGRPCES", u"9.99.999.9999"},
    {u"MASKEDTCES", u"9.99.999.9999"},
    {u"CFOPSIT", u"5557"},
    {u"CFOPDIF", u"5556"},
    {u"STAALM", u"0"},
    {u"STBALM", u"90"},
    {u"ESPECIEALM", u"NF1A"},
    {u"NOTLOTEAVISOBLOQ", u"A"},
};

// stInteger, default 0 (45).
constexpr const Char* kCompanyZeroInteger[] = {
    u"BRUMELINFORMATICA", u"DTATUALIZACAOCLI", u"CORCABECALHOEMAIL", u"CXMLimiteEmailsPEN",
    u"NOMEFNTSOBSCREBOL", u"NOMEFNTSRECDUPLIC", u"CRITICAPERCVLRORC", u"NIVELORCAMENTOAUDIT",
    u"EMAILESPELHOCPG", u"ICODIGO_CPG", u"IESTABELECIMENTO_CPG", u"IESTAB_MNEM_CPG",
    u"IFORNECEDOR_CPG", u"ITIPODOC_CPG", u"IDOCUMENTO_CPG", u"IOBSERVACAO_CPG", u"ICHEQUE_CPG",
    u"INOMINALCHEQUE_CPG", u"ICONTAFINANCEIRA_CPG", u"IDTEMISSAOCHEQUE_CPG",
    u"ICONTAFINANCEIRA_BVP", u"ITITULO_VCP", u"ICODIGO_CRE", u"IESTABELECIMENTO_CRE",
    u"IESTAB_MNEM_CRE", u"ICLIENTE_CRE", u"ITIPODOC_CRE", u"IDOCUMENTO_CRE", u"IOBSERVACAO_CRE",
    u"ICODIGOCLIENTE_CRE", u"INOMEFANTASIA_CRE", u"ICONTAFINANCEIRA_CRE", u"ISERVICOSNOME_CRE",
    u"PRAZOFATURA", u"DtVencimento", u"FATPROPORCIONAL", u"PROPORCIONALIZARPIS",
    u"AutomatizaAnotacoes", u"GERAAUTOCOM", u"PERCFIXOCOMISSAOITEM", u"EXPORTAR", u"EXPORTARXWP",
    u"FATURASDIASAVISTA", u"CASASDECIMAISCOL", u"QTDAPROVNECESPED",
};

// stInteger with a default (15); the colour keys hold RGB values (grey 808080, silver C0C0C0).
constexpr NamedInteger kCompanyIntegers[] = {
    {u"CORCORPOEMAIL", 8421504},
    {u"CORFONTEEMAIL", 12632256},
    {u"QTDAUTPAG", 1},
    {u"DIAFATURAMENTO", 18},
    {u"TIPOCOMSER", 1},
    {u"SUBSISTEMAXWFISCAL", 3},
    {u"TIPODECERTIFICADO", 1},
    {u"NFDECIMAIS", 2},
    {u"QTDAPROVNECESPEV", 1},
    {u"PRAZOPENDENCIA", 5},
    {u"CRITICADIAS", 5},
    {u"PRDECIMAIS", 2},
    {u"PRDECVALOR", 2},
    {u"QTDAPROVNECESRIT", 1},
    {u"PORTAPATRIO", 60090},
};

// Defines every name of one table with the same type and default. N is deduced from the array
// passed by reference, so a table can grow without a count to maintain; a bare pointer would not
// compile, because its length would be lost.
template <std::size_t N>
void DefineKeys(TSettings& settings, const Char* const (&names)[N], TSettingType type, const Variant& value) {
  // The one Variant is built at the call and passed by reference for all the names, so a table can
  // hold only keys whose default is identical.
  for (const Char* name : names) settings.DefineValue(name, type, value);
}

// Fills the company set. Keys that share a default come from the plain tables, keys with a default
// of their own from the paired tables, and the few floats and dates are written out one by one. A
// new key belongs in the table of its type and default; listed in two tables it would be defined
// twice, with the later call's default coming last. The counts in the comments above the tables
// are not checked by anything, so they have to be kept up by hand.
void DefineCompanyKeys(TSettings& settings) {
  // Clearing has to stay ahead of the first definition; further down it would discard the keys
  // defined above it.
  settings.Clear();
  // The bare false turns into a Variant of boolean kind, in step with stBoolean. The same pairing
  // of type and value holds for the table calls below: true with stBoolean, an empty String with
  // stString and 0 with stInteger.
  DefineKeys(settings, kCompanyFalse, stBoolean, false);
  DefineKeys(settings, kCompanyTrue, stBoolean, true);
  DefineKeys(settings, kCompanyEmptyText, stString, String());
  // Each entry brings its own default, hence a direct loop instead of DefineKeys: CFOPSIT gets
  // "5557" and CFOPDIF gets "5556", both as text even though they look like numbers.
  for (const NamedText& key : kCompanyTexts) settings.DefineValue(key.name, stString, key.value);
  DefineKeys(settings, kCompanyZeroInteger, stInteger, 0);
  // Same pattern for integers: DIAFATURAMENTO starts at 18 and PORTAPATRIO at 60090 until a CFE
  // row for the company replaces them.
  for (const NamedInteger& key : kCompanyIntegers) settings.DefineValue(key.name, stInteger, key.value);
  settings.DefineValue(u"PERCENTUALJUROS", stFloat, 0);
  settings.DefineValue(u"MULTASUGERIDA", stFloat, 0);
  settings.DefineValue(u"VLRMINFATURA", stFloat, 0);
  // These two zeros go in as Currency, while the other float defaults of this set are plain
  // integer zeros. Writing 0 here instead of Money(0) would change the kind of the Variant handed
  // to DefineValue.
  settings.DefineValue(u"ALIQICMS", stFloat, Money(0));
  settings.DefineValue(u"ALIQICMSSUBS", stFloat, Money(0));
  settings.DefineValue(u"PERCVARIACAOITEM", stFloat, 0);
  settings.DefineValue(u"PERCVARIACAOQTDPRO", stFloat, 0);
  settings.DefineValue(u"VlrMinPed", stFloat, 0);
  // The four limits of the typing periods start at a zero date-time. Code that reads them must
  // expect 0 when the company has stored no date.
  settings.DefineValue(u"DTINICIALDIGITACAO", stDateTime, 0);
  settings.DefineValue(u"DTFINALDIGITACAO", stDateTime, 0);
  settings.DefineValue(u"DTINICIALDIGNAOALT", stDateTime, 0);
  settings.DefineValue(u"DTFINALDIGNAOALT", stDateTime, 0);
  // The one date default that isn't zero. Day and month are both 01, so the text gives the same
  // date whether it is read day first or month first; another date would depend on the order
  // SafeStrToDate expects.
  settings.DefineValue(u"DATACUSTOMEDIO", stDateTime, Variant::FromDate(SafeStrToDate(u"01/01/2008")));
}

// Fills the set whose values come from the user's ini file in LoadLocalSettings. The defaults here
// are what a user gets for a key that has no line in the LocalSettings section.
void DefineLocalKeys(TSettings& settings) {
  settings.Clear();
  settings.DefineValue(u"IMPMATRIC", stBoolean, false);
  settings.DefineValue(u"IMPUSB", stBoolean, false);
  settings.DefineValue(u"NAOEXIBIRFILTROS", stBoolean, false);
  settings.DefineValue(u"IMPTAMPAPEL", stInteger, 1);
  // The margins are whole numbers and both start at 10; a line such as LEFTMARGIN=15 in the user's
  // file replaces just the left one.
  settings.DefineValue(u"LEFTMARGIN", stInteger, 10);
  settings.DefineValue(u"RIGHTMARGIN", stInteger, 10);
  settings.DefineValue(u"IMGAMBTRAB", stString, String());
  settings.DefineValue(u"ALERTABACKUP", stBoolean, false);
  settings.DefineValue(u"IMPVLRNEG", stInteger, 1);
  settings.DefineValue(u"NUMERARBOLETOS", stBoolean, false);
  settings.DefineValue(u"DATASSEMFORMATACAO", stBoolean, false);
  settings.DefineValue(u"NAOENVEMAILSPEND", stBoolean, false);
  settings.DefineValue(u"UTILIZARBEMATECH4000", stBoolean, false);
  // A port name and not a number, so it is kept as text; the model below it is an integer.
  settings.DefineValue(u"PORTABEMATECH4000", stString, u"LPT1");
  settings.DefineValue(u"MODELOBEMATECH4000", stInteger, 1);
  // Loaded differently from its neighbours: when the user's file has a line for this key,
  // LoadLocalSettings ignores the text on that line and takes the content of the receipt layout
  // file instead. Renaming the key here means renaming it there too.
  settings.DefineValue(u"TEXTOBAMATECH1", stString, String());
  settings.DefineValue(u"AUTENTICARDOCUMBEMAT", stBoolean, false);
  settings.DefineValue(u"IMPPASTAPADRAO", stString, String());
  settings.DefineValue(u"IMPPASTAESPEC", stString, String());
  settings.DefineValue(u"IMPUTILPASTAESPEC", stBoolean, false);
  settings.DefineValue(u"IMPAUTOMATICAMENTE", stBoolean, false);
  settings.DefineValue(u"NAOSOBREFRNCLI", stBoolean, false);
  settings.DefineValue(u"MENSAGEMNUMERARNOTAS", stBoolean, false);
  // The only boolean of the local set that starts as true; a user has to switch it off explicitly
  // in the ini file.
  settings.DefineValue(u"MENSAGEMGERARNOTAS", stBoolean, true);
  settings.DefineValue(u"LISTANFS", stBoolean, false);
  settings.DefineValue(u"ABRIRCADASTRONOTAS", stBoolean, false);
  settings.DefineValue(u"MENGERARNOTASCRERAPI", stBoolean, false);
  settings.DefineValue(u"MENSCONTAB", stBoolean, false);
}

// ---- the load

// A query without owner on the connection, its text parameters bound, opened; freed by the
// caller's pointer.
std::unique_ptr<TNqQuery> OpenQuery(TNqServerConnection& connection, const String& sql,
                                    std::initializer_list<std::pair<StringView, String>> params = {}) {
  // Created without an owner, so the unique_ptr is the only one to free the query. Giving it an
  // owner as well would risk freeing it twice. If a later step throws, the pointer frees the query
  // on the way out.
  auto query = std::make_unique<TNqQuery>(nullptr);
  // The query receives the address of the connection, so the connection must outlive the pointer
  // returned. The callers here keep the query in a local variable, which ends before their
  // connection argument does.
  query->SetServer(&connection);
  // The text goes in before the values are bound, because ParamByName looks up the parameters
  // named in it, such as :EMP_Codigo.
  query->SQL()->SetText(sql);
  // The values are bound as strings and never joined into the SQL, so a quote inside a company
  // code can't alter the statement. With the default empty list the loop does nothing, as for the
  // CFG query.
  for (const auto& [name, value] : params) query->ParamByName(String(name))->SetAsString(value);
  // Opening comes last, once connection, text and values are in place. It leaves the query on its
  // first row, or at Eof when there is none, which is why the callers test Eof before their first
  // Next.
  query->Open();
  return query;
}

// The text ends in "|" and the message of the exception is appended straight after it, so the
// separator must stay the last character.
constexpr StringView kConversionWarning =
    u"Houve um problema ao converter dados, verifique informações de datas e números e tente novamente.|";

// Lays the CFE rows of the current company over the defaults. It picks the rows by the code held
// in the Enterprise object, so that code must be set first; for a code without rows the loop never
// runs and the defaults remain. A failed conversion goes straight to the caller, without the
// warning that CarregaConfiguracoesSistema shows.
void LoadCompanySettings(TNqSystem& system, TNqServerConnection& connection) {
  TSettings& settings = *system.Enterprise()->Settings();
  const auto query =
      OpenQuery(connection, u"select Codigo,Valor from CFE where EMP_Codigo = :EMP_Codigo",
                {{u"EMP_Codigo", system.Enterprise()->Code}});
  for (; !query->Eof(); query->Next()) {
    // Code and value are both read as text, whatever the key's type, because the conversion is
    // left to LoadText.
    const String code = query->FieldByName(u"Codigo")->AsString();
    const String value = query->FieldByName(u"Valor")->AsString();
    // Written before LoadText, so when a value can't be converted the last "Codigo:" line in the
    // log names the row that stopped the load. A value is replaced by *** on the strength of its
    // key's name alone: a new key that holds a password needs a name that IsSecretName recognises,
    // or its value is logged as it stands.
    WriteLog(u"Codigo: " + code + u"; Valor: " + (IsSecretName(code) ? String(u"***") : value));
    settings.LoadText(code, value);
  }
}

// Lays the lines of the user's LocalSettings section over the local defaults. It needs the
// system's User object, which supplies the path of the file; an empty section leaves the defaults
// as they are.
void LoadLocalSettings(TNqSystem& system) {
  TSettings& settings = *system.LocalSettings();
  const TMemIniFile ini(system.User()->ConfigFile());
  TStringList lines;
  // Gives the section as whole "key=value" lines, which the loop below splits itself.
  ini.ReadSectionValues(u"LocalSettings", &lines);
  for (int i = 0; i < lines.Count(); ++i) {
    const String line = lines.Strings(i);
    // Only the first "=" separates, so a value may contain more of them. For LEFTMARGIN=15 the
    // position is 10: the key is the first 10 characters and the value starts at 11. For
    // IMPPASTAPADRAO=C:\A=B the value is C:\A=B.
    const std::size_t equals = line.find(u'=');
    // Without an "=" the position is npos and substr returns the whole line, so the line counts as
    // a key with an empty value. The npos test below is needed because npos + 1 wraps round to 0
    // and would return the whole line as the value too.
    const String key = line.substr(0, equals);
    // The receipt text has several lines and can't sit on one ini line, so the entry only triggers
    // the reading of the layout file, whatever stands after its "=". Without the entry the file
    // isn't read and the default stays. The comparison ignores case.
    if (SameText(key, u"TEXTOBAMATECH1"))
      settings.LoadText(key, CarregaLayoutRecibo());
    else
      settings.LoadText(key, equals == String::npos ? String() : line.substr(equals + 1));
  }
}

// The receipt layout is a small text file; anything larger is no layout.
constexpr std::int64_t kMaxReceiptLayoutBytes = 1 << 20;

}  // namespace

// Defines the system set alone and can be called without the other two, for instance ahead of
// CarregaConfiguracoesSistema. It clears the set first, so values loaded earlier are lost and have
// to be loaded again.
void DefineConfiguracoesSistema(TNqSystem& aSystem) {
  TSettings& settings = *aSystem.Settings();
  settings.Clear();
  // The date-time next to the support phone starts at zero, meaning that nothing has been stored
  // for it yet.
  settings.DefineValue(u"SUPPHONEUPQP", stDateTime, 0);
  settings.DefineValue(u"SUPPHONEQP", stString, kSupportPhone);
  settings.DefineValue(u"ASYNCMODE", stBoolean, false);
  settings.DefineValue(u"ACESSOREMOTO", stBoolean, false);
  settings.DefineValue(u"ENDERECOBANCOREMOTO", stString, String());
  settings.DefineValue(u"DELETARTEMP", stBoolean, false);
  // The five keys from here to OPCOESCABECALHO start as true, unlike the switches around them, so
  // an installation with no CFG rows has them on.
  settings.DefineValue(u"IMPLIC", stBoolean, true);
  settings.DefineValue(u"IMPUSU", stBoolean, true);
  settings.DefineValue(u"IMPHORA", stBoolean, true);
  settings.DefineValue(u"IMPEMPRESA", stBoolean, true);
  settings.DefineValue(u"OPCOESCABECALHO", stBoolean, true);
  settings.DefineValue(u"EMPSOFTWARE", stBoolean, false);
  settings.DefineValue(u"DTDOWNLOAD", stBoolean, false);
  settings.DefineValue(u"SEXIDACLI", stBoolean, false);
  settings.DefineValue(u"AUTENTICACAOSMTP", stBoolean, false);
  settings.DefineValue(u"REQUERSSLTLS", stBoolean, false);
  settings.DefineValue(u"USUARIOSMTP", stString, String());
  settings.DefineValue(u"SENHASMTP", stString, String());
  settings.DefineValue(u"PASTAANEXAR", stString, String());
  settings.DefineValue(u"SMTPSERVER", stString, String());
  settings.DefineValue(u"SMTPPORT", stInteger, 0);
  settings.DefineValue(u"DIASALERTABACKUP", stString, String());
  settings.DefineValue(u"PROTECAOENCERRAMENTO", stBoolean, false);
  settings.DefineValue(u"NAOPERMDESATVCSALDO", stBoolean, false);
  settings.DefineValue(u"DESATIVARUSUARIOQRX", stBoolean, false);
  settings.DefineValue(u"ALTERARNATUREZALAN", stBoolean, false);
  // Money rounds to four decimals, so the double nearest to 41.66 is held as exactly 41.6600. The
  // three state keys below start at a plain integer 0.
  settings.DefineValue(u"ICMSDEDUCAO", stFloat, Money(41.66));
  settings.DefineValue(u"ICMSDEDUCAOCE", stFloat, 0);
  settings.DefineValue(u"ICMSDEDUCAOPE", stFloat, 0);
  settings.DefineValue(u"ICMSDEDUCAOPI", stFloat, 0);
  settings.DefineValue(u"REDUCAODESCRICAONOTA", stString, u"Redução da base de cáculo do ICMS");
  settings.DefineValue(u"MAJORARVLRICMS", stBoolean, true);
  settings.DefineValue(u"DEDUCAOVALORRETICMS", stBoolean, true);
  settings.DefineValue(u"BloquearNFS", stBoolean, false);
  settings.DefineValue(u"BaseICMSDif", stBoolean, false);
  settings.DefineValue(u"ICMSDiferido", stBoolean, false);
  settings.DefineValue(u"TDC_PADRAO", stString, String());
  settings.DefineValue(u"SER_PADRAO", stString, String());
  settings.DefineValue(u"MDS_PADRAO", stString, String());
  settings.DefineValue(u"ALIQPIS", stFloat, Money(3));
  settings.DefineValue(u"ALIQCOFINS", stFloat, Money(0.65));
  settings.DefineValue(u"ALIQCSL", stFloat, Money(2.88));
  settings.DefineValue(u"ALIQISS", stFloat, Money(5));
  settings.DefineValue(u"ALIQIRPJ", stFloat, Money(4.8));
  settings.DefineValue(u"ALIQLUCRO", stFloat, Money(32));
  settings.DefineValue(u"URLKORVIN", stString, String());
}

// Defines all three sets and must run before CarregaConfiguracoes, which only lays values over
// them. Because each part clears its set, a call after loading puts everything back to the
// defaults until the next load.
void DefineConfiguracoes(TNqSystem& aSystem) {
  DefineConfiguracoesSistema(aSystem);
  DefineCompanyKeys(*aSystem.Enterprise()->Settings());
  DefineLocalKeys(*aSystem.LocalSettings());
}

// Lays the CFG rows over the system defaults. The query has no company filter, since these
// settings hold for the whole installation, and no order, so nothing may depend on which row comes
// first.
void CarregaConfiguracoesSistema(TNqSystem& aSystem, TNqServerConnection& aConnection) {
  TSettings& settings = *aSystem.Settings();
  const auto query = OpenQuery(aConnection, u"select Codigo,Valor from CFG");
  for (; !query->Eof(); query->Next()) {
    const String code = query->FieldByName(u"Codigo")->AsString();
    const String value = query->FieldByName(u"Valor")->AsString();
    // The try covers only LoadText: a database error raised while opening, reading or moving on
    // leaves without this warning, as it has nothing to do with the format of a value.
    try {
      settings.LoadText(code, value);
    } catch (const EConvertError& e) {
      // The user sees the warning before the exception travels on, with the converter's own
      // message after the general text.
      ShowWarning(String(kConversionWarning) + e.Message(), 0);
      // Passes on the same exception, with its type intact. Rows already read stay in the set and
      // the remaining ones are not read; when called from CarregaConfiguracoes, the company and
      // local loads are skipped as well.
      throw;
    }
  }
}

// Loads everything in a fixed order, system, company and then local, and finishes with two steps
// that build on the company set. An exception in one step leaves the later ones undone, while the
// values loaded until then remain.
void CarregaConfiguracoes(TNqSystem& aSystem, TNqServerConnection& aConnection) {
  CarregaConfiguracoesSistema(aSystem, aConnection);
  LoadCompanySettings(aSystem, aConnection);
  LoadLocalSettings(aSystem);
  // Must follow LoadCompanySettings: the value from the company's EMP row then replaces whatever a
  // CFE row gave for this key. The other way round, the CFE row would win.
  aSystem.Enterprise()->Settings()->SetValues(u"BRUMELINFORMATICA",
                                              ValorBrumelEmpresa(aSystem.Enterprise()->Code, aConnection));
  // Last because it copies the masks out of the company set; called before the CFE rows are in, it
  // would copy the defaults.
  AtualizaMascarasCodigo(aSystem);
}

// Copies the masks of four kinds of code from the company set into their format objects. It is a
// copy, not a link: after a change to one of these settings, or a change of company, it has to be
// called again. The format objects are not part of the system passed in, so a call for another
// system overwrites what the previous one set.
void AtualizaMascarasCodigo(TNqSystem& aSystem) {
  const TSettings& settings = *aSystem.Enterprise()->Settings();
  struct MaskKeys {
    // A reference, so the table points at the real format objects and the loop changes them. The
    // loop can write through it although the entries are const, since that const doesn't reach the
    // object referred to.
    TCodeFormat& format;
    const Char* group;
    const Char* display;
  };
  // Pairs each format with its group key and its display key. The first three take their masks
  // from keys with an empty default, while the CES pair falls back to 9.99.999.9999. Note that its
  // group key starts with MASKGRP and not DEFGRP, so the names can't be built from a pattern.
  const MaskKeys masks[] = {
      {FormatoCRS, u"DEFGRPCRS", u"MASKEDTCRS"},
      {FormatoCRD, u"DEFGRPCRD", u"MASKEDTCRD"},
      {FormatoAPU, u"DEFGRPAPU", u"MASKEDTAPU"},
      {FormatoCES, u"MASKGRPCES", u"MASKEDTCES"},
  };
  for (const MaskKeys& mask : masks) {
    // VarToStr turns a null Variant into an empty string, so a mask without a value ends up empty
    // instead of raising a conversion error.
    mask.format.GroupFormat = VarToStr(settings.Values(mask.group));
    mask.format.DisplayFormat = VarToStr(settings.Values(mask.display));
  }
}

// Returns the receipt layout as text, or an empty string when there is no file, which makes the
// layout optional. Its errors reach the caller of CarregaConfiguracoes through LoadLocalSettings.
String CarregaLayoutRecibo() {
  // A name without a folder, so the file is looked for in the current directory of the process and
  // the result depends on where the program is started or what has changed that directory.
  const String fileName = u"LayoutReciboQPBematech.bmt";
  if (!FileExists(fileName)) return String();
  // The size is checked before reading, so an oversized file never gets into memory. The limit is
  // 1 << 20 = 1048576 bytes: a file of exactly that size is accepted, one byte more raises the
  // error.
  if (FileSize(fileName) > kMaxReceiptLayoutBytes)
    throw EInOutError(u"Arquivo " + fileName + u" maior que 1 MB");
  // The bytes are read raw and decoded as Ansi, so the layout file must be saved in that encoding;
  // accented letters saved as UTF-8 would come out wrong.
  return DecodeText(ReadFileBytes(fileName), TTextEncoding::Ansi);
}

// Reads the Brumel column of one company. A company that isn't found and a column that is null
// both give 0, so the caller can't tell them apart from a stored 0.
int ValorBrumelEmpresa(const String& aEmpresa, TNqServerConnection& aConnection) {
  const auto query = OpenQuery(aConnection, u"select Brumel from EMP where Codigo = :Codigo", {{u"Codigo", aEmpresa}});
  // This test comes before any access to the field, because without a row there is no value to
  // read.
  if (query->Eof()) return 0;
  // Index 0 is the only column of the select; another column placed before Brumel would change
  // what is returned. The pointer is used only while the query is still alive and is not freed
  // here.
  TNqField* field = query->Fields()->GetField(0);
  return field->IsNull() ? 0 : field->AsInteger();
}
