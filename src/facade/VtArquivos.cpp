/*
 * Moves field contents to pictures and files, and locates the library on disk. The path functions
 * build on each other: CaminhoModulo asks the dynamic loader, ArquivoModulo strips the prefix and
 * DiretorioModulo takes the folder. If the loader cannot name the file, the chain starts from an
 * empty path.
 */
#include "facade/VtArquivos.h"

#include <dlfcn.h>

#include <memory>

#include "facade/VtConversoes.h"
#include "framework/data/NqField.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/ui/Graphics.h"

void LimpaCampoVazio(TNqField* Campo) {
  if (!Campo->IsNull() && Campo->AsString().empty()) Campo->Clear();
}

void CarregaImagemCampo(TNqField* Campo, TPicture* Imagem) {
  if (Campo == nullptr || Campo->IsNull()) return;
  const RawByteString conteudo = Campo->AsBinary();
  // Content shorter than four bytes gives a shorter tag, which matches neither type and ends in
  // the return below.
  const std::string_view tag = std::string_view(conteudo).substr(0, 4);
  std::unique_ptr<TGraphic> grafico;
  if (tag == "BMP:")
    grafico = std::make_unique<TBitmap>();
  else if (tag == "ICO:")
    grafico = std::make_unique<TIcon>();
  else
    return;
  TMemoryStream stream;
  stream.WriteBuffer(conteudo);
  stream.SetPosition(4);
  // Loading into the separate graphic first means that an error here leaves before Imagem is
  // touched.
  grafico->LoadFromStream(&stream);
  Imagem->SetGraphic(grafico.get());
}

bool SalvaCampoArquivo(TNqField* Campo, const String& Arquivo) {
  SaveStreamToFile(Arquivo, [Campo](TStream& arquivo) { arquivo.WriteBuffer(Campo->AsBinary()); });
  return FileExists(Arquivo);
}

String CaminhoModulo() {
  Dl_info info{};
  // Any function of this library locates its file.
  if (dladdr(reinterpret_cast<const void*>(&CaminhoModulo), &info) == 0 || info.dli_fname == nullptr)
    return String();
  return FromSysPath(info.dli_fname);
}

String ArquivoModulo() { return RemovePrefixoCaminho(CaminhoModulo()); }

String DiretorioModulo() { return ExtractFileDir(ArquivoModulo()); }
