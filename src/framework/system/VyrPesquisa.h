#pragma once
// Satisfaction-survey questions: a question with its options, and the records that carry the
// session's identity and the user's answer to the sender.
#include <memory>
#include <vector>

#include "platform/Object.h"
#include "platform/Types.h"

class TStrings;

enum TTypeResponse { trDescription, trStars };

struct TOption {
  int ID = 0;
  String Descricao;
  bool NaoOpinar = false;  // the "no opinion" option
};
using TOptions = std::vector<TOption>;

class TPesquisaOptions : public TObject {
 public:
  DARUZ_CLASS_NAME(TPesquisaOptions)
  void Add(int Id, const String& Descricao, bool NaoOpinar);
  // In the order added.
  const TOptions& Items() const { return FOptions; }
  int Count() const { return static_cast<int>(FOptions.size()); }
  // The number of the first option whose description equals OptionName exactly, or -1.
  int IdByName(const String& OptionName) const;
  // The number of the option at that position; -1 outside the list.
  int IdByIndex(int OptionIndex) const;
  bool ExisteNaoOpinar() const { return IdNaoOpinar() != -1; }
  // The number of the first "no opinion" option, or -1.
  int IdNaoOpinar() const;

 private:
  TOptions FOptions;
};

// One question.
class TPesquisa : public TObject {
 public:
  DARUZ_CLASS_NAME(TPesquisa)
  TPesquisa() : FPesquisaOptions(std::make_unique<TPesquisaOptions>()) {}

  TPesquisaOptions* Options() const { return FPesquisaOptions.get(); }
  String Titulo;
  String Pesquisa;  // the question text
  String Form;      // name of the form it belongs to
  int ID = 0;       // the question's number
  int Sistema = 0;  // the number of the application it belongs to
  TTypeResponse TipoResposta = trDescription;

 private:
  std::unique_ptr<TPesquisaOptions> FPesquisaOptions;
};

struct TSysInformation {
  String FSysProductAlias;
  String FSysSubSystemAlias;
  String FSysCustomerName;
  String FSysUserCode;
  // True: the question is asked whatever the user answered before, and the answer is not
  // recorded.
  bool FJaRespondeu = false;
};

struct TVyrInformation {
  int FIdVyr = 0;               // the chosen option's number
  TStrings* FObsVyr = nullptr;  // the remarks; not owned
};
