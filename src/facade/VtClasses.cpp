#include "facade/VtClasses.h"

#include "framework/data/NqServerConnection.h"

TAutoQuery::TAutoQuery(TComponent* AOwner, const String& SQLText, bool OpenQuery) : TNqQuery(AOwner) {
  // The connection object itself, not its name: two facades name their connections alike.
  SetServer(DefaultServerConnection());
  SQL()->SetText(SQLText);
  SetActive(OpenQuery);
}
