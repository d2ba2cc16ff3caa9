#pragma once
// libdaruz.so as a host loads it: privately (dlopen with RTLD_LOCAL), reached only through its one
// export. Header-only, for the tests that see the library through the public header alone.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "daruz/IntfFinanceiro.h"

// Opens the library at Path (RTLD_NOW | RTLD_LOCAL) into Handle and looks GetFinanceiro up; a
// failure is the caller's test failure, with dlerror's text.
inline void LoadLibrary(const char* Path, void*& Handle, daruz::TGetFinanceiro& GetFinanceiro) {
  Handle = dlopen(Path, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(Handle, nullptr) << dlerror();
  GetFinanceiro = reinterpret_cast<daruz::TGetFinanceiro>(dlsym(Handle, "GetFinanceiro"));
  ASSERT_NE(GetFinanceiro, nullptr);
}

// A suite of host tests: the library at DARUZ_LIBRARY loaded once for the suite, its
// GetFinanceiro at hand.
class LoadedLibraryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadLibrary(DARUZ_LIBRARY, handle_, getFinanceiro_); }

  // A new facade, open as SYSDBA on the database file at Path, working for company 01.
  static daruz::IPtr<daruz::IFinanceiro> OpenFacade(const std::string& Path) {
    daruz::IPtr<daruz::IFinanceiro> facade(getFinanceiro_());
    facade->SetUsuarioBanco(u"SYSDBA");
    facade->Open(daruz::FromUtf8(Path));
    facade->SetEmpresa(u"01");
    return facade;
  }

  // Each row's answer (Row::host run on one facade open on the database at Path), or "raised "
  // and the message of what it raised; the facade is closed before the answers return.
  template <class Row>
  static std::vector<std::string> HostAnswers(const std::string& Path, const std::vector<Row>& Rows) {
    std::vector<std::string> answers;
    daruz::IPtr<daruz::IFinanceiro> facade = OpenFacade(Path);
    for (const Row& row : Rows) {
      try {
        answers.push_back(row.host(*facade));
      } catch (const daruz::Exception& e) {
        answers.push_back(std::string("raised ") + e.what());
      }
    }
    facade->Close();
    return answers;
  }

  static inline void* handle_ = nullptr;
  static inline daruz::TGetFinanceiro getFinanceiro_ = nullptr;
};
