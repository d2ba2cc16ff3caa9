/*
 * Gives the invoice code its trace log and its conversions between raw text and usable values.
 * Trace lines flow from GravaLogDacte through LinhaTrace to GravaArquivoTrace, which asks
 * InvoiceTraceFolder for the folder on each write. The date parser builds on SeparaInteiros and
 * Peca. Trace writers swallow their failures, whereas the parsers let conversion errors reach the
 * caller.
 */
#include "documents/invoices/NfseUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"

String InvoiceTraceFolder() {
  const String folder = GetTempDir() + u"daruz-invoices-" + IntToStr(static_cast<std::int64_t>(::geteuid()));
  const std::string path = SysPath(folder);
  // An existing name is accepted here; the checks on the opened descriptor decide whether it may
  // be used.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    throw EInOutError(u"Cannot create folder \"%s\". %s", {folder, Utf8ToString(std::strerror(errno))});
  // Opened without following a link: a link planted under the shared temporary folder is
  // refused, and the checks and the mode change apply to the folder itself.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw EInOutError(u"Folder \"%s\" is not the user's own", {folder});
  struct stat info;
  // The mode is looked at last, so fchmod runs only on a directory the user owns. Mode 0755 leaves
  // 0055 after the mask and is changed to 0700; 0700 leaves 0 and is kept.
  const bool nosso = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
                     ((info.st_mode & 0077) == 0 || ::fchmod(fd, 0700) == 0);
  ::close(fd);
  if (!nosso) throw EInOutError(u"Folder \"%s\" is not the user's own", {folder});
  return folder + u"/";
}

String LinhaTrace(TDateTime agora, StringView texto) {
  return FormatDateTime(u"yyyy-mm-dd+hh:nn:ss.ccc", agora) + u" " +
         IntToStr(static_cast<std::int64_t>(::syscall(SYS_gettid))) + u" " + String(texto) + u"\r\n";
}

void GravaArquivoTrace(StringView prefixo, TDateTime agora, StringView linhas) noexcept {
  try {
    const String nome = InvoiceTraceFolder() + String(prefixo) + FormatDateTime(u"yyyymmdd", agora) + u".log";
    const RawByteString bytes = StringToWin1252(linhas);
    // O_APPEND puts each write at the current end of the file, so several threads or processes can
    // log to it without overwriting each other.
    const int fd = ::open(SysPath(nome).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return;
    struct stat info;
    // Anything but a regular file under this name, such as a device, is closed unwritten.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      std::size_t feito = 0;
      // write may take only part of the data, so the loop goes on from what was accepted.
      while (feito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
        if (n <= 0) break;
        feito += static_cast<std::size_t>(n);
      }
    }
    ::close(fd);
  } catch (...) {  // the trace never stops the printout it describes
  }
}

void GravaLogDacte(StringView texto) noexcept {
  try {
    // One reading of the clock serves both the stamp and the file name, so a line logged around
    // midnight lands in the file of its own date.
    const TDateTime agora = Now();
    GravaArquivoTrace(u"DACTE-", agora, LinhaTrace(agora, texto));
  } catch (...) {  // the trace never stops the printout it describes
  }
}

String FormataCNPJCPF(StringView texto) {
  const String t(texto);
  // The split is by position alone: "ABCDEFGHIJKLMN" gives "AB.CDE.FGH/IJKL-MN".
  if (t.size() == 14)
    return t.substr(0, 2) + u"." + t.substr(2, 3) + u"." + t.substr(5, 3) + u"/" + t.substr(8, 4) + u"-" + t.substr(12, 2);
  if (t.size() == 11) return t.substr(0, 3) + u"." + t.substr(3, 3) + u"." + t.substr(6, 3) + u"-" + t.substr(9, 2);
  return t;
}

String FormataTelefone(StringView texto) {
  const String t(texto);
  // "1123456789" becomes "(11) 2345.6789"; a number of 11 digits is returned as it came.
  if (t.size() == 10 && t[0] >= u'1' && t[0] <= u'9')
    return u"(" + t.substr(0, 2) + u") " + t.substr(2, 4) + u"." + t.substr(6, 4);
  return t;
}

String FormataCEP(StringView texto) {
  const String t(texto);
  return t.size() == 8 ? t.substr(0, 5) + u"-" + t.substr(5, 3) : t;
}

std::vector<std::int32_t> SeparaInteiros(StringView texto, Char separador) {
  std::vector<std::int32_t> valores;
  std::size_t inicio = 0;
  // "1/2/" gives 1 and 2: after the second separator inicio equals the size and the loop ends. In
  // "1//2" the empty middle piece reaches StrToInt, which raises.
  while (inicio < texto.size()) {
    std::size_t fim = texto.find(separador, inicio);
    if (fim == StringView::npos) fim = texto.size();
    valores.push_back(StrToInt(texto.substr(inicio, fim - inicio)));
    inicio = fim + 1;
  }
  return valores;
}

namespace {

// The piece at index, 0 when the text has fewer.
std::int32_t Peca(const std::vector<std::int32_t>& pecas, std::size_t index) {
  return index < pecas.size() ? pecas[index] : 0;
}

}  // namespace

TDateTime DataHoraXml(StringView texto) {
  if (Trim(texto).empty()) return 0;
  StringView data, hora;
  // With a "T" the text splits into date and time; without one, a colon marks it as time only and
  // its absence as date only.
  if (const std::size_t t = texto.find(u'T'); t != StringView::npos) {
    data = texto.substr(0, t);
    hora = texto.substr(t + 1);
  } else if (texto.find(u':') == StringView::npos) {
    data = texto;
  } else {
    hora = texto;
  }

  TDateTime resultado = 0;
  if (data.find(u'/') != StringView::npos) {
    const std::vector<std::int32_t> p = SeparaInteiros(data, u'/');
    // Day first in this form: "15/03/2024" gives the pieces 15, 3, 2024, taken in reverse.
    resultado = EncodeDate(Peca(p, 2), Peca(p, 1), Peca(p, 0));
  } else if (data.find(u'-') != StringView::npos) {
    const std::vector<std::int32_t> p = SeparaInteiros(data, u'-');
    resultado = EncodeDate(Peca(p, 0), Peca(p, 1), Peca(p, 2));
  } else if (data.size() == 6) {
    // "202403" becomes 1 March 2024.
    resultado = EncodeDate(StrToInt(data.substr(0, 4)), StrToInt(data.substr(4, 2)), 1);
  }
  if (hora.find(u':') != StringView::npos) {
    const std::vector<std::int32_t> p = SeparaInteiros(hora, u':');
    // The time is added as a fraction of a day: "12:00" adds 0.5, its missing seconds read as 0 by
    // Peca.
    resultado += EncodeTime(Peca(p, 0), Peca(p, 1), Peca(p, 2), 0);
  }
  return resultado;
}

RawByteString HexParaBinario(StringView texto) {
  RawByteString bytes;
  bytes.reserve(texto.size() / 2);
  // The "$" prefix makes StrToInt read the pair as hexadecimal. "FFD8F" gives the bytes FF and D8.
  for (std::size_t i = 0; i + 1 < texto.size(); i += 2)
    bytes.push_back(static_cast<char>(StrToInt(u"$" + String(texto.substr(i, 2)))));
  return bytes;
}

String ExtensaoImagem(std::string_view bytes) {
  struct Assinatura {
    int Bytes[11];  // -1: any value
    // Shorter rows leave the rest of Bytes zero-filled, so the length must be held separately to
    // keep those zeros out of the comparison.
    std::size_t Tamanho;
    const char16_t* Extensao;
  };
  static const Assinatura kAssinaturas[] = {
      {{0xFF, 0xD8, 0xFF, 0xE0, -1, -1, 0x4A, 0x46, 0x49, 0x46, 0x00}, 11, u".jpg"},
      {{0x42, 0x4D}, 2, u".bmp"},
      {{0x47, 0x49, 0x46}, 3, u".gif"},
      {{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, 8, u".png"},
  };
  for (const Assinatura& a : kAssinaturas) {
    // Input shorter than a signature cannot match it, and this test also keeps the loop below
    // within bytes.
    if (bytes.size() < a.Tamanho) continue;
    bool igual = true;
    for (std::size_t i = 0; i < a.Tamanho && igual; ++i)
      igual = a.Bytes[i] < 0 || static_cast<unsigned char>(bytes[i]) == a.Bytes[i];
    if (igual) return a.Extensao;
  }
  return String();
}
