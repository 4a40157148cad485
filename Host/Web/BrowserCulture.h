#pragma once
// The culture of the browser's preferred languages (navigator.languages, else navigator.language),
// mapped onto our table; en-US when none fits.
#include <string>

#include "Engine/Culture.h"

const Culture& BrowserCulture();
// The language of the texts for the same list; "en" when we ship none of them.
std::string BrowserLanguage();
