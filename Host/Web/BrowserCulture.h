#pragma once
// The culture of the browser's preferred languages (navigator.languages, else navigator.language),
// mapped onto our table; en-US when none fits.
#include "Engine/Culture.h"

const Culture& BrowserCulture();
