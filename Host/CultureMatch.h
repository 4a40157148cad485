#pragma once
// Picks the culture of our table for a browser's or a system's list of preferred languages.
#include <string>
#include <vector>

#include "Engine/Culture.h"

// `languageTags` in order of preference, as BCP 47 tags ("de-AT", "en", "pt_BR"). The first tag that
// names a culture exactly, or shares its language with one, wins; en-US when none does.
const Culture& MatchCulture(const std::vector<std::string>& languageTags);

// The language of the game's texts for the same list: the first tag whose language we ship, "en"
// when none is.
std::string MatchLanguage(const std::vector<std::string>& languageTags);
