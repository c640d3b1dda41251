// A small field for watching units: a blue warrior and a red torch a few cells apart with a
// stream between them. They find each other, walk around the stream along found paths and
// fight, showing their health bars and damage numbers. Two trees stand by for scale.
#pragma once

void BuildUnitSandboxScene();
