#pragma once
// How a server connection and the datasets bound to it see each other.
//
// A connection keeps a TNqConnectableDataSet handle for every dataset bound to it and calls it
// back when the dataset must close or let go of the connection.
#include "platform/Object.h"

class TComponent;

// The handle by which a connection sees a dataset bound to it.
class TNqConnectableDataSet : public TObject {
 public:
  DARUZ_CLASS_NAME(TNqConnectableDataSet)
  // The component behind the handle.
  virtual TComponent* ConnectionNeedsComponentRef() = 0;
  // Closes the dataset.
  virtual void ConnectionNeedsDataSetClosed() = 0;
  // Closes the dataset and drops its connection (which unregisters the handle).
  virtual void ConnectionNeedsDataSetUnlinked() = 0;
};
