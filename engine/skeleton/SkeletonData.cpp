/*
 * Parses atlas text and skeleton JSON into the read-only data that poses and animations share.
 * loadFromFiles reads and parses the atlas first, because SkeletonData::parse stores pointers to
 * its regions in the attachments. Inside the JSON, bones come before slots, slots before the skin
 * and the skin before animations, as each part looks up names from the earlier ones and stores
 * indices. Broken structure throws FormatError, which each parser turns into an error text and a
 * null result; missing pictures or attachments only add warnings.
 */
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

using nlohmann::json;

// A reason the file cannot be used; caught at the top of each parser.
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Dropping \r as well lets files with Windows line ends parse the same way.
std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// "a, b, c" -> integers; exactly `count` of them.
std::vector<int> parseInts(const std::string& value, std::size_t count, const std::string& what) {
  std::vector<int> out;
  std::size_t pos = 0;
  // The <= lets an empty part at the end be seen: "1," yields "1" and then "", which is refused,
  // and so is an empty value.
  while (pos <= value.size()) {
    const auto comma = value.find(',', pos);
    const std::string part = trim(value.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
    int v = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    // from_chars stops at the first character it cannot use, so end must reach the end of the
    // part; otherwise "12px" would pass as 12.
    if (part.empty() || ec != std::errc() || end != part.data() + part.size())
      throw FormatError("bad number \"" + part + "\" in " + what);
    out.push_back(v);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  if (out.size() != count) throw FormatError(what + " needs " + std::to_string(count) + " numbers");
  return out;
}

// A missing key and an explicit null both give the fallback, while a value of the wrong type is an
// error. The finite check keeps infinities out of the transforms computed later.
float number(const json& obj, const char* key, float fallback) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return fallback;
  if (!it->is_number()) throw FormatError(std::string("\"") + key + "\" is not a number");
  const float v = it->get<float>();
  if (!std::isfinite(v)) throw FormatError(std::string("\"") + key + "\" is out of range");
  return v;
}

// Missing, null and empty strings all come back as empty, so callers cannot tell them apart and
// treat empty as "not given".
std::string text(const json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return {};
  if (!it->is_string()) throw FormatError(std::string("\"") + key + "\" is not a string");
  return it->get<std::string>();
}

const json& member(const json& obj, const char* key, json::value_t type) {
  static const json emptyObject = json::object(), emptyArray = json::array();
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return type == json::value_t::array ? emptyArray : emptyObject;
  if (it->type() != type)
    throw FormatError(std::string("\"") + key + "\" is not " + (type == json::value_t::array ? "a list" : "an object"));
  return *it;
}

const json& requireObject(const json& v, const std::string& what) {
  if (!v.is_object()) throw FormatError(what + " is not an object");
  return v;
}

// A curve given as anything but the string "stepped", such as a list of numbers, counts as not
// stepped.
bool isStepped(const json& key) {
  auto it = key.find("curve");
  return it != key.end() && it->is_string() && it->get<std::string>() == "stepped";
}

// A key without a time sits at 0. Refusing negative times means a sorted timeline starts at 0 or
// later.
float keyTime(const json& key) {
  const float t = number(key, "time", 0);
  if (t < 0) throw FormatError("a key has a negative time");
  return t;
}

}  // namespace

// --- atlas -----------------------------------------------------------------------------------------

std::shared_ptr<Atlas> Atlas::parse(const std::string& source, std::string& error) {
  auto atlas = std::make_shared<Atlas>();
  try {
    bool expectPage = true;
    bool inRegion = false;
    // These run parallel to regions_, one entry pushed per region, and record which keys were
    // seen, so that an absent value can be told from a zero at the end.
    std::vector<bool> hasXY, hasSize, hasOrig;
    std::size_t lineNo = 0, pos = 0;
    while (pos <= source.size()) {
      const auto nl = source.find('\n', pos);
      const std::string line = trim(source.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
      // Moving past source.size() after the last line ends the loop; stopping at source.size()
      // would read one more empty line without end.
      pos = nl == std::string::npos ? source.size() + 1 : nl + 1;
      ++lineNo;
      const std::string where = "line " + std::to_string(lineNo);
      // A blank line closes the current page, so the next line with text names a new one. Several
      // blank lines in a row have the same effect as one.
      if (line.empty()) {
        expectPage = true;
        continue;
      }
      // This state also holds at the start, so a page exists before any region or key line is
      // handled, and the back() calls below have an element to return.
      if (expectPage) {
        atlas->pages_.push_back({line, 0, 0});
        expectPage = false;
        inRegion = false;
        continue;
      }
      const auto colon = line.find(':');
      // Past the page name, a line without a colon starts a region, and the key lines after it
      // belong to that region.
      if (colon == std::string::npos) {
        AtlasRegion r;
        r.name = line;
        // The page just pushed is the last one, so the first page gives index 0.
        r.page = static_cast<int>(atlas->pages_.size()) - 1;
        atlas->regions_.push_back(r);
        hasXY.push_back(false);
        hasSize.push_back(false);
        hasOrig.push_back(false);
        inRegion = true;
        continue;
      }
      const std::string key = trim(line.substr(0, colon));
      const std::string value = trim(line.substr(colon + 1));
      if (!inRegion) {
        if (key == "size") {
          const auto v = parseInts(value, 2, where);
          atlas->pages_.back().width = v[0];
          atlas->pages_.back().height = v[1];
        }
        continue;  // format, filter, repeat, pma: the renderer has one way to sample
      }
      // The reference is taken anew for each line, because pushing another region may move the
      // vector's elements.
      AtlasRegion& r = atlas->regions_.back();
      const std::size_t ri = atlas->regions_.size() - 1;
      if (key == "rotate") {
        r.rotate = value == "true" || value == "90";
      } else if (key == "xy") {
        const auto v = parseInts(value, 2, where);
        r.x = v[0], r.y = v[1];
        hasXY[ri] = true;
      } else if (key == "size") {
        const auto v = parseInts(value, 2, where);
        r.packedWidth = v[0], r.packedHeight = v[1];
        hasSize[ri] = true;
      } else if (key == "bounds") {
        // Combines xy and size in one key, so both count as seen.
        const auto v = parseInts(value, 4, where);
        r.x = v[0], r.y = v[1], r.packedWidth = v[2], r.packedHeight = v[3];
        hasXY[ri] = hasSize[ri] = true;
      } else if (key == "orig") {
        const auto v = parseInts(value, 2, where);
        r.origWidth = v[0], r.origHeight = v[1];
        hasOrig[ri] = true;
      } else if (key == "offset") {
        const auto v = parseInts(value, 2, where);
        r.offsetX = v[0], r.offsetY = v[1];
      } else if (key == "offsets") {
        const auto v = parseInts(value, 4, where);
        // The first pair is the offset and the second the original size, so this also counts as
        // orig.
        r.offsetX = v[0], r.offsetY = v[1], r.origWidth = v[2], r.origHeight = v[3];
        hasOrig[ri] = true;
      }
    }
    if (atlas->pages_.empty()) throw FormatError("no page");
    // Checks wait until the whole text is read because a region's keys may come in different
    // orders, and rotate decides which way the size is laid on the page.
    for (std::size_t i = 0; i < atlas->regions_.size(); ++i) {
      AtlasRegion& r = atlas->regions_[i];
      if (!hasXY[i] || !hasSize[i]) throw FormatError("region \"" + r.name + "\" lacks xy or size");
      // Without an original size nothing was stripped, so the packed size stands in for it, and
      // the attachment's full width and height then map onto the packed part.
      if (!hasOrig[i]) r.origWidth = r.packedWidth, r.origHeight = r.packedHeight;
      if (r.x < 0 || r.y < 0 || r.packedWidth < 0 || r.packedHeight < 0 || r.origWidth < 0 || r.origHeight < 0)
        throw FormatError("region \"" + r.name + "\" has a negative position or size");
      const AtlasPage& page = atlas->pages_[static_cast<std::size_t>(r.page)];
      // Packed sizes are those of the upright picture, so a rotated region swaps them: 30 by 10
      // takes up 10 by 30 on the page.
      const long w = r.rotate ? r.packedHeight : r.packedWidth, h = r.rotate ? r.packedWidth : r.packedHeight;
      // The test applies only when the page declares its size. SkeletonAnimation::initWithData
      // tests each region again with the size of the loaded picture.
      if (page.width > 0 && page.height > 0 && (r.x + w > page.width || r.y + h > page.height))
        throw FormatError("region \"" + r.name + "\" lies outside its page");
    }
  } catch (const FormatError& e) {
    error = e.what();
    return nullptr;
  }
  return atlas;
}

// With duplicate names the first region in the file wins. The pointer refers to an element of
// regions_ and is valid only while the atlas lives.
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
  for (const auto& r : regions_)
    if (r.name == name) return &r;
  return nullptr;
}

// --- skeleton --------------------------------------------------------------------------------------

std::shared_ptr<SkeletonData> SkeletonData::parse(const std::string& jsonText, std::shared_ptr<Atlas> atlas,
                                                  float scale, std::string& error,
                                                  std::vector<std::string>* warnings) {
  if (!atlas) {
    error = "no atlas";
    return nullptr;
  }
  auto data = std::make_shared<SkeletonData>();
  // Sharing ownership of the atlas keeps the region pointers held by attachments valid for as long
  // as this data exists.
  data->atlas_ = atlas;
  // These are bare names from the atlas; loadFromFiles puts the atlas's folder in front of them
  // afterwards.
  for (const auto& page : atlas->pages()) data->pagePictures_.push_back(page.name);
  try {
    const json root = json::parse(jsonText);
    requireObject(root, "the file");

    const json& skeleton = member(root, "skeleton", json::value_t::object);
    // scale applies to lengths and positions, not to angles or scale factors. At 0.5, a bone at x
    // 40 lands at 20 while its rotation stays the same.
    data->width_ = number(skeleton, "width", 0) * scale;
    data->height_ = number(skeleton, "height", 0) * scale;

    for (const json& b : member(root, "bones", json::value_t::array)) {
      requireObject(b, "a bone");
      BoneData bone;
      bone.name = text(b, "name");
      if (bone.name.empty()) throw FormatError("a bone has no name");
      if (data->findBone(bone.name) >= 0) throw FormatError("bone \"" + bone.name + "\" is listed twice");
      const std::string parent = text(b, "parent");
      if (!parent.empty()) {
        // Only bones already listed can be found, so a parent's index is smaller than its child's
        // and a bone cannot be its own parent. Skeleton::updateWorldTransform relies on this order
        // to finish in one pass.
        bone.parent = data->findBone(parent);
        if (bone.parent < 0) throw FormatError("bone \"" + bone.name + "\" names an unknown parent \"" + parent + "\"");
      }
      bone.x = number(b, "x", 0) * scale;
      bone.y = number(b, "y", 0) * scale;
      bone.rotation = number(b, "rotation", 0);
      bone.scaleX = number(b, "scaleX", 1);
      bone.scaleY = number(b, "scaleY", 1);
      bone.length = number(b, "length", 0) * scale;
      data->bones_.push_back(bone);
    }
    if (data->bones_.empty()) throw FormatError("no bones");

    for (const json& s : member(root, "slots", json::value_t::array)) {
      requireObject(s, "a slot");
      SlotData slot;
      slot.name = text(s, "name");
      if (slot.name.empty()) throw FormatError("a slot has no name");
      if (data->findSlot(slot.name) >= 0) throw FormatError("slot \"" + slot.name + "\" is listed twice");
      const std::string bone = text(s, "bone");
      // An absent bone name arrives here as an empty string, which no bone can have, so it is
      // refused like an unknown one.
      slot.bone = data->findBone(bone);
      if (slot.bone < 0) throw FormatError("slot \"" + slot.name + "\" names an unknown bone \"" + bone + "\"");
      slot.attachment = text(s, "attachment");
      const std::string color = text(s, "color");
      if (!color.empty()) {
        unsigned long v = 0;
        // Base 16 takes no "0x" prefix here. Requiring eight digits keeps the value within 32 bits
        // and makes sure alpha is given.
        const auto [end, ec] = std::from_chars(color.data(), color.data() + color.size(), v, 16);
        if (color.size() != 8 || ec != std::errc() || end != color.data() + color.size())
          throw FormatError("slot \"" + slot.name + "\" has a bad colour \"" + color + "\"");
        // The digits are red, green, blue, alpha, and each cast keeps the low 8 bits: "ff8000c0"
        // gives r 255, g 128, b 0 and a 192. Without a colour the slot keeps its default values.
        slot.r = static_cast<uint8_t>(v >> 24), slot.g = static_cast<uint8_t>(v >> 16);
        slot.b = static_cast<uint8_t>(v >> 8), slot.a = static_cast<uint8_t>(v);
      }
      data->slots_.push_back(slot);
    }
    // One map per slot, including slots the skin never mentions, so a valid slot index is also
    // valid in skin_.
    data->skin_.resize(data->slots_.size());

    // The default skin, as an object of skins or (newer files) a list of named skins.
    const json* defaultSkin = nullptr;
    // With no default skin the maps stay empty, every attachment lookup gives null, and the slots
    // are hidden.
    if (auto it = root.find("skins"); it != root.end()) {
      if (it->is_object()) {
        if (auto d = it->find("default"); d != it->end()) defaultSkin = &*d;
      } else if (it->is_array()) {
        for (const json& skin : *it)
          if (skin.is_object() && text(skin, "name") == "default") defaultSkin = &member(skin, "attachments", json::value_t::object);
      } else {
        throw FormatError("\"skins\" is neither an object nor a list");
      }
    }
    if (defaultSkin) {
      for (const auto& [slotName, attachments] : requireObject(*defaultSkin, "the default skin").items()) {
        const int slot = data->findSlot(slotName);
        if (slot < 0) throw FormatError("the skin names an unknown slot \"" + slotName + "\"");
        for (const auto& [name, a] : requireObject(attachments, "the attachments of slot \"" + slotName + "\"").items()) {
          requireObject(a, "attachment \"" + name + "\"");
          const std::string type = text(a, "type");
          // A missing type means region. Other types are left out of skin_, so looking one up
          // gives null, just like an unknown name.
          if (!type.empty() && type != "region") {
            if (warnings) warnings->push_back("attachment \"" + name + "\" is of type \"" + type + "\", which is not drawn");
            continue;
          }
          RegionAttachment att;
          att.name = name;
          att.x = number(a, "x", 0) * scale;
          att.y = number(a, "y", 0) * scale;
          att.rotation = number(a, "rotation", 0);
          att.scaleX = number(a, "scaleX", 1);
          att.scaleY = number(a, "scaleY", 1);
          att.width = number(a, "width", 0) * scale;
          att.height = number(a, "height", 0) * scale;
          // The picture is looked up by path, then by name, then by the attachment's own key. An
          // attachment "head" with path "hero/head" uses the region "hero/head" but is still shown
          // by the name "head".
          std::string regionName = text(a, "path");
          if (regionName.empty()) regionName = text(a, "name");
          if (regionName.empty()) regionName = name;
          // A null region is kept rather than refused: the attachment exists and can be shown, but
          // SkeletonAnimation::draw skips it.
          att.region = atlas->findRegion(regionName);
          if (!att.region && warnings)
            warnings->push_back("attachment \"" + name + "\" of slot \"" + slotName + "\" has no region \"" +
                                regionName + "\" in the atlas");
          data->skin_[static_cast<std::size_t>(slot)][name] = att;
        }
      }
    }

    if (warnings) {
      // Runs once the skin is complete; any earlier and attachments not yet read would be reported
      // as lacking.
      for (std::size_t i = 0; i < data->slots_.size(); ++i) {
        const SlotData& slot = data->slots_[i];
        if (!slot.attachment.empty() && !data->findAttachment(static_cast<int>(i), slot.attachment))
          warnings->push_back("slot \"" + slot.name + "\" shows attachment \"" + slot.attachment + "\" that the skin lacks");
      }
    }

    for (const auto& [animName, anim] : member(root, "animations", json::value_t::object).items()) {
      requireObject(anim, "animation \"" + animName + "\"");
      SkeletonClip animation;
      animation.name = animName;
      for (const auto& [boneName, timelines] : member(anim, "bones", json::value_t::object).items()) {
        const int bone = data->findBone(boneName);
        if (bone < 0) throw FormatError("animation \"" + animName + "\" names an unknown bone \"" + boneName + "\"");
        requireObject(timelines, "the timelines of bone \"" + boneName + "\"");
        static const std::pair<const char*, BoneTimeline::Kind> kinds[] = {
            {"rotate", BoneTimeline::Kind::Rotate},
            {"translate", BoneTimeline::Kind::Translate},
            {"scale", BoneTimeline::Kind::Scale}};
        // Other timeline kinds of a bone are passed over without an error.
        for (const auto& [key, kind] : kinds) {
          const json& keys = member(timelines, key, json::value_t::array);
          // An empty list makes no timeline, so each stored one has at least one key and the
          // back() call below has an element to read.
          if (keys.empty()) continue;
          BoneTimeline tl;
          tl.kind = kind;
          tl.bone = bone;
          for (const json& k : keys) {
            requireObject(k, "a key");
            BoneKey bk;
            bk.time = keyTime(k);
            bk.stepped = isStepped(k);
            if (kind == BoneTimeline::Kind::Rotate) {
              // The angle may be stored under either key, and "angle" wins when both are present.
              // It is in degrees like the bone's rotation, so the load scale is not applied.
              bk.a = k.contains("angle") ? number(k, "angle", 0) : number(k, "value", 0);
            } else if (kind == BoneTimeline::Kind::Translate) {
              bk.a = number(k, "x", 0) * scale;
              bk.b = number(k, "y", 0) * scale;
            } else {
              // Missing scale factors default to 1, which changes nothing in a product, whereas
              // missing translations above default to 0.
              bk.a = number(k, "x", 1);
              bk.b = number(k, "y", 1);
            }
            tl.keys.push_back(bk);
          }
          // Keys may come out of order in the file. The stable sort keeps file order for keys at
          // the same time, so their relative order does not depend on the sort.
          std::stable_sort(tl.keys.begin(), tl.keys.end(), [](const BoneKey& x, const BoneKey& y) { return x.time < y.time; });
          // A clip lasts until the latest key of its timelines: last keys at 0.5 and 1.2 give 1.2.
          // It must follow the sort, because back() is the latest key only then.
          animation.duration = std::max(animation.duration, tl.keys.back().time);
          animation.boneTimelines.push_back(std::move(tl));
        }
      }
      for (const auto& [slotName, timelines] : member(anim, "slots", json::value_t::object).items()) {
        const int slot = data->findSlot(slotName);
        if (slot < 0) throw FormatError("animation \"" + animName + "\" names an unknown slot \"" + slotName + "\"");
        requireObject(timelines, "the timelines of slot \"" + slotName + "\"");
        const json& keys = member(timelines, "attachment", json::value_t::array);
        if (keys.empty()) continue;
        AttachmentTimeline tl;
        tl.slot = slot;
        for (const json& k : keys) {
          requireObject(k, "a key");
          AttachmentKey ak;
          ak.time = keyTime(k);
          // A missing or null name is valid and leaves ak.name unassigned; a value of another type
          // is refused.
          if (auto n = k.find("name"); n != k.end() && !n->is_null()) {
            if (!n->is_string()) throw FormatError("an attachment key's name is not a string");
            ak.name = n->get<std::string>();
            // An unknown name only warns, and the key stays in the timeline.
            if (!data->findAttachment(slot, *ak.name) && warnings)
              warnings->push_back("animation \"" + animName + "\" shows attachment \"" + *ak.name +
                                  "\" that slot \"" + slotName + "\" lacks");
          }
          tl.keys.push_back(ak);
        }
        std::stable_sort(tl.keys.begin(), tl.keys.end(),
                         [](const AttachmentKey& x, const AttachmentKey& y) { return x.time < y.time; });
        // Slot timelines count too, so a clip that only swaps attachments still has a length.
        animation.duration = std::max(animation.duration, tl.keys.back().time);
        animation.attachmentTimelines.push_back(std::move(tl));
      }
      data->animations_.push_back(std::move(animation));
    }
  } catch (const json::exception& e) {
    error = e.what();
    return nullptr;
  } catch (const FormatError& e) {
    error = e.what();
    return nullptr;
  }
  return data;
}

std::shared_ptr<SkeletonData> SkeletonData::loadFromFiles(const std::string& jsonName, const std::string& atlasName,
                                                          float scale) {
  // Logs its own failure, so the callers below return null without a second message.
  auto read = [](const std::string& name, std::string& out) {
    const std::string path = FileUtils::instance().fullPathForFilename(name);
    if (path.empty()) {
      log("skeleton file \"%s\" is missing", name.c_str());
      return false;
    }
    auto bytes = FileUtils::readFile(path);
    if (!bytes) {
      log("skeleton file \"%s\" cannot be read", name.c_str());
      return false;
    }
    out.assign(bytes->begin(), bytes->end());
    return true;
  };
  // A scale of 0 would collapse all lengths to a point, and a non-finite one would spread into
  // each position.
  if (!std::isfinite(scale) || scale <= 0) {
    log("skeleton \"%s\": load scale %g is not a positive number", jsonName.c_str(), static_cast<double>(scale));
    return nullptr;
  }
  std::string atlasText, jsonText, error;
  if (!read(atlasName, atlasText)) return nullptr;
  auto atlas = Atlas::parse(atlasText, error);
  if (!atlas) {
    log("skeleton atlas \"%s\" is broken: %s", atlasName.c_str(), error.c_str());
    return nullptr;
  }
  if (!read(jsonName, jsonText)) return nullptr;
  std::vector<std::string> warnings;
  auto data = parse(jsonText, atlas, scale, error, &warnings);
  if (!data) {
    log("skeleton \"%s\" is broken: %s", jsonName.c_str(), error.c_str());
    return nullptr;
  }
  // Warnings do not stop the load; they are logged only when parsing succeeded.
  for (const auto& w : warnings) log("skeleton \"%s\" (atlas \"%s\"): %s", jsonName.c_str(), atlasName.c_str(), w.c_str());
  const auto slash = atlasName.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : atlasName.substr(0, slash + 1);
  // Page names are relative to the atlas, so "ui/hero.atlas" with page "hero.png" gives
  // "ui/hero.png". The slash is part of dir, and without a folder the name stays as it is.
  for (auto& picture : data->pagePictures_) picture = dir + picture;
  return data;
}

// Scans in list order and gives -1 when nothing matches. While parse is running it sees only the
// bones read so far, which is how duplicates and late parents are caught.
int SkeletonData::findBone(const std::string& name) const {
  for (std::size_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].name == name) return static_cast<int>(i);
  return -1;
}

int SkeletonData::findSlot(const std::string& name) const {
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].name == name) return static_cast<int>(i);
  return -1;
}

// The pointer refers to an element of animations_, so it is valid only while this data lives.
const SkeletonClip* SkeletonData::findAnimation(const std::string& name) const {
  for (const auto& a : animations_)
    if (a.name == name) return &a;
  return nullptr;
}

// Null covers both a slot index out of range and a name the slot lacks, so callers can pass the
// result on as "hidden". Names are kept per slot, and the same name in two slots can mean
// different attachments.
const RegionAttachment* SkeletonData::findAttachment(int slot, const std::string& name) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= skin_.size()) return nullptr;
  const auto& m = skin_[static_cast<std::size_t>(slot)];
  auto it = m.find(name);
  return it == m.end() ? nullptr : &it->second;
}

}  // namespace engine
