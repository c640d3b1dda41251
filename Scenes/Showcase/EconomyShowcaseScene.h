// Development only, past the game's scenes: the first map as a command-line match, with one of
// the commander's barracks standing north-east of the castle that burns down at a set time.
// A scripted run (scripts/showcase) then shows, in one still picture, the economy's HUD and
// workers beside a ruin.
#pragma once

void BuildEconomyShowcaseScene();
