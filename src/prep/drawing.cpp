#include "prep/drawing.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace quilmar::prep {
namespace {

constexpr int kLayerFrozen = 1;
constexpr int kBlockExternal = 4;

bool isKindName(const GroupPair& pair, std::string_view name) {
  return pair.code == 0 && upperCased(trimmedText(pair.value)) == name;
}

// The pairs from `at` up to the next code 0, as one entity.
Entity takeEntity(const std::vector<GroupPair>& pairs, std::size_t& at) {
  Entity entity;
  entity.kind = upperCased(trimmedText(pairs[at].value));
  entity.place = pairs[at].place;
  ++at;
  while (at < pairs.size() && pairs[at].code != 0) entity.pairs.push_back(pairs[at++]);
  return entity;
}

// Entities up to the pair for which `stop` holds (not taken); VERTEX and ATTRIB go to the
// POLYLINE or INSERT before them, SEQEND closes that list.
template <typename Stop>
std::vector<Entity> takeEntities(const std::vector<GroupPair>& pairs, std::size_t& at, Stop stop) {
  std::vector<Entity> entities;
  bool collecting = false;
  while (at < pairs.size() && !stop(pairs[at])) {
    if (pairs[at].code != 0) {
      ++at;
      continue;
    }
    Entity entity = takeEntity(pairs, at);
    if (entity.kind == "SEQEND") {
      collecting = false;
    } else if ((entity.kind == "VERTEX" || entity.kind == "ATTRIB") && collecting) {
      entities.back().children.push_back(std::move(entity));
    } else {
      collecting = entity.kind == "POLYLINE" || entity.kind == "INSERT";
      entities.push_back(std::move(entity));
    }
  }
  return entities;
}

void readHeader(const std::vector<GroupPair>& pairs, std::size_t& at, Drawing& drawing) {
  std::string variable;
  while (at < pairs.size() && pairs[at].code != 0) {
    const GroupPair& pair = pairs[at++];
    if (pair.code == 9) {
      variable = upperCased(trimmedText(pair.value));
    } else if (variable == "$ACADVER" && pair.code == 1) {
      drawing.version = std::string(trimmedText(pair.value));
    } else if (variable == "$DWGCODEPAGE" && pair.code == 3) {
      drawing.codePage = std::string(trimmedText(pair.value));
    } else if (variable.starts_with("$DIM") && pair.code >= 40 && pair.code < 80) {
      drawing.dimensionStyles.takeHeaderValue(variable, pair);
    }
  }
}

void readTables(const std::vector<GroupPair>& pairs, std::size_t& at, Drawing& drawing) {
  while (at < pairs.size() && !isKindName(pairs[at], "ENDSEC")) {
    if (isKindName(pairs[at], "DIMSTYLE")) {
      drawing.dimensionStyles.takeEntry(takeEntity(pairs, at));
      continue;
    }
    if (!isKindName(pairs[at], "LAYER")) {
      ++at;
      continue;
    }
    const Entity layer = takeEntity(pairs, at);
    if (!layer.has(2)) continue;  // the table's own head
    const bool off = layer.integer(62, 7) < 0;
    const bool frozen = (layer.integer(70) & kLayerFrozen) != 0;
    if (off || frozen) drawing.hiddenLayers.insert(upperCased(trimmedText(layer.text(2))));
  }
}

void readBlocks(const std::vector<GroupPair>& pairs, std::size_t& at, Drawing& drawing) {
  while (at < pairs.size() && !isKindName(pairs[at], "ENDSEC")) {
    if (!isKindName(pairs[at], "BLOCK")) {
      ++at;
      continue;
    }
    const Entity head = takeEntity(pairs, at);
    Block block;
    block.name = upperCased(trimmedText(head.text(2)));
    block.baseX = head.number(10);
    block.baseY = head.number(20);
    block.external = (head.integer(70) & kBlockExternal) != 0;
    block.recordHandle = upperCased(trimmedText(head.text(330)));
    block.entities = takeEntities(pairs, at, [](const GroupPair& pair) {
      return isKindName(pair, "ENDBLK") || isKindName(pair, "ENDSEC") || isKindName(pair, "BLOCK");
    });
    if (!block.name.empty()) drawing.blocks.insert_or_assign(block.name, std::move(block));
  }
}

}  // namespace

std::string upperCased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trimmedText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

double numberOf(const GroupPair& pair) {
  std::string_view text = trimmedText(pair.value);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr != end || !std::isfinite(value) || text.empty())
    throw ReadFailure(describe({pair.place.binary, pair.place.at + (pair.place.binary ? 0 : 1)}) +
                      ": expected a number for group code " + std::to_string(pair.code) +
                      ", found '" + std::string(text.substr(0, 40)) + "'");
  return value;
}

const GroupPair* Entity::find(int code) const {
  for (const GroupPair& pair : pairs)
    if (pair.code == code) return &pair;
  return nullptr;
}

double Entity::number(int code, double fallback) const {
  const GroupPair* pair = find(code);
  return pair == nullptr ? fallback : numberOf(*pair);
}

Number Entity::numberWithText(int code, double fallback) const {
  const GroupPair* pair = find(code);
  if (pair == nullptr) return {fallback, {}};
  return {numberOf(*pair), trimmedText(pair->value)};
}

int Entity::integer(int code, int fallback) const {
  const double value = number(code, fallback);
  if (!(value > -2147483648.0 && value < 2147483648.0)) return fallback;
  return static_cast<int>(value);
}

std::string_view Entity::text(int code) const {
  const GroupPair* pair = find(code);
  return pair == nullptr ? std::string_view{} : std::string_view(pair->value);
}

bool Drawing::layerHidden(std::string_view layer) const {
  return !hiddenLayers.empty() && hiddenLayers.contains(upperCased(trimmedText(layer)));
}

const Block* Drawing::block(std::string_view name) const {
  const auto found = blocks.find(upperCased(trimmedText(name)));
  return found == blocks.end() ? nullptr : &found->second;
}

const Block* Drawing::blockOfRecord(std::string_view handle) const {
  const std::string wanted = upperCased(trimmedText(handle));
  if (wanted.empty()) return nullptr;
  for (const auto& [name, block] : blocks)
    if (block.recordHandle == wanted) return &block;
  return nullptr;
}

Drawing buildDrawing(const std::vector<GroupPair>& pairs) {
  Drawing drawing;
  std::size_t at = 0;
  while (at < pairs.size()) {
    if (isKindName(pairs[at], "SECTION")) {
      ++at;
      const std::string name =
          at < pairs.size() && pairs[at].code == 2 ? upperCased(trimmedText(pairs[at++].value)) : "";
      if (name == "HEADER") readHeader(pairs, at, drawing);
      else if (name == "TABLES") readTables(pairs, at, drawing);
      else if (name == "BLOCKS") readBlocks(pairs, at, drawing);
      else if (name == "ENTITIES") {
        std::vector<Entity> entities = takeEntities(pairs, at, [](const GroupPair& pair) {
          return isKindName(pair, "ENDSEC") || isKindName(pair, "EOF");
        });
        for (Entity& entity : entities) drawing.entities.push_back(std::move(entity));
      }
      continue;
    }
    ++at;
  }
  drawing.encoding = encodingFor(drawing.version, drawing.codePage);
  return drawing;
}

}  // namespace quilmar::prep
