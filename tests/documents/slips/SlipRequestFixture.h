#pragma once
// The slip request on a real database: company 01 selected with the renumbering lock on
// ("BloqRenumBoleto"), the slip generator installed and the test's rows seeded; the bytes of
// a PDF result.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EntityHelpersFixture.h"
#include "documents/slips/SlipRequest.h"
#include "facade/VtDocumentosPDF.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

class SlipRequestFixture : public EntityHelpersFixture {
 protected:
  // seed: statements separated by ";" run after the lock setting is stored.
  explicit SlipRequestFixture(const char* seed) : seed_(seed) {}

  void SetUp() override {
    EntityHelpersFixture::SetUp();
    Script("delete from MVDR; delete from KNUMERABOLETOS; delete from DRV;");
    Script("insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'BloqRenumBoleto', '1');");
    Script(seed_);
    SelectCompany(u"01");
    RegisterSlipDocuments();
  }
  void TearDown() override {
    Script("delete from MVDR; delete from KNUMERABOLETOS; delete from DRV;");
    EntityHelpersFixture::TearDown();
  }

  // The slips of the lines for the receivables issued in January 2015.
  static std::int32_t Request(const std::vector<String>& lines, String& result, double juros = 2, double multa = 10) {
    return BoletoPDFStream(u"01", EncodeDate(2015, 1, 1), EncodeDate(2015, 1, 31), juros, multa, lines, result);
  }
  // The PDF bytes of a successful result (N, ":", N bytes two to a character).
  static std::string Bytes(const String& result, std::int32_t size) {
    const std::size_t colon = result.find(u':');
    EXPECT_EQ(StringToUtf8(result.substr(0, colon)), std::to_string(size));
    EXPECT_EQ(result.size(), colon + 1 + static_cast<std::size_t>(size));
    std::string bytes;
    for (std::int32_t i = 0; i < size; ++i) {
      const Char c = result[colon + 1 + static_cast<std::size_t>(i / 2)];
      bytes += static_cast<char>(i % 2 == 0 ? (c & 0xFF) : (c >> 8));
    }
    return bytes;
  }

 private:
  const char* seed_;
};
