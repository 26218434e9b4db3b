/*
 * Registers the page components by type, one call each; a new page class needs its own line here
 * to be known by name beforehand.
 */
#include "pages/PagesSetup.h"

#include "pages/ClearPackageData.h"
#include "pages/EmailManager.h"
#include "pages/MoreGameManager.h"
#include "pages/PolicyManager.h"
#include "pages/UserAgreeMgr.h"
#include "platform/core/reflect.h"

void RegisterPageTypes() {
  engine::registerType<UserAgreeMgr>();
  engine::registerType<PolicyManager>();
  engine::registerType<MoreGameManager>();
  engine::registerType<EmailManager>();
  engine::registerType<ClearPackageData>();
}
