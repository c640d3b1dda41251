/*
 * Numbers objects from 1 upward and marks their tokens dead on destruction.
 */
#include "platform/Object.h"

namespace cf {

namespace {
uint64_t g_nextId = 1;
}

Object::Object() : m_token(std::make_shared<ObjectToken>()), m_id(g_nextId++) {}

Object::~Object() {
    m_token->alive = false;
}

}  // namespace cf
