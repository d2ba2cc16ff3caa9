#pragma once
// The barcode controls of a report: a one-dimensional barcode of the control's text in one of
// 23 symbologies (RpBarcodeEncoders.h), drawn into a bitmap with optional text rows (the
// symbology's name above, the text below), turned for the vertical orientations and placed in
// the area inside the margins by Alignment and Layout. TRpBarcode prints its Caption;
// TRpCustomDBBarcode and TRpDBBarcode print a data field or a formula of the report.
//
// Every paint, print and size computation prepares the text again: the ratio is clamped to the
// symbology's range (and written back into Ratio), a DigitsOnly symbology takes the trimmed
// text with every non-digit made "0", and the encoder runs; a text the symbology cannot carry
// is invalid and drawn as InvalidCode says.
//
// Geometry is report pixels (96 per inch); margins are millimetres. Controls belong to the
// main thread.
#include <memory>

#include "reports/engine/RpControls.h"
#include "reports/engine/RpDataBinding.h"
#include "reports/output/RpBarcodeEncoders.h"

class TRpBitmap;
class TRpMargins;

enum TRpBarcodeTextOption { boNone, boCode, boType, boBoth };
enum TRpBarcodeOrientation { boLeftToRight, boBottomToTop, boTopToBottom };
enum TRpBarcodeInvalidCode { icEmptyRect, icCrossOut, icDrawAnyway };

class TRpCustomBarcode : public TRpCustomControl {
 public:
  DARUZ_CLASS_NAME(TRpCustomBarcode)
  // 34 pixels high, AutoSize on in the width direction, Interleaved 2 of 5, module 1, ratio
  // 2.0, margins 1 mm left and right.
  explicit TRpCustomBarcode(TComponent* owner);
  ~TRpCustomBarcode() override;

  // These store, re-measure (AutoSize) and repaint.
  TRpBarcodeType BarcodeType() const { return barcodeType_; }
  void SetBarcodeType(TRpBarcodeType value);
  double Ratio() const { return ratio_; }
  void SetRatio(double value);
  // Width of the narrow element in pixels; values outside 1 .. 49 are ignored.
  int Module() const { return module_; }
  void SetModule(int value);
  bool CheckSum() const { return checkSum_; }
  void SetCheckSum(bool value);
  TRpBarcodeCheckSumMethod CheckSumMethod() const { return checkSumMethod_; }
  void SetCheckSumMethod(TRpBarcodeCheckSumMethod value);
  // A change between horizontal and vertical also swaps Width and Height.
  TRpBarcodeOrientation Orientation() const { return orientation_; }
  void SetOrientation(TRpBarcodeOrientation value);

  // These repaint.
  TColor BarColor() const { return barColor_; }
  void SetBarColor(TColor value);
  TRpBarcodeTextOption ShowText() const { return showText_; }
  void SetShowText(TRpBarcodeTextOption value);
  TRpBarcodeInvalidCode InvalidCode() const { return invalidCode_; }
  void SetInvalidCode(TRpBarcodeInvalidCode value);
  // Millimetres between the control's inner edges and the bars; owned.
  TRpMargins* Margins() const { return margins_.get(); }

  // The element codes of the current text after preparing it (see above); Invalid() tells
  // whether that text was invalid. EConvertError from a modulo-10 digit over a non-digit.
  String Elements();
  bool Invalid() const { return invalid_; }
  // The drawing of the current text for an inner rectangle of that size: the bars and texts,
  // turned by the orientation; nullptr when no area is left inside the margins.
  std::unique_ptr<TRpBitmap> BarcodeBitmap(int width, int height);

  // With AutoSize: the length of the bars + 1 + the left and right margins + border width + 1
  // on each drawn side border, as the width (horizontal) or the height (vertical).
  TPoint ComputeSize() override;

 protected:
  // Background and borders through the engine, then the bitmap as one image object.
  void DoPrint() override;
  void Paint() override;
  // The text to encode: the caption.
  virtual String BarcodeText() { return Caption(); }

 private:
  // The area inside the margins of rect.
  TRect MarginRect(const TRect& rect) const;
  void Changed();

  TRpBarcodeType barcodeType_ = bcCode2OF5Interleaved;
  TColor barColor_ = clBlack;
  bool checkSum_ = false;
  TRpBarcodeCheckSumMethod checkSumMethod_ = cmModule10;
  TRpBarcodeInvalidCode invalidCode_ = icEmptyRect;
  std::unique_ptr<TRpMargins> margins_;
  int module_ = 1;
  TRpBarcodeOrientation orientation_ = boLeftToRight;
  double ratio_ = 2.0;
  TRpBarcodeTextOption showText_ = boNone;
  bool invalid_ = false;
  TRpBarcodeWidths widths_{};
};

class TRpBarcode : public TRpCustomBarcode {
 public:
  DARUZ_CLASS_NAME(TRpBarcode)
  using TRpCustomBarcode::TRpCustomBarcode;
  using TRpCustomControl::BeforePrint;
};

class TRpCustomDBBarcode : public TRpDataBound<TRpCustomBarcode> {
 public:
  DARUZ_CLASS_NAME(TRpCustomDBBarcode)
  explicit TRpCustomDBBarcode(TComponent* owner);

 protected:
  // While the report prepares: "" without an open, non-empty dataset; the printable text of
  // DataField (a field the dataset lacks raises LS_NotFoundStr ": " Name ".DataField "name"");
  // else DataFormula's value as text; else "". Otherwise FriendlyName, else the field's display
  // label (or DataField), else "(" DataFormula ")", else Name.
  String BuildCaption() override;
};

class TRpDBBarcode : public TRpCustomDBBarcode {
 public:
  DARUZ_CLASS_NAME(TRpDBBarcode)
  using TRpCustomDBBarcode::TRpCustomDBBarcode;
  using TRpCustomControl::BeforePrint;
};
