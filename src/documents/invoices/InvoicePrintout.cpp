/*
 * Turns a stored invoice archive into a PDF in the caller's buffer. GetDanfeStream reads the
 * archive from XFE, unpacks its first entry, converts it to text without the two namespace
 * prefixes, and then lets the species read from NFS choose the renderer. Each failed lookup ends
 * in an exception before any renderer runs. The facade reaches this through the factory that
 * RegisterInvoiceDocuments installs.
 */
#include "documents/invoices/InvoicePrintout.h"

#include "documents/invoices/DANFE.h"
#include "documents/invoices/DANFS.h"
#include "framework/system/FiscalXml.h"
#include "facade/VtFactories.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqPkZip.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/Strings.h"

// The header's extern declaration gives this const external linkage; without it a namespace-scope
// const would be local to this file.
const std::int64_t MaxArquivoXml = 2 * static_cast<std::int64_t>(MaxFiscalXmlChars);

String TextoXmlDanfe(std::string_view bytes) {
  String texto;
  texto.reserve(bytes.size() / 2);
  // Each byte goes through uint8_t first, so one above 0x7F is not sign-extended over the other
  // half of the character.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    texto += static_cast<Char>(static_cast<std::uint8_t>(bytes[i]) | (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
  // One pass: the removed prefixes are not looked for again in what joins up after them.
  String limpo;
  limpo.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    // "<ns3:Nfse" becomes "<Nfse", while "nsns3:3:x" keeps the "ns3:" that the removal joins up
    // and gives "ns3:x". The match looks at the characters alone, so it also applies inside
    // element text.
    if (i + 4 <= texto.size() && (texto[i] == u'n' || texto[i] == u'N') && (texto[i + 1] == u's' || texto[i + 1] == u'S') &&
        (texto[i + 2] == u'3' || texto[i + 2] == u'4') && texto[i + 3] == u':') {
      i += 4;
      continue;
    }
    limpo += texto[i++];
  }
  return limpo;
}

namespace {

// A query on the current connection with the company and invoice bound; opened.
TNqQuery* Abre(IAutoQuery& holder, const String& sql, const String& empresa, const String& nota) {
  TNqQuery* q = holder.NewQuery(sql);
  q->ParamByName(u"EMP_Codigo")->SetAsString(empresa);
  q->ParamByName(u"NFS_Codigo")->SetAsString(nota);
  q->Open();
  return q;
}

// Control characters and blanks up to 0x20 count as blank, and so does an empty value. The
// unsigned cast keeps bytes from 0x80 up from comparing as negative.
bool EmBranco(const RawByteString& bytes) {
  for (char b : bytes)
    if (static_cast<std::uint8_t>(b) > 0x20) return false;
  return true;
}

// The archive's first entry, through a private temporary file that is always removed.
RawByteString PrimeiroItem(const RawByteString& arquivo) {
  const String nome = CreateTempFile({}, u"daruz-xfe-", u".zip");
  // Declared after nome, so it is destroyed first and its reference stays valid; it also runs when
  // writing or unzipping throws.
  struct Remove {
    const String& nome;
    ~Remove() { DeleteFile(nome); }
  } remove{nome};
  {
    // The inner block ends the stream's life before the unzip reads the file by name.
    TFileStream stream(nome, fmOpenWrite);
    stream.WriteBuffer(arquivo);
  }
  return UnzipFirstItemToMemory(nome, MaxArquivoXml);
}

}  // namespace

std::int32_t TDanfe::GetDanfeStream(const String& EMP_Codigo, const String& NFS_Codigo, std::uint8_t* Retorno,
                                    std::int32_t Capacidade) {
  RawByteString arquivo;
  {
    IPtr<IAutoQuery> holder = NewAutoQuery();
    TNqQuery* q = Abre(*holder, u"select Arquivo from XFE where XFE.EMP_Codigo = :EMP_Codigo and XFE.NFS_CODIGO = :NFS_Codigo",
                       EMP_Codigo, NFS_Codigo);
    if (!q->IsEmpty()) arquivo = q->FieldByName(u"Arquivo")->AsBinary();
  }
  // A missing row leaves arquivo empty, so it gets the same error as a blank field.
  if (EmBranco(arquivo)) throw EExpected(u"Arquivo XML da nota não encontrado no banco de dados.");
  const String xml = TextoXmlDanfe(PrimeiroItem(arquivo));
  String especie;
  {
    IPtr<IAutoQuery> holder = NewAutoQuery();
    TNqQuery* q = Abre(*holder, u"select NFS.ESPECIE from NFS where NFS.EMP_Codigo = :EMP_Codigo and NFS.CODIGO = :NFS_Codigo",
                       EMP_Codigo, NFS_Codigo);
    // A missing row leaves especie empty, which falls through to the exception at the end.
    if (!q->IsEmpty()) especie = q->FieldByName(u"ESPECIE")->AsString();
  }
  if (especie == u"NFE") return danfe::GeraPDF2(xml.c_str(), Retorno, Capacidade);
  if (especie == u"NFSE") return GeraPDF2(xml.c_str(), Retorno, Capacidade);
  throw EExpected(u"A espécie da nota fiscal é inválida.");
}

void RegisterInvoiceDocuments() {
  TFacadeServices services;
  services.GetDanfe = [](TdmdVtFinanceiro&) { return IPtr<IDanfe>(new TDanfe()); };
  RegisterFacadeServices(services);
}
