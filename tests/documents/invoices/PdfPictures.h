#pragma once
// The pictures of a PDF page as pdfimages writes them (PPM or PGM), for the tests that look at
// their ink: a pixel darker than mid-grey is ink.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PdfPageObjects.h"
#include "RunCommand.h"

struct PdfPicture {
  int Width = 0, Height = 0;
  std::vector<unsigned char> Grey;  // a level per pixel, rows from the top

  bool Ink(int x, int y) const { return Grey[static_cast<std::size_t>(y) * Width + x] < 128; }
  bool HasInk() const {
    return std::any_of(Grey.begin(), Grey.end(), [](unsigned char g) { return g < 128; });
  }
  // The page's part the ink covers, the picture drawn into placed (rows from its top); the
  // placed box itself when there is no ink.
  PdfBox InkBox(const PdfBox& placed) const {
    int left = Width, top = Height, right = -1, bottom = -1;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x)
        if (Ink(x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = y;
        }
    if (bottom < 0) return placed;
    const double sx = placed.Width() / Width, sy = placed.Height() / Height;
    return PdfBox{placed.Left + left * sx, placed.Top - (bottom + 1) * sy, placed.Left + (right + 1) * sx,
                  placed.Top - top * sy};
  }
};

// The picture in bytes, a binary PPM or PGM of depth 255; false when it is not one.
inline bool ReadPdfPicture(const std::string& bytes, PdfPicture& picture) {
  char kind[3] = {};
  int depth = 0, header = 0;
  if (std::sscanf(bytes.c_str(), "%2s %d %d %d%n", kind, &picture.Width, &picture.Height, &depth, &header) != 4)
    return false;
  const std::size_t channels = std::string(kind) == "P6" ? 3 : std::string(kind) == "P5" ? 1 : 0;
  const std::size_t start = static_cast<std::size_t>(header) + 1;
  const std::size_t pixels = static_cast<std::size_t>(picture.Width) * picture.Height;
  if (channels == 0 || depth != 255 || bytes.size() < start + pixels * channels) return false;
  picture.Grey.resize(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    unsigned sum = 0;
    for (std::size_t c = 0; c < channels; ++c) sum += static_cast<unsigned char>(bytes[start + i * channels + c]);
    picture.Grey[i] = static_cast<unsigned char>(sum / channels);
  }
  return true;
}

// The pictures page (from 1) of the PDF at path shows, in the order it shows them (masks left
// out), written by pdfimages under prefix and read back; an empty picture for one that could not
// be read.
inline std::vector<PdfPicture> PagePictures(const std::string& path, int page, const std::string& prefix) {
  auto read = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  const std::string pages = " -f " + std::to_string(page) + " -l " + std::to_string(page) + " '";
  int status = 0;
  RunCommand("rm -f '" + prefix + "'-*; pdfimages" + pages + path + "' '" + prefix + "'", status);
  std::istringstream list(RunCommand("pdfimages -list" + pages + path + "' 2>/dev/null", status));
  std::vector<PdfPicture> pictures;
  std::string line;
  while (std::getline(list, line)) {
    int shown = 0, number = 0;
    char kind[16] = {};
    if (std::sscanf(line.c_str(), "%d %d %15s", &shown, &number, kind) != 3 || std::string(kind) != "image") continue;
    char name[8];
    std::snprintf(name, sizeof name, "-%03d", number);
    std::string bytes = read(prefix + name + ".ppm");
    if (bytes.empty()) bytes = read(prefix + name + ".pgm");
    pictures.emplace_back();
    if (!ReadPdfPicture(bytes, pictures.back())) pictures.back() = PdfPicture();
  }
  return pictures;
}
