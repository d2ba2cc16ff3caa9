#include "documents/slips/SlipRequest.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "documents/slips/SlipForm.h"
#include "documents/slips/SlipQuery.h"
#include "facade/VtArquivos.h"
#include "facade/VtDocumentosPDF.h"
#include "facade/VtModulos.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/NqTempTable.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/FileUtils.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "platform/db/MemDataSet.h"
#include "reports/engine/RpReport.h"
#include "reports/output/RpPDFFilter.h"

namespace {

bool Identificador(StringView s) {
  if (s.empty()) return false;
  for (Char c : s)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')) return false;
  return true;
}

// Asks for large pages behind a buffer that is about to be filled whole: one fault per 2 MiB
// instead of one per 4 KiB. Only the whole pages inside the buffer are marked; a refusal only
// leaves the small pages.
void PaginasGrandes(void* inicio, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto pagina = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto de = (reinterpret_cast<std::uintptr_t>(inicio) + pagina - 1) / pagina * pagina;
  const auto ate = (reinterpret_cast<std::uintptr_t>(inicio) + bytes) / pagina * pagina;
  if (ate > de) madvise(reinterpret_cast<void*>(de), ate - de, MADV_HUGEPAGE);
#else
  (void)inicio;
  (void)bytes;
#endif
}

// A block of the PDF's bytes. On Linux it is mapped on its own, so freeing it gives its memory
// back at once: from the heap it could reuse room freed earlier (the slip rows') and stay
// resident after being freed, while the result text grows.
class TBloco {
 public:
  explicit TBloco(std::size_t bytes) : bytes_(bytes) {
#if defined(__linux__)
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    dados_ = static_cast<char*>(p);
#else
    dados_ = new char[bytes];
#endif
  }
  ~TBloco() { Liberar(); }
  TBloco(const TBloco&) = delete;
  TBloco& operator=(const TBloco&) = delete;

  char* get() const { return dados_; }
  void Liberar() noexcept {
    if (!dados_) return;
#if defined(__linux__)
    munmap(dados_, bytes_);
#else
    delete[] dados_;
#endif
    dados_ = nullptr;
  }

 private:
  char* dados_ = nullptr;
  std::size_t bytes_;
};

// Bytes written front to back into blocks of a fixed size, each freed as soon as it is packed.
class TBlocosStream : public TStream {
 public:
  static constexpr std::size_t kBloco = 32u << 20;

  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    const auto* bytes = static_cast<const char*>(buffer);
    for (std::int64_t resta = count; resta > 0;) {
      const std::size_t usado = static_cast<std::size_t>(size_) % kBloco;
      if (usado == 0 && static_cast<std::size_t>(size_) / kBloco == blocos_.size()) {
        blocos_.push_back(std::make_unique<TBloco>(kBloco));  // left unfilled: untouched pages cost nothing
        PaginasGrandes(blocos_.back()->get(), kBloco);
      }
      const std::size_t parte = std::min(kBloco - usado, static_cast<std::size_t>(resta));
      std::memcpy(blocos_.back()->get() + usado, bytes, parte);
      bytes += parte;
      resta -= static_cast<std::int64_t>(parte);
      size_ += static_cast<std::int64_t>(parte);
    }
    return count;
  }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    if (!(offset == 0 && origin != soBeginning) && !(origin == soBeginning && offset == size_))
      throw EWriteError(u"Stream write error");
    return size_;
  }
  std::int64_t Size() override { return size_; }

  // Appends the bytes to the text packed two to a character (byte 2k in the low half of
  // character k, byte 2k + 1 in the high half; an odd last byte alone), freeing each block
  // once it is in the text.
  void EmpacotarEm(String& texto) {
    std::size_t resta = static_cast<std::size_t>(size_);
    for (auto& bloco : blocos_) {
      const std::size_t bytes = std::min(resta, kBloco);
      const std::size_t inicio = texto.size();
      texto.resize(inicio + (bytes + 1) / 2);
      Char* alvo = texto.data() + inicio;
      const auto* origem = reinterpret_cast<const unsigned char*>(bloco->get());
      std::size_t n = 0;
      if constexpr (std::endian::native == std::endian::little) {
        n = bytes / 2 * 2;
        std::memcpy(alvo, origem, n);
      }
      for (; n < bytes; ++n) {
        Char& c = alvo[n / 2];
        c = n % 2 == 0 ? static_cast<Char>((c & 0xFF00u) | origem[n]) : static_cast<Char>((c & 0x00FFu) | (origem[n] << 8));
      }
      resta -= bytes;
      bloco.reset();
    }
    blocos_.clear();
  }

 private:
  std::vector<std::unique_ptr<TBloco>> blocos_;
  std::int64_t size_ = 0;
};

// The PDF of the report's pages as the result text: N, ":", then N characters whose storage
// holds the PDF's bytes. The PDF is written once; its blocks then go into the text one by one,
// so at most one copy of the bytes is held.
std::int32_t EmpacotarPDF(TRpReport* report, String& Retorno) {
  TBlocosStream pdf;
  {
    auto filtro = std::make_unique<TRpPDFFilter>(nullptr);
    filtro->SetShowProgress(false);
    filtro->FilterPages(report->Pages(), &pdf);
  }
  const std::int64_t tamanho = pdf.Size();
#if defined(__GLIBC__)
  malloc_trim(0);  // what the writing freed goes back to the system before the text takes its room
#endif
  String texto = IntToStr(tamanho) + u":";
  texto.reserve(texto.size() + static_cast<std::size_t>(tamanho));
  PaginasGrandes(texto.data(), texto.capacity() * sizeof(Char));
  pdf.EmpacotarEm(texto);
  texto.resize(texto.find(u':') + 1 + static_cast<std::size_t>(tamanho), u'\0');
  Retorno = std::move(texto);
  return static_cast<std::int32_t>(tamanho);
}

// Extra items of a list line from field 3 on, up to the first blank field.
struct TExtras {
  bool Algum = false;
  TDateTime Data = 0;
  double Juros = 0;
  double Multa = 0;
};

TExtras LerExtras(const String& linha) {
  TExtras extras;
  for (int campo = 3;; ++campo) {
    const String item = GetToken(linha, campo, u';');
    if (IsBlank(item)) break;
    extras.Algum = true;
    const String valor = GetToken(item, 2, u'=');
    auto comeca = [&item](StringView chave) {
      return item.size() >= chave.size() && SameText(StringView(item).substr(0, chave.size()), chave);
    };
    if (comeca(u"DataVencimento")) extras.Data = SafeStrToDate(valor);
    else if (comeca(u"PercentualJurosMensal")) extras.Juros = SafeStrToFloat(valor);
    else if (comeca(u"PercentualMulta")) extras.Multa = SafeStrToFloat(valor);
  }
  return extras;
}

}  // namespace

int InserirSelecao(const String& Table, const String& IdColumn, const std::vector<String>& Fields,
                   const std::vector<std::vector<String>>& Rows) {
  if (!Identificador(Table) || !Identificador(IdColumn)) throw EExpected(u"Nome de tabela ou coluna inválido.");
  for (const String& field : Fields)
    if (!Identificador(field)) throw EExpected(u"Nome de coluna inválido: " + field);
  if (Rows.empty()) return 0;
  String colunas, parametros;
  for (const String& field : Fields) {
    colunas += field + u", ";
    parametros += u":" + field + u", ";
  }
  colunas += IdColumn;
  parametros += u":" + IdColumn;

  const IPtr<IAutoQuery> gerador = NewAutoQuery();
  TNqQuery* numero = gerador->NewQuery(u"select gen_id(GEN_MVDR_ID, 1) as ID from RDB$DATABASE");
  numero->Open();
  const int id = numero->FieldByName(u"ID")->AsInteger();
  numero->Close();

  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* insert = holder->NewQuery(u"INSERT INTO " + Table + u" (" + colunas + u") VALUES (" + parametros + u")");
  // One transaction for the whole selection (inside the caller's, when one is open).
  insert->CheckServer();
  TNqServerConnection* conexao = insert->Server();
  conexao->StartTransaction();
  try {
    for (const std::vector<String>& row : Rows) {
      insert->ParamByName(IdColumn)->SetAsInteger(id);
      for (std::size_t i = 0; i < Fields.size(); ++i)
        insert->ParamByName(Fields[i])->SetAsString(i < row.size() ? row[i] : String());
      insert->ExecSQL();
    }
    conexao->Commit();
  } catch (...) {
    if (conexao->InTransaction()) conexao->Rollback();
    throw;
  }
  return id;
}

void ExcluirSelecao(const String& Company, const String& Table, const String& IdColumn, int Id) {
  if (!Identificador(Table) || !Identificador(IdColumn)) throw EExpected(u"Nome de tabela ou coluna inválido.");
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  String sql = u"DELETE FROM " + Table + u"\r WHERE " + IdColumn + u" = :ID\r";
  if (!IsBlank(Company)) sql += u"AND EMP_Codigo = :EMP_CODIGO";
  TNqQuery* query = holder->NewQuery(sql);
  query->ParamByName(u"ID")->SetAsInteger(Id);
  if (!IsBlank(Company)) query->ParamByName(u"EMP_CODIGO")->SetAsString(Company);
  query->ExecSQL();
}

void AjustarCaminhosImagens(const String& Text, const String& Folder, String& Result) {
  Result = Text;
  std::vector<String> nomes;
  const String abre = u"<filename>", fecha = u"</filename>";
  for (std::size_t at = Text.find(abre); at != String::npos; at = Text.find(abre, at + abre.size())) {
    const std::size_t inicio = at + abre.size();
    const std::size_t fim = Text.find(fecha, inicio);
    if (fim == String::npos) continue;
    nomes.push_back(Text.substr(inicio, fim - inicio));
  }
  for (const String& nome : nomes) {
    const String caminho = StringReplace(nome, u"&#92;", u"\\", rfReplaceAll | rfIgnoreCase);
    const std::size_t corte = caminho.find_last_of(u"/\\:");
    String base = Trim(corte == String::npos ? caminho : caminho.substr(corte + 1));
    if (base.find(u"..") != String::npos) base.clear();
    const String novo = StringReplace(IncludeTrailingPathDelimiter(Folder) + base, u"\\", u"&#92;", rfReplaceAll);
    const String alvo = UpperCase(nome);
    const std::size_t onde = UpperCase(Result).find(alvo);
    if (onde != String::npos) Result.replace(onde, nome.size(), novo);
  }
}

void CarregarDriverBoleto(const String& CRE, String& Layout) {
  Layout.clear();
  const String pasta = IncludeTrailingPathDelimiter(DiretorioModulo());
  const String arquivo = pasta + u"DriversRelatoriosDaRuz.txt";
  if (!FileExists(arquivo)) return;
  TStringList linhas;
  linhas.LoadFromFile(arquivo);
  const String empresa = EmpresaSessao();
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* cre = holder->NewQuery(u"select est_codigo from cre where cre.emp_codigo=:emp_codigo and cre.codigo=:codigo");
  cre->ParamByName(u"emp_codigo")->SetAsString(empresa);
  cre->ParamByName(u"codigo")->SetAsString(CRE);
  cre->Open();
  const String estabelecimento = cre->Eof() ? String() : cre->FieldByName(u"est_codigo")->AsString();
  cre->Close();
  for (int i = 0; i < linhas.Count(); ++i) {
    const String linha = linhas.Strings(i);
    if (GetToken(linha, 1, u'|') != empresa || GetToken(linha, 2, u'|') != estabelecimento) continue;
    const IPtr<IAutoQuery> drvHolder = NewAutoQuery();
    TNqQuery* drv =
        drvHolder->NewQuery(u"select formulario from drv where drv.class_codigo=:class_codigo and codigo=:codigo");
    drv->ParamByName(u"class_codigo")->SetAsInteger(7);
    drv->ParamByName(u"codigo")->SetAsInteger(SafeStrToInt(GetToken(linha, 3, u'|')));
    drv->Open();
    if (!drv->Eof()) AjustarCaminhosImagens(drv->FieldByName(u"formulario")->AsString(), pasta + u"Arquivos", Layout);
    return;
  }
}

std::int32_t GerarBoletosPDF(const String& EMP, const std::vector<String>& ListaBOL, String& Retorno,
                             TDateTime DtInicialEmi, TDateTime DtFinalEmi, double Juros, double Multa) {
  if (ListaBOL.size() > MaxLinhasBoletos)
    throw EExpected(
        u"A quantidade permitida para impressão de boletos\ré de 60.000 unidades. No entanto a solicitação foi\rde " +
        FormatFloat(u"#,0", static_cast<double>(ListaBOL.size())) +
        u" unidades. Escolha um período menor ou\rmodifique as demais opções de filtragem e tente\rnovamente.");
  std::int32_t resultado = 0;
  auto form = std::make_unique<TfrmRpEmiBolCodBarra>(nullptr);
  form->ImageFolder = IncludeTrailingPathDelimiter(DiretorioModulo()) + u"Arquivos";
  int selecao = 0;
  try {
    if (!ListaBOL.empty()) {
      String layout;
      CarregarDriverBoleto(GetToken(ListaBOL.front(), 1, u';'), layout);
      if (!layout.empty()) form->SetAsXML(layout);
    }
    std::vector<std::vector<String>> linhas;
    linhas.reserve(ListaBOL.size());
    for (const String& linha : ListaBOL) {
      const String cre = GetToken(linha, 1, u';');
      const String seq = GetToken(linha, 2, u';');
      const TExtras extras = LerExtras(linha);
      if (extras.Algum) form->AddDadosExtras(cre, SafeStrToInt(seq), extras.Data, extras.Juros, extras.Multa);
      linhas.push_back({EMP, cre, seq});
    }
    selecao = InserirSelecao(u"MVDR", u"Id", {u"EMP_CODIGO", u"CRE_CODIGO", u"VDR_SEQUENCIAL"}, linhas);
    std::vector<std::vector<String>>().swap(linhas);  // inserted: not kept through printing

    TSlipQuery* slips = form->Slips;
    slips->DtIni = DtInicialEmi;
    slips->DtFim = DtFinalEmi;
    slips->Juros = Juros;
    slips->Multa = Multa;
    slips->FMVDR_Selector = selecao;
    slips->NaoEhSegundaVia = true;
    slips->NaoInformarValor = false;
    slips->VencContraApres = false;
    slips->CorrespondenteBancario = false;
    slips->Taxa_Boleto = 0;
    form->TipoEndereco = 0;
    form->DiscriminaServicos = false;
    form->NomeEST = false;
    form->NaoExibirVenc = false;
    form->OpenQuery();
    if (slips->dqrMain->IsEmpty()) throw EExpected(u"Não há boletos a serem impressos a partir desses filtros.");

    try {
      form->rrpMain->SetShowProgress(false);
      // The slips' audit rows go in as one transaction (inside the caller's, when one is open):
      // kept with the PDF, dropped with a failed preparation.
      TNqServerConnection* conexao = DefaultServerConnection();
      conexao->StartTransaction();
      const bool preparado = form->rrpMain->Prepare();
      if (!preparado && !form->rrpMain->PrepareErrorMessage().empty()) {
        if (conexao->InTransaction()) conexao->Rollback();
        throw Exception(form->rrpMain->PrepareErrorMessage());
      }
      try {
        form->ConcluirAuditoria();
      } catch (...) {
        if (conexao->InTransaction()) conexao->Rollback();
        throw;
      }
      conexao->Commit();
      // The pages are stored: the slip rows are not read again, and their memory goes before
      // the PDF's (a closed query keeps its rows until it opens again).
      slips->dqrMain->Close();
      if (auto* linhasLidas = dynamic_cast<TMemDataSet*>(slips->dqrMain->GetVCLDataSet())) linhasLidas->EmptyDataSet();
      // So are the per-slip tables the print handlers read; closing a temporary table drops its rows.
      slips->dltNumeraBoletos->Close();
      slips->dltVenc->Close();
      slips->dttDadosExtras->Close();
#if defined(__GLIBC__)
      malloc_trim(0);  // the rows' freed pages go back to the system, not only to the heap
#endif
      resultado = EmpacotarPDF(form->rrpMain, Retorno);
    } catch (const Exception& e) {
      resultado = RetornoErro(e.Message(), Retorno);
    }
  } catch (...) {
    if (selecao != 0) ExcluirSelecao(EMP, u"MVDR", u"ID", selecao);
    throw;
  }
  if (selecao != 0) ExcluirSelecao(EMP, u"MVDR", u"ID", selecao);
  return resultado;
}

void RegisterSlipDocuments() { SetGeradorBoletosPDF(GerarBoletosPDF); }
