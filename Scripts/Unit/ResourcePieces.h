// The little pieces that fly out of a felled tree or a killed sheep: each jumps to a spot beside
// the resource, then flies to the worker that earned it (or fades where there is none).
//
// Cost: one object and one tween sequence per piece; the pieces are only seen, so their scatter
// draws from the cosmetic random stream and never changes a match.
#pragma once

#include <string>

#include "platform/Math.h"
#include "platform/Recipe.h"

class ResourcePieces {
public:
    // The template of one piece showing `frame` of the effects atlas ("wood_piece"), made once.
    static cf::RecipePtr Template(const std::string& frame);
    // `count` pieces from `from`; with a worker they fly to `workerAt` (taken now), else fade.
    static void Spawn(const cf::RecipePtr& piece, int count, cf::Vector3 from, bool toWorker,
                      cf::Vector3 workerAt);
};
