/*
 * Turns a button's level index into a scene load after an advert request; the index is not saved
 * here.
 */
#include "level/LoadLev.h"

#include "ads/ADManager.h"
#include "level/LevelManager.h"
#include "platform/engine.h"

void LoadLev::reflect(engine::Reflector<LoadLev>& r) { r.handler("LoadLevel", &LoadLev::LoadLevel); }

void LoadLev::LoadLevel(int index) {
  ADManager::ShowAD(ADName::EnterLevelAD, {}, {}, false);
  engine::world::scenes().loadScene(LevelManager::SceneForLevel(index));
}
