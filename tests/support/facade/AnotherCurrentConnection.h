#pragma once
// A second component connection over the back end of a facade's connection, made the current
// connection while it lives: work that fetches the current connection (DefaultServerConnection)
// runs as before, on the same attachment and in the same transaction, yet can be told apart from
// work handed the facade's connection.
#include <memory>

class TNqServerConnection;

class AnotherCurrentConnection {
 public:
  // Of: the facade's connection, connected; it outlives this object and is made current again
  // when this object goes.
  explicit AnotherCurrentConnection(TNqServerConnection& Of);
  ~AnotherCurrentConnection();
  AnotherCurrentConnection(const AnotherCurrentConnection&) = delete;
  AnotherCurrentConnection& operator=(const AnotherCurrentConnection&) = delete;

  TNqServerConnection* Get() const { return other_.get(); }

 private:
  TNqServerConnection& of_;
  std::unique_ptr<TNqServerConnection> other_;
};
