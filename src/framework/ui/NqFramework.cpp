/*
 * Starts the framework's core pieces in a fixed order and, at unload, takes down the window
 * utilities before the application link.
 */
#include "framework/ui/NqFramework.h"

#include "framework/data/NqServerConnection.h"
#include "framework/system/NqVCLUtils.h"
#include "framework/ui/NqApplicationHooks.h"
#include "framework/ui/NqMessageBox.h"

void InitializeFramework() {
  DBFactory();
  LinkApplication();
  InitializeVCLUtils();
  InitializeMessageBoxes();
}

void FinalizeFramework() {
  FinalizeVCLUtils();
  UnlinkApplication();
  FinalizeNqServerConnection();
}
