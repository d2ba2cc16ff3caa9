#pragma once
// The facade's PDF results: the bank slips of selected instalments, made by the slip generator,
// and the invoice PDFs that the invoice-transmission software stored as files. Documents travel
// to the host packed two bytes to a character (EmpacotaBytes); failures the host must tell
// apart travel as text beginning "@ERRO:".
//
// Queries run on the current connection (DefaultServerConnection); the company settings are
// those of the session object (GlobalNqSystem).
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Types.h"

// N bytes as N characters: character i holds bytes 2i (low half) and 2i+1 (high half); the
// characters after the first ceil(N/2) are 0 and carry nothing.
String EmpacotaBytes(std::string_view Bytes);
// Destino := "@ERRO:" + Mensagem; returns its length in characters.
std::int32_t RetornoErro(const String& Mensagem, String& Destino);

// The stored PDF of invoice Nfs_Codigo: the file named CNPJCPF_SERIE_NUMBER.pdf in the folder of
// the company setting "DIRTECSPDXMLNFETRAN" (NF-e; NUMBER is the invoice number) or
// "DIRTECSPDPDFNFSE" (NFS-e; NUMBER is the RPS number), below the folders Emp_Codigo and the
// establishment's CNPJ/CPF. Found: Retorno := the packed bytes, NumeroNF := NUMBER, result the
// byte count. Otherwise Retorno := "@ERRO:" and the reason, NumeroNF := "" and result 0: no such
// invoice, another kind of invoice, a path part (company, CNPJ/CPF, series, number) holding a
// path separator, ".." or NUL, a missing or unreadable file, a file above MaxTamanhoPDF bytes.
// Database errors propagate.
std::int32_t NFPDFStream(const String& Emp_Codigo, const String& Nfs_Codigo, String& Retorno, String& NumeroNF);
// NFPDFStream of the first invoice the receivable's query lists. A receivable without invoice:
// Retorno := "@ERRO:Nota Fiscal do contas a receber não encontrada", result 52 (that text's
// length), NumeroNF := "".
std::int32_t NFPDFStreamDeContasAReceber(const String& Emp_Codigo, const String& Cre_Codigo, String& Retorno,
                                         String& NumeroNF);
// The largest stored PDF handed out (its packed text takes twice as many bytes of memory).
inline constexpr std::int64_t MaxTamanhoPDF = 256 * 1024 * 1024;

// The most lines a slip selection may have.
inline constexpr std::size_t MaxLinhasBoletos = 60000;
// The bank slips of the selection. Raises Exception (the "Bloquear Renumeração de Boletos"
// message) when the company setting "BloqRenumBoleto" is off or undefined, EExpected ("A
// quantidade permitida para impressão de boletos...") for more than MaxLinhasBoletos lines, and
// EExpected "Operação não disponível nesta versão da biblioteca: GetBoletoPDFStream." when no
// generator is registered (TFacadeServices::GeradorBoletosPDF, by the bank-slip subsystem);
// Retorno is unchanged then. Otherwise the generator's answer.
std::int32_t BoletoPDFStream(const String& EMP, TDateTime DtInicialEmi, TDateTime DtFinalEmi, double Juros,
                             double Multa, const std::vector<String>& ListaBOL, String& Retorno);
