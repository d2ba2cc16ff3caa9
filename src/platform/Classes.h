#pragma once
// Convenience header: the class library of the runtime layer.
#include "platform/Collection.h"
#include "platform/Component.h"
#include "platform/Events.h"
#include "platform/Interfaces.h"
#include "platform/Object.h"
#include "platform/Persistent.h"
#include "platform/StringList.h"
#include "platform/Streams.h"
