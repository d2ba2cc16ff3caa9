#pragma once
// The bank-slip report form: one page per slip of the slip query (TSlipQuery) with the page
// header, the invoice header, the free-space band and, at the foot of the page, the slip proper
// (cashier stub and compensation slip with the typed line and the barcode). Built in code with
// the component names stored layouts refer to; never shown. A stored layout (AsXML) may move,
// show or re-label any of them.
//
// The form reads the current connection and the session's company (through TSlipQuery) and
// writes one slip-numbering audit row per printed slip. One form serves one request on one
// thread.
#include <memory>

#include "facade/VtAuditLight.h"
#include "reports/output/RpDriverForm.h"

class TBitmap;
class TRpBitmap;
class TNqDataSource;
class TRpAngleLabel;
class TRpBand;
class TRpCustomLabel;
class TRpDBText;
class TRpImage;
class TRpLabel;
class TRpMemo;
class TRpPanel;
class TRpSubDetail;
class TRpSystemInfo;
class TRpTextFitter;
class TSlipQuery;

class TfrmRpEmiBolCodBarra : public TfrmRpDriver {
 public:
  DARUZ_CLASS_NAME(TfrmRpEmiBolCodBarra)
  // Builds the report over the slip query; FormCreate reads the server's date.
  // The form's level "TFRMRPEMIBOLCODBARRA" is built in code over the driver form's.
  explicit TfrmRpEmiBolCodBarra(TComponent* owner) : TfrmRpEmiBolCodBarra(owner, Inherited) { CreateForm(); }
  ~TfrmRpEmiBolCodBarra() override;

  // Layout warnings are dropped: applying a slip layout never opens a window.
  void ShowDriverMessage(const String& Text, int HelpContext) override;

  // Opens the slip query over the request's selection and numbers the slips (TSlipQuery).
  void OpenQuery();
  // A new due date and new interest and fine percentages for one instalment; a second call
  // for the same instalment replaces the first.
  void AddDadosExtras(const String& Cre_Codigo, int Sequencial, TDateTime NovaDataVencimento,
                      double NovoPercentualJuros, double NovoPercentualMulta);
  // The numbering counter takes the last audit code of the preparation (the audit rows follow
  // one another within its transaction, TAuditoriaBoletos): call it after a successful
  // preparation, before its transaction commits. Database errors pass.
  void ConcluirAuditoria();

  // ---- members the request sets (see TSlipQuery for the query's own)
  TSlipQuery* Slips;
  int TipoEndereco = 0;
  bool NomeEST = false;
  bool DiscriminaServicos = false;
  bool NaoExibirVenc = false;
  bool UsaEnderecoMain = false;
  TDateTime DtAtual = 0;
  String BoletosJahNumerados;

  // ---- report components (owned by the form)
  TNqDataSource* dsMain;
  TRpSubDetail* rsdFat;
  TRpBand* RpBand1;
  TRpBand* RpBand2;
  TRpBand* RpBand3;
  TRpBand* rbnSumSer;
  TRpBand* rbnPropaganda;
  TRpBand* rbnBloquete;
  TRpPanel* RpPanel2;
  TRpPanel* RpPanel3;
  TRpPanel* RpPanel4;
  TRpPanel* RpPanel5;
  TRpPanel* RpPanel6;
  TRpPanel* RpPanel7;
  TRpPanel* rplAut;
  TRpPanel* RpPanel52;
  TRpImage* rimLogotipo;
  TRpImage* rimBanco;
  TRpImage* rimBanco2;
  TRpLabel* RpLabel1;
  TRpLabel* qlbDadosEmp;
  TRpLabel* qlbEmpresa;
  TRpLabel* rlbNomeBanco;
  TRpLabel* rlbNomeBanco2;
  TRpLabel* rlbLocPag;
  TRpLabel* rlbCedente;
  TRpLabel* rlbEspecieDoc;
  TRpLabel* rlbAceite;
  TRpLabel* rlbConvenio;
  TRpLabel* rlbCarteira;
  TRpLabel* rlbEspecie;
  TRpLabel* rlbTextobaBcUnbc;
  TRpLabel* rlbAutMec;
  TRpLabel* rlbFichaCompensacao;
  TRpMemo* rmoInstrucoes;
  TRpMemo* rmoReajustes;
  TRpMemo* RpMemoVencimentos;
  TRpMemo* RpMemoVencValor;
  TRpDBText* RpDBText44;

 protected:
  TfrmRpEmiBolCodBarra(TComponent* owner, TInherited tag);
  void DoCreate() override;
  void FormCreate();
  void FormDestroy();

 private:
  void BuildForm();
  void BuildHeader();
  void BuildInvoiceHeader();
  void BuildFreeSpace();
  void BuildSlip();
  void BuildHiddenAreas();
  TRpLabel* NewLabel(const char16_t* name, TWinControl* parent, int left, int top, int width, const String& caption,
                     int size = 7, bool bold = false);
  TRpDBText* NewText(const char16_t* name, TWinControl* parent, int left, int top, int width, const char16_t* field,
                     int size = 8, bool bold = false, bool visible = true);
  TRpPanel* NewPanel(const char16_t* name, TWinControl* parent, int left, int top, int width, int height,
                     bool framed = true);
  // A framed box with its caption label and, when field is given, its data text.
  TRpDBText* NewBox(TWinControl* parent, int left, int top, int width, int height, const char16_t* labelName,
                    const String& caption, const char16_t* textName, const char16_t* field);

  String Campo(const char16_t* name) const;
  String Banco() const;
  // The bank boxes as designed (or as the layout left them), taken when printing starts; each
  // slip starts from them before its own bank's adjustment.
  struct TDesenhoBanco {
    TRect NomeBanco, NomeBanco2, Banco, Banco2;
    bool NomeBancoVisivel = true, NomeBanco2Visivel = true, BancoVisivel = true, Banco2Visivel = true;
    bool AutMecVisivel = true;
    TRpTextAlignment FichaAlinhamento{};
    int FichaFonte = 0;
    String FichaTexto;
  };
  void GuardarDesenhoBanco();
  // The bank boxes of the slip of numeroBanco, temLogo when its logo is loaded into bmp.
  void AjustarImagensBanco(const String& numeroBanco, bool temLogo);
  // Every one-line text of the form prints in the size it has unless it does not fit its box:
  // then a point smaller at a time, down to 5 points, so that none is cut by its clip or runs
  // into its neighbour; a free text still too wide is then cut with "…", a number or an
  // identifier (codes, nosso número, CNPJ/CPF, document numbers: each box holds every valid one
  // of its bank at 5 points) never. What each text is, the form declares. The size it had comes
  // back for the next slip.
  void EncaixarTextos();
  // The instructions keep the box the layout gives them, their text fitted into it: the memo's own
  // bounds when it does not grow with its text, else from its top down to the first rule below it
  // (the top of a control below, or the bottom of a frame around it).
  void FixarCaixaInstrucoes();
  void ImprimirBloquete();
  String Vencidos(bool valores) const;

  TBitmap* bmp = nullptr;
  std::unique_ptr<TRpBitmap> barras_;  // the barcode's bitmap, drawn again for each slip
  TAuditoriaBoletos auditoria_;  // the audit rows of the current preparation
  TDesenhoBanco desenho_;
  std::unique_ptr<TRpTextFitter> encaixe_;
  int nextBox_ = 100;
};
