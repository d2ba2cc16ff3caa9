/*
 * Reads the pages of a PDF back into boxes that layout tests can measure. ReadPdfPageObjects goes
 * from the root to each page, collects its fonts and image sizes through Document, and has
 * ReadContent interpret the drawing operators into text, image and fill boxes in page coordinates.
 * Document finds objects by the cross-reference table and supplies Word and Number, the tokenizer
 * the other readers share. Several constructs that are not followed, such as clips of other
 * shapes, end in Fail rather than in a wrong box. The functions at the end search the collected
 * boxes for texts that are cut, overlapping or drawn in pieces.
 */
#include "PdfPageObjects.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("PDF: " + what); }

// These characters end a word. The cast matters because isspace is undefined for negative values,
// which bytes from 0x80 up have where char is signed.
bool IsDelimiter(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == '[' || c == ']' || c == '<' ||
         c == '>' || c == '/' || c == '{' || c == '}' || c == '%';
}

// The document's objects by number, each the text between "N 0 obj" and its "endobj".
class Document {
 public:
  explicit Document(const std::string& pdf) : pdf_(pdf) {
    // Searched from the end, so the last startxref counts. The number after it (9 is the keyword's
    // length) is the byte offset of the table.
    const std::size_t start = pdf.rfind("startxref");
    if (start == std::string::npos) Fail("no startxref");
    std::size_t at = std::strtoul(pdf.c_str() + start + 9, nullptr, 10);
    if (pdf.compare(at, 4, "xref") != 0) Fail("no xref table at the startxref offset");
    at += 4;
    // The section starts with its first object number and its count: "0 6" announces entries for
    // the objects 0 to 5.
    const int first = static_cast<int>(Number(at));
    const int count = static_cast<int>(Number(at));
    for (int i = 0; i < count; ++i) {
      const std::size_t offset = static_cast<std::size_t>(Number(at));
      Number(at);  // generation
      const std::string kind = Word(at);
      // Other entries are free ones. They get no offset, so Object fails when asked for their
      // number.
      if (kind == "n") offsets_[first + i] = offset;
    }
  }

  // The object's text, from after "obj" to before "endobj".
  std::string Object(int number) const {
    const auto found = offsets_.find(number);
    if (found == offsets_.end()) Fail("no object " + std::to_string(number));
    const std::size_t begin = pdf_.find("obj", found->second);
    const std::size_t stream = pdf_.find("stream", begin);
    std::size_t end = pdf_.find("endobj", begin);
    // A stream's data may hold anything: the object ends after its endstream.
    if (stream != std::string::npos && stream < end) end = pdf_.find("endobj", pdf_.find("endstream", stream));
    if (begin == std::string::npos || end == std::string::npos) Fail("object " + std::to_string(number) + " unread");
    return pdf_.substr(begin + 3, end - begin - 3);
  }

  // The data of a stream object, its /Length direct or indirect.
  std::string Stream(int number) const {
    const std::string object = Object(number);
    const std::size_t key = object.find("/Length");
    if (key == std::string::npos) Fail("stream " + std::to_string(number) + " without /Length");
    std::size_t at = key + 7;
    long length = static_cast<long>(Number(object, at));
    std::size_t after = at;
    const std::string next = Word(object, after);
    // "/Length 12 0 R" reads as 12, then 0, then R, so 12 is the number of the object that holds
    // the length. The look ahead moves after only and leaves at behind the first number.
    if (next == "0" && Word(object, after) == "R") {
      std::string value = Object(static_cast<int>(length));
      std::size_t v = 0;
      length = static_cast<long>(Number(value, v));
    }
    std::size_t data = object.find("stream", at);
    if (data == std::string::npos) Fail("object " + std::to_string(number) + " is no stream");
    data += 6;
    // The line break that ends the stream keyword is not data, and the length counts from behind
    // it.
    if (object.compare(data, 2, "\r\n") == 0) data += 2;
    else if (object[data] == '\n') data += 1;
    return object.substr(data, static_cast<std::size_t>(length));
  }

  // The number of the indirect reference that follows key ("/Key N 0 R") in text; 0 when none.
  static int Reference(const std::string& text, const std::string& key) {
    std::size_t at = text.find(key);
    // Object number 0 is reserved for the free list, so it can stand for "none"; handed on to
    // Object it ends in Fail.
    if (at == std::string::npos) return 0;
    at += key.size();
    return static_cast<int>(Number(text, at));
  }

  // Every "N 0 R" in text from at up to the closing character.
  static std::vector<int> References(const std::string& text, std::size_t at, char close) {
    std::vector<int> numbers;
    const std::size_t end = text.find(close, at);
    while (at < end) {
      const std::string word = Word(text, at);
      if (word.empty() || at > end) break;
      // Both words are read left to right, first the generation and then the R. "3 0 R 5 0 R"
      // gives 3 and 5 in two turns.
      if (Word(text, at) != "0" || Word(text, at) != "R") Fail("reference expected in " + text.substr(0, 80));
      numbers.push_back(std::atoi(word.c_str()));
      while (at < end && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    }
    return numbers;
  }

  // Moves at behind the number, so repeated calls read consecutive values. The whole word must be
  // numeric: "12R" fails instead of passing as 12, and so does an empty word.
  static double Number(const std::string& text, std::size_t& at) {
    const std::string word = Word(text, at);
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (word.empty() || *end) Fail("number expected, read '" + word + "'");
    return value;
  }

  // Skips blanks, then reads up to the next delimiter and leaves at on it. On a delimiter such as
  // "/" or "]" the result is empty and at stays there, so a caller that loops must step over it or
  // stop.
  static std::string Word(const std::string& text, std::size_t& at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    const std::size_t start = at;
    while (at < text.size() && !IsDelimiter(text[at])) ++at;
    return text.substr(start, at - start);
  }

 private:
  double Number(std::size_t& at) const { return Number(pdf_, at); }
  std::string Word(std::size_t& at) const { return Word(pdf_, at); }

  // Held by reference: the string given to the constructor must outlive the Document.
  const std::string& pdf_;
  std::map<int, std::size_t> offsets_;
};

struct Font {
  std::string Name;
  // The code of the character that Widths[0] belongs to.
  int FirstChar = 0;
  std::vector<double> Widths;  // 1/1000 em
  double CapHeight = 0, Descent = 0;  // 1/1000 em, Descent below zero
};

// The value after key in a dictionary text, as a number.
double Value(const std::string& text, const std::string& key) {
  // The blank keeps "/Width" from matching "/Widths"; it also means that a key is found only when
  // a blank follows it.
  std::size_t at = text.find(key + " ");
  if (at == std::string::npos) Fail("no " + key + " in " + text.substr(0, 80));
  at += key.size();
  return Document::Number(text, at);
}

Font ReadFont(const Document& doc, int number) {
  const std::string object = doc.Object(number);
  Font font;
  std::size_t at = object.find("/BaseFont/");
  if (at != std::string::npos) {
    at += 10;
    font.Name = Document::Word(object, at);
  }
  const std::size_t widths = object.find("/Widths");
  // Such a font is accepted here and fails only when ReadContent meets a text drawn with it.
  if (widths == std::string::npos) return font;  // a standard font: no widths to measure with
  font.FirstChar = static_cast<int>(Value(object, "/FirstChar"));
  at = object.find('[', widths) + 1;
  const std::size_t end = object.find(']', at);
  // Blanks are skipped before the end test; otherwise one in front of the "]" would make Number
  // fail on an empty word.
  while (true) {
    while (at < end && std::isspace(static_cast<unsigned char>(object[at]))) ++at;
    if (at >= end) break;
    font.Widths.push_back(Document::Number(object, at));
  }
  const std::string descriptor = doc.Object(Document::Reference(object, "/FontDescriptor"));
  font.CapHeight = Value(descriptor, "/CapHeight");
  // The sign is forced, so a descent written as 212 or as -212 becomes -212.
  font.Descent = -std::abs(Value(descriptor, "/Descent"));
  return font;
}

// name -> object number of the entries of the sub-dictionary key ("/Font <<" ... ">>").
std::map<std::string, int> Entries(const std::string& resources, const std::string& key) {
  std::map<std::string, int> entries;
  std::size_t at = resources.find(key);
  if (at == std::string::npos) return entries;
  at = resources.find("<<", at) + 2;
  const std::size_t end = resources.find(">>", at);
  while (true) {
    // "/F1 7 0 R /F2 9 0 R" gives F1 -> 7 and F2 -> 9. A slash behind the closing ">>" belongs to
    // something else and ends the loop.
    const std::size_t slash = resources.find('/', at);
    if (slash == std::string::npos || slash > end) break;
    at = slash + 1;
    const std::string name = Document::Word(resources, at);
    entries[name] = static_cast<int>(Document::Number(resources, at));
    Document::Word(resources, at);  // 0
    Document::Word(resources, at);  // R
  }
  return entries;
}

// x' = a x + c y + e, y' = b x + d y + f.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // The order matters: doubling and then moving by 10 takes x = 3 to 16, while moving first takes
  // it to 26.
  Matrix Then(const Matrix& m) const {  // this, then m
    return {a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d, e * m.a + f * m.c + m.e,
            e * m.b + f * m.d + m.f};
  }
  PdfBox Map(const PdfBox& box) const {
    // All four corners are mapped, because after a turn or a mirroring any of them may be the
    // leftmost or the lowest. A slanted box becomes the upright box around it.
    const double xs[2] = {box.Left, box.Right}, ys[2] = {box.Bottom, box.Top};
    // Starts inside out, so the first corner sets all four sides.
    PdfBox out{1e300, 1e300, -1e300, -1e300};
    for (double x : xs)
      for (double y : ys) {
        const double px = a * x + c * y + e, py = b * x + d * y + f;
        out.Left = std::min(out.Left, px);
        out.Right = std::max(out.Right, px);
        out.Bottom = std::min(out.Bottom, py);
        out.Top = std::max(out.Top, py);
      }
    return out;
  }
};

// What q saves and Q brings back. Clip is a plain box in page coordinates, and Clipped tells a
// clip that was set from the page box it starts with.
struct GraphicsState {
  Matrix Ctm;
  PdfBox Clip;
  bool Clipped = false;
};

// The glyphs of Windows-1252 that reach below the baseline by more than an overshoot in Arial,
// Times New Roman and Courier New.
const std::string kDescending =
    "$(),;@Q[]_gjpqy{|}\x82\x83\x84\x86\x87\xA1\xA6\xA7\xB5\xB6\xB8\xBC\xBE\xBF\xC7\xE7\xFD\xFE\xFF";

// 0xA0 is the no-break space of Windows-1252: it takes up width but leaves no ink.
bool Blank(unsigned char c) { return c == ' ' || c == 0xA0; }

// The text's ink in text space (the origin on the baseline), in 1/1000 em; HasInk false when
// it has no glyph but blanks.
PdfBox Ink(const std::string& text, const Font& font, bool& hasInk) {
  double advance = 0, left = 0, right = 0;
  hasInk = false;
  for (unsigned char c : text) {
    const std::size_t index = static_cast<std::size_t>(c - font.FirstChar);  // huge below FirstChar
    // With FirstChar 32 the letter A (65) takes Widths[33]; a code outside the array counts as
    // zero wide.
    const double width = index < font.Widths.size() ? font.Widths[index] : 0;
    if (!Blank(c)) {
      // Blanks at either end stay out of the box. With a blank of 250 and an A of 700, " A " gives
      // left 250 and right 950, though the advance ends at 1200.
      if (!hasInk) left = advance;
      hasInk = true;
      right = advance + width;
    }
    advance += width;
  }
  if (!hasInk) return PdfBox{advance, 0, advance, 0};
  // The height goes by the font, not by each glyph: the top is the cap height even for small
  // letters, and one descending character lowers the whole box to the descent.
  const bool descends = text.find_first_of(kDescending) != std::string::npos;
  return PdfBox{left, descends ? font.Descent : 0, right, font.CapHeight};
}

// A string operand "( ... )" with its escapes, read from after the opening parenthesis.
std::string ReadString(const std::string& content, std::size_t& at) {
  std::string out;
  // Balanced parentheses may stand in a string without escapes, so only the one that brings depth
  // to 0 ends it: "a(b)c)" is read as "a(b)c".
  int depth = 1;
  while (at < content.size()) {
    const char c = content[at++];
    if (c == '\\') {
      if (at >= content.size()) break;
      const char e = content[at++];
      // An octal escape has one to three digits and ends early at any other character: \101 is 64
      // + 1 = 65, the letter A.
      if (e >= '0' && e <= '7') {
        int value = e - '0';
        for (int k = 0; k < 2 && at < content.size() && content[at] >= '0' && content[at] <= '7'; ++k)
          value = value * 8 + (content[at++] - '0');
        out += static_cast<char>(value);
      } else {
        switch (e) {
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          // An escaped parenthesis or backslash stands for itself and does not touch depth.
          default: out += e; break;
        }
      }
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return out;
    out += c;
  }
  Fail("unterminated string");
}

// The dimensions in the image's own dictionary, not its size on the page.
struct ImageSize {
  int Width = 0, Height = 0;
};

ImageSize ReadImageSize(const Document& doc, int number) {
  std::string object = doc.Object(number);
  const std::size_t stream = object.find("stream");
  if (stream != std::string::npos) object.resize(stream);  // the dictionary only: data may hold anything
  return ImageSize{static_cast<int>(Value(object, "/Width")), static_cast<int>(Value(object, "/Height"))};
}

// PDF writes operands before their operator, so numbers, names and strings are collected until an
// operator word uses them.
void ReadContent(const std::string& content, const std::map<std::string, Font>& fonts,
                 const std::map<std::string, ImageSize>& images, PdfPageObjects& page) {
  std::vector<GraphicsState> stack;
  GraphicsState state{Matrix{}, page.Page};
  std::vector<double> numbers;
  std::string name, text;
  // The path being built: a clip is followed when it is one rectangle along the page's axes.
  PdfBox pathRect;
  int pathRects = 0;
  bool pathOther = false, clipNext = false;
  const Font* font = nullptr;
  double size = 0;
  // The start of the current text line, before Ctm is applied; BT resets it and Td moves it.
  Matrix line;
  std::size_t at = 0;
  // The operators index back from the end of numbers, so this check must come first, or n - 6
  // would wrap around when there are fewer operands.
  auto need = [&](std::size_t n, const std::string& op) {
    if (numbers.size() < n) Fail("operator " + op + " lacks operands");
  };
  while (at < content.size()) {
    const char c = content[at];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++at;
      continue;
    }
    if (c == '(') {
      ++at;
      text = ReadString(content, at);
      continue;
    }
    if (c == '/') {
      ++at;
      name = Document::Word(content, at);
      continue;
    }
    if (c == '[' || c == ']') {  // dash arrays: their numbers go with the operator
      ++at;
      continue;
    }
    const std::string word = Document::Word(content, at);
    // Word does not move on a delimiter, so without this failure the loop would stay here forever.
    // A hexadecimal string's "<" ends here, for example.
    if (word.empty()) Fail(std::string("unexpected '") + c + "' in a content stream");
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (!*end) {
      numbers.push_back(value);
      continue;
    }
    const std::size_t n = numbers.size();
    if (word == "q") {
      stack.push_back(state);
    } else if (word == "Q") {
      if (stack.empty()) Fail("Q without q");
      state = stack.back();
      stack.pop_back();
    } else if (word == "cm") {
      need(6, word);
      const double* m = &numbers[n - 6];
      // The new matrix applies first and the current one after it. On a fresh page "2 0 0 2 10 10
      // cm" takes the point (1, 1) to (12, 12).
      state.Ctm = Matrix{m[0], m[1], m[2], m[3], m[4], m[5]}.Then(state.Ctm);
    } else if (word == "re") {
      need(4, word);
      const double* r = &numbers[n - 4];
      // Width and height may be negative: "100 50 -20 10 re" spans x from 80 to 100. The rectangle
      // is mapped at once, so that a later cm does not move it.
      pathRect = state.Ctm.Map(PdfBox{std::min(r[0], r[0] + r[2]), std::min(r[1], r[1] + r[3]),
                                      std::max(r[0], r[0] + r[2]), std::max(r[1], r[1] + r[3])});
      ++pathRects;
      const Matrix& m = state.Ctm;
      // Plain scaling has b = c = 0 and a quarter turn a = d = 0; both keep the rectangle upright.
      // With entries from both pairs pathRect would be only the box around a slanted shape.
      if ((m.b != 0 || m.c != 0) && (m.a != 0 || m.d != 0)) pathOther = true;  // turned off the axes
    } else if (word == "m" || word == "l" || word == "c" || word == "v" || word == "y" || word == "h") {
      pathOther = true;
    } else if (word == "W" || word == "W*") {
      // W only announces the clip; it takes effect at the operator that ends the path, so the fill
      // of that same path is already cut by it here.
      clipNext = true;
    } else if (word == "n" || word == "f" || word == "F" || word == "f*" || word == "S" || word == "s" || word == "B" ||
               word == "B*" || word == "b" || word == "b*") {
      if (clipNext) {
        if (pathRects != 1 || pathOther) Fail("a clip that is not one rectangle along the page's axes");
        // A clip can only shrink by intersection; a wider one comes back with Q.
        state.Clip = state.Clip.Intersect(pathRect);
        state.Clipped = true;
      }
      const bool fills = word != "n" && word != "S" && word != "s";
      if (fills && pathRects == 1 && !pathOther) {
        page.Fills.push_back(pathRect);
        // Fills keeps the rectangle as drawn, ShownFills only what the clip leaves of it, so a
        // fill clipped away entirely is in the first list alone.
        const PdfBox shown = pathRect.Intersect(state.Clip);
        if (shown.Width() > 0 && shown.Height() > 0) page.ShownFills.push_back(shown);
      }
      // The path ends with each of these operators, so the next one must start with clean marks.
      clipNext = pathOther = false;
      pathRects = 0;
    } else if (word == "BT") {
      line = Matrix{};
    } else if (word == "Tf") {
      need(1, word);
      const auto found = fonts.find(name);
      if (found == fonts.end()) Fail("font /" + name + " not in the resources");
      font = &found->second;
      size = numbers[n - 1];
    } else if (word == "Td") {
      need(2, word);
      // The offset applies before the current line, so it adds to it: "10 700 Td" and then "0 -12
      // Td" put the line at (10, 688).
      line = Matrix{1, 0, 0, 1, numbers[n - 2], numbers[n - 1]}.Then(line);
    } else if (word == "Tj") {
      if (!font) Fail("text before any font");
      if (font->Widths.empty()) Fail("font " + font->Name + " has no /Widths");
      // Ink measures in 1/1000 em, hence size / 1000: at size 12 a width of 500 becomes 6 units,
      // before the line's place and Ctm are applied.
      const Matrix placed = Matrix{size / 1000, 0, 0, size / 1000, 0, 0}.Then(line).Then(state.Ctm);
      PdfTextObject object;
      object.Text = text;
      object.Font = font->Name;
      object.Size = size;
      object.X = placed.e;
      object.Baseline = placed.f;
      // Ink also sets object.HasInk, through its reference parameter.
      object.Box = placed.Map(Ink(text, *font, object.HasInk));
      object.Clipped = state.Clipped;
      object.Clip = state.Clip;
      page.Texts.push_back(std::move(object));
    } else if (word == "Do") {
      const auto found = images.find(name);
      const ImageSize size = found == images.end() ? ImageSize{} : found->second;
      // PDF draws an image into the unit square, so that square mapped by Ctm is its place on the
      // page. A name missing from images is still recorded, with the size 0 by 0.
      page.Images.push_back(
          PdfImageObject{name, size.Width, size.Height, state.Ctm.Map(PdfBox{0, 0, 1, 1}), state.Clipped, state.Clip});
    } else if (word == "TJ" || word == "'" || word == "\"" || word == "T*" || word == "TD" || word == "Tm" ||
               word == "Tc" || word == "Tw" || word == "Tz" || word == "Ts") {
      // These operators place or space text in ways the boxes would not reflect, so reading stops
      // instead of reporting wrong positions.
      Fail("text operator " + word + " is not read");
    }
    // Reached by unmatched operators as well. Operands left behind would let a later operator that
    // lacks its own pass the check in need.
    numbers.clear();
  }
}

}  // namespace

bool PdfBox::Contains(const PdfBox& other, double tolerance) const {
  return other.Left >= Left - tolerance && other.Right <= Right + tolerance && other.Bottom >= Bottom - tolerance &&
         other.Top <= Top + tolerance;
}

// The shared area must exceed the tolerance in both directions: boxes that share a strip 0.3 wide
// do not overlap at a tolerance of 0.5, and boxes that only touch do not overlap at 0.
bool PdfBox::Overlaps(const PdfBox& other, double tolerance) const {
  const PdfBox common = Intersect(other);
  return common.Width() > tolerance && common.Height() > tolerance;
}

PdfBox PdfBox::Intersect(const PdfBox& other) const {
  PdfBox out{std::max(Left, other.Left), std::max(Bottom, other.Bottom), std::min(Right, other.Right),
             std::min(Top, other.Top)};
  // Boxes that lie apart would give a negative size. For 10 to 20 and 30 to 40 Left is 30 and
  // Right 20, and Right is raised to 30, which leaves a width of 0.
  if (out.Right < out.Left) out.Right = out.Left;
  if (out.Top < out.Bottom) out.Top = out.Bottom;
  return out;
}

std::string PdfBox::Describe() const {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "[%.2f %.2f %.2f %.2f]", Left, Bottom, Right, Top);
  return buffer;
}

std::string PdfTextObject::Describe() const {
  return "'" + Text + "' " + Font + " " + std::to_string(Size) + " at " + Box.Describe() + " clip " + Clip.Describe();
}

std::vector<PdfPageObjects> ReadPdfPageObjects(const std::string& pdf) {
  const Document doc(pdf);
  std::size_t at = pdf.find("/Root");
  if (at == std::string::npos) Fail("no /Root");
  const std::string catalog = doc.Object(Document::Reference(pdf.substr(at), "/Root"));
  const std::string tree = doc.Object(Document::Reference(catalog, "/Pages"));
  const std::size_t kids = tree.find("/Kids");
  if (kids == std::string::npos) Fail("no /Kids");
  std::vector<PdfPageObjects> pages;
  // Keyed by the number of the resources object, so pages that share one have its fonts and images
  // read only once.
  std::map<int, std::map<std::string, Font>> fontsByResources;
  std::map<int, std::map<std::string, ImageSize>> imagesByResources;
  for (int number : Document::References(tree, tree.find('[', kids) + 1, ']')) {
    const std::string page = doc.Object(number);
    PdfPageObjects objects;
    std::size_t box = page.find("/MediaBox");
    if (box == std::string::npos) Fail("page without /MediaBox");
    box = page.find('[', box) + 1;
    // Each call moves box on to the next number, so these four lines must keep the array's order:
    // left, bottom, right, top.
    objects.Page.Left = Document::Number(page, box);
    objects.Page.Bottom = Document::Number(page, box);
    objects.Page.Right = Document::Number(page, box);
    objects.Page.Top = Document::Number(page, box);
    const int resources = Document::Reference(page, "/Resources");
    auto cached = fontsByResources.find(resources);
    if (cached == fontsByResources.end()) {
      std::map<std::string, Font> fonts;
      for (const auto& [name, fontNumber] : Entries(doc.Object(resources), "/Font")) fonts[name] = ReadFont(doc, fontNumber);
      cached = fontsByResources.emplace(resources, std::move(fonts)).first;
    }
    auto images = imagesByResources.find(resources);
    if (images == imagesByResources.end()) {
      std::map<std::string, ImageSize> sizes;
      for (const auto& [name, imageNumber] : Entries(doc.Object(resources), "/XObject"))
        sizes[name] = ReadImageSize(doc, imageNumber);
      images = imagesByResources.emplace(resources, std::move(sizes)).first;
    }
    // objects.Page must be set by now, because ReadContent takes it as the first clip.
    ReadContent(doc.Stream(Document::Reference(page, "/Contents")), cached->second, images->second, objects);
    pages.push_back(std::move(objects));
  }
  return pages;
}

// A text without a clip of its own has the page as its clip, so one that runs off the page is
// reported too.
std::vector<std::string> TextsOutsideTheirClips(const PdfPageObjects& page, double tolerance) {
  std::vector<std::string> outside;
  for (const PdfTextObject& t : page.Texts)
    if (t.HasInk && !t.Clip.Contains(t.Box, tolerance)) outside.push_back(t.Describe());
  return outside;
}

std::vector<std::string> OverlappingTexts(const PdfPageObjects& page, double tolerance) {
  std::vector<std::string> overlaps;
  const std::vector<PdfTextObject>& texts = page.Texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i].HasInk) continue;
    // What each shows: its ink within its clip (a text cut by its clip is reported apart).
    const PdfBox shown = texts[i].Box.Intersect(texts[i].Clip);
    // Starting behind i reports each pair once and never compares a text with itself.
    for (std::size_t j = i + 1; j < texts.size(); ++j)
      if (texts[j].HasInk && shown.Overlaps(texts[j].Box.Intersect(texts[j].Clip), tolerance))
        overlaps.push_back(texts[i].Describe() + " and " + texts[j].Describe());
  }
  return overlaps;
}

std::vector<std::string> TextsOverRules(const PdfPageObjects& page, double tolerance) {
  std::vector<std::string> over;
  for (const PdfTextObject& t : page.Texts) {
    if (!t.HasInk) continue;
    const PdfBox shown = t.Box.Intersect(t.Clip);
    // A fill counts as a rule when its shorter side is at most 1.5: a line of 200 by 0.5 does, a
    // background of 200 by 12 does not. The tolerance must stay below the rule's thickness, since
    // the overlap can be no thicker than the rule.
    for (const PdfBox& rule : page.ShownFills)
      if (std::min(rule.Width(), rule.Height()) <= 1.5 && shown.Overlaps(rule, tolerance)) {
        over.push_back(t.Describe() + " over the rule " + rule.Describe());
        break;
      }
  }
  return over;
}

// Finds a word that may be drawn in pieces and returns the first run of consecutive texts that
// spell it, or nothing. The word must end with the last piece or be followed by a blank there:
// "To" and "tal 10" spell "Total", while "Totals" does not.
std::vector<PdfTextObject> TextsSpelling(const PdfPageObjects& page, const std::string& word) {
  const std::vector<PdfTextObject>& texts = page.Texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::size_t read = 0;
    std::vector<PdfTextObject> run;
    for (std::size_t j = i; j < texts.size() && !texts[j].Text.empty(); ++j) {
      const std::string rest = word.substr(read), text = texts[j].Text;
      if (text.compare(0, rest.size(), rest) == 0 && (text.size() == rest.size() || text[rest.size()] == ' ')) {
        run.push_back(texts[j]);
        return run;
      }
      // A piece must be the beginning of what is still missing; otherwise this start is given up
      // and the next text is tried with the whole word.
      if (rest.compare(0, text.size(), text) != 0) break;
      read += text.size();
      run.push_back(texts[j]);
    }
  }
  return {};
}
