/*
 * Puts the game's process-wide state back to its launch values, by calling a component's own reset
 * where one is used and by assigning the remaining static fields directly. A static added to a
 * component later needs its own line here, or its value carries over into the next run.
 */
#include "scenes/game_statics.h"

#include "ads/ADCensor.h"
#include "ads/ADManager.h"
#include "ads/InterstitialCache.h"
#include "ads/MyDebugger.h"
#include "ads/NativeTimer.h"
#include "ads/adMobManager.h"
#include "ads/chart_Ads.h"
#include "assists/ReplayRecorder.h"
#include "economy/FuelSysMediator.h"
#include "level/CameraLerpSR.h"
#include "level/LevelManager.h"
#include "level/SoundController.h"
#include "menu/StartPromp.h"
#include "platform/vehicle/vehicle_controller.h"

void resetGameStatics() {
  ADManager::resetSharedState();
  ADCensor::resetSharedState();
  ADCensor::SetServiceSettings({});
  NativeTimer::resetSharedState();
  adMobManager::resetSharedState();
  chart_Ads::resetSharedState();
  InterstitialCache::reset();
  MyDebugger::debugMode = false;
  FuelSysMediator::resetSharedState();
  StartPromp::startup = false;
  LevelManager::StaticInstance.reset();
  LevelManager::counter = 0;
  LevelManager::isFromLevelComptHome = false;
  LevelManager::isFromLevelComptNext = false;
  LevelManager::isFromLevelComptRetry = false;
  SoundController::Static.reset();
  CameraLerpSR::islerpCompleted = false;
  engine::VehicleController::reverseGear = false;
  ReplayRecorder::clearLast();
  // The pending replay is held apart from the last recording, so each is cleared by its own call.
  ReplayPlayer::pending().reset();
}
