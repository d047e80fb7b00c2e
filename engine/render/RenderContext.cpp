/*
 * Keeps a process-wide stack of raw pointers to the contexts being drawn into; the last one pushed
 * is current, and the free setColorMask reaches only that one.
 */
#include "engine/render/RenderContext.h"

#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {
std::vector<RenderContext*>& stack() {
  static std::vector<RenderContext*> s;
  return s;
}
}  // namespace

RenderContext* RenderContext::current() { return stack().empty() ? nullptr : stack().back(); }
void RenderContext::push(RenderContext* ctx) { stack().push_back(ctx); }
void RenderContext::pop() {
  if (!stack().empty()) stack().pop_back();
}

// Searches from the top, so a context pushed twice loses its innermost entry; an absent one
// changes nothing.
void RenderContext::remove(RenderContext* ctx) {
  auto& s = stack();
  for (auto it = s.end(); it != s.begin();) {
    --it;
    if (*it == ctx) {
      s.erase(it);
      return;
    }
  }
}

void setColorMask(bool red, bool green, bool blue, bool alpha) {
  if (RenderContext* ctx = RenderContext::current()) {
    ctx->setColorMask(red, green, blue, alpha);
  } else {
    log("colour mask set with no render target drawing; ignored");
  }
}

}  // namespace engine
