/*
 * Picks a sprite by scanning the records for the selected language. SetField() and onStart() both
 * stop at the first match, so an edit lands on the record that will be shown; with records CN, EN,
 * CN the third is never reached. Edits made after onStart() do not reach the image.
 */
#include "localization/LanguageTexture.h"

#include <stdexcept>

#include "localization/LanguageSelector.h"
#include "platform/core/reflect_json.h"
#include "platform/ui/image.h"

void LanguageTexture::reflect(engine::Reflector<LanguageTexture>& r) {
  r.field("fields", [](const LanguageTexture& c) {
    engine::Json out = engine::Json::array();
    for (const Field& f : c.fields) out.push_back({{"language", MLanguageName(f.language)}, {"texture", f.texture}});
    return out;
  });
  r.field("img", &LanguageTexture::img);
}

void LanguageTexture::SetField(MLanguage language, std::string value) {
  for (Field& f : fields)
    if (f.language == language) {
      f.texture = std::move(value);
      return;
    }
  throw std::out_of_range("language picture on '" + gameObject().path() + "' has no " + MLanguageName(language) +
                          " record");
}

void LanguageTexture::onStart() {
  img = getComponent<engine::Image>();
  engine::Image* image = img.get();
  // Without an image it leaves before asking for the selector, so none is created for it and a
  // missing record goes unreported.
  if (!image) return;
  const MLanguage language = LanguageSelector::Instance().language;
  for (const Field& f : fields)
    if (f.language == language) {
      image->setSprite(f.texture);
      return;
    }
  throw std::out_of_range("language picture on '" + gameObject().path() + "' has no " + MLanguageName(language) +
                          " record");
}
