#pragma once
// A RenderContext that composites with pixman into a texture's pixels.
//
// Every call is first resolved into a DrawCommand in the target's pixel rows (y down): the destination
// box of the transformed quad (computed in doubles, cut to the target, far quads rejected before
// pixman sees them), the inverse transform relative to that box, the compositing operation and the
// colour mask in force. Immediate contexts run each command at once over the whole target; recording
// contexts keep them so that the window renderer can run them band by band on several threads.
//
// Blend pairs are GL factors applied to premultiplied fragments (texel times the premultiplied
// vertex colour: tint * opacity on rgb, opacity on alpha; a colour fill's fragment is its straight
// colour, as GL draws colour layers). Each supported pair is an exact pixman op:
//   (ONE, ONE_MINUS_SRC_ALPHA)        OVER:        d = s + d(1 - sa)
//   (SRC_ALPHA, ONE_MINUS_SRC_ALPHA)  OUT_REVERSE, then ADD of s weighted by its own alpha:
//                                                  d = s*sa + d(1 - sa) on every channel, alpha too;
//                                                  colours are multiplied by alpha a second time, as
//                                                  GL does with premultiplied texels
//   (ZERO, ONE_MINUS_SRC_ALPHA)       OUT_REVERSE: d = d(1 - sa)
//   (ONE, ONE)                        ADD:         d = s + d
//   (SRC_ALPHA, ONE)                  ADD of s*sa: d = s*sa + d
// Any other pair is refused: one log line naming it, and the draw is skipped.
//
// Pictures copied or sampled bilinearly (all but quarter turns and pictures cut to an exact polygon)
// are drawn by the span loops of SpanComposite.h, which give pixman's results to the bit in one pass;
// pixman draws the rest, fills and clears.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Texture2D.h"

namespace engine {

enum class CompositeOp : uint8_t { Over, OverSrcAlpha, CutOut, Add, AddSrcAlpha };

// The exact operation for a GL factor pair, or false when the pair is not supported.
bool compositeOpFor(BlendFunc blend, CompositeOp* op);
// "GL_SRC_ALPHA" and the like; a hex number for values that are not GL blend factors.
const char* blendFactorName(uint32_t factor);

struct DrawCommand {
  enum class Kind : uint8_t { Texture, Fill, Clear };
  Kind kind = Kind::Clear;
  CompositeOp op = CompositeOp::Over;
  // Channels written (a8r8g8b8 bit layout); all four = 0xffffffff.
  uint32_t writeMask = 0xffffffffu;
  // Destination box in target pixels, rows counted from the top: [x0, x1) x [y0, y1).
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  // Texture: the source view (whole pixels of the texture), the box-relative inverse transform
  // (box pixel -> view pixel), and how to sample it.
  Texture2D* texture = nullptr;
  int viewX = 0, viewY = 0, viewW = 0, viewH = 0;
  double inv[6] = {1, 0, 0, 1, 0, 0};  // a, b, c, d, tx, ty as in AffineTransform
  enum class Sampling : uint8_t { Copy, Nearest, BilinearPad, BilinearNone };
  Sampling sampling = Sampling::Copy;
  int copyDx = 0, copyDy = 0;  // Copy: view pixel = box pixel + (copyDx, copyDy)
  bool opaqueCopy = false;     // OVER of an opaque picture with no mask: a plain copy
  bool tinted = false;         // modulate carries a tint (or an opacity that SRC_ALPHA squares)
  uint8_t modR = 255, modG = 255, modB = 255, modA = 255;

  // Fill: the straight colour as GL's fragment, and that weighted by its alpha. Clear: premultiplied.
  uint32_t color = 0, weightedColor = 0;
  // Cut to the quad's exact coverage (fills and enlarged pictures through a turning transform): the
  // quad's corners (target pixels, y down).
  bool polygon = false;
  double corners[8] = {};
  // >= 0: the quad is turned, and each band composites only the span its corners reach in the band's
  // rows, widened by this many pixels.
  double margin = -1;
  // Recording: the box of a later opaque copy that overwrites these pixels whatever lies under it
  // (the one overlapping this box most); the command need not draw there. Empty: none.
  int coverX0 = 0, coverY0 = 0, coverX1 = 0, coverY1 = 0;
  // Recording: a later command whose opaque parts hide pixels of this box, row by row, whatever lies
  // under them (see spanCoverRows), as its index in the frame: the one whose hidden part's box
  // overlaps this box most, by so many pixels; -1: none. The span loops leave those pixels out.
  int hiddenBy = -1;
  int64_t hiddenArea = 0;
  // Of a command that hides what is under it: where the hidden target columns of its box's rows (two
  // values a row) start in the frame's list, and its picture's version then; -1: it hides nothing.
  int hidesAt = -1;
  uint64_t hidesVersion = 0;
};

class PixmanRenderContext : public RenderContext {
 public:
  enum class Mode { Immediate, Record };
  // Draws into `target`'s pixels; the target must outlive the context.
  explicit PixmanRenderContext(Texture2D* target, Mode mode = Mode::Immediate);
  ~PixmanRenderContext() override;
  PixmanRenderContext(const PixmanRenderContext&) = delete;
  PixmanRenderContext& operator=(const PixmanRenderContext&) = delete;

  void drawTexture(const Texture2D& texture, const Rect& source, const Size& quadSize,
                   const AffineTransform& quadToTarget, Color4B modulate, BlendFunc blend,
                   bool flipX = false, bool flipY = false) override;
  void fillRect(const Size& size, const AffineTransform& nodeToTarget, Color4B color, BlendFunc blend) override;
  void setColorMask(bool red, bool green, bool blue, bool alpha) override;
  // Sets every pixel to the colour (straight 0-1 components), within the colour mask.
  void clear(float r, float g, float b, float a);

  Texture2D* target() const { return target_; }
  Mode mode() const { return mode_; }

  // Recording: the commands of the frame so far, in order.
  const std::vector<DrawCommand>& commands() const { return commands_; }
  // Runs the recorded commands over the target rows [rowBegin, rowEnd); safe to call for disjoint
  // bands from several threads at once.
  void executeBand(int rowBegin, int rowEnd) const;
  // Drops the recorded commands and the textures they held; the colour mask returns to all channels.
  // Tinted copies not used in the last two frames are dropped too.
  void reset();

 private:
  void submit(DrawCommand&& cmd);
  // Records what `cmd`, about to be added, hides of each row of the commands before it.
  void hideUnder(DrawCommand& cmd);
  // The picture with its colours multiplied by the tint, made once and kept while it is used.
  Texture2D* tintedCopy(const Texture2D& texture, uint8_t r, uint8_t g, uint8_t b);

  struct TintEntry {
    RefPtr<Texture2D> source;
    uint64_t version = 0;
    uint32_t rgb = 0;
    RefPtr<Texture2D> tinted;
    uint64_t lastUse = 0;
  };
  std::vector<TintEntry> tints_;
  uint64_t frame_ = 0;

  Texture2D* target_;  // retained
  Mode mode_;
  uint32_t writeMask_ = 0xffffffffu;
  std::vector<DrawCommand> commands_;
  std::vector<int32_t> hidden_;  // the hidden columns of the commands' rows (see DrawCommand::hidesAt)
  std::vector<RefPtr<Texture2D>> held_;
  std::set<std::pair<uint32_t, uint32_t>> refusedReported_;
};

}  // namespace engine
