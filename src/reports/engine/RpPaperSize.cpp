/*
 * Holds the fixed table of paper sizes and turns a page's width and height in millimetres into the
 * code, size and orientation that a printer is asked for. GetPaperInfo passes the dimensions to
 * FindPaperSize, which scans the table and hands back an index, and then reads the row at that
 * index. The value fpCustom links the two: it means that no row fits, and the request then carries
 * the caller's own dimensions. Nothing here changes after start-up, so calls don't affect one
 * another and may come in any order.
 */
#include "reports/engine/RpPaperSize.h"

#include <cmath>

// Rows are found by position alone, so they must stay in the order of TRpPaperSize; the name after
// each row is only a comment, and the compiler won't notice a swap. A new size needs an enum
// value, a row at the same place and a higher RpPaperSizeCount. Too many rows fail to compile, but
// too few leave zeroed rows at the end. Order also settles ties: 210 x 297 is listed for fpA4,
// fpA4_Small and fpA4_Transverse, and the earliest is the one found. The extern declaration in the
// header is what makes this const array visible to other source files.
const std::array<TRpPaperInfo, RpPaperSizeCount> PaperInfo = {{
    {841, 1189, u"A0 841 x 1189 mm", true, 0},  // fpA0
    {594, 841, u"A1 594 x 841 mm", true, 0},  // fpA1
    {420, 594, u"A2 420 x 594 mm", false, 66},  // fpA2
    {297, 420, u"A3 297 x 420 mm", false, 8},  // fpA3
    {210, 297, u"A4 210 x 297 mm", false, 9},  // fpA4
    {148, 210, u"A5 148 x 210 mm", false, 11},  // fpA5
    {105, 148, u"A6 105 x 148 mm", false, 70},  // fpA6
    {74, 105, u"A7 74 x 105 mm", true, 0},  // fpA7
    {52, 74, u"A8 52 x 74 mm", true, 0},  // fpA8
    {37, 52, u"A9 37 x 52 mm", true, 0},  // fpA9
    {26, 37, u"A10 26 x 37 mm", true, 0},  // fpA10
    {1000, 1414, u"B0 1000 x 1414 mm", true, 0},  // fpB0
    {707, 1000, u"B1 707 x 1000 mm", true, 0},  // fpB1
    {500, 707, u"B2 500 x 707 mm", true, 0},  // fpB2
    {353, 500, u"B3 353 x 500 mm", true, 0},  // fpB3
    {250, 353, u"B4 250 x 353 mm", false, 12},  // fpB4
    {176, 250, u"B5 176 x 250 mm", false, 13},  // fpB5
    {125, 176, u"B6 125 x 176 mm", false, 88},  // fpB6
    {88, 125, u"B7 88 x 125 mm", true, 0},  // fpB7
    {62, 88, u"B8 62 x 88 mm", true, 0},  // fpB8
    {44, 62, u"B9 44 x 62 mm", true, 0},  // fpB9
    {31, 44, u"B10 31 x 44 mm", true, 0},  // fpB10
    {900, 1280, u"SRA0 900 x 1280 mm", true, 0},  // fpSRA0
    {640, 900, u"SRA1 640 x 900 mm", true, 0},  // fpSRA1
    {450, 640, u"SRA2 450 x 640 mm", true, 0},  // fpSRA2
    {320, 450, u"SRA3 320 x 450 mm", true, 0},  // fpSRA3
    {225, 320, u"SRA4 225 x 320 mm", true, 0},  // fpSRA4
    {860, 1220, u"RA0 860 x 1220 mm", true, 0},  // fpRA0
    {610, 860, u"RA1 610 x 860 mm", true, 0},  // fpRA1
    {430, 610, u"RA2 430 x 610 mm", true, 0},  // fpRA2
    {305, 430, u"RA3 305 x 430 mm", true, 0},  // fpRA3
    {215, 305, u"RA4 215 x 305 mm", true, 0},  // fpRA4
    {1189, 1682, u"2A 1189 x 1682 mm", true, 0},  // fp2A
    {1414, 2000, u"2B 1414 x 2000 mm", true, 0},  // fp2B
    {1682, 2378, u"4A 1682 x 2378 mm", true, 0},  // fp4A
    {2000, 2828, u"4B 2000 x 2828 mm", true, 0},  // fp4B
    {228.6, 279.4, u"9x11 228.6 x 279.4 mm", false, 44},  // fp9x11
    {254, 279.4, u"10x11 254 x 279.4 mm", false, 45},  // fp10x11
    {254, 355.6, u"10x14 254 x 355.6 mm", false, 16},  // fp10x14
    {279.4, 431.8, u"11x17 279.4 x 431.8 mm", false, 17},  // fp11x17
    {304.8, 279.4, u"12x11 304.8 x 279.4 mm", false, 90},  // fp12x11
    {381, 279.4, u"15x11 381 x 279.4 mm", false, 46},  // fp15x11
    {322.44, 445.2, u"A3 Extra 322.44 x 445.2 mm", false, 63},  // fpA3_Extra
    {322, 445, u"A3 Extra Transverse 322 x 445 mm", false, 68},  // fpA3_Extra_Transverse
    {297, 420, u"A3 Transverse 297 x 420 mm", false, 67},  // fpA3_Transverse
    {210, 297, u"A4 Small 210 x 297 mm", false, 10},  // fpA4_Small
    {235.3, 322.44, u"A4 Extra 235.3 x 322.44 mm", false, 53},  // fpA4_Extra
    {210, 330, u"A4 Plus 210 x 330 mm", false, 60},  // fpA4_Plus
    {210, 297, u"A4 Transverse 210 x 297 mm", false, 55},  // fpA4_Transverse
    {174, 235, u"A5 Extra 174 x 235 mm", false, 64},  // fpA5_Extra
    {148, 210, u"A5 Transverse 148 x 210 mm", false, 61},  // fpA5_Transverse
    {227, 356, u"SuperA/SuperA/A4 227 x 356 mm", false, 57},  // fpA_Plus
    {250, 354, u"B4 (JIS) 250 x 354", true, 0},  // fpB4_JIS
    {201, 276, u"B5 (ISO) Extra 201 x 276 mm", false, 65},  // fpB5_Extra
    {182, 257, u"B5 (JIS) Transverse 182 x 257 mm", false, 62},  // fpB5_Transverse
    {128, 182, u"B6 (JIS) 128 x 182 mm", false, 88},  // fpB6_JIS
    {305, 487, u"SuperB/SuperB/A3 305 x 487 mm", false, 58},  // fpB_Plus
    {76.2, 203.2, u"Envelope #9 76.2 x 203.2 mm", false, 19},  // fpEnv_9
    {101.6, 228.6, u"Envelope #10 101.6 x 228.6 mm", false, 20},  // fpEnv_10
    {101.6, 254, u"Envelope #11 101.6 x 254 mm", false, 21},  // fpEnv_11
    {101.6, 279.4, u"Envelope #12 101.6 x 279.4 mm", false, 22},  // fpEnv_12
    {127, 279.4, u"Envelope #14 127 x 279.4 mm", false, 23},  // fpEnv_14
    {250, 353, u"Envelope B4 250 x 353 mm", false, 33},  // fpEnv_B4
    {176, 250, u"Envelope B5 176 x 250 mm", false, 34},  // fpEnv_B5
    {176, 125, u"Envelope B6 176 x 125 mm", false, 35},  // fpEnv_B6
    {917, 1297, u"Envelope C0 917 x 1297 mm", true, 0},  // fpEnv_C0
    {648, 917, u"Envelope C1 648 x 917 mm", true, 0},  // fpEnv_C1
    {458, 648, u"Envelope C2 458 x 648 mm", true, 0},  // fpEnv_C2
    {324, 458, u"Envelope C3 324 x 458 mm", false, 29},  // fpEnv_C3
    {229, 324, u"Envelope C4 229 x 324 mm", false, 30},  // fpEnv_C4
    {162, 229, u"Envelope C5 162 x 229 mm", false, 28},  // fpEnv_C5
    {163, 229, u"Envelope C5E 163 x 229 mm", true, 0},  // fpEnv_C5E
    {114, 162, u"Envelope C6 114 x 162 mm", false, 31},  // fpEnv_C6
    {114, 229, u"Envelope C65 114 x 229 mm", false, 32},  // fpEnv_C65
    {81, 114, u"Envelope C7 81 x 114 mm", true, 0},  // fpEnv_C7
    {57, 81, u"Envelope C8 57 x 81 mm", true, 0},  // fpEnv_C8
    {40, 57, u"Envelope C9 40 x 57 mm", true, 0},  // fpEnv_C9
    {28, 40, u"Envelope C10 28 x 40 mm", true, 0},  // fpEnv_C10
    {110, 220, u"Envelope DL 110 x 220 mm", false, 27},  // fpEnv_DL
    {220, 220, u"Envelope Invite 220 x 220 mm", false, 47},  // fpEnv_Invite
    {110, 230, u"Envelope 110 x 230 mm", false, 36},  // fpEnv_Italy
    {98.43, 190.5, u"Envelope Monarch 98.43 x 190.5 mm", false, 37},  // fpEnv_Monarch
    {76.2, 152.4, u"Envelope 76.2 x 152.4 mm", false, 38},  // fpEnv_Personal
    {215.9, 279.4, u"Letter 215.9 x 279.4 mm", false, 1},  // fpLetter
    {215.9, 355.6, u"Legal 215.9 x 355.6 mm", false, 5},  // fpLegal
    {431.8, 279, u"Ledger 431.8 x 279 mm", false, 4},  // fpLedger
    {279, 431.8, u"Tabloid 279 x 431.8 mm", false, 3},  // fpTabloid
    {190.5, 254, u"Executive 190.5 x 254 mm", false, 7},  // fpExecutive
    {355.6, 279.4, u"US Std Fanfold 355.6 x 279.4 mm", false, 39},  // fpFanfold_US
    {105, 241, u"Comm10E 105 x 241 mm", true, 0},  // fpComm10E
    {110, 220, u"DLE 110 x 220 mm", true, 0},  // fpDLE
    {215.9, 330.2, u"Folio 215.9 x 330.2 mm", false, 14},  // fpFolio
    {304.8, 279.4, u"Note 8 304.8 x 279.4 mm", false, 18},  // fpNote
    {100, 148, u"Postcard 100 x 148 mm", true, 0},  // fpPostcard
    {215, 275, u"Quarto 215 x 275 mm", false, 15},  // fpQuarto
    {139.7, 215.9, u"Statement 139.7 x 215.9 mm", false, 6},  // fpStatement
    {241.3, 381, u"Legal Extra 241.3 x 381 mm", false, 51},  // fpLegal_Extra
    {215.9, 330.2, u"Legal 3 215.9 x 330.2 mm", true, 0},  // fpLegal3
    {304.8, 279.4, u"Letter Small 8 304.8 x 279.4 mm", false, 2},  // fpLetter_Small
    {241.3, 304.8, u"Letter Extra 241.3 x 304.8 mm", false, 50},  // fpLetter_Extra
    {241.3, 304.8, u"Letter Extra Transverse 241.3 x 304.8 mm", false, 56},  // fpLetter_Extra_Transverse
    {215.9, 322.33, u"Letter Plus 215.9 x 322.33 mm", false, 59},  // fpLetter_Plus
    {215.9, 279.4, u"Letter Transverse 215.9 x 279.4 mm", false, 54},  // fpLetter_Transverse
    {146, 215, u"PRC 16K 146 x 215 mm", false, 93},  // fpP16K
    {97, 151, u"PRC 32K 97 x 151 mm", false, 94},  // fpP32K
    {97, 151, u"PRC 32K(Big) 97 x 151 mm", false, 95},  // fpP32KBig
    {102, 165, u"PRC Envelope #1 102 x 165 mm", false, 96},  // fpPEnv_1
    {102, 176, u"PRC Envelope #2 102 x 176 mm", false, 97},  // fpPEnv_2
    {125, 176, u"PRC Envelope #3 125 x 176 mm", false, 98},  // fpPEnv_3
    {110, 208, u"PRC Envelope #4 110 x 208 mm", false, 99},  // fpPEnv_4
    {110, 220, u"PRC Envelope #5 110 x 220 mm", false, 100},  // fpPEnv_5
    {120, 230, u"PRC Envelope #6 120 x 230 mm", false, 101},  // fpPEnv_6
    {160, 230, u"PRC Envelope #7 160 x 230 mm", false, 102},  // fpPEnv_7
    {120, 309, u"PRC Envelope #8 120 x 309 mm", false, 103},  // fpPEnv_8
    {229, 324, u"PRC Envelope #9 229 x 324 mm", false, 104},  // fpPEnv_9
    {324, 458, u"PRC Envelope #10 324 x 458 mm", false, 105},  // fpPEnv_10
    {296.93, 457.2, u"Tabloid Extra 296.93 x 457.2 mm", false, 52},  // fpTabloid_Extra
    {203.2, 330.2, u"German Legal Fanfold 203.2 x 330.2 mm", false, 41},  // fpGerman_Legal_Fanfold
    {203.2, 304.8, u"German Std Fanfold 203.2 x 304.8 mm", false, 40},  // fpGerman_Std_Fanfold
    {200, 148, u"Japanese Double Postcard 200 x 148 mm", false, 69},  // fpJap_DblPostcard
    {100, 148, u"Japanese Postcard 100 x 148 mm", false, 43},  // fpJap_Postcard
    {419, 336, u"Foolscap 419 x 336 mm", true, 0},  // fpEng_Foolscap
    {685.8, 431.8, u"Double Foolscap 685.8 x 431.8 mm", true, 0},  // fpEng_DoubleFoolscap
    {863.6, 685.8, u"Quad Foolscap 863.6 x 685.8 mm", true, 0},  // fpEng_QuadFoolscap
    {508, 381, u"Crown 508 x 381 mm", true, 0},  // fpEng_Crown
    {762, 508, u"Double Crown 762 x 508 mm", true, 0},  // fpEng_DoubleCrown
    {1016, 762, u"Quad Crown 1016 x 762 mm", true, 0},  // fpEng_QuadCrown
    {1524, 1016, u"Double Quad Crown 1524 x 1016 mm", true, 0},  // fpEng_DoubleQuad
    {488.95, 393.7, u"Post 488.95 x 393.7 mm", true, 0},  // fpEng_Post
    {800.1, 495.3, u"Double Post 800.1 x 495.3 mm", true, 0},  // fpEng_DoublePost
    {838.2, 533.4, u"Double Large Post 838.2 x 533.4 mm", true, 0},  // fpEng_DoubleLarge
    {571.5, 444.5, u"Demy 571.5 x 444.5 mm", true, 0},  // fpEng_Demy
    {889, 571.5, u"Double Demy 889 x 571.5 mm", true, 0},  // fpEng_DoubleDemy
    {1143, 889, u"Quad Demy 1143 x 889 mm", true, 0},  // fpEng_QuadDemy
    {508, 393.7, u"Music Demy 508 x 393.7 mm", true, 0},  // fpEng_MusicDemy
    {584.2, 457.2, u"Medium 584.2 x 457.2 mm", true, 0},  // fpEng_Medium
    {634, 507, u"Royal 634 x 507 mm", true, 0},  // fpEng_Royal
    {698.5, 520.7, u"Super Royal 698.5 x 520.7 mm", true, 0},  // fpEng_SuperRoyal
    {711.2, 584.2, u"Elephant 711.2 x 584.2 mm", true, 0},  // fpEng_Elephant
    {761, 559, u"Imperial 761 x 559 mm", true, 0},  // fpEng_Imperial
    {0, 0, u"User Defined", false, 256},  // fpCustom
}};

// Makes one pass over the table and keeps the best candidate so far in best and bestDifference.
// Width is compared with width and height with height, with no second try the other way round: 210
// x 297 gives fpA4, while 297 x 210 matches no native row and gives fpCustom. A NaN dimension also
// ends as fpCustom, because every comparison with it is false.
TRpPaperSize FindPaperSize(double width, double height) {
  // fpCustom doubles as the "nothing found yet" mark, which works because the loop never reaches
  // that row and so can't select it as a match.
  TRpPaperSize best = fpCustom;
  double bestDifference = 0;
  // Stopping before fpCustom relies on it being the last enum value, 140 in a table of 141 rows.
  // It also keeps its 0 x 0 row out of the comparison.
  for (int i = fpA0; i < fpCustom; ++i) {
    const TRpPaperInfo& row = PaperInfo[static_cast<std::size_t>(i)];
    // Emulated rows carry code 0, which is no use in a request, so they are passed over even on an
    // exact fit. A page of 841 x 1189 therefore gives fpCustom and not fpA0, and 100 x 148 skips
    // fpPostcard and goes on to the native fpJap_Postcard, code 43.
    if (row.Emulated) continue;
    // The two deviations are added, so they share one tolerance. A page of 210.004 x 297.003 is
    // about 0.007 away from A4 and matches; 210.006 x 297.006 is about 0.012 away and does not,
    // although each side alone is within 0.01.
    const double difference = std::fabs(width - row.Width) + std::fabs(height - row.Height);
    // The test for fpCustom lets the first match in: bestDifference starts at 0 and no difference
    // is below that, so without it nothing would ever be chosen. After that the strict comparison
    // keeps the earlier row on a tie. For 215.9 x 279.4, fpLetter is taken with difference 0, and
    // fpLetter_Transverse, also 0, does not replace it.
    if (difference < 0.01 && (best == fpCustom || difference < bestDifference)) {
      best = static_cast<TRpPaperSize>(i);
      bestDifference = difference;
    }
  }
  return best;
}

// The landscape flag has no part in the search and doesn't swap width and height; it only sets the
// orientation code. To get a native code for a landscape page, the caller must pass the dimensions
// as the table lists them: landscape with 210 x 297 gives code 9 and orientation 2, but landscape
// with 297 x 210 gives code 256 with 297 x 210.
TRpPaperRequest GetPaperInfo(bool landscape, double width, double height, bool) {
  TRpPaperRequest request;
  const TRpPaperSize size = FindPaperSize(width, height);
  // Code is left alone here, since its default of 256 is already the user-defined code. The
  // dimensions must come from the arguments, as the fpCustom row holds only 0 x 0.
  if (size == fpCustom) {
    request.Width = width;
    request.Height = height;
  } else {
    const TRpPaperInfo& row = PaperInfo[size];
    request.Code = row.SystemCode;
    // The listed size replaces the one passed in, so small rounding errors vanish: 210.004 x
    // 297.003 goes out as exactly 210 x 297, in agreement with code 9.
    request.Width = row.Width;
    request.Height = row.Height;
  }
  // Set for native and custom sizes alike. The codes 1 and 2 are not the values of
  // TRpPageOrientation, which are 0 and 1, so that enum can't be assigned here directly.
  request.Orientation = landscape ? 2 : 1;
  return request;
}
