#pragma once
// Everything game code needs from the engine core, in one include (the engine's own class,
// core/engine.h, is not part of it: game code reaches the running engine through world.h).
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
