// A skirmish to watch: two small armies of every combat type face each other across a meadow
// with a pond and find each other by themselves. Arrows, bolts, grenades, magic, heals, barrel
// blasts with their flames, and the damage numbers all show within a few seconds. For screenshots
// and for looking at the fighting by eye; nothing here is part of a match.
#pragma once

void BuildCombatDemoScene();
