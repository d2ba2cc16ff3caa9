#pragma once
// The invoice printout entry of the host: IDanfe, which renders the stored XML of an issued
// invoice as a DANFE (NF-e) or a DANFS (NFS-e) into the host's buffer.
//
// The archive in XFE is outside data: its first entry is inflated in memory by the framework's
// ZIP reader (one private temporary file holds the archive while it is read; no file is named
// after the entry) and refused beyond MaxArquivoXml bytes.
#include <cstdint>

#include "daruz/IntfFinanceiro.h"
#include "platform/Interfaces.h"

// The largest XML entry read: two bytes a character of the fiscal reader's cap.
extern const std::int64_t MaxArquivoXml;

// The entry's bytes as UTF-16LE (a trailing odd byte dropped) with every "ns3:" and "ns4:"
// removed in any letter case.
String TextoXmlDanfe(std::string_view bytes);

class TDanfe : public TInterfacedObject, public daruz::IDanfe {
 public:
  DARUZ_CLASS_NAME(TDanfe)
  // On the current connection: the first XFE row of the company and invoice (bound as
  // parameters) gives the archive; a missing row or a blank Arquivo raises EExpected "Arquivo XML
  // da nota não encontrado no banco de dados."; a bad archive raises the ZIP service's message;
  // then the species of NFS: exactly "NFE" renders the DANFE (danfe::GeraPDF2), exactly "NFSE"
  // the DANFS (GeraPDF2), anything else raises EExpected "A espécie da nota fiscal é
  // inválida.". Nothing is written to Retorno before rendering; see IDanfe for the result.
  std::int32_t GetDanfeStream(const String& EMP_Codigo, const String& NFS_Codigo, std::uint8_t* Retorno,
                              std::int32_t Capacidade) override;
};

// Fills the facade's GetDanfe slot (the library's load step and the tests call it).
void RegisterInvoiceDocuments();
