#pragma once
// The single-line text controls of a report: the label (a fixed caption), the angle label (a
// caption turned by an angle), the data-bound text (the value of a data field or of a formula,
// with a display mask and a text template) and the system information (dates, page numbers,
// record counters and continuation texts). Each custom class holds the behaviour; the concrete
// one only publishes properties.
//
// While a report prepares, the parent site asks each control CheckPrintable (which rebuilds the
// caption for the current record), AdjustBounds and Print; the control records one text object
// (the angle label: one image) on the surface of its site. Captions are sent to the page as
// Windows-1252 text. Geometry is report pixels (96 per inch). Controls belong to the main thread.
#include <memory>

#include "reports/engine/RpControls.h"
#include "reports/engine/RpDataBinding.h"

class TRpBitmap;

// Where a w x h box goes in rect: at the left, right or centre by alignment (justified as
// left), at the top, bottom or centre by layout (halves truncated).
TPoint PlaceBox(const TRect& rect, int w, int h, TRpTextAlignment alignment, TRpTextLayout layout);

// ---------------------------------------------------------------- label

class TRpCustomLabel : public TRpCustomControl {
 public:
  DARUZ_CLASS_NAME(TRpCustomLabel)
  // 65 x 17 pixels, AutoSize on in the width direction.
  explicit TRpCustomLabel(TComponent* owner);

  // Without AutoSize the current size. With it: the caption (the Name when the caption is
  // empty and no report prepares) with one blank appended, measured in the control's font,
  // plus border width + 1 on each drawn border side.
  TPoint ComputeSize() override;

 protected:
  // Background and borders, then one text object: the caption placed in the inner rectangle by
  // Alignment (half a blank in from the left) and Layout, kept whole, unclipped with AutoSize.
  void DoPrint() override;
  void Paint() override;
  // The text the label sizes itself to.
  String MeasuredText() const;
};

class TRpLabel : public TRpCustomLabel {
 public:
  DARUZ_CLASS_NAME(TRpLabel)
  using TRpCustomLabel::TRpCustomLabel;
  // The text event (Sender, var Text, var PrintIt), published under the name BeforePrint.
  TRpBeforeTextEvent& BeforePrint{BeforeText};
};

// ---------------------------------------------------------------- angle label

class TRpCustomAngleLabel : public TRpCustomControl {
 public:
  DARUZ_CLASS_NAME(TRpCustomAngleLabel)
  // 65 x 17 pixels, AutoSize on in the width direction.
  explicit TRpCustomAngleLabel(TComponent* owner);
  ~TRpCustomAngleLabel() override;

  // Degrees, counter-clockwise as seen on the page. Writing re-measures and repaints; an
  // infinite or undefined value is ignored.
  double Angle() const { return angle_; }
  void SetAngle(double value);
  // Kept and repainted on change; printing ignores it.
  bool AngleBorders() const { return angleBorders_; }
  void SetAngleBorders(bool value);

  // As the label's, measured as the bounding box of the turned text.
  TPoint ComputeSize() override;
  // The room the caption's printed picture needs on the page with the caption's box in its
  // middle: the box (the caption and one blank in the font, turned by Angle, CreateRotatedBitmap's
  // size at 96 dpi) grown on both sides along and across the text by the most the picture
  // reaches past the box on either side (DoPrint). A centred label at least this size holds its
  // picture. Empty for a text without extent.
  TSize PictureSize() const;
  // The same for a text in the label's font and colours, its caption left as it is.
  TSize PictureSize(const String& text) const;
  // The caption's box alone.
  TSize TextBoxSize() const;
  // Where DoPrint draws the caption's picture, as the label stands now: a rectangle of its site's
  // surface, in PrintInnerRect's coordinates. Empty for a text without extent.
  TRect PrintedPictureRect() const;

 protected:
  // Background and borders, then the caption as one image object: drawn from (1, -1) of its
  // box before the box is turned (on Color, transparent on Color when Transparent), turned by
  // Angle, the box placed in the inner rectangle by Alignment and Layout. The picture has four
  // pixels for each pixel of the page (384 dpi), so that a small printed text keeps its strokes
  // and accents, and holds all of the text's ink with a clear pixel of its own between the ink
  // and its edge: ink that fits in the box is moved into it by less than a page pixel; where
  // accents, tails below the baseline or an italic overhang reach past the box, the picture
  // takes whole pixels of the page beyond the box on that side. The text stands where the box
  // places it, to less than a page pixel, unless the picture would then leave the inner
  // rectangle on one side: it moves back in by whole page pixels, as far as the other side has
  // room.
  void DoPrint() override;
  // The picture at the screen's resolution, the same way.
  void Paint() override;

 private:
  // How the picture of the text, at scale pixels for each page pixel, holds its ink: the page
  // pixels it takes beyond the unturned box on its left, top, right and bottom, and the picture
  // pixels the text is moved by from (1, -1) of the box (less than a page pixel, so that ink that
  // fits in the box keeps clear of its edges without growing it); and the picture, unturned, on
  // Color (transparent on Color when Transparent). No picture when the text has no extent.
  struct TCaptionFit {
    TRect Reach;
    TPoint Nudge;
    std::unique_ptr<TRpBitmap> Picture;
  };
  // The fit of the text, worked out once for each text, font, Color, Transparent and scale and
  // kept for the label's last few of them. The reference holds until the next call.
  const TCaptionFit& FitCaption(const String& text, int scale) const;
  TCaptionFit WorkOutFit(const String& text, int scale) const;
  // The fits kept, with what each was worked out from.
  struct TCaptionFits;
  // The turned picture of the text, scale pixels for each page pixel, and the page box it takes
  // relative to the top-left corner of the text's turned box; no picture when the text has no
  // extent.
  struct TTurnedCaption {
    std::unique_ptr<TRpBitmap> Picture;
    TRect Box;
  };
  TTurnedCaption TurnedCaption(const String& text, int scale) const;
  // The page box of the turned picture of a text of that extent holding its ink with that reach,
  // relative to the top-left corner of the text's turned box.
  TRect TurnedCaptionBox(const TSize& extent, const TRect& reach) const;
  // The picture's rectangle in rect: the text's turned box placed by Alignment and Layout, the
  // picture at its place relative to the box, moved back inside rect on a side where it sticks
  // out, as far as the other side has room.
  TRect PlacePicture(const TRect& rect, const String& text, const TRect& picture) const;
  TSize TextBoxSizeOf(const String& text) const;
  // The text and one blank in the font, unturned.
  TSize CaptionExtent(const String& text) const;

  double angle_ = 0;
  bool angleBorders_ = false;
  mutable std::unique_ptr<TCaptionFits> fits_;
};

class TRpAngleLabel : public TRpCustomAngleLabel {
 public:
  DARUZ_CLASS_NAME(TRpAngleLabel)
  using TRpCustomAngleLabel::TRpCustomAngleLabel;
  TRpBeforeTextEvent& BeforePrint{BeforeText};
};

// ---------------------------------------------------------------- data-bound text

class TRpCustomDBText : public TRpDataBound<TRpCustomLabel> {
 public:
  DARUZ_CLASS_NAME(TRpCustomDBText)
  explicit TRpCustomDBText(TComponent* owner);

  // The template: the first "#" stands for the value; without one the value is appended.
  // (The platform control's window text is not used by report controls.)
  const String& Text() const { return text_; }
  void SetText(const String& value) override;
  // A float format for numbers, an edit mask for any other value (see FormatValue).
  const String& DisplayMask() const { return displayMask_; }
  void SetDisplayMask(const String& value);

  // The value as text. Null or Empty: "". With a DisplayMask: integers, floats and currency
  // through FormatFloat, anything else as text through the edit mask. Without one, when the
  // bound field is numeric and the value a number: the field's edit format, else its display
  // format, as float format; with neither, a currency float field writes the currency format
  // (currency decimals, the field's precision) and any other the general format. Otherwise
  // the value's plain text. Formats follow the process's format settings.
  String FormatValue(const Variant& value) const;

 protected:
  // FieldText put into the template.
  String BuildCaption() override;
  // While the report prepares: with an open dataset not past its end, the field's printable
  // text, else the formula's value (FormatValue), else "". Otherwise the design-time text:
  // FriendlyName; else the field's display label, or DataField; else "(" + DataFormula + ")";
  // else Name.
  virtual String FieldText();
  // The design-time text without the Name fallback: FriendlyName, else the bound field or
  // formula ("" when nothing is bound).
  String BoundText() const;

 private:
  String text_;
  String displayMask_;
};

class TRpDBText : public TRpCustomDBText {
 public:
  DARUZ_CLASS_NAME(TRpDBText)
  using TRpCustomDBText::TRpCustomDBText;
  TRpBeforeTextEvent& BeforePrint{BeforeText};
};

// ---------------------------------------------------------------- system information

enum TRpInfoType {
  itCarbonCopy, itDate, itDetailCount, itFullDate, itHour, itJunction, itLastPageNumber, itMend, itNow,
  itPageNumber, itPagePreview, itTitle, itRecNo, itCopyNo
};
// "CarbonCopy", "Date", ... in the order of TRpInfoType.
String InfoTypeName(TRpInfoType info);

class TRpCustomSystemInfo : public TRpCustomLabel {
 public:
  DARUZ_CLASS_NAME(TRpCustomSystemInfo)
  explicit TRpCustomSystemInfo(TComponent* owner);

  TRpInfoType Info() const { return info_; }
  void SetInfo(TRpInfoType value);
  // "template|first;second": the template up to the first "|" takes the value (each part of
  // the value, split at tabs, replaces the next "#" or is appended); the section after it gives
  // the continuation texts of itJunction and itMend.
  const String& Text() const { return text_; }
  void SetText(const String& value) override;
  // itJunction: the run has ended once the report's next-report state leaves the start (on),
  // or once the last report of the chain is closing (off).
  bool PrintEndTextOnNextReport() const { return printEndTextOnNextReport_; }
  void SetPrintEndTextOnNextReport(bool value) { printEndTextOnNextReport_ = value; }

  // The continuation texts: the second text at the end of the run, else the first.
  String JunctionText() const;
  // The second text (by default "^CLEAR", which empties the caption) before any detail of the
  // parent pager, else the first. Needs the parent pager.
  String MendText() const;

 protected:
  // The value by Info, composed into the template; "" when the value holds "^CLEAR". Needs the
  // parent band (itCarbonCopy), pager (itDetailCount, itMend) or skipper (itRecNo, itCopyNo).
  String BuildCaption() override;

 private:
  String InfoValue() const;
  // The first and second text of the section after the first "|", each with its default.
  void ContinuationTexts(const String& firstDefault, const String& secondDefault, String& first,
                         String& second) const;

  TRpInfoType info_ = itDate;
  String text_;
  bool printEndTextOnNextReport_ = false;
};

class TRpSystemInfo : public TRpCustomSystemInfo {
 public:
  DARUZ_CLASS_NAME(TRpSystemInfo)
  using TRpCustomSystemInfo::TRpCustomSystemInfo;
  TRpBeforeTextEvent& BeforePrint{BeforeText};
};
