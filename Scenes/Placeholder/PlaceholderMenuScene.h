// A stand-in main menu: a camera, a coloured backdrop and the title. Replaced by the real menu.
#pragma once

void BuildPlaceholderMenuScene();
