/*
 * Builds a link button's address from the configured sites and the user, then hands it to the
 * shell's open verb.
 */
#include "OpenLink.h"

#include <windows.h>
#include <shellapi.h>

#include "SystemImports.h"
#include "vd_config.h"

void OpenInDefaultBrowser(const wchar_t* url) {
  if (!url || !*url) return;
  shell::ShellExecuteW(nullptr, L"open", url, nullptr, nullptr, SW_SHOW);
}

void OpenLink(int linkId, const LinkUser& user) {
  const LinkSites sites{VD_GAME_SITE_W, VD_FORUM_SITE_W, VD_PORTAL_SITE_W, VD_PAY_SITE_W};
  const std::wstring address = BuildLinkAddress(linkId, sites, user);
  OpenInDefaultBrowser(address.c_str());
}
