/*
 * Fetches PDFs for the host: a stored invoice read from disk, or payment slips produced by a
 * generator service. An invoice can be asked for by its own code or by its receivable's code; the
 * second route only looks up the invoice and hands over to the first. The invoice route reports
 * the failures it detects as text in the output string, while the slip route throws when a
 * precondition is not met. On success the invoice bytes travel packed in a String and the result
 * is their count.
 */
#include "facade/VtDocumentosPDF.h"

#include "facade/VtConst.h"
#include "facade/VtDadosNFSe.h"
#include "facade/VtFactories.h"
#include "facade/VtModulos.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqClasse.h"
#include "framework/system/NqException.h"
#include "framework/system/NqSystem.h"
#include "platform/FileUtils.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

namespace {

// A part of a stored document's path taken from the database or the host: one name, never a
// way out of the folder.
bool ParteSegura(const String& parte) {
  // Two dots are refused anywhere in the name, so "a..b" fails as well as "..". An empty part
  // passes.
  return parte.find_first_of(u"/\\") == String::npos && parte.find(u"..") == String::npos &&
         parte.find(u'\0') == String::npos;
}

// The stored-invoice operations answer a failure with result 0.
std::int32_t Falha(const String& mensagem, String& retorno) {
  RetornoErro(mensagem, retorno);
  return 0;
}

// The path resolved lies inside the folder resolved.
bool Abaixo(const String& caminho, const String& pasta) {
  // The trailing delimiter keeps sibling folders apart: with /data/pdf as the folder,
  // /data/pdf2/a.pdf does not start with /data/pdf/ and is rejected.
  const String base = IncludeTrailingPathDelimiter(ExpandFileName(pasta));
  return ExpandFileName(caminho).compare(0, base.size(), base) == 0;
}

}  // namespace

String EmpacotaBytes(std::string_view Bytes) {
  // PackBytes receives only a raw pointer, so the text must already have its full length, one
  // character per input byte.
  String texto(Bytes.size(), u'\0');
  PackBytes(Bytes, texto.data());
  return texto;
}

std::int32_t RetornoErro(const String& Mensagem, String& Destino) {
  // The prefix marks the text as an error, and the result is the whole length: "abc" gives
  // "@ERRO:abc" and 9.
  Destino = u"@ERRO:" + Mensagem;
  return static_cast<std::int32_t>(Destino.size());
}

std::int32_t NFPDFStream(const String& Emp_Codigo, const String& Nfs_Codigo, String& Retorno, String& NumeroNF) {
  // Cleared first and filled only after the file has been read, so a failed call never leaves an
  // old number behind.
  NumeroNF.clear();
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // The inner join means an invoice without its EST row is also answered as not found.
  TNqQuery& q = *holder->NewQuery(
      u" SELECT NFS.EMP_CODIGO, NFS.CRE_CODIGO, NFS.CODIGO, NFS.SERIE,  NFS.NUMERO, NFS.ESPECIE, NFS.EST_CODIGO, "
      u"EST.CNPJCPF  FROM NFS  INNER JOIN EST ON EST.EMP_CODIGO = NFS.EMP_CODIGO AND EST.CODIGO = NFS.EST_CODIGO  "
      u"WHERE NFS.EMP_CODIGO = :EMP_CODIGO AND NFS.CODIGO = :CODIGO ");
  q.ParamByName(u"EMP_CODIGO")->SetAsString(Emp_Codigo);
  q.ParamByName(u"CODIGO")->SetAsString(Nfs_Codigo);
  q.Open();
  if (q.Eof()) return Falha(u"Nota Fiscal não encontrada", Retorno);

  const String especie = q.FieldByName(u"ESPECIE")->AsString();
  String pasta;
  String numero;
  // The kind decides both the configured folder and the source of the number: the NUMERO column
  // for NFE, the RPS number filled in by PreencheDadosNfPorUf for NFSE.
  if (especie == u"NFE") {
    pasta = ConfiguracaoEmpresaTexto(u"DIRTECSPDXMLNFETRAN");
    numero = q.FieldByName(u"NUMERO")->AsString();
  } else if (especie == u"NFSE") {
    TDadosNfDistintosPorUf dados;
    PreencheDadosNfPorUf(q.FieldByName(u"EMP_CODIGO")->AsString(), q.FieldByName(u"CODIGO")->AsString(), dados);
    numero = dados.Nfs_NumeroRps;
    pasta = ConfiguracaoEmpresaTexto(u"DIRTECSPDPDFNFSE");
  } else
    return Falha(u"Espécie da Nota Fiscal não NFE ou NFSE", Retorno);

  const String cnpjcpf = q.FieldByName(u"CNPJCPF")->AsString();
  const String serie = q.FieldByName(u"SERIE")->AsString();
  // These parts are checked before they are joined, since a separator inside one would change the
  // folder levels.
  for (const String& parte : {Emp_Codigo, cnpjcpf, serie, numero}) {
    if (!ParteSegura(parte)) {
      return Falha(u"Nome inválido no caminho do arquivo da nota fiscal: " + EscapeControlCharacters(parte, u"|"),
                   Retorno);
    }
  }
  const String arquivo = ChangeFileExt(MontaNomeArquivoXml(cnpjcpf, serie, numero), u".pdf");
  // The layout is folder/company/CNPJCPF/file, the file name being the XML name with its extension
  // changed to .pdf.
  String caminho = IncludeTrailingPathDelimiter(pasta);
  caminho = IncludeTrailingPathDelimiter(caminho + Emp_Codigo);
  caminho = IncludeTrailingPathDelimiter(caminho + cnpjcpf) + arquivo;
  // Checks the finished path too, which covers the file name returned by MontaNomeArquivoXml.
  if (!Abaixo(caminho, pasta))
    return Falha(u"Nome inválido no caminho do arquivo da nota fiscal: " + EscapeControlCharacters(caminho, u"|"),
                 Retorno);
  if (!FileExists(caminho)) return Falha(u"Arquivo: " + caminho + u" não encontrado.", Retorno);

  const String grandeDemais = u"Arquivo: " + caminho + u" maior que " + FormatFloat(u"#,0", MaxTamanhoPDF) + u" bytes.";
  // Testing the size first avoids loading an oversized file into memory. A file of exactly
  // MaxTamanhoPDF bytes is accepted.
  if (FileSize(caminho) > MaxTamanhoPDF) return Falha(grandeDemais, Retorno);
  RawByteString bytes;
  try {
    bytes = ReadFileBytes(caminho);
  } catch (const Exception& e) {
    return Falha(e.Message(), Retorno);
  }
  // The file may have grown since its size was read.
  if (static_cast<std::int64_t>(bytes.size()) > MaxTamanhoPDF) return Falha(grandeDemais, Retorno);
  Retorno = EmpacotaBytes(bytes);
  NumeroNF = numero;
  return static_cast<std::int32_t>(bytes.size());
}

std::int32_t NFPDFStreamDeContasAReceber(const String& Emp_Codigo, const String& Cre_Codigo, String& Retorno,
                                         String& NumeroNF) {
  NumeroNF.clear();
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery& q = *holder->NewQuery(
      u"SELECT NFS.EMP_CODIGO,NFS.CRE_CODIGO,NFS.CODIGO, NFS.SERIE, NFS.NUMERO  FROM NFS  WHERE NFS.EMP_CODIGO = "
      u":EMP_CODIGO AND NFS.CRE_CODIGO = :CRE_CODIGO");
  q.ParamByName(u"EMP_CODIGO")->SetAsString(Emp_Codigo);
  q.ParamByName(u"CRE_CODIGO")->SetAsString(Cre_Codigo);
  q.Open();
  // This miss returns the message length rather than 0, so the prefix is what identifies it.
  if (q.Eof()) return RetornoErro(u"Nota Fiscal do contas a receber não encontrada", Retorno);
  // Only the first row is used, and the query sets no order among invoices sharing a receivable.
  return NFPDFStream(q.FieldByName(u"EMP_CODIGO")->AsString(), q.FieldByName(u"CODIGO")->AsString(), Retorno, NumeroNF);
}

std::int32_t BoletoPDFStream(const String& EMP, TDateTime DtInicialEmi, TDateTime DtFinalEmi, double Juros,
                             double Multa, const std::vector<String>& ListaBOL, String& Retorno) {
  if (!ConfiguracaoEmpresaLigada(u"BloqRenumBoleto"))
    throw Exception(
        u"Não é permitido usar esta funcionalidade quando o sistema (Brumel QP) não está parametrizado para "
        u"\"Bloquear Renumeração de Boletos\". Isso poderia causar problemas no retorno dos boletos pelo banco. "
        u"Entre em contato com o suporte.");
  // A list of exactly MaxLinhasBoletos passes. The message spells out 60.000 itself, so a change
  // to the constant needs a change to the text.
  if (ListaBOL.size() > MaxLinhasBoletos)
    throw EExpected(
        u"A quantidade permitida para impressão de boletos\ré de 60.000 unidades. No entanto a solicitação foi\rde " +
        FormatFloat(u"#,0", static_cast<double>(ListaBOL.size())) +
        u" unidades. Escolha um período menor ou\rmodifique as demais opções de filtragem e tente\rnovamente.");
  const TGeradorBoletosPDF gerador = FacadeService(&TFacadeServices::GeradorBoletosPDF);
  // RaiseNotAvailable has to throw, because the next statement calls the generator
  // unconditionally.
  if (!gerador) RaiseNotAvailable(u"GetBoletoPDFStream");
  return gerador(EMP, ListaBOL, Retorno, DtInicialEmi, DtFinalEmi, Juros, Multa);
}
