/*
 * Reads an uncompressed PDF held in memory back into placed texts and images, and checks the texts
 * against their clips and against each other. ReadPdfLayout indexes the object bodies by number,
 * takes the pages from the page tree's /Kids and hands each page's content stream and fonts to
 * PageLayout. That runs the operators TContent yields one by one, keeping clip and transformation
 * on a stack for q and Q, and appends what it finds to one layout shared by all pages. The two
 * checks work on the finished texts alone and return a line per finding. Input the reader can't
 * follow ends in Fail, which throws.
 */
#include "PdfTextGeometry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

// Being noreturn, it lets a function that returns a value, such as TContent::String, end in a call
// to it.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("PDF: " + what); }

// The bodies of the PDF's objects by number ("N 0 obj" ... "endobj").
std::map<int, std::string> Objects(const std::string& pdf) {
  std::map<int, std::string> objects;
  // The match gives the blank after the object number, and the digits are then collected
  // backwards: for "12 0 obj" start ends on the 1. Only generation 0 is matched.
  for (std::size_t at = pdf.find(" 0 obj"); at != std::string::npos; at = pdf.find(" 0 obj", at + 1)) {
    std::size_t start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(pdf[start - 1]))) --start;
    // Skips a match with no digits before it, or whose number doesn't begin a line, such as the
    // same words in the middle of a text.
    if (start == at || (start > 0 && pdf[start - 1] != '\n' && pdf[start - 1] != '\r')) continue;
    const std::size_t end = pdf.find("endobj", at);
    if (end == std::string::npos) Fail("object without endobj");
    // The 6 is the length of " 0 obj". A number that occurs again replaces the earlier body, so
    // the last one in the document counts.
    objects[std::atoi(pdf.c_str() + start)] = pdf.substr(at + 6, end - at - 6);
  }
  return objects;
}

// The number after key in a dictionary body (the first one), or def.
double NumberAfter(const std::string& body, const std::string& key, double def) {
  const std::size_t at = body.find(key);
  if (at == std::string::npos) return def;
  return std::strtod(body.c_str() + at + key.size(), nullptr);
}

// The object number of "key N 0 R", or 0.
int ReferenceAfter(const std::string& body, const std::string& key) {
  const std::size_t at = body.find(key);
  // atoi skips the blanks before the number and stops after it, so "0 R" needs no parsing. The 0
  // for a missing key makes the callers' lookup in the object map come up empty, as numbering
  // starts at 1.
  return at == std::string::npos ? 0 : std::atoi(body.c_str() + at + key.size());
}

// The numbers of "key [ ... ]".
std::vector<double> ArrayAfter(const std::string& body, const std::string& key) {
  std::vector<double> values;
  const std::size_t at = body.find(key);
  if (at == std::string::npos) return values;
  const std::size_t open = body.find('[', at), close = body.find(']', at);
  std::istringstream in(body.substr(open + 1, close - open - 1));
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// Cuts from the first "stream" to the last "endstream", so the latter word inside a shown text
// doesn't end the content early. The line end after "stream", CR LF or either alone, is not part
// of the data.
std::string StreamOf(const std::string& body) {
  std::size_t start = body.find("stream");
  const std::size_t end = body.rfind("endstream");
  if (start == std::string::npos || end == std::string::npos) Fail("content without stream");
  start += 6;
  if (body[start] == '\r') ++start;
  if (body[start] == '\n') ++start;
  return body.substr(start, end - start);
}

struct TFontWidths {
  int First = 0;
  std::vector<double> Widths;  // thousandths of an em
  double CapHeight = 0, Descent = 0;
  // Codes outside the table count as zero wide. With First 32, the letter A (65) reads entry 33.
  double Of(unsigned char c) const {
    const int i = c - First;
    return i >= 0 && i < static_cast<int>(Widths.size()) ? Widths[static_cast<std::size_t>(i)] : 0;
  }
};

// The fonts of a resource dictionary ("/F1 7 0 R" ...) by name.
std::map<std::string, TFontWidths> FontsOf(const std::map<int, std::string>& objects, const std::string& resources) {
  std::map<std::string, TFontWidths> fonts;
  const std::size_t open = resources.find("/Font");
  if (open == std::string::npos) return fonts;
  const std::size_t close = resources.find(">>", open);
  // Entries are split at white space, so a name has to stand apart from the "<<" before it; tokens
  // that don't start with a slash are passed over.
  std::istringstream in(resources.substr(open + 5, close - open - 5));
  for (std::string token; in >> token;) {
    if (token.empty() || token[0] != '/') continue;
    int number = 0;
    std::string zero, r;
    in >> number >> zero >> r;
    const auto font = objects.find(number);
    if (font == objects.end()) Fail("missing font object");
    TFontWidths widths;
    widths.First = static_cast<int>(NumberAfter(font->second, "/FirstChar", 0));
    widths.Widths = ArrayAfter(font->second, "/Widths");
    const auto descriptor = objects.find(ReferenceAfter(font->second, "/FontDescriptor"));
    // Without a descriptor both heights stay 0, and so does the height of the ink. A font without
    // /Widths is accepted here and fails only once a text is shown in it.
    if (descriptor != objects.end()) {
      widths.CapHeight = NumberAfter(descriptor->second, "/CapHeight", 0);
      // Descents are normally given as negative numbers; the positive value kept here is
      // subtracted from the baseline in PageLayout.
      widths.Descent = std::abs(NumberAfter(descriptor->second, "/Descent", 0));
    }
    fonts[token.substr(1)] = widths;
  }
  return fonts;
}

// The operators of a content stream with their operands, one at a time.
class TContent {
 public:
  // Keeps a reference, so the content must outlive this object.
  explicit TContent(const std::string& text) : text_(text) {}

  // The next operator (empty at the end); its operands in Operands().
  std::string Next() {
    // Operands belong to the operator that follows them, so those of the previous one go first;
    // read them before calling Next again.
    operands_.clear();
    while (true) {
      Skip();
      if (pos_ >= text_.size()) return {};
      const char c = text_[pos_];
      if (c == '(') {
        // Stored without its parentheses, whereas names keep their slash, which callers strip with
        // substr(1).
        operands_.push_back(String());
      } else if (c == '[') {
        const std::size_t close = text_.find(']', pos_);
        operands_.push_back(text_.substr(pos_, close - pos_ + 1));
        pos_ = close + 1;
      } else if (c == '/' || c == '-' || c == '+' || c == '.' || std::isdigit(static_cast<unsigned char>(c))) {
        const std::size_t start = pos_++;
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) &&
               text_[pos_] != '(' && text_[pos_] != '/' && text_[pos_] != '[')
          ++pos_;
        operands_.push_back(text_.substr(start, pos_ - start));
      } else {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        return text_.substr(start, pos_ - start);
      }
    }
  }
  const std::vector<std::string>& Operands() const { return operands_; }
  // A missing operand throws std::out_of_range through at(); one that isn't a number reads as 0.
  double Number(std::size_t i) const { return std::strtod(operands_.at(i).c_str(), nullptr); }

 private:
  void Skip() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  // A literal string with its escapes undone (balanced parentheses kept).
  std::string String() {
    std::string out;
    int depth = 0;
    // Starts behind the opening parenthesis. depth counts the unescaped ones opened inside, so
    // "(a(b)c)" ends at the last parenthesis and gives a(b)c.
    for (++pos_; pos_ < text_.size(); ++pos_) {
      const char c = text_[pos_];
      if (c == '\\') {
        const char e = text_[++pos_];
        if (e >= '0' && e <= '7') {
          int value = 0;
          // Up to three octal digits make one byte: \344 is 3*64 + 4*8 + 4 = 228.
          for (int n = 0; n < 3 && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '7'; ++n, ++pos_)
            value = value * 8 + (text_[pos_] - '0');
          // The digit loop stops one past the last digit and the outer loop advances again, so
          // without this step the character after the escape would be lost.
          --pos_;
          out += static_cast<char>(value);
        } else {
          static const std::string kFrom = "nrtbf", kTo = "\n\r\t\b\f";
          const std::size_t k = kFrom.find(e);
          // Any other escaped character stands for itself, which is how \( and \) get into the
          // text without touching depth.
          out += k == std::string::npos ? e : kTo[k];
        }
      } else if (c == '(') {
        ++depth;
        out += c;
      } else if (c == ')') {
        if (depth-- == 0) {
          ++pos_;
          return out;
        }
        out += c;
      } else {
        out += c;
      }
    }
    Fail("string without its end");
  }

  const std::string& text_;
  std::size_t pos_ = 0;
  std::vector<std::string> operands_;
};

// Glyphs that reach below the baseline (Windows-1252): a text without them marks nothing there.
const std::string kDescenders = "gjpqy,;()[]{}|@$/\\Q\xB5\xE7\xC7\xFD\xFF";

// Boxes that don't meet give an inverted one, Left above Right or Bottom above Top. It is not
// clamped, and OverlappingTexts relies on the negative extent.
TPdfBox Intersect(const TPdfBox& a, const TPdfBox& b) {
  return {std::max(a.Left, b.Left), std::max(a.Bottom, b.Bottom), std::min(a.Right, b.Right), std::min(a.Top, b.Top)};
}

std::string Describe(const TPdfBox& b) {
  std::ostringstream out;
  out << "[" << b.Left << ", " << b.Bottom << " - " << b.Right << ", " << b.Top << "]";
  return out.str();
}

std::string Describe(const TPdfText& t) {
  std::ostringstream out;
  out << "page " << t.Page << " \"" << t.Text << "\" (" << t.Size << " pt) ink " << Describe(t.Ink);
  return out.str();
}

void PageLayout(const std::string& content, const std::map<std::string, TFontWidths>& fonts, int page,
                TPdfLayout& layout) {
  std::vector<TPdfText>& texts = layout.Texts;
  TContent ops(content);
  struct TState {
    bool Clipped = false;
    TPdfBox Clip;
    // Applied to images only: texts and clip rectangles are taken at the coordinates written, so
    // they have to stand outside any cm.
    double A = 1, D = 1, E = 0, F = 0;  // the transformation: scale and translation only
  } state;
  std::vector<TState> saved;
  TPdfBox path;
  bool clipNext = false;
  std::string font;
  double size = 0, x = 0, y = 0;
  for (std::string op = ops.Next(); !op.empty(); op = ops.Next()) {
    if (op == "q") {
      saved.push_back(state);
    } else if (op == "Q") {
      if (saved.empty()) Fail("Q without q");
      state = saved.back();
      saved.pop_back();
    } else if (op == "re") {
      const double left = ops.Number(0), bottom = ops.Number(1);
      path = {left, bottom, left + ops.Number(2), bottom + ops.Number(3)};
    } else if (op == "W") {
      clipNext = true;
    } else if (op == "n") {
      // W only marks the path; the clip changes at the n that ends it. A further clip can only
      // narrow the one in force, and just Q widens it again.
      if (clipNext) state.Clip = state.Clipped ? Intersect(state.Clip, path) : path;
      if (clipNext) state.Clipped = true;
      clipNext = false;
    } else if (op == "Tf") {
      font = ops.Operands().at(0).substr(1);
      size = ops.Number(1);
    } else if (op == "Td") {
      // Assigned, not added, which fits a single Td after each BT, where the position starts from
      // the origin.
      x = ops.Number(0);
      y = ops.Number(1);
    } else if (op == "Tj") {
      const auto widths = fonts.find(font);
      if (widths == fonts.end() || widths->second.Widths.empty()) Fail("no /Widths for font " + font);
      const TFontWidths& w = widths->second;
      TPdfText t;
      t.Page = page;
      t.Text = ops.Operands().at(0);
      t.Font = font;
      t.Size = size;
      t.X = x;
      t.Y = y;
      double advance = 0, inkLeft = 0, inkRight = 0;
      for (char c : t.Text) {
        const double glyph = w.Of(static_cast<unsigned char>(c)) * size / 1000;
        // Leading and trailing blanks move the advance but not the ink. At 10 points, with blanks
        // of 250 and letters of 500, " ab " has ink from 2.5 to 12.5 and a width of 15.
        if (c != ' ') {
          if (!t.HasInk) inkLeft = advance;
          t.HasInk = true;
          inkRight = advance + glyph;
        }
        advance += glyph;
      }
      t.Width = advance;
      // One descending glyph lowers the ink of the whole text, not just the part beneath that
      // glyph.
      const bool descends = t.Text.find_first_of(kDescenders) != std::string::npos;
      t.Ink = {x + inkLeft, y - (descends ? w.Descent * size / 1000 : 0), x + inkRight, y + w.CapHeight * size / 1000};
      t.Clipped = state.Clipped;
      // Means something only when Clipped is true, so readers test that first.
      t.Clip = state.Clip;
      texts.push_back(std::move(t));
    } else if (op == "BT") {
      x = y = 0;
    } else if (op == "cm") {
      const double a = ops.Number(0), d = ops.Number(3), e = ops.Number(4), f = ops.Number(5);
      // The new offset is scaled by the factors in force before this cm, so E and F must be
      // updated before A and D. After "2 0 0 2 10 10 cm", "1 0 0 1 5 5 cm" gives E = 10 + 2*5 =
      // 20.
      state.E += state.A * e;
      state.F += state.D * f;
      state.A *= a;
      state.D *= d;
    } else if (op == "Do") {
      TPdfImage image;
      image.Page = page;
      image.Name = ops.Operands().at(0).substr(1);
      const double x0 = state.E, y0 = state.F, x1 = state.E + state.A, y1 = state.F + state.D;
      // A negative factor mirrors the image and swaps its corners: D = -50 with F = 700 spans 650
      // to 700.
      image.Box = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
      image.Clipped = state.Clipped;
      image.Clip = state.Clip;
      layout.Images.push_back(image);
    }
  }
}

}  // namespace

TPdfLayout ReadPdfLayout(const std::string& pdf) {
  const std::map<int, std::string> objects = Objects(pdf);
  // Takes the lowest-numbered object with this exact spelling and treats its kids as pages, so the
  // tree has to be flat.
  const auto tree = std::find_if(objects.begin(), objects.end(),
                                 [](const auto& o) { return o.second.find("/Type/Pages") != std::string::npos; });
  if (tree == objects.end()) Fail("no page tree");
  TPdfLayout layout;
  int page = 0;
  const std::string& kids = tree->second;
  std::istringstream in(kids.substr(kids.find('[', kids.find("/Kids")) + 1));
  // The closing bracket ends the list only as a token of its own, with a blank before it.
  for (std::string token; in >> token && token != "]";) {
    std::string zero, r;
    in >> zero >> r;
    const auto object = objects.find(std::atoi(token.c_str()));
    if (object == objects.end()) Fail("missing page " + token);
    const std::string& body = object->second;
    const auto resources = objects.find(ReferenceAfter(body, "/Resources "));
    const auto content = objects.find(ReferenceAfter(body, "/Contents "));
    if (resources == objects.end() || content == objects.end()) Fail("page without resources or contents");
    // Pages count from 1, in the order of /Kids.
    PageLayout(StreamOf(content->second), FontsOf(objects, resources->second), ++page, layout);
  }
  return layout;
}

std::vector<std::string> TextsOutsideTheirClips(const std::vector<TPdfText>& texts, double tolerance) {
  std::vector<std::string> outside;
  for (const TPdfText& t : texts) {
    // A text of blanks marks nothing, and one without a clip has nothing to leave.
    if (!t.HasInk || !t.Clipped) continue;
    const TPdfBox& c = t.Clip;
    if (t.Ink.Left < c.Left - tolerance || t.Ink.Right > c.Right + tolerance || t.Ink.Bottom < c.Bottom - tolerance ||
        t.Ink.Top > c.Top + tolerance)
      outside.push_back(Describe(t) + " clip " + Describe(c));
  }
  return outside;
}

std::vector<std::string> OverlappingTexts(const std::vector<TPdfText>& texts, double tolerance) {
  std::vector<std::string> overlaps;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const TPdfText& a = texts[i];
    if (!a.HasInk) continue;
    // Starting behind i reports each pair once and never a text with itself. Pages are compared
    // separately because their coordinates share the same range.
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      const TPdfText& b = texts[j];
      if (!b.HasInk || b.Page != a.Page) continue;
      // What each shows: its ink within its clip (a text cut by its clip is reported apart).
      const TPdfBox p = a.Clipped ? Intersect(a.Ink, a.Clip) : a.Ink, q = b.Clipped ? Intersect(b.Ink, b.Clip) : b.Ink;
      // Negative when the two are apart, 0 when they touch: 10 to 50 against 48 to 90 gives 2. Ink
      // wholly outside its clip is inverted here and so never counts as overlapping.
      const double across = std::min(p.Right, q.Right) - std::max(p.Left, q.Left);
      const double down = std::min(p.Top, q.Top) - std::max(p.Bottom, q.Bottom);
      if (across > tolerance && down > tolerance) overlaps.push_back(Describe(a) + " and " + Describe(b));
    }
  }
  return overlaps;
}
