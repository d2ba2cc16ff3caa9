#pragma once
// A fresh embedded database with the library's schema plus a benchmark's own rows, and a facade
// open on it with company 01 selected (so its connection is the engine's current one).
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "EmbeddedDatabase.h"
#include "facade/VtFinanceiro.h"
#include "framework/system/NqSystem.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"

class FacadeOnDatabase {
 public:
  // Without forcedWrites the engine no longer flushes pages at each commit (for benchmarks of
  // many short transactions, whose figures would otherwise be the disk's).
  explicit FacadeOnDatabase(const std::string& rows, bool forcedWrites = true) : database_(SchemaScripts() + rows) {
    if (!forcedWrites) database_.DisableForcedWrites();
    database_.Detach();
    facade_ = std::make_unique<TdmdVtFinanceiro>(nullptr);
    facade_->SetUsuarioBanco(u"SYSDBA");
    facade_->Open(Utf8ToString(database_.Path()));
    facade_->SetEmpresa(u"01");
  }
  ~FacadeOnDatabase() {
    facade_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(SysPath(HostProgramFolder() + u"Usuarios"), ignored);
  }

 private:
  EmbeddedDatabase database_;
  std::unique_ptr<TdmdVtFinanceiro> facade_;
};
