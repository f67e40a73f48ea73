// The Help menu's web pages: the product's support and privacy pages in the user's language
// (English or Spanish), opened in the web browser. When no browser opens them, an alert over
// `window` says so and gives the page's address.
#pragma once

#include "shell/ProductInfo.h"

class QWidget;

namespace app::HelpPages {

void open(shell::ProductInfo::PageKind kind, QWidget* window);

}  // namespace app::HelpPages
