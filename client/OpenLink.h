#pragma once
#include "LinkTable.h"

// Opens a link button's address in the default browser. The top-up links
// carry the user's name and, for the caption's, the server id.
void OpenLink(int linkId, const LinkUser& user);

// Opens url in the default browser; failures (no browser) are ignored.
void OpenInDefaultBrowser(const wchar_t* url);
