// TestManager: a component with no settings and no behaviour, kept so that scenes and tests can hold
// one. Nothing refers to it.
#pragma once

#include "platform/engine/Component.h"

namespace crumble {

class TestManager : public Component {};

}  // namespace crumble
