/*
 * Settles the source sentence, then writes the localized result back to the label it was found on.
 */
#include "localization/LocalizeFragment.h"

#include <stdexcept>

#include "localization/Localizor.h"
#include "platform/ui/text.h"

void LocalizeFragment::reflect(engine::Reflector<LocalizeFragment>& r) {
  r.field("sentence", &LocalizeFragment::sentence);
  r.field("keys", &LocalizeFragment::keys);
  r.field("text", &LocalizeFragment::text);
}

void LocalizeFragment::onStart() {
  text = getComponent<engine::Text>();
  engine::Text* label = text.get();
  // Must run before setText(): sentence then keeps the text with its keys. A sentence filled in
  // beforehand wins over the label.
  if (sentence.empty() && label) sentence = label->text();
  if (!label) throw std::logic_error("LocalizeFragment on '" + gameObject().path() + "' has no UI text to set");
  label->setText(Localizor::LocalizeFragment(sentence, keys));
}
