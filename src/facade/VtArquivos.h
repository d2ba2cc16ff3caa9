#pragma once
// Fields to and from files and pictures, and where the library itself lies on disk.
#include "platform/Types.h"

class TNqField;
class TPicture;

// Sets the field to NULL when it holds the empty text (a NULL field stays NULL). The field's
// dataset must be editing.
void LimpaCampoVazio(TNqField* Campo);

// Loads a picture stored with a 4-byte type tag before its file: "BMP:" a bitmap, "ICO:" an
// icon. Nothing happens for a missing or NULL field or any other tag; "JPG:" and "WMF:"
// pictures have no picture class below the report engine and also leave the picture as it was.
// A damaged picture file raises EInvalidGraphic and leaves the picture as it was.
void CarregaImagemCampo(TNqField* Campo, TPicture* Imagem);

// Writes the field's raw content to the file (created or overwritten); true when the file
// exists afterwards. A file that cannot be created raises the stream's error.
bool SalvaCampoArquivo(TNqField* Campo, const String& Arquivo);

// The file name of the library (or program) that holds this code, as the system reports it.
String CaminhoModulo();
// RemovePrefixoCaminho(CaminhoModulo()).
String ArquivoModulo();
// The folder of ArquivoModulo, without a trailing path delimiter.
String DiretorioModulo();
