#pragma once
// The engine core's lookups, components and clock in one include, for .cpp files (a header
// includes what it uses). Not part of it: the engine's own class, core/engine.h (game code
// reaches the running engine through world.h), and making and removing objects,
// core/world_create.h, which the code that does it includes itself.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scheduler.h"
#include "platform/core/single_instance.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
