// A host built outside the project against an installed library: its header, its package files
// and libdaruz.so.1, nothing else. Prints the version and the failure of opening a database that
// does not exist (an exception of the library caught by its class in the host).
#include <daruz/IntfFinanceiro.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  daruz::IPtr<daruz::IFinanceiro> financeiro(GetFinanceiro());
  const std::string version = daruz::ToUtf8(financeiro->GetVersion());
  if (version != DARUZ_VERSION) {
    std::printf("GetVersion %s, headers %s\n", version.c_str(), DARUZ_VERSION);
    return 1;
  }
  std::printf("version %s\n", version.c_str());
  try {
    financeiro->Open(daruz::FromUtf8(argv[1]));
    std::printf("opened a database that does not exist\n");
    return 1;
  } catch (const daruz::Exception& e) {
    std::printf("open failed: %s\n", e.what());
  }
  return financeiro->IsOpen() ? 1 : 0;
}
