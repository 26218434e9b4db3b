/*
 * Paints the chosen vehicle when a button is pressed. The button's object name selects the colour
 * and GameState's vehicle index selects the material.
 */
#include "level/ChangeMaterials.h"

#include <string>

#include "level/PaintMaterial.h"
#include "platform/core/reflect_json.h"
#include "state/GameState.h"
#include "state/PrefKeys.h"

void ChangeMaterials::reflect(engine::Reflector<ChangeMaterials>& r) {
  r.field("materials",
          [](const ChangeMaterials& c) {
            engine::Json names = engine::Json::array();
            // Null entries are written as null, so positions still match vehicle indices.
            for (const PaintMaterial* m : c.materials) names.push_back(m ? engine::Json(m->name()) : engine::Json(nullptr));
            return names;
          })
      .field("newcolor", &ChangeMaterials::newcolor)
      .handler("changeCol", &ChangeMaterials::changeCol);
}

void ChangeMaterials::changeCol() {
  if (materials.empty()) return;
  for (int i = 0; i < kPaintButtons; ++i) {
    // The name must match the number's text exactly, and a number without a colour is skipped.
    if (gameObject().name() != std::to_string(i) || static_cast<size_t>(i) >= newcolor.size()) continue;
    PaintMaterial* paint = materials[GameState::VehicleIndex(static_cast<int>(materials.size()))];
    if (paint) paint->setColor(newcolor[i]);
  }
}
