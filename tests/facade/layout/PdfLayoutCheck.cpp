// Reads PDFs the library wrote and names every text cut by its clip or printed over another or
// over a rule, from the documents' own font widths (see PdfPageObjects.h).
//   pdf_layout_check [--texts] FILE...
// With --texts it also lists every text that marks the page, "FILE page N: TEXT" in UTF-8.
// Exits 0 when every text is whole and clear of the others and of the rules, 1 when one is not,
// 2 when a file cannot be read.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "PdfPageObjects.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Types.h"

int main(int argc, char** argv) {
  bool texts = false;
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string file = argv[i];
    if (file == "--texts") {
      texts = true;
      continue;
    }
    std::vector<PdfPageObjects> pages;
    try {
      pages = ReadPdfPageObjects(ReadFileBytes(Utf8ToString(file)));
    } catch (const std::exception& e) {
      std::printf("%s: %s\n", file.c_str(), StringToUtf8(ExceptionMessage(e)).c_str());
      return 2;
    }
    for (std::size_t n = 0; n < pages.size(); ++n) {
      const std::string page = file + " page " + std::to_string(n + 1) + ": ";
      auto problems = [&](const char* what, const std::vector<std::string>& found) {
        for (const std::string& s : found)
          std::printf("%s%s %s\n", page.c_str(), what, StringToUtf8(Win1252ToString(s)).c_str());
        if (!found.empty()) status = 1;
      };
      problems("cut by its clip:", TextsOutsideTheirClips(pages[n]));
      problems("over each other:", OverlappingTexts(pages[n]));
      problems("over a rule:", TextsOverRules(pages[n]));
      if (texts)
        for (const PdfTextObject& t : pages[n].Texts)
          if (t.HasInk) std::printf("%s%s\n", page.c_str(), StringToUtf8(Win1252ToString(t.Text)).c_str());
    }
  }
  return status;
}
