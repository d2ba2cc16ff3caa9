#pragma once
// Tax parameters by date: the legislation table SLE holds one row per date from which its
// rates and limits hold; one history serves every company.
#include <vector>

#include "platform/Types.h"

// One SLE row; each field is the column of the same name. Rates in percent.
struct TSituacaoLegislacao {
  TDateTime Data = 0;  // start of validity
  double AliqINSS = 0;
  double TetoINSS = 0;
  double PercPgEMP = 0;
  double PisoINSS = 0;
  double AliqIRRF = 0;
  double VlrMinIRRF = 0;
  double AliqPIS = 0;
  double AliqCOFINS = 0;
  double AliqCSL = 0;
  double VLRMINTRIBPISCOFINSCSL = 0;
  double PisoPIS = 0;
  double AliqPIS_EntLR = 0;
  double AliqCOFINS_EntLR = 0;
  double AliqPIS_EntLP = 0;
  double AliqCOFINS_EntLP = 0;
  int DiaVencINSS = 0;
  int DiaPgtoISS = 0;
  int ConsiderarVlrTrib = 0;
};

// Fills aSituacao from the row in force on aData (the latest Data not after it), on the current
// connection. Without such a row every field is 0; null columns read 0. Database errors reach
// the caller unchanged.
void CarregaSituacaoLegislacao(TSituacaoLegislacao& aSituacao, TDateTime aData);

// The SLE rows read once, for a caller that needs the row in force on many dates (a tax run).
// Not shared between threads.
class THistoricoLegislacao {
 public:
  // Fills aSituacao as CarregaSituacaoLegislacao does, from the rows read on the current
  // connection at the first call. Database errors reach the caller (and the next call reads again).
  void Situacao(TSituacaoLegislacao& aSituacao, TDateTime aData);

 private:
  bool fLido = false;
  std::vector<TSituacaoLegislacao> fLinhas;  // by Data, ascending
};
